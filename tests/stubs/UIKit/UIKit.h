/* A small stand-in for the UIKit declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_UIKIT_H
#define PLINTH_STUB_UIKIT_H

#import <Foundation/Foundation.h>

typedef struct CGColor *CGColorRef;

@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
@property (readonly) CGColorRef CGColor;
@end

@interface UIView : NSObject
@property (copy) UIColor *backgroundColor;
@property (copy) UIColor *tintColor;
@end

#endif
