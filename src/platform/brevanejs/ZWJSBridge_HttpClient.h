#pragma once

#include "ZWJSBridgeObject.h"

#include <QUrl>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class ZWJSContext;
class ZWJSInterpreter;

// "HttpClient": one HTTP request made by a script.
//
//   var client = new HttpClient();
//   client.load(url, {encoding: "utf8", method: "POST", headers: {...}, body: {...}},
//               function(error, status, body) { ... });
//   client.wait();      // returns once the callback has run
//   client.loaded       // true once a request was started (never reset)
//   client.loadedUrl    // the URL's text, "" before
//
// One request per client. Requests go out through one QNetworkAccessManager on a network thread of
// its own; only http and https URLs are loaded, a request ends after the transfer time-out (60 s) and a
// body above the size bound (64 MiB) fails; both failures reach the callback as a connection error.
// The callback never runs on the network thread: it is posted to the interpreter's callback queue and
// runs on the script thread, from the event loop or inside "wait", which drains that queue until the
// request is over. The callback is protected from collection until it has run.
//
// Outcomes: (null, status, body) for 200 or 201; otherwise (error or null, status), where the status
// is 400 when the connection failed below 300. The body is text when the options name an encoding
// ("utf8"/"utf-8": UTF-8, any other: Latin-1; bytes that do not decode leave it out), else a
// ByteBuffer. A callback that throws is reported once per client through the prompter (error
// "ZWJSRuntime" 92400, on the main thread).
class ZWJSBridge_HttpClient : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_HttpClient, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_HttpClient)
public:
    // The client's interpreter is the context's (owner ignored: a client has no owner).
    explicit ZWJSBridge_HttpClient(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_HttpClient() override;

    static QString staticConstructorName() { return QStringLiteral("HttpClient"); }
    QString constructorName() const override { return staticConstructorName(); }

    ZWJSInterpreter* jsInterpreter() const;
    void setJsInterpreter(ZWJSInterpreter* interpreter);

    bool loaded() const { return m_loaded; }
    bool isLoading() const;
    QUrl loadedURL() const { return m_loadedURL; }
    QString loadedUrlText() const { return m_loadedURL.isEmpty() ? QString() : m_loadedURL.toString(); }

    QVariant zwjsCallLoad(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWait(const ZWJSArguments& arguments, ZWJSContext& context);

    // What the callback gets for an answer: `received` is false after a connection error. A success
    // (received, 200 or 201) carries the body as text (with an encoding; none when the bytes do not
    // decode) or as bytes; otherwise the status stands in for the body, 400 in place of a status
    // below 300 when nothing was received. Pure: the server's answer is decided here.
    struct CallbackOutcome {
        bool success = false;
        int status = 0;
        std::optional<QString> text;
        bool bytes = false;
    };
    static CallbackOutcome decideOutcome(int status, const QByteArray& body, bool received, const QString& encoding);

    // Shows the user an exception raised in a load callback. Main thread.
    static void _warnOfLoadCallbackException(const QString& name, const QString& reason);

    // Bounds of every request (tests shorten them).
    static std::chrono::milliseconds transferTimeout();
    static void setTransferTimeout(std::chrono::milliseconds timeout);
    static qint64 maximumBodySize();
    static void setMaximumBodySize(qint64 bytes);
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{60000};
    static constexpr qint64 kDefaultMaximumBodySize = qint64(64) << 20;

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    struct Outcome;
    void complete(const Outcome& outcome, const ZWJSValuePtr& callback, const QString& encoding);
    void finishLoading();

    bool m_loaded = false;
    bool m_loading = false; // guarded by m_loadMutex
    mutable std::mutex m_loadMutex;
    QUrl m_loadedURL;
    std::weak_ptr<ZWJSContext> m_interpreterContext;
    bool m_warnedOfCallbackException = false;
};
