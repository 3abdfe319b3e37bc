/*
 * Scripts reach the host through this system object. Every logging name maps to one of two host
 * calls, which turn all the arguments into a single line and route it through printTraceString;
 * alert and loadData also go to the owner. Routing first tries the owner as a
 * ZWJSSystemBridgeOwner and otherwise falls back to the trace sink or the log. The host identifier
 * is one process-wide string behind a mutex, so any thread may set it while scripts read it
 * through the hostID property.
 */
#include "ZWJSBridge_System.h"

#include "ZWJSBridge_ByteBuffer.h"
#include "ZWJSContext.h"
#include "ZWJSSystemBridgeOwner.h"
#include "ZWJSTrace.h"
#include "ZWLog.h"

#include <QJSEngine>
#include <QMutex>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_System, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_System,
    {"log", &ZWJSBridge_System::zwjsCallLog},
    {"info", &ZWJSBridge_System::zwjsCallLog},
    {"warn", &ZWJSBridge_System::zwjsCallLog},
    {"debug", &ZWJSBridge_System::zwjsCallLog},
    {"print", &ZWJSBridge_System::zwjsCallLog},
    {"error", &ZWJSBridge_System::zwjsCallError},
    {"alert", &ZWJSBridge_System::zwjsCallAlert},
    {"loadData", &ZWJSBridge_System::zwjsCallLoadData},
)

namespace {

// Guards gHostID, which setHostID and hostID may reach from different threads.
QMutex gHostIDMutex;
QString gHostID;

} // namespace

void ZWJSBridge_System::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("hostID"), &ZWJSBridge_System::scriptHostID);
}

ZWJSBridge_System::ZWJSBridge_System(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner) {}

void ZWJSBridge_System::setHostID(const QString& identifier)
{
    QMutexLocker lock(&gHostIDMutex);
    gHostID = identifier;
}

QString ZWJSBridge_System::hostID()
{
    QMutexLocker lock(&gHostIDMutex);
    return gHostID;
}

void ZWJSBridge_System::printTraceString(const QString& text, bool isError)
{
    if (auto* owner = dynamic_cast<ZWJSSystemBridgeOwner*>(this->owner())) {
        if (isError)
            owner->jsSystemCallPrintErrorString(this, text);
        else
            owner->jsSystemCallPrintTraceString(this, text);
        return;
    }
    // With no owner, the system object itself is named as the trace's source.
    ZWJSPostTrace(this->owner() ? this->owner() : this, text, isError);
}

QString ZWJSBridge_System::lineFromArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    QStringList parts;
    const QJSValue stringify = context.builtinJSON().property(QStringLiteral("stringify"));
    for (const QJSValue& value : arguments.jsValues()) {
        // Only plain objects and arrays take the JSON route; functions, errors, dates and host
        // objects go to textOf and give their String() text. For example, log('n', {a: 1}) gives
        // the line n {"a":1}.
        if (value.isObject() && !value.isCallable() && !value.isError() && !value.isDate() &&
            !context.bridgeObjectOf(value)) {
            const QJSValue json = context.call(stringify, {value}, context.builtinJSON());
            if (context.engine()->hasError())
                context.engine()->catchError(); // cycles and the like: fall back to the plain text
            else if (json.isString()) {
                parts.append(json.toString());
                continue;
            }
        }
        parts.append(context.textOf(value));
    }
    return parts.join(QLatin1Char(' '));
}

QVariant ZWJSBridge_System::zwjsCallLog(const ZWJSArguments& arguments, ZWJSContext& context)
{
    printTraceString(lineFromArguments(arguments, context));
    return {};
}

QVariant ZWJSBridge_System::zwjsCallError(const ZWJSArguments& arguments, ZWJSContext& context)
{
    printTraceString(lineFromArguments(arguments, context), true);
    return {};
}

QVariant ZWJSBridge_System::zwjsCallAlert(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Null and undefined both show as (Null) rather than as their String() text.
    const QString text = arguments.isNullOrUndefinedAt(0) ? QStringLiteral("(Null)") : arguments.textAt(0);
    if (auto* owner = dynamic_cast<ZWJSSystemBridgeOwner*>(this->owner()))
        owner->jsSystemCallShowAlertWithString(this, text);
    else
        ZWLog(QStringLiteral("Script says: %@"), text);
    return {};
}

QVariant ZWJSBridge_System::zwjsCallLoadData(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Rejects a non-string, an empty path or a path containing a NUL character before the owner
    // sees it. The TypeError is only recorded here and is thrown to the script when the host call
    // returns.
    if (!arguments.isStringAt(0) || arguments.textAt(0).isEmpty() || arguments.textAt(0).contains(QChar(0))) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("loadData() takes the path of a file"));
        return {};
    }
    auto* owner = dynamic_cast<ZWJSSystemBridgeOwner*>(this->owner());
    if (!owner) {
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("loadData(): files cannot be read here"));
        return {};
    }
    ZWError error;
    // The owner answers no value to refuse or to fail. Its error description, when it gives one,
    // becomes the script's error message.
    const std::optional<QByteArray> data = owner->jsSystemCallShouldLoadDataFromPath(this, arguments.textAt(0), &error);
    if (!data) {
        context.throwError(ZWJSErrorKind::Error,
                           error.description.isEmpty() ? QStringLiteral("loadData(): the file could not be read")
                                                       : error.description);
        return {};
    }
    // The buffer is made for the calling context and has no owner.
    return ZWVariant(std::make_shared<ZWJSBridge_ByteBuffer>(&context, nullptr, *data));
}
