/*
 * Runs a script's HTTP request. load checks its arguments and options, then hands the request to
 * one shared network thread, which sends it through a single QNetworkAccessManager and turns the
 * reply into an Outcome. The Outcome is posted to the interpreter's callback queue, so complete
 * runs on the script thread: decideOutcome picks the callback's arguments, and finishLoading then
 * clears the loading flag. That flag is the one piece of state both threads touch, so a mutex
 * guards it; wait drains the callback queue until the flag is cleared. The time-out and the body
 * bound are process-wide atomics that load reads once per request.
 */
#include "ZWJSBridge_HttpClient.h"

#include "ZWCoder.h"
#include "ZWJSCallbackQueue.h"
#include "ZWJSContext.h"
#include "ZWJSConversion.h"
#include "ZWJSErrors.h"
#include "ZWJSInterpreter.h"
#include "ZWJSON.h"
#include "ZWJSValue.h"
#include "ZWJSBridge_ByteBuffer.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNetworkError.h"
#include "ZWPrompter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QThread>
#include <atomic>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_HttpClient, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_HttpClient,
    {"load", &ZWJSBridge_HttpClient::zwjsCallLoad},
    {"wait", &ZWJSBridge_HttpClient::zwjsCallWait},
)

void ZWJSBridge_HttpClient::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("loaded"), &ZWJSBridge_HttpClient::loaded);
    info.addProperty(QStringLiteral("loadedUrl"), &ZWJSBridge_HttpClient::loadedUrlText);
}

// What a request came to, handed from the network thread to the script thread.
struct ZWJSBridge_HttpClient::Outcome {
    // Zero when no HTTP status came back, for example when the connection failed before any
    // answer.
    int status = 0;
    // Left empty whenever connectionError is set.
    QByteArray body;
    std::optional<QString> connectionError; // the failure's description
};

namespace {

// Shared by every client and thread. load reads each value once, so a change affects only requests
// started after it.
std::atomic<qint64> g_transferTimeoutMs{ZWJSBridge_HttpClient::kDefaultTransferTimeout.count()};
std::atomic<qint64> g_maximumBodySize{ZWJSBridge_HttpClient::kDefaultMaximumBodySize};

// The one network thread of the scripts' requests, with its access manager (made there on first use).
class NetworkThread {
public:
    // Built on the first call from whichever thread makes it; the function-local static is
    // constructed once and lives until static destruction at exit.
    static NetworkThread& shared()
    {
        static NetworkThread thread;
        return thread;
    }

    // Runs `work` on the network thread with its access manager.
    void run(std::function<void(QNetworkAccessManager&)> work)
    {
        // Queued to m_worker, which lives on the network thread, so the lambda runs there. The
        // manager is created lazily inside it, so it belongs to that thread, like the replies it
        // makes.
        QMetaObject::invokeMethod(m_worker, [this, work = std::move(work)] {
            if (!m_manager)
                m_manager = new QNetworkAccessManager(m_worker);
            work(*m_manager);
        }, Qt::QueuedConnection);
    }

    ~NetworkThread()
    {
        // Stops the thread's event loop and joins it; the finished signal then deletes the worker,
        // and the manager with it as its child.
        m_thread.quit();
        m_thread.wait();
    }

private:
    NetworkThread()
    {
        m_thread.setObjectName(QStringLiteral("ZWJSBridge_HttpClient network"));
        m_worker = new QObject;
        m_worker->moveToThread(&m_thread);
        // deleteLater on finished removes the worker on its own thread as the loop stops.
        QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.start();
    }

    QThread m_thread;
    QObject* m_worker = nullptr;
    QNetworkAccessManager* m_manager = nullptr; // the worker's child, on the network thread
};

// Script numbers arrive as doubles; integral ones are written as integers, as JSON.stringify does.
QVariant withIntegralNumbers(const QVariant& value)
{
    // Walks lists and maps recursively; values of any other type pass through unchanged.
    switch (value.metaType().id()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // 9007199254740992 is 2^53, up to which every integer is exact in a double. So 3.0 becomes
        // 3, while 2.5, 1e300 and NaN stay doubles.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) <= 9007199254740992.0)
            return qint64(number);
        return value;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& element : list)
            element = withIntegralNumbers(element);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant& element : map)
            element = withIntegralNumbers(element);
        return map;
    }
    default:
        return value;
    }
}

// A failure made here (time-out, size bound) as a connection error.
QString describeOwnFailure(bool timedOut, bool tooLarge)
{
    // The size bound wins when both flags are set; neither flag gives an empty text.
    if (tooLarge)
        return QStringLiteral("The response is larger than %1 bytes.").arg(g_maximumBodySize.load());
    if (timedOut)
        return QStringLiteral("The request timed out.");
    return {};
}

} // namespace

ZWJSBridge_HttpClient::ZWJSBridge_HttpClient(ZWJSContext* context, ZWObject*)
    : ZWJSBridgeObject(context, nullptr)
{
    // Keeps only a weak hold on the context, so a client does not keep its interpreter alive; the
    // owner argument is dropped.
    if (context)
        m_interpreterContext = sharedContext();
}

ZWJSBridge_HttpClient::~ZWJSBridge_HttpClient() = default;

ZWJSInterpreter* ZWJSBridge_HttpClient::jsInterpreter() const
{
    // Null once the context has gone.
    const std::shared_ptr<ZWJSContext> context = m_interpreterContext.lock();
    return context ? context->interpreter() : nullptr;
}

void ZWJSBridge_HttpClient::setJsInterpreter(ZWJSInterpreter* interpreter)
{
    m_interpreterContext = interpreter ? interpreter->sharedContext() : std::shared_ptr<ZWJSContext>();
}

bool ZWJSBridge_HttpClient::isLoading() const
{
    // Locked because finishLoading may clear the flag from the network thread.
    std::lock_guard lock(m_loadMutex);
    return m_loading;
}

std::chrono::milliseconds ZWJSBridge_HttpClient::transferTimeout()
{
    return std::chrono::milliseconds(g_transferTimeoutMs.load());
}

void ZWJSBridge_HttpClient::setTransferTimeout(std::chrono::milliseconds timeout)
{
    g_transferTimeoutMs = timeout.count();
}

qint64 ZWJSBridge_HttpClient::maximumBodySize()
{
    return g_maximumBodySize.load();
}

void ZWJSBridge_HttpClient::setMaximumBodySize(qint64 bytes)
{
    g_maximumBodySize = bytes;
}

QVariant ZWJSBridge_HttpClient::zwjsCallLoad(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // A client makes one request. m_loaded is set only after the request has been handed on, so
    // each early return below leaves the client free to try again.
    if (m_loaded) {
        ZWLog(QStringLiteral("** httpClient.load: URL was already loaded"));
        return {};
    }
    if (arguments.count() < 3) {
        ZWLog(QStringLiteral("** httpClient.load: invalid number of arguments: %ld"), long(arguments.count()));
        return {};
    }
    const QString urlText = arguments.textAt(0);
    // The client's own interpreter is preferred; the calling context's interpreter is the fallback
    // when none is set or it has gone.
    ZWJSInterpreter* interpreter = jsInterpreter();
    if (!interpreter)
        interpreter = context.interpreter();
    // After this check, interpreter is non-null, which the callback queue lookup further down
    // relies on.
    ZWJSValuePtr callback = interpreter ? interpreter->recontextualizeObject(arguments.at(2)) : nullptr;
    if (!callback || !callback->isFunction()) {
        ZWLog(QStringLiteral("** httpClient.load: callback argument must be a function"));
        return {};
    }
    // StrictMode rejects malformed URLs instead of correcting them, and relative URLs have no host
    // to connect to.
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        ZWLog(QStringLiteral("** httpClient.load: invalid URL argument '%@'"), urlText);
        return {};
    }
    // Compared in lowercase, so "HTTPS" passes too.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        ZWLog(QStringLiteral("** httpClient.load: unsupported URL '%@'"), urlText);
        return {};
    }
    // Kept protected until complete has called the callback. From here on load sends the request
    // whatever the options hold.
    callback->setProtected(true);

    // The options, read in order; a failure keeps what was read before it.
    QString encoding;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QVariant options = arguments.at(1);
    // Options that are not already a map are converted by ZWJSConvertKeyedItemsRecursively; only a
    // map is read after that.
    if (options.isValid() && options.metaType().id() != QMetaType::QVariantMap)
        options = ZWJSConvertKeyedItemsRecursively(options);
    if (options.isValid() && !options.isNull()) {
        const auto failed = [](const QString& why) { ZWLog(QStringLiteral("** httpClient.load: error parsing options: %@"), why); };
        if (options.metaType().id() != QMetaType::QVariantMap) {
            failed(QStringLiteral("options are not an object"));
        } else {
            const QVariantMap map = options.toMap();
            if (map.contains(QStringLiteral("encoding"))) {
                // "utf-8" is folded to "utf8", which decideOutcome decodes as UTF-8. Any other
                // non-empty name gives Latin-1 text, and an absent or empty one gives a
                // ByteBuffer.
                encoding = map.value(QStringLiteral("encoding")).toString().toLower();
                if (encoding == QLatin1String("utf-8"))
                    encoding = QStringLiteral("utf8");
            }
            if (map.contains(QStringLiteral("method")))
                method = map.value(QStringLiteral("method")).toString().toUpper().toUtf8();
            if (map.contains(QStringLiteral("headers"))) {
                const QVariant value = map.value(QStringLiteral("headers"));
                if (value.metaType().id() == QMetaType::QVariantMap) {
                    const QVariantMap fields = value.toMap();
                    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                        headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
                } else {
                    ZWLog(QStringLiteral("** httpClient.load: invalid 'headers' object: %@"),
                          QString::fromLatin1(value.metaType().name()));
                }
            }
            if (map.contains(QStringLiteral("body"))) {
                const QVariant value = map.value(QStringLiteral("body"));
                const int type = value.metaType().id();
                if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList) {
                    ZWError error;
                    // Objects and arrays are sent as JSON, with integral doubles turned into
                    // integers first so that {n: 3} is written with the integer 3. A JSON failure
                    // leaves the body empty, and the request still goes out.
                    const QByteArray json = ZWJSON().dataWithObject(withIntegralNumbers(value), &error);
                    if (!error.description.isEmpty())
                        ZWLog(QStringLiteral("** %s: could not write json: %@"), ZW_METHOD_NAME, error.description);
                    else
                        body = json;
                } else if (type == QMetaType::QString) {
                    // Text bodies are sent as their UTF-8 bytes.
                    body = value.toString().toUtf8();
                } else {
                    // Bodies of any other type, numbers among them, are logged and leave the body
                    // empty.
                    failed(QStringLiteral("'body' is neither an object nor a text"));
                }
            }
        }
    }

    {
        // Set before the request is handed on, so a wait right after load already sees a request
        // in flight.
        std::lock_guard lock(m_loadMutex);
        m_loading = true;
    }
    const std::shared_ptr<ZWJSCallbackQueue> queue = interpreter->callbackQueue();
    // Held strongly by the delivery lambda, so the client lives until its callback has run. It is
    // null when no shared_ptr owns the client, and then nothing is delivered.
    std::shared_ptr<ZWJSBridge_HttpClient> self =
        std::static_pointer_cast<ZWJSBridge_HttpClient>(weak_from_this().lock());
    // Read here on the script thread, so the request keeps the bounds that were in force when it
    // started.
    const qint64 timeoutMs = g_transferTimeoutMs.load();
    const qint64 maximumBody = g_maximumBodySize.load();
    // Captures by value, so url, headers, method, body, callback, queue, self, encoding and the
    // bounds are copies owned by the lambda, which runs later on the network thread.
    NetworkThread::shared().run([=](QNetworkAccessManager& manager) {
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        // setTransferTimeout takes an int of milliseconds, so larger values are clamped to
        // 2147483647 ms, about 24.8 days.
        request.setTransferTimeout(int(std::min<qint64>(timeoutMs, std::numeric_limits<int>::max())));
        QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
        // Shared by the progress and finished handlers, which both run on the network thread.
        auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, maximumBody](qint64 received, qint64) {
            // Aborts only the first time the count passes the bound. With a bound of 100, a
            // progress report of 150 aborts the reply, which then finishes with
            // OperationCanceledError.
            if (received > maximumBody && !*tooLarge) {
                *tooLarge = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
            // deleteLater, because the reply is still read in the rest of this handler.
            reply->deleteLater();
            Outcome outcome;
            outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const std::optional<ZWError> transport = ZWNetworkTransportError(*reply);
            // A cancel that the size bound did not cause is taken as the transfer time-out.
            const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError && !*tooLarge;
            // The buffered bytes are checked as well, for a body over the bound whose progress
            // never triggered the abort. The size failure wins over a transport error, and the
            // body is read only when there is neither.
            if (*tooLarge || reply->bytesAvailable() > maximumBody)
                outcome.connectionError = describeOwnFailure(false, true);
            else if (transport)
                outcome.connectionError = timedOut ? describeOwnFailure(true, false) : transport->description;
            else
                outcome.body = reply->readAll();
            // The task for the script thread holds copies of the outcome and callback; complete
            // runs only when a client pointer was captured.
            auto deliver = [self, outcome, callback, encoding] {
                if (self)
                    self->complete(outcome, callback, encoding);
            };
            if (!queue->post(deliver) && self)
                self->finishLoading(); // the interpreter is gone: nothing will call back
        });
    });

    m_loaded = true;
    m_loadedURL = QUrl(urlText, QUrl::StrictMode);
    return {};
}

void ZWJSBridge_HttpClient::complete(const Outcome& outcome, const ZWJSValuePtr& callback, const QString& encoding)
{
    // A connection error means no body was kept, whatever the status.
    const bool received = !outcome.connectionError;
    ZWLog(QStringLiteral("JS http client request completed: status %ld, connectionerr %@, data %p (%ld)"),
          long(outcome.status), outcome.connectionError.value_or(QStringLiteral("(null)")),
          received ? static_cast<const void*>(outcome.body.constData()) : nullptr, long(outcome.body.size()));
    // Uses the callback's own interpreter. Without one, the callback cannot run and only the
    // loading flag is cleared.
    ZWJSInterpreter* interpreter = callback ? callback->interpreter() : nullptr;
    if (!interpreter) {
        finishLoading();
        return;
    }
    // For example, a connection error with status 0 decides 400 without success, and a 404 with a
    // body decides 404, also without success.
    const CallbackOutcome decided = decideOutcome(outcome.status, outcome.body, received, encoding);
    QVariantList arguments;
    if (decided.success) {
        arguments = {ZWNullValue(), decided.status};
        // A success whose text failed to decode has neither text nor bytes, so the callback gets
        // only (null, status).
        if (decided.text)
            arguments.append(*decided.text);
        else if (decided.bytes)
            arguments.append(ZWVariant(std::make_shared<ZWJSBridge_ByteBuffer>(interpreter->context(), nullptr, outcome.body)));
    } else {
        // The first argument is null for an answered request with a failing status. For a
        // connection error it is an Error object, or the plain text when the global Error is
        // missing or construction fails.
        QVariant error = ZWNullValue();
        if (outcome.connectionError) {
            const ZWJSValuePtr constructor = interpreter->globalValue(QStringLiteral("Error"));
            if (!constructor || !constructor->isFunction()) {
                ZWLog(QStringLiteral("** %s: no Error constructor"), ZW_METHOD_NAME);
                error = *outcome.connectionError;
            } else {
                ZWError constructionError;
                if (const ZWJSValuePtr made = interpreter->constructObject(QStringLiteral("Error"), {*outcome.connectionError},
                                                                           &constructionError))
                    error = ZWVariant(made);
                else {
                    ZWLog(QStringLiteral("** %s: could not construct Error: %@"), ZW_METHOD_NAME, constructionError.description);
                    error = *outcome.connectionError;
                }
            }
        }
        arguments = {error, decided.status};
    }

    ZWError callError;
    // Only the first throwing callback of a client is reported; later throws are not shown.
    if (!callback->callWithThis(QVariant(), arguments, &callError) && !m_warnedOfCallbackException) {
        m_warnedOfCallbackException = true;
        QString name = QStringLiteral("Error");
        QString reason = callError.description;
        // Splits "TypeError: x is not a function" into the name "TypeError" and the reason "x is
        // not a function". A prefix containing spaces, or a colon at position 40 or later, keeps
        // the name "Error" and the whole text.
        if (const qsizetype colon = reason.indexOf(QLatin1String(": ")); colon > 0 && colon < 40 &&
                                                                         !reason.left(colon).contains(QLatin1Char(' '))) {
            name = reason.left(colon);
            reason = reason.mid(colon + 2);
        }
        // Posted to the main queue because the warning has to be shown on the main thread.
        ZWMainQueue::async([name, reason] { _warnOfLoadCallbackException(name, reason); });
    }
    // Unprotected only after the call, so the callback stays protected while it runs.
    // finishLoading comes last, so wait returns only after the callback.
    callback->setProtected(false);
    finishLoading();
}

ZWJSBridge_HttpClient::CallbackOutcome ZWJSBridge_HttpClient::decideOutcome(int status, const QByteArray& body,
                                                                          bool received, const QString& encoding)
{
    CallbackOutcome outcome;
    outcome.status = status;
    // Only 200 and 201 count as success; 204 and every redirect status are failures.
    if (!received || (status != 200 && status != 201)) {
        // A failed connection with a status below 300 reports 400: 0 becomes 400, while 503 stays
        // 503.
        if (!received && status < 300)
            outcome.status = 400;
        return outcome;
    }
    outcome.success = true;
    if (encoding.isEmpty()) {
        outcome.bytes = true;
    } else if (encoding == QLatin1String("utf8")) {
        // Decodes the whole body in one stateless pass; an invalid byte leaves the text unset.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(body);
        if (!decoder.hasError())
            outcome.text = std::move(text);
    } else {
        // Latin-1 maps every byte to a character, so this branch always yields text.
        outcome.text = QString::fromLatin1(body);
    }
    return outcome;
}

void ZWJSBridge_HttpClient::finishLoading()
{
    {
        // Cleared under the mutex, since this runs on the network thread when post fails and on
        // the script thread otherwise.
        std::lock_guard lock(m_loadMutex);
        m_loading = false;
    }
    // Waking the queue lets the runQueuedCallbacksUntil in wait re-check its condition; with the
    // context gone there is no queue to wake.
    if (const std::shared_ptr<ZWJSContext> context = m_interpreterContext.lock())
        context->callbackQueue()->wake();
}

QVariant ZWJSBridge_HttpClient::zwjsCallWait(const ZWJSArguments&, ZWJSContext& context)
{
    // Returns at once when no request is in flight or the request has already finished.
    if (!isLoading())
        return {};
    ZWJSInterpreter* interpreter = jsInterpreter();
    if (!interpreter)
        interpreter = context.interpreter();
    // Runs queued callbacks on this thread, the load's delivery among them, until finishLoading
    // clears the flag, so the delivered callback runs inside wait.
    interpreter->runQueuedCallbacksUntil([this] { return !isLoading(); });
    return {};
}

void ZWJSBridge_HttpClient::_warnOfLoadCallbackException(const QString& name, const QString& reason)
{
    const QString description =
        QStringLiteral("Exception during a httpClient.load() call initiated by plugin. Please check the callback defined "
                       "in plugin source code.\n\n(%1, reason: %2)")
            .arg(name, reason);
    ZWPrompter::current()->presentError(ZWError(kZWJSRuntimeErrorDomain, 92400, description));
}
