/*
 * A UIView subclass that declares no properties or methods of its own.
 */
#import <UIKit/UIKit.h>

@interface EVEKindsCardView : UIView

@end
