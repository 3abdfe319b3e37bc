/* A small stand-in for the UIKit declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_UIKIT_H
#define PLINTH_STUB_UIKIT_H

#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

typedef struct CGColor *CGColorRef;

@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
@property (readonly) CGColorRef CGColor;
@end

typedef struct CGImage *CGImageRef;

@interface UIImage : NSObject
+ (UIImage *)imageNamed:(NSString *)name;
@property (readonly) CGImageRef CGImage;
@end

typedef NSUInteger UIControlEvents;

@class UIWindow;

@class UIGestureRecognizer;

@interface UIView : NSObject
- (instancetype)initWithFrame:(CGRect)frame;
+ (Class)layerClass;
@property (readonly) CALayer *layer;
@property (readonly) UIWindow *window;
- (void)didMoveToWindow;
@property (copy) UIColor *backgroundColor;
@property (copy) UIColor *tintColor;
@property CGRect bounds;
@property NSInteger tag;
@property (getter=isHidden) BOOL hidden;
@property (getter=isUserInteractionEnabled) BOOL userInteractionEnabled;
@property (readonly) UIView *superview;
- (void)addSubview:(UIView *)view;
- (UIView *)viewWithTag:(NSInteger)tag;
- (void)addGestureRecognizer:(UIGestureRecognizer *)recognizer;
@end

@interface UIWindow : UIView
@end

/* Controllers, navigation and alerts (generated navigation code and utility classes). */

@interface UIGestureRecognizer : NSObject
- (instancetype)initWithTarget:(id)target action:(SEL)action;
@end

@interface UITapGestureRecognizer : UIGestureRecognizer
@end

@interface UILabel : UIView
@property (copy) NSString *text;
@property (strong) UIColor *textColor;
@end

@interface UITextView : UIView
@property (copy) NSString *text;
@end

extern NSNotificationName const UITextViewTextDidChangeNotification;

typedef NSInteger UIModalTransitionStyle;
enum {
    UIModalTransitionStyleCoverVertical = 0,
    UIModalTransitionStyleFlipHorizontal,
    UIModalTransitionStyleCrossDissolve,
    UIModalTransitionStylePartialCurl,
};

typedef NSInteger UIModalPresentationStyle;
enum { UIModalPresentationFullScreen = 0, UIModalPresentationCustom = 4 };

@class UINavigationController;

@interface UINavigationItem : NSObject
@property BOOL hidesBackButton;
@end

@interface UIViewController : NSObject
@property (strong) UIView *view;
@property (readonly) UINavigationController *navigationController;
@property (readonly) UINavigationItem *navigationItem;
@property (readonly) UIViewController *presentedViewController;
@property UIModalTransitionStyle modalTransitionStyle;
@property UIModalPresentationStyle modalPresentationStyle;
@property (weak) id transitioningDelegate;
- (void)presentViewController:(UIViewController *)viewController animated:(BOOL)animated completion:(void (^)(void))completion;
- (void)dismissViewControllerAnimated:(BOOL)animated completion:(void (^)(void))completion;
- (void)removeFromParentViewController;
@end

@interface UINavigationController : UIViewController
@property (copy) NSArray<UIViewController *> *viewControllers;
@property (getter=isNavigationBarHidden) BOOL navigationBarHidden;
- (void)pushViewController:(UIViewController *)viewController animated:(BOOL)animated;
- (NSArray<UIViewController *> *)popToViewController:(UIViewController *)viewController animated:(BOOL)animated;
@end

@interface UITabBarController : UIViewController
@property NSUInteger selectedIndex;
@end

@protocol UIApplicationDelegate
@end

@interface UIApplication : NSObject
@property (class, readonly) UIApplication *sharedApplication;
@property (weak) id<UIApplicationDelegate> delegate;
@end

typedef NSInteger UIAlertControllerStyle;
enum { UIAlertControllerStyleActionSheet = 0, UIAlertControllerStyleAlert };
typedef NSInteger UIAlertActionStyle;
enum { UIAlertActionStyleDefault = 0, UIAlertActionStyleCancel, UIAlertActionStyleDestructive };

@interface UIAlertAction : NSObject
+ (instancetype)actionWithTitle:(NSString *)title style:(UIAlertActionStyle)style handler:(void (^)(UIAlertAction *action))handler;
@end

@interface UIAlertController : UIViewController
+ (instancetype)alertControllerWithTitle:(NSString *)title message:(NSString *)message
                          preferredStyle:(UIAlertControllerStyle)preferredStyle;
- (void)addAction:(UIAlertAction *)action;
@end

extern NSNotificationName const UIApplicationWillEnterForegroundNotification;

#endif
