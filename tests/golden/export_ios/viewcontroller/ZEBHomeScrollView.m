#import "ZEBHomeScrollView.h"

@interface ZEBHomeScrollView ()
@end

@implementation ZEBHomeScrollView

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
    // Method stub so we get the signature
}
- (void)setContentOffset:(CGPoint)contentOffset
{
    CGRect oldBounds = self.bounds;
    [super setContentOffset:contentOffset];
    CGRect newBounds = self.bounds;
    
    if ([_elemPhoto respondsToSelector:@selector(scrollVisibleRectDidChangeTo:from:)] &&  CGRectIntersectsRect(newBounds, _elemPhoto.frame)) {
        CGRect newRect = CGRectIntersection(newBounds, _elemPhoto.frame);
        CGRect oldRect = CGRectIntersection(oldBounds, _elemPhoto.frame);
        [(id)_elemPhoto scrollVisibleRectDidChangeTo:[_elemPhoto convertRect:newRect fromView:self]
                           from:[_elemPhoto convertRect:oldRect fromView:self]];
    }
    if ([self.delegate respondsToSelector:@selector(scrollView:contentBoundsDidChangeFrom:to:)]) {
        [(id)self.delegate scrollView:self contentBoundsDidChangeFrom:oldBounds to:newBounds];
    }
}

@end
