/*
 * A tab bar controller subclass declaring nothing itself; it imports EVEPagesViewController and
 * EVEKindsViewController.
 */
#import <UIKit/UIKit.h>
#import "EVEPagesViewController.h"
#import "EVEKindsViewController.h"

@interface EVETabsViewController : UITabBarController

@end
