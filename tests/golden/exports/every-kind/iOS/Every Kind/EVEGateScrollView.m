#import "EVEGateScrollView.h"

@interface EVEGateScrollView ()
@end

@implementation EVEGateScrollView

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
    // Method stub so we get the signature
}
- (void)setContentOffset:(CGPoint)contentOffset
{
    CGRect oldBounds = self.bounds;
    [super setContentOffset:contentOffset];
    CGRect newBounds = self.bounds;
    
#pragma unused(oldBounds,newBounds)
}

@end
