/*
 * Runs an httplib server on a loopback port in a thread of its own. Each handled request goes
 * through Private::serve, which records it and picks its reply under one mutex shared with the
 * test thread's enqueue, route and requests calls. The constructor binds first and waits until the
 * server runs. The destructor sets `stopping`, wakes waiting silent handlers, stops the server and
 * joins the thread, in that order.
 */
#include "PlinthHttpTestServer.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <httplib.h>
#include <mutex>
#include <thread>

// Shared between the server's worker threads and the test thread. The reply queue, routes,
// recorded requests and `stopping` are read and changed only with `mutex` held.
struct PlinthHttpTestServer::Private {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    QList<Reply> replies;
    QMap<QByteArray, Reply> routes;
    QList<PlinthHttpRequest> requests;

    void serve(const httplib::Request& request, httplib::Response& response)
    {
        PlinthHttpRequest recorded;
        recorded.method = QByteArray::fromStdString(request.method);
        recorded.path = QByteArray::fromStdString(request.path);
        recorded.target = QByteArray::fromStdString(request.target);
        // Names are folded to lower case and repeated headers are joined, so "Accept: a" and
        // "accept: b" are kept as "accept" → "a, b".
        for (const auto& [name, value] : request.headers) {
            QByteArray& kept = recorded.headers[QByteArray::fromStdString(name).toLower()];
            kept += (kept.isEmpty() ? QByteArray() : QByteArrayLiteral(", ")) + QByteArray::fromStdString(value);
        }
        recorded.body = QByteArray::fromStdString(request.body);

        // A unique_lock rather than a lock_guard, because a silent reply waits on `stopped` with
        // it and the wait must release the mutex.
        std::unique_lock lock(mutex);
        requests.append(recorded);
        // A route beats the queue and is never used up. Only unrouted paths take from the queue,
        // and an empty queue gives 404 with an empty body.
        const auto route = routes.constFind(recorded.path);
        const Reply reply = route != routes.cend() ? *route
            : replies.isEmpty()                    ? answer(404, QByteArray())
                                                   : replies.takeFirst();
        switch (reply.kind) {
        case Reply::Kind::Answer:
            response.status = reply.status;
            response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
            return;
        case Reply::Kind::Cut:
            response.status = 200;
            // The provider fails on its first call, so none of the 100 announced bytes follow the
            // head.
            response.set_content_provider(
                100, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        case Reply::Kind::Silent:
            stopped.wait(lock, [this] { return stopping; });
            response.status = 503;
            return;
        }
    }
};

PlinthHttpTestServer::Reply PlinthHttpTestServer::answer(int status, const QByteArray& body, const QByteArray& contentType)
{
    return Reply{Reply::Kind::Answer, status, body, contentType};
}

PlinthHttpTestServer::Reply PlinthHttpTestServer::cut()
{
    return Reply{Reply::Kind::Cut, 200, {}, {}};
}

PlinthHttpTestServer::Reply PlinthHttpTestServer::silent()
{
    return Reply{Reply::Kind::Silent, 0, {}, {}};
}

PlinthHttpTestServer::PlinthHttpTestServer() : d(std::make_unique<Private>())
{
    // A client that stops reading (a reply over its limit, a time-out) must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        d->serve(request, response);
    };
    // One request per connection: a connection kept open would hold stop() for its keep-alive time.
    d->server.set_keep_alive_max_count(1);
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Delete(".*", handler);
    // bind_to_any_port gives -1 on failure. A non-positive port skips the wait below, so
    // construction still returns.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // Until it runs, stop() would not reach it.
    while (d->port > 0 && !d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PlinthHttpTestServer::~PlinthHttpTestServer()
{
    {
        // `stopping` is set under the lock so that a silent handler between its check and its wait
        // cannot miss the notify. Those handlers must return before the server stops and the
        // thread is joined.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->stopped.notify_all();
    d->server.stop();
    d->thread.join();
}

QString PlinthHttpTestServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void PlinthHttpTestServer::enqueue(const Reply& reply)
{
    std::lock_guard lock(d->mutex);
    d->replies.append(reply);
}

void PlinthHttpTestServer::route(const QByteArray& path, const Reply& reply)
{
    std::lock_guard lock(d->mutex);
    // A later route for the same path replaces the earlier one.
    d->routes.insert(path, reply);
}

QList<PlinthHttpRequest> PlinthHttpTestServer::requests() const
{
    std::lock_guard lock(d->mutex);
    // A copy taken under the lock; requests that arrive later do not change it.
    return d->requests;
}
