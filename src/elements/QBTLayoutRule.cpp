#include "QBTLayoutRule.h"

#include "QBTScreenGuide.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTLayoutRule, ZWObject)

namespace {

const QString kPointOffsetPropertyName = QStringLiteral("pointOffsetFromConstrainer");

const QString kAffectedEdgeKey = QStringLiteral("QBT::affectedEdge");
const QString kConstrainingEdgeKey = QStringLiteral("QBT::constrainingEdge");
const QString kConstrainerKey = QStringLiteral("QBT::constrainer");
const QString kCustomConstrainerKey = QStringLiteral("QBT::customConstrainer");
const QString kPointOffsetKey = QStringLiteral("QBT::ptOffset");
const QString kScreenOffsetKey = QStringLiteral("QBT::screenPropOffset");
const QString kGridOffsetKey = QStringLiteral("QBT::gridPropOffset");
const QString kPointOffsetOverrideKey = QStringLiteral("QBT::ptOffsetOverride");

} // namespace

QBTLayoutRule::QBTLayoutRule()
    : m_pointOffsetOverride(QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPointOffsetPropertyName))
{
}

QBTLayoutRule::QBTLayoutRule(const QBTLayoutRule& other)
    : ZWObject(other),
      m_affectedEdge(other.m_affectedEdge),
      m_constrainingEdge(other.m_constrainingEdge),
      m_constrainer(other.m_constrainer),
      m_customConstrainer(other.m_constrainer == QBTLayoutConstrainerCustom ? other.m_customConstrainer : nullptr),
      m_pointOffset(other.m_pointOffset),
      m_screenProportionalOffset(other.m_screenProportionalOffset),
      m_gridProportionalOffset(other.m_gridProportionalOffset),
      m_pointOffsetOverride(other.m_pointOffsetOverride
                                ? std::static_pointer_cast<QBTScreenFormatPropertyOverride>(
                                      other.m_pointOffsetOverride->copyObject())
                                : nullptr)
{
}

void QBTLayoutRule::defineProperties(ZWClassInfo& info)
{
    info.addProperty("affectedEdge", &QBTLayoutRule::affectedEdge, &QBTLayoutRule::setAffectedEdge);
    info.addProperty("constrainingEdge", &QBTLayoutRule::constrainingEdge, &QBTLayoutRule::setConstrainingEdge);
    info.addProperty("constrainer", &QBTLayoutRule::constrainer, &QBTLayoutRule::setConstrainer);
    info.addProperty("customConstrainer", &QBTLayoutRule::customConstrainer, &QBTLayoutRule::setCustomConstrainer);
    info.addProperty("pointOffsetFromConstrainer", &QBTLayoutRule::pointOffsetFromConstrainer,
                     &QBTLayoutRule::setPointOffsetFromConstrainer);
    info.addProperty("screenProportionalOffsetFromConstrainer", &QBTLayoutRule::screenProportionalOffsetFromConstrainer,
                     &QBTLayoutRule::setScreenProportionalOffsetFromConstrainer);
    info.addProperty("gridProportionalOffsetFromConstrainer", &QBTLayoutRule::gridProportionalOffsetFromConstrainer,
                     &QBTLayoutRule::setGridProportionalOffsetFromConstrainer);
    info.addProperty("pointOffsetFromConstrainerOverride", &QBTLayoutRule::pointOffsetFromConstrainerOverride,
                     &QBTLayoutRule::setPointOffsetFromConstrainerOverride);
}

std::shared_ptr<QBTLayoutRule> QBTLayoutRule::layoutRuleForEdge(quint64 edge)
{
    auto rule = std::make_shared<QBTLayoutRule>();
    rule->setAffectedEdge(edge);
    return rule;
}

std::shared_ptr<QBTLayoutRule> QBTLayoutRule::layoutRuleForScreenEdge(quint64 edge)
{
    auto rule = layoutRuleForEdge(edge);
    rule->setConstrainingEdge(edge);
    rule->setConstrainer(QBTLayoutConstrainerScreen);
    return rule;
}

QString QBTLayoutRule::stringForEdge(quint64 edge)
{
    switch (edge) {
    case QBTLayoutEdgeNone:
        return QStringLiteral("(none)");
    case QBTLayoutEdgeLeft:
        return QStringLiteral("left");
    case QBTLayoutEdgeRight:
        return QStringLiteral("right");
    case QBTLayoutEdgeTop:
        return QStringLiteral("top");
    case QBTLayoutEdgeBottom:
        return QStringLiteral("bottom");
    default:
        return QStringLiteral("(invalid value)");
    }
}

QString QBTLayoutRule::stringForConstrainer(quint64 constrainer, const ZWObjectPtr& customConstrainer)
{
    switch (constrainer) {
    case QBTLayoutConstrainerScreen:
        return QStringLiteral("screen");
    case QBTLayoutConstrainerLayoutFlow:
        return QStringLiteral("layout flow");
    case QBTLayoutConstrainerCustom:
        return ZWFormat(QStringLiteral("custom:[%@]"), customConstrainer);
    default:
        return ZWFormat(QStringLiteral("(invalid value: %ld)"), static_cast<qint64>(constrainer));
    }
}

double QBTLayoutRule::pointOffsetForScreenFormat(QBTMobileScreenFormat format) const
{
    double points = m_pointOffset;
    if (m_pointOffsetOverride)
        m_pointOffsetOverride->getDouble(&points, format);
    return points;
}

double QBTLayoutRule::pixelOffsetForScreenFormat(QBTMobileScreenFormat format, const QSizeF& area) const
{
    return pixelOffset(format, area, QBTMobileScreenFormatPixelsPerPoint(format),
                       QBTMobileScreenFormatHorizontalGridUnits(format));
}

double QBTLayoutRule::pixelOffset(QBTMobileScreenFormat format, const QSizeF& area, double pixelsPerPoint,
                                  qint64 gridUnits) const
{
    double offset = 0;
    const double points = pointOffsetForScreenFormat(format);
    if (points != 0)
        offset += std::round(points * pixelsPerPoint);
    if (m_screenProportionalOffset != 0) {
        const bool vertical = m_constrainingEdge == QBTLayoutEdgeTop || m_constrainingEdge == QBTLayoutEdgeBottom;
        offset += std::round(m_screenProportionalOffset * (vertical ? area.height() : area.width()));
    }
    // a format always has grid units; the test only keeps a bad count from dividing by zero
    if (m_gridProportionalOffset != 0 && gridUnits > 0)
        offset += std::round(m_gridProportionalOffset * area.width() / static_cast<double>(gridUnits));
    return offset;
}

QString QBTLayoutRule::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- edge %@, constraining edge %@, constrainer %@ [offsets: %.2f pt, "
                                   "%.1f screen%%, %.2f grid%%]>"),
                    className(), static_cast<const void*>(this), stringForEdge(m_affectedEdge),
                    stringForEdge(m_constrainingEdge), stringForConstrainer(m_constrainer, m_customConstrainer),
                    m_pointOffset, m_screenProportionalOffset * 100.0, m_gridProportionalOffset);
}

ZWObjectPtr QBTLayoutRule::copyObject() const
{
    return std::make_shared<QBTLayoutRule>(*this);
}

void QBTLayoutRule::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInteger(static_cast<qint64>(m_affectedEdge), kAffectedEdgeKey);
    coder.encodeInteger(static_cast<qint64>(m_constrainingEdge), kConstrainingEdgeKey);
    coder.encodeInteger(static_cast<qint64>(m_constrainer), kConstrainerKey);
    if (m_constrainer == QBTLayoutConstrainerCustom && m_customConstrainer)
        coder.encodeConditionalObject(m_customConstrainer, kCustomConstrainerKey);
    coder.encodeDouble(m_pointOffset, kPointOffsetKey);
    coder.encodeDouble(m_screenProportionalOffset, kScreenOffsetKey);
    coder.encodeDouble(m_gridProportionalOffset, kGridOffsetKey);
    coder.encodeObject(m_pointOffsetOverride, kPointOffsetOverrideKey);
}

bool QBTLayoutRule::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_affectedEdge = static_cast<quint64>(coder.decodeInteger(kAffectedEdgeKey));
    m_constrainingEdge = static_cast<quint64>(coder.decodeInteger(kConstrainingEdgeKey));
    m_constrainer = static_cast<quint64>(coder.decodeInteger(kConstrainerKey));
    m_customConstrainer = m_constrainer == QBTLayoutConstrainerCustom
                              ? coder.decodeObjectOfClass<QBTScreenGuide>(kCustomConstrainerKey)
                              : nullptr;
    m_pointOffset = coder.decodeDouble(kPointOffsetKey);
    m_screenProportionalOffset = coder.decodeDouble(kScreenOffsetKey);
    m_gridProportionalOffset = coder.decodeDouble(kGridOffsetKey);
    m_pointOffsetOverride = coder.decodeObjectOfClass<QBTScreenFormatPropertyOverride>(kPointOffsetOverrideKey);
    if (!m_pointOffsetOverride)
        m_pointOffsetOverride = QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPointOffsetPropertyName);
    return true;
}
