/*
 * Registers the four tween properties with their archive keys. Encoding, decoding and copying all
 * go through that property table.
 */
#include "VivuTweenDescriptor.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTweenDescriptor, ZWObject)

void VivuTweenDescriptor::defineProperties(ZWClassInfo& info)
{
    using T = VivuTweenDescriptor;
    // The mode is held as a quint64 but archived as a 32-bit integer under a prefixed key. The
    // three defined modes (0, 1 and 10) fit in that range.
    info.addProperty("tweenMode", &T::tweenMode, &T::setTweenMode).archived("Vivu::tweenMode", ZWArchiveOption::Int32);
    info.addProperty("controlPoint1", &T::controlPoint1, &T::setControlPoint1).archived("controlPoint1");
    info.addProperty("controlPoint2", &T::controlPoint2, &T::setControlPoint2).archived("controlPoint2");
    info.addProperty("tangentInfo", &T::tangentInfo, &T::setTangentInfo).archived("tangentInfo");
}

void VivuTweenDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuTweenDescriptor::initWithCoder(ZWCoder& coder)
{
    // When the superclass fails, the properties are not read at all.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

ZWObjectPtr VivuTweenDescriptor::copyObject() const
{
    return copyWithProperties();
}
