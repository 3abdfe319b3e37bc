/* A small stand-in for the Foundation declarations that generated iOS code uses, so that tests can check
 * the code with a compiler's syntax pass (clang -fsyntax-only -target arm64-apple-ios -fobjc-arc).
 * Only what the generators write is here; add declarations as generators need them. */
#ifndef PLINTH_STUB_FOUNDATION_H
#define PLINTH_STUB_FOUNDATION_H

#include <CoreGraphics/CoreGraphics.h> /* BOOL, CGFloat */

/* Both types are long, so they are 64 bits wide on arm64 and can hold counts and indexes of that
   width. */
typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef unsigned short unichar;

#ifndef nil
/* As the platform defines it: a null pointer constant, which also passes for a selector or a block. */
#define nil ((void *)0)
#endif
#ifndef NULL
/* This uses the same void-pointer form as nil and is defined only when no earlier header has
   defined NULL. */
#define NULL ((void *)0)
#endif

/* These forward declarations let the interfaces below name the classes before their own interfaces
   appear further down. */
@class NSString, NSData, NSError, NSCharacterSet;

/* IMP takes no arguments, so code that calls through the pointer from methodForSelector: has to
   cast it to the method's real signature first. */
typedef void (*IMP)(void);

@protocol NSCopying
- (id)copyWithZone:(void *)zone;
@end

@protocol NSMutableCopying
- (id)mutableCopyWithZone:(void *)zone;
@end

typedef struct {
    /* A for-in loop fills this struct: itemsPtr points at the current batch of objects and
       mutationsPtr is checked on each batch to detect changes during the loop. */
    unsigned long state;
    id __unsafe_unretained *itemsPtr;
    unsigned long *mutationsPtr;
    unsigned long extra[5];
} NSFastEnumerationState;

/* Collections that adopt this protocol, here NSArray, NSDictionary, NSSet and NSEnumerator, can be
   walked with for (id x in collection). */
@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState *)state
                                  objects:(id __unsafe_unretained [])buffer
                                    count:(NSUInteger)len;
@end

__attribute__((objc_root_class))
@interface NSObject
+ (instancetype)alloc;
+ (instancetype)new;
+ (Class)class;
- (instancetype)init;
- (void)dealloc;
- (BOOL)isEqual:(id)object;
- (BOOL)isKindOfClass:(Class)aClass;
- (id)copy;
- (id)mutableCopy;
@property (readonly, copy) NSString *description;
- (BOOL)respondsToSelector:(SEL)selector;
- (IMP)methodForSelector:(SEL)selector;
@end

typedef NSUInteger NSStringEncoding;
/* The value 4 is what dataUsingEncoding: and initWithData:encoding: receive when UTF-8 is
   requested. */
enum { NSUTF8StringEncoding = 4 };

/* Because this is a category on the root class, valueForKey: can be sent to any object, including
   results of JSON parsing typed as id. */
@interface NSObject (NSKeyValueCoding)
- (id)valueForKey:(NSString *)key;
@end

@interface NSString : NSObject <NSCopying, NSMutableCopying>
@property (readonly) NSUInteger length;
@property (readonly, copy) NSString *lowercaseString;
@property (readonly, copy) NSString *uppercaseString;
- (NSString *)stringByAppendingString:(NSString *)other;
- (NSData *)dataUsingEncoding:(NSStringEncoding)encoding;
- (NSString *)substringToIndex:(NSUInteger)index;
- (NSString *)substringFromIndex:(NSUInteger)index;
- (BOOL)isEqualToString:(NSString *)other;
- (BOOL)hasPrefix:(NSString *)prefix;
+ (instancetype)stringWithFormat:(NSString *)format, ...;
- (NSString *)stringByTrimmingCharactersInSet:(NSCharacterSet *)set;
@end

@interface NSConstantString : NSString
@end

@interface NSScanner : NSObject
+ (instancetype)scannerWithString:(NSString *)string;
/* The scan location is settable, so code can skip a leading character such as '#' by setting it to
   1 before scanHexInt: reads the rest. */
@property NSUInteger scanLocation;
- (BOOL)scanHexInt:(unsigned int *)result;
@end

void NSLog(NSString *format, ...);

@interface NSData : NSObject <NSCopying>
@end

@interface NSDate : NSObject
+ (instancetype)date;
@end

@interface NSError : NSObject
@property (readonly) NSString *localizedDescription;
@end

@interface NSEnumerator<ObjectType> : NSObject <NSFastEnumeration>
- (ObjectType)nextObject;
@end

@interface NSArray<ObjectType> : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
@property (readonly) NSUInteger count;
- (ObjectType)objectAtIndexedSubscript:(NSUInteger)index;
- (NSEnumerator<ObjectType> *)reverseObjectEnumerator;
+ (instancetype)array;
+ (instancetype)arrayWithArray:(NSArray<ObjectType> *)array;
+ (instancetype)arrayWithObjects:(const ObjectType[])objects count:(NSUInteger)count;
- (ObjectType)objectAtIndex:(NSUInteger)index;
@end

#ifndef PLINTH_STUB_NSRANGE
#define PLINTH_STUB_NSRANGE
typedef struct _NSRange { NSUInteger location; NSUInteger length; } NSRange;
/* NSMakeRange(2, 3) covers indexes 2, 3 and 4. The guard macro keeps NSRange from being declared
   twice if another header defines it first. */
NSRange NSMakeRange(NSUInteger location, NSUInteger length);
#endif

/* Slicing is declared as a category, so it works on the mutable subclass as well. */
@interface NSArray<ObjectType> (PlinthSubarrays)
- (NSArray<ObjectType> *)subarrayWithRange:(NSRange)range;
@end

@interface NSMutableArray<ObjectType> : NSArray<ObjectType>
- (instancetype)initWithCapacity:(NSUInteger)capacity;
- (void)addObject:(ObjectType)object;
- (void)removeObjectAtIndex:(NSUInteger)index;
- (void)replaceObjectAtIndex:(NSUInteger)index withObject:(ObjectType)object;
@end

@interface NSDictionary<KeyType, ObjectType> : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
@property (readonly) NSUInteger count;
+ (instancetype)dictionary;
+ (instancetype)dictionaryWithObjects:(const ObjectType[])objects forKeys:(const KeyType<NSCopying>[])keys
                                count:(NSUInteger)count;
- (ObjectType)objectForKey:(KeyType)key;
- (ObjectType)objectForKeyedSubscript:(KeyType)key;
@end

@interface NSMutableDictionary<KeyType, ObjectType> : NSDictionary<KeyType, ObjectType>
- (void)setObject:(ObjectType)object forKey:(KeyType<NSCopying>)key;
@end

typedef NSUInteger NSJSONReadingOptions;
/* Both option types are plain unsigned integers, so passing 0 requests default behavior. */
typedef NSUInteger NSJSONWritingOptions;

/* The parse result is typed id, so callers check it with isKindOfClass: or cast it. A failure is
   reported through the NSError out-pointer. */
@interface NSJSONSerialization : NSObject
+ (id)JSONObjectWithData:(NSData *)data options:(NSJSONReadingOptions)options error:(NSError **)error;
+ (NSData *)dataWithJSONObject:(id)object options:(NSJSONWritingOptions)options error:(NSError **)error;
@end

@interface NSUserDefaults : NSObject
+ (NSUserDefaults *)standardUserDefaults;
- (id)objectForKey:(NSString *)key;
- (void)setObject:(id)value forKey:(NSString *)key;
- (void)removeObjectForKey:(NSString *)key;
- (BOOL)boolForKey:(NSString *)key;
- (void)setBool:(BOOL)value forKey:(NSString *)key;
@end

@interface NSLocale : NSObject
+ (NSArray<NSString *> *)preferredLanguages;
@end

typedef struct dispatch_queue_s *dispatch_queue_t;
/* These are plain C functions. Completion handlers typically dispatch_async to the main queue
   before they touch views. */
dispatch_queue_t dispatch_get_main_queue(void);
void dispatch_async(dispatch_queue_t queue, void (^block)(void));
void dispatch_sync(dispatch_queue_t queue, void (^block)(void));
/* With this value 0, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0) compiles. */
#define DISPATCH_QUEUE_PRIORITY_DEFAULT 0
/* The predicate must be a zero-initialised static or global variable so that dispatch_once runs
   its block only the first time. */
typedef long dispatch_once_t;
void dispatch_once(dispatch_once_t *predicate, void (^block)(void));
void *malloc(size_t size);
void free(void *pointer);
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags);

/* Each macro evaluates the chosen argument twice, so pass plain values. For example, MIN(3, 7) is
   3 and MAX(3, 7) is 7. */
#define MIN(a, b) (((a) < (b)) ? (a) : (b))
#define MAX(a, b) (((a) > (b)) ? (a) : (b))

@interface NSSet<ObjectType> : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
@property (readonly) NSUInteger count;
@end

@interface NSMutableSet<ObjectType> : NSSet<ObjectType>
- (void)addObject:(ObjectType)object;
@end

@interface NSCharacterSet : NSObject
+ (NSCharacterSet *)whitespaceAndNewlineCharacterSet;
@end

@interface NSURL : NSObject
+ (instancetype)URLWithString:(NSString *)string;
@end

@interface NSBundle : NSObject
+ (NSBundle *)mainBundle;
- (NSURL *)URLForResource:(NSString *)name withExtension:(NSString *)extension;
@end

typedef NSString *NSNotificationName;

@interface NSNotification : NSObject
@property (readonly) id object;
@end

typedef NSString *NSExceptionName;
extern NSExceptionName const NSGenericException;

/* The returned exception is meant to be raised with @throw. Its name is usually
   NSGenericException, declared just above. */
@interface NSException : NSObject
+ (NSException *)exceptionWithName:(NSExceptionName)name reason:(NSString *)reason userInfo:(NSDictionary *)userInfo;
@end

@interface NSNotificationCenter : NSObject
+ (NSNotificationCenter *)defaultCenter;
- (void)addObserver:(id)observer selector:(SEL)selector name:(NSNotificationName)name object:(id)object;
- (void)removeObserver:(id)observer name:(NSNotificationName)name object:(id)object;
@end

#import <Foundation/NSNumber.h>
#import <Foundation/NSPathUtilities.h>
#import <Foundation/NSURLSession.h>

#endif
