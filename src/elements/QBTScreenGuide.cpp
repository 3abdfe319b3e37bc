/*
 * Guides store one position in pixels of a base format, plus a per-format override object named
 * "position". computedPositionForScreenFormat picks the override or the base value and scales it
 * from its reference format to the owner's layout box. It then adds the origin's offset and, for
 * base positions of horizontal guides, the box's top edge. The owner is held weakly. Its box comes
 * from QBTLayoutAreaProvider when the owner implements it, and otherwise from the render size or
 * the format's resolution. The editing-controller factory is a single static shared by all guides,
 * and decoding falls back to a legacy table when no override object was archived.
 */
#include "QBTScreenGuide.h"

#include "QBTLayoutAreaProvider.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScreenGuide, ZWObject)

namespace {

// Used both by the constructor and by the legacy decoding path, so every override object a guide
// creates carries this name.
const QString kPositionPropertyName = QStringLiteral("position");

// Guides written before per-format overrides became objects kept a plain table here.
const QString kLegacyPositionsKey = QStringLiteral("QBT::posOverridesByScreenFormat");

// Base positions closer than this count as equal.
constexpr double kPositionTolerance = 1.1920928955078125e-07; // 2^-23

// A function-local static: one factory for the whole process, created empty on first use.
QBTScreenGuide::EditingControllerFactory& controllerFactory()
{
    static QBTScreenGuide::EditingControllerFactory factory;
    return factory;
}

} // namespace

// Each guide starts with an empty override object of its own; the forwarding methods below
// dereference it without a check.
QBTScreenGuide::QBTScreenGuide()
    : m_positionOverride(QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPositionPropertyName))
{
}

void QBTScreenGuide::defineProperties(ZWClassInfo& info)
{
    // A copy has the same axis, base format and position, origin, name and associated object, and an
    // override table of its own; no tag, no owner and no editing control.
    using T = QBTScreenGuide;
    info.addProperty("tag", &T::tag, &T::setTag).archived("QBT::tag").notCopied();
    info.addProperty("isParallelToXAxis", &T::isParallelToXAxis, &T::setIsParallelToXAxis).archived("QBT::isXAxis");
    info.addProperty("baseFormat", &T::baseFormat, &T::setBaseFormat).archived("QBT::baseFormat");
    info.addProperty("basePosition", &T::basePosition, &T::setBasePosition).archived("QBT::basePosition");
    info.addProperty("screenGuideOrigin", &T::screenGuideOrigin, &T::setScreenGuideOrigin)
        .archived("QBT::screenGuideOrigin");
    info.addProperty("positionOverride", &T::positionOverride, &T::setPositionOverride)
        .archived("QBT::positionOverride", nullptr, &T::decodePositionOverride)
        .copied(ZWCopyMode::Deep)
        .readOnly();
    info.addProperty("name", &T::name, &T::setName).archived("QBT::name");
    info.addProperty("associatedObject", &T::associatedObject, &T::setAssociatedObject)
        .archived("QBT::associatedObject", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet);
    // Held weakly and given no archive key, so the owner is neither kept alive nor written out.
    info.addProperty("owner", &T::owner, &T::setOwner).weak().notCopied();
}

std::shared_ptr<QBTScreenGuide> QBTScreenGuide::screenGuideParallelToXAxisAtPosition(double position,
                                                                                     QBTMobileScreenFormat format)
{
    // Only axis, base position and base format are set; the origin stays Start and the name stays
    // empty.
    return makeGuide<QBTScreenGuide>(true, position, format);
}

std::shared_ptr<QBTScreenGuide> QBTScreenGuide::screenGuideParallelToYAxisAtPosition(double position,
                                                                                     QBTMobileScreenFormat format)
{
    return makeGuide<QBTScreenGuide>(false, position, format);
}

double QBTScreenGuide::computedPositionForScreenFormat(QBTMobileScreenFormat format, double* maxDim) const
{
    double stored = 0;
    QBTMobileScreenFormat referenceFormat = format;
    // An override is in pixels of `format` itself, so the format becomes the reference; on a miss
    // getDouble leaves `stored` at 0 until the base values are taken.
    const bool overridden = m_positionOverride->getDouble(&stored, format);
    if (!overridden) {
        stored = m_basePosition;
        referenceFormat = m_baseFormat;
    }

    const QSizeF referenceSize = QBTMobileScreenFormatResolutionInPixels(referenceFormat);
    // A horizontal guide (parallel to X) moves up and down, so it scales with heights; a vertical
    // guide scales with widths.
    const double referenceExtent = m_isParallelToXAxis ? referenceSize.height() : referenceSize.width();

    const ZWObjectPtr owner = m_owner.lock();
    const auto* provider = dynamic_cast<const QBTLayoutAreaProvider*>(owner.get());
    double top = 0, bottom = 0, left = 0, right = 0;
    // Without a provider, or when it reports no layout box, the box runs from 0 to the render
    // size, or to the format's resolution when there is none.
    if (!provider || !provider->getLayoutTop(&top, &bottom, &left, &right, format)) {
        top = left = 0;
        std::optional<QSizeF> size = provider ? provider->renderSizeForFormat(format) : std::nullopt;
        if (!size)
            size = QBTMobileScreenFormatResolutionInPixels(format);
        right = size->width();
        bottom = size->height();
    }
    const double span = m_isParallelToXAxis ? bottom - top : right - left;

    // A reference format without a size (format 0, an unknown code) cannot scale the stored position:
    // it is then taken as pixels of the box itself.
    double position = referenceExtent != 0 ? stored / referenceExtent * span : stored;

    // Center adds half the span and End the whole span: with a span of 1000, End and a stored -100
    // give 900.
    if (m_screenGuideOrigin == QBTScreenGuideOriginCenter)
        position += 0.5 * span;
    else if (m_screenGuideOrigin == QBTScreenGuideOriginEnd)
        position += span;

    // Only positions scaled from the base format are shifted by the box's top edge.
    if (m_isParallelToXAxis && !overridden) {
        double boxTop = 0, b = 0, l = 0, r = 0;
        // The box is queried a second time only for its top. In the example above, a box top of 20
        // turns 250 into 270. Vertical guides get no left shift.
        if (provider && provider->getLayoutTop(&boxTop, &b, &l, &r, format))
            position += boxTop;
    }

    if (maxDim)
        *maxDim = span;
    return position;
}

QList<QBTMobileScreenFormat> QBTScreenGuide::overriddenScreenFormats() const
{
    return m_positionOverride->overriddenScreenFormats();
}

bool QBTScreenGuide::getOverridePosition(double* position, QBTMobileScreenFormat format) const
{
    return m_positionOverride->getDouble(position, format);
}

void QBTScreenGuide::setOverridePosition(double position, QBTMobileScreenFormat format)
{
    m_positionOverride->setDouble(position, format);
}

void QBTScreenGuide::clearOverridePositionForScreenFormat(QBTMobileScreenFormat format)
{
    m_positionOverride->clearOverrideForScreenFormat(format);
}

ZWObjectPtr QBTScreenGuide::canvasEditingUIController()
{
    // The controller is made once and cached; while no factory is installed the answer is null,
    // and a later call retries.
    if (!m_uiController && controllerFactory())
        m_uiController = controllerFactory()(*this);
    return m_uiController;
}

void QBTScreenGuide::setCanvasEditingUIControllerFactory(EditingControllerFactory factory)
{
    // Guides that already cached a controller keep it after the factory is replaced.
    controllerFactory() = std::move(factory);
}

bool QBTScreenGuide::isEqual(const ZWObject& other) const
{
    const auto* guide = dynamic_cast<const QBTScreenGuide*>(&other);
    // A non-guide can never be this object, so comparing with one answers false.
    if (!guide)
        return this == &other;
    // With the tolerance, base positions of 100 and 100 + 1e-8 still compare equal.
    return m_name == guide->m_name && m_isParallelToXAxis == guide->m_isParallelToXAxis
           && m_baseFormat == guide->m_baseFormat
           && std::fabs(m_basePosition - guide->m_basePosition) < kPositionTolerance
           && m_screenGuideOrigin == guide->m_screenGuideOrigin;
}

ZWObjectPtr QBTScreenGuide::copyObject() const
{
    return copyWithProperties();
}

void QBTScreenGuide::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTScreenGuide::initWithCoder(ZWCoder& coder)
{
    // If the superclass fails, the properties are not decoded at all.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTScreenGuide::decodePositionOverride(ZWCoder& coder, const QString& key)
{
    m_positionOverride = coder.decodeObjectOfClass<QBTScreenFormatPropertyOverride>(key);
    if (m_positionOverride)
        return;
    // No override object was archived, so one is built from the legacy table, which may be absent
    // or empty.
    m_positionOverride = QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPositionPropertyName);
    // older guides: a plain table of format → position
    const ZWIntKeyedMap legacy = coder.decodeIntKeyedMap(kLegacyPositionsKey);
    for (auto it = legacy.begin(); it != legacy.end(); ++it) {
        bool ok = false;
        // Any value QVariant can convert to a double, such as a numeric string, is kept; anything
        // else is logged under the legacy key and skipped.
        const double position = it.value().toDouble(&ok);
        if (ok)
            m_positionOverride->setDouble(position, static_cast<QBTMobileScreenFormat>(it.key()));
        else
            ZWCoderLogWrongKind(kLegacyPositionsKey, QStringLiteral("number"), it.value());
    }
}
