#import "HARDataSheetLocalizationSheet.h"
#import "HARAppDelegate.h"

@interface HARDataSheetLocalizationSheet () {
    NSMutableDictionary *_keyMap;
}
@end

@implementation HARDataSheetLocalizationSheet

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
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_berthcard_caption_824859" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"A berth of the harbour" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_berthshead_caption_985576" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"All berths" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_harbour_caption_372933" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Welcome to the harbour." } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_harbour_tidesbutton_202750" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Tides" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_tides_caption_940694" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Tides: tides, berths and lights." } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_tides_aboutbutton_154454" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"About" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_tides_backbutton_613599" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Back" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_about_caption_182150" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"About: tides, berths and lights." } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_about_harbourbutton_698242" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Harbour" } forKey:@"en"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"gorvane_about_backbutton_1007789" } forKey:@"key"];
    [row setObject:@{ @"type": @"text", @"value": @"Back" } forKey:@"en"];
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
