/*
*/

#import <UIKit/UIKit.h>

#import "EVEPagesBackgroundShapeView.h"

@interface EVEPagesViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller never keeps its container alive; after the container is freed the
   property reads nil. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
