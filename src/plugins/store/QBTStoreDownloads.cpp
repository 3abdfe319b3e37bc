/*
 * Downloads store items (queued free plugins, plugin updates and project templates) and installs
 * them from zip archives. Queued product ids persist in user defaults. processPendingDownloads
 * copies them into m_toStart, and downloads run one at a time. Each one finishes through
 * handleCompletedPluginDownload and finishedDownloadForPendingProduct, which schedules
 * startNextQueuedDownload from the event loop. Every request goes through get(), which refuses
 * addresses that may not carry the session token and caps the body size. unzipAndInstall unpacks
 * into a folder of its own, copies instruction PDFs and sample projects, and hands plugin bundles
 * to the registry.
 */
#include "QBTStoreDownloads.h"

#include "QBTBoundedReplyReader.h"
#include "QBTPluginBundleCopy.h"
#include "QBTPluginController.h"
#include "QBTStoreSession.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWUnzip.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

// The outcome of one request as get() delivers it. Status 0 means no HTTP status arrived.
// connectionError is set for a refused address, a body over the limit, or a network failure that
// had no status.
struct QBTStoreDownloads::Answer {
    int status = 0;
    QByteArray data;
    QString contentType;
    std::optional<ZWError> connectionError;
    bool tooLarge = false;
};

namespace {

// Percent-encodes everything outside the unreserved characters, so '/', '?' and '&' inside an id
// or a file name cannot add path segments or query parameters.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// A name taken from an archive that may be used as one file name in a folder of the user's.
bool isPlainName(const QString& name)
{
    // Refuses empty names, dot names, hidden names, separators of either platform and NUL, so a
    // name cannot reach outside the destination folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString documentsFolder()
{
    // Falls back to the home folder when the platform gives no documents path.
    const QString documents = ZWPlatformFolders::documentsPath();
    return documents.isEmpty() ? ZWPlatformFolders::homePath() : documents;
}

// The message shown for an error text: at most 500 characters, the rest marked as cut.
QString shortened(const QString& message)
{
    if (message.size() <= QBTStoreDownloads::kMaximumMessageLength)
        return message;
    return message.left(QBTStoreDownloads::kMaximumMessageLength) + QStringLiteral("... <rest not shown>");
}

// Copies a plain file or a folder (without links) to `destination`, replacing a file of that name.
bool copyEntry(const QFileInfo& source, const QString& destination, QString* error)
{
    // Links and special files are refused before anything else, so a link inside an archive is
    // never followed into a copy.
    if (source.isSymLink() || (!source.isFile() && !source.isDir())) {
        *error = QStringLiteral("'%1' is neither a file nor a folder").arg(source.fileName());
        return false;
    }
    if (source.isDir()) {
        ZWError copyError;
        const QFileInfo target(destination);
        // Folders are copied by copyBundle into the parent of destination, under destination's
        // file name.
        if (!QBTPluginBundleCopy::copyBundle(source.absoluteFilePath(), target.absolutePath(), target.fileName(), &copyError)) {
            *error = copyError.description;
            return false;
        }
        return true;
    }
    const QFileInfo existing(destination);
    // A link at the destination counts as present too. The entry is removed first because
    // QFile::copy fails when the destination already exists.
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(destination)) {
        *error = QStringLiteral("'%1' could not be replaced").arg(destination);
        return false;
    }
    QFile file(source.absoluteFilePath());
    if (!file.copy(destination)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString pluralInstalled(int count)
{
    // A count of 1 gives the singular text; any other count gives the plural one.
    return count == 1 ? QStringLiteral("The plugin has been installed. Thank you for choosing it from the store!")
                      : QStringLiteral("New plugins have been installed. Thank you for choosing them from the store!");
}

} // namespace

QBTStoreDownloads::QBTStoreDownloads(QBTStoreSession* session, QBTPluginController* registry, QObject* parent)
    : QObject(parent), m_session(session), m_registry(registry)
{
    // Restores the queue saved by storeQueue and drops entries that are not texts or are empty.
    // m_pending is a set, so duplicates collapse.
    if (const std::optional<QVariantList> stored = ZWUserDefaults::standardUserDefaults()->arrayForKey(kQBTStorePendingDownloadsKey)) {
        for (const QVariant& item : *stored) {
            if (item.typeId() == QMetaType::QString && !item.toString().isEmpty())
                m_pending.insert(item.toString());
        }
    }
    // Whenever session data loads, a non-empty queue is resumed. This is how a pass that waited
    // for a token continues.
    connect(m_session, &QBTStoreSession::sessionDataLoaded, this, [this] {
        if (!m_pending.isEmpty())
            processPendingDownloads();
    });
}

QBTStoreDownloads::~QBTStoreDownloads() = default;

QStringList QBTStoreDownloads::pendingDownloads() const
{
    // Sorted, so the stored list and the download order stay stable whatever the set's internal
    // order.
    QStringList list(m_pending.begin(), m_pending.end());
    list.sort();
    return list;
}

void QBTStoreDownloads::storeQueue()
{
    QVariantList list;
    for (const QString& item : pendingDownloads())
        list << item;
    // Writes the whole queue each time and synchronizes at once, so a queued product survives a
    // quit before its download ends.
    ZWUserDefaults::standardUserDefaults()->setObject(list, kQBTStorePendingDownloadsKey);
    ZWUserDefaults::standardUserDefaults()->synchronize();
    emit pendingDownloadsChanged();
}

void QBTStoreDownloads::setProcessing(bool processing)
{
    // Emits only on an actual change, so repeated calls do not flood listeners.
    if (m_processing == processing)
        return;
    m_processing = processing;
    emit processingChanged(processing);
}

void QBTStoreDownloads::addPendingDownload(const QString& productId)
{
    if (productId.isEmpty())
        return;
    ZWLog(QStringLiteral("%s, downloading free plugin '%@'"), ZW_METHOD_NAME, productId);
    // The id is stored before the download starts, so it stays queued even if the download never
    // completes.
    m_pending.insert(productId);
    storeQueue();
    processPendingDownloads();
}

void QBTStoreDownloads::offerPendingDownloads()
{
    if (m_pending.isEmpty())
        return;
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational,
        QStringLiteral("You have some downloads from the Tavrin Store still pending. Would you like to download and install them now?"),
        QStringLiteral("\nThe plugin(s) will be immediately available after download."), {QStringLiteral("Install now"), QStringLiteral("Don't install")});
    // Only the first button, "Install now", starts the queue. Any other answer leaves the queue as
    // it is for a later offer.
    if (answer == 0)
        processPendingDownloads();
}

bool QBTStoreDownloads::shouldInstall(const QString& productId, const QString& descriptionJSON)
{
    // Returning true tells the caller to go on with its own flow. Only a product described as free
    // is handled here, and it returns false whether or not the user accepted. Example: {"free":
    // true} prompts, while {"free": "yes"} or a non-object description returns true.
    if (productId.isEmpty()) {
        ZWLog(QStringLiteral("** %s: prodid missing"), ZW_METHOD_NAME);
        return true;
    }
    const QJsonDocument description = QJsonDocument::fromJson(descriptionJSON.toUtf8());
    if (!description.isObject() || description.object().value(QStringLiteral("free")) != QJsonValue(true))
        return true;
    const int answer = ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("This is a free plugin. Download it now?"),
                                                       QStringLiteral("\nThe plugin will be immediately available after download."),
                                                       {QStringLiteral("Install now"), QStringLiteral("Don't install")});
    if (answer == 0)
        addPendingDownload(productId);
    return false;
}

void QBTStoreDownloads::processPendingDownloads()
{
    if (m_pending.isEmpty())
        return;
    // Processing is set first, so the overlay shows while a token is fetched.
    setProcessing(true);
    if (!m_session->hasSessionTokenFromServer()) {
        // The queue is taken up again when the token arrives.
        m_session->loadSessionDataIfNeeded();
        return;
    }
    // Appends only ids not already waiting. Calling this again while a download runs starts no
    // duplicate, and new ids join the end.
    for (const QString& item : pendingDownloads()) {
        if (!m_toStart.contains(item))
            m_toStart << item;
    }
    // Only one download runs at a time; a running one starts the next when it finishes.
    if (!m_downloadRunning)
        startNextQueuedDownload();
}

void QBTStoreDownloads::startNextQueuedDownload()
{
    // Drops ids that left the pending set after they were put in m_toStart, such as ids already
    // finished in this pass.
    while (!m_toStart.isEmpty() && !m_pending.contains(m_toStart.first()))
        m_toStart.removeFirst();
    if (m_toStart.isEmpty()) {
        m_downloadRunning = false;
        // Items kept for later (a server refusal) do not hold the overlay; a pass waiting for a new
        // token does.
        if (!m_waitingForToken)
            setProcessing(false);
        return;
    }
    m_downloadRunning = true;
    // An empty handler marks this as a queued download for handleCompletedPluginDownload.
    downloadProductId(m_toStart.takeFirst(), {});
}

// The session token travels in the query string, so it is percent-encoded like any other value.
QString QBTStoreDownloads::tokenQuery() const { return QStringLiteral("token=") + encoded(m_session->sessionToken()); }

void QBTStoreDownloads::get(const QUrl& url, const QByteArray* postBody, std::function<void(const Answer&)> done)
{
    // The token is put into every store request, so an address that fails mayCarryToken is refused
    // before anything is sent. The error is delivered from the event loop, so done never runs
    // before get() returns.
    if (!QBTStoreSession::mayCarryToken(url)) {
        ZWLog(QStringLiteral("** store download: not sending the token to '%@' (neither https nor a loopback address)"),
              url.toString(QUrl::RemoveQuery));
        Answer answer;
        answer.connectionError = ZWError(kTavrinServerErrorDomain, 0, QStringLiteral("The store address is not secure."));
        QTimer::singleShot(0, this, [done, answer] { done(answer); });
        return;
    }
    QNetworkRequest request(url);
    // Redirects are not followed, so a request that carries the token is not resent to another
    // address. A redirect reaches the handler as its status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = m_session->network()->post(request, *postBody);
    } else {
        reply = m_session->network()->get(request);
    }
    // The reader is a child of the reply and is destroyed with it; m_maximumDownloadBytes caps the
    // body.
    auto* reader = new QBTBoundedReplyReader(reply, m_maximumDownloadBytes);
    connect(reply, &QNetworkReply::finished, this, [reply, reader, done] {
        // Takes any bytes still unread before the data and the status are collected.
        reader->read();
        // deleteLater keeps the reply alive until this lambda and done have finished using it.
        reply->deleteLater();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.data = reader->data();
        answer.tooLarge = reader->exceeded();
        // Keeps only the media type, in lower case: "Application/Zip; charset=binary" becomes
        // "application/zip".
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        // A cut-off body takes precedence. A network error counts as a connection error only when
        // no HTTP status came, so an HTTP error status is left to the caller to judge by status
        // and body.
        if (answer.tooLarge)
            answer.connectionError = ZWError(kTavrinServerErrorDomain, 0, QStringLiteral("The download is larger than allowed."));
        else if (reply->error() != QNetworkReply::NoError && answer.status == 0)
            answer.connectionError = ZWError(kTavrinServerErrorDomain, int(reply->error()), reply->errorString());
        done(answer);
    });
}

void QBTStoreDownloads::downloadProductId(const QString& productId, Handler handler)
{
    // StrictMode makes a malformed address fail to parse rather than be repaired.
    const QUrl url = QUrl::fromEncoded((QBTStoreSession::storeServerURLBase() + QStringLiteral("/download/item/") + encoded(productId)
                                        + QLatin1Char('?') + tokenQuery()).toUtf8(),
                                       QUrl::StrictMode);
    get(url, nullptr, [this, productId, handler](const Answer& answer) { handleCompletedPluginDownload(productId, answer, handler); });
}

void QBTStoreDownloads::handleCompletedPluginDownload(const QString& productId, const Answer& answer, Handler handler)
{
    // Downloads started from the queue carry no handler. Each outcome then removes the id, keeps
    // it or alerts, while a handler receives the status instead.
    const bool queued = !handler;
    const int status = answer.status;
    // The server's body is preferred as the failure text. Without one, the text is the status and
    // the connection error, e.g. "0, The store address is not secure."
    const auto failureText = [&answer] {
        if (!answer.data.isEmpty())
            return QString::fromUtf8(answer.data);
        return QStringLiteral("%1, %2").arg(answer.status).arg(answer.connectionError ? answer.connectionError->description : QString());
    };
    // 204 means there is nothing to install, and the id is removed without a message.
    if (status == 204) {
        queued ? finishedDownloadForPendingProduct(productId, true, {}, false) : handler(std::nullopt, 204, {});
        return;
    }
    // 404 removes the id with a message, so the user sees why and the item is not retried.
    if (status == 404) {
        queued ? finishedDownloadForPendingProduct(productId, true, QStringLiteral("Not available for this user (404)"), false)
               : handler(std::nullopt, 404, {});
        return;
    }
    // 403 means the session token was refused.
    if (status == 403) {
        if (!queued) {
            handler(std::nullopt, 403, {});
            return;
        }
        // The item stays queued and is tried again when the new token arrives.
        m_waitingForToken = true;
        // After m_expiredSessionDelayMs a fresh token is requested. Until then m_waitingForToken
        // keeps startNextQueuedDownload from ending the processing state.
        QTimer::singleShot(m_expiredSessionDelayMs, this, [this] {
            m_waitingForToken = false;
            m_session->getSessionToken();
        });
        // The other queued items go on meanwhile, starting from the event loop.
        QTimer::singleShot(0, this, [this] { startNextQueuedDownload(); });
        return;
    }
    // For the remaining failures, a queued id is removed only on a server error (500 or above) or
    // an oversized body. A status from 405 to 499, a status of 0 or an empty body keeps it for a
    // later pass. Example: 503 removes the id, while 429 keeps it.
    if (answer.tooLarge || answer.connectionError || answer.data.isEmpty() || status >= 405 || status == 0) {
        if (queued)
            finishedDownloadForPendingProduct(productId, status > 499 || answer.tooLarge, failureText(), false);
        else
            handler(answer.connectionError, status, {});
        return;
    }
    // Anything but a zip is dropped from the queue with a message; a handler gets status 0 and no
    // error.
    if (answer.contentType != QLatin1String("application/zip")) {
        if (queued)
            finishedDownloadForPendingProduct(
                productId, true,
                QStringLiteral("The downloaded file's content type ('%1') is not recognized, so it cannot be decompressed.").arg(answer.contentType),
                false);
        else
            handler(std::nullopt, 0, {});
        return;
    }

    QString message;
    bool authFailure = false;
    ZWError error;
    const std::unique_ptr<QTemporaryDir> folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("StoreDownload"), &error);
    QFile archive(folder ? folder->filePath(QStringLiteral("archive.zip")) : QString());
    // Failing to make the folder or to open, write fully or flush the archive ends the download
    // with that error text. The id is removed from the queue.
    if (!folder || !archive.open(QIODevice::WriteOnly) || archive.write(answer.data) != answer.data.size() || !archive.flush()) {
        message = folder ? archive.errorString() : error.description;
        if (queued)
            finishedDownloadForPendingProduct(productId, true, message, false);
        else
            handler(ZWError(kTavrinServerErrorDomain, 0, message), 0, {});
        return;
    }
    archive.close();
    // message stays empty on success, and authFailure selects the alert worded for a password
    // problem.
    unzipAndInstallDownload(archive.fileName(), &message, &authFailure);
    // A queued item is removed after an install attempt whatever its outcome.
    if (queued)
        finishedDownloadForPendingProduct(productId, true, message, authFailure);
    else if (message.isEmpty())
        handler(std::nullopt, 0, {});
    else
        handler(ZWError(kTavrinServerErrorDomain, kQBTStoreUpdateInstallError, message), 0, {});
}

void QBTStoreDownloads::finishedDownloadForPendingProduct(const QString& productId, bool remove, const QString& message, bool authFailure)
{
    // With remove false the id stays in m_pending for a later pass.
    if (remove) {
        m_pending.remove(productId);
        storeQueue();
    }
    // Processing ends as soon as nothing is pending. Ids left in m_toStart are then skipped, since
    // none of them is still pending.
    if (m_pending.isEmpty())
        setProcessing(false);
    if (!message.isEmpty()) {
        // Only a non-empty message raises an alert, and the error detail is cut by shortened.
        const QString text = authFailure
            ? QStringLiteral("Plugin could not be copied into place.\nAre you sure you entered your password correctly?\n\n"
                             "(The password is needed so that Tavrin Zavira can install the plugin on your Mac.)\n\n"
                             "If you're unsure, please check your password and try the install again.\n\n"
                             "For any questions, write us at: %1\n")
                  .arg(m_supportAddress)
            : QStringLiteral("The download could not be completed.\n\nIf this keeps happening, please write to us at %1.\n").arg(m_supportAddress);
        ZWPrompter::current()->runAlert(ZWAlertStyle::Warning, text, QStringLiteral("(Error description: %1)").arg(shortened(message)),
                                        {QStringLiteral("Ok")});
    }
    // The next queued item starts from the event loop.
    QTimer::singleShot(0, this, [this] { startNextQueuedDownload(); });
}

int QBTStoreDownloads::unzipAndInstallDownload(const QString& archivePath, QString* message, bool* authFailure)
{
    // Plugin archives pass no project folder, so sample projects go to Documents.
    return unzipAndInstall(archivePath, nullptr, message, authFailure, nullptr, nullptr);
}

int QBTStoreDownloads::unzipAndInstallTemplateDownload(const QString& archivePath, const QString& projectFolder, QString* message,
                                                       bool* authFailure, QString* projectPath)
{
    return unzipAndInstall(archivePath, &projectFolder, message, authFailure, projectPath, nullptr);
}

// Returns name unchanged when it is free. Otherwise it tries "base n.ext" from 2 upwards with the
// extension in lower case. Example: if "Demo.TavrinProj" is taken, it tries "Demo 2.tavrinproj",
// then "Demo 3.tavrinproj". A link counts as taken.
QString QBTStoreDownloads::unusedName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const auto taken = [&dir](const QString& candidate) {
        const QFileInfo info(dir.filePath(candidate));
        return info.exists() || info.isSymLink();
    };
    if (!taken(name))
        return name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString extension = info.suffix().toLower();
    for (qint64 n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2.%3").arg(base).arg(n).arg(extension);
        if (!taken(candidate))
            return candidate;
    }
}

QString QBTStoreDownloads::templateProjectFolder() { return documentsFolder() + QStringLiteral("/Tavrin Zavira"); }

int QBTStoreDownloads::unzipAndInstall(const QString& archivePath, const QString* projectFolder, QString* message, bool* authFailure,
                                       QString* projectPath, QString* instructionsPath)
{
    // A non-null project folder is what marks a template install. It sends the project there and
    // changes the logs and how the results are returned.
    const bool isTemplate = projectFolder != nullptr;
    QString localMessage;
    bool localAuth = false;
    // Null out-parameters are pointed at locals, so the code below can always write through them.
    message = message ? message : &localMessage;
    authFailure = authFailure ? authFailure : &localAuth;
    message->clear();
    *authFailure = false;

    // Unpacked next to the archive, in a folder of its own that nothing else uses.
    const QString unpackFolder = QFileInfo(archivePath).absolutePath() + QStringLiteral("/unpacked");
    ZWUnzipLimits limits;
    limits.maximumEntries = kMaximumArchiveEntries;
    limits.maximumTotalBytes = kMaximumUnpackedBytes;
    ZWError error;
    QStringList refused;
    // mkdir fails if an "unpacked" folder already exists, so files from another unpack are never
    // mixed in. ZWUnzipCheckEntries checks entries against the count and size limits before
    // anything is written.
    if (!QDir().mkdir(unpackFolder) || !ZWUnzipCheckEntries(archivePath, unpackFolder, &refused, &error, limits)
        || !ZWUnzipToFolder(archivePath, unpackFolder, nullptr, &error, limits)) {
        ZWLog(QStringLiteral("** store download: could not unpack: %@"), error.description);
        *message = QStringLiteral("Decompression failed: %1").arg(error.description.isEmpty() ? QStringLiteral("-1") : error.description);
        QDir(unpackFolder).removeRecursively();
        return 0;
    }
    // The archive is removed once it is unpacked.
    QFile::remove(archivePath);

    QString contentRoot = unpackFolder;
    // When the archive wraps its content in a folder, the first such folder in name order becomes
    // the content root. Folders with an extension, hidden folders, names starting with two
    // underscores and links are passed over. A top-level ".plugin" bundle therefore keeps the
    // unpack folder itself as the root.
    const QFileInfoList top = QDir(unpackFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : top) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || name.startsWith(QStringLiteral("__")) || !entry.suffix().isEmpty() || entry.isSymLink()
            || !entry.isDir())
            continue;
        ZWLog(isTemplate ? QStringLiteral("... found dir in template zip, set to use: %@") : QStringLiteral("... found dir in plugin zip, set to use: %@"),
              name);
        contentRoot = entry.absoluteFilePath();
        break;
    }

    const QString documents = documentsFolder();
    QString instructions;
    QString sampleProject;
    QList<QBTScriptedPluginPtr> toInstall;
    QMap<QString, ZWObjectPtr> replaced;
    const QFileInfoList entries = QDir(contentRoot).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Each entry is handled by its lower-cased extension. Names that fail isPlainName, links, and
    // entries of any other type are ignored.
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString extension = entry.suffix().toLower();
        if (!isPlainName(name) || entry.isSymLink())
            continue;
        QString copyError;
        // A PDF must be a plain file. It goes to Documents, replacing a file of the same name, and
        // the last one copied becomes the instructions.
        if (extension == QLatin1String("pdf")) {
            const QString destination = documents + QLatin1Char('/') + name;
            if (entry.isFile() && copyEntry(entry, destination, &copyError)) {
                instructions = destination;
            } else {
                ZWPrompter::current()->runAlert(
                    ZWAlertStyle::Warning,
                    QStringLiteral("Plugin's instructions PDF could not be copied. Please contact %1 and we'll send you a copy!").arg(m_supportAddress),
                    QStringLiteral("Error: %1").arg(copyError.isEmpty() ? QStringLiteral("not a file") : copyError), {});
            }
        } else if (extension == QLatin1String("tavrinproj")) {
            // Projects never replace an existing entry; unusedName picks a free name in the target
            // folder. copyEntry handles both files and folders.
            const QString folder = isTemplate ? *projectFolder : documents;
            const QString destination = folder + QLatin1Char('/') + unusedName(folder, name);
            if (copyEntry(entry, destination, &copyError)) {
                sampleProject = destination;
            } else {
                const QString text = isTemplate
                    ? QStringLiteral("Template project file could not be copied. Please contact %1 and we'll send you a copy!")
                    : QStringLiteral("Plugin's sample project could not be copied. Please contact %1 and we'll send you a copy!");
                ZWPrompter::current()->runAlert(ZWAlertStyle::Warning, text.arg(m_supportAddress), QStringLiteral("Error: %1").arg(copyError), {});
            }
        } else if (extension == QLatin1String("plugin") && entry.isDir()) {
            // A bundle that fails to load, or whose type id starts with neither accepted prefix,
            // is skipped without a message.
            const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(entry.absoluteFilePath()));
            if (!plugin)
                continue;
            const QString type = plugin->pluginTypeId();
            if (!type.startsWith(QStringLiteral("com.tavrin.zavira")) && !type.startsWith(QStringLiteral("exchange.spx.plugin")))
                continue;
            toInstall << plugin;
            // Remembers the plugin already registered under the same package identifier, so it can
            // be announced as replaced after the install.
            if (const ZWObjectPtr existing = m_registry->pluginWithPackageIdentifier(plugin->packageIdentifier()))
                replaced.insert(plugin->packageIdentifier(), existing);
        }
    }

    int installedCount = 0;
    if (!toInstall.isEmpty()) {
        ZWError installError;
        // All accepted bundles are installed in one call. An error's text becomes the message, a
        // permission error code sets authFailure, and any list that comes back is still counted.
        const auto installed = m_registry->installPluginsIntoAppSupportDir(toInstall, &installError);
        if (!installError.isNull()) {
            *message = installError.description;
            *authFailure = installError.code == kQBTPluginPermissionError;
        }
        if (installed) {
            installedCount = int(installed->size());
            for (const QBTScriptedPluginPtr& plugin : *installed) {
                // Posts one update notice per replaced plugin, with the new plugin under
                // "replacedWithPlugin"; the general notice is posted separately below.
                if (const ZWObjectPtr old = replaced.value(plugin->packageIdentifier()))
                    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(old),
                                                               {{QStringLiteral("replacedWithPlugin"), ZWVariant(plugin)}});
            }
        }
    }
    // The unpacked files are removed whatever the outcome.
    QDir(unpackFolder).removeRecursively();

    // Templates return the paths without the thank-you alert; downloadTemplateId opens the project
    // itself.
    if (isTemplate) {
        ZWLog(QStringLiteral("template download install complete, %ld plugins, project url %@"), qint64(installedCount), sampleProject);
        if (installedCount > 0)
            ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification);
        if (projectPath)
            *projectPath = sampleProject;
        if (instructionsPath)
            *instructionsPath = instructions;
        return installedCount;
    }

    // A successful plugin install posts the general update notice, then offers buttons only for
    // what was actually copied.
    if (installedCount > 0) {
        ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification);
        QString prefix;
        if (!instructions.isEmpty())
            prefix += QStringLiteral("\nInstructions for using this plugin were placed in your Documents folder. If you'd like to read them "
                                     "now, click the button below.\n\n");
        if (!sampleProject.isEmpty())
            prefix += QStringLiteral("A sample project was placed in your Documents folder. You can click the button below to open it now.\n\n");
        QStringList buttons{QStringLiteral("Ok")};
        if (!instructions.isEmpty())
            buttons << QStringLiteral("Show Instructions");
        if (!sampleProject.isEmpty())
            buttons << QStringLiteral("Open Example Project");
        const int answer = ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational, pluralInstalled(installedCount),
            QStringLiteral("%1If there's anything you need, or you'd like to offer us feedback, please get in touch at:\n%2\n").arg(prefix, m_supportAddress),
            buttons);
        // buttons.value turns an answer outside the list into an empty text, so nothing is opened.
        const QString chosen = buttons.value(answer);
        if (chosen == QLatin1String("Show Instructions") && m_opener.openFile) {
            m_opener.openFile(instructions);
        } else if (chosen == QLatin1String("Open Example Project") && m_opener.openProject) {
            QString openError;
            if (!m_opener.openProject(sampleProject, &openError))
                ZWLog(QStringLiteral("** %s: could not open document: %@"), ZW_METHOD_NAME, openError);
        }
    } else if (message->isEmpty()) {
        *message = QStringLiteral("Download did not contain any plugins");
        ZWLog(QStringLiteral("** store download: no plugins in download (%@)"), QVariant(QDir(contentRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)));
    }
    return installedCount;
}

void QBTStoreDownloads::downloadTemplateId(const QString& templateId, const QString& fileName, Handler handler)
{
    const QUrl url = QUrl::fromEncoded((QBTStoreSession::storeServerURLBase() + QStringLiteral("/download/template/") + encoded(templateId)
                                        + QLatin1Char('?') + tokenQuery() + QStringLiteral("&file=") + encoded(fileName))
                                           .toUtf8(),
                                       QUrl::StrictMode);
    get(url, nullptr, [this, handler](const Answer& answer) {
        // Unlike plugin downloads, any status above 399 is a failure here. The server's body is
        // used as the error text unless the body was cut off.
        if (answer.tooLarge || answer.connectionError || answer.data.isEmpty() || answer.status > 399 || answer.status == 0) {
            const QString text = !answer.data.isEmpty() && !answer.tooLarge
                ? QString::fromUtf8(answer.data)
                : QStringLiteral("%1, %2").arg(answer.status).arg(answer.connectionError ? answer.connectionError->description : QString());
            handler(ZWError(kTavrinServerErrorDomain, kQBTStoreTemplateDownloadError, text), answer.status, {});
            return;
        }
        if (answer.contentType != QLatin1String("application/zip")) {
            handler(ZWError(kTavrinServerErrorDomain, kQBTStoreTemplateDownloadError, QStringLiteral("Unknown content type for downloaded file")),
                    answer.status, {});
            return;
        }
        ZWError error;
        const std::unique_ptr<QTemporaryDir> folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("StoreTemplate"), &error);
        QFile archive(folder ? folder->filePath(QStringLiteral("archive.zip")) : QString());
        if (!folder || !archive.open(QIODevice::WriteOnly) || archive.write(answer.data) != answer.data.size() || !archive.flush()) {
            handler(ZWError(kTavrinServerErrorDomain, 0, folder ? archive.errorString() : error.description), answer.status, {});
            return;
        }
        archive.close();
        // Templates always go into a subfolder of Documents, which is created when missing.
        const QString projectFolder = templateProjectFolder();
        QDir().mkpath(projectFolder);
        QString message;
        bool authFailure = false;
        QString projectPath;
        QString instructions;
        unzipAndInstall(archive.fileName(), &projectFolder, &message, &authFailure, &projectPath, &instructions);
        // The project opens right away when an opener is set, and the instructions prompt appears
        // only when it opened.
        if (!projectPath.isEmpty() && m_opener.openProject) {
            QString openError;
            const ZWObjectRef document = m_opener.openProject(projectPath, &openError);
            if (!document) {
                ZWLog(QStringLiteral("** %s: could not open document: %@"), ZW_METHOD_NAME, openError);
            } else {
                if (!instructions.isEmpty()) {
                    const int answer = ZWPrompter::current()->runAlert(
                        ZWAlertStyle::Informational,
                        QStringLiteral("Instructions for this project template were placed in your Documents folder. Would you like to read them now?\n"),
                        {}, {QStringLiteral("Yes, Show Instructions"), QStringLiteral("No, Skip")});
                    // Any answer but the second button, "No, Skip", opens the instructions.
                    if (answer != 1 && m_opener.openFile)
                        m_opener.openFile(instructions);
                }
                ZWNotificationCenter::defaultCenter().post(kQBTDocumentWasCreatedFromTemplateNotification, document);
            }
        }
        // Success reports the project folder. Any install message is reported as an install error,
        // even when the project opened.
        if (message.isEmpty())
            handler(std::nullopt, answer.status, projectFolder);
        else
            handler(ZWError(kTavrinServerErrorDomain, kQBTStoreTemplateInstallError, message), answer.status, {});
    });
}

void QBTStoreDownloads::downloadUpdateForPluginWithInfo(const QVariantMap& statusEntry, Handler handler)
{
    // The token and the plugin's status entry go by POST as a compact JSON body, not in the query.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("token"), m_session->sessionToken()},
                                                      {QStringLiteral("plugin"), QJsonObject::fromVariantMap(statusEntry)}})
                                .toJson(QJsonDocument::Compact);
    const QUrl url(QBTStoreSession::storeServerURLBase() + QStringLiteral("/download/plugin-update"));
    const QString packageId = statusEntry.value(QStringLiteral("packageId")).toString();
    get(url, &body, [this, handler, packageId](const Answer& answer) {
        ZWLog(QStringLiteral("plugin update '%@' downloaded, data size %ld"), packageId, qint64(answer.data.size()));
        // A 404 raises an alert here before the handler gets it.
        if (answer.status == 404) {
            ZWPrompter::current()->runAlert(
                ZWAlertStyle::Warning, QStringLiteral("Plugin download is missing."),
                QStringLiteral("The file is missing from the server. Sorry about that!\n\nCould you report the error to us at %1? We'll fix it ASAP.\n")
                    .arg(m_supportAddress),
                {});
            handler(answer.connectionError, 404, {});
            return;
        }
        // The package identifier is passed where a product id would go. With a handler, results go
        // to the handler and not to the queue.
        handleCompletedPluginDownload(packageId, answer, handler);
    });
}
