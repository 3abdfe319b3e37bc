/*
 * A view whose single method receives the new and previous visible rectangles.
 */
#import <UIKit/UIKit.h>

@interface HARAboutBackgroundShapeView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
