/*
 * Declares a data sheet subclass that adds nothing to QZDataSheet.
 */
#import "QZDataSheet.h"

@interface QZSheet : QZDataSheet

@end
