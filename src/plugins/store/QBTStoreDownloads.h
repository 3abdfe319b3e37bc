#pragma once

#include "ZWError.h"
#include "ZWObjectRef.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QBTPluginController;
class QBTStoreSession;
class QNetworkReply;

// User default holding the items still to download.
inline const QString kQBTStorePendingDownloadsKey = QStringLiteral("TavrinStore::pendingDownloads");
// Posted after a project made from a store template was opened (object: the document).
inline const QString kQBTDocumentWasCreatedFromTemplateNotification = QStringLiteral("QBTDocumentWasCreatedFromTemplate");

// Errors of kTavrinServerErrorDomain given to download handlers.
enum : int {
    kQBTStoreTemplateDownloadError = 2301,
    kQBTStoreTemplateInstallError = 2302,
    kQBTStoreUpdateInstallError = 2303,
};

// The download side of the store: the queue of items still to download (kept in the user defaults so
// that it survives restarts), downloads of items, project templates and plug-in updates, and the
// installation of what arrives: plug-ins into the user's plug-in folders, instructions and sample
// projects into Documents, template projects into the project folder, which are then opened.
//
// Downloads are outside data. An answer is read up to maximumDownloadBytes() (longer ones are stopped
// while they arrive); an archive is written into a new, uniquely named temporary folder, every entry is
// checked before anything is unpacked in process, and names taken from it are single plain file
// names before anything is copied out. The temporary folder is gone when the archive was handled.
// Queued items download one after another, each started from the event loop.
class QBTStoreDownloads : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaximumDownloadBytes = qint64(128) << 20;
    static constexpr qint64 kMaximumUnpackedBytes = qint64(256) << 20;
    static constexpr qint64 kMaximumArchiveEntries = 5000;
    static constexpr int kMaximumMessageLength = 500;

    // How a project or a document is opened (the document controller and the desktop in the application).
    struct Opener {
        // Opens and shows the project; answers the document, or null when it could not be opened.
        std::function<ZWObjectRef(const QString& path, QString* error)> openProject;
        // Opens a file in the user's default viewer.
        std::function<void(const QString& path)> openFile;
    };
    // An error or none, the HTTP status (or 0), the template's project folder (empty for the others).
    using Handler = std::function<void(const std::optional<ZWError>& error, int status, const QString& projectFolder)>;

    // Over `session` and `registry` (neither owned; both must outlive this object).
    QBTStoreDownloads(QBTStoreSession* session, QBTPluginController* registry, QObject* parent = nullptr);
    ~QBTStoreDownloads() override;

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setSupportEmailAddress(const QString& address) { m_supportAddress = address; }
    QString supportEmailAddress() const { return m_supportAddress; }
    qint64 maximumDownloadBytes() const { return m_maximumDownloadBytes; }
    void setMaximumDownloadBytes(qint64 bytes) { m_maximumDownloadBytes = bytes; }
    // How long after an expired-session answer a new token is requested (6 seconds unless set).
    void setExpiredSessionDelay(int milliseconds) { m_expiredSessionDelayMs = milliseconds; }

    // --- the queue
    QStringList pendingDownloads() const; // sorted
    // Adds the item, stores the queue and processes it.
    void addPendingDownload(const QString& productId);
    // Starts downloading the queued items one after another (waiting for a session token first).
    void processPendingDownloads();
    // When items are queued, asks whether to download them now and, on "Install now", processes the queue.
    void offerPendingDownloads();
    // The store page's install request: true lets the page go on by itself. A description (JSON text)
    // saying "free": true asks whether to download the item now, queues it on "Install now" and answers
    // false; no identifier, a description that is not a JSON object, or any other item answer true.
    bool shouldInstall(const QString& productId, const QString& descriptionJSON);

    // True while queued items are being handled (the window shows its overlay).
    bool isProcessing() const { return m_processing; }

    // --- downloads
    void downloadProductId(const QString& productId, Handler handler);
    void downloadTemplateId(const QString& templateId, const QString& fileName, Handler handler);
    void downloadUpdateForPluginWithInfo(const QVariantMap& statusEntry, Handler handler);

    // Unpacks the archive and installs what it holds (see above). Answers the number of plug-ins
    // installed; `message` gets what went wrong, `authFailure` whether the administrator copy was refused.
    int unzipAndInstallDownload(const QString& archivePath, QString* message, bool* authFailure);
    // The same for a template; the project goes into `projectFolder` and its path into `projectPath`.
    int unzipAndInstallTemplateDownload(const QString& archivePath, const QString& projectFolder, QString* message,
                                        bool* authFailure, QString* projectPath);

    // The folder projects made from templates go to ("Tavrin Zavira" in Documents).
    static QString templateProjectFolder();
    // `name` itself when nothing in `folder` has it, else "<base> 2.<ext>", "<base> 3.<ext>", …
    static QString unusedName(const QString& folder, const QString& name);

signals:
    void processingChanged(bool processing);
    void pendingDownloadsChanged();

private:
    struct Answer;
    void startNextQueuedDownload();
    void get(const QUrl& url, const QByteArray* postBody, std::function<void(const Answer&)> done);
    void handleCompletedPluginDownload(const QString& productId, const Answer& answer, Handler handler);
    void finishedDownloadForPendingProduct(const QString& productId, bool remove, const QString& message, bool authFailure);
    int unzipAndInstall(const QString& archivePath, const QString* projectFolder, QString* message, bool* authFailure,
                        QString* projectPath, QString* instructionsPath);
    void storeQueue();
    void setProcessing(bool processing);
    QString tokenQuery() const;

    QBTStoreSession* m_session;
    QBTPluginController* m_registry;
    Opener m_opener;
    QString m_supportAddress = QStringLiteral("support@gorvane.example");
    qint64 m_maximumDownloadBytes = kMaximumDownloadBytes;
    int m_expiredSessionDelayMs = 6000;

    QSet<QString> m_pending;
    QStringList m_toStart;     // the items of the current pass not yet started
    bool m_processing = false;
    bool m_downloadRunning = false;
    bool m_waitingForToken = false;
};
