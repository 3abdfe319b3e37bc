#import "EVETabsViewController.h"
#import "EVEAppDelegate.h"

@interface EVETabsViewController () {
}
@end

@implementation EVETabsViewController

+ (UIImage *)_imageNamed:(NSString *)name withTintColor:(UIColor *)tintColor
{
    UIImage *image = [UIImage imageNamed:name];
    if (image == nil) {
        return nil;
    }
    if (tintColor == nil) {
        return image;
    }
    CGRect rect = CGRectMake(0, 0, image.size.width, image.size.height);
    UIGraphicsBeginImageContextWithOptions(rect.size, NO, image.scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextTranslateCTM(context, 0, rect.size.height);
    CGContextScaleCTM(context, 1.0, -1.0);
    CGContextClipToMask(context, rect, image.CGImage);
    [tintColor setFill];
    CGContextFillRect(context, rect);
    UIImage *tinted = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return [tinted imageWithRenderingMode:UIImageRenderingModeAlwaysOriginal];
}

- (void)loadView
{
    [super loadView];
    
    NSMutableArray *tabCtrls = [NSMutableArray array];
    UIViewController *tabCtrl;

    tabCtrl = [[EVEPagesViewController alloc] initWithNibName:nil bundle:nil];
    tabCtrl.tabBarItem.title = EVELocalizedString(@"gorvane_tabs_pages_451352", @"");
    // unselected
    tabCtrl.tabBarItem.image = [EVETabsViewController _imageNamed:@"EVETabsTabIcon0" withTintColor:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]} forState:UIControlStateNormal];
    // selected
    tabCtrl.tabBarItem.selectedImage = [EVETabsViewController _imageNamed:@"EVETabsTabIcon0" withTintColor:[UIColor colorWithRed:0.0 green:0.5 blue:0.8 alpha:1.0]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.0 green:0.5 blue:0.8 alpha:1.0]} forState:UIControlStateSelected];
    [tabCtrls addObject:tabCtrl];

    tabCtrl = [[EVEKindsViewController alloc] initWithNibName:nil bundle:nil];
    tabCtrl.tabBarItem.title = EVELocalizedString(@"gorvane_tabs_kinds_862003", @"");
    // unselected
    tabCtrl.tabBarItem.image = [EVETabsViewController _imageNamed:@"EVETabsTabIcon1" withTintColor:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]} forState:UIControlStateNormal];
    // selected
    tabCtrl.tabBarItem.selectedImage = [EVETabsViewController _imageNamed:@"EVETabsTabIcon1" withTintColor:[UIColor colorWithRed:0.0 green:0.5 blue:0.8 alpha:1.0]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.0 green:0.5 blue:0.8 alpha:1.0]} forState:UIControlStateSelected];
    [tabCtrls addObject:tabCtrl];

    self.viewControllers = tabCtrls;
    
    self.delegate = (id)self;
    
    [self _updateNavItem];
    
    // This is a silly fix that ensures the unselected button images are loaded:
    self.selectedIndex = 1;
    self.selectedIndex = 0;
}

- (BOOL)shouldAutorotate
{
    return self.selectedViewController.shouldAutorotate;
}

#ifdef __IPHONE_9_0
- (UIInterfaceOrientationMask)supportedInterfaceOrientations
#else
- (NSUInteger)supportedInterfaceOrientations
#endif
{
    UIViewController *vc;
    if ([self.selectedViewController isKindOfClass:[UINavigationController class]]) {
        vc = [(id)self.selectedViewController topViewController];
    } else {
        vc = self.selectedViewController;
    }
    return vc.supportedInterfaceOrientations;
}

- (void)willMoveToParentViewController:(UIViewController *)parent
{
    [super willMoveToParentViewController:parent];
    
    if ([parent isKindOfClass:[UINavigationController class]]) {
        [(id)parent setNavigationBarHidden:YES];
    }
}

- (void)tabBarController:(UITabBarController *)tabBarController didSelectViewController:(UIViewController *)viewController
{
    [self _updateNavItem];
}

- (void)_updateNavItem
{
    UINavigationItem *navItem = self.selectedViewController.navigationItem;
    self.navigationItem.title = navItem.title;
    self.navigationItem.hidesBackButton = navItem.hidesBackButton;
    self.navigationItem.rightBarButtonItem = navItem.rightBarButtonItem;
}

@end
