#pragma once

#include "QBTFragmentWriter.h"
#include "QBTMobileScreenFormat.h"
#include "QBTSatelliteAppWriters.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBTAppExporter;
class QBTAppExporter_AndroidZavira;
class QBTClipBaseElement;
class QBTFragment;

// Writes the edge panel of the Android app: a provider class (template
// "android_samsungedge_cocktailprovider_java") in the package "<package>.<sub-package>" that draws every
// element of the edge screen into a bitmap shown in a remote view and sets the elements' tap actions, the
// portrait and landscape layouts "res/layout/edge_panel.xml" and "res/layout-land/edge_panel.xml", the
// provider description "res/xml/edge_panel_cocktail.xml" and the strings "edge_panel_provider_name" and
// "edge_panel_provider_description". The panel shows the 2560 × 160 screen turned by 90 degrees, so the
// layouts and the drawing code swap its axes.
//
// While the elements are asked for their code the exporter writes for the edge package, with rotated,
// unscaled graphics; its package id, scaling and rotation are put back on every path. A template that
// cannot be read or a file that cannot be written goes into the run's error slot and the export answers
// NO (the manifest names the provider class). Elements that cannot be shown are left out with a log line.
class QBTFragmentWriter_AndroidSamsungEdge : public QBTFragmentWriter, public QBTEdgePanelProviderWriting {
    ZW_OBJECT(QBTFragmentWriter_AndroidSamsungEdge, QBTFragmentWriter)
public:
    // The screen format of the edge screen and the panel's short side in pixels.
    static constexpr QBTMobileScreenFormat kEdgeScreenFormat = 21;
    static constexpr double kPanelWidthInPixels = 160;
    // The web-service refresh: at most one load per period, then two redraws after the given delays.
    static constexpr int kServiceRefreshPeriodMs = 3000;
    static constexpr int kFirstRedrawDelayMs = 1000;
    static constexpr int kSecondRedrawDelayMs = 2500;

    QBTFragmentWriter_AndroidSamsungEdge();
    ~QBTFragmentWriter_AndroidSamsungEdge() override;

    // --- QBTEdgePanelProviderWriting
    void setFragment(QBTFragment* fragment) override;
    // `className` is "<sub-package>.<class>" ("samsungEdgePanel.EdgePanelProvider").
    bool exportClips(const QList<std::shared_ptr<QBTClipBaseElement>>& clips, const QString& className,
                     QBTAppExporter& exporter, ZWError* error) override;

    // The remote-view description of one element from its frame in the edge format (keys "varName",
    // "renderMethodName", "renderSize", "renderInCanvasCode", "className" and "isCustomClass" for a graphic,
    // "hasRemoteViewAction", "remoteViewActionURLExpression", "remoteViewActionActivityClassName",
    // "remoteViewActionSourceDataSheet", "remoteViewActionSetupCode", "remoteViewActionContentVar",
    // "layoutXMLDecl", "layoutXMLDecl_landscape"), or none when the element cannot be shown in the panel.
    std::optional<QVariantMap>
    _makeAndroidRemoteViewDescForClip(QBTClipBaseElement& clip, const QString& varName, const QString& classNameBase,
                                      const QMap<QBTMobileScreenFormat, QRectF>& layoutFramesByScreenFormat,
                                      const QMap<QBTMobileScreenFormat, QVariant>& associatedDatasByScreenFormat,
                                      QBTAppExporter& exporter);

    // The `ImageView` of an element with that frame (edge-screen pixels) in the portrait and landscape
    // layouts.
    static QString portraitLayoutXMLDecl(const QRectF& frame, const QString& varName);
    static QString landscapeLayoutXMLDecl(const QRectF& frame, const QString& varName);

    // The click-intent code of the descriptions in order (declarations before the first action, the
    // data-sheet line once at the very start when an action reads the sheet).
    static QString actionsCode(const QList<QVariantMap>& descs);
    // The fields and the update statements of the web-service refresh; empty for a screen not fed by a
    // web service whose load the run writes.
    struct ServiceRefresh {
        QString privateVars;
        QString updateCode;
    };
    static ServiceRefresh serviceRefresh(QBTFragment& screen, QBTAppExporter_AndroidZavira& exporter);

private:
    std::optional<QString> drawingCode(QBTClipBaseElement& clip, const QString& varName, const QString& sheetVar,
                                       QBTAppExporter& exporter, QVariantMap& desc);
    void addTapAction(QBTClipBaseElement& clip, const QString& varName, const QString& sheetVar,
                      QBTAppExporter& exporter, QVariantMap& desc);

    QBTFragment* m_screen = nullptr;
};
