#import <UIKit/UIKit.h>
#import "ZEBAppDelegate.h"
#import "ZEBMenuViewController.h"
#import "ZEBTappableView.h"
#import "ZEBDetailViewController.h"

@interface TestElementView : UIView
@property (nonatomic, copy) NSString *text;
@end

@interface ZEBHomeViewController : UIViewController
@property (nonatomic, weak) id delegate;
@property (nonatomic, strong) NSMutableSet *deferredDataSlotUpdates;
@property (nonatomic, strong) ZEBDataSheet *dataSheet;
@property (nonatomic) NSInteger dataSheetRowIndex;
@property (nonatomic, strong) UIScrollView *scrollView;
@property (nonatomic, strong) UIViewController *containerViewController;
@property (nonatomic, strong) TestElementView *elemHero;
@property (nonatomic, copy) NSString *elemHero_dataSheetValue;
@end

@implementation ZEBHomeViewController

- (UINavigationController *)parentNavigationController
{
    return self.navigationController;
}

- (void)viewWillAppear:(BOOL)animated
{
    self.elemHero.alpha = 1.0;
    {
        CGPoint offset = CGPointZero;
        CGRect frame = self.elemHero.layer.frame;
        offset.x = -frame.origin.x - frame.size.width - 1;
        self.elemHero.transform = CGAffineTransformMakeTranslation(offset.x, offset.y);
    }
    CGAffineTransform transform = CGAffineTransformIdentity;
    transform = CGAffineTransformScale(transform, 0.5, 1.0);
    self.elemHero.transform = transform;
    if (self.scrollView.contentOffset.y < 150.0) {
        self.elemHero.alpha = 0.0;
    } else {
        self.elemHero.alpha = 1.0;
    }
}

- (void)viewDidAppear:(BOOL)animated
{
    [UIView animateWithDuration:0.250 delay:0.750 options:0
        animations:^{
            self.elemHero.alpha = 0.0;
        }
        completion:^(BOOL finished) {
            // Animation complete
        }];
    [UIView animateWithDuration:1.0 delay:0.250 options:0
        animations:^{
            self.elemHero.transform = CGAffineTransformIdentity;
        }
        completion:^(BOOL finished) {
            // Animation complete
        }];
    [UIView animateKeyframesWithDuration:0.250 delay:0.250 options:(NSUInteger)UIViewAnimationOptionCurveLinear
        animations:^{
            [UIView setAnimationRepeatCount:2.0];
            [UIView addKeyframeWithRelativeStartTime:0.0 relativeDuration:0.5 animations:^{
                CGAffineTransform transform = CGAffineTransformIdentity;
                transform = CGAffineTransformTranslate(transform, 10.0, 0.0);
                transform = CGAffineTransformRotate(transform, 1.571);
                transform = CGAffineTransformScale(transform, 1.0, 2.0);
                self.elemHero.transform = transform;
            }];
        }
        completion:^(BOOL finished) {
            // Animation complete
        }];
    [self.view endEditing:YES];
    [UIView animateWithDuration:0.250 delay:0.250 options:0
        animations:^{
            self.elemHero.alpha = 0.5;
        }
        completion:^(BOOL finished) {
            self.elemHero.alpha = 1.0;
    
        }];
    [UIView animateWithDuration:0.250 delay:0.250 options:0
        animations:^{
        }
        completion:^(BOOL finished) {
            // Animation complete
        }];
    [UIView animateWithDuration:0.250 delay:0.250 options:0
        animations:^{
        }
        completion:^(BOOL finished) {
            // Animation complete
        }];
}

- (void)scrollView:(UIScrollView *)scrollView contentBoundsDidChangeFrom:(CGRect)oldBounds to:(CGRect)newBounds
{
    CGFloat scrollMaxPos = 1200.0;
    CGFloat revealPointPos = 400.0;
    if (newBounds.origin.y >= revealPointPos && oldBounds.origin.y < revealPointPos) {
        [UIView animateWithDuration:0.250 delay:0.5 options:0
            animations:^{
                self.elemHero.alpha = 1.0;
            }
            completion:^(BOOL finished) {
                // Animation complete
            }];
    }
     else if (newBounds.origin.y < MIN(scrollMaxPos, revealPointPos) && oldBounds.origin.y >= MIN(scrollMaxPos, revealPointPos)) {
        [UIView animateWithDuration:0.250 delay:0.5 options:0
            animations:^{
                self.elemHero.alpha = 0.0;
            }
            completion:^(BOOL finished) {
                // Animation complete
            }];
    }

}

@end
