#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"
#import "ZEBDetailViewController.h"
#import "ZEBDataSheet.h"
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
@property (nonatomic, strong) TestElementView *elemRefresh;
@property (nonatomic, copy) NSString *elemRefresh_dataSheetValue;
@property (nonatomic, strong) UIActivityIndicatorView *elemSpinner;
@property (nonatomic, copy) NSString *elemSpinner_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)refreshTapAction:(id)sender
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
            [self.dataSheet reloadWithCompletion:^(BOOL ok) {
                if (ok) {
                    [actionSequencer resume];
                } else {
                    [actionSequencer cancel];
                }
            }];
            return NO;
        },
    ]];

}

@end
