Class cls = [ZEBTabsViewController class];
UINavigationController *nav = self.navigationController;
ZEBTabsViewController *viewCtrl = nil;
for (UIViewController *existing in nav.viewControllers) {
    if ([existing isKindOfClass:cls]) {
        viewCtrl = (ZEBTabsViewController *)existing;
        break;
    }
}
if (viewCtrl) {
    [nav popToViewController:viewCtrl animated:NO];
[viewCtrl setSelectedIndex:1];
} else {
    viewCtrl = (ZEBTabsViewController *)[[cls alloc] init];
    viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;
    viewCtrl.navigationItem.hidesBackButton = YES;
[viewCtrl setSelectedIndex:1];
    if (YES && nav) {
        [nav pushViewController:viewCtrl animated:NO];
    } else {
        [self presentViewController:viewCtrl animated:NO completion:NULL];
    }
}
