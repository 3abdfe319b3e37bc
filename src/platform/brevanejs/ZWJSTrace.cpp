/*
 * Keeps one process-wide trace sink behind a mutex and hands each trace to it, or writes it to the
 * log while no sink is set.
 */
#include "ZWJSTrace.h"

#include "ZWLog.h"

#include <mutex>

const QString kZWPatchJSTraceNotification = QStringLiteral("ZWPatchJSTraceNotification");
const QString kZWPatchTraceStringKey = QStringLiteral("ZWPatchTraceString");
const QString kZWPatchTraceIsErrorKey = QStringLiteral("ZWPatchTraceIsError");

namespace {

std::mutex gSinkMutex;
ZWJSTraceSink gSink;

} // namespace

ZWJSTraceSink ZWJSSetTraceSink(ZWJSTraceSink sink)
{
    std::lock_guard lock(gSinkMutex);
    ZWJSTraceSink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

void ZWJSPostTrace(ZWObject* object, const QString& text, bool isError)
{
    ZWJSTraceSink sink;
    {
        std::lock_guard lock(gSinkMutex);
        // The sink is copied under the lock and called after the lock is released, so a sink that
        // itself calls ZWJSSetTraceSink does not block on the mutex.
        sink = gSink;
    }
    QVariantMap userInfo{{kZWPatchTraceStringKey, text}};
    if (isError)
        userInfo.insert(kZWPatchTraceIsErrorKey, true);
    if (sink)
        sink(kZWPatchJSTraceNotification, object, userInfo);
    else
        ZWLog(isError ? QStringLiteral("JavaScript error: %@") : QStringLiteral("JavaScript: %@"), text);
}
