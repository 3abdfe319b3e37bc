/*
 * Places one edge of an element at an offset from a constrainer. The offset has three parts:
 * points, a fraction of the layout area and grid units. Every setter goes through change, which
 * bumps the process-wide layout generation only when the value really differs. pixelOffset takes
 * the point part from pointOffsetForScreenFormat and passes all three parts to pixelOffsetOfParts.
 * The custom constrainer is registered as not copied and with its own coder hooks, because
 * copyObject and the coders keep it only while the constrainer is custom.
 */
#include "QBTLayoutRule.h"

#include "QBTScreenGuide.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTLayoutRule, ZWObject)

namespace {

const QString kPointOffsetPropertyName = QStringLiteral("pointOffsetFromConstrainer");

} // namespace

// Each new rule starts with an override named after the point-offset property.
// decodePointOffsetOverride falls back to the same kind, so per-format point values always have
// somewhere to go.
QBTLayoutRule::QBTLayoutRule()
    : m_pointOffsetOverride(QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPointOffsetPropertyName))
{
}

void QBTLayoutRule::defineProperties(ZWClassInfo& info)
{
    using T = QBTLayoutRule;
    info.addProperty("affectedEdge", &T::affectedEdge, &T::setAffectedEdge).archived("QBT::affectedEdge");
    info.addProperty("constrainingEdge", &T::constrainingEdge, &T::setConstrainingEdge)
        .archived("QBT::constrainingEdge");
    info.addProperty("constrainer", &T::constrainer, &T::setConstrainer).archived("QBT::constrainer");
    // kept (and copied) only while the constrainer is custom: see copyObject and the coders
    info.addProperty("customConstrainer", &T::customConstrainer, &T::setCustomConstrainer)
        .archived("QBT::customConstrainer", &T::encodeCustomConstrainer, &T::decodeCustomConstrainer)
        .notCopied();
    info.addProperty("pointOffsetFromConstrainer", &T::pointOffsetFromConstrainer, &T::setPointOffsetFromConstrainer)
        .archived("QBT::ptOffset");
    info.addProperty("screenProportionalOffsetFromConstrainer", &T::screenProportionalOffsetFromConstrainer,
                     &T::setScreenProportionalOffsetFromConstrainer)
        .archived("QBT::screenPropOffset");
    info.addProperty("gridProportionalOffsetFromConstrainer", &T::gridProportionalOffsetFromConstrainer,
                     &T::setGridProportionalOffsetFromConstrainer)
        .archived("QBT::gridPropOffset");
    // Only a decoder hook is given; it replaces a missing or wrongly typed override with a fresh
    // one. The deep copy mode lets a copy's per-format points change apart from the original's.
    info.addProperty("pointOffsetFromConstrainerOverride", &T::pointOffsetFromConstrainerOverride,
                     &T::setPointOffsetFromConstrainerOverride)
        .archived("QBT::ptOffsetOverride", nullptr, &T::decodePointOffsetOverride)
        .copied(ZWCopyMode::Deep);
}

std::shared_ptr<QBTLayoutRule> QBTLayoutRule::layoutRuleForEdge(quint64 edge)
{
    auto rule = std::make_shared<QBTLayoutRule>();
    rule->setAffectedEdge(edge);
    return rule;
}

// Builds on layoutRuleForEdge with the constraining edge equal to the affected edge and all
// offsets 0. For example, QBTLayoutEdgeTop pins the top to the layout area's top.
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
    // Starts from the stored point part, so that value stands for any format the override holds
    // nothing for.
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
    return pixelOffsetOfParts(pointOffsetForScreenFormat(format), m_screenProportionalOffset, m_gridProportionalOffset,
                              m_constrainingEdge, area, pixelsPerPoint, gridUnits);
}

double QBTLayoutRule::pixelOffsetOfParts(double points, double screenProportional, double gridProportional,
                                         quint64 constrainingEdge, const QSizeF& area, double pixelsPerPoint,
                                         qint64 gridUnits)
{
    // Each part is rounded to whole pixels separately before summing. Example: 10 points at 2
    // px/pt give 20. A screen fraction of 0.25 against a top edge in a 1080x1920 area gives 480. A
    // grid value of 1.5 with 12 units across a width of 1080 gives 135. The offset is 635.
    double offset = 0;
    if (points != 0)
        offset += std::round(points * pixelsPerPoint);
    if (screenProportional != 0) {
        // Top and bottom measure along the height; any other edge, including none, measures along
        // the width.
        const bool vertical = constrainingEdge == QBTLayoutEdgeTop || constrainingEdge == QBTLayoutEdgeBottom;
        offset += std::round(screenProportional * (vertical ? area.height() : area.width()));
    }
    // a format always has grid units; the test only keeps a bad count from dividing by zero
    if (gridProportional != 0 && gridUnits > 0)
        offset += std::round(gridProportional * area.width() / static_cast<double>(gridUnits));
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
    auto copy = std::static_pointer_cast<QBTLayoutRule>(copyWithProperties());
    // copyWithProperties skips the custom constrainer, which is registered as not copied. It is
    // put back here, sharing the original's object, only when the constrainer is custom, so a copy
    // of a screen or flow rule drops any leftover guide.
    if (m_constrainer == QBTLayoutConstrainerCustom)
        copy->m_customConstrainer = m_customConstrainer; // the same guide, not a copy
    return copy;
}

void QBTLayoutRule::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTLayoutRule::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

// The guide is written, as a reference the archive holds elsewhere, only for a custom constrainer, and
// read only then.
void QBTLayoutRule::encodeCustomConstrainer(ZWCoder& coder, const QString& key) const
{
    // Nothing is written for a non-custom constrainer or a null guide, so a guide left from an
    // earlier custom setting is not archived.
    if (m_constrainer == QBTLayoutConstrainerCustom && m_customConstrainer)
        coder.encodeConditionalObject(m_customConstrainer, key);
}

void QBTLayoutRule::decodeCustomConstrainer(ZWCoder& coder, const QString& key)
{
    // Reads m_constrainer as already decoded, since "constrainer" is registered ahead of this
    // property. For any other constrainer the guide is cleared, whatever the archive holds.
    m_customConstrainer =
        m_constrainer == QBTLayoutConstrainerCustom ? coder.decodeObjectOfClass<QBTScreenGuide>(key) : nullptr;
    // Decoding assigns the member directly, bypassing change, so it marks the layout inputs
    // changed itself; decodePointOffsetOverride does the same.
    QBTLayoutInputs::didChange();
}

// A rule read without an override (none stored, or one of another kind) gets a new one, as a new rule has.
void QBTLayoutRule::decodePointOffsetOverride(ZWCoder& coder, const QString& key)
{
    m_pointOffsetOverride = coder.decodeObjectOfClass<QBTScreenFormatPropertyOverride>(key);
    if (!m_pointOffsetOverride)
        m_pointOffsetOverride = QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPointOffsetPropertyName);
    QBTLayoutInputs::didChange();
}
