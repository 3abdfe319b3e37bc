/*
*/

#import <UIKit/UIKit.h>
#import "EVEDataSheetLocalizationSheet.h"
#import "EVEDataSheetHarbours.h"

/* Answers the localization sheet's string for key, or value when that lookup gives nil, which also
   happens when the sheet is nil, since messaging nil yields nil. The delegate is cast without a
   check, so the app's delegate must be an EVEAppDelegate. */
#define EVELocalizedString(key, value) ([[(EVEAppDelegate *)[UIApplication sharedApplication].delegate dataSheetLocalizationSheet] localizedStringForKey:key] ?: value)

@interface EVEAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;
@property (strong, nonatomic) NSString *dataSlot_headline;

@property (strong, nonatomic) EVEDataSheetLocalizationSheet *dataSheetLocalizationSheet;
@property (strong, nonatomic) EVEDataSheetHarbours *dataSheetHarbours;

@end
