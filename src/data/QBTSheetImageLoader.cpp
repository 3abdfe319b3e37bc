/*
 * Loads a batch of picture URLs and returns them keyed by URL. loadImages keeps only the URLs that
 * pass QBTSheetRowData's loadability check, queues them and starts as many as the concurrency cap
 * allows. Each finished reply decodes its body, stores the picture, reports progress and starts
 * the next queued URL. When both the queue and the running list are empty, finishBatch passes the
 * pictures to the completion. The stored completion also serves as the loading flag, so a new
 * batch can start only after finishBatch or cancel has cleared it.
 */
#include "QBTSheetImageLoader.h"

#include "QBTSheetRowData.h"
#include "ZWLog.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QBTSheetImageLoader::QBTSheetImageLoader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

QBTSheetImageLoader::~QBTSheetImageLoader()
{
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_running)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void QBTSheetImageLoader::loadImages(const QStringList& urls, Completion completion)
{
    // A second batch is refused with none, and the running batch and its completion are left
    // untouched.
    if (isLoading()) {
        ZWLog(QStringLiteral("** %s: a load is already running"), ZW_METHOD_NAME);
        if (completion)
            completion(std::nullopt);
        return;
    }
    m_pending.clear();
    for (const QString& url : urls) {
        if (QBTSheetRowData::isLoadableImageURL(url))
            m_pending.append(url);
        else
            ZWLog(QStringLiteral("** could not load data sheet image from url: %@"), url);
    }
    m_images.clear();
    m_total = int(m_pending.size());
    m_ended = 0;
    // An empty completion is stored when none is given, because isLoading tests this member and
    // must stay true until the batch ends.
    m_completion = completion ? std::move(completion) : Completion([](std::optional<QHash<QString, QImage>>) {});
    // With nothing to load, the answer is deferred so the completion never runs inside loadImages
    // itself.
    if (m_pending.isEmpty()) {
        // Answered from the event loop, as every other batch.
        QTimer::singleShot(0, this, [this] { finishBatch(false); });
        return;
    }
    while (m_running.size() < kMaximumConcurrentLoads && !m_pending.isEmpty())
        startNext();
}

void QBTSheetImageLoader::startNext()
{
    const QString url = m_pending.takeFirst();
    ZWLog(QStringLiteral("should load image: %@"), url);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_network->get(request);
    reply->setProperty("sheetImageURL", url);
    m_running.append(reply);
    const qint64 maximumBytes = m_maximumBytes;
    // The check uses both the bytes received so far and the announced total, so an oversized
    // answer is aborted before it is fully downloaded; it then finishes with an error and its URL
    // is left out.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, maximumBytes](qint64 received, qint64 total) {
        if (received > maximumBytes || total > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void QBTSheetImageLoader::finished(QNetworkReply* reply)
{
    m_running.removeAll(reply);
    reply->deleteLater();
    const QString url = reply->property("sheetImageURL").toString();
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image = decodeImageData(reply->read(m_maximumBytes + 1), m_maximumBytes);
    if (image.isNull())
        ZWLog(QStringLiteral("** could not load data sheet image from url: %@ (%@)"), url, reply->errorString());
    else
        m_images.insert(url, image);
    ++m_ended;
    if (m_progress)
        m_progress(m_ended, m_total);
    // Without a completion the batch is already over, so nothing further is started.
    if (!m_completion)
        return;
    if (!m_pending.isEmpty())
        startNext();
    else if (m_running.isEmpty())
        finishBatch(false);
}

QImage QBTSheetImageLoader::decodeImageData(const QByteArray& data, qint64 maximumBytes)
{
    if (data.isEmpty() || data.size() > maximumBytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kImageAllocationLimitMiB);
    return reader.read();
}

void QBTSheetImageLoader::cancel()
{
    if (!isLoading())
        return;
    m_pending.clear();
    // The list is copied and cleared first, and each reply is disconnected, so an aborted reply
    // cannot reach finished while the batch is being cancelled.
    const QList<QPointer<QNetworkReply>> running = m_running;
    m_running.clear();
    for (const QPointer<QNetworkReply>& reply : running) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    finishBatch(true);
}

void QBTSheetImageLoader::finishBatch(bool cancelled)
{
    // The completion is moved out and the member cleared before the call, so isLoading is false
    // inside the completion and it may start the next batch.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    QHash<QString, QImage> images = std::move(m_images);
    m_images.clear();
    if (completion)
        completion(cancelled ? std::nullopt : std::optional<QHash<QString, QImage>>(std::move(images)));
}
