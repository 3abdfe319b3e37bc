#pragma once

#include "QBTAndroidExportHooks.h"
#include "QBTAppExportableInProject.h"
#include "QBTExportWriter.h"
#include "QBTIOSExportHooks.h"

#include <QImage>
#include <QMap>
#include <QSet>

class QBTAndroidWearSatelliteAppNode;
class QBTAppleWatchSatelliteAppNode;
class QBTClipBaseElement;
class QBTClipContainer;
class QBTFragment;
class QBTInteractEventSequence;
class QBTSamsungEdgeSatelliteAppNode;
class QBTSatelliteAppNode;

// The export of the satellite apps (QBTSatelliteAppNode.h): each kind's writer lays the connected screen
// out and hands its elements to the satellite app's screen writer (QBTSatelliteAppWriters.h).
class QBTSatelliteAppNodeExport : public QBTExportWriter {
public:
    explicit QBTSatelliteAppNodeExport(QBTSatelliteAppNode& node);
    ~QBTSatelliteAppNodeExport() override;

    // The last entry of each container whose writer answers YES to shouldExportWithExporter, in
    // container order.
    static QList<std::shared_ptr<QBTClipBaseElement>>
    collectExportableClips(const QList<std::shared_ptr<QBTClipContainer>>& containers, QBTAppExporter* exporter);

protected:
    // The connected screen; logs when there is none.
    QBTFragment* connectedFragmentForExport() const;

private:
    QBTSatelliteAppNode& m_node;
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

// The edge panel, written into the Android project as a provider class with a preview picture.
class QBTSamsungEdgeSatelliteAppNodeExport : public QBTSatelliteAppNodeExport,
                                             public QBTSatelliteAppExportable,
                                             public QBTAndroidEdgePanelApp,
                                             public QBTAndroidLibraryDependent {
public:
    using Model = QBTSamsungEdgeSatelliteAppNode;
    explicit QBTSamsungEdgeSatelliteAppNodeExport(QBTSamsungEdgeSatelliteAppNode& node);

    static constexpr int kRenderWidth = 2560;
    static constexpr int kRenderHeight = 160;
    static constexpr int kPreviewWidth = 60;
    static constexpr int kPreviewHeight = 960;

    bool canExportToTarget(qint64 target, QBTAppExporter*) const override;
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

    QBTSamsungEdgeSatelliteAppNode& m_node;
};

// The watch app, written beside the iOS app; its actions that run on the phone become a handler in the
// app delegate.
class QBTAppleWatchSatelliteAppNodeExport : public QBTSatelliteAppNodeExport,
                                            public QBTSatelliteAppExportable,
                                            public QBTIOSWatchAppExporting {
public:
    using Model = QBTAppleWatchSatelliteAppNode;
    explicit QBTAppleWatchSatelliteAppNodeExport(QBTAppleWatchSatelliteAppNode& node);

    bool canExportToTarget(qint64 target, QBTAppExporter*) const override;
    // Lays the screen out, hands its flow and background elements to the WatchKit writer, and keeps the
    // phone-side handler code and the screens it opens.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool exportWatchAppWithExporter(QBTAppExporter_iOS7& exporter, ZWError* error) override;

    // Results of the last export; the screens in name order.
    QString remoteActionMethodHandlerCodeForAppDelegate() const override { return m_remoteActionHandlerCode; }
    QList<QBTFragment*> fragmentsTargetedByURLActions() const override;
    QBTFragment* watchFragment() const override;

    // The app delegate's handler statements for the watch's remote actions (by action name, in name
    // order); the screens opened go to `targetedFragments`.
    static QString remoteActionHandlerCode(const QMap<QString, std::shared_ptr<QBTInteractEventSequence>>& actions,
                                           QSet<QBTFragment*>& targetedFragments);

private:
    QBTAppleWatchSatelliteAppNode& m_node;
    QString m_remoteActionHandlerCode;
    QSet<QBTFragment*> m_fragmentsTargetedByURLActions;
};

// The wearable kind that nothing creates: no target writes it.
class QBTAndroidWearSatelliteAppNodeExport : public QBTSatelliteAppNodeExport, public QBTSatelliteAppExportable {
public:
    using Model = QBTAndroidWearSatelliteAppNode;
    explicit QBTAndroidWearSatelliteAppNodeExport(QBTAndroidWearSatelliteAppNode& node);

    bool canExportToTarget(qint64, QBTAppExporter*) const override { return false; }
};
