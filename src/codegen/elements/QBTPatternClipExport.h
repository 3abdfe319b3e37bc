#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"

class QBTPatternClip;
class ZWKMPixelBuffer;

// The pattern's export (the card's too): the element rendered once into a picture, shown by a small
// generated view class on iOS and by an ImageView on Android.
class QBTPatternClipExport : public QBTClipBaseElementExport,
                             public QBTAndroidStandardWidgetHook {
public:
    using Model = QBTPatternClip;
    explicit QBTPatternClipExport(QBTPatternClip& clip);

    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // The region of the sub-patch the exported picture shows: the whole layout frame (rendered tile by
    // tile when it is larger than a render tile).
    QRectF _renderRegionForExport() const;
    // Writes the picture asset (named after the class name less a final "View") and the class files.
    // Refused render access: "VivuErrorDomain" 62000 and nothing written. True only when the picture was
    // written.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // An ImageView showing the picture asset "<screen>_<element>" (xhdpi and a 0.75 hdpi copy); without a
    // written picture the view gets no source and the run a warning. Nothing when render access is refused.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    // The picture of the render region written as a PNG file of the exporter's run (its path), or a null
    // text when none could be made or written (`error` filled when the file could not be written).
    // `accessRefused` tells a refused render access apart.
    QString _renderExportPicture(QBTAppExporter* exporter, std::shared_ptr<ZWKMPixelBuffer>* picture,
                                 bool* accessRefused, ZWError* error);

private:
    QBTPatternClip& m_clip;
};
