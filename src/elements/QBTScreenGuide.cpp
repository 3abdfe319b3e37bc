#include "QBTScreenGuide.h"

#include "QBTElementValueSupport.h"
#include "QBTLayoutAreaProvider.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScreenGuide, ZWObject)

namespace {

const QString kPositionPropertyName = QStringLiteral("position");

const QString kTagKey = QStringLiteral("QBT::tag");
const QString kIsXAxisKey = QStringLiteral("QBT::isXAxis");
const QString kBaseFormatKey = QStringLiteral("QBT::baseFormat");
const QString kBasePositionKey = QStringLiteral("QBT::basePosition");
const QString kOriginKey = QStringLiteral("QBT::screenGuideOrigin");
const QString kPositionOverrideKey = QStringLiteral("QBT::positionOverride");
const QString kNameKey = QStringLiteral("QBT::name");
const QString kAssociatedObjectKey = QStringLiteral("QBT::associatedObject");
// Guides written before per-format overrides became objects kept a plain table here.
const QString kLegacyPositionsKey = QStringLiteral("QBT::posOverridesByScreenFormat");

// Base positions closer than this count as equal.
constexpr double kPositionTolerance = 1.1920928955078125e-07; // 2^-23

QBTScreenGuide::EditingControllerFactory& controllerFactory()
{
    static QBTScreenGuide::EditingControllerFactory factory;
    return factory;
}

} // namespace

QBTScreenGuide::QBTScreenGuide()
    : m_positionOverride(QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPositionPropertyName))
{
}

QBTScreenGuide::QBTScreenGuide(const QBTScreenGuide& other)
    : ZWObject(other),
      m_positionOverride(std::static_pointer_cast<QBTScreenFormatPropertyOverride>(other.m_positionOverride->copyObject())),
      m_isParallelToXAxis(other.m_isParallelToXAxis),
      m_name(other.m_name),
      m_baseFormat(other.m_baseFormat),
      m_basePosition(other.m_basePosition),
      m_screenGuideOrigin(other.m_screenGuideOrigin),
      m_associatedObject(other.m_associatedObject)
{
}

void QBTScreenGuide::defineProperties(ZWClassInfo& info)
{
    info.addProperty("name", &QBTScreenGuide::name, &QBTScreenGuide::setName);
    info.addProperty("tag", &QBTScreenGuide::tag, &QBTScreenGuide::setTag);
    info.addProperty("owner", &QBTScreenGuide::owner, &QBTScreenGuide::setOwner);
    info.addProperty("isParallelToXAxis", &QBTScreenGuide::isParallelToXAxis, &QBTScreenGuide::setIsParallelToXAxis);
    info.addProperty("baseFormat", &QBTScreenGuide::baseFormat, &QBTScreenGuide::setBaseFormat);
    info.addProperty("basePosition", &QBTScreenGuide::basePosition, &QBTScreenGuide::setBasePosition);
    info.addProperty("screenGuideOrigin", &QBTScreenGuide::screenGuideOrigin, &QBTScreenGuide::setScreenGuideOrigin);
    info.addProperty("associatedObject", &QBTScreenGuide::associatedObject, &QBTScreenGuide::setAssociatedObject);
    info.addProperty("positionOverride", &QBTScreenGuide::positionOverride);
}

std::shared_ptr<QBTScreenGuide> QBTScreenGuide::screenGuideParallelToXAxisAtPosition(double position,
                                                                                     QBTMobileScreenFormat format)
{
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
    const bool overridden = m_positionOverride->getDouble(&stored, format);
    if (!overridden) {
        stored = m_basePosition;
        referenceFormat = m_baseFormat;
    }

    const QSizeF referenceSize = QBTMobileScreenFormatResolutionInPixels(referenceFormat);
    const double referenceExtent = m_isParallelToXAxis ? referenceSize.height() : referenceSize.width();

    const ZWObjectPtr owner = m_owner.lock();
    const auto* provider = dynamic_cast<const QBTLayoutAreaProvider*>(owner.get());
    double top = 0, bottom = 0, left = 0, right = 0;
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

    if (m_screenGuideOrigin == QBTScreenGuideOriginCenter)
        position += 0.5 * span;
    else if (m_screenGuideOrigin == QBTScreenGuideOriginEnd)
        position += span;

    // Only positions scaled from the base format are shifted by the box's top edge.
    if (m_isParallelToXAxis && !overridden) {
        double boxTop = 0, b = 0, l = 0, r = 0;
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
    if (!m_uiController && controllerFactory())
        m_uiController = controllerFactory()(*this);
    return m_uiController;
}

void QBTScreenGuide::setCanvasEditingUIControllerFactory(EditingControllerFactory factory)
{
    controllerFactory() = std::move(factory);
}

bool QBTScreenGuide::isEqual(const ZWObject& other) const
{
    const auto* guide = dynamic_cast<const QBTScreenGuide*>(&other);
    if (!guide)
        return this == &other;
    return m_name == guide->m_name && m_isParallelToXAxis == guide->m_isParallelToXAxis
           && m_baseFormat == guide->m_baseFormat
           && std::fabs(m_basePosition - guide->m_basePosition) < kPositionTolerance
           && m_screenGuideOrigin == guide->m_screenGuideOrigin;
}

ZWObjectPtr QBTScreenGuide::copyObject() const
{
    return std::make_shared<QBTScreenGuide>(*this);
}

void QBTScreenGuide::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInteger(m_tag, kTagKey);
    coder.encodeBool(m_isParallelToXAxis, kIsXAxisKey);
    coder.encodeInteger(static_cast<qint64>(m_baseFormat), kBaseFormatKey);
    coder.encodeDouble(m_basePosition, kBasePositionKey);
    coder.encodeInteger(static_cast<qint64>(m_screenGuideOrigin), kOriginKey);
    coder.encodeObject(m_positionOverride, kPositionOverrideKey);
    if (!m_name.isNull())
        coder.encodeString(m_name, kNameKey);
    if (m_associatedObject)
        coder.encodeConditionalObject(m_associatedObject, kAssociatedObjectKey);
}

bool QBTScreenGuide::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_tag = coder.decodeInteger(kTagKey);
    m_isParallelToXAxis = coder.decodeBool(kIsXAxisKey);
    m_baseFormat = static_cast<QBTMobileScreenFormat>(coder.decodeInteger(kBaseFormatKey));
    m_basePosition = coder.decodeDouble(kBasePositionKey);
    m_screenGuideOrigin = static_cast<quint64>(coder.decodeInteger(kOriginKey));

    m_positionOverride = coder.decodeObjectOfClass<QBTScreenFormatPropertyOverride>(kPositionOverrideKey);
    if (!m_positionOverride) {
        m_positionOverride = QBTScreenFormatPropertyOverride::overrideWithPropertyName(kPositionPropertyName);
        // older guides: a plain table of format → position
        const ZWIntKeyedMap legacy = coder.decodeIntKeyedMap(kLegacyPositionsKey);
        for (auto it = legacy.begin(); it != legacy.end(); ++it) {
            bool ok = false;
            const double position = it.value().toDouble(&ok);
            if (ok)
                m_positionOverride->setDouble(position, static_cast<QBTMobileScreenFormat>(it.key()));
            else
                ZWCoderLogWrongKind(kLegacyPositionsKey, QStringLiteral("number"),
                                    QString::fromLatin1(it.value().typeName()));
        }
    }

    m_name = QBTDecodeCheckedString(coder, kNameKey);
    m_associatedObject = coder.decodeObject(kAssociatedObjectKey);
    m_owner.reset();
    m_uiController.reset();
    return true;
}
