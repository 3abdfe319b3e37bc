#pragma once

#include "ZWJSBridgeObject.h"

#include <QVariantMap>

class QBTAppPatch;

// The "Global" member of the global "Gorvane" during every call into a plug-in instance's script: the
// backend configuration entries it was made with (texts and numbers only) as its own script
// properties, and "setProperty(key, value)", which changes the property at once and stores the value
// in the backend configuration store.
class ZWJSBridge_Gorvane : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_Gorvane, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_Gorvane)
public:
    explicit ZWJSBridge_Gorvane(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    // The object in `context` with the entries of `confDict` whose values are texts or numbers; `patch`
    // is the project whose configuration takes the values set when no store is installed.
    static std::shared_ptr<ZWJSBridge_Gorvane> create(ZWJSContext* context, ZWObject* owner, const QVariantMap& confDict,
                                                      QBTAppPatch* patch);

    static QString staticConstructorName() { return QStringLiteral("<Gorvane>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    QVariant zwjsCallSetProperty(const ZWJSArguments& arguments, ZWJSContext& context);

    // Whether a configuration value may reach scripts: a text or a number.
    static bool isScriptConfigurationValue(const QVariant& value);

private:
    QBTAppPatch* m_patch = nullptr;
};
