Class cls = [ZEBDetailViewController class];
UINavigationController *nav = self.navigationController;
ZEBDetailViewController *viewCtrl = nil;
for (UIViewController *existing in nav.viewControllers) {
    if ([existing isKindOfClass:cls]) {
        viewCtrl = (ZEBDetailViewController *)existing;
        break;
    }
}
if (viewCtrl) {

} else {
    viewCtrl = (ZEBDetailViewController *)[[cls alloc] init];
    viewCtrl.modalTransitionStyle = UIModalTransitionStyleCrossDissolve;
    viewCtrl.navigationItem.hidesBackButton = YES;
    if (YES && nav) {
        [nav pushViewController:viewCtrl animated:YES];
    } else {
        [self presentViewController:viewCtrl animated:YES completion:NULL];
    }
}
