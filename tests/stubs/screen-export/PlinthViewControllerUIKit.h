/* The UIKit, Foundation, Core Animation and Core Location declarations that generated screen view
 * controllers (and their scroll view classes) use beyond PlinthScreenExportUIKit.h; tests force-include it
 * (clang -include) before a generated file. The existing stub classes get their extra members in
 * categories. */
#ifndef PLINTH_STUB_VIEW_CONTROLLER_UIKIT_H
#define PLINTH_STUB_VIEW_CONTROLLER_UIKIT_H

#import "PlinthScreenExportUIKit.h"
#import <CoreLocation/CoreLocation.h>
#import <QuartzCore/QuartzCore.h>

/* math */
#define isnan(x) __builtin_isnan(x)
/* A quiet NaN from the compiler builtin, so no math header is needed; NaN never equals itself, so
   test for it with isnan. */
#define NAN __builtin_nanf("")
double fabs(double x);
double round(double x);
/* The largest finite double, suited to an unbounded width or height such as a sizeThatFits:
   request that may grow without limit. */
#define CGFLOAT_MAX 1.79769313486231570815e+308

/* Grand Central Dispatch */
typedef __INT64_TYPE__ int64_t;
/* Fixed-width types taken from compiler builtin macros, so these declarations need no stdint
   header. */
typedef __UINT64_TYPE__ uint64_t;
typedef uint64_t dispatch_time_t;
#define DISPATCH_TIME_NOW (0ull)
/* A delay is built as dispatch_time(DISPATCH_TIME_NOW, (int64_t)(0.5 * NSEC_PER_SEC)), which is
   500000000 ns, half a second from now. */
#define NSEC_PER_SEC 1000000000ull
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, void (^block)(void));
/* The predicate must be a static or global zero-initialized dispatch_once_t; the block then runs
   exactly once across all calls. */
typedef long dispatch_once_t;
void dispatch_once(dispatch_once_t *predicate, void (^block)(void));

/* Foundation */
@protocol NSObject
@end

typedef NSUInteger NSStringCompareOptions;
/* Compares runs of digits by their value: "10.0" against "9.3" is NSOrderedDescending with this
   option, but ascending in a plain character comparison, since '1' sorts before '9'. */
enum { NSNumericSearch = 64 };

@interface NSString (PlinthViewController)
- (NSComparisonResult)compare:(NSString *)string options:(NSStringCompareOptions)mask;
@end

@interface NSNotification (PlinthViewController)
@property (readonly, copy) NSDictionary *userInfo;
@end

@interface NSSet (PlinthViewController)
+ (instancetype)set;
@end

@interface NSNotificationCenter (PlinthViewController)
- (void)removeObserver:(id)observer;
@end

@interface NSValue : NSObject
+ (NSValue *)valueWithCGRect:(CGRect)rect;
+ (NSValue *)valueWithCGPoint:(CGPoint)point;
/* Unboxing gives back the rect or point that valueWithCGRect: or valueWithCGPoint: boxed. */
@property (readonly) CGRect CGRectValue;
@property (readonly) CGPoint CGPointValue;
@end

@interface NSNumber (PlinthViewController)
@property (readonly) BOOL boolValue;
@property (readonly) double doubleValue;
@end

@interface NSObject (PlinthKeyValueCoding)
- (void)setValue:(id)value forKey:(NSString *)key;
/* Key-value coding: sets the property named by key, and raises NSUnknownKeyException for a key the
   object does not have. */
@end

/* Core Graphics */
extern const CGSize CGSizeZero;
CGSize CGSizeMake(CGFloat width, CGFloat height);
CGPoint CGPointMake(CGFloat x, CGFloat y);
/* Max edges are the origin plus the size: for {10, 20, 100, 50}, MaxX is 110 and MaxY is 70. */
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
BOOL CGRectIntersectsRect(CGRect rect1, CGRect rect2);
/* With no overlap the intersection is CGRectNull, so check CGRectIntersectsRect first when an
   empty result matters. */
CGRect CGRectIntersection(CGRect rect1, CGRect rect2);

/* Core Animation */
@interface CALayer (PlinthViewController)
@property (strong) CALayer *mask;
@property CGRect bounds;
+ (instancetype)layer;
@end

@interface CAGradientLayer : CALayer
@property (copy) NSArray *colors;
/* The points are in unit coordinates of the layer bounds: a start of (0.5, 0) and an end of (0.5,
   1) run the colors from the y = 0 edge to the y = 1 edge. colors holds CGColorRef values, not
   UIColor objects. */
@property CGPoint startPoint;
@property CGPoint endPoint;
@end

/* Core Location */
@interface CLLocationManager (PlinthViewController)
- (void)startUpdatingLocation;
@end

/* UIKit */
/* UIEdgeInsets: <UIKit/UIKit.h> (UIKitButton.h). */

typedef NSInteger UIInterfaceOrientation;
/* UIKit's values: LandscapeLeft is 4 and LandscapeRight is 3, so the landscape values do not
   ascend. */
enum {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeLeft = 4,
    UIInterfaceOrientationLandscapeRight = 3,
};
/* True only for 3 or 4. The argument is evaluated twice, so do not pass an expression with side
   effects. */
#define UIInterfaceOrientationIsLandscape(orientation)                                                        \
    ((orientation) == UIInterfaceOrientationLandscapeLeft || (orientation) == UIInterfaceOrientationLandscapeRight)
/* Each mask bit is 1 << orientation: Portrait is 2, Landscape is 8 | 16 = 24, and All is 2 | 4 | 8
   | 16 = 30. A mask supports orientation o when mask & (1 << o) is non-zero. */
enum {
    UIInterfaceOrientationMaskPortrait = 1 << 1,
    UIInterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    UIInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

extern NSNotificationName const UIKeyboardDidShowNotification;
extern NSNotificationName const UIKeyboardWillHideNotification;
extern NSString *const UIKeyboardFrameEndUserInfoKey;

@interface UIDevice : NSObject
+ (UIDevice *)currentDevice;
/* A dotted version string such as "9.3", to be compared with NSNumericSearch. */
@property (readonly, copy) NSString *systemVersion;
@end

@interface UIApplication (PlinthViewController)
@property (readonly) UIInterfaceOrientation statusBarOrientation;
@property (readonly) CGRect statusBarFrame;
@end

@interface UIColor (PlinthViewController)
+ (UIColor *)clearColor;
@end

@interface UIView (PlinthViewController)
@property BOOL clipsToBounds;
- (void)insertSubview:(UIView *)view atIndex:(NSInteger)index;
- (BOOL)isDescendantOfView:(UIView *)view;
- (CGSize)sizeThatFits:(CGSize)size;
- (BOOL)isFirstResponder;
- (BOOL)becomeFirstResponder;
- (CGRect)convertRect:(CGRect)rect fromView:(UIView *)view;
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event;
@end

typedef NSInteger UIScrollViewContentInsetAdjustmentBehavior;
/* Never (2) keeps the scroll view from adding system insets to contentInset; Automatic (0) lets it
   add them. */
enum { UIScrollViewContentInsetAdjustmentAutomatic = 0, UIScrollViewContentInsetAdjustmentNever = 2 };

@interface UIScrollView (PlinthViewController)
@property CGSize contentSize;
/* Adds scrollable space beyond contentSize; for example, a bottom inset equal to the keyboard
   height lets content under the keyboard be scrolled into view. */
@property UIEdgeInsets contentInset;
@property UIEdgeInsets scrollIndicatorInsets;
@property UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior;
/* Weak, like the other delegates here, so the scroll view does not retain it. */
@property (weak) id delegate;
- (void)setContentOffset:(CGPoint)contentOffset animated:(BOOL)animated;
- (void)scrollRectToVisible:(CGRect)rect animated:(BOOL)animated;
@end

@interface UIBarButtonItem (PlinthViewController)
- (instancetype)initWithCustomView:(UIView *)customView;
@end

@interface UINavigationItem (PlinthViewController)
@property (strong) UIBarButtonItem *leftBarButtonItem;
/* The counterpart of rightBarButtonItem, which PlinthScreenExportUIKit.h declares. */
@end

@interface UIViewController (PlinthViewController)
@property (readonly) BOOL isViewLoaded;
- (void)viewWillAppear:(BOOL)animated;
- (void)viewDidDisappear:(BOOL)animated;
- (UIStatusBarStyle)preferredStatusBarStyle;
- (void)didRotateFromInterfaceOrientation:(UIInterfaceOrientation)fromInterfaceOrientation;
- (void)willRotateToInterfaceOrientation:(UIInterfaceOrientation)toInterfaceOrientation duration:(NSTimeInterval)duration;
@end

#endif
