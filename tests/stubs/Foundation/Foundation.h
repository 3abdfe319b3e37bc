/* A small stand-in for the Foundation declarations that generated iOS code uses, so that tests can check
 * the code with a compiler's syntax pass (clang -fsyntax-only -target arm64-apple-ios -fobjc-arc).
 * Only what the generators write is here; add declarations as generators need them. */
#ifndef PLINTH_STUB_FOUNDATION_H
#define PLINTH_STUB_FOUNDATION_H

#include <CoreGraphics/CoreGraphics.h> /* BOOL, CGFloat */

typedef long NSInteger;
typedef unsigned long NSUInteger;

__attribute__((objc_root_class))
@interface NSObject
+ (instancetype)alloc;
+ (instancetype)new;
- (instancetype)init;
- (BOOL)isEqual:(id)object;
@end

@interface NSString : NSObject
@property (readonly) NSUInteger length;
- (NSString *)substringToIndex:(NSUInteger)index;
- (NSString *)substringFromIndex:(NSUInteger)index;
- (BOOL)isEqualToString:(NSString *)other;
- (BOOL)hasPrefix:(NSString *)prefix;
+ (instancetype)stringWithFormat:(NSString *)format, ...;
@end

@interface NSConstantString : NSString
@end

@interface NSScanner : NSObject
+ (instancetype)scannerWithString:(NSString *)string;
@property NSUInteger scanLocation;
- (BOOL)scanHexInt:(unsigned int *)result;
@end

#endif
