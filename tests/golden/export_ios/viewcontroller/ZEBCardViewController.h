/*
  Copyright 2026 Zebra Works.
  All rights reserved.
*/

#import <UIKit/UIKit.h>


@interface ZEBCardViewController : UIViewController

@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;
@property (nonatomic) CGFloat maxDisplayHeight;
@property (nonatomic) CGFloat layoutYOffset;

@property (nonatomic, readonly) CGSize contentSize;

- (void)sizeToFitContentHeight;


/* Weak, so this controller never keeps the controller that contains it alive, and the property
   reads nil once that container is freed. */
@property (nonatomic, weak) UIViewController *containerViewController;

@end
