#import "HARAboutHeaderGraphicView.h"

@interface HARAboutHeaderGraphicView () 
@end

@implementation HARAboutHeaderGraphicView

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(CGRect)rect
{
    static const NSInteger s_numPaths = 2;
    static CGMutablePathRef *s_paths;
    static dispatch_once_t onceToken;
    dispatch_once(&onceToken, ^{
       s_paths = malloc(s_numPaths * sizeof(CGMutablePathRef));
        
        s_paths[0] = CGPathCreateMutable();
        CGPathMoveToPoint(s_paths[0], NULL, 0.0, 0.0);
          CGPathAddLineToPoint(s_paths[0], NULL, 160.0, 0.0);
        CGPathAddLineToPoint(s_paths[0], NULL, 160.0, 80.0);
        CGPathAddLineToPoint(s_paths[0], NULL, 0.0, 80.0);
        
        CGPathCloseSubpath(s_paths[0]);
        
        s_paths[1] = CGPathCreateMutable();
        CGPathMoveToPoint(s_paths[1], NULL, 160.0, 0.0);
          CGPathAddLineToPoint(s_paths[1], NULL, 320.0, 0.0);
        CGPathAddLineToPoint(s_paths[1], NULL, 320.0, 80.0);
        CGPathAddLineToPoint(s_paths[1], NULL, 160.0, 80.0);
        
        CGPathCloseSubpath(s_paths[1]);
    });
    
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    
    CGContextSaveGState(ctx);
        CGContextScaleCTM(ctx, 0.5, 0.5);
        CGContextTranslateCTM(ctx, 375.0, 80.0);
        CGContextScaleCTM(ctx, 2.0, 2.0);
        CGContextTranslateCTM(ctx, -160.0, -40.0);
        
        CGContextSetAlpha(ctx, 1.0);
        
        CGContextSaveGState(ctx);
        CGContextScaleCTM(ctx, 1.0, 1.0);
        CGContextSetRGBFillColor(ctx, 0.560006082, 0.319996953, 0.8, 1.0);
        CGContextAddPath(ctx, s_paths[0]);
        CGContextFillPath(ctx);
        CGContextSetRGBFillColor(ctx, 0.420004576, 0.239993900, 0.6, 1.0);
        CGContextAddPath(ctx, s_paths[1]);
        CGContextFillPath(ctx);
        
        CGContextRestoreGState(ctx);
        
    CGContextRestoreGState(ctx);
}

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
