/*
*/

#import <UIKit/UIKit.h>
#import "ZEBDataSheetProducts.h"
#import "ZEBDataSheetOrders.h"
#import <Foundation/Foundation.h>
#import "LoginSupport.h"
#import "PushSupport.h"

/* Also adopts PushReceiving, alongside the push token members declared below. */
@interface ZEBAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning, PushReceiving>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;
@property (nonatomic) NSInteger pendingLoads;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;
/* Each data sheet gets its own strong property, one for products and one for orders. */
@property (strong, nonatomic) ZEBDataSheetProducts *dataSheetProducts;
@property (strong, nonatomic) ZEBDataSheetOrders *dataSheetOrders;

- (void)loadData_catalogue:(NSString *)servicePath intoDataSheet:(id)dataSheet;

/* copy makes the setter keep its own copy of the token data rather than the caller's object. */
@property (nonatomic, copy) NSData *pushToken;

- (void)application:(UIApplication *)application didRegisterForRemoteNotificationsWithDeviceToken:(NSData *)token;
- (void)refreshPushToken;

@end
