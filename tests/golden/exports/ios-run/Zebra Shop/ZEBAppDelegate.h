/*
  Copyright 2020 Zebra Works.
  All rights reserved.
*/

#import <UIKit/UIKit.h>
#import "ZEBDataSheetProducts.h"

/* Adopting UIViewControllerAnimatedTransitioning requires this class to implement
   transitionDuration: and animateTransition:, so the app delegate itself can act as a transition
   animator. */
@interface ZEBAppDelegate : UIResponder <UIApplicationDelegate, UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning>

@property (strong, nonatomic) UIWindow *window;

- (Class)viewControllerClassByScreenName:(NSString *)name;

@property (readonly, nonatomic) NSDictionary *dataSlotValues;
@property (strong, nonatomic) ZEBDataSheetProducts *dataSheetProducts;

@end
