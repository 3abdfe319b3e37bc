#import <Foundation/Foundation.h>

@interface ZEBDataSheet : NSObject
@property (nonatomic, copy) NSArray *rows;
@property (nonatomic, readonly) NSArray *JSONArrayFromRows;
- (void)saveRowWithValues:(NSDictionary *)values;
- (void)updateRow:(NSInteger)rowIndex withValues:(NSDictionary *)values;
- (void)notifyRowModifiedAtIndex:(NSInteger)rowIndex;
- (void)reloadWithCompletion:(void (^)(BOOL ok))completion;
@end
