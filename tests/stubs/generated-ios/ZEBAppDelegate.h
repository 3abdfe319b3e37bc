/*
 * Declares an app delegate that holds several data sheets and string and object data slots. It
 * also declares a loader that fills a given data sheet from a service path, and a free function
 * that looks up a localized string by key.
 */
#import <UIKit/UIKit.h>
#import "ZEBDataSheet.h"

@interface ZEBAppDelegate : NSObject <UIApplicationDelegate>
@property (nonatomic, strong) ZEBDataSheet *orders;
@property (nonatomic, strong) ZEBDataSheet *products;
@property (nonatomic, copy) NSString *dataSlot_query;
@property (nonatomic, copy) NSString *dataSlot_city;
@property (nonatomic, strong) id dataSlot_avatar;
@property (nonatomic, strong) ZEBDataSheet *dataSheetProducts;
@property (nonatomic, strong) ZEBDataSheet *dataSheetOrders;
@property (nonatomic, strong) ZEBDataSheet *dataSheetLocalizationSheet;
@property (nonatomic, copy) NSString *dataSlot_language;
- (void)loadData_catalogue:(NSString *)servicePath intoDataSheet:(id)dataSheet;
@end

NSString *ZEBLocalizedString(NSString *key, NSString *comment);
