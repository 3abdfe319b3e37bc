/*
 * Animation plug-in host that keeps one plug-in instance in a QBTPluginInstanceHolder and asks its
 * script for export answers. Archiving, decoding and copying go through the holder together with
 * the animation's name. The graph the script runs in is not stored here: it is passed to the
 * instance through setAppPatch or the weak, uncopied "appPatch" property. Every script question
 * goes through QBTPluginCallScriptFunction, so without a graph or without the function the answer
 * is none.
 */
#include "QBTScriptedAnimation.h"

#include "QBTAppPatch.h"
#include "QBTPluginKinds.h"
#include "QBTPluginScriptCalls.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWCoder.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScriptedAnimation, ZWObject)

const QString QBTScriptedAnimation::kNameKey = QBTPluginInstanceHolder::kNameKey;
const QString QBTScriptedAnimation::kPluginInstanceKey = QBTPluginInstanceHolder::kPluginInstanceKey;

namespace {

// The kind of a plain value, as messages name it.
QString kindOfValue(const QVariant& value)
{
    // Names follow JSON kinds; any other valid type, an int or a double for example, counts as
    // "number", and an invalid variant as "undefined".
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

QBTScriptedAnimation::~QBTScriptedAnimation() = default;

QString QBTScriptedAnimation::pluginHostClassId()
{
    return kQBTAnimationPluginHostClassId;
}

void QBTScriptedAnimation::defineProperties(ZWClassInfo& info)
{
    using T = QBTScriptedAnimation;
    // The property is weak and not copied, so a copy of the animation starts without a graph.
    info.addProperty("appPatch", &T::appPatchObject, &T::setAppPatchObject).weak().notCopied();
}

ZWObjectPtr QBTScriptedAnimation::appPatchObject() const
{
    QBTAppPatch* patch = appPatch();
    // Gives the graph's shared pointer, or null when there is no graph or it is not held by a
    // shared pointer.
    return patch ? patch->weak_from_this().lock() : nullptr;
}

void QBTScriptedAnimation::setAppPatchObject(const ZWObjectPtr& object)
{
    // An object that is not a graph is passed on to the instance as null.
    setAppPatch(dynamic_cast<QBTAppPatch*>(object.get()));
}

bool QBTScriptedAnimation::initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin)
{
    // The holder makes the instance; when that fails, the name is left as it was.
    const auto instance = QBTPluginInstanceHolder::newInstanceOfPlugin(plugin, ZW_METHOD_NAME);
    if (!instance)
        return false;
    m_name = name;
    _setPluginInstance(instance);
    return true;
}

void QBTScriptedAnimation::_setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance)
{
    m_instance.attach(instance);
}

void QBTScriptedAnimation::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    // The name is archived together with the instance by the holder.
    m_instance.encodeWithName(coder, m_name);
}

bool QBTScriptedAnimation::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    // Decoding succeeds whatever the holder finds; only the base class can refuse.
    m_instance.decodeWithName(coder, m_name);
    return true;
}

ZWObjectPtr QBTScriptedAnimation::copyObject() const
{
    auto copy = std::make_shared<QBTScriptedAnimation>();
    copy->m_name = m_name;
    // A copy of an animation without an instance carries only the name.
    if (m_instance)
        copy->_setPluginInstance(m_instance.copiedInstance());
    return copy;
}

void QBTScriptedAnimation::setAppPatch(QBTAppPatch* appPatch)
{
    // Without an instance, the graph is not kept anywhere.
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
    // `failed` is passed but never read, so a missing function and a throw both give the same
    // none.
    const ZWJSValuePtr result = QBTPluginCallScriptFunction(m_instance.get(), function, {reverse}, nullptr, &failed);
    if (!result)
        return std::nullopt;
    QString json;
    // The result goes through JSON, so only values JSON can hold come back; `json` keeps the text
    // for the log below.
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
    // Undefined and null both count as no code; any other value is converted with stringValue().
    if (!result || result->isUndefined() || result->isNull())
        return std::nullopt;
    return result->stringValue();
}

std::optional<QString> QBTScriptedAnimation::initCode(const QString& varName, bool reverse)
{
    // The four code questions differ only in the function name; each passes (varName, reverse).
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
