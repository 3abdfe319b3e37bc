/*
 * A view whose single method receives the new and old visible rectangles.
 */
#import <UIKit/UIKit.h>

@interface EVEKindsBackgroundShapeView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
