#pragma once

#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTExpandingBoxClip;

// The box's export: a UIView with the styling shape's fill as background and its border (the iOS screen
// writer adds the shadow). On Android the box is exported as an element without a widget of its own.
class QBTExpandingBoxClipExport : public QBTClipBaseElementExport, public QBTIOSStandardControlHook {
public:
    using Model = QBTExpandingBoxClip;
    explicit QBTExpandingBoxClipExport(QBTExpandingBoxClip& clip);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    // The left and top paddings move the view's bounds (at screen format 5's scale, in points); the fill
    // colour is the background (transparent without one); a stroked shape gets its border at half its
    // stroke width, as the canvas draws it. Corner radius and gradients are not exported.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;

private:
    QBTExpandingBoxClip& m_clip;
};
