#import "QZSheet.h"

@implementation QZSheet

- (id)init
{
    self = [super initWithSheetId:@"feed"];
    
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
    {
        NSString *key = @"data";
        NSString *json = @"{\"a\": [1, 2], \"b\": \"x\"}";
        NSError *jsonErr = nil;
        id obj = [NSJSONSerialization JSONObjectWithData:[json dataUsingEncoding:NSUTF8StringEncoding] options:0 error:&jsonErr];
        if (jsonErr) {
            NSLog(@"** could not load json object for data sheet key '%@'", key);
        } else {
            [row setObject:@{ @"type": @"json", @"value": obj } forKey:key];
        }
    }
    [row setObject:@{ @"type": @"text", @"value": @"1" } forKey:@"id"];
    [arr addObject:row];

    row = [NSMutableDictionary dictionary];
    [row setObject:@{ @"type": @"text", @"value": @"2" } forKey:@"id"];
    [arr addObject:row];
    
    _rows = arr;
}

@end
