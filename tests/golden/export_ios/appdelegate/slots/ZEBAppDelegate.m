#import "ZEBAppDelegate.h"
#import "ZEBDetailViewController.h"
#import "ZEBHomeViewController.h"


@implementation UINavigationController (StatusBarStyleOverride)
- (UIStatusBarStyle)preferredStatusBarStyle
{
    return UIStatusBarStyleDefault;
}
@end


// Dummy class for distinguishing root navigation controller.
@interface ZEBRootNavController : UINavigationController @end
@implementation ZEBRootNavController @end


@interface ZEBAppDelegate ()
@property (nonatomic) UIViewAnimationOptions transitionAnimation;
@end


@implementation ZEBAppDelegate

- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)launchOptions
{
    
    NSString *documentsPath = [NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, YES) firstObject];
    self.dataSlot_Avatar = [self _imageAtDocumentsURL:[[NSUserDefaults standardUserDefaults] objectForKey:@"dataSlot_Avatar"] inFolder:documentsPath];
    [self addObserver:self forKeyPath:@"dataSlot_Avatar" options:0 context:NULL];
    
    self.dataSlot_City = [[NSUserDefaults standardUserDefaults] objectForKey:@"dataSlot_City"] ?: @"Zürich \"old\"\ntown";
    [self addObserver:self forKeyPath:@"dataSlot_City" options:0 context:NULL];
    
    self.dataSlot_Route = @"home";
    [self addObserver:self forKeyPath:@"dataSlot_Route" options:0 context:NULL];
    
    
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
    {
        NSString *colorValue = ((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_City;
        if (colorValue.length > 0 && [[colorValue substringToIndex:1] isEqualToString:@"#"]) {
            unsigned int rgba = 0;
            NSScanner *scanner = [NSScanner scannerWithString:colorValue];
            [scanner setScanLocation:1]; // skip '#' character
            [scanner scanHexInt:&rgba];
            UIColor *color = [UIColor colorWithRed:(rgba>>24&0xFF)/255.0
                                             green:(rgba>>16&0xFF)/255.0
                                              blue:(rgba>>8&0xFF)/255.0
                                             alpha:(rgba&0xFF)/255.0];
            baseTintColor = color;
        }
    }
    [UIView appearanceWhenContainedIn:[ZEBHomeViewController class], nil].tintColor = baseTintColor;
    [UIView appearanceWhenContainedIn:[ZEBDetailViewController class], nil].tintColor = baseTintColor;
    [UINavigationBar appearanceWhenContainedIn:[ZEBRootNavController class], nil].tintColor = baseTintColor;
    
    UIColor *primaryTintColor = [UIColor colorWithRed:0.7 green:0.9 blue:0.918 alpha:1.0];
    [UITabBar appearance].barTintColor = primaryTintColor;
    [UINavigationBar appearanceWhenContainedIn:[ZEBRootNavController class], nil].barTintColor = primaryTintColor;
    
    UIColor *navBarTitleColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:1.0];
    [UINavigationBar appearanceWhenContainedIn:[ZEBRootNavController class], nil].titleTextAttributes = @{
            NSForegroundColorAttributeName: navBarTitleColor
        };
    
    [[UIBarButtonItem appearanceWhenContainedIn:[UINavigationBar class], [ZEBRootNavController class], nil]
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
        @"home": [ZEBHomeViewController class],
        @"detail": [ZEBDetailViewController class],
    };
    
    Class cls = screens[name.lowercaseString];
    if ( !cls) {
        NSLog(@"** %s: no match for '%@'", __func__, name);
    }
    return cls;
}

- (void)_goToFirstLaunch
{
    Class cls = [self viewControllerClassByScreenName:self.dataSlot_Route];
    if ( !cls) {
        @throw [NSException exceptionWithName:NSGenericException reason:@"Unable to determine first launch target" userInfo:nil];
    }
    id firstLaunchViewCtrl = [[cls alloc] init];
    ZEBRootNavController *nav = [[ZEBRootNavController alloc] initWithRootViewController:firstLaunchViewCtrl];
    nav.delegate = (id)self;
    nav.interactivePopGestureRecognizer.delegate = (id)self;  // swipe back doesn't work without.
    nav.interactivePopGestureRecognizer.enabled = YES;
    nav.navigationBarHidden = YES;
    self.window.rootViewController = nav;
}

- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change context:(void *)context
{
    if ([keyPath isEqualToString:@"dataSlot_Avatar"]) {
        UIImage *image = self.dataSlot_Avatar;
        NSString *documentsPath = [NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, YES) firstObject];
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), ^{
            [UIImagePNGRepresentation(image) writeToFile:[documentsPath stringByAppendingPathComponent:@"dataSlot_Avatar.png"] atomically:YES];
        });
        [[NSUserDefaults standardUserDefaults] setObject:@"documents://dataSlot_Avatar.png" forKey:@"dataSlot_Avatar"];
    }
    if ([keyPath isEqualToString:@"dataSlot_City"]) {
        [[NSUserDefaults standardUserDefaults] setObject:self.dataSlot_City forKey:@"dataSlot_City"];
    }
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
         @"Avatar": self.dataSlot_Avatar ?: @"",
         @"City": self.dataSlot_City ?: @"",
         @"Route": self.dataSlot_Route ?: @"",
    };
}

- (UIImage *)_imageAtDocumentsURL:(id)url inFolder:(NSString *)folder
{
    if ( ![url isKindOfClass:[NSString class]] || ![url hasPrefix:@"documents://"]) {
        return nil;
    }
    return [UIImage imageWithContentsOfFile:[folder stringByAppendingPathComponent:[url substringFromIndex:12]]];
}


@end
