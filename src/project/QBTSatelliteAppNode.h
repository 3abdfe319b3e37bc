#pragma once

#include "QBTAndroidExportHooks.h"
#include "QBTAppExportableInProject.h"
#include "QBTIOSExportHooks.h"
#include "QBTProjectNode.h"

#include <QImage>
#include <QMap>
#include <QSet>

class QBTClipBaseElement;
class QBTClipContainer;
class QBTInteractEventSequence;
class QBTFragment;

// Export targets of the satellite apps.
enum : qint64 {
    kQBTExportTargetEdgePanel = 0x1000,
    kQBTExportTargetWatchKit = 0x1001,
    kQBTExportTargetTizenWearable = 0x1002,
};

// A companion app on a second device (watch, edge panel, wearable): a map block whose one input, "first
// launch", is connected to the satellite app's screen. A project holds at most one node of each kind.
class QBTSatelliteAppNode : public QBTProjectNode {
    ZW_OBJECT(QBTSatelliteAppNode, QBTProjectNode)
public:
    explicit QBTSatelliteAppNode(const QString& name = QString());

    // The screen connected to "first launch", or none.
    QBTFragment* connectedFragment() const;
    // The last entry of each container that answers YES to shouldExportWithExporter, in container order.
    static QList<std::shared_ptr<QBTClipBaseElement>>
    collectExportableClips(const QList<std::shared_ptr<QBTClipContainer>>& containers, QBTAppExporter* exporter);

protected:
    // The connected screen; logs when there is none.
    QBTFragment* connectedFragmentForExport() const;
};

// The export answers of a satellite node that writes itself into one target only.
class QBTSatelliteAppExportable : public QBTAppExportableInProject {
public:
    bool validateSettingsWithExporter(QBTAppExporter*, QStringList*) override { return true; }
    bool isExportableAsStandardIOS7Control() const override { return false; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    QString coalescedExportIOSClassNameWithPrefix(const QString&) const override { return QString(); }
    QString coalescedExportAndroidClassName() const { return QString(); }
    bool exportAsIOSClassNamed(const QString&, QBTAppExporter*, ZWError*) override { return false; }
    bool exportAsAndroidClassNamed(const QString&, QBTAppExporter*, ZWError*) override { return false; }
};

// The edge panel of a phone with an edge screen: written into the Android project as a provider class
// with a preview picture.
class QBTSamsungEdgeSatelliteAppNode : public QBTSatelliteAppNode,
                                       public QBTSatelliteAppExportable,
                                       public QBTAndroidEdgePanelApp,
                                       public QBTAndroidLibraryDependent {
    ZW_OBJECT(QBTSamsungEdgeSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;
    static constexpr int kRenderWidth = 2560;
    static constexpr int kRenderHeight = 160;
    static constexpr int kPreviewWidth = 60;
    static constexpr int kPreviewHeight = 960;

    QString displayName() const override { return QStringLiteral("Samsung Edge"); }
    bool canExportToTarget(qint64 target, QBTAppExporter*) const override { return target == kQBTExportTargetEdgePanel; }
    // Writes the preview picture "edge_panel_preview" (a picture that cannot be written is logged and left
    // out), lays the screen out and hands its elements to the edge-panel writer.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool exportAsAndroidEdgePanelNamed(const QString& className, QBTAppExporter& exporter) override
    {
        return exportAsAndroidClassNamed(className, &exporter, nullptr);
    }

    QStringList androidLibraryDependencies() const override;
    QString androidPluginBundlePath() const override { return QString(); }

    // The panel's preview from a render of the screen: a blue field of 60 × 960 with the render turned a
    // quarter clockwise (its left end at the top), scaled by 0.75 and centred.
    static QImage edgePanelPreviewFromRender(const QImage& render);

private:
    void writePreviewImage(QBTFragment& fragment, QBTAppExporter& exporter);
};

// The watch app: written beside the iOS app; its actions that run on the phone become a handler in the
// app delegate.
class QBTAppleWatchSatelliteAppNode : public QBTSatelliteAppNode,
                                      public QBTSatelliteAppExportable,
                                      public QBTIOSWatchAppExporting {
    ZW_OBJECT(QBTAppleWatchSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;

    QString displayName() const override { return QStringLiteral("Apple Watch"); }
    bool canExportToTarget(qint64 target, QBTAppExporter*) const override { return target == kQBTExportTargetWatchKit; }
    // Lays the screen out, hands its flow and background elements to the WatchKit writer, and keeps the
    // phone-side handler code and the screens it opens.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool exportWatchAppWithExporter(QBTAppExporter_iOS7& exporter, ZWError* error) override;

    // Results of the last export; not archived.
    QString remoteActionMethodHandlerCodeForAppDelegate() const { return m_remoteActionHandlerCode; }
    void setRemoteActionMethodHandlerCodeForAppDelegate(const QString& code) { m_remoteActionHandlerCode = code; }
    QSet<QBTFragment*> fragmentsTargetedByURLActions() const { return m_fragmentsTargetedByURLActions; }
    void setFragmentsTargetedByURLActions(const QSet<QBTFragment*>& fragments) { m_fragmentsTargetedByURLActions = fragments; }

    // The app delegate's handler statements for the watch's remote actions (by action name, in name
    // order); the screens opened go to `targetedFragments`.
    static QString remoteActionHandlerCode(const QMap<QString, std::shared_ptr<QBTInteractEventSequence>>& actions,
                                           QSet<QBTFragment*>& targetedFragments);

private:
    QString m_remoteActionHandlerCode;
    QSet<QBTFragment*> m_fragmentsTargetedByURLActions;
};

// The wearable app of a Tizen watch, standalone or as a companion of the phone app.
class QBTTizenWearableSatelliteAppNode : public QBTSatelliteAppNode {
    ZW_OBJECT(QBTTizenWearableSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;
    static void defineProperties(ZWClassInfo& info);

    QString displayName() const override { return QStringLiteral("Tizen Wearable Satellite App"); }
    bool isCompanionApp() const { return m_isCompanionApp; }
    void setIsCompanionApp(bool companion) { m_isCompanionApp = companion; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    bool m_isCompanionApp = true;
};

// A wearable app kind that nothing creates; kept so that archives naming it still load.
class QBTAndroidWearSatelliteAppNode : public QBTSatelliteAppNode, public QBTSatelliteAppExportable {
    ZW_OBJECT(QBTAndroidWearSatelliteAppNode, QBTSatelliteAppNode)
public:
    using QBTSatelliteAppNode::QBTSatelliteAppNode;
    bool canExportToTarget(qint64, QBTAppExporter*) const override { return false; }
};
