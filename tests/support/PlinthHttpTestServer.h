#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

// One request as the local HTTP server received it.
struct PlinthHttpRequest {
    QByteArray method;
    QByteArray path;
    QByteArray target; // as sent: the path still percent-encoded, with the query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// An HTTP server for tests on 127.0.0.1 (a free port), serving on threads of its own so that the test
// thread may wait in its event loop. It records every request and answers them in order with the
// replies queued; a request with none left gets 404. A request for a path given a route gets the
// route's reply every time, whatever is queued (pages a web view loads beside its own requests).
class PlinthHttpTestServer {
public:
    struct Reply {
        enum class Kind { Answer, Cut, Silent };
        Kind kind = Kind::Answer;
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    static Reply answer(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    // The head of a 200 reply announcing a body, then the connection closes.
    static Reply cut();
    // No answer until the server stops.
    static Reply silent();

    PlinthHttpTestServer();
    ~PlinthHttpTestServer();
    PlinthHttpTestServer(const PlinthHttpTestServer&) = delete;
    PlinthHttpTestServer& operator=(const PlinthHttpTestServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString baseURL() const;
    void enqueue(const Reply& reply);
    // Answers every request for `path` (without the query) with `reply`.
    void route(const QByteArray& path, const Reply& reply);
    QList<PlinthHttpRequest> requests() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
