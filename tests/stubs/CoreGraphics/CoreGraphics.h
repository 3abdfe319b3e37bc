/* A small stand-in for the Core Graphics declarations that generated drawing code uses, so that
 * tests can check the code with a compiler's syntax pass. Only what the generators write is here. */
#ifndef PLINTH_STUB_COREGRAPHICS_H
#define PLINTH_STUB_COREGRAPHICS_H

#include <stdbool.h>
#include <stddef.h>

// Every coordinate, color component and angle below is a double. BOOL is a signed char, and YES
// and NO are cast to it so that comparisons such as flag == YES type-check the way they do in
// Objective-C.
typedef double CGFloat;
typedef signed char BOOL;
#define YES ((BOOL)1)
#define NO ((BOOL)0)

// Points and sizes nest by value inside a rect. CGRectMake(10, 20, 100, 50) has origin (10, 20)
// and size (100, 50), so CGRectGetMidX gives 10 + 100/2 = 60 and CGRectGetMidY gives 20 + 50/2 =
// 45.
typedef struct CGPoint { CGFloat x; CGFloat y; } CGPoint;
typedef struct CGSize { CGFloat width; CGFloat height; } CGSize;
typedef struct CGRect { CGPoint origin; CGSize size; } CGRect;
// The six fields form the affine matrix [a b; c d] plus the translation (tx, ty). A point (x, y)
// maps to (a*x + c*y + tx, b*x + d*y + ty), so CGAffineTransformMakeTranslation(5, 0) moves (1, 1)
// to (6, 1).
typedef struct CGAffineTransform { CGFloat a, b, c, d, tx, ty; } CGAffineTransform;

// Each Ref is a pointer to an incomplete struct, so code can only hold and pass these values,
// never read their fields. Because CGPathRef is const, a path from CGPathCreateMutable can go to
// CGContextAddPath or CGPathRelease without a cast.
typedef struct CGContext *CGContextRef;
typedef const struct CGPath *CGPathRef;
typedef struct CGPath *CGMutablePathRef;
typedef struct CGFunction *CGFunctionRef;
typedef struct CGColorSpace *CGColorSpaceRef;
typedef struct CGShading *CGShadingRef;

// Both enums count from 0 in the order listed, so kCGLineCapButt and kCGPathFill are 0 and
// kCGPathEOFillStroke is 4.
typedef enum CGLineCap { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare } CGLineCap;
typedef enum CGPathDrawingMode {
    kCGPathFill, kCGPathEOFill, kCGPathStroke, kCGPathFillStroke, kCGPathEOFillStroke
} CGPathDrawingMode;

// An evaluate callback reads domainDimension values from in and writes rangeDimension values to
// out. A function created with domain dimension 1 and range dimension 4 gets one gradient position
// and must write four RGBA components.
typedef void (*CGFunctionEvaluateCallback)(void *info, const CGFloat *in, CGFloat *out);
typedef void (*CGFunctionReleaseInfoCallback)(void *info);
typedef struct CGFunctionCallbacks {
    unsigned int version;
    CGFunctionEvaluateCallback evaluate;
    CGFunctionReleaseInfoCallback releaseInfo;
} CGFunctionCallbacks;

extern const CGPoint CGPointZero;
extern const CGAffineTransform CGAffineTransformIdentity;
CGPoint CGPointMake(CGFloat x, CGFloat y);
CGSize CGSizeMake(CGFloat width, CGFloat height);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);

// What <math.h> gives the framework's users.
#ifndef M_PI
#define M_PI 3.14159265358979323846264338327950288
#endif
// These two functions, together with M_PI above, let angle code such as CGAffineTransformRotate(t,
// M_PI / 2) and arc point math compile without <math.h>.
double cos(double x);
double sin(double x);

// Saves and restores nest as a stack, so every CGContextSaveGState needs a matching
// CGContextRestoreGState around the transform, alpha, clip and color changes made between them.
void CGContextSaveGState(CGContextRef c);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
void CGContextRestoreGState(CGContextRef c);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
// A context path is built in order: begin, move to a point, add lines and curves, then close. A
// fill, stroke, draw or clip call then uses the path up.
void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y);
void CGContextClosePath(CGContextRef c);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
void CGContextAddPath(CGContextRef c, CGPathRef path);
CGPathRef CGContextCopyPath(CGContextRef c);
void CGContextFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
void CGContextClip(CGContextRef c);
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat *lengths, size_t count);
void CGContextDrawShading(CGContextRef c, CGShadingRef shading);

CGMutablePathRef CGPathCreateMutable(void);
// The transform pointer may be NULL to add points unchanged. A path from CGPathCreateMutable is
// owned by the caller until it is passed to CGPathRelease.
void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform *m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform *m, CGFloat x, CGFloat y);
void CGPathCloseSubpath(CGMutablePathRef path);
void CGPathRelease(CGPathRef path);

// The domain and range arrays hold a minimum and a maximum for each dimension, so a four-component
// range needs eight values. Functions, color spaces and shadings that are created here are each
// paired with their own Release call.
CGFunctionRef CGFunctionCreate(void *info, size_t domainDimension, const CGFloat *domain, size_t rangeDimension,
                               const CGFloat *range, const CGFunctionCallbacks *callbacks);
void CGFunctionRelease(CGFunctionRef function);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);
CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                  bool extendStart, bool extendEnd);
CGShadingRef CGShadingCreateRadial(CGColorSpaceRef space, CGPoint start, CGFloat startRadius, CGPoint end,
                                   CGFloat endRadius, CGFunctionRef function, bool extendStart, bool extendEnd);
void CGShadingRelease(CGShadingRef shading);

#endif
