/*
 * A data sheet subclass adding nothing to HARDataSheet's declared interface.
 */
#import "HARDataSheet.h"

@interface HARDataSheetBerths : HARDataSheet

@end
