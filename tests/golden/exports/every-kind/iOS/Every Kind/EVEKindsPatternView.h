/*
 * A UIView subclass declaring no members beyond those it inherits.
 */
#import <UIKit/UIKit.h>

@interface EVEKindsPatternView : UIView

@end
