/*
  Copyright 2026 Zebra Works.
  All rights reserved.
*/

#import <CoreLocation/CoreLocation.h>
#import <QuartzCore/QuartzCore.h>
#import <UIKit/UIKit.h>

#import "ZEBCardViewController.h"
#import "ZEBHomePhotoView.h"
#import "ZEBHomeScrollView.h"

@interface ZEBHomeViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;


/* Weak, so this controller does not keep its container alive; once the container is freed the
   property reads nil, and code using it must allow for that. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
