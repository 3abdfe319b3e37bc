#pragma once

#include "QBTSheetImageLoading.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Loads pictures over http and https for imported rows: at most six at a time, each within a time-out
// (10 seconds) and a size bound (16 MiB); a load that fails, times out, grows past the bound or does not
// decode leaves its URL out (logged). Other schemes are never asked for. Cancelling aborts every load
// and answers none. One batch at a time; main thread only.
class QBTSheetImageLoader : public QObject, public QBTSheetImageLoading {
    Q_OBJECT
public:
    static constexpr int kMaximumConcurrentLoads = 6;
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr qint64 kMaximumImageBytes = 16 * 1024 * 1024;
    // What a picture may take once decoded.
    static constexpr int kImageAllocationLimitMiB = 128;

    explicit QBTSheetImageLoader(QObject* parent = nullptr);
    ~QBTSheetImageLoader() override;

    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // The size bound of one answer's body.
    void setMaximumImageBytes(qint64 bytes) { m_maximumBytes = bytes; }
    qint64 maximumImageBytes() const { return m_maximumBytes; }
    // The picture in `data`: none when the data is longer than `maximumBytes`, is not a picture, or would
    // take more than the allocation limit decoded.
    static QImage decodeImageData(const QByteArray& data, qint64 maximumBytes = kMaximumImageBytes);
    // Told after every load that ends: how many have ended of how many.
    using Progress = std::function<void(int ended, int total)>;
    void setProgressHandler(Progress progress) { m_progress = std::move(progress); }

    void loadImages(const QStringList& urls, Completion completion) override;
    void cancel();
    bool isLoading() const { return static_cast<bool>(m_completion); }

private:
    void startNext();
    void finished(QNetworkReply* reply);
    void finishBatch(bool cancelled);

    QNetworkAccessManager* m_network = nullptr;
    QStringList m_pending;
    QList<QPointer<QNetworkReply>> m_running;
    QHash<QString, QImage> m_images;
    Completion m_completion;
    Progress m_progress;
    int m_total = 0;
    int m_ended = 0;
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maximumBytes = kMaximumImageBytes;
};
