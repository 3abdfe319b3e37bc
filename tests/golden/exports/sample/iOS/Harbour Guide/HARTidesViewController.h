/*
*/

#import <UIKit/UIKit.h>

#import "HARAboutViewController.h"
#import "HARTidesBackgroundShapeView.h"
#import "HARTidesHeaderGraphicView.h"
#import "HARTidesHarbourLightView.h"
#import "HARTidesTideDayPickerView.h"
#import "HARTidesHomePortPickerView.h"

@interface HARTidesViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller never keeps its container alive and no retain cycle forms with it; the
   property reads nil once the container is freed. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
