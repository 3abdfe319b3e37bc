#pragma once

#include "GateTestDoubles.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTInteractionNeighbours.h"

// An input field of a login gate: a data source whose iOS value (its writer's answer) is its text.
class GateFieldTestClip : public LayoutTestClip {
    ZW_OBJECT(GateFieldTestClip, LayoutTestClip)
public:
    GateFieldTestClip() { dataSource = true; }
};

class GateFieldTestClipExport : public QBTClipBaseElementExport, public QBTIOSDataCollectionHook {
public:
    using Model = GateFieldTestClip;
    explicit GateFieldTestClipExport(GateFieldTestClip& field) : QBTClipBaseElementExport(field) {}
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter*,
                                                                             const QString& varName) override
    {
        return QStringLiteral("(%1.text ? %1.text : @\"\")").arg(varName);
    }
};

// A login service that is its own writer: it answers every data action with a text naming what it was
// given, recording each request.
class RecordingLoginService : public FakeLoginService,
                              public QBTExportWriter,
                              public QBTIOSDataActionWriting,
                              public QBTAndroidDataActionWriting {
    ZW_OBJECT(RecordingLoginService, QBTProjectNode)
public:
    using FakeLoginService::FakeLoginService;
    QString writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter*, QString* imports,
                                      QString* privateProperties) override;
    QString writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter*, QString* imports) override;

    // The method a plug-in would write: it runs every piece of code it was given.
    static QString iosText(const QBTDataActionRequest& r);
    static QString androidText(const QBTDataActionRequest& r);

    bool writesNothing = false;
    QList<QBTDataActionRequest> iosRequests;
    QList<QBTDataActionRequest> androidRequests;
};

// Registers the writers of the gate doubles (after every writer of the model).
void RegisterGateExportTestWriters();
