#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>
#include <memory>

class ZWSecretStore;

// The service a keychain item uses when it is given none.
extern const QString kQBTKeychainServiceName; // "TavrinZavira"

// One password in the user's secret store, identified by a service and an account name: how the
// application keeps a secret, such as an account password, out of project files and settings.
// Failures answer false or a null string with a log line; nothing is shown to the user.
//
// The names may be read and set from several threads; the store is called on the caller's thread.
class QBTKeychainItem {
public:
    // A null service name uses kQBTKeychainServiceName; a null store the default store.
    explicit QBTKeychainItem(const QString& serviceName = QString(), std::shared_ptr<ZWSecretStore> store = nullptr);
    QBTKeychainItem(const QBTKeychainItem&) = delete;
    QBTKeychainItem& operator=(const QBTKeychainItem&) = delete;

    QString serviceName() const;
    void setServiceName(const QString& serviceName);

    QString accountName() const;
    // Keeps the value's text ("%@"); an invalid value clears the name.
    void setAccountName(const QVariant& value);

    // Adds the item, or replaces the password of the existing one; a null password is stored as "".
    bool savePassword(const QString& password);
    // The stored password; a null string when there is none or the store fails.
    QString loadPassword() const;

private:
    mutable QMutex m_mutex;
    QString m_serviceName;
    QString m_accountName;
    std::shared_ptr<ZWSecretStore> m_store;
};
