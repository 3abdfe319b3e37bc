#pragma once

#include "ZWObjectRef.h"

#include <QString>
#include <QVariantMap>

// A notification: a name, the object that sent it and a dictionary of details.
//
// The object is a non-owning ZWObjectRef: observers match it by identity, and may read it through
// `objectAs<T>()` while the notification is being delivered. A notification does not keep its object
// alive; the notification queue drops a queued notification whose object has been destroyed.
class ZWNotification {
public:
    ZWNotification() = default;
    ZWNotification(QString name, ZWObjectRef object = {}, QVariantMap userInfo = {})
        : m_name(std::move(name)), m_object(std::move(object)), m_userInfo(std::move(userInfo)) {}

    const QString& name() const { return m_name; }
    const ZWObjectRef& object() const { return m_object; }
    const QVariantMap& userInfo() const { return m_userInfo; }

    template <class T> T* objectAs() const { return m_object.as<T>(); }

private:
    QString m_name;
    ZWObjectRef m_object;
    QVariantMap m_userInfo;
};
