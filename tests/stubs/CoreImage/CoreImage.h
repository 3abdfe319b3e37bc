/* A small stand-in for the Core Image declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_COREIMAGE_H
#define PLINTH_STUB_COREIMAGE_H

#import <Foundation/Foundation.h>

typedef struct CGImage *CGImageRef;

@interface CIImage : NSObject
+ (CIImage *)imageWithCGImage:(CGImageRef)image;
@property (readonly) CGRect extent;
@end

@interface CIFilter : NSObject
+ (CIFilter *)filterWithName:(NSString *)name;
- (void)setValue:(id)value forKey:(NSString *)key;
@property (readonly) CIImage *outputImage;
@end

@interface CIContext : NSObject
+ (CIContext *)contextWithOptions:(NSDictionary *)options;
- (CGImageRef)createCGImage:(CIImage *)image fromRect:(CGRect)rect;
@end

#endif
