/*
 * A view with an image name, an override image, transform matrices as a string, an original scale
 * and a visible-rect method.
 */
#import <UIKit/UIKit.h>

@interface EVEKindsPhotoView : UIView

@property (nonatomic) NSString *imageName;
@property (nonatomic) UIImage *overrideImage;

@property (nonatomic) NSString *contentTransformMatricesString;
@property (nonatomic) CGFloat contentOriginalScale;

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect;

@end
