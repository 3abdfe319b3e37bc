/*
 * A data sheet subclass adding nothing to EVEDataSheet's declared interface.
 */
#import "EVEDataSheet.h"

@interface EVEDataSheetHarbours : EVEDataSheet

@end
