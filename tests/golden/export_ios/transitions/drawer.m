if ([self.delegate respondsToSelector:@selector(drawer:shouldPresentViewControllerOfClass:animated:transitionStyle:pageIndex:addToNav:addOnTopOfNavStack:)]) {
    Class cls = [ZEBPlainViewController class];
    [self.delegate drawer:self shouldPresentViewControllerOfClass:cls animated:NO transitionStyle:UIModalTransitionStyleCoverVertical pageIndex:-1 addToNav:YES addOnTopOfNavStack:YES];
}
