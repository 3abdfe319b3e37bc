#import "StripesView.h"
#import <QuartzCore/QuartzCore.h>

@interface StripesView () 
@end

@implementation StripesView

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(CGRect)rect
{
    static const NSInteger s_numPaths = 3;
    static CGMutablePathRef *s_paths;
    static NSArray *s_pathStyles;
    static dispatch_once_t onceToken;
    dispatch_once(&onceToken, ^{
       s_paths = malloc(s_numPaths * sizeof(CGMutablePathRef));
       s_pathStyles = [[NSMutableArray alloc] initWithCapacity:s_numPaths];
        
        s_paths[0] = CGPathCreateMutable();
        CGPathMoveToPoint(s_paths[0], NULL, 0.0, 60.0);
          CGPathAddLineToPoint(s_paths[0], NULL, 50.0, 100.0);
        CGPathAddLineToPoint(s_paths[0], NULL, 100.0, 60.0);
        
        CGPathCloseSubpath(s_paths[0]);
    
        [(NSMutableArray *)s_pathStyles addObject:@{ 
            @"fillColor": @[ @(0.000000), @(1.000000), @(0.000000), @(1.000000) ],
            @"strokeColor": @[ @(1.000000), @(1.000000), @(1.000000), @(1.000000) ],
            @"fillStyle": @(1),
            @"strokeStyle": @(0),
            @"strokeWidth": @(1.000000),
        }];
        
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
    
        [(NSMutableArray *)s_pathStyles addObject:@{ 
            @"fillColor": @[ @(0.000000), @(0.000000), @(1.000000), @(1.000000) ],
            @"strokeColor": @[ @(1.000000), @(1.000000), @(1.000000), @(1.000000) ],
            @"fillStyle": @(1),
            @"strokeStyle": @(0),
            @"strokeWidth": @(1.000000),
        }];
    });
    
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    CGContextAddPath(ctx, s_paths[0]);
    CGContextFillPath(ctx);
}

- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect
{
}

@end
