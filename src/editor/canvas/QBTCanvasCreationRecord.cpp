/*
 * Defines the class information of QBTCanvasCreationRecord, with ZWObject as its base.
 */
#include "QBTCanvasCreationRecord.h"

#include "QBTClipContainer.h"

ZW_DEFINE_CLASS(QBTCanvasCreationRecord, ZWObject)
