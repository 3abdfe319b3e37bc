/*
 * Delivers a script reader's result to the load delegate exactly once. The callback, handOverError
 * and the time-out timer all end in handOver, whose atomic flag lets only the first caller
 * through. handOver converts the rows where it was called, then queues a main-queue block that
 * stops the timer, takes the delegate out of the proxy, calls it with the owner cast to
 * QBTDataSheetWebService, and posts the finished notification. That block holds a strong reference
 * to the proxy until it runs, while the timer holds only a weak one.
 */
#include "ZWJSBridge_ScriptedWebService.h"

#include "QBTDataSheetWebService.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSON.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"

#include <QTimer>
#include <nlohmann/json.hpp>

ZW_DEFINE_CLASS(ZWJSBridge_ScriptedWebService, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_ScriptedWebService,
    {"readDataCallback", &ZWJSBridge_ScriptedWebService::zwjsCallReadDataCallback},
)

const QString ZWJSBridge_ScriptedWebService::kErrorDomain = QStringLiteral("JSErrorDomain");

ZWJSBridge_ScriptedWebService::ZWJSBridge_ScriptedWebService(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridgeObject(context, owner)
{
}

ZWJSBridge_ScriptedWebService::~ZWJSBridge_ScriptedWebService()
{
    // The timer is created without a QObject parent, so the proxy deletes it; QPointer reads null
    // if it was already destroyed, and deleting null does nothing.
    delete m_timer.data();
}

void ZWJSBridge_ScriptedWebService::setDelegate(std::shared_ptr<QBTDataSheetLoadDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

std::optional<ZWError> ZWJSBridge_ScriptedWebService::errorForScriptValue(const QJSValue& value)
{
    // Only these three values count as "no error"; true, 0 or an empty string each become errors,
    // for example true gives the description "true".
    if (value.isNull() || value.isUndefined() || (value.isBool() && !value.toBool()))
        return std::nullopt;
    QString description;
    if (value.isObject()) {
        const QJSValue message = value.property(QStringLiteral("message"));
        if (message.isString())
            description = message.toString();
    }
    if (description.isEmpty())
        description = value.toString();
    return ZWError(kErrorDomain, 1, description);
}

std::optional<QBTSheetRows> ZWJSBridge_ScriptedWebService::rowsFromScriptValue(const ZWJSValuePtr& value,
                                                                               ZWJSContext& context) const
{
    if (!value || !value->isArray())
        return std::nullopt;
    ZWJSInterpreter* interpreter = context.interpreter();
    if (!interpreter)
        return std::nullopt;
    // The script's own serialisation keeps each row object's property order.
    ZWError error;
    // The array is passed as `this` and serialised by the script engine itself, because its
    // JSON.stringify writes each object's properties in their script order.
    const ZWJSValuePtr text = interpreter->evaluateScript(QStringLiteral("JSON.stringify(this)"), ZWVariant(value), &error);
    if (!text || !text->isString()) {
        ZWLog(QStringLiteral("** %s: rows could not be serialised: %@"), ZW_METHOD_NAME, error.description);
        return std::nullopt;
    }
    // Parsing into ordered_json carries that property order on into the row records.
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(text->stringValue().toUtf8());
    if (!json || !json->is_array())
        return std::nullopt;
    return QBTSheetRowData::parseRowDataFromJSONObject(*json);
}

QVariant ZWJSBridge_ScriptedWebService::zwjsCallReadDataCallback(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // An early check skips converting rows that would be refused; handOver checks again because
    // another hand-over can win between here and there.
    if (m_handedOver.load()) {
        ZWLog(QStringLiteral("** %s: read data callback called again after its result was handed over; ignored"),
              ZW_METHOD_NAME);
        return {};
    }
    // A callback called with no arguments hands over neither an error nor rows.
    const std::optional<ZWError> error = arguments.count() > 0 ? errorForScriptValue(arguments.jsValueAt(0)) : std::nullopt;
    const std::optional<QBTSheetRows> rows =
        arguments.count() > 1 ? rowsFromScriptValue(arguments.valueAt(1), context) : std::nullopt;
    if (!handOver(error, rows))
        ZWLog(QStringLiteral("** %s: read data callback called again after its result was handed over; ignored"),
              ZW_METHOD_NAME);
    return {};
}

void ZWJSBridge_ScriptedWebService::handOverError(const ZWError& error)
{
    if (!handOver(error, std::nullopt))
        ZWLog(QStringLiteral("** %s: result already handed over; error not reported: %@"), ZW_METHOD_NAME,
              error.description);
}

void ZWJSBridge_ScriptedWebService::startTimeout(std::chrono::milliseconds timeout)
{
    // Once a result is handed over, no timer is started.
    if (m_handedOver.load())
        return;
    // A second call replaces the earlier timer, so only the latest time-out can fire.
    delete m_timer.data();
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    m_timer = timer;
    // A weak reference lets the proxy be destroyed while the timer is pending; the lambda then
    // does nothing.
    std::weak_ptr<ZWJSBridge_ScriptedWebService> weak = sharedAs<ZWJSBridge_ScriptedWebService>();
    // The timer is the connection's context object, so the connection ends when the timer is
    // deleted.
    QObject::connect(timer, &QTimer::timeout, timer, [weak, timeout] {
        if (auto proxy = weak.lock()) {
            // The message gives seconds from milliseconds, for example 2500 ms reads as 2.5
            // seconds; the log line only follows a hand-over this time-out won.
            if (proxy->handOver(ZWError(kErrorDomain, 2,
                                        QStringLiteral("The web service did not answer within %1 seconds.")
                                            .arg(double(timeout.count()) / 1000.0)),
                                std::nullopt))
                ZWLog(QStringLiteral("** web service read: no answer within %@ ms"), QString::number(timeout.count()));
        }
    });
    timer->start(timeout);
}

bool ZWJSBridge_ScriptedWebService::handOver(std::optional<ZWError> error, std::optional<QBTSheetRows> rows)
{
    // exchange sets the flag and returns its earlier value in one atomic step, so among concurrent
    // callers exactly one sees false and goes on.
    if (m_handedOver.exchange(true))
        return false;
    // The captured shared pointer keeps the proxy alive until the queued block has run.
    std::shared_ptr<ZWJSBridge_ScriptedWebService> self = sharedAs<ZWJSBridge_ScriptedWebService>();
    ZWMainQueue::async([self, error = std::move(error), rows = std::move(rows)] {
        // Stopping the timer keeps it from firing later; if it fired anyway, its handOver would be
        // refused.
        if (self->m_timer)
            self->m_timer->stop();
        // Moving the delegate out releases the proxy's reference, so it is let go once this call
        // returns.
        std::shared_ptr<QBTDataSheetLoadDelegate> delegate = std::move(self->m_delegate);
        auto* service = dynamic_cast<QBTDataSheetWebService*>(self->owner());
        if (delegate && service)
            delegate->scriptedWebServiceDidReadDataSheet(*service, error, rows);
        else
            ZWLog(QStringLiteral("** %s: no delegate or service for the result"), ZW_METHOD_NAME);
        // The notification is posted whether or not a delegate was reached.
        ZWNotificationCenter::defaultCenter().post(kQBTScriptedWebServiceBridgeFinishedReadDataCallbackNotification,
                                                   ZWObjectRef(self.get()));
    });
    return true;
}
