/*
*/

#import <UIKit/UIKit.h>
#import "ZEBDataSheet.h"


/* Declares a card controller that reports its content size and sizes itself to its content height,
   plus collection and table cells that each hold one such controller. */
@interface ZEBCardViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;

@property (nonatomic, readonly) CGSize contentSize;

- (void)sizeToFitContentHeight;


- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row;

/* Weak, so the card does not keep its container alive. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end


@interface ZEBCardViewControllerCollectionCell : UICollectionViewCell

@property (nonatomic) ZEBCardViewController *containedViewController;

@end


@interface ZEBCardViewControllerTableCell : UITableViewCell

@property (nonatomic) ZEBCardViewController *containedViewController;

@end
