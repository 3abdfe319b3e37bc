/* A small stand-in for the UIKit declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_UIKIT_H
#define PLINTH_STUB_UIKIT_H

#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

/* This is the same typedef that QuartzCore.h declares. Identical typedef redefinitions are
   accepted, so both headers can be imported together. */
typedef struct CGColor *CGColorRef;

@interface UIColor : NSObject
+ (UIColor *)colorWithWhite:(CGFloat)white alpha:(CGFloat)alpha;
+ (UIColor *)colorWithRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
/* This is what a layer's shadowColor takes, since that property is a CGColorRef rather than a
   UIColor. */
@property (readonly) CGColorRef CGColor;
+ (UIColor *)redColor;
- (void)setStroke;
@end

@interface UIBezierPath : NSObject
+ (instancetype)bezierPath;
+ (instancetype)bezierPathWithArcCenter:(CGPoint)center radius:(CGFloat)radius startAngle:(CGFloat)startAngle
                               endAngle:(CGFloat)endAngle clockwise:(BOOL)clockwise;
/* The width must be set before stroke is called for it to apply to that stroke. */
@property CGFloat lineWidth;
- (void)moveToPoint:(CGPoint)point;
- (void)addLineToPoint:(CGPoint)point;
- (void)stroke;
@end

typedef struct CGImage *CGImageRef;

@interface UIImage : NSObject
+ (UIImage *)imageNamed:(NSString *)name;
/* This image ref is what CIImage imageWithCGImage: accepts for Core Image filtering. */
@property (readonly) CGImageRef CGImage;
@end

typedef NSUInteger UIControlEvents;

/* This forward declaration lets UIView's window property name UIWindow before UIWindow is declared
   below. */
@class UIWindow;

@interface UIView : NSObject
- (instancetype)initWithFrame:(CGRect)frame;
+ (Class)layerClass;
@property (readonly) CALayer *layer;
@property (readonly) UIWindow *window;
- (void)didMoveToWindow;
@property (copy) UIColor *backgroundColor;
@property (copy) UIColor *tintColor;
@property CGRect frame;
@property CGRect bounds;
@property CGFloat alpha;
/* The custom getter means the value is read as isHidden while it is still assigned as hidden. */
@property (getter=isHidden) BOOL hidden;
@property CGAffineTransform transform;
/* A tag set here is what viewWithTag: later searches for. */
@property NSInteger tag;
@property (getter=isUserInteractionEnabled) BOOL userInteractionEnabled;
@property (readonly) UIView *superview;
/* With __kindof, an element such as subviews[0] can be assigned to a UILabel * variable without a
   cast. */
@property (readonly, copy) NSArray<__kindof UIView *> *subviews;
- (void)addSubview:(UIView *)view;
- (void)removeFromSuperview;
- (UIView *)viewWithTag:(NSInteger)tag;
- (BOOL)endEditing:(BOOL)force;
- (void)addGestureRecognizer:(id)gestureRecognizer;
- (BOOL)isOpaque;
- (void)drawRect:(CGRect)rect;
- (void)setNeedsDisplay;
@end

CGContextRef UIGraphicsGetCurrentContext(void);

typedef NSUInteger UIViewAnimationOptions;
/* The option is a bit field in the upper bits: 3 << 16 is 196608, so it can be OR-ed with other
   options without clashing with the low bits. */
enum { UIViewAnimationOptionCurveLinear = 3 << 16 };
/* Keyframe options are an unsigned integer, so 0 requests the defaults. */
typedef NSUInteger UIViewKeyframeAnimationOptions;

@interface UIView (UIViewAnimationWithBlocks)
+ (void)animateWithDuration:(double)duration delay:(double)delay options:(UIViewAnimationOptions)options
                 animations:(void (^)(void))animations completion:(void (^)(BOOL finished))completion;
+ (void)animateWithDuration:(double)duration animations:(void (^)(void))animations
                 completion:(void (^)(BOOL finished))completion;
+ (void)animateWithDuration:(double)duration animations:(void (^)(void))animations;
+ (void)animateKeyframesWithDuration:(double)duration delay:(double)delay options:(UIViewKeyframeAnimationOptions)options
                          animations:(void (^)(void))animations completion:(void (^)(BOOL finished))completion;
+ (void)addKeyframeWithRelativeStartTime:(double)frameStartTime relativeDuration:(double)frameDuration
                              animations:(void (^)(void))animations;
+ (void)setAnimationRepeatCount:(float)repeatCount;
@end

@interface UIWindow : UIView
@end

@interface UIScrollView : UIView
@property CGPoint contentOffset;
@end

@interface UIActivityIndicatorView : UIView
- (void)startAnimating;
- (void)stopAnimating;
@end

@interface UIEvent : NSObject
@end

typedef NSInteger UIGestureRecognizerState;
/* The states count from 0 in order, so Began is 1 and Ended is 3. Handlers compare
   recognizer.state against these values. */
enum { UIGestureRecognizerStatePossible, UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
       UIGestureRecognizerStateEnded };

@interface UIGestureRecognizer : NSObject
@property (readonly) UIGestureRecognizerState state;
- (instancetype)initWithTarget:(id)target action:(SEL)action;
@end

@interface UILongPressGestureRecognizer : UIGestureRecognizer
@end

@interface UITapGestureRecognizer : UIGestureRecognizer
@end

@interface UILabel : UIView
@property (copy) NSString *text;
@property (strong) UIColor *textColor;
@end

@interface UITextView : UIScrollView
@property (copy) NSString *text;
@end

extern NSNotificationName const UITextViewTextDidChangeNotification;

typedef NSInteger UIModalTransitionStyle;
/* The transition styles count from 0, so CrossDissolve is 2 and PartialCurl is 3. */
enum { UIModalTransitionStyleCoverVertical, UIModalTransitionStyleFlipHorizontal,
       UIModalTransitionStyleCrossDissolve, UIModalTransitionStylePartialCurl };

typedef NSInteger UIModalPresentationStyle;
/* Only these two presentation styles are given, as values 0 and 4. Custom is normally combined
   with a transitioningDelegate. */
enum { UIModalPresentationFullScreen = 0, UIModalPresentationCustom = 4 };

@interface UINavigationItem : NSObject
@property BOOL hidesBackButton;
@end

@class UINavigationController;

@interface UIViewController : NSObject
@property (strong) UIView *view;
@property UIModalTransitionStyle modalTransitionStyle;
@property UIModalPresentationStyle modalPresentationStyle;
/* The transitioning delegate is weak, so the presenting code has to keep its own strong reference
   to it until the transition ends. */
@property (weak) id transitioningDelegate;
@property (readonly) UIViewController *presentedViewController;
@property (readonly) UIViewController *parentViewController;
@property (readonly) UINavigationController *navigationController;
@property (readonly) UINavigationItem *navigationItem;
@property (readonly) NSArray<UIViewController *> *childViewControllers;
- (void)viewWillAppear:(BOOL)animated;
- (void)viewDidAppear:(BOOL)animated;
- (void)presentViewController:(UIViewController *)viewController animated:(BOOL)animated completion:(void (^)(void))completion;
- (void)dismissViewControllerAnimated:(BOOL)animated completion:(void (^)(void))completion;
- (void)addChildViewController:(UIViewController *)child;
- (void)removeFromParentViewController;
- (void)didMoveToParentViewController:(UIViewController *)parent;
@end

@interface UINavigationController : UIViewController
@property (copy) NSArray<UIViewController *> *viewControllers;
/* The custom getter means this is read as isNavigationBarHidden and assigned as
   navigationBarHidden. */
@property (getter=isNavigationBarHidden) BOOL navigationBarHidden;
- (void)pushViewController:(UIViewController *)viewController animated:(BOOL)animated;
- (UIViewController *)popViewControllerAnimated:(BOOL)animated;
- (NSArray<UIViewController *> *)popToViewController:(UIViewController *)viewController animated:(BOOL)animated;
@end

@interface UITabBarController : UIViewController
@property NSUInteger selectedIndex;
@end

typedef NSInteger UIAlertControllerStyle;
/* Action sheet is 0 and alert is 1. */
enum { UIAlertControllerStyleActionSheet = 0, UIAlertControllerStyleAlert };
typedef NSInteger UIAlertActionStyle;
/* Actions use Default 0, Cancel 1 and Destructive 2. */
enum { UIAlertActionStyleDefault = 0, UIAlertActionStyleCancel, UIAlertActionStyleDestructive };

@interface UIAlertAction : NSObject
+ (instancetype)actionWithTitle:(NSString *)title style:(UIAlertActionStyle)style handler:(void (^)(UIAlertAction *action))handler;
@end

@interface UIAlertController : UIViewController
+ (instancetype)alertControllerWithTitle:(NSString *)title message:(NSString *)message
                          preferredStyle:(UIAlertControllerStyle)preferredStyle;
- (void)addAction:(UIAlertAction *)action;
@end

@protocol UIApplicationDelegate
@end

@interface UIApplication : NSObject
+ (UIApplication *)sharedApplication;
/* The delegate is typed only by the protocol, so app code casts it to its own delegate class
   before calling its methods. */
@property (readonly) id<UIApplicationDelegate> delegate;
/* The flag shows whether input is blocked. Calls to beginIgnoringInteractionEvents and
   endIgnoringInteractionEvents are meant to be paired. */
@property (readonly, getter=isIgnoringInteractionEvents) BOOL ignoringInteractionEvents;
- (void)beginIgnoringInteractionEvents;
- (void)endIgnoringInteractionEvents;
- (BOOL)openURL:(NSURL *)url;
@end

extern NSNotificationName const UIApplicationWillEnterForegroundNotification;

#import <UIKit/UIKitText.h>
#import <UIKit/UIKitApplication.h>
#import <UIKit/UIKitButton.h>
#import <UIKit/UIKitLabel.h>
#import <UIKit/UIKitIndicators.h>
#import <UIKit/UIKitTextInput.h>
#import <UIKit/UIKitSelection.h>
#import <UIKit/UIKitPicker.h>

#endif
