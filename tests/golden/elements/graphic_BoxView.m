#import "BoxView.h"

@interface BoxView () 
@end

@implementation BoxView

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(CGRect)rect
{
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    
    CGContextSaveGState(ctx);
        CGContextSetAlpha(ctx, 0.750);
        CGContextScaleCTM(ctx, self.bounds.size.width/120.0, self.bounds.size.height/60.0);
        CGContextTranslateCTM(ctx, 60.0, 30.0);
        CGContextBeginPath(ctx);
        CGContextAddRect(ctx, CGRectMake(-60.0, -30.0, 120.0, 60.0));
        
        CGContextSetRGBFillColor(ctx, 0.0, 0.0, 1.0, 1.0);
        CGContextFillPath(ctx);
    CGContextRestoreGState(ctx);
}

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
