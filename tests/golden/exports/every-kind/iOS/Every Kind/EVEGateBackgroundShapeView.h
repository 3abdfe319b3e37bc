/*
 * A plain view whose one method takes the new and previous visible rectangles.
 */
#import <UIKit/UIKit.h>

@interface EVEGateBackgroundShapeView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
