/*
 * Declares a UIView subclass with no members of its own.
 */
#import <UIKit/UIKit.h>

@interface Badge : UIView

@end
