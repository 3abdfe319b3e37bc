/*
*/

#import <UIKit/UIKit.h>
#import "HARDataSheetLocalizationSheet.h"
#import "HARDataSheetBerths.h"
#import "HARDataSheetPorts.h"

/* Answers the localization sheet's string for key, or value when the lookup gives nil, which also
   happens when the sheet is nil, since messaging nil yields nil. The delegate is cast without a
   check, so the app's delegate must be an HARAppDelegate. */
#define HARLocalizedString(key, value) ([[(HARAppDelegate *)[UIApplication sharedApplication].delegate dataSheetLocalizationSheet] localizedStringForKey:key] ?: value)

/* Adopting UIViewControllerAnimatedTransitioning requires transitionDuration: and
   animateTransition: here, so the delegate can animate transitions itself. */
@interface HARAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;
@property (strong, nonatomic) NSString *dataSlot_berthsize;
@property (strong, nonatomic) NSString *dataSlot_homeport;
@property (strong, nonatomic) NSString *dataSlot_lightson;
@property (strong, nonatomic) NSString *dataSlot_tideday;
@property (strong, nonatomic) NSString *dataSlot_visitor;

@property (strong, nonatomic) HARDataSheetLocalizationSheet *dataSheetLocalizationSheet;
@property (strong, nonatomic) HARDataSheetBerths *dataSheetBerths;
@property (strong, nonatomic) HARDataSheetPorts *dataSheetPorts;

@end
