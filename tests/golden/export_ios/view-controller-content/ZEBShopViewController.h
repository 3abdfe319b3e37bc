/*
*/

#import <UIKit/UIKit.h>
#import "ZEBDataSheet.h"

#import "ZEBCardViewController.h"

/* Unlike the card controller whose header it imports, it declares no contentSize or
   sizeToFitContentHeight. */
@interface ZEBShopViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row;

/* Weak, so the shop does not keep its container alive. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
