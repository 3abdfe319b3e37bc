/*
*/

#import <UIKit/UIKit.h>

#import "HARHarbourViewController.h"
#import "HARAboutBackgroundShapeView.h"
#import "HARAboutHeaderGraphicView.h"
#import "HARAboutHarbourLightView.h"

@interface HARAboutViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller never keeps its container alive; the property reads nil after the
   container is freed, and users must allow for that. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
