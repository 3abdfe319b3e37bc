#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"

int main(int argc, char * argv[])
{
    @autoreleasepool {
        return UIApplicationMain(argc, argv, nil, NSStringFromClass([ZEBAppDelegate class]));
    }
}
