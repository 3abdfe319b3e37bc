#pragma once

#include "ZWNotificationCenter.h"

#include <QList>
#include <QString>

// Records the notifications of one name, from any sender, while it lives.
struct Posted {
    explicit Posted(const QString& name)
        : token(ZWNotificationCenter::defaultCenter().observe(name, {}, [this](const ZWNotification& n) { list << n; }))
    {
    }
    QList<ZWNotification> list;
    ZWNotificationToken token;
};
