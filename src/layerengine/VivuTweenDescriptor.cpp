#include "VivuTweenDescriptor.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTweenDescriptor, ZWObject)

void VivuTweenDescriptor::defineProperties(ZWClassInfo& info)
{
    info.addProperty("tweenMode", &VivuTweenDescriptor::tweenMode, &VivuTweenDescriptor::setTweenMode);
    info.addProperty("controlPoint1", &VivuTweenDescriptor::controlPoint1, &VivuTweenDescriptor::setControlPoint1);
    info.addProperty("controlPoint2", &VivuTweenDescriptor::controlPoint2, &VivuTweenDescriptor::setControlPoint2);
}

void VivuTweenDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInt32(static_cast<qint32>(m_tweenMode), QStringLiteral("Vivu::tweenMode"));
    coder.encodePoint(m_controlPoint1, QStringLiteral("controlPoint1"));
    coder.encodePoint(m_controlPoint2, QStringLiteral("controlPoint2"));
    coder.encodePoint(m_tangentInfo, QStringLiteral("tangentInfo"));
}

bool VivuTweenDescriptor::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    // The mode is written as a 32-bit number; read it back as the unsigned value it was.
    m_tweenMode = static_cast<quint32>(coder.decodeInt32(QStringLiteral("Vivu::tweenMode")));
    m_controlPoint1 = coder.decodePoint(QStringLiteral("controlPoint1"));
    m_controlPoint2 = coder.decodePoint(QStringLiteral("controlPoint2"));
    m_tangentInfo = coder.decodePoint(QStringLiteral("tangentInfo"));
    return true;
}

ZWObjectPtr VivuTweenDescriptor::copyObject() const
{
    return std::make_shared<VivuTweenDescriptor>(*this);
}
