/*
 * A scroll view holding a title label and a photo view strongly, plus a protocol whose optional
 * method reports the old and new content bounds.
 */
#import <UIKit/UIKit.h>
#import "ZEBHomePhotoView.h"

@protocol ZEBHomeScrollViewDelegate <NSObject>
@optional
- (void)scrollView:(UIScrollView *)scrollView contentBoundsDidChangeFrom:(CGRect)oldBounds to:(CGRect)newBounds;
@end


@interface ZEBHomeScrollView : UIScrollView

@property (nonatomic, strong) UILabel *elemTitle;
@property (nonatomic, strong) ZEBHomePhotoView *elemPhoto;

@end
