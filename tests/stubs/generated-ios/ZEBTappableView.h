/*
 * Declares a view that sends a selector to a weak target when tapped, optionally on touch end.
 */
#import <UIKit/UIKit.h>

@interface ZEBTappableView : UIView
@property (nonatomic, weak) id tapTarget;
@property (nonatomic) SEL tapAction;
@property (nonatomic) BOOL sendTapActionOnTouchEnd;
@end
