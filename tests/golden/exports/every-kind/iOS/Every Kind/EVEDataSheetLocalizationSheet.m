#import "EVEDataSheetLocalizationSheet.h"
#import "EVEAppDelegate.h"

@interface EVEDataSheetLocalizationSheet () {
    NSMutableDictionary *_keyMap;
}
@end

@implementation EVEDataSheetLocalizationSheet

- (id)init
{
    self = [super initWithSheetId:@"localizationSheet"];
    
    [self loadRowsWithPersistenceName:@"Localization sheet"];

    return self;
}

- (void)writeDefaultRowData
{
    // This is the data from the sheet in the Tavrin Zavira project.
    
    NSMutableArray *arr = [NSMutableArray array];
    NSMutableDictionary *row;

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_tabs_238376" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Tabs" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_gate_960685" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Gate" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_back_536479" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Back" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_spot_623108" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_title_741441" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Harbour \"master\"\nsecond line" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_fixed_773329" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Fixed" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_tabs_kinds_862003" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Kinds" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_tabs_pages_451352" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Pages" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_kinds_southpage_901553" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"South page" } forKey:@"en"];
    [arr addObject:row];
    
    _rows = arr;
    
    [self _refreshKeyMap];
}

- (void)loadRowsWithPersistenceName:(NSString *)persistenceName
{
    [super loadRowsWithPersistenceName:persistenceName];
    
    [self _refreshKeyMap];
}

- (void)setRows:(NSArray *)rows
{
    [super setRows:rows];
    
    [self _refreshKeyMap];
}

- (void)saveRowWithValues:(NSDictionary *)values
{
    [super saveRowWithValues:values];
    
    [self _refreshKeyMap];
}

- (void)updateRow:(NSInteger)row withValues:(NSDictionary *)values
{
    [super updateRow:row withValues:values];
    
    [self _refreshKeyMap];
}

- (void)replaceRow:(NSInteger)row with:(NSDictionary *)rowDesc
{
    [super replaceRow:row with:rowDesc];
    
    [self _refreshKeyMap];
}

- (void)deleteRow:(NSInteger)row
{
    [super deleteRow:row];
    
    [self _refreshKeyMap];
}

- (NSString *)localizedStringForKey:(NSString *)key
{
    for (NSString *locale in [NSLocale preferredLanguages]) {
        NSString *str = [self localizedStringForKey:key locale:[locale substringToIndex:2]];
        if (str && str.length > 0) {
            return str;
        }
    }
    return [self localizedStringForKey:key locale:@"en"];
}

- (NSString *)localizedStringForKey:(NSString *)key locale:(NSString *)locale
{
    NSDictionary *rowDesc = [_keyMap objectForKey:key];
    return [[rowDesc objectForKey:locale] objectForKey:@"value"];
}

- (void)_refreshKeyMap
{
    _keyMap = [NSMutableDictionary dictionary];
    
    for (NSDictionary *row in self.rows) {
        NSDictionary *keyDesc = [row objectForKey:@"key"];
        NSString *key = [keyDesc objectForKey:@"value"];
        if (![key isKindOfClass:[NSString class]]) {
            continue;
        }
        [_keyMap setObject:row forKey:key];
    }
}

@end
