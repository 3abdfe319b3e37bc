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
@property (nonatomic, strong) TestElementView *elemButton;
@property (nonatomic, copy) NSString *elemButton_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemButton2;
@property (nonatomic, copy) NSString *elemButton2_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemLabel;
@property (nonatomic, copy) NSString *elemLabel_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)buttonTapAction:(id)sender
{
    [[UIApplication sharedApplication] openURL:[NSURL URLWithString:@"https://example.org"]];

}

- (void)button2TapAction:(id)sender
{
    [[UIApplication sharedApplication] openURL:[NSURL URLWithString:@"https://example.org"]];

}

- (void)viewDidLoad
{
    ZEBTappableView *elemButton = [[ZEBTappableView alloc] init];
    ZEBTappableView *elemButton2 = [[ZEBTappableView alloc] init];
    elemButton.tapTarget = self;
    elemButton.tapAction = @selector(buttonTapAction:);
    elemButton2.tapTarget = self;
    elemButton2.tapAction = @selector(button2TapAction:);
}


@end
