/*
 * Implements the gradient style's copying, equality, property-list form and keyed coding. The
 * style holds a gradient pointer and two points. The constructor that takes a gradient shares it,
 * while setGradient and copyObject store a copy. The property-list form uses plain keys and is
 * written by plistRepresentation and read by gradientStyleWithPlist. Archiving through
 * encodeWithCoder and initWithCoder uses "gradStyle::"-prefixed keys and falls back to the default
 * gradient when none was stored.
 */
#include "ZWGradientStyle.h"

#include "ZWCoder.h"
#include "ZWCurveList.h"
#include "ZWFiniteDecoding.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWGradientStyle, ZWObject)

namespace {
// Coder keys carry a prefix, unlike the plist keys below, so the two forms never share names.
const QString kGradientKey = QStringLiteral("gradStyle::gradient");
const QString kOriginKey = QStringLiteral("gradStyle::originPoint");
const QString kEndKey = QStringLiteral("gradStyle::endPoint");

const QString kPlistType = QStringLiteral("gradientType");
const QString kPlistStops = QStringLiteral("colorStops");
const QString kPlistColor = QStringLiteral("color");
const QString kPlistPosition = QStringLiteral("position");
const QString kPlistOrigin = QStringLiteral("originPoint");
const QString kPlistEnd = QStringLiteral("endPoint");

} // namespace

ZWGradientStyle::ZWGradientStyle() : m_gradient(_defaultGradient()) {}

ZWGradientStyle::ZWGradientStyle(ZWGradientPtr gradient) : m_gradient(std::move(gradient)) {}

void ZWGradientStyle::defineProperties(ZWClassInfo& info)
{
    info.addProperty("gradient", &ZWGradientStyle::gradient, &ZWGradientStyle::setGradient);
    info.addProperty("originPoint", &ZWGradientStyle::originPoint, &ZWGradientStyle::setOriginPoint);
    info.addProperty("endPoint", &ZWGradientStyle::endPoint, &ZWGradientStyle::setEndPoint);
}

ZWGradientStylePtr ZWGradientStyle::gradientStyleWithGradient(const ZWGradientPtr& gradient)
{
    // A null gradient gives a style with the default two-stop gradient, not a style without one.
    return gradient ? std::make_shared<ZWGradientStyle>(gradient) : std::make_shared<ZWGradientStyle>();
}

ZWGradientPtr ZWGradientStyle::_defaultGradient()
{
    return ZWGradient::gradientWithBeginningColor(ZWColor::colorWithWhite(0.9, 1.0), ZWColor::colorWithWhite(0.3, 1.0));
}

void ZWGradientStyle::setGradient(const ZWGradientPtr& gradient)
{
    if (!gradient)
        return;
    // Storing a copy means later edits to the caller's gradient do not reach this style. The cast
    // relies on copyObject answering a ZWGradient.
    m_gradient = std::static_pointer_cast<ZWGradient>(gradient->copyObject());
}

QVariantMap ZWGradientStyle::plistRepresentation() const
{
    // Both points are written even when there is no gradient.
    QVariantMap plist{{kPlistOrigin, ZWPropertyListFromPoint(m_originPoint)}, {kPlistEnd, ZWPropertyListFromPoint(m_endPoint)}};
    if (m_gradient) {
        QVariantList stops;
        for (qint64 i = 0; i < m_gradient->numberOfColorStops(); ++i) {
            // An invalid stop colour is written as clear, so every stop gets a colour string and
            // the stop count and positions are kept.
            const ZWColor color = m_gradient->colorStopAtIndex(i);
            stops.append(QVariantMap{
                {kPlistColor, (color.isValid() ? color : ZWColor::clear()).htmlFormattedSRGBString()},
                {kPlistPosition, m_gradient->positionOfColorStopAtIndex(i)}});
        }
        plist.insert(kPlistType, m_gradient->gradientType());
        plist.insert(kPlistStops, stops);
    }
    return plist;
}

ZWGradientStylePtr ZWGradientStyle::gradientStyleWithPlist(const QVariantMap& plist)
{
    QList<ZWColor> colors;
    QList<double> positions;
    // A stop is skipped when its colour does not parse or its position is not a number. This keeps
    // colours and positions paired index by index.
    for (const QVariant& entry : plist.value(kPlistStops).toList()) {
        const QVariantMap stop = entry.toMap();
        const ZWColor color = ZWColor::colorWithHTMLFormattedSRGBString(stop.value(kPlistColor).toString());
        bool ok = false;
        const double position = stop.value(kPlistPosition).toDouble(&ok);
        if (!color.isValid() || !ok)
            continue;
        colors.append(color);
        positions.append(position);
    }
    auto style = std::make_shared<ZWGradientStyle>();
    // With no readable stop, the style keeps the default gradient its constructor gave it. A
    // missing gradientType reads as 0.
    if (!colors.isEmpty())
        style->m_gradient = std::make_shared<ZWGradient>(colors, positions, plist.value(kPlistType).toLongLong());
    style->m_originPoint = ZWPointFromPropertyList(plist.value(kPlistOrigin));
    style->m_endPoint = ZWPointFromPropertyList(plist.value(kPlistEnd));
    return style;
}

QString ZWGradientStyle::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- %@, origin (%g, %g), end (%g, %g)>"), className(),
                    static_cast<const void*>(this), m_gradient, m_originPoint.x(), m_originPoint.y(), m_endPoint.x(),
                    m_endPoint.y());
}

ZWObjectPtr ZWGradientStyle::copyObject() const
{
    // The copy is created through the class info so a subclass copies as its own class.
    // make_shared is the fallback when creation fails or answers another type.
    auto copy = std::dynamic_pointer_cast<ZWGradientStyle>(classInfo().create());
    if (!copy)
        copy = std::make_shared<ZWGradientStyle>();
    // setGradient copies and ignores null. A source style without a gradient therefore yields a
    // copy holding the constructor's default gradient.
    copy->setGradient(m_gradient);
    copy->m_originPoint = m_originPoint;
    copy->m_endPoint = m_endPoint;
    return copy;
}

bool ZWGradientStyle::isEqual(const ZWObject& other) const
{
    const auto* o = dynamic_cast<const ZWGradientStyle*>(&other);
    // The class names must match, not only the cast, so a subclass never equals a base style with
    // the same values.
    if (!o || o->className() != className() || !ZWSamePoint(o->m_originPoint, m_originPoint) ||
        !ZWSamePoint(o->m_endPoint, m_endPoint))
        return false;
    // Two styles without gradients are equal; one with and one without are not.
    if (!m_gradient || !o->m_gradient)
        return !m_gradient && !o->m_gradient;
    return m_gradient->isEqual(*o->m_gradient);
}

void ZWGradientStyle::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    // A missing gradient is not encoded, and initWithCoder later substitutes the default gradient
    // for it.
    if (m_gradient)
        coder.encodeObject(m_gradient, kGradientKey);
    coder.encodePoint(m_originPoint, kOriginKey);
    coder.encodePoint(m_endPoint, kEndKey);
}

bool ZWGradientStyle::initWithCoder(ZWCoder& coder)
{
    // A failed base decode returns before any field is touched.
    if (!ZWObject::initWithCoder(coder))
        return false;
    ZWGradientPtr gradient;
    if (coder.containsValueForKey(kGradientKey))
        gradient = coder.decodeObjectOfClass<ZWGradient>(kGradientKey);
    m_gradient = gradient ? gradient : _defaultGradient();
    // The current points are the fallback ZWDecodeFinitePoint is given, which is (0, 0) for a
    // freshly constructed style.
    m_originPoint = ZWDecodeFinitePoint(coder, kOriginKey, m_originPoint);
    m_endPoint = ZWDecodeFinitePoint(coder, kEndKey, m_endPoint);
    return true;
}
