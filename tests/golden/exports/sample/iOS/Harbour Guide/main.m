#import <UIKit/UIKit.h>
#import "HARAppDelegate.h"

int main(int argc, char * argv[])
{
    @autoreleasepool {
        return UIApplicationMain(argc, argv, nil, NSStringFromClass([HARAppDelegate class]));
    }
}
