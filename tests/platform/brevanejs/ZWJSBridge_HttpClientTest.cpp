/*
 * Tests the HttpClient script class against a local test server. The script template creates a
 * client, calls load with a callback, waits, and returns a JSON summary of the callback's
 * arguments; each test compares that summary, and the request the server recorded, with what it
 * expects. The fixture loads the class into a fresh interpreter for every test, and TearDown
 * restores the class-wide timeout and body-size limit, because those setters are static and would
 * otherwise carry over into later tests.
 */
#include "PlinthHttpTestServer.h"
#include "ZWBatchPrompter.h"
#include "ZWJSBridge_HttpClient.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <QTcpServer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// Runs a script that loads `url` with `options` (script text), waits, and answers what the callback
// got: the number of arguments, the kind of error, the status and the body (text, or "bytes:" and
// Base64 for a byte buffer).
const char* const kLoadAndWait = R"(
(function() {
  var out = 'no callback';
  var c = new HttpClient();
  c.load(URL, OPTIONS, function(e, s, b) {
    out = [arguments.length, e === null ? null : (e instanceof Error ? 'Error' : typeof e), s,
           b === undefined ? null : (typeof b == 'string' ? b : 'bytes:' + b.toBase64())];
  });
  c.wait();
  return JSON.stringify(out);
})()
)";

QString run(ZWJSInterpreter& interpreter, const QString& script)
{
    ZWError error;
    const ZWJSValuePtr value = interpreter.evaluateScript(script, &error);
    // A script failure comes back as text starting with "failed: ", so it shows up as a readable
    // mismatch rather than a null dereference.
    return value ? value->stringValue() : QStringLiteral("failed: ") + error.description;
}

QString loadAndWait(ZWJSInterpreter& interpreter, const QString& url, const QString& options)
{
    QString script = QString::fromUtf8(kLoadAndWait);
    // The URL placeholder becomes a quoted string literal, while OPTIONS is inserted as raw script
    // text, so a case can pass null or any object literal.
    script.replace(QStringLiteral("URL"), QLatin1Char('\'') + url + QLatin1Char('\''));
    script.replace(QStringLiteral("OPTIONS"), options);
    return run(interpreter, script);
}

// A port on the loopback address where nothing listens.
quint16 refusingPort()
{
    QTcpServer server;
    // Binds a free loopback port and then closes it, so a later connection there is refused.
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        interpreter = ZWJSInterpreter::create();
        interpreter->loadBridgeClass<ZWJSBridge_HttpClient>();
    }
    void TearDown() override
    {
        // Both limits are static, so every test is restored to the defaults whatever it changed.
        ZWJSBridge_HttpClient::setTransferTimeout(ZWJSBridge_HttpClient::kDefaultTransferTimeout);
        ZWJSBridge_HttpClient::setMaximumBodySize(ZWJSBridge_HttpClient::kDefaultMaximumBodySize);
        interpreter->clearAllState();
    }

    std::shared_ptr<ZWJSInterpreter> interpreter;
};

} // namespace

TEST_F(HttpClientTest, OutcomesAndRequestsAsTheScriptSentThem)
{
    PlinthHttpTestServer server;
    const QString url = server.baseURL() + QStringLiteral("/items?id=7");
    struct Case {
        const char* what;
        PlinthHttpTestServer::Reply reply;
        QString options;
        QString expected;
        // Defaults for a plain case: a GET with no body, no headers to check and nothing extra
        // expected in the log.
        QByteArray method = "GET";
        QByteArray body = {};
        QList<std::pair<QByteArray, QByteArray>> headers = {};
        const char* logged = nullptr;
    };
    // Decoded text bodies give three callback arguments; invalid UTF-8, 204 and 404 give only two.
    // Without an encoding the body is a byte buffer. Header names are checked in lower case and
    // the number 5 is sent as "5". A number body logs a parse error and the request still goes out
    // with an empty body.
    const Case cases[] = {
        {"UTF-8 in capitals", PlinthHttpTestServer::answer(200, "h\xc3\xa9"), QStringLiteral("{encoding: 'UTF-8'}"),
         QStringLiteral("[3,null,200,\"h\u00e9\"]")},
        {"Latin-1", PlinthHttpTestServer::answer(201, "h\xe9"), QStringLiteral("{encoding: 'latin1'}"),
         QStringLiteral("[3,null,201,\"h\u00e9\"]")},
        {"no encoding: bytes", PlinthHttpTestServer::answer(200, QByteArray("\xff\x00" "a", 3)), QStringLiteral("null"),
         QStringLiteral("[3,null,200,\"bytes:/wBh\"]")},
        {"invalid UTF-8 leaves the body out", PlinthHttpTestServer::answer(200, "a\xff"), QStringLiteral("{encoding: 'utf8'}"),
         QStringLiteral("[2,null,200,null]")},
        {"method, headers and a JSON body", PlinthHttpTestServer::answer(200, "ok"),
         QStringLiteral("{method: 'put', headers: {'X-Token': 'abc', 'X-Count': 5}, body: {a: [1, 'x'], b: {c: null}}}"),
         QStringLiteral("[3,null,200,\"bytes:b2s=\"]"), "PUT", "{\"a\":[1,\"x\"],\"b\":{\"c\":null}}",
         {{"x-token", "abc"}, {"x-count", "5"}}},
        {"a text body as UTF-8", PlinthHttpTestServer::answer(200, "ok"), QStringLiteral("{method: 'post', body: 'h\u00e9'}"),
         QStringLiteral("[3,null,200,\"bytes:b2s=\"]"), "POST", "h\xc3\xa9"},
        {"a number body keeps what was read", PlinthHttpTestServer::answer(200, "ok"),
         QStringLiteral("{method: 'delete', headers: {'X-A': '1'}, body: 5}"), QStringLiteral("[3,null,200,\"bytes:b2s=\"]"),
         "DELETE", "", {{"x-a", "1"}}, "** httpClient.load: error parsing options:"},
        {"204 without a body", PlinthHttpTestServer::answer(204, ""), QStringLiteral("{encoding: 'utf8'}"),
         QStringLiteral("[2,null,204,null]")},
        {"404 with a body", PlinthHttpTestServer::answer(404, "missing"), QStringLiteral("{encoding: 'utf8'}"),
         QStringLiteral("[2,null,404,null]")},
    };
    for (const Case& c : cases) {
        server.enqueue(c.reply);
        // A fresh capture for each case, so log checks see only that case's messages.
        ZWLogCapture log;
        EXPECT_EQ(loadAndWait(*interpreter, url, c.options).toStdString(), c.expected.toStdString()) << c.what;
        ASSERT_FALSE(server.requests().isEmpty()) << c.what;
        // The last recorded request is the one this case made.
        const PlinthHttpRequest request = server.requests().last();
        EXPECT_EQ(request.method, c.method) << c.what;
        // The path excludes the "?id=7" query.
        EXPECT_EQ(request.path, "/items") << c.what;
        EXPECT_EQ(request.body, c.body) << c.what;
        for (const auto& [name, value] : c.headers)
            EXPECT_EQ(request.header(name), value) << c.what << " " << name.constData();
        if (c.logged) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << c.what;
        }
        // Every case, whatever its status, logs a completed request.
        EXPECT_TRUE(log.contains(QStringLiteral("JS http client request completed: status"))) << c.what;
    }
}

TEST_F(HttpClientTest, ConnectionFailuresGiveAnErrorAnd400AndWaitReturns)
{
    PlinthHttpTestServer server;
    // A 500 ms timeout lets the silent server fail quickly, and the 1024-byte limit is below the
    // 2048-byte reply of the last case.
    ZWJSBridge_HttpClient::setTransferTimeout(std::chrono::milliseconds(500));
    ZWJSBridge_HttpClient::setMaximumBodySize(1024);
    const std::pair<const char*, std::function<QString()>> cases[] = {
        {"refused", [&] { return QStringLiteral("http://127.0.0.1:%1/").arg(refusingPort()); }},
        {"never answers", [&] { server.enqueue(PlinthHttpTestServer::silent()); return server.baseURL(); }},
        {"over the size bound", [&] { server.enqueue(PlinthHttpTestServer::answer(200, QByteArray(2048, 'x'))); return server.baseURL(); }},
    };
    // Refusal, timeout and an oversized body all report an Error object with status 400 and no
    // body, and wait returns.
    for (const auto& [what, url] : cases)
        EXPECT_EQ(loadAndWait(*interpreter, url(), QStringLiteral("{encoding: 'utf8'}")), QStringLiteral("[2,\"Error\",400,null]")) << what;
}

TEST_F(HttpClientTest, MisuseIsLoggedAndNeverCallsBack)
{
    PlinthHttpTestServer server;
    server.enqueue(PlinthHttpTestServer::answer(200, "one"));
    ZWLogCapture log;
    // Loads with one or two arguments, a file URL, or a callback that is not a function are
    // refused and logged, and leave loaded false and loadedUrl empty. The first valid load starts
    // the request; the next two on that client are refused as already loaded. wait on a client
    // that never loaded returns.
    const QString script = QStringLiteral(R"(
(function() {
  var calls = [];
  var c = new HttpClient();
  var before = [c.loaded, c.loadedUrl];
  c.load('URL');
  c.load('URL', {});
  c.load('file:///etc/passwd', {}, function() { calls.push('file'); });
  c.load('URL', {}, 'not a function');
  var refused = [c.loaded, c.loadedUrl];
  c.load('URL', {encoding: 'utf8'}, function(e, s, b) { calls.push(b); });
  var started = [c.loaded, c.loadedUrl];
  c.load('URL', {}, function() { calls.push('second'); });
  c.wait();
  c.load('URL', {}, function() { calls.push('after'); });
  c.wait();
  new HttpClient().wait();
  return JSON.stringify([before, refused, started, calls]);
})()
)").replace(QStringLiteral("URL"), server.baseURL() + QStringLiteral("/a"));
    const QString url = server.baseURL() + QStringLiteral("/a");
    // Only the valid load's callback runs, receiving the body "one".
    EXPECT_EQ(run(*interpreter, script),
              QStringLiteral("[[false,\"\"],[false,\"\"],[true,\"%1\"],[\"one\"]]").arg(url));
    EXPECT_EQ(log.count(QStringLiteral("** httpClient.load: invalid number of arguments: 1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("** httpClient.load: invalid number of arguments: 2")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("** httpClient.load: unsupported URL 'file:///etc/passwd'")));
    EXPECT_TRUE(log.contains(QStringLiteral("** httpClient.load: callback argument must be a function")));
    EXPECT_EQ(log.count(QStringLiteral("** httpClient.load: URL was already loaded")), 2);
    // Every refused call was stopped before any network traffic, so the server saw exactly one
    // request.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpClientTest, AThrowingCallbackIsReportedOncePerClient)
{
    PlinthHttpTestServer server;
    server.enqueue(PlinthHttpTestServer::answer(200, "a"));
    server.enqueue(PlinthHttpTestServer::answer(500, "b"));
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // Routes alerts for the rest of this test to the batch prompter, so they can be counted
    // instead of shown.
    ZWPrompter::Scope scope(prompter);
    // Each client's callback records the status and then throws; wait is called twice per client,
    // and two clients give two reports, one per client.
    const QString script = QStringLiteral(R"(
(function() {
  var done = [];
  for (var i = 0; i < 2; ++i) {
    var c = new HttpClient();
    c.load('URL', {}, function(e, s) { done.push(s); null.boom(); });
    c.wait();
    c.wait();
  }
  return JSON.stringify(done);
})()
)").replace(QStringLiteral("URL"), server.baseURL());
    EXPECT_EQ(run(*interpreter, script), QStringLiteral("[200,500]"));
    // The alerts are queued to the main thread.
    for (QDeadlineTimer deadline(30000); prompter->records().size() < 2 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(prompter->records().size(), 2);
    for (const ZWBatchPrompter::Record& record : prompter->records()) {
        EXPECT_EQ(record.kind, ZWBatchPrompter::Record::Kind::Error);
        EXPECT_EQ(record.error.domain, QStringLiteral("ZWJSRuntime"));
        EXPECT_EQ(record.error.code, 92400);
        EXPECT_TRUE(record.error.description.startsWith(
            QStringLiteral("Exception during a httpClient.load() call initiated by plugin. Please check the callback")));
        // The description also names the script error type thrown inside the callback.
        EXPECT_TRUE(record.error.description.contains(QStringLiteral("(TypeError, reason: ")))
            << record.error.description.toStdString();
    }
}
