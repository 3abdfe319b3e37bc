ZEBDetailViewController *viewCtrl = [[ZEBDetailViewController alloc] init];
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
