/*
 * A view with one method taking the new and old visible rectangles.
 */
#import <UIKit/UIKit.h>

@interface HARAboutHeaderGraphicView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
