#include "VivuScriptParameter.h"

#include "ZWCoder.h"

namespace {
const QString kNameKey = QStringLiteral("name");
const QString kExpressionKey = QStringLiteral("javaScriptExpression");
const QString kSliderMinKey = QStringLiteral("sliderMin");
const QString kSliderMaxKey = QStringLiteral("sliderMax");
const QString kValueKey = QStringLiteral("doubleValue");

// The string under `key`, or a null string when the key is absent or holds something else.
QString decodeOptionalString(ZWCoder& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return {};
    const QVariant value = coder.decodeValue(key);
    if (value.typeId() != QMetaType::QString) {
        ZWCoderLogWrongKind(key, QStringLiteral("string"), QString::fromLatin1(value.typeName()));
        return {};
    }
    QString text = value.toString();
    if (text.isNull())
        text = QLatin1String(""); // present but empty stays distinct from absent
    return text;
}
} // namespace

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuScriptParameter, ZWObject)

void VivuScriptParameter::defineProperties(ZWClassInfo& info)
{
    info.addProperty("name", &VivuScriptParameter::name, &VivuScriptParameter::setName);
    info.addProperty("doubleValue", &VivuScriptParameter::doubleValue, &VivuScriptParameter::setDoubleValue);
    info.addProperty("javaScriptExpression", &VivuScriptParameter::javaScriptExpression,
                     &VivuScriptParameter::setJavaScriptExpression);
    info.addProperty("hasTemporaryOverrideValue", &VivuScriptParameter::hasTemporaryOverrideValue,
                     &VivuScriptParameter::setHasTemporaryOverrideValue);
}

VivuScriptParameter::VivuScriptParameter(const VivuScriptParameter& other)
    : ZWObject(other), m_name(other.m_name), m_sliderMin(other.m_sliderMin), m_sliderMax(other.m_sliderMax),
      m_jsExpression(other.m_jsExpression), m_value(other.m_value)
{
}

void VivuScriptParameter::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    if (!m_name.isNull())
        coder.encodeString(m_name, kNameKey);
    if (!m_jsExpression.isNull())
        coder.encodeString(m_jsExpression, kExpressionKey);
    coder.encodeDouble(m_sliderMin, kSliderMinKey);
    coder.encodeDouble(m_sliderMax, kSliderMaxKey);
    coder.encodeDouble(m_value, kValueKey);
}

bool VivuScriptParameter::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    setName(decodeOptionalString(coder, kNameKey));
    setJavaScriptExpression(decodeOptionalString(coder, kExpressionKey));
    m_sliderMin = coder.decodeDouble(kSliderMinKey);
    m_sliderMax = coder.decodeDouble(kSliderMaxKey);
    m_value = coder.decodeDouble(kValueKey);
    return true;
}

ZWObjectPtr VivuScriptParameter::copyObject() const
{
    return std::make_shared<VivuScriptParameter>(*this);
}
