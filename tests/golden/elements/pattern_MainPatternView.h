/*
 * Declares a UIView subclass that adds no members to UIView.
 */
#import <UIKit/UIKit.h>

@interface MainPatternView : UIView

@end
