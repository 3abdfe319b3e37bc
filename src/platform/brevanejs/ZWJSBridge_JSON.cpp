/*
 * Forwards the sandbox's JSON.parse and JSON.stringify to the engine's built-in JSON object,
 * calling the named function with the script's arguments and that object as this.
 */
#include "ZWJSBridge_JSON.h"

#include "ZWJSContext.h"

#include <QJSEngine>

ZW_DEFINE_CLASS(ZWJSBridge_JSON, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_JSON,
    {"parse", &ZWJSBridge_JSON::zwjsCallParse},
    {"stringify", &ZWJSBridge_JSON::zwjsCallStringify},
)

ZWJSBridge_JSON::ZWJSBridge_JSON(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

QVariant ZWJSBridge_JSON::forward(const QString& function, const ZWJSArguments& arguments, ZWJSContext& context)
{
    const QJSValue json = context.builtinJSON();
    const QJSValue result = context.call(json.property(function), arguments.jsValues(), json);
    // An engine error is caught and thrown back into the calling script, so, for example,
    // malformed text raises the engine's own SyntaxError there.
    if (context.engine()->hasError()) {
        context.throwValue(context.engine()->catchError());
        return {};
    }
    return QVariant::fromValue(result);
}

QVariant ZWJSBridge_JSON::zwjsCallParse(const ZWJSArguments& arguments, ZWJSContext& context)
{
    return forward(QStringLiteral("parse"), arguments, context);
}

QVariant ZWJSBridge_JSON::zwjsCallStringify(const ZWJSArguments& arguments, ZWJSContext& context)
{
    return forward(QStringLiteral("stringify"), arguments, context);
}
