#import "QZSheet.h"

@implementation QZSheet

- (id)init
{
    self = [super initWithSheetId:@"groeQ"];
    
    [self loadRowsWithPersistenceName:@"Gr\u00f6\u00dfe \"Q\" \\ \U0001f600"];

    return self;
}

- (void)writeDefaultRowData
{
    // This is the data from the sheet in the Tavrin Zavira project.
    
    NSMutableArray *arr = [NSMutableArray array];
    NSMutableDictionary *row;

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"say \"hi\"\\\nnext\tline \u00e9 \U0001f600 \001" } forKey:@"na\"me"];
    [row setObject:@{ @"type": @"text", @"value": @"ok" } forKey:@"plain"];
    [arr addObject:row];
    
    _rows = arr;
}

@end
