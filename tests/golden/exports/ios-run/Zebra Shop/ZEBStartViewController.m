#import "ZEBStartViewController.h"

@implementation ZEBStartViewController
@end
