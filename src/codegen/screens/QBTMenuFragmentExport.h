#pragma once

#include "QBTFragmentExport.h"

class QBTMenuFragment;

// The menu screen's export: it lays the screen out in its default format; a tab bar writes itself as a tab
// bar controller (iOS) or a tabbed fragment (Android), every other format hands its elements to the
// exporter's screen writers.
class QBTMenuFragmentExport : public QBTFragmentExport {
public:
    using Model = QBTMenuFragment;
    explicit QBTMenuFragmentExport(QBTMenuFragment& screen);

    // Lays the screen out in its default format; a tab bar writes itself as a tab bar controller, every
    // other format hands its elements to the exporter's view controller writer.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // Drawers: statements that set the view's width to the drawer's width; nothing for other formats.
    QString customInitForIOSViewWithVarName(const QString& varName, QBTAppExporter* exporter) override;
    // The UITabBarController subclass (header and implementation), one tab per button with a go-to link
    // on tap, icons as image assets "<base>TabIcon<i>".
    bool _exportIOSNativeTabController(const QString& className, QBTAppExporter* exporter, ZWError* error);
    // The hosting activity (with drawers when the screen or its tabs' screens open any), then the fragment:
    // tabbed for a tab bar (one record per tab), plain otherwise.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // Writes the button's icon (when it has one) into the run's temporary folder and registers it as the
    // image asset; an icon that cannot be written fails the export.
    bool writeTabIconAsset(const QBTClipBaseElement& button, const QString& assetName, QBTAppExporter* exporter,
                           ZWError* error);

private:
    QBTMenuFragment& m_screen;
};
