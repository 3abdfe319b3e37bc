#pragma once

#include "QBTGorvaneStore.h"
#include "ZWNotificationToken.h"

#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class ZWObject;

// The shared store of the backend service's account and of the project's backend settings.
//
// The account configuration lives in "Gorvane Zavira/gorvane-account.conf" under the Application
// Support folder, one JSON object shared by every project; the store writes "accountName" and
// "accountPassword" there and keeps every other key it finds, in the file's order. The password is
// plain text, so the file is written atomically and readable by its owner only (0600); a file that
// cannot be read as an object is moved to "gorvane-account.conf.unreadable" before the next save, so
// nothing of it is lost. The project configuration is the current project's "gorvane-project.conf"
// as its document holds it (QBTDocument::gorvaneConf).
//
// The store refers to the current project without owning it and forgets it when the project's
// document closes. Everything but sharedInstance() belongs to the main thread.
class QBTGorvaneLocalData : public QBTGorvaneStore {
public:
    // A store over the standard folders.
    QBTGorvaneLocalData();
    // A store over the given account file and cache folder.
    QBTGorvaneLocalData(QString accountFilePath, QString cachePath);
    ~QBTGorvaneLocalData() override;
    QBTGorvaneLocalData(const QBTGorvaneLocalData&) = delete;
    QBTGorvaneLocalData& operator=(const QBTGorvaneLocalData&) = delete;

    // The one store of the run, made (and loaded) on first use.
    static QBTGorvaneLocalData& sharedInstance();

    // The account file read again (an empty configuration when it is missing or does not parse).
    void reloadAppSupportConf() override;
    // The account file's object, or none (a parse failure is logged).
    std::optional<nlohmann::ordered_json> _loadAppSupportConf();

    // The account's value for `key`, else the project's, else an invalid value.
    QVariant propertyForKey(const QString& key) const override;
    // "accountName" and "accountPassword" go to the account configuration, every other key to the
    // project's (and to its document, which is marked changed); then both files are saved.
    void setProperty(const QVariant& value, const QString& key) override;
    // The keys of the account configuration, in order.
    QStringList allKeys() const;

    // Switches to a project (none: no project) and takes its document's configuration.
    void setPatch(QBTAppPatch* patch) override;
    QBTAppPatch* appPatch() const;

    // Deletes the cache folder; a failure is ignored.
    void deleteProjectCache();

    QString _appSupportConfPath() const { return m_accountFilePath; }
    QString _appCachePath() const { return m_cachePath; }
    // Writes the account file, then the project's file.
    void _saveToAppSupportConf();
    // Writes "gorvane-project.conf" into the current project's package (none without one).
    void _saveInProjectConf();

    QVariantMap appSupportConf() const override;
    void setAppSupportConf(const QVariantMap& conf);
    QVariantMap appProjectConf() const;
    void setAppProjectConf(const QVariantMap& conf);

    // The largest account file read (1 MiB).
    static constexpr qint64 kMaxAccountFileSize = qint64(1) << 20;

private:
    QString m_accountFilePath;
    QString m_cachePath;
    nlohmann::ordered_json m_appSupportConf = nlohmann::ordered_json::object();
    nlohmann::ordered_json m_appProjectConf = nlohmann::ordered_json::object();
    // The account file exists but could not be used: it is moved aside before the next save.
    bool m_accountFileUnreadable = false;

    QBTAppPatch* m_patch = nullptr;
    std::weak_ptr<ZWObject> m_patchRef;
    bool m_patchIsShared = false;
    ZWNotificationToken m_documentCloseToken;
};
