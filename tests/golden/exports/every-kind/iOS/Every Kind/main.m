#import <UIKit/UIKit.h>
#import "EVEAppDelegate.h"

int main(int argc, char * argv[])
{
    @autoreleasepool {
        return UIApplicationMain(argc, argv, nil, NSStringFromClass([EVEAppDelegate class]));
    }
}
