#pragma once

#include "LayoutTestDoubles.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTLoginWebService.h"
#include "QBTProjectNode.h"

// An input field of a login gate: a data source whose iOS value is its text.
class GateFieldTestClip : public LayoutTestClip, public QBTIOSDataCollectionHook {
    ZW_OBJECT(GateFieldTestClip, LayoutTestClip)
public:
    GateFieldTestClip() { dataSource = true; }
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                             const QString& varName) override
    {
        return QStringLiteral("(%1.text ? %1.text : @\"\")").arg(varName);
    }
};

// A web-service block for login gates: it can write login code or not, and answers every data action
// with a text naming what it was given, recording each request.
class FakeLoginService : public QBTProjectNode, public QBTLoginWebService {
public:
    explicit FakeLoginService(bool canLogin, const QString& name = QStringLiteral("service"))
        : QBTProjectNode(name), canLogin(canLogin)
    {
    }
    bool hasLoginCapability() const override { return canLogin; }
    QString writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter*, QString* imports,
                                      QString* privateProperties) override
    {
        iosRequests.append(request);
        if (writesNothing)
            return QString();
        if (imports)
            *imports += QStringLiteral("#import \"QZLogin.h\"\n");
        if (privateProperties)
            *privateProperties += QStringLiteral("@property (nonatomic) QZLogin *login;\n");
        return iosText(request);
    }
    QString writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter*, QString* imports) override
    {
        androidRequests.append(request);
        if (writesNothing)
            return QString();
        if (imports)
            *imports += QStringLiteral("import java.util.HashMap;\n");
        return androidText(request);
    }

    // The method a plug-in would write: it runs every piece of code it was given.
    static QString iosText(const QBTDataActionRequest& r);
    static QString androidText(const QBTDataActionRequest& r);

    bool canLogin;
    bool writesNothing = false;
    QList<QBTDataActionRequest> iosRequests;
    QList<QBTDataActionRequest> androidRequests;
};
