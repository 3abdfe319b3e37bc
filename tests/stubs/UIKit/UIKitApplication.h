/* The application, window, navigation, appearance and transition calls of the UIKit stand-in that the
 * generated app delegate and main function use (see UIKit.h). */
#ifndef PLINTH_STUB_UIKITAPPLICATION_H
#define PLINTH_STUB_UIKITAPPLICATION_H

/* Declares only the class and its NSObject superclass; UIApplicationMain below names the principal
   and delegate classes by string, not through this type. */
@interface UIResponder : NSObject
@end

int UIApplicationMain(int argc, char *argv[], NSString *principalClassName, NSString *delegateClassName);

/* The anonymous enum adds names but no new type, so a UIStatusBarStyle variable accepts any
   NSInteger, with Default as 0 and LightContent as 1. */
typedef NSInteger UIStatusBarStyle;
enum { UIStatusBarStyleDefault = 0, UIStatusBarStyleLightContent = 1 };

typedef NSUInteger UIInterfaceOrientationMask;

/* Control states are bit flags. Normal is 0, the empty set, and the flags declared with the
   buttons combine with |, so Highlighted | Selected is 1 | 4 = 5. */
typedef NSUInteger UIControlState;
enum { UIControlStateNormal = 0 };

/* Each transition is a number from 1 to 5 shifted into bits 20 to 22, so these values are not
   independent flags: FlipFromLeft | FlipFromRight gives 3 << 20, which is CurlUp. They can still
   be OR-ed with options that use other bits. */
enum {
    UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    UIViewAnimationOptionTransitionCurlUp = 3 << 20,
    UIViewAnimationOptionTransitionCurlDown = 4 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
};

@interface UIScreen : NSObject
+ (UIScreen *)mainScreen;
- (CGRect)bounds;
@end

@interface UIWindow (PlinthApplication)
- (void)makeKeyAndVisible;
- (UIViewController *)rootViewController;
- (void)setRootViewController:(UIViewController *)rootViewController;
@end

@interface UIColor (PlinthNamedColors)
+ (UIColor *)blackColor;
+ (UIColor *)whiteColor;
@end

@interface UIImage (PlinthFiles)
+ (UIImage *)imageWithContentsOfFile:(NSString *)path;
@end

NSData *UIImagePNGRepresentation(UIImage *image);

/* Both appearance methods return instancetype, so [UINavigationBar appearance] is typed as
   UINavigationBar and calls such as setBarTintColor: on the proxy type-check.
   transitionFromView:toView: swaps the two views over duration seconds and passes completion
   whether the transition finished. */
@interface UIView (PlinthAppearance)
+ (instancetype)appearance;
+ (instancetype)appearanceWhenContainedIn:(Class)containerClass, ...;
+ (void)transitionFromView:(UIView *)fromView toView:(UIView *)toView duration:(NSTimeInterval)duration
                   options:(UIViewAnimationOptions)options completion:(void (^)(BOOL finished))completion;
@end

@interface UINavigationBar : UIView
- (UIColor *)barTintColor;
- (void)setBarTintColor:(UIColor *)color;
- (NSDictionary *)titleTextAttributes;
- (void)setTitleTextAttributes:(NSDictionary *)attributes;
@end

@interface UITabBar : UIView
- (UIColor *)barTintColor;
- (void)setBarTintColor:(UIColor *)color;
@end

@interface UIBarItem : NSObject
+ (instancetype)appearanceWhenContainedIn:(Class)containerClass, ...;
- (void)setTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
@end

@interface UIBarButtonItem : UIBarItem
@end

@interface UIGestureRecognizer (PlinthDelegate)
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (BOOL)isEnabled;
- (void)setEnabled:(BOOL)enabled;
@end

@interface UIViewController (PlinthOrientations)
- (UIInterfaceOrientationMask)supportedInterfaceOrientations;
@end

typedef NSInteger UINavigationControllerOperation;
/* Implicit values: None is 0, Push 1 and Pop 2. */
enum { UINavigationControllerOperationNone, UINavigationControllerOperationPush, UINavigationControllerOperationPop };

/* Declares no methods, so any object can claim the protocol without implementing anything; it
   types the navigation controller's delegate. */
@protocol UINavigationControllerDelegate
@end

@interface UINavigationController (PlinthRoot)
- (instancetype)initWithRootViewController:(UIViewController *)rootViewController;
- (UIViewController *)topViewController;
- (id<UINavigationControllerDelegate>)delegate;
- (void)setDelegate:(id<UINavigationControllerDelegate>)delegate;
- (UIGestureRecognizer *)interactivePopGestureRecognizer;
- (UINavigationBar *)navigationBar;
@end

typedef NSString *UITransitionContextViewControllerKey;
/* An animator passes these keys to viewControllerForKey: to get the controller being left and the
   one being shown. */
extern UITransitionContextViewControllerKey const UITransitionContextFromViewControllerKey;
extern UITransitionContextViewControllerKey const UITransitionContextToViewControllerKey;

/* The context is handed to animateTransition:, and by UIKit's contract the animator must call
   completeTransition: when its animation ends, passing NO if it was cancelled. */
@protocol UIViewControllerContextTransitioning
- (UIViewController *)viewControllerForKey:(UITransitionContextViewControllerKey)key;
- (void)completeTransition:(BOOL)didComplete;
@end

@protocol UIViewControllerAnimatedTransitioning
- (NSTimeInterval)transitionDuration:(id<UIViewControllerContextTransitioning>)transitionContext;
- (void)animateTransition:(id<UIViewControllerContextTransitioning>)transitionContext;
@end

#endif
