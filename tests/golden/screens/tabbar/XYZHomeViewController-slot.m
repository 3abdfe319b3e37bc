#import "XYZHomeViewController.h"
#import "XYZAppDelegate.h"

@interface XYZHomeViewController () {
}
@end

@implementation XYZHomeViewController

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
    
    [(XYZAppDelegate *)UIApplication.sharedApplication.delegate addObserver:self forKeyPath:@"dataSlot_tabcolor" options:NSKeyValueObservingOptionInitial context:NULL];
    
    NSMutableArray *tabCtrls = [NSMutableArray array];
    UIViewController *tabCtrl;

    tabCtrl = [[XYZFeedViewController alloc] initWithNibName:nil bundle:nil];
    tabCtrl.tabBarItem.title = @"Feed \"new\"";
    // unselected
    tabCtrl.tabBarItem.image = [XYZHomeViewController _imageNamed:@"XYZHomeTabIcon0" withTintColor:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]} forState:UIControlStateNormal];
    // selected
    tabCtrl.tabBarItem.selectedImage = [XYZHomeViewController _imageNamed:@"XYZHomeTabIcon0" withTintColor:[UIColor colorWithRed:1.0 green:0.5 blue:0.0 alpha:1.0]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:1.0 green:0.5 blue:0.0 alpha:1.0]} forState:UIControlStateSelected];
    [tabCtrls addObject:tabCtrl];

    tabCtrl = [[XYZPhotoPagesViewController alloc] initWithNibName:nil bundle:nil];
    tabCtrl.tabBarItem.title = @"Pages";
    // unselected
    tabCtrl.tabBarItem.image = [XYZHomeViewController _imageNamed:@"XYZHomeTabIcon1" withTintColor:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.5]} forState:UIControlStateNormal];
    // selected
    tabCtrl.tabBarItem.selectedImage = [XYZHomeViewController _imageNamed:@"XYZHomeTabIcon1" withTintColor:[UIColor colorWithRed:0.250 green:0.5 blue:0.750 alpha:1.0]];
    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:[UIColor colorWithRed:0.250 green:0.5 blue:0.750 alpha:1.0]} forState:UIControlStateSelected];
    tabCtrl.navigationItem.hidesBackButton = NO;
    [tabCtrls addObject:tabCtrl];

    self.viewControllers = tabCtrls;
    
    self.delegate = (id)self;
    
    [self _updateNavItem];
    
    // This is a silly fix that ensures the unselected button images are loaded:
    self.selectedIndex = 1;
    self.selectedIndex = 0;
}

- (void)dealloc
{
    @try {
        [(XYZAppDelegate *)UIApplication.sharedApplication.delegate removeObserver:self forKeyPath:@"dataSlot_tabcolor" context:NULL];
    } @catch (NSException *exception) {}
}

- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change context:(void *)context
{
    if ([keyPath isEqualToString:@"dataSlot_tabcolor"]) {
        NSString *colorValue = ((XYZAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_tabcolor;
        if (colorValue.length > 0 && [[colorValue substringToIndex:1] isEqualToString:@"#"]) {
            unsigned int rgba = 0;
            NSScanner *scanner = [NSScanner scannerWithString:colorValue];
            [scanner setScanLocation:1]; // skip '#' character
            [scanner scanHexInt:&rgba];
            UIColor *color = [UIColor colorWithRed:(rgba>>24&0xFF)/255.0
                                             green:(rgba>>16&0xFF)/255.0
                                              blue:(rgba>>8&0xFF)/255.0
                                             alpha:(rgba&0xFF)/255.0];
            self.tabBar.barTintColor = color;
        }
    }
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
