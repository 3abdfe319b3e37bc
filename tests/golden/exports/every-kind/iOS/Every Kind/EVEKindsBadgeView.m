#import "EVEKindsBadgeView.h"

@interface EVEKindsBadgeView () 
@end

@implementation EVEKindsBadgeView

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(CGRect)rect
{
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    
    CGContextSaveGState(ctx);
        CGContextSetAlpha(ctx, 1.0);
        CGContextScaleCTM(ctx, self.bounds.size.width/542.735042735, self.bounds.size.height/271.367521368);
        CGContextTranslateCTM(ctx, 271.367521368, 135.683760684);
        CGContextBeginPath(ctx);
        CGContextAddRect(ctx, CGRectMake(-271.367521368, -135.683760684, 542.735042735, 271.367521368));
        
        CGContextSetRGBFillColor(ctx, 0.9, 0.4, 0.1, 1.0);
        CGContextFillPath(ctx);
    CGContextRestoreGState(ctx);
}

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
