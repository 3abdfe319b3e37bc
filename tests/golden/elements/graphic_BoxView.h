/*
 * Declares a view that is told when its visible scroll rectangle changes.
 */
#import <UIKit/UIKit.h>

@interface BoxView : UIView


- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
