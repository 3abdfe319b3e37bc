ZEBAppDelegate *appDelegate = (ZEBAppDelegate *)UIApplication.sharedApplication.delegate;
Class cls = [appDelegate viewControllerClassByScreenName:appDelegate.dataSlot_route];
if ( !cls) {
    @throw [NSException exceptionWithName:NSGenericException reason:@"Unable to determine Go to target" userInfo:nil];
}
UINavigationController *nav = self.navigationController;
UIViewController *viewCtrl = nil;
for (UIViewController *existing in nav.viewControllers) {
    if ([existing isKindOfClass:cls]) {
        viewCtrl = (UIViewController *)existing;
        break;
    }
}
if (viewCtrl) {
    [viewCtrl removeFromParentViewController];
    [nav pushViewController:viewCtrl animated:NO];
} else {
    viewCtrl = (UIViewController *)[[cls alloc] init];
    viewCtrl.modalTransitionStyle = UIModalTransitionStyleCoverVertical;
    viewCtrl.navigationItem.hidesBackButton = YES;
    if (YES && nav) {
        [nav pushViewController:viewCtrl animated:NO];
    } else {
        [self presentViewController:viewCtrl animated:NO completion:NULL];
    }
}
