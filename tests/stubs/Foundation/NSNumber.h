/* Numbers and attributed text of the Foundation stand-in (see Foundation.h). */
#ifndef PLINTH_STUB_NSNUMBER_H
#define PLINTH_STUB_NSNUMBER_H

/* Boxed literals such as @3, @2.5 or @YES compile only when the matching numberWith factory is
   declared here. */
@interface NSNumber : NSObject <NSCopying>
+ (NSNumber *)numberWithInt:(int)value;
+ (NSNumber *)numberWithInteger:(NSInteger)value;
+ (NSNumber *)numberWithDouble:(double)value;
+ (NSNumber *)numberWithBool:(BOOL)value;
@end

@interface NSAttributedString : NSObject <NSCopying>
- (instancetype)initWithString:(NSString *)string attributes:(NSDictionary *)attributes;
/* This property returns the plain characters of the attributed string, without its attributes. */
@property (readonly, copy) NSString *string;
@end

@interface NSDictionary<KeyType, ObjectType> (PlinthAttributedText)
+ (instancetype)dictionaryWithDictionary:(NSDictionary<KeyType, ObjectType> *)dictionary;
@end

#endif
