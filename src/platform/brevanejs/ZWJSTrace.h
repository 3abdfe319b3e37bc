#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class ZWObject;

// Script trace output (console and print lines, script errors) travels as the notification
// kZWPatchJSTraceNotification with the text under kZWPatchTraceStringKey and, for errors,
// kZWPatchTraceIsErrorKey → true.
extern const QString kZWPatchJSTraceNotification; // "ZWPatchJSTraceNotification"
extern const QString kZWPatchTraceStringKey;      // "ZWPatchTraceString"
extern const QString kZWPatchTraceIsErrorKey;     // "ZWPatchTraceIsError"

// Receives every trace that no owner takes: the notification's name, object and user info. The
// application routes it to its notification centre; until a sink is set, traces are logged.
using ZWJSTraceSink = std::function<void(const QString& name, ZWObject* object, const QVariantMap& userInfo)>;

// Replaces the sink (an empty function restores the logging one). Answers the previous sink.
ZWJSTraceSink ZWJSSetTraceSink(ZWJSTraceSink sink);
// Hands one trace to the sink, on the calling thread.
void ZWJSPostTrace(ZWObject* object, const QString& text, bool isError);
