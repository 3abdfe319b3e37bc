/*
*/

#import <MapKit/MapKit.h>
#import <UIKit/UIKit.h>
#import <WebKit/WebKit.h>

#import "EVEGateViewController.h"
#import "EVETabsViewController.h"
#import "EVEKindsBackgroundShapeView.h"
#import "EVEKindsBadgeView.h"
#import "EVEKindsPhotoView.h"
#import "EVEKindsZoomedView.h"
#import "EVEKindsPatternView.h"
#import "EVEKindsCardView.h"
#import "EVEKindsMovieView.h"

@interface EVEKindsViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller does not keep its container alive and no retain cycle forms when the
   container holds this controller strongly; the property reads nil once the container is freed. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
