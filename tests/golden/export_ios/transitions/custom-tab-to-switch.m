ZEBAppDelegate *appDelegate = (ZEBAppDelegate *)UIApplication.sharedApplication.delegate;
Class cls = [appDelegate viewControllerClassByScreenName:appDelegate.dataSlot_route];
if ( !cls) {
    @throw [NSException exceptionWithName:NSGenericException reason:@"Unable to determine Go to target" userInfo:nil];
}
UIViewController *viewCtrl = [[cls alloc] init];
viewCtrl.modalPresentationStyle = UIModalPresentationCustom;
viewCtrl.transitioningDelegate = (id)self;
if (self.presentedViewController) {
    [self dismissViewControllerAnimated:NO
                             completion:^{
                                 [self.containerView addSubview:self.view];
                                 [self presentViewController:viewCtrl animated:YES completion:NULL];
                             }];
} else {
    self.containerView = self.view.superview;
    [self presentViewController:viewCtrl animated:YES completion:NULL];
}
