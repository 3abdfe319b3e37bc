/*
 * Exports the slider as a plain UISlider with empty init code; no Android widget hook is
 * implemented here.
 */
#include "QBTSliderClipExport.h"

#include "QBTAppExporter.h"
#include "QBTSliderClip.h"

QBTSliderClipExport::QBTSliderClipExport(QBTSliderClip& clip) : QBTClipBaseElementExport(clip) {}

std::optional<QVariantMap> QBTSliderClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*, const QString&,
                                                                                        ZWError*)
{
    // The empty init string leaves the UISlider at its UIKit defaults.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("UISlider")},
                       {kQBTAppExportKey_ViewInitString, QString(QLatin1String(""))}};
}
