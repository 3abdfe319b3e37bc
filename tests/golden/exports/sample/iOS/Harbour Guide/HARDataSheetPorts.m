#import "HARDataSheetPorts.h"

@implementation HARDataSheetPorts

- (id)init
{
    self = [super initWithSheetId:@"ports"];
    
    // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
    // so write the default data each time.
    [self writeDefaultRowData];

    return self;
}

- (void)writeDefaultRowData
{
    // This is the data from the sheet in the Tavrin Zavira project.
    
    NSMutableArray *arr = [NSMutableArray array];
    NSMutableDictionary *row;

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"Oslo" } forKey:@"port"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"Bergen" } forKey:@"port"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"Stavanger" } forKey:@"port"];
    [arr addObject:row];
    
    _rows = arr;
}

@end
