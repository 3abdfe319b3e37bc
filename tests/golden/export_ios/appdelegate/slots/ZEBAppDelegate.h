/*
*/

#import <UIKit/UIKit.h>

@interface ZEBAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;
/* Each data slot is a strong property typed by its content: an image for Avatar, strings for City
   and Route. */
@property (strong, nonatomic) UIImage *dataSlot_Avatar;
@property (strong, nonatomic) NSString *dataSlot_City;
@property (strong, nonatomic) NSString *dataSlot_Route;


@end
