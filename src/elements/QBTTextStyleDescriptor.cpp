#include "QBTTextStyleDescriptor.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextStyleDescriptor, ZWObject)

namespace {

const QString kUseSystemFontKey = QStringLiteral("QBT::useSystemFont");
const QString kFontFamilyKey = QStringLiteral("QBT::fontFamily");
const QString kFontPSNameKey = QStringLiteral("QBT::fontPSName");
const QString kFontTraitsKey = QStringLiteral("QBT::fontTraitsNS");
const QString kFontWeightKey = QStringLiteral("QBT::fontWeightCSS");
const QString kFontSizeKey = QStringLiteral("QBT::fontSizePt");
const QString kGridFontSizeKey = QStringLiteral("QBT::overrideFontSizeInGridUnits");
const QString kLineSpacingKey = QStringLiteral("QBT::lineSpacingPt");
const QString kKerningKey = QStringLiteral("QBT::kerningPt");
const QString kTextShadowTypeKey = QStringLiteral("QBT::textShadowType");
const QString kTextShadowKey = QStringLiteral("QBT::textShadow");

} // namespace

QBTTextStyleDescriptor::QBTTextStyleDescriptor() : m_textShadow(std::make_shared<QBTShadow>()) {}

QBTTextStyleDescriptor::QBTTextStyleDescriptor(const QBTTextStyleDescriptor& other)
    : ZWObject(other),
      m_useSystemFont(other.m_useSystemFont),
      m_customFontFamily(other.m_customFontFamily),
      m_customFontPostscriptName(other.m_customFontPostscriptName),
      m_fontTraits(other.m_fontTraits),
      m_fontWeight(other.m_fontWeight),
      m_baseFontSizeInPoints(other.m_baseFontSizeInPoints),
      m_overrideFontSizeInGridUnits(other.m_overrideFontSizeInGridUnits),
      m_lineSpacingInPoints(other.m_lineSpacingInPoints),
      m_kerningInPoints(other.m_kerningInPoints),
      m_textShadowType(other.m_textShadowType),
      m_textShadow(other.m_textShadow ? std::static_pointer_cast<QBTShadow>(other.m_textShadow->copyObject()) : nullptr)
{
}

void QBTTextStyleDescriptor::defineProperties(ZWClassInfo& info)
{
    using T = QBTTextStyleDescriptor;
    info.addProperty("useSystemFont", &T::useSystemFont, &T::setUseSystemFont);
    info.addProperty("customFontFamily", &T::customFontFamily, &T::setCustomFontFamily);
    info.addProperty("customFontPostscriptName", &T::customFontPostscriptName, &T::setCustomFontPostscriptName);
    info.addProperty("fontTraits", &T::fontTraits, &T::setFontTraits);
    info.addProperty("fontWeight", &T::fontWeight, &T::setFontWeight);
    info.addProperty("baseFontSizeInPoints", &T::baseFontSizeInPoints, &T::setBaseFontSizeInPoints);
    info.addProperty("overrideFontSizeInGridUnits", &T::overrideFontSizeInGridUnits, &T::setOverrideFontSizeInGridUnits);
    info.addProperty("lineSpacingInPoints", &T::lineSpacingInPoints, &T::setLineSpacingInPoints);
    info.addProperty("kerningInPoints", &T::kerningInPoints, &T::setKerningInPoints);
    info.addProperty("textShadowType", &T::textShadowType, &T::setTextShadowType);
    info.addProperty("textShadow", &T::textShadow, &T::setTextShadow);
}

ZWObjectPtr QBTTextStyleDescriptor::copyObject() const
{
    return std::make_shared<QBTTextStyleDescriptor>(*this);
}

void QBTTextStyleDescriptor::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeBool(m_useSystemFont, kUseSystemFontKey);
    if (!m_customFontFamily.isNull())
        coder.encodeString(m_customFontFamily, kFontFamilyKey);
    if (!m_customFontPostscriptName.isNull())
        coder.encodeString(m_customFontPostscriptName, kFontPSNameKey);
    coder.encodeInteger(static_cast<qint64>(m_fontTraits), kFontTraitsKey);
    coder.encodeInteger(m_fontWeight, kFontWeightKey);
    coder.encodeDouble(m_baseFontSizeInPoints, kFontSizeKey);
    if (m_overrideFontSizeInGridUnits != 0)
        coder.encodeDouble(m_overrideFontSizeInGridUnits, kGridFontSizeKey);
    coder.encodeDouble(m_lineSpacingInPoints, kLineSpacingKey);
    coder.encodeDouble(m_kerningInPoints, kKerningKey);
    coder.encodeInteger(static_cast<qint64>(m_textShadowType), kTextShadowTypeKey);
    if (m_textShadow)
        coder.encodeObject(m_textShadow, kTextShadowKey);
}

bool QBTTextStyleDescriptor::initWithCoder(ZWCoder& coder)
{
    // Every key is read whether present or not: a missing one gives NO, 0 or none.
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_useSystemFont = coder.decodeBool(kUseSystemFontKey);
    m_customFontFamily = QBTDecodeCheckedString(coder, kFontFamilyKey);
    m_customFontPostscriptName = QBTDecodeCheckedString(coder, kFontPSNameKey);
    m_fontTraits = static_cast<quint64>(coder.decodeInteger(kFontTraitsKey));
    m_fontWeight = coder.decodeInteger(kFontWeightKey);
    m_baseFontSizeInPoints = coder.decodeDouble(kFontSizeKey);
    m_overrideFontSizeInGridUnits = coder.decodeDouble(kGridFontSizeKey);
    m_lineSpacingInPoints = coder.decodeDouble(kLineSpacingKey);
    m_kerningInPoints = coder.decodeDouble(kKerningKey);
    m_textShadowType = static_cast<quint64>(coder.decodeInteger(kTextShadowTypeKey));
    m_textShadow = coder.decodeObjectOfClass<QBTShadow>(kTextShadowKey);
    return true;
}
