/*
 * A page view controller with a page control, a weak container and goToPage: for moving to an
 * index.
 */
#import <UIKit/UIKit.h>
#import "XYZHomePage0ViewController.h"
#import "XYZHomePage1ViewController.h"

@interface XYZHomeViewController : UIPageViewController

@property (nonatomic, strong) UIPageControl *pageControl;
@property (nonatomic, weak) UIViewController *containerViewController;

- (void)goToPage:(NSInteger)idx;

@end
