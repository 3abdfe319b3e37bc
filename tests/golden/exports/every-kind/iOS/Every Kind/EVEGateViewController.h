/*
*/

#import <UIKit/UIKit.h>

#import "EVEGateBackgroundShapeView.h"
#import "EVEGateScrollView.h"

@interface EVEGateViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller never keeps its container alive; the property reads nil after the
   container is freed. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
