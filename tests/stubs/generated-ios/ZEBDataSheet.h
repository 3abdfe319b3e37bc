/*
 * Declares a data sheet: a copied array of rows with a JSON view of them, saving and updating rows
 * by index, change notifications per row or for all rows, a query string, cache release, and a
 * reload that reports success through a block.
 */
#import <Foundation/Foundation.h>

@interface ZEBDataSheet : NSObject
@property (nonatomic, copy) NSArray *rows;
@property (nonatomic, readonly) NSArray *JSONArrayFromRows;
- (void)saveRowWithValues:(NSDictionary *)values;
- (void)updateRow:(NSInteger)rowIndex withValues:(NSDictionary *)values;
- (void)notifyRowModifiedAtIndex:(NSInteger)rowIndex;
@property (nonatomic, copy) NSString *query;
- (void)notifyRowsModified;
- (void)releaseCachedData;
- (void)cloudLoginWasCompleted;
- (void)reloadWithCompletion:(void (^)(BOOL ok))completion;
@end
