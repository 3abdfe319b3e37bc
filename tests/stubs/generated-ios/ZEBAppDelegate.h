#import <UIKit/UIKit.h>
#import "ZEBDataSheet.h"

@interface ZEBAppDelegate : NSObject <UIApplicationDelegate>
@property (nonatomic, strong) ZEBDataSheet *orders;
@property (nonatomic, strong) ZEBDataSheet *products;
@property (nonatomic, copy) NSString *dataSlot_query;
@property (nonatomic, copy) NSString *dataSlot_city;
@property (nonatomic, strong) id dataSlot_avatar;
- (void)loadData_catalogue:(NSString *)servicePath intoDataSheet:(id)dataSheet;
@end
