/*
 * Declares a data sheet subclass with string lookup by key and optional locale.
 */
#import "QZDataSheet.h"

@interface QZSheet : QZDataSheet

- (NSString *)localizedStringForKey:(NSString *)key;
- (NSString *)localizedStringForKey:(NSString *)key locale:(NSString *)locale;

@end
