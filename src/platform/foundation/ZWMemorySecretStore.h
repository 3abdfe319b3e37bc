#pragma once

#include "ZWSecretStore.h"

#include <QHash>
#include <QMutex>
#include <QPair>

// A secret store held in memory for the life of the object: what tests and machines without a desktop
// session use. Safe to call from any thread.
class ZWMemorySecretStore : public ZWSecretStore {
public:
    int find(const QString& service, const QString& account, QByteArray* secret) override;
    int add(const QString& service, const QString& account, const QByteArray& secret) override;
    int replace(const QString& service, const QString& account, const QByteArray& secret) override;

    int itemCount() const;

private:
    using Key = QPair<QString, QString>;
    mutable QMutex m_mutex;
    QHash<Key, QByteArray> m_items;
};
