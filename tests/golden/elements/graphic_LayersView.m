#import "LayersView.h"

@interface LayersView () 
@end

@implementation LayersView

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(CGRect)rect
{
    static const NSInteger s_numPaths = 3;
    static CGMutablePathRef *s_paths;
    static dispatch_once_t onceToken;
    dispatch_once(&onceToken, ^{
       s_paths = malloc(s_numPaths * sizeof(CGMutablePathRef));
        
        s_paths[0] = CGPathCreateMutable();
        CGPathMoveToPoint(s_paths[0], NULL, 0.0, 60.0);
          CGPathAddLineToPoint(s_paths[0], NULL, 50.0, 100.0);
        CGPathAddLineToPoint(s_paths[0], NULL, 100.0, 60.0);
        
        CGPathCloseSubpath(s_paths[0]);
        
        s_paths[1] = CGPathCreateMutable();
        CGPathMoveToPoint(s_paths[1], NULL, 0.0, 0.0);
          CGPathAddLineToPoint(s_paths[1], NULL, 40.0, 0.0);
        CGPathAddLineToPoint(s_paths[1], NULL, 40.0, 40.0);
        CGPathAddLineToPoint(s_paths[1], NULL, 0.0, 40.0);
        
        CGPathCloseSubpath(s_paths[1]);
        
        s_paths[2] = CGPathCreateMutable();
        CGPathMoveToPoint(s_paths[2], NULL, 80.0, 0.0);
          CGPathAddLineToPoint(s_paths[2], NULL, 100.0, 20.0);
        CGPathAddLineToPoint(s_paths[2], NULL, 80.0, 40.0);
        CGPathAddLineToPoint(s_paths[2], NULL, 60.0, 20.0);
        
        CGPathCloseSubpath(s_paths[2]);
    });
    
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    
    CGContextSaveGState(ctx);
        CGContextScaleCTM(ctx, 0.5, 0.5);
        CGContextTranslateCTM(ctx, 100.0, 50.0);
        CGContextScaleCTM(ctx, 2.0, 2.0);
        CGContextTranslateCTM(ctx, -50.0, -80.0);
        
        CGContextSetAlpha(ctx, 0.5);
        
        CGContextSaveGState(ctx);
        CGContextScaleCTM(ctx, 1.0, 1.0);
        CGContextSetRGBFillColor(ctx, 0.0, 1.0, 0.0, 1.0);
        CGContextAddPath(ctx, s_paths[0]);
        CGContextFillPath(ctx);
        
        CGContextRestoreGState(ctx);
        
        
        CGContextSetAlpha(ctx, 1.0);
        
        CGContextSaveGState(ctx);
        CGContextScaleCTM(ctx, 1.0, 1.0);
        CGContextSetRGBFillColor(ctx, 0.0, 0.0, 1.0, 1.0);
        CGContextAddPath(ctx, s_paths[1]);
        CGContextFillPath(ctx);
        CGContextSetRGBFillColor(ctx, 1.0, 0.0, 0.0, 1.0);
        CGContextAddPath(ctx, s_paths[2]);
        CGContextFillPath(ctx);
        
        CGContextRestoreGState(ctx);
        
    CGContextRestoreGState(ctx);
}

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
