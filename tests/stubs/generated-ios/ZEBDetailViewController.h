/*
 * Declares a view controller that copies values from one data sheet row and takes a selected
 * index.
 */
#import <UIKit/UIKit.h>

@interface ZEBDetailViewController : UIViewController
- (void)takeValuesFromDataSheet:(id)dataSheet atRow:(NSInteger)row;
- (void)setSelectedIndex:(NSInteger)index;
@end
