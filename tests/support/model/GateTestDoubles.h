#pragma once

#include "LayoutTestDoubles.h"
#include "QBTLoginWebService.h"
#include "QBTProjectNode.h"

// A web-service block for login gates: it can write login code or not.
class FakeLoginService : public QBTProjectNode, public QBTLoginWebService {
public:
    explicit FakeLoginService(bool canLogin, const QString& name = QStringLiteral("service"))
        : QBTProjectNode(name), canLogin(canLogin)
    {
    }
    bool hasLoginCapability() const override { return canLogin; }

    bool canLogin;
};
