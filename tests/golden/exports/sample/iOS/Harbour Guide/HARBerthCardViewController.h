/*
*/

#import <UIKit/UIKit.h>
#import "HARDataSheet.h"


@interface HARBerthCardViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;

@property (nonatomic, readonly) CGSize contentSize;

- (void)sizeToFitContentHeight;


- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row;

/* Weak, so this controller never keeps its container alive, and the property reads nil once the
   container is freed. The collection and table cell classes below each keep one of these
   controllers in containedViewController. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end


@interface HARBerthCardViewControllerCollectionCell : UICollectionViewCell

@property (nonatomic) HARBerthCardViewController *containedViewController;

@end


@interface HARBerthCardViewControllerTableCell : UITableViewCell

@property (nonatomic) HARBerthCardViewController *containedViewController;

@end
