/*
 * A data sheet subclass adding nothing to ZEBDataSheet's declared interface.
 */
#import "ZEBDataSheet.h"

@interface ZEBDataSheetProducts : ZEBDataSheet

@end
