/*
 * Keeps secrets in a hash keyed by the (service, account) pair. Each call checks the names first,
 * then holds the mutex for its lookup or change. add() only creates and replace() only overwrites,
 * so a caller wanting either one must act on the error the first call returns.
 */
#include "ZWMemorySecretStore.h"

#include <QMutexLocker>

int ZWMemorySecretStore::find(const QString& service, const QString& account, QByteArray* secret)
{
    // A name pair that isValidItemName rejects gives the parameter error without the store being
    // locked or read.
    if (!isValidItemName(service, account))
        return kZWSecretStoreParameterError;
    QMutexLocker lock(&m_mutex);
    const auto item = m_items.constFind(Key(service, account));
    if (item == m_items.constEnd())
        return kZWSecretStoreItemNotFound;
    // A null secret pointer turns the call into an existence check: success or not-found, with
    // nothing written.
    if (secret)
        *secret = *item;
    return kZWSecretStoreSuccess;
}

int ZWMemorySecretStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    if (!isValidItemName(service, account))
        return kZWSecretStoreParameterError;
    QMutexLocker lock(&m_mutex);
    const Key key(service, account);
    // An existing item is left unchanged; replace() is the call that overwrites.
    if (m_items.contains(key))
        return kZWSecretStoreDuplicateItem;
    m_items.insert(key, secret);
    return kZWSecretStoreSuccess;
}

int ZWMemorySecretStore::replace(const QString& service, const QString& account, const QByteArray& secret)
{
    if (!isValidItemName(service, account))
        return kZWSecretStoreParameterError;
    QMutexLocker lock(&m_mutex);
    const auto item = m_items.find(Key(service, account));
    if (item == m_items.end())
        return kZWSecretStoreItemNotFound;
    *item = secret;
    return kZWSecretStoreSuccess;
}

int ZWMemorySecretStore::itemCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}
