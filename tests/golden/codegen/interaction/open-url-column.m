#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"
#import "ZEBDetailViewController.h"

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
@property (nonatomic, strong) TestElementView *elemVisit;
@property (nonatomic, copy) NSString *elemVisit_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)visitTapAction:(id)sender
{
    NSString *urlStr = [self.elemVisit_dataSheetValue stringByTrimmingCharactersInSet:[NSCharacterSet whitespaceAndNewlineCharacterSet]];
    if ( !urlStr) {
        NSLog(@"** %s: no URL provided from data sheet, can't proceed", __func__);
    } else {
        [[UIApplication sharedApplication] openURL:[NSURL URLWithString:urlStr]];
    }

}

@end
