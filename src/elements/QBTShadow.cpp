#include "QBTShadow.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTShadow, ZWObject)

namespace {

const QString kSizeKey = QStringLiteral("QBT::sizeInPoints");
const QString kDistanceKey = QStringLiteral("QBT::distanceInPoints");
const QString kColorKey = QStringLiteral("QBT::color");

} // namespace

QBTShadow::QBTShadow()
    : m_distanceInPoints(0, 0.3), m_color(ZWColor::colorWithWhite(0, 0.5))
{
}

void QBTShadow::defineProperties(ZWClassInfo& info)
{
    info.addProperty("sizeInPoints", &QBTShadow::sizeInPoints, &QBTShadow::setSizeInPoints);
    info.addProperty("distanceInPoints", &QBTShadow::distanceInPoints, &QBTShadow::setDistanceInPoints);
    info.addProperty("color", &QBTShadow::color, &QBTShadow::setColor);
}

QString QBTShadow::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- size %g pt, distance (%g, %g) pt, color %@>"), className(),
                    static_cast<const void*>(this), m_sizeInPoints, m_distanceInPoints.x(), m_distanceInPoints.y(),
                    m_color.description());
}

ZWObjectPtr QBTShadow::copyObject() const
{
    return std::make_shared<QBTShadow>(*this);
}

void QBTShadow::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeDouble(m_sizeInPoints, kSizeKey);
    coder.encodePoint(m_distanceInPoints, kDistanceKey);
    QBTEncodeColor(coder, m_color, kColorKey);
}

bool QBTShadow::initWithCoder(ZWCoder& coder)
{
    // Reading starts from a new shadow's values: a colour is taken only when one was stored.
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_color = QBTShadow().m_color;
    m_sizeInPoints = coder.decodeDouble(kSizeKey);
    m_distanceInPoints = coder.decodePoint(kDistanceKey);
    if (coder.containsValueForKey(kColorKey)) {
        const ZWColor color = QBTDecodeColor(coder, kColorKey);
        if (color.isValid())
            m_color = color;
    }
    return true;
}
