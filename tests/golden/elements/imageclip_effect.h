/*
 * Declares a photo view whose image comes by name or as an override, with a tap target-action and
 * an effect reset.
 */
#import <UIKit/UIKit.h>

@interface MainPhotoView : UIView

@property (nonatomic) NSString *imageName;
@property (nonatomic) UIImage *overrideImage;

@property (nonatomic) NSString *contentTransformMatricesString;
@property (nonatomic) CGFloat contentOriginalScale;
/* Weak, so the view does not keep its tap target alive. */
@property (nonatomic, weak) id tapTarget;
@property (nonatomic) SEL tapAction;
@property (nonatomic) BOOL sendTapActionOnTouchEnd;

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

- (void)resetEffect;

@end
