#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTVideoClip;

// The video element's export: a self-contained player view class on iOS (loads the movie from the app's
// resources, plays while it is in a window, may loop) and a VideoView with a media controller on Android.
class QBTVideoClipExport : public QBTClipBaseElementExport,
                           public QBTIOSCustomViewInitHook,
                           public QBTAndroidStandardWidgetHook {
public:
    using Model = QBTVideoClip;
    explicit QBTVideoClipExport(QBTVideoClip& clip);

    // The area the scaled movie covers, at the element's origin inside its enclosing boxes.
    QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const override;
    std::optional<QString> writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter, const QString& varName) override;
    // Copies the movie and writes the player view class "<className>.h" and ".m". Always true.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // Copies the movie into the raw resources and answers the VideoView with its media controller.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;

private:
    QBTVideoClip& m_clip;
};
