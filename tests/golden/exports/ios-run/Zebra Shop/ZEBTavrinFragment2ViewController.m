#import "ZEBTavrinFragment2ViewController.h"

@implementation ZEBTavrinFragment2ViewController
@end
