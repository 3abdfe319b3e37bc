/*
 * Registers owner and name as plain properties with no archive keys, so inspectors can read them
 * through the property system.
 */
#include "QBTDataSlotDescriptor.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDataSlotDescriptor, ZWObject)

void QBTDataSlotDescriptor::defineProperties(ZWClassInfo& info)
{
    info.addProperty("owner", &QBTDataSlotDescriptor::owner, &QBTDataSlotDescriptor::setOwner);
    info.addProperty("name", &QBTDataSlotDescriptor::name, &QBTDataSlotDescriptor::setName);
}
