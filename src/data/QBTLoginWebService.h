#pragma once

#include <QString>
#include <QtGlobal>

// The data actions a web-service node writes code for (QBTDataActionRequest::dataAction).
enum QBTDataActionType : qint64 {
    QBTDataActionLogin = 0,
    QBTDataActionSend = 1,
    QBTDataActionStoredLoginCheck = 2,
    QBTDataActionLogout = 3,
};

// What a login gate needs of the web-service block that checks its logins: whether the block's plug-in
// can write login code. The code itself (the method of each data action on iOS and Android) is the
// block's writer's, which answers QBTIOSDataActionWriting and QBTAndroidDataActionWriting.
class QBTLoginWebService {
public:
    virtual ~QBTLoginWebService() = default;
    virtual bool hasLoginCapability() const = 0;
    // What the block's plug-in tells the designer when the block becomes a gate's login service (its
    // interface text "message:pluginWasActivatedForLoginGate"); empty when it has nothing to say.
    virtual QString activationTextForLoginGate() const { return QString(); }
};
