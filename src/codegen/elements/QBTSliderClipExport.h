#pragma once

#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTSliderClip;

// The slider's export: a bare UISlider on iOS (no value, range or action code); on Android an element
// without a widget of its own.
class QBTSliderClipExport : public QBTClipBaseElementExport, public QBTIOSStandardControlHook {
public:
    using Model = QBTSliderClip;
    explicit QBTSliderClipExport(QBTSliderClip& clip);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
};
