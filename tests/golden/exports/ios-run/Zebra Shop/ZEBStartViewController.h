/*
 * A view controller subclass that declares no members of its own.
 */
#import <UIKit/UIKit.h>

@interface ZEBStartViewController : UIViewController
@end
