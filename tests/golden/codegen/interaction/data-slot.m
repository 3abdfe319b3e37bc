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
            if (_dataSheetRowIndex >= 0 && _dataSheetRowIndex < (NSInteger)[[_dataSheet rows] count]) {
                NSDictionary *rowDesc = [[_dataSheet rows] objectAtIndex:_dataSheetRowIndex];
                id val = rowDesc[@"City \"name\""];
                ((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_city = [val[@"value"] description];
            }
            
            {
                ZEBAppDelegate *appDelegate = (ZEBAppDelegate *)[UIApplication sharedApplication].delegate;
                appDelegate.products.rows = @[];  // Empty old data before load
                [appDelegate loadData_catalogue:appDelegate.dataSlot_city intoDataSheet:appDelegate.products];
            }
            
            return YES;
        },
        ^BOOL {
            // codegen: target not set for 'Send'
            
            {
                ZEBAppDelegate *appDelegate = (ZEBAppDelegate *)[UIApplication sharedApplication].delegate;
                appDelegate.products.rows = @[];  // Empty old data before load
                [appDelegate loadData_catalogue:nil intoDataSheet:appDelegate.products];
            }
            
            return YES;
        },
        ^BOOL {
            ((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_query = @"";
            ((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_city = @"";
            return YES;
        },
    ]];

}

@end
