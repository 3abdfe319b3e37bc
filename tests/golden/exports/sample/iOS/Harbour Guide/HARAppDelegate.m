#import "HARAppDelegate.h"
#import "HARAboutViewController.h"
#import "HARBerthCardViewController.h"
#import "HARBerthsHeadViewController.h"
#import "HARDataSheetBerths.h"
#import "HARDataSheetLocalizationSheet.h"
#import "HARDataSheetPorts.h"
#import "HARHarbourViewController.h"
#import "HARTidesViewController.h"


@implementation UINavigationController (StatusBarStyleOverride)
- (UIStatusBarStyle)preferredStatusBarStyle
{
    return UIStatusBarStyleDefault;
}
@end


// Dummy class for distinguishing root navigation controller.
@interface HARRootNavController : UINavigationController @end
@implementation HARRootNavController @end


@interface HARAppDelegate ()
@property (nonatomic) UIViewAnimationOptions transitionAnimation;
@end


@implementation HARAppDelegate

- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)launchOptions
{
    [self addObserver:self forKeyPath:@"dataSlot_berthsize" options:0 context:NULL];
    
    [self addObserver:self forKeyPath:@"dataSlot_homeport" options:0 context:NULL];
    
    [self addObserver:self forKeyPath:@"dataSlot_lightson" options:0 context:NULL];
    
    [self addObserver:self forKeyPath:@"dataSlot_tideday" options:0 context:NULL];
    
    self.dataSlot_visitor = @"Ahoy!";
    [self addObserver:self forKeyPath:@"dataSlot_visitor" options:0 context:NULL];
    
    self.dataSheetLocalizationSheet = [[HARDataSheetLocalizationSheet alloc] init];
    
    self.dataSheetBerths = [[HARDataSheetBerths alloc] init];
    
    self.dataSheetPorts = [[HARDataSheetPorts alloc] init];
    
    
    [self _applyStyles];
    
    self.window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    self.window.backgroundColor = [UIColor whiteColor];
    
    [self _goToFirstLaunch];
    
    [self.window makeKeyAndVisible];
    return YES;
}

- (void)_applyStyles
{
    UIColor *baseTintColor = [UIColor colorWithRed:0.0 green:0.5 blue:0.8 alpha:1.0];
    [UIView appearanceWhenContainedIn:[HARHarbourViewController class], nil].tintColor = baseTintColor;
    [UIView appearanceWhenContainedIn:[HARTidesViewController class], nil].tintColor = baseTintColor;
    [UIView appearanceWhenContainedIn:[HARAboutViewController class], nil].tintColor = baseTintColor;
    [UIView appearanceWhenContainedIn:[HARBerthCardViewController class], nil].tintColor = baseTintColor;
    [UIView appearanceWhenContainedIn:[HARBerthsHeadViewController class], nil].tintColor = baseTintColor;
    [UINavigationBar appearanceWhenContainedIn:[HARRootNavController class], nil].tintColor = baseTintColor;
    
    UIColor *primaryTintColor = [UIColor colorWithRed:0.7 green:0.9 blue:0.918 alpha:1.0];
    [UITabBar appearance].barTintColor = primaryTintColor;
    [UINavigationBar appearanceWhenContainedIn:[HARRootNavController class], nil].barTintColor = primaryTintColor;
    
    UIColor *navBarTitleColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:1.0];
    [UINavigationBar appearanceWhenContainedIn:[HARRootNavController class], nil].titleTextAttributes = @{
            NSForegroundColorAttributeName: navBarTitleColor
        };
    
    [[UIBarButtonItem appearanceWhenContainedIn:[UINavigationBar class], [HARRootNavController class], nil]
        setTitleTextAttributes: @{
            NSForegroundColorAttributeName: baseTintColor
        } forState:UIControlStateNormal];
    
    UINavigationController *nav = (id)self.window.rootViewController;
    nav.navigationBar.barTintColor = primaryTintColor;
    nav.navigationBar.tintColor = navBarTitleColor;
    nav.navigationBar.titleTextAttributes = @{
            NSForegroundColorAttributeName: navBarTitleColor
        };
}

- (Class)viewControllerClassByScreenName:(NSString *)name
{
    const NSDictionary *screens = @{
        @"harbour": [HARHarbourViewController class],
        @"tides": [HARTidesViewController class],
        @"about": [HARAboutViewController class],
        @"berth card": [HARBerthCardViewController class],
        @"berths head": [HARBerthsHeadViewController class],
    };
    
    Class cls = screens[name.lowercaseString];
    if ( !cls) {
        NSLog(@"** %s: no match for '%@'", __func__, name);
    }
    return cls;
}

- (void)_goToFirstLaunch
{
    HARHarbourViewController *firstLaunchViewCtrl = [[HARHarbourViewController alloc] init];
    HARRootNavController *nav = [[HARRootNavController alloc] initWithRootViewController:firstLaunchViewCtrl];
    nav.delegate = (id)self;
    nav.interactivePopGestureRecognizer.delegate = (id)self;  // swipe back doesn't work without.
    nav.interactivePopGestureRecognizer.enabled = YES;
    nav.navigationBarHidden = YES;
    self.window.rootViewController = nav;
}

- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change context:(void *)context
{
    [self _applyStyles];
}

#pragma mark --- UINavigationControllerDelegate ---

#ifdef __IPHONE_9_0
- (UIInterfaceOrientationMask)navigationControllerSupportedInterfaceOrientations:(UINavigationController *)navigationController
#else
- (NSUInteger)navigationControllerSupportedInterfaceOrientations:(UINavigationController *)navigationController
#endif
{
    return navigationController.topViewController.supportedInterfaceOrientations;
}

- (id<UIViewControllerAnimatedTransitioning>)navigationController:(UINavigationController *)navigationController
                                  animationControllerForOperation:(UINavigationControllerOperation)operation
                                               fromViewController:(UIViewController *)fromVC
                                                 toViewController:(UIViewController *)toVC
{
    if (operation == UINavigationControllerOperationPop) {
        switch (fromVC.modalTransitionStyle) {
            case UIModalTransitionStyleFlipHorizontal:
                self.transitionAnimation = UIViewAnimationOptionTransitionFlipFromLeft;
                break;
            case UIModalTransitionStyleCrossDissolve:
                self.transitionAnimation = UIViewAnimationOptionTransitionCrossDissolve;
                break;
            case UIModalTransitionStylePartialCurl:
                self.transitionAnimation = UIViewAnimationOptionTransitionCurlDown;
                break;
            default:  // cover vertical: the default slide
                return nil;
        }
    } else if (operation == UINavigationControllerOperationPush) {
        switch (toVC.modalTransitionStyle) {
            case UIModalTransitionStyleFlipHorizontal:
                self.transitionAnimation = UIViewAnimationOptionTransitionFlipFromRight;
                break;
            case UIModalTransitionStyleCrossDissolve:
                self.transitionAnimation = UIViewAnimationOptionTransitionCrossDissolve;
                break;
            case UIModalTransitionStylePartialCurl:
                self.transitionAnimation = UIViewAnimationOptionTransitionCurlUp;
                break;
            default:
                return nil;
        }
    }
    return self;
}

#pragma mark --- UIViewControllerAnimatedTransitioning ---

- (NSTimeInterval)transitionDuration:(id<UIViewControllerContextTransitioning>)transitionContext
{
    return 0.35;
}

- (void)animateTransition:(id<UIViewControllerContextTransitioning>)transitionContext
{
    UIView *fromView = [transitionContext viewControllerForKey:UITransitionContextFromViewControllerKey].view;
    UIView *toView = [transitionContext viewControllerForKey:UITransitionContextToViewControllerKey].view;
    [UIView transitionFromView:fromView
                        toView:toView
                      duration:[self transitionDuration:transitionContext]
                       options:self.transitionAnimation
                    completion:^(BOOL finished) {
                        [transitionContext completeTransition:finished];
                    }];
}

- (void)applicationWillResignActive:(UIApplication *)application
{

}

- (void)applicationDidEnterBackground:(UIApplication *)application
{

}

- (void)applicationWillEnterForeground:(UIApplication *)application
{

}

- (void)applicationDidBecomeActive:(UIApplication *)application
{

}

- (void)applicationWillTerminate:(UIApplication *)application
{

}

- (void)applicationDidReceiveMemoryWarning:(UIApplication *)application
{
    [self.dataSheetLocalizationSheet releaseCachedData];
    [self.dataSheetBerths releaseCachedData];
    [self.dataSheetPorts releaseCachedData];

}

// Opens the screen named in a URL "<bundle identifier>://screen/<screen name>". The older form of the URL
// handler, so that service plug-ins may implement application:openURL:options: themselves.
- (BOOL)application:(UIApplication *)application openURL:(NSURL *)url sourceApplication:(NSString *)sourceApplication annotation:(id)annotation
{
    NSString *bundleId = [NSBundle mainBundle].bundleIdentifier;
    if ( ![url.scheme.lowercaseString isEqualToString:bundleId.lowercaseString] || ![url.host isEqualToString:@"screen"]) {
        return NO;
    }
    if (url.path.length > 1) {
        NSString *targetScreen = [url.path substringFromIndex:1];

        NSLog(@"** %s: no route for screen '%@'", __func__, targetScreen);
    }
    return NO;
}

- (NSDictionary *)dataSlotValues
{
    return @{
         @"berth size": self.dataSlot_berthsize ?: @"",
         @"home port": self.dataSlot_homeport ?: @"",
         @"lights on": self.dataSlot_lightson ?: @"",
         @"tide day": self.dataSlot_tideday ?: @"",
         @"visitor": self.dataSlot_visitor ?: @"",
    };
}


@end
