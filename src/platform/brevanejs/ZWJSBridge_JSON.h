#pragma once

#include "ZWJSBridgeObject.h"

// The global "JSON" of a sandbox: parse(text[, reviver]) and stringify(value[, replacer[, space]]),
// answered by the engine's own JSON, so results and errors are the standard ones.
class ZWJSBridge_JSON : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_JSON, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_JSON)
public:
    explicit ZWJSBridge_JSON(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("JSON"); }
    QString constructorName() const override { return staticConstructorName(); }

    QVariant zwjsCallParse(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallStringify(const ZWJSArguments& arguments, ZWJSContext& context);

protected:

private:
    QVariant forward(const QString& function, const ZWJSArguments& arguments, ZWJSContext& context);
};
