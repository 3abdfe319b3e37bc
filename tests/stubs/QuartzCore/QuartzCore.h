/* A small stand-in for the Core Animation declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_QUARTZCORE_H
#define PLINTH_STUB_QUARTZCORE_H

#import <Foundation/Foundation.h>

@interface CALayer : NSObject
@property (strong) id contents;
@property CGRect frame;
@end

@interface CATransaction : NSObject
+ (void)begin;
+ (void)commit;
+ (void)setAnimationDuration:(double)duration;
+ (void)setDisableActions:(BOOL)flag;
@end

#endif
