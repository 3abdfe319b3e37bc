/* The UIKit and Foundation declarations that the generated tab bar and page view controllers use beyond
 * <UIKit/UIKit.h> of these stubs; tests force-include it (clang -include) before a generated file. The
 * existing stub classes get their extra members in categories. */
#ifndef PLINTH_STUB_SCREEN_EXPORT_UIKIT_H
#define PLINTH_STUB_SCREEN_EXPORT_UIKIT_H

#import <UIKit/UIKit.h>



#ifndef PLINTH_STUB_NSRANGE
#define PLINTH_STUB_NSRANGE
/* The range sits behind its own guard macro, so a second declaration behind the same macro is
   skipped instead of redefining struct _NSRange. */
typedef struct _NSRange { NSUInteger location; NSUInteger length; } NSRange;
NSRange NSMakeRange(NSUInteger location, NSUInteger length);
#endif
/* The largest signed 64-bit value, which Foundation searches such as indexOfObject: answer when
   nothing matches; compare against it rather than against -1 or the count. */
enum { NSNotFound = 0x7fffffffffffffffL };
NSString *NSStringFromClass(Class aClass);

/* Read-only conversions only: generated code turns boxed numbers into strings or integers through
   these, and strings into integers through the category below. */
@interface NSNumber (PlinthScreenExport)
@property (readonly) NSString *stringValue;
@property (readonly) NSInteger integerValue;
@end

@interface NSString (PlinthScreenExport)
@property (readonly) NSInteger integerValue;
@end


@interface NSObject (PlinthScreenExport)
- (Class)class;
@end

@interface NSArray<ObjectType> (PlinthScreenExport)
- (NSArray<ObjectType> *)subarrayWithRange:(NSRange)range;
- (NSUInteger)indexOfObject:(ObjectType)object;
/* Typed by the array's element type, so the result needs no cast; on an empty array it answers
   nil. */
@property (readonly) ObjectType lastObject;
@end

typedef NSUInteger NSKeyValueObservingOptions;
/* Foundation's bit values, to be combined with |: New | Initial is 5, which reports the current
   value at once and then each later change. */
enum { NSKeyValueObservingOptionNew = 1, NSKeyValueObservingOptionInitial = 4 };
/* Registration and removal go in pairs: removeObserver:forKeyPath:context: must get the same
   observer, key path and context pointer that addObserver passed, and each change arrives through
   observeValueForKeyPath:ofObject:change:context:. */
@interface NSObject (PlinthKeyValueObserving)
- (void)addObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath options:(NSKeyValueObservingOptions)options
            context:(void *)context;
- (void)removeObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath context:(void *)context;
- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change
                       context:(void *)context;
@end


void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
/* Context calls for drawing into the image context below: begin the context, get it, transform,
   clip and fill, take the image, then end the context. */
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
/* Clipping to an image mask and then filling the rect paints the current fill color only where the
   mask lets it through, which tints the mask's shape. */
void CGContextClipToMask(CGContextRef c, CGRect rect, CGImageRef mask);
void CGContextFillRect(CGContextRef c, CGRect rect);

typedef NSInteger UIImageRenderingMode;
enum { UIImageRenderingModeAutomatic = 0, UIImageRenderingModeAlwaysOriginal = 1 };
@interface UIImage (PlinthScreenExport)
@property (readonly) CGSize size;
@property (readonly) CGFloat scale;
- (UIImage *)imageWithRenderingMode:(UIImageRenderingMode)mode;
@end
void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale);
CGContextRef UIGraphicsGetCurrentContext(void);
UIImage *UIGraphicsGetImageFromCurrentImageContext(void);
void UIGraphicsEndImageContext(void);

@interface UIColor (PlinthScreenExport)
- (void)setFill;
@end

typedef NSUInteger UIViewAutoresizing;
/* Bit flags that combine with |: FlexibleWidth | FlexibleHeight is 2 | 16 = 18, so the view
   stretches with its superview in both directions. */
enum {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};
@interface UIView (PlinthScreenExport)
@property UIViewAutoresizing autoresizingMask;
@end

/* UIControl with its states and events: <UIKit/UIKit.h> (UIKitButton.h). */

@interface UIPageControl : UIControl
@property NSInteger numberOfPages;
/* currentPage is a zero-based index, kept within 0 to numberOfPages - 1; with 3 pages the last one
   is 2. */
@property NSInteger currentPage;
@property (strong) UIColor *pageIndicatorTintColor;
@property (strong) UIColor *currentPageIndicatorTintColor;
@end

typedef NSInteger UITextFieldViewMode;
/* Only Never (0) and Always (3) are declared, with UIKit's values; the leftView shows only when
   the mode is Always. */
enum { UITextFieldViewModeNever = 0, UITextFieldViewModeAlways = 3 };
@interface UITextField (PlinthScreenExport)
@property (strong) UIView *leftView;
@property UITextFieldViewMode leftViewMode;
/* Weak, so the text field does not keep its delegate alive; the delegate must be retained
   elsewhere. */
@property (weak) id delegate;
@end

/* UIBarButtonItem and UITabBar: <UIKit/UIKit.h> */


@interface UINavigationItem (PlinthScreenExport)
@property (copy) NSString *title;
@property (strong) UIBarButtonItem *rightBarButtonItem;
@end

@interface UITabBarItem : NSObject
@property (copy) NSString *title;
/* The tab shows selectedImage while its tab is selected and image otherwise. */
@property (strong) UIImage *image;
@property (strong) UIImage *selectedImage;
- (void)setTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
@end

typedef NSUInteger UIInterfaceOrientationMask;
@interface UIViewController (PlinthScreenExport)
- (instancetype)initWithNibName:(NSString *)nibName bundle:(NSBundle *)bundle;
/* Read-only: generated code sets the title and images on the existing item rather than replacing
   it. */
@property (readonly, strong) UITabBarItem *tabBarItem;
@property BOOL automaticallyAdjustsScrollViewInsets;
@property (readonly) BOOL shouldAutorotate;
/* A bit mask built from 1 << orientation; PlinthViewControllerUIKit.h declares the mask values. */
@property (readonly) UIInterfaceOrientationMask supportedInterfaceOrientations;
- (void)loadView;
- (void)viewDidLoad;
- (BOOL)prefersStatusBarHidden;
- (void)willMoveToParentViewController:(UIViewController *)parent;
@end

@interface UINavigationController (PlinthScreenExport)
@property (readonly, strong) UIViewController *topViewController;
@end

@protocol UITabBarControllerDelegate
@end
@interface UITabBarController (PlinthScreenExport)
@property (readonly) UITabBar *tabBar;
/* The array order is the tab order, and selectedViewController must be one of its elements. */
@property (copy) NSArray<UIViewController *> *viewControllers;
@property (weak) id<UITabBarControllerDelegate> delegate;
@property (strong) UIViewController *selectedViewController;
@end

typedef NSInteger UIPageViewControllerTransitionStyle;
/* The style is fixed when the page view controller is created through
   initWithTransitionStyle:navigationOrientation:options:. */
enum { UIPageViewControllerTransitionStylePageCurl = 0, UIPageViewControllerTransitionStyleScroll = 1 };
typedef NSInteger UIPageViewControllerNavigationOrientation;
enum { UIPageViewControllerNavigationOrientationHorizontal = 0 };
typedef NSInteger UIPageViewControllerNavigationDirection;
enum { UIPageViewControllerNavigationDirectionForward = 0, UIPageViewControllerNavigationDirectionReverse = 1 };
/* Forward declaration, needed because the data source protocol below names the class before its
   @interface. */
@class UIPageViewController;
/* The data source answers the neighbour of a page, or nil at either end, which stops paging in
   that direction. */
@protocol UIPageViewControllerDataSource
- (UIViewController *)pageViewController:(UIPageViewController *)pageViewController
      viewControllerBeforeViewController:(UIViewController *)viewController;
- (UIViewController *)pageViewController:(UIPageViewController *)pageViewController
       viewControllerAfterViewController:(UIViewController *)viewController;
@end
@protocol UIPageViewControllerDelegate
@end
@interface UIPageViewController : UIViewController
- (instancetype)initWithTransitionStyle:(UIPageViewControllerTransitionStyle)style
                  navigationOrientation:(UIPageViewControllerNavigationOrientation)orientation
                                options:(NSDictionary *)options;
@property (weak) id<UIPageViewControllerDelegate> delegate;
@property (weak) id<UIPageViewControllerDataSource> dataSource;
/* Read-only: pages change only through setViewControllers:direction:animated:completion:, whose
   direction picks the animation side. */
@property (readonly) NSArray<UIViewController *> *viewControllers;
- (void)setViewControllers:(NSArray<UIViewController *> *)viewControllers
                 direction:(UIPageViewControllerNavigationDirection)direction
                  animated:(BOOL)animated
                completion:(void (^)(BOOL finished))completion;
@end


#endif
