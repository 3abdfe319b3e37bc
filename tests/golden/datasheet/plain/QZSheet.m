#import "QZSheet.h"

@implementation QZSheet

- (id)init
{
    self = [super initWithSheetId:@"products"];
    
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
    [row setObject:@{ @"type": @"text", @"value": @"12" } forKey:@"price"];
    [row setObject:@{ @"type": @"text", @"value": @"Chair" } forKey:@"title"];
    [row setObject:@{ @"type": @"text", @"value": @"" } forKey:@"stock"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"" } forKey:@"price"];
    [row setObject:@{ @"type": @"text", @"value": @"Lamp" } forKey:@"title"];
    [row setObject:@{ @"type": @"text", @"value": @"" } forKey:@"stock"];
    [row setObject:@{ @"type": @"text", @"value": @"new" } forKey:@"note"];
    [arr addObject:row];
    
    _rows = arr;
}

@end
