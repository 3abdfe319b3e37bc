/*
 * Defines the test web-service block's class entry under the project node.
 */
#include "DataSheetTestDoubles.h"

ZW_DEFINE_CLASS(TestWebService, QBTProjectNode)
