/*
 * A page view controller with a text field, pageTextField, in place of a page control, a weak
 * container and goToPage:.
 */
#import <UIKit/UIKit.h>
#import "XYZHomePage0ViewController.h"
#import "XYZHomePage1ViewController.h"

@interface XYZHomeViewController : UIPageViewController

@property (nonatomic, strong) UITextField *pageTextField;
@property (nonatomic, weak) UIViewController *containerViewController;

- (void)goToPage:(NSInteger)idx;

@end
