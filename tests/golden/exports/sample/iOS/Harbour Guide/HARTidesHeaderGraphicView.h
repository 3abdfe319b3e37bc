/*
 * A view with one method taking a new and an old visible rectangle.
 */
#import <UIKit/UIKit.h>

@interface HARTidesHeaderGraphicView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
