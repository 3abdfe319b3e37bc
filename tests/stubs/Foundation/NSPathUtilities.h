/* Paths, timers, key-value observing and the other Foundation calls of the generated app delegate and
 * main function (see Foundation.h). */
#ifndef PLINTH_STUB_NSPATHUTILITIES_H
#define PLINTH_STUB_NSPATHUTILITIES_H

/* Intervals are seconds as a double, so 0.5 schedules a timer half a second ahead. */
typedef double NSTimeInterval;

typedef NSUInteger NSSearchPathDirectory;
/* The call NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, YES) takes
   the constants 9 and 1. Its firstObject is the path that stringByAppendingPathComponent: then
   extends. */
enum { NSDocumentDirectory = 9 };
typedef NSUInteger NSSearchPathDomainMask;
enum { NSUserDomainMask = 1 };
NSArray<NSString *> *NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask,
                                                         BOOL expandTilde);

/* This returns a class's name as a string, so NSStringFromClass([NSObject class]) gives the name
   NSObject. */
NSString *NSStringFromClass(Class aClass);

@interface NSString (PlinthPaths)
- (NSString *)stringByAppendingPathComponent:(NSString *)component;
@end

@interface NSArray<ObjectType> (PlinthFirstObject)
- (ObjectType)firstObject;
@end

@interface NSData (PlinthFiles)
- (BOOL)writeToFile:(NSString *)path atomically:(BOOL)atomically;
@end

@interface NSURL (PlinthComponents)
- (NSString *)scheme;
- (NSString *)host;
- (NSString *)path;
@end

@interface NSBundle (PlinthIdentifier)
- (NSString *)bundleIdentifier;
@end

@interface NSNotificationCenter (PlinthPosting)
- (void)postNotificationName:(NSNotificationName)name object:(id)object;
@end

@interface NSTimer : NSObject
+ (NSTimer *)scheduledTimerWithTimeInterval:(NSTimeInterval)interval target:(id)target selector:(SEL)selector
                                   userInfo:(id)userInfo repeats:(BOOL)repeats;
@end

typedef NSUInteger NSKeyValueObservingOptions;

/* An object registered with addObserver:forKeyPath:options:context: is sent
   observeValueForKeyPath:ofObject:change:context: on each change. Passing 0 as options asks for no
   extra change entries. */
@interface NSObject (PlinthObservingKeyPaths)
- (void)addObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath options:(NSKeyValueObservingOptions)options
            context:(void *)context;
- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change
                       context:(void *)context;
@end

#endif
