/* The UIKit, Core Animation, Core Graphics and Foundation declarations that generated image views use
 * beyond <UIKit/UIKit.h> of these stubs (layers, gestures, drawing, Core Image filters); tests
 * force-include it (clang -include) before a generated file, as the screen-export header it builds on.
 * The existing stub classes get their extra members in categories. */
#ifndef PLINTH_STUB_IMAGE_EXPORT_UIKIT_H
#define PLINTH_STUB_IMAGE_EXPORT_UIKIT_H

#import <UIKit/UIKit.h>
#import <CoreImage/CoreImage.h>
#include "../screen-export/PlinthScreenExportUIKit.h"

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
void CGImageRelease(CGImageRef image);

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);

double sqrt(double x);

@interface CALayer (PlinthImageExport)
@property CGRect bounds;
@property CGPoint anchorPoint;
@property CGAffineTransform affineTransform;
@property (readonly, copy) NSArray<CALayer *> *sublayers;
- (void)addSublayer:(CALayer *)layer;
- (void)removeFromSuperlayer;
@end

@interface UIImage (PlinthImageExport)
- (void)drawInRect:(CGRect)rect;
- (void)drawAtPoint:(CGPoint)point;
@end

@interface UIView (PlinthImageExport)
@property BOOL clipsToBounds;
@property (getter=isOpaque) BOOL opaque;
- (void)setNeedsDisplay;
- (void)drawRect:(CGRect)rect;
- (CGSize)sizeThatFits:(CGSize)size;
@end

@interface UIScreen (PlinthImageExport)
@property (readonly) CGFloat scale;
@end

@interface UIGestureRecognizer (PlinthImageExport)
- (CGPoint)locationInView:(UIView *)view;
@end

@interface UIPanGestureRecognizer : UIGestureRecognizer
- (CGPoint)translationInView:(UIView *)view;
@end

@interface UIPinchGestureRecognizer : UIGestureRecognizer
@property CGFloat scale;
@end

@interface UIRotationGestureRecognizer : UIGestureRecognizer
@property CGFloat rotation;
@end

@interface NSString (PlinthImageExport)
- (NSArray<NSString *> *)componentsSeparatedByString:(NSString *)separator;
@property (readonly) double doubleValue;
@end

@interface NSCharacterSet (PlinthImageExport)
+ (NSCharacterSet *)characterSetWithCharactersInString:(NSString *)string;
@end

@interface NSArray<ObjectType> (PlinthImageExport)
- (BOOL)containsObject:(ObjectType)object;
@end

@interface NSMutableArray<ObjectType> (PlinthImageExport)
- (void)removeObject:(ObjectType)object;
@end

@interface NSNotificationCenter (PlinthImageExport)
- (void)postNotificationName:(NSNotificationName)name object:(id)object;
@end

#endif
