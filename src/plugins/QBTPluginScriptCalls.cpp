/*
 * Helpers that reach a plug-in instance's script object in its graph context. One reads a property
 * of the object, one calls a function found there with the object as `this`, and one turns an
 * answer into text. The call helper finds its function through the property helper, so both give
 * none when there is no instance, no graph or no script object.
 */
#include "QBTPluginScriptCalls.h"

#include "QBTAppPatch.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWJSValue.h"

std::shared_ptr<ZWJSValue> QBTPluginScriptProperty(QBTScriptedPluginInstanceContainer* instance, const QString& key)
{
    if (!instance || !instance->appPatch())
        return nullptr;
    const ZWJSValuePtr object = instance->jsBridgeInAppPatchContext();
    return object && object->isObject() ? object->propertyForKey(key) : nullptr;
}

std::shared_ptr<ZWJSValue> QBTPluginCallScriptFunction(QBTScriptedPluginInstanceContainer* instance,
                                                       const QString& name, const QVariantList& arguments,
                                                       ZWError* error, bool* failed)
{
    if (failed)
        *failed = false;
    const ZWJSValuePtr function = QBTPluginScriptProperty(instance, name);
    if (!function || !function->isFunction())
        return nullptr;
    // The guard is built only once the function is known to exist, and it lives until the call
    // returns, so the call runs between the instance's enter and exit.
    QBTScriptedPluginInstanceContainer::JSCall call(*instance, name);
    ZWError callError;
    ZWJSValuePtr result = function->callWithThis(ZWVariant(instance->jsBridgeInAppPatchContext()), arguments, &callError);
    // A null result is taken as a throw. Only then are `failed` and `error` written; when the call
    // succeeds, `error` is left untouched.
    if (!result) {
        if (failed)
            *failed = true;
        if (error)
            *error = callError;
    }
    return result;
}

QString QBTPluginScriptText(const std::shared_ptr<ZWJSValue>& value)
{
    if (!value || value->isUndefined() || value->isNull())
        return QString();
    return value->stringValue();
}
