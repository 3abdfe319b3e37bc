/*
 * A tab bar controller subclass declaring nothing; it imports XYZFeedViewController and
 * XYZPhotoPagesViewController.
 */
#import <UIKit/UIKit.h>
#import "XYZFeedViewController.h"
#import "XYZPhotoPagesViewController.h"

@interface XYZHomeViewController : UITabBarController

@end
