/*
*/

#import <UIKit/UIKit.h>

#import "HARBerthCardViewController.h"
#import "HARBerthsHeadViewController.h"
#import "HARTidesViewController.h"
#import "HARHarbourBackgroundShapeView.h"
#import "HARHarbourHeaderGraphicView.h"
#import "HARHarbourHarbourLightView.h"

@interface HARHarbourViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller does not keep its container alive and no retain cycle forms when the
   container holds it strongly; the property reads nil once the container is freed. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
