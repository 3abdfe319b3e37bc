/*
*/

#import <UIKit/UIKit.h>

@interface ZEBAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;

@end
