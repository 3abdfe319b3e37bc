#import "EVEDataSheetHarbours.h"

@implementation EVEDataSheetHarbours

- (id)init
{
    self = [super initWithSheetId:@"harbours"];
    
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
    [row setObject:@{ @"type": @"text", @"value": @"12" } forKey:@"depth"];
    [row setObject:@{ @"type": @"text", @"value": @"North" } forKey:@"name"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"7" } forKey:@"depth"];
    [row setObject:@{ @"type": @"text", @"value": @"South \"Old\"" } forKey:@"name"];
    [arr addObject:row];
    
    _rows = arr;
}

@end
