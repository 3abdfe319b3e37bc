/*
 * The backend bridge object. `create` copies the text and number entries of the configuration map
 * into the script object as properties. The script's `setProperty` both sets a property on that
 * script object and stores the value in `QBTGorvaneStore` for the graph given at creation.
 */
#include "ZWJSBridge_Gorvane.h"

#include "QBTGorvaneStore.h"
#include "ZWJSContext.h"
#include "ZWVariantKinds.h"

#include <QJSValue>

ZW_DEFINE_CLASS(ZWJSBridge_Gorvane, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_Gorvane,
    {"setProperty", &ZWJSBridge_Gorvane::zwjsCallSetProperty},
)

ZWJSBridge_Gorvane::ZWJSBridge_Gorvane(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

bool ZWJSBridge_Gorvane::isScriptConfigurationValue(const QVariant& value)
{
    // Only texts and numbers pass; a map entry, for example, is not copied to the script object.
    return value.typeId() == QMetaType::QString || ZWVariantIsNumber(value);
}

std::shared_ptr<ZWJSBridge_Gorvane> ZWJSBridge_Gorvane::create(ZWJSContext* context, ZWObject* owner,
                                                               const QVariantMap& confDict, QBTAppPatch* patch)
{
    auto object = std::make_shared<ZWJSBridge_Gorvane>(context, owner);
    object->m_patch = patch;
    QJSValue scriptObject = object->scriptObject();
    // Without a context or a script object, the object is returned without any configuration
    // properties.
    if (context && scriptObject.isObject()) {
        for (auto it = confDict.cbegin(); it != confDict.cend(); ++it) {
            if (isScriptConfigurationValue(it.value()))
                scriptObject.setProperty(it.key(), context->toScript(it.value()));
        }
    }
    return object;
}

bool ZWJSBridge_Gorvane::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("the backend object is made by the application"));
    return false;
}

QVariant ZWJSBridge_Gorvane::zwjsCallSetProperty(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Fewer than two arguments throw and store nothing; arguments after the second are ignored.
    if (arguments.count() < 2) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("setProperty() needs a key and a value"));
        return {};
    }
    const QString key = arguments.textAt(0);
    QVariant value = arguments.at(1);
    // A text argument is stored as a `QString`, while the script property gets the original script
    // value.
    if (arguments.isStringAt(1))
        value = arguments.textAt(1);
    QJSValue scriptObject = this->scriptObject();
    if (scriptObject.isObject())
        scriptObject.setProperty(key, arguments.jsValueAt(1));
    // The store runs even when the script object could not take the property.
    QBTGorvaneStore::storeProperty(m_patch, value, key);
    return {};
}
