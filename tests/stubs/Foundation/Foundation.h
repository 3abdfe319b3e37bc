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
+ (Class)class;
- (BOOL)respondsToSelector:(SEL)selector;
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

#ifndef nil
#define nil ((id)0)
#endif

typedef struct dispatch_queue_s *dispatch_queue_t;
dispatch_queue_t dispatch_get_main_queue(void);
void dispatch_async(dispatch_queue_t queue, void (^block)(void));

void NSLog(NSString *format, ...) __attribute__((format(__NSString__, 1, 2)));

@interface NSArray : NSObject
@property (readonly) NSUInteger count;
- (id)objectAtIndex:(NSUInteger)index;
+ (instancetype)arrayWithObjects:(const id[])objects count:(NSUInteger)count;
@end

@interface NSMutableArray : NSArray
+ (instancetype)array;
@end

@interface NSDictionary : NSObject
@end

@interface NSError : NSObject
@property (readonly) NSString *localizedDescription;
@end

@interface NSURL : NSObject
@end

@interface NSBundle : NSObject
+ (NSBundle *)mainBundle;
- (NSURL *)URLForResource:(NSString *)name withExtension:(NSString *)extension;
@end

typedef NSString *NSNotificationName;

@interface NSNotification : NSObject
@end

@interface NSNotificationCenter : NSObject
+ (NSNotificationCenter *)defaultCenter;
- (void)addObserver:(id)observer selector:(SEL)selector name:(NSNotificationName)name object:(id)object;
- (void)removeObserver:(id)observer name:(NSNotificationName)name object:(id)object;
@end

#endif
