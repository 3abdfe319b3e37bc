/* The activity indicator's style and colour and the slider of the UIKit stand-in (see UIKit.h). */
#ifndef PLINTH_STUB_UIKITINDICATORS_H
#define PLINTH_STUB_UIKITINDICATORS_H

typedef NSInteger UIActivityIndicatorViewStyle;
enum {
    UIActivityIndicatorViewStyleWhiteLarge,
    UIActivityIndicatorViewStyleWhite,
    UIActivityIndicatorViewStyleGray
};

@interface UIActivityIndicatorView (PlinthStyle)
@property UIActivityIndicatorViewStyle activityIndicatorViewStyle;
@property (nonatomic, strong) UIColor *color;
@end

@interface UISlider : UIControl
@property float value;
@end

#endif
