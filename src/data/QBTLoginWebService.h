#pragma once

#include "QBTInteractionNeighbours.h"

// The data actions a web-service node writes code for (QBTDataActionRequest::dataAction).
enum QBTDataActionType : qint64 {
    QBTDataActionLogin = 0,
    QBTDataActionSend = 1,
    QBTDataActionStoredLoginCheck = 2,
    QBTDataActionLogout = 3,
};

// What a login gate needs of the web-service block that checks its logins: whether the block's plug-in
// can write login code, and the method it writes for each data action on iOS and Android (the
// QBTIOSDataActionWriting and QBTAndroidDataActionWriting answers; an empty text when it writes none).
class QBTLoginWebService : public QBTIOSDataActionWriting, public QBTAndroidDataActionWriting {
public:
    virtual bool hasLoginCapability() const = 0;
};
