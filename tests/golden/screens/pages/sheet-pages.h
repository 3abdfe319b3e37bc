/*
 * A page view controller with a page control, a weak container and goToPage: by index.
 */
#import <UIKit/UIKit.h>
#import "XYZHomePageViewController.h"

@interface XYZHomeViewController : UIPageViewController

@property (nonatomic, strong) UIPageControl *pageControl;
@property (nonatomic, weak) UIViewController *containerViewController;

- (void)goToPage:(NSInteger)idx;

@end
