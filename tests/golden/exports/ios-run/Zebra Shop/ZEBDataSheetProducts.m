#import "ZEBDataSheetProducts.h"

@implementation ZEBDataSheetProducts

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
    
    _rows = arr;
}

@end
