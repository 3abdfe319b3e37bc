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
@property (nonatomic, strong) TestElementView *elemToggle;
@property (nonatomic, copy) NSString *elemToggle_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemPanelA;
@property (nonatomic, copy) NSString *elemPanelA_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemPanelB;
@property (nonatomic, copy) NSString *elemPanelB_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemPanelC;
@property (nonatomic, copy) NSString *elemPanelC_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)toggleTapAction:(id)sender
{
    ZEBActionSequencer *actionSequencer = [[ZEBActionSequencer alloc] init];
    [actionSequencer run:@[
        ^BOOL {
            // Reveal or hide element 'Panel * / A'
            self.elemPanelA.hidden = YES;
            return YES;
        },
        ^BOOL {
            // Reveal or hide element 'Panel B'
            self.elemPanelB.hidden = NO;
            return YES;
        },
        ^BOOL {
            // Reveal or hide element 'Panel C'
            self.elemPanelC.hidden = !self.elemPanelC.hidden;
            return YES;
        },
        ^BOOL {
            // ERROR: invalid target for this action: Detail
            return YES;
        },
    ]];

}

@end
