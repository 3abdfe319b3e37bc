#import "QZSheet.h"

@implementation QZSheet

- (id)init
{
    self = [super initWithSheetId:@"gallery"];
    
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
    [row setObject:@{ @"type": @"image", @"value": @"asset://datasheet_Gallery_row0_Photo.png" } forKey:@"photo"];
    [row setObject:@{ @"type": @"text", @"value": @"red" } forKey:@"caption"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"image", @"value": @"https://example.com/p.png" } forKey:@"photo"];
    [row setObject:@{ @"type": @"text", @"value": @"linked" } forKey:@"caption"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"none" } forKey:@"caption"];
    [arr addObject:row];
    
    _rows = arr;
}

@end
