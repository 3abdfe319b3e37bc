/*
 * Defines the class record of ZWMutableArray as a ZWObject subclass.
 */
#include "ZWMutableArray.h"

ZW_DEFINE_CLASS(ZWMutableArray, ZWObject)
