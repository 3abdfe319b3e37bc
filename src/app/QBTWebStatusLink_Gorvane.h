#pragma once

#include "QBTWebStatusLink.h"

// This edition's link: it accepts every request and does nothing with it. Nothing is sent, nothing
// is logged and no handler is ever called.
class QBTWebStatusLink_Gorvane : public QBTWebStatusLink {
public:
    // Makes a link and makes it the shared one; answers it (owned by the shared slot).
    static QBTWebStatusLink_Gorvane* create();

    void sendLaunchInfo(const OrderedDictionary&, ReplyHandler) override {}
    void getUpdateInfo(ReplyHandler) override {}
    void sendCrashLog(const QByteArray&, const QString&, const QString&) override {}
};
