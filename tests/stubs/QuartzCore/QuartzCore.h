/* A small stand-in for the Core Animation declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_QUARTZCORE_H
#define PLINTH_STUB_QUARTZCORE_H

#import <Foundation/Foundation.h>

typedef struct CGColor *CGColorRef;

@interface CALayer : NSObject
@property (strong) id contents;
@property CGRect frame;
@property float shadowOpacity;
@property CGColorRef shadowColor;
@property CGFloat shadowRadius;
@property CGSize shadowOffset;
@end

@interface CATransaction : NSObject
+ (void)begin;
+ (void)commit;
+ (void)setAnimationDuration:(double)duration;
+ (void)setDisableActions:(BOOL)flag;
@end

#endif
