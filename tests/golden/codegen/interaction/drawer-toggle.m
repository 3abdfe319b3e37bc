#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"
#import "ZEBDetailViewController.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"

@interface TestElementView : UIView
@property (nonatomic, copy) NSString *text;
@end

@interface ZEBHomeViewController : UIViewController
@property (nonatomic, weak) id delegate;
@property (nonatomic, strong) NSMutableSet *deferredDataSlotUpdates;
@property (nonatomic, strong) ZEBDataSheet *dataSheet;
@property (nonatomic) NSInteger dataSheetRowIndex;
@property (nonatomic, strong) UIScrollView *scrollView;
@property (nonatomic, strong) UIViewController *containerViewController;
@property (nonatomic, strong) TestElementView *elemMenu;
@property (nonatomic, copy) NSString *elemMenu_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)menuTapAction:(id)sender
{
    [self toggleVisible_ZEBMenuViewController];

}

- (void)toggleVisible_ZEBMenuViewController
{
    // Shows the drawer ZEBMenuViewController over the left edge of this screen, or hides it when it is shown.
    // A tappable view covers the rest of the screen while the drawer is open: a tap on it runs
    // menuTapAction: again, which closes the drawer.
    const NSInteger drawerCoverTag = 0x44525752;
    const CGFloat drawerWidth = 611.0;
    const BOOL drawerPushesAside = YES;
    UIView *cover = [self.view viewWithTag:drawerCoverTag];
    ZEBMenuViewController *drawer = nil;
    for (UIViewController *child in self.childViewControllers) {
        if ([child isKindOfClass:[ZEBMenuViewController class]]) {
            drawer = (id)child;
            break;
        }
    }
    if (cover && drawer) {
        [UIView animateWithDuration:0.25 animations:^{
            drawer.view.frame = CGRectMake(-drawerWidth, 0.0, drawerWidth, self.view.bounds.size.height);
            cover.alpha = 0.0;
            if (drawerPushesAside) {
                for (UIView *view in self.view.subviews) {
                    if (view != drawer.view && view != cover) {
                        view.transform = CGAffineTransformIdentity;
                    }
                }
            }
        } completion:^(BOOL finished) {
            [drawer.view removeFromSuperview];
            [drawer removeFromParentViewController];
            [cover removeFromSuperview];
        }];
        return;
    }
    drawer = [[ZEBMenuViewController alloc] init];
    drawer.delegate = (id)self;
    [self addChildViewController:drawer];
    
    ZEBTappableView *tapCatcher = [[ZEBTappableView alloc] initWithFrame:self.view.bounds];
    tapCatcher.tag = drawerCoverTag;
    tapCatcher.backgroundColor = [UIColor colorWithWhite:0.0 alpha:0.3];
    tapCatcher.alpha = 0.0;
    tapCatcher.tapTarget = self;
    tapCatcher.tapAction = @selector(menuTapAction:);
    [self.view addSubview:tapCatcher];
    
    drawer.view.frame = CGRectMake(-drawerWidth, 0.0, drawerWidth, self.view.bounds.size.height);
    [self.view addSubview:drawer.view];
    [drawer didMoveToParentViewController:self];
    [UIView animateWithDuration:0.25 animations:^{
        drawer.view.frame = CGRectMake(0.0, 0.0, drawerWidth, self.view.bounds.size.height);
        tapCatcher.alpha = 1.0;
        if (drawerPushesAside) {
            for (UIView *view in self.view.subviews) {
                if (view != drawer.view && view != tapCatcher) {
                    view.transform = CGAffineTransformMakeTranslation(drawerWidth, 0.0);
                }
            }
        }
    }];

}

- (void)drawer:(id)drawer shouldPresentViewControllerOfClass:(Class)viewCtrlCls animated:(BOOL)animated transitionStyle:(UIModalTransitionStyle)transitionStyle pageIndex:(NSInteger)pageIndex addToNav:(BOOL)addToNav addOnTopOfNavStack:(BOOL)addOnTopOfNavStack
{
    if ([drawer isKindOfClass:[ZEBMenuViewController class]] && [[drawer view] superview] == self.view) {
        [self toggleVisible_ZEBMenuViewController];
    }
    UINavigationController *nav = [self parentNavigationController];
    UIViewController *viewCtrl = nil;
    for (UIViewController *stacked in [nav.viewControllers reverseObjectEnumerator]) {
        if ([stacked isKindOfClass:viewCtrlCls]) {
            viewCtrl = stacked;
            break;
        }
    }
    if (viewCtrl) {
        if (addOnTopOfNavStack) {
            viewCtrl.modalTransitionStyle = transitionStyle;
            [viewCtrl removeFromParentViewController];
            [nav pushViewController:viewCtrl animated:animated];
        } else {
            [nav popToViewController:viewCtrl animated:animated];
        }
    } else {
        viewCtrl = [[viewCtrlCls alloc] init];
        viewCtrl.modalTransitionStyle = transitionStyle;
        if (addToNav && nav) {
            viewCtrl.navigationItem.hidesBackButton = nav.navigationBarHidden;
            [nav pushViewController:viewCtrl animated:animated];
        } else {
            [self presentViewController:viewCtrl animated:animated completion:NULL];
        }
    }
    if (pageIndex != -1) {
        if ([viewCtrl respondsToSelector:@selector(setSelectedIndex:)]) {
            [(id)viewCtrl setSelectedIndex:pageIndex];
        }
        if ([viewCtrl respondsToSelector:@selector(goToPage:)]) {
            [(id)viewCtrl goToPage:pageIndex];
        }
    }
}

- (void)drawer:(id)drawer shouldDismissViewControllerAnimated:(BOOL)animated
{
    UINavigationController *nav = [self parentNavigationController];
    if (nav) {
        if ( ![nav popViewControllerAnimated:animated]) {
            while ((nav = (id)nav.parentViewController) && ![nav isKindOfClass:[UINavigationController class]]) {}
            [nav popViewControllerAnimated:animated];
        }
    } else {
        [self dismissViewControllerAnimated:animated completion:NULL];
    }
}

- (void)goToPage:(NSInteger)idx
{
    // Method stub so we get the signature
}

@end
