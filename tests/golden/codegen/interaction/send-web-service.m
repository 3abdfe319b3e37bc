#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"
#import "ZEBDetailViewController.h"
#import "ZEBDataSheet.h"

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
@property (nonatomic, strong) TestElementView *elemSend;
@property (nonatomic, copy) NSString *elemSend_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemNameField;
@property (nonatomic, copy) NSString *elemNameField_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemSecret;
@property (nonatomic, copy) NSString *elemSecret_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemItems;
@property (nonatomic, copy) NSString *elemItems_dataSheetValue;
@property (nonatomic, strong) ZEBDataSheet *elemItemsDataSheet;
@property (nonatomic, strong) NSDictionary *lastSentValues;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)sendTapAction:(id)sender
{
    [self sendData_send_to_shopAPI];

}

- (void)sendData_send_to_shopAPI
{
    NSMutableDictionary *values = [NSMutableDictionary dictionary];
    [values setObject:self.elemNameField.text forKey:@"customer\"name"];
    [values setObject:self.elemSecret.text forKey:@"secret"];
    
    [self.view endEditing:YES];
    self.lastSentValues = values;
    ZEBDetailViewController *vc = [[ZEBDetailViewController alloc] init];
    vc.modalTransitionStyle = UIModalTransitionStyleCrossDissolve;
    [self presentViewController:vc animated:YES completion:NULL];
}

@end
