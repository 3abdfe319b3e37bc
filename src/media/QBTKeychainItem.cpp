/*
 * Saves and loads one password through a ZWSecretStore, keyed by a service and an account name.
 * Both names sit behind a mutex and are copied out at the start of each store call, so the store
 * runs without the lock and sees one consistent pair. An empty account name stops both calls
 * before the store is touched.
 */
#include "QBTKeychainItem.h"

#include "ZWLog.h"
#include "ZWSecretStore.h"
#include "ZWStringFormat.h"

#include <QMutexLocker>

const QString kQBTKeychainServiceName = QStringLiteral("TavrinZavira");

// Only a null service name takes the default; an empty string is kept as given.
QBTKeychainItem::QBTKeychainItem(const QString& serviceName, std::shared_ptr<ZWSecretStore> store)
    : m_serviceName(serviceName.isNull() ? kQBTKeychainServiceName : serviceName),
      m_store(store ? std::move(store) : ZWSecretStore::defaultStore())
{
}

QString QBTKeychainItem::serviceName() const
{
    QMutexLocker lock(&m_mutex);
    return m_serviceName;
}

void QBTKeychainItem::setServiceName(const QString& serviceName)
{
    QMutexLocker lock(&m_mutex);
    m_serviceName = serviceName;
}

QString QBTKeychainItem::accountName() const
{
    QMutexLocker lock(&m_mutex);
    return m_accountName;
}

void QBTKeychainItem::setAccountName(const QVariant& value)
{
    // The text is made outside the lock, so only the assignment is guarded.
    const QString text = value.isValid() ? ZWDescriptionOfVariant(value) : QString();
    QMutexLocker lock(&m_mutex);
    m_accountName = text;
}

bool QBTKeychainItem::savePassword(const QString& password)
{
    const QString service = serviceName();
    const QString account = accountName();
    if (account.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no account name"), ZW_METHOD_NAME);
        return false;
    }
    const QByteArray secret = password.toUtf8();
    ZWLog(QStringLiteral("updating keychain password for '%@', account '%@'"), service, account);
    QByteArray existing;
    // Looking the item up first decides between replacing an existing item and adding a new one.
    const bool found = m_store->find(service, account, &existing) == kZWSecretStoreSuccess;
    int status;
    if (found) {
        status = m_store->replace(service, account, secret);
        ZWLog(QStringLiteral("keychain item modifyattributesanddata status: %d"), status);
    } else {
        status = m_store->add(service, account, secret);
        ZWLog(QStringLiteral("keychain item addgenericpassword status: %d"), status);
    }
    if (status != kZWSecretStoreSuccess) {
        // Stores hand out no item references: the line shows whether an item was found.
        ZWLog(QStringLiteral("** %s, '%@': keychain api error %d (itemref %p)"), ZW_METHOD_NAME, account, status,
              found ? static_cast<const void*>(&existing) : nullptr);
        return false;
    }
    return true;
}

QString QBTKeychainItem::loadPassword() const
{
    const QString service = serviceName();
    const QString account = accountName();
    if (account.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no account name"), ZW_METHOD_NAME);
        return QString();
    }
    QByteArray secret;
    const int status = m_store->find(service, account, &secret);
    if (status == kZWSecretStoreItemNotFound)
        return QString();
    if (status != kZWSecretStoreSuccess) {
        ZWLog(QStringLiteral("** %s, '%@': error %d"), ZW_METHOD_NAME, account, status);
        return QString();
    }
    // A stored empty password answers an empty but non-null string, so callers can tell it from a
    // missing item, which answers null.
    if (secret.isEmpty())
        return QStringLiteral("");
    return QString::fromUtf8(secret);
}
