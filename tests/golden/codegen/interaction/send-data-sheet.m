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
@property (nonatomic, strong) TestElementView *elemSend;
@property (nonatomic, copy) NSString *elemSend_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemNameField;
@property (nonatomic, copy) NSString *elemNameField_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemSecret;
@property (nonatomic, copy) NSString *elemSecret_dataSheetValue;
@property (nonatomic, strong) TestElementView *elemItems;
@property (nonatomic, copy) NSString *elemItems_dataSheetValue;
@property (nonatomic, strong) ZEBDataSheet *elemItemsDataSheet;
@property (nonatomic, strong) UIActivityIndicatorView *elemSpinner;
@property (nonatomic, copy) NSString *elemSpinner_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)sendTapAction:(id)sender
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
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), ^{
                [self sendData_send_to_orders];
                
                dispatch_async(dispatch_get_main_queue(), ^{
                    // clear dynamic data
                    [self.deferredDataSlotUpdates addObject:@"dataSlot_query"];
                    ((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_query = nil;
                });
                
                [actionSequencer resume];
            });
            return NO;
        },
        ^BOOL {
            ZEBDetailViewController *viewCtrl = [[ZEBDetailViewController alloc] init];
            [self presentViewController:viewCtrl animated:YES completion:NULL];
            return YES;
        },
    ]];

}

- (void)sendData_send_to_orders
{
    // 'values' contains the data collected from the UI
    NSMutableDictionary *values = [NSMutableDictionary dictionary];
    __block id dataSheet;
    dispatch_sync(dispatch_get_main_queue(), ^{
        dataSheet = [(id)[[UIApplication sharedApplication] delegate] orders];
        [values setObject:self.elemNameField.text forKey:@"customer\"name"];
        {
            ZEBDataSheet *sheet = self.elemItemsDataSheet;
            NSArray *jsonArr = sheet.JSONArrayFromRows;
            if (jsonArr) {
                [values setObject:jsonArr forKey:@"items"];
            }
        }
        
    });

    [dataSheet saveRowWithValues:values];
    
    dispatch_async(dispatch_get_main_queue(), ^{
        [dataSheet notifyRowModifiedAtIndex:0];
        ZEBDetailViewController *vc = [[ZEBDetailViewController alloc] init];
        vc.modalTransitionStyle = UIModalTransitionStyleCrossDissolve;
        [self presentViewController:vc animated:YES completion:NULL];
    });
}

@end
