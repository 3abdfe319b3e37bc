/*


  This is a base class for data sheets exported from Gorvane Zavira.
  It provides basic functionality for updating data and loading images.
  
*/

#import <Foundation/Foundation.h>

// The base of the app's data sheets. A sheet holds rows: each row maps a lower-case column name to a
// cell {"type": "text" | "image" | "json", "value": the value}. A generated subclass writes its default
// rows in writeDefaultRowData; a sheet with a persistence name keeps its rows on the device.
@interface HARDataSheet : NSObject {
@protected
    NSArray *_rows;
}

@property (nonatomic, readonly) NSString *sheetId;
@property (nonatomic, readonly) NSString *persistenceName;
@property (nonatomic, copy) NSArray *rows;
// When the rows were last set or reported modified: screens showing a row compare it with the date of the
// values they show, and take the row again when it is newer.
@property (nonatomic, readonly) NSDate *rowsLastUpdated;
// The query the sheet's web service loads the rows with (set by the app delegate).
@property (nonatomic, copy) NSString *query;

- (instancetype)initWithSheetId:(NSString *)sheetId;

// Takes the rows saved on the device under the name, or writes the default rows when none are saved;
// every later change of the rows is saved under the name.
- (void)loadRowsWithPersistenceName:(NSString *)persistenceName;
// Subclasses write their default rows into _rows.
- (void)writeDefaultRowData;

// Values map column names to plain values (texts, numbers, lists, dictionaries) or to cells.
- (void)saveRowWithValues:(NSDictionary *)values;
- (void)updateRow:(NSInteger)row withValues:(NSDictionary *)values;
- (void)replaceRow:(NSInteger)row with:(NSDictionary *)rowDesc;
- (void)deleteRow:(NSInteger)row;

// The rows as plain dictionaries from column name to value, and back.
- (NSArray *)JSONArrayFromRows;
- (void)takeRowsFromJSONArray:(NSArray *)array;

// Posts "DataSheetModified" with the sheet as object, after the rows changed.
- (void)notifyRowsModified;
// The same after the row at `rowIndex` was stored or changed (observers show the rows anew).
- (void)notifyRowModifiedAtIndex:(NSInteger)rowIndex;
// Drops what the sheet can load again (on a memory warning).
- (void)releaseCachedData;
// The app's cloud login finished: observers are told to show the rows anew.
- (void)cloudLoginWasCompleted;

@end
