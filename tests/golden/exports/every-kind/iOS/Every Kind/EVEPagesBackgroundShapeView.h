/*
 * A view whose only declared method takes the new and old visible rectangles.
 */
#import <UIKit/UIKit.h>

@interface EVEPagesBackgroundShapeView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
