/*
 * Keeps two JSON key/value stores, one for the account keys and one for everything else, and
 * persists them. The account store lives in a file under the application-support folder. The
 * project store comes from the attached document and is written beside its file. The default and
 * two-path constructors both load the account file at once, and `setPatch` swaps in the project
 * store of a document and drops it again when that document closes. `setProperty` routes each key
 * to its store and then saves the account file followed by the project file. Lookups try the
 * account store first.
 */
#include "QBTGorvaneLocalData.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kAccountNameKey = QStringLiteral("accountName");
const QString kAccountPasswordKey = QStringLiteral("accountPassword");
const QString kStoreFolderName = QStringLiteral("Gorvane Zavira");
const QString kAccountFileName = QStringLiteral("gorvane-account.conf");
const QString kUnreadableSuffix = QStringLiteral(".unreadable");
const QString kJSONFailureLine = QStringLiteral("** unable to generate json for gorvane conf, error '%@'");

// These two names are the only keys kept in the account file; every other key goes to the project
// store.
bool isAccountKey(const QString& key)
{
    return key == kAccountNameKey || key == kAccountPasswordKey;
}

// Writes `bytes` to a new file beside `path` with `mode`, flushes it and renames it over `path`, so
// readers see the old file or the whole new one. A link at `path` is replaced, not written through.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, mode_t mode, QString* reason)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits in the same folder as the target, which is what lets the final
    // `rename` replace it in one step.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // made 0600
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The final mode is set before any byte is written, so the content is never visible with the
    // temporary file's mode.
    bool written = ::fchmod(fd, mode) == 0;
    for (qsizetype offset = 0; written && offset < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (count < 0 && errno == EINTR)
            continue;
        // A write that returns zero is treated as a failure, which ends the loop instead of
        // retrying forever.
        written = count > 0;
        offset += count > 0 ? count : 0;
    }
    written = written && ::fsync(fd) == 0;
    // `errno` is saved before `close`, which may overwrite it, so the reason names the write or
    // fsync failure.
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(written ? errno : error));
    ::unlink(temporary.constData());
    return false;
}

QVariantMap variantMapOf(const nlohmann::ordered_json& json)
{
    return ZWVariantFromOrderedJSON(json).toMap();
}

// A map's entries added to (or replacing in) an ordered object, its other keys kept in place.
nlohmann::ordered_json mergedInOrder(const nlohmann::ordered_json& ordered, const QVariantMap& conf, ZWError* error)
{
    // The result holds exactly the keys of `conf`. Kept keys stay in their old order, and new ones
    // follow in the map's sorted key order. For example, {c:1,a:2,z:3} merged with {a:9,c:8,d:6}
    // gives {c:8,a:9,d:6}.
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    for (const auto& [key, value] : ordered.items()) {
        if (conf.contains(QString::fromStdString(key)))
            result[key] = value;
    }
    for (auto it = conf.constBegin(); it != conf.constEnd(); ++it)
        result[it.key().toStdString()] = ZWOrderedJSONFromVariant(it.value(), error);
    return result;
}

} // namespace

QBTGorvaneLocalData::QBTGorvaneLocalData()
    : QBTGorvaneLocalData(ZWPlatformFolders::applicationSupportPath() + QLatin1Char('/') + kStoreFolderName +
                              QLatin1Char('/') + kAccountFileName,
                          ZWPlatformFolders::cachesPath() + QLatin1Char('/') + kStoreFolderName +
                              QStringLiteral("/fsCachedData"))
{
}

QBTGorvaneLocalData::QBTGorvaneLocalData(QString accountFilePath, QString cachePath)
    : m_accountFilePath(std::move(accountFilePath)), m_cachePath(std::move(cachePath))
{
    reloadAppSupportConf();
}

QBTGorvaneLocalData::~QBTGorvaneLocalData() = default;

QBTGorvaneLocalData& QBTGorvaneLocalData::sharedInstance()
{
    // A function-local static, built on the first call and shared by every later caller.
    static QBTGorvaneLocalData store;
    return store;
}

void QBTGorvaneLocalData::reloadAppSupportConf()
{
    std::optional<nlohmann::ordered_json> conf = _loadAppSupportConf();
    m_appSupportConf = conf ? std::move(*conf) : nlohmann::ordered_json::object();
}

std::optional<nlohmann::ordered_json> QBTGorvaneLocalData::_loadAppSupportConf()
{
    // A file that cannot be opened, such as a missing one, is not flagged, so the next save simply
    // creates it.
    m_accountFileUnreadable = false;
    QFile file(m_accountFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The flag stays set on every path that returns without a usable object, whether the file is
    // oversized, not JSON or not an object.
    m_accountFileUnreadable = true;
    // Reading one byte past the limit detects an oversized file without reading the whole of it.
    const QByteArray text = file.read(kMaxAccountFileSize + 1);
    ZWError error;
    std::optional<nlohmann::ordered_json> conf;
    if (text.size() > kMaxAccountFileSize)
        error = ZWError(kZWFoundationErrorDomain, kZWJSONReadError, QStringLiteral("the file is larger than 1 MiB"));
    else
        conf = ZWOrderedJSONFromText(text, &error);
    if (conf && !conf->is_object()) {
        conf.reset();
        error = ZWError(kZWFoundationErrorDomain, kZWJSONWrongTopLevelError, QStringLiteral("the top level is not an object"));
    }
    if (!conf) {
        ZWLog(QStringLiteral("** %s: error parsing gorvane-account.conf (error: %@)"), ZW_METHOD_NAME, error.description);
        return std::nullopt;
    }
    m_accountFileUnreadable = false;
    return conf;
}

QVariant QBTGorvaneLocalData::propertyForKey(const QString& key) const
{
    const std::string name = key.toStdString();
    // A null value counts as absent, so a null in the account store falls through to the project
    // store.
    if (const auto it = m_appSupportConf.find(name); it != m_appSupportConf.end() && !it->is_null())
        return ZWVariantFromOrderedJSON(*it);
    if (const auto it = m_appProjectConf.find(name); it != m_appProjectConf.end() && !it->is_null())
        return ZWVariantFromOrderedJSON(*it);
    return {};
}

void QBTGorvaneLocalData::setProperty(const QVariant& value, const QString& key)
{
    ZWError error;
    nlohmann::ordered_json json = ZWOrderedJSONFromVariant(value, &error);
    // A value that cannot become JSON is logged, and neither store nor any file is changed.
    if (!error.description.isEmpty()) {
        ZWLog(kJSONFailureLine, error.description);
        return;
    }
    if (isAccountKey(key)) {
        m_appSupportConf[key.toStdString()] = std::move(json);
    } else {
        m_appProjectConf[key.toStdString()] = std::move(json);
        // The document saves its own copy with the package: it must hold the key too.
        if (auto* document = m_patch ? dynamic_cast<QBTDocument*>(appPatch()->document()) : nullptr) {
            document->setGorvaneConf(variantMapOf(m_appProjectConf));
            document->updateChangeCount(ZWDocumentChangeType::Done);
        }
    }
    // Both files are written here, the account file first and then the project file.
    _saveToAppSupportConf();
}

QStringList QBTGorvaneLocalData::allKeys() const
{
    QStringList keys;
    // Only the account store's keys are listed, in their stored order.
    for (const auto& [key, value] : m_appSupportConf.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

QBTAppPatch* QBTGorvaneLocalData::appPatch() const
{
    // When the patch was owned through a shared pointer, its destruction is detected here. A patch
    // without such ownership is returned as stored.
    if (m_patchIsShared && m_patchRef.expired())
        return nullptr;
    return m_patch;
}

void QBTGorvaneLocalData::setPatch(QBTAppPatch* patch)
{
    // The previous document's close observation is dropped before the new patch is taken.
    m_documentCloseToken.reset();
    m_patch = patch;
    m_patchRef = patch ? patch->weak_from_this() : std::weak_ptr<ZWObject>();
    m_patchIsShared = !m_patchRef.expired();
    m_appProjectConf = nlohmann::ordered_json::object();
    auto* document = patch ? dynamic_cast<QBTDocument*>(patch->document()) : nullptr;
    if (!document)
        return;
    ZWError error;
    m_appProjectConf = ZWOrderedJSONFromVariant(document->gorvaneConf(), &error);
    // A project store from the document that is not an object is replaced by an empty one.
    if (!m_appProjectConf.is_object())
        m_appProjectConf = nlohmann::ordered_json::object();
    m_documentCloseToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentWillCloseNotification, document, [this](const ZWNotification&) {
            // On close the patch and its project store are forgotten, so later saves skip the
            // project file.
            m_patch = nullptr;
            m_patchRef.reset();
            m_patchIsShared = false;
            m_appProjectConf = nlohmann::ordered_json::object();
            // Not reset from inside its own delivery.
        });
}

void QBTGorvaneLocalData::deleteProjectCache()
{
    QDir(m_cachePath).removeRecursively();
}

void QBTGorvaneLocalData::_saveToAppSupportConf()
{
    const QByteArray text = ZWTextFromOrderedJSON(m_appSupportConf, true).toUtf8();
    const QFileInfo info(m_accountFilePath);
    QDir().mkpath(info.absolutePath());
    // An account file that failed to load is renamed aside with the ".unreadable" suffix rather
    // than overwritten. If that rename fails for any reason other than a missing file, the account
    // file is not written this time, but the project file still is.
    if (m_accountFileUnreadable) {
        const QByteArray from = QFile::encodeName(m_accountFilePath);
        const QByteArray to = QFile::encodeName(m_accountFilePath + kUnreadableSuffix);
        if (::rename(from.constData(), to.constData()) == 0 || errno == ENOENT)
            m_accountFileUnreadable = false;
    }
    QString reason;
    if (!m_accountFileUnreadable && !writeFileAtomically(m_accountFilePath, text, 0600, &reason))
        ZWLog(QStringLiteral("** unable to save gorvane-account.conf, error '%@'"), reason);
    _saveInProjectConf();
}

void QBTGorvaneLocalData::_saveInProjectConf()
{
    QBTAppPatch* patch = appPatch();
    auto* document = patch ? dynamic_cast<QBTDocument*>(patch->document()) : nullptr;
    if (!document || document->filePath().isEmpty())
        return;
    ZWError error;
    // The project file's path is derived from the document's path. An empty result, or a failed
    // write, is logged with the reason.
    const QString path = ZWConfinePath(document->filePath(), QBTDocument::kGorvaneConfFileName, &error);
    QString reason = error.description;
    if (path.isEmpty() ||
        !writeFileAtomically(path, ZWTextFromOrderedJSON(m_appProjectConf, true).toUtf8(), 0644, &reason))
        ZWLog(QStringLiteral("** unable to save json in gorvane-project.conf, error '%@'"), reason);
}

QVariantMap QBTGorvaneLocalData::appSupportConf() const
{
    return variantMapOf(m_appSupportConf);
}

void QBTGorvaneLocalData::setAppSupportConf(const QVariantMap& conf)
{
    ZWError error;
    // Merged in memory only; nothing is saved, and a conversion error is ignored.
    m_appSupportConf = mergedInOrder(m_appSupportConf, conf, &error);
}

QVariantMap QBTGorvaneLocalData::appProjectConf() const
{
    return variantMapOf(m_appProjectConf);
}

void QBTGorvaneLocalData::setAppProjectConf(const QVariantMap& conf)
{
    ZWError error;
    // Like the account store, this merge changes memory only and neither saves the file nor
    // updates the document.
    m_appProjectConf = mergedInOrder(m_appProjectConf, conf, &error);
}
