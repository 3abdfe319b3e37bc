/*
 * A data sheet subclass that adds string lookup by key, optionally with a locale.
 */
#import "HARDataSheet.h"

@interface HARDataSheetLocalizationSheet : HARDataSheet

- (NSString *)localizedStringForKey:(NSString *)key;
- (NSString *)localizedStringForKey:(NSString *)key locale:(NSString *)locale;

@end
