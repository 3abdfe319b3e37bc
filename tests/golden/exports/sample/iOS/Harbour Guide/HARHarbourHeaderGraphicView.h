/*
 * A view with one method taking the new and previous visible rectangles.
 */
#import <UIKit/UIKit.h>

@interface HARHarbourHeaderGraphicView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
