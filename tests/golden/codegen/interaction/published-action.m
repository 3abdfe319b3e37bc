#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"
#import "ZEBDetailViewController.h"
#import "ZEBActionSequencer.h"

@interface TestElementView : UIView
@property (nonatomic, copy) NSString *text;
@end

@interface ZEBHomeViewController : UIViewController
@property (nonatomic, weak) id delegate;
@property (nonatomic, strong) NSMutableSet *deferredDataSlotUpdates;
@property (nonatomic, strong) ZEBDataSheet *dataSheet;
@property (nonatomic) NSInteger dataSheetRowIndex;
@property (nonatomic, strong) UIScrollView *scrollView;
@property (nonatomic, strong) UIViewController *containerViewController;
@property (nonatomic, strong) TestElementView *elemNext;
@property (nonatomic, copy) NSString *elemNext_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemPager;
@property (nonatomic, copy) NSString *elemPager_dataSheetValue;
@property (nonatomic, strong) UIActivityIndicatorView *elemSpinner;
@property (nonatomic, copy) NSString *elemSpinner_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)nextTapAction:(id)sender
{
    ZEBActionSequencer *actionSequencer = [[ZEBActionSequencer alloc] init];
    [actionSequencer run:@[
        ^BOOL {
            [self.elemSpinner startAnimating];
            [actionSequencer addFinishAction:^{
                [self.elemSpinner stopAnimating];
            }];
            return YES;
        },
        ^BOOL {
            // Perform action 'Next page' on element 'Pager'
            [self.elemPager setHidden:YES];  // page 2
            [actionSequencer resume];
            return NO;
        },
        ^BOOL {
            return YES;
        },
    ]];

}

@end
