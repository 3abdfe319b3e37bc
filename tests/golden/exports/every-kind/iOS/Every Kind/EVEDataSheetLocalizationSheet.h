/*
 * A data sheet subclass that adds string lookup by key, optionally with a locale.
 */
#import "EVEDataSheet.h"

@interface EVEDataSheetLocalizationSheet : EVEDataSheet

- (NSString *)localizedStringForKey:(NSString *)key;
- (NSString *)localizedStringForKey:(NSString *)key locale:(NSString *)locale;

@end
