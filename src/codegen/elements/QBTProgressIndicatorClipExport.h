#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTWebElementExportHooks.h"

class QBTProgressIndicatorClip;

// The progress indicator's export: the hidden platform indicator (UIActivityIndicatorView, an indeterminate
// ProgressBar, an animated SVG circle on the web). The screen's action code starts and stops it.
class QBTProgressIndicatorClipExport : public QBTClipBaseElementExport,
                                       public QBTIOSStandardControlHook,
                                       public QBTIOSColorUpdateHook,
                                       public QBTAndroidStandardWidgetHook,
                                       public QBTWebDescriptionHook {
public:
    using Model = QBTProgressIndicatorClip;
    explicit QBTProgressIndicatorClipExport(QBTProgressIndicatorClip& clip);

    // The style sheet every web app with an indicator gets once.
    static const char* const kWebAppCSS;

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // The colour of the first dot as last drawn; the large style for views taller than 22 points.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    // The circle in the resolved colour (blue for a slot that holds no text), shown while the app is
    // loading, with an input-blocking overlay when the indicator blocks input. The app's style sheet gets
    // kWebAppCSS once, under the class name; an exporter without the web services gets nothing (logged).
    std::optional<QVariantMap> exportAsReactWebJSXWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                               ZWError* error) override;

private:
    QBTProgressIndicatorClip& m_clip;
};
