/*
*/

#import <UIKit/UIKit.h>
#import "ZEBDataSheetLocalizationSheet.h"

/* Asks the app delegate's localization sheet for the key; the ?: operator falls back to value when
   the lookup returns nil. */
#define ZEBLocalizedString(key, value) ([[(ZEBAppDelegate *)[UIApplication sharedApplication].delegate dataSheetLocalizationSheet] localizedStringForKey:key] ?: value)

@interface ZEBAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;
/* Strong, so the delegate owns the sheet this macro reads. */
@property (strong, nonatomic) ZEBDataSheetLocalizationSheet *dataSheetLocalizationSheet;

@end
