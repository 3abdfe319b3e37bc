/*
 * A scroll view subclass holding its elemPassword text field strongly.
 */
#import <UIKit/UIKit.h>

@interface EVEGateScrollView : UIScrollView

@property (nonatomic, strong) UITextField *elemPassword;

@end
