#include "QBTScriptedAnimation.h"

#include "QBTAppPatch.h"
#include "QBTPluginKinds.h"
#include "QBTPluginScriptCalls.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWCoder.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(QBTScriptedAnimation, ZWObject)

const QString QBTScriptedAnimation::kNameKey = QStringLiteral("QBT::name");
const QString QBTScriptedAnimation::kPluginInstanceKey = QStringLiteral("QBT::pluginInstance");

namespace {

// The number of the next "animation<n>" (main thread only, like the animations).
qint64 s_nextObjectNumber = 0;

// The kind of a plain value, as messages name it.
QString kindOfValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QStringLiteral("array");
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::QVariantMap:
        return QStringLiteral("object");
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    default:
        return value.isValid() ? QStringLiteral("number") : QStringLiteral("undefined");
    }
}

} // namespace

QBTScriptedAnimation::QBTScriptedAnimation() = default;

QBTScriptedAnimation::~QBTScriptedAnimation()
{
    if (m_instance && m_instance->owner() == this)
        m_instance->setOwner(nullptr);
}

QString QBTScriptedAnimation::pluginHostClassId()
{
    return kQBTAnimationPluginHostClassId;
}

bool QBTScriptedAnimation::initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin)
{
    const auto scripted = std::dynamic_pointer_cast<QBTScriptedPlugin>(plugin);
    if (!scripted) {
        ZWLog(QStringLiteral("** %s: invalid plugin: %@"), ZW_METHOD_NAME, plugin ? plugin->description() : QString());
        return false;
    }
    m_name = name;
    _setPluginInstance(QBTScriptedPluginInstanceContainer::makeWithPlugin(scripted));
    return true;
}

void QBTScriptedAnimation::_setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance)
{
    if (m_instance && m_instance != instance && m_instance->owner() == this)
        m_instance->setOwner(nullptr);
    m_instance = instance;
    if (!m_instance)
        return;
    m_instance->setOwner(this);
    m_instance->setNameInJSRoot(QStringLiteral("animation%1").arg(s_nextObjectNumber++));
    m_instance->refresh();
}

void QBTScriptedAnimation::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeString(m_name.isNull() ? QStringLiteral("") : m_name, kNameKey);
    coder.encodeObject(m_instance, kPluginInstanceKey);
}

bool QBTScriptedAnimation::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_name = coder.decodeString(kNameKey);
    if (auto instance = coder.decodeObjectOfClass<QBTScriptedPluginInstanceContainer>(kPluginInstanceKey))
        _setPluginInstance(instance);
    return true;
}

ZWObjectPtr QBTScriptedAnimation::copyObject() const
{
    auto copy = std::make_shared<QBTScriptedAnimation>();
    copy->m_name = m_name;
    if (m_instance)
        copy->_setPluginInstance(std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(m_instance->copyObject()));
    return copy;
}

void QBTScriptedAnimation::setAppPatch(QBTAppPatch* appPatch)
{
    if (m_instance)
        m_instance->setAppPatch(appPatch);
}

QBTAppPatch* QBTScriptedAnimation::appPatch() const
{
    return m_instance ? m_instance->appPatch() : nullptr;
}

std::optional<QVariantMap> QBTScriptedAnimation::keyframeAnimationDescriptionWithReverse(bool reverse)
{
    const QString function = QStringLiteral("keyframeAnimationDescription");
    bool failed = false;
    const ZWJSValuePtr result = QBTPluginCallScriptFunction(m_instance.get(), function, {reverse}, nullptr, &failed);
    if (!result)
        return std::nullopt;
    QString json;
    const std::optional<QVariant> value = m_instance->convertThroughJSON(result, ZW_METHOD_NAME, &json);
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) {
        ZWLog(QStringLiteral("** JS script (%@): invalid return value for '%@': %@, json was: %@"), description(), function,
              kindOfValue(*value), json);
        return std::nullopt;
    }
    return value->toMap();
}

std::optional<QString> QBTScriptedAnimation::callCodeFunction(const QString& function, const QString& varName,
                                                              bool reverse)
{
    const ZWJSValuePtr result = QBTPluginCallScriptFunction(m_instance.get(), function, {varName, reverse});
    if (!result || result->isUndefined() || result->isNull())
        return std::nullopt;
    return result->stringValue();
}

std::optional<QString> QBTScriptedAnimation::initCode(const QString& varName, bool reverse)
{
    return callCodeFunction(QStringLiteral("writeIOSCodeForInit"), varName, reverse);
}

std::optional<QString> QBTScriptedAnimation::preparationCode(const QString& varName, bool reverse)
{
    return callCodeFunction(QStringLiteral("writeIOSCodeForPreparation"), varName, reverse);
}

std::optional<QString> QBTScriptedAnimation::animationCode(const QString& varName, bool reverse)
{
    return callCodeFunction(QStringLiteral("writeIOSCodeForAnimation"), varName, reverse);
}

std::optional<QString> QBTScriptedAnimation::completionCode(const QString& varName, bool reverse)
{
    return callCodeFunction(QStringLiteral("writeIOSCodeForCompletion"), varName, reverse);
}
