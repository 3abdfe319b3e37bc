/*


  This is a base class for data sheets exported from Gorvane Zavira.
  It provides basic functionality for updating data and loading images.
  
*/

#import "HARDataSheet.h"

@interface HARDataSheet ()
@property (nonatomic, readwrite) NSString *sheetId;
@property (nonatomic, readwrite) NSString *persistenceName;
@property (nonatomic, readwrite) NSDate *rowsLastUpdated;
@end

@implementation HARDataSheet

@synthesize rows = _rows;

- (instancetype)initWithSheetId:(NSString *)sheetId
{
    self = [super init];
    if (self) {
        _sheetId = [sheetId copy];
        _rows = [NSArray array];
        _rowsLastUpdated = [NSDate date];

    }
    return self;
}

- (void)dealloc
{

}

- (NSString *)_storageKey
{
    return [@"DataSheet." stringByAppendingString:self.persistenceName];
}

- (void)loadRowsWithPersistenceName:(NSString *)persistenceName
{
    self.persistenceName = persistenceName;
    NSData *data = [[NSUserDefaults standardUserDefaults] objectForKey:[self _storageKey]];
    id saved = nil;
    if ([data isKindOfClass:[NSData class]]) {
        saved = [NSJSONSerialization JSONObjectWithData:data options:0 error:NULL];
    }
    if ([saved isKindOfClass:[NSArray class]]) {
        _rows = saved;
    } else {
        [self writeDefaultRowData];
    }
    self.rowsLastUpdated = [NSDate date];
}

- (void)writeDefaultRowData
{
    _rows = [NSArray array];
}

- (void)setRows:(NSArray *)rows
{
    _rows = [rows copy];
    self.rowsLastUpdated = [NSDate date];
    if (self.persistenceName) {
        NSData *data = [NSJSONSerialization dataWithJSONObject:_rows options:0 error:NULL];
        if (data) {
            [[NSUserDefaults standardUserDefaults] setObject:data forKey:[self _storageKey]];
        }
    }
}

- (NSDictionary *)_cellForValue:(id)value
{
    if ([value isKindOfClass:[NSDictionary class]] && [value objectForKey:@"type"] && [value objectForKey:@"value"]) {
        return value;
    }
    if ([value isKindOfClass:[NSArray class]] || [value isKindOfClass:[NSDictionary class]]) {
        return @{ @"type": @"json", @"value": value };
    }
    return @{ @"type": @"text", @"value": [value description] };
}

- (NSMutableDictionary *)_rowWithValues:(NSDictionary *)values basedOn:(NSDictionary *)row
{
    NSMutableDictionary *result = row ? [row mutableCopy] : [NSMutableDictionary dictionary];
    for (NSString *key in values) {
        [result setObject:[self _cellForValue:[values objectForKey:key]] forKey:[key lowercaseString]];
    }
    return result;
}

- (void)saveRowWithValues:(NSDictionary *)values
{
    NSMutableArray *rows = [NSMutableArray arrayWithArray:_rows];
    [rows addObject:[self _rowWithValues:values basedOn:nil]];
    self.rows = rows;
}

- (void)updateRow:(NSInteger)row withValues:(NSDictionary *)values
{
    if (row < 0 || row >= (NSInteger)_rows.count) {
        return;
    }
    NSMutableArray *rows = [NSMutableArray arrayWithArray:_rows];
    [rows replaceObjectAtIndex:row withObject:[self _rowWithValues:values basedOn:[_rows objectAtIndex:row]]];
    self.rows = rows;
}

- (void)replaceRow:(NSInteger)row with:(NSDictionary *)rowDesc
{
    if (row < 0 || row >= (NSInteger)_rows.count || !rowDesc) {
        return;
    }
    NSMutableArray *rows = [NSMutableArray arrayWithArray:_rows];
    [rows replaceObjectAtIndex:row withObject:rowDesc];
    self.rows = rows;
}

- (void)deleteRow:(NSInteger)row
{
    if (row < 0 || row >= (NSInteger)_rows.count) {
        return;
    }
    NSMutableArray *rows = [NSMutableArray arrayWithArray:_rows];
    [rows removeObjectAtIndex:row];
    self.rows = rows;
}

- (NSArray *)JSONArrayFromRows
{
    NSMutableArray *array = [NSMutableArray array];
    for (NSDictionary *row in _rows) {
        NSMutableDictionary *values = [NSMutableDictionary dictionary];
        for (NSString *key in row) {
            id value = [[row objectForKey:key] objectForKey:@"value"];
            if (value) {
                [values setObject:value forKey:key];
            }
        }
        [array addObject:values];
    }
    return array;
}

- (void)takeRowsFromJSONArray:(NSArray *)array
{
    NSMutableArray *rows = [NSMutableArray array];
    for (id element in array) {
        if ([element isKindOfClass:[NSDictionary class]]) {
            [rows addObject:[self _rowWithValues:element basedOn:nil]];
        }
    }
    self.rows = rows;
}

- (void)notifyRowsModified
{
    self.rowsLastUpdated = [NSDate date];
    [[NSNotificationCenter defaultCenter] postNotificationName:@"DataSheetModified" object:self];
}

- (void)notifyRowModifiedAtIndex:(NSInteger)rowIndex
{
    [self notifyRowsModified];
}

- (void)releaseCachedData
{
}

- (void)cloudLoginWasCompleted
{
    [self notifyRowsModified];
}


@end
