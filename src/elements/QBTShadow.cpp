/*
 * Holds one editable shadow (size, offset in points and colour); a table of these three properties
 * drives archiving, decoding and copying.
 */
#include "QBTShadow.h"

#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTShadow, ZWObject)

QBTShadow::QBTShadow()
    : m_distanceInPoints(0, 0.3), m_color(ZWColor::colorWithWhite(0, 0.5))
{
}

void QBTShadow::defineProperties(ZWClassInfo& info)
{
    using T = QBTShadow;
    info.addProperty("sizeInPoints", &T::sizeInPoints, &T::setSizeInPoints).archived("QBT::sizeInPoints");
    info.addProperty("distanceInPoints", &T::distanceInPoints, &T::setDistanceInPoints)
        .archived("QBT::distanceInPoints");
    // an archive without a colour leaves a new shadow's colour
    info.addProperty("color", &T::color, &T::setColor).archived("QBT::color").keptWhenMissing();
}

QString QBTShadow::description() const
{
    // Prints the offset as its two components and the colour through its own description.
    return ZWFormat(QStringLiteral("<%@: %p -- size %g pt, distance (%g, %g) pt, color %@>"), className(),
                    static_cast<const void*>(this), m_sizeInPoints, m_distanceInPoints.x(), m_distanceInPoints.y(),
                    m_color.description());
}

ZWObjectPtr QBTShadow::copyObject() const
{
    // None of the three properties is marked not copied, so a copy carries size, distance and
    // colour.
    return copyWithProperties();
}

void QBTShadow::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTShadow::initWithCoder(ZWCoder& coder)
{
    // Fails if either the base class or any property fails to decode.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
