/*
 * A plain view controller subclass with no declared properties or methods.
 */
#import <UIKit/UIKit.h>

@interface ZEBTavrinFragment2ViewController : UIViewController
@end
