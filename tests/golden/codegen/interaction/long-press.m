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
@property (nonatomic, strong) TestElementView *elemButton;
@property (nonatomic, copy) NSString *elemButton_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)buttonLongPressAction:(UILongPressGestureRecognizer *)gestureRecognizer
{
    if (gestureRecognizer.state == UIGestureRecognizerStateBegan) {
        ZEBActionSequencer *actionSequencer = [[ZEBActionSequencer alloc] init];
        [actionSequencer run:@[
            ^BOOL {
                [[UIApplication sharedApplication] openURL:[NSURL URLWithString:@"https://example.org"]];
                return YES;
            },
            ^BOOL {
                UINavigationController *nav = [self parentNavigationController];
                if (nav) {
                    if ( ![nav popViewControllerAnimated:YES]) {  // nothing to pop in the parent nav?
                        while ((nav = (id)nav.parentViewController) && ![nav isKindOfClass:[UINavigationController class]]) {}
                        [nav popViewControllerAnimated:YES];
                    }
                } else {
                    [self dismissViewControllerAnimated:YES completion:NULL];
                }
                return YES;
            },
        ]];

    }
}

@end
