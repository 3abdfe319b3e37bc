/*
 * Defines the fill pattern interface's destructor and its dynamic_cast lookup from a ZWObject.
 */
#include "VivuFillPattern.h"

VivuFillPattern::~VivuFillPattern() = default;

VivuFillPattern* VivuFillPatternOf(const ZWObjectPtr& object)
{
    return dynamic_cast<VivuFillPattern*>(object.get());
}
