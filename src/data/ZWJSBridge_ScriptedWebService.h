#pragma once

#include "QBTSheetRowData.h"
#include "ZWError.h"
#include "ZWJSBridgeObject.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QBTDataSheetLoadDelegate;
class QTimer;

// Posted on the main thread once a web-service proxy has handed its result to its delegate; the object
// is the proxy, no user info.
inline const QString kQBTScriptedWebServiceBridgeFinishedReadDataCallbackNotification =
    QStringLiteral("QBTScriptedWebServiceBridgeFinishedReadDataCallbackNotification");

// "<ScriptedWebServiceProxy>": what a web-service plug-in's reader calls back with the rows of one
// design-time load, through "readDataCallback(err, rows)". The owner is the web-service block.
//
// The first hand-over counts: a call of the callback, an error thrown by the reader before it called
// back, or the time-out. Later ones are ignored with a log line. The hand-over converts the rows on the
// calling thread and queues, on the main queue, the delegate call and then the finished notification.
// The delegate is let go once it has been called.
//
// An error value that is not null, undefined or false is an error ("JSErrorDomain" 1): its description
// is its "message" when that is a non-empty text, else the value's text form. Rows are an array of row
// objects; each object's properties keep their order. Anything else gives no rows.
class ZWJSBridge_ScriptedWebService : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_ScriptedWebService, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_ScriptedWebService)
public:
    explicit ZWJSBridge_ScriptedWebService(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_ScriptedWebService() override;

    static QString staticConstructorName() { return QStringLiteral("<ScriptedWebServiceProxy>"); }
    QString constructorName() const override { return staticConstructorName(); }

    void setDelegate(std::shared_ptr<QBTDataSheetLoadDelegate> delegate);
    bool hasHandedOver() const { return m_handedOver.load(); }

    QVariant zwjsCallReadDataCallback(const ZWJSArguments& arguments, ZWJSContext& context);

    // Hands an error over in place of the script's answer (a reader that threw). Main thread.
    void handOverError(const ZWError& error);
    // Hands over the time-out error ("JSErrorDomain" 2) if nothing came within `timeout`. Main thread.
    void startTimeout(std::chrono::milliseconds timeout);

    // The error a callback's error value stands for; none for null, undefined and false.
    static std::optional<ZWError> errorForScriptValue(const QJSValue& value);

    static const QString kErrorDomain; // "JSErrorDomain"

private:
    // Answers false when a hand-over already happened.
    bool handOver(std::optional<ZWError> error, std::optional<QBTSheetRows> rows);
    std::optional<QBTSheetRows> rowsFromScriptValue(const ZWJSValuePtr& value, ZWJSContext& context) const;

    std::shared_ptr<QBTDataSheetLoadDelegate> m_delegate;
    std::atomic<bool> m_handedOver{false};
    QPointer<QTimer> m_timer;
};
