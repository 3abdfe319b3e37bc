#pragma once

#include "KMTypes.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTTizenElementExportHooks.h"

#include <QTransform>
#include <functional>
#include <limits>

class QBTImageClip;
class ZWKMPixelBuffer;

// The image element's export. Preparation: per layout pass the writer reads the element's frames with
// the content transforms of every screen format and remembers the largest scale any format shows the
// picture at; the exported picture (its own pixels, or the rendered sub-patch when blurred or with custom
// content) is stored smaller when no format shows it at 85 % or more. Pictures are written to temporary
// files through the exporter and recorded in the export scratch until the flush hands them over.
//
// Export: on iOS a view class of its own (the picture drawn, in a layer with the content transform, or
// in tiles along the layout flow; QBTImageClipIOSExport.cpp), on the watch an image of the storyboard, on
// Android a Java view class with density drawables (QBTImageClipAndroidExport.cpp), on Tizen an elementary
// image of the picture cut to the frame (QBTImageClipTizenExport.cpp); with the code that fills the view
// from data sheets and data slots, collects and clears its picture.
class QBTImageClipExport : public QBTClipBaseElementExport,
                           public QBTContentUpdateSourceHook,
                           public QBTIOSPreflightHook,
                           public QBTIOSTakeValuesFromDataSheetHook,
                           public QBTIOSContentUpdateHook,
                           public QBTIOSDataCollectionHook,
                           public QBTIOSDataClearingHook,
                           public QBTWatchKitElementHook,
                           public QBTAndroidPreflightHook,
                           public QBTAndroidTakeValuesFromDataSheetHook,
                           public QBTAndroidContentUpdateHook,
                           public QBTAndroidDataCollectionHook,
                           public QBTAndroidDataClearingHook,
                           public QBTTizenPreflightHook,
                           public QBTTizenEFLElementHook {
public:
    using Model = QBTImageClip;
    explicit QBTImageClipExport(QBTImageClip& clip);

    enum IOSExportMode : quint64 { IOSExportDrawing = 0, IOSExportLayer = 1, IOSExportFlowTiles = 2 };
    enum AndroidExportMode : quint64 { AndroidExportPicture = 0, AndroidExportFlowTiles = 1 };
    static constexpr double kAndroidMaxPictureSide = 2048;

    // The element's own answers.
    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;

    // --- export preparation
    // A layout pass for the exporter starts: the largest content scale seen is forgotten.
    void enterLayoutFramePassForExporter(QBTAppExporter* exporter) override;
    // The frame at its origin inside the enclosing boxes; `associatedData` (when given) receives a map
    // with "contentTransformMatricesString": the root's and the picture's transforms, each followed by
    // the move to the frame's origin and the scale to device units. Records the largest scale.
    QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const override;
    double maxScaleInExportedContentTransforms() const { return m_maxScaleInExportedContentTransforms; }
    // The largest scale of the current pass when strictly between 0 and kExportDownscaleLimit, else 1.
    double exportDownscaleFactor() const;
    // The picture for the asset steps: the own pixels, or the rendered sub-patch (blur, custom content),
    // resampled by exportDownscaleFactor; none when there is nothing to export.
    std::shared_ptr<ZWKMPixelBuffer> createExportPixelBuffer();
    // The same with the downscale factor lowered so that neither side exceeds `maxSide` pixels (no limit
    // when 0 or less); the factor applied goes to `appliedFactor` (when given).
    std::shared_ptr<ZWKMPixelBuffer> createExportPixelBufferWithinSide(double maxSide, double* appliedFactor);
    // The sub-patch in pieces of at most 2048 pixels along the flow, in flow order, at scale 1.
    QList<std::shared_ptr<ZWKMPixelBuffer>> createFlowTilePixelBuffers(bool layoutIsHorizontal);
    // Writes the picture to a temporary PNG file through the exporter and records it as an asset of that
    // name ("png_universal" → path); false (logged) when it cannot be written.
    bool writeExportPixelBuffer(KMPixelBufferRef buffer, const QString& assetName, QBTAppExporter* exporter);
    // The same for flow tiles: asset names "<assetName>_flowtile<i>"; the names written, in order.
    QStringList writeFlowTiles(const QList<std::shared_ptr<ZWKMPixelBuffer>>& tiles, const QString& assetName,
                               QBTAppExporter* exporter);
    // Chooses the mode, writes the pictures and leaves the code fragments for the class writer.
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className,
                                            QBTAppExporter* exporter, std::set<QString>* imports) override;
    // Following the flow, longer than 2.2 screens along it in the 640 × 1136 portrait format.
    bool iOSExportsAsMultipleTilesInFragment(const QBTFragment* fragment,
                                             const QBTLayoutFramesByScreenFormat& layoutFrames) const;
    quint64 iosExportMode() const { return m_iosExportMode; }
    // Writes "<className>.h" and ".m", flushes the assets and clears the fragments; always true.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool fitHeightToContentInExportedApp() const override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override;
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                     const QString& varName) override;
    // The image effect's method for one of its published actions; a null text without an effect.
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;
    // The whole sub-patch as the watch app's image asset, and the storyboard image description.
    std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) override;
    void preflightAndroidExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                const QString& className, QBTAppExporter* exporter) override;
    // Following the flow, longer than 2048 pixels along it in any of the formats.
    bool androidExportsAsMultipleTilesInFragment(const QBTFragment* fragment,
                                                 const QBTLayoutFramesByScreenFormat& layoutFrames) const;
    quint64 androidExportMode() const { return m_androidExportMode; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    // Writes "java/<package path>/<className>.java" and flushes the drawables; always true.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool allowLayoutToModifyHeightOnAndroid() const override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                     const QString& clipVarName,
                                                                     const QString& sourceVarName) override;
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) override;
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName) override;
    // --- Tizen export (QBTImageClipTizenExport.cpp)
    // The sub-patch rendered and cut to the layout frame, recorded as "image<tag>_<name>" ("png").
    void preflightTizenExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& varName,
                                              QBTAppExporter* exporter) override;
    // The elementary image's creation code; without a picture the image is made with no file and the run
    // gets a warning naming the element.
    std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                             const QString& containerVarName, ZWError* error) override;
    // Writes the picture to a temporary PNG file and records it under the asset name; false on failure.
    bool writeAndRecordPicture(KMPixelBufferRef buffer, const QString& assetName, QBTAppExporter* exporter);
    // Writes each tile with `write` under "<assetName>_flowtile<i>" (a failure is logged): the names written.
    QStringList writeFlowTilesWith(const QList<std::shared_ptr<ZWKMPixelBuffer>>& tiles, const QString& assetName,
                                   const std::function<bool(KMPixelBufferRef, const QString&)>& write);
    // Writes the picture to a temporary PNG file listed for deletion after the flush: its path, or a null
    // text when it cannot be written.
    QString writeTemporaryPicture(KMPixelBufferRef buffer, QBTAppExporter* exporter);
    // Android: the picture for hdpi and xhdpi and a half-size copy for mdpi, recorded under the asset
    // name; false when the picture cannot be written.
    bool writeAndroidDrawable(KMPixelBufferRef buffer, const QString& assetName, QBTAppExporter* exporter);
    // The screen being exported and whether its layout flows horizontally.
    static bool fragmentLayoutIsHorizontal(const QBTFragment* fragment);
    // The iOS asset step: pictures and the three code fragments for the class writer.
    void _writeIOSAssetsForOriginalImageWithAssetName(const QString& assetName, const QBTFragment* fragment,
                                                      QBTAppExporter* exporter);
    void _writeAndroidAssetsForOriginalImageWithAssetName(const QString& assetName, const QBTFragment* fragment,
                                                          QBTAppExporter* exporter);

private:
    mutable double m_maxScaleInExportedContentTransforms = std::numeric_limits<double>::lowest();
    quint64 m_iosExportMode = IOSExportDrawing;
    quint64 m_androidExportMode = AndroidExportPicture;
    QBTImageClip& m_clip;
};
