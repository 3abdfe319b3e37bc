#pragma once

#include "KMTypes.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElement.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTScriptedImageEffect.h"
#include "QBTShadow.h"
#include "QBTSubpatchRenderingElement.h"
#include "QBTTizenElementExportHooks.h"

#include <QImage>
#include <QTransform>
#include <functional>
#include <limits>

class QBTDataSlotNode;
class VivuBitmapLayer;
class VivuImageSourceNode;
class VivuLayerTransformNode;

// Axes along which the image element may crop its picture to fill its frame (a bit mask).
enum QBTCropMode : quint64 {
    QBTCropModeNone = 0,          // the picture is fitted into the frame
    QBTCropModeTopAndBottom = 1,  // top and bottom may be cut
    QBTCropModeLeftAndRight = 2,  // left and right may be cut
    QBTCropModeBoth = 3,
};

// The image element: one picture on a screen, fitted into its frame or filling it with cropping along
// the axes the designer allows, with limits on the frame's aspect ratio, an optional blur, the element
// shadow, an optional plug-in image effect, pinch zoom and pictures from data sheets and data slots.
//
// Its sub-patch holds, from the top: the crop mask ("image crop mask", a clip shape layer cutting the
// layer below it to the frame), the picture ("image", a bitmap layer, role "baseBitmap") and the root
// ("element root", a shape layer that draws nothing, role "rootNull") from which the picture hangs.
// Custom content layers sit between the mask and the root. The element computes transforms and
// rectangles only; the layer engine renders them.
//
// Layout: the root pivots at the picture's centre, is scaled so that the picture fits or fills the
// frame and is centred in it; the mask takes the frame. A picture without pixels lays out at scale 1.
//
// Export preparation: per layout pass the element reports its frames with the content transforms of
// every screen format and remembers the largest scale any format shows the picture at; the exported
// picture (its own pixels, or the rendered sub-patch when blurred or with custom content) is stored
// smaller when no format shows it at 85 % or more. Pictures are written to temporary files through the
// exporter and recorded on the base element until the flush hands them over.
//
// Export: on iOS a view class of its own (the picture drawn, in a layer with the content transform, or
// in tiles along the layout flow), on the watch an image of the storyboard, on Android a Java view class
// with density drawables, on Tizen an elementary image of the picture cut to the frame; with the code
// that fills the view from data sheets and data slots, collects and clears its picture.
//
// Main thread only.
class QBTImageClip : public QBTClipBaseElement,
                     public QBTSubpatchRenderingElement,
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
    ZW_OBJECT(QBTImageClip, QBTClipBaseElement)
public:
    static const QString kBaseBitmapLayerRole;   // "baseBitmap"
    static const QString kImageFxFilterNodeName; // "_imagefx"
    // Downscale factors at or above this leave the exported picture at its size.
    static constexpr double kExportDownscaleLimit = 0.85;

    QBTImageClip();
    ~QBTImageClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Image"); }
    // The base's archive, then the table; decoding also settles the blur values from the filter type and
    // brings back a picture whose pixels the package lost from its ".kmpix" side file.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- joining a patch and the sub-patch's layers
    // The base's, then the effect is attached and the output filters placed.
    void setOwner(VivuPatch* owner) override;
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuPatch> subpatch() const override { return QBTClipBaseElement::subpatch(); }
    std::shared_ptr<VivuLayer> baseBitmapLayer() const override;
    std::shared_ptr<VivuLayer> rootNullLayer() const override { return QBTClipBaseElement::rootNullLayer(); }
    // Sublayer 0; none (logged) while in focus editing.
    VivuLayerPtr _maskLayer() const;
    // The laid-out frame as the crop mask's transform sees it (zero rectangle without a mask).
    QRectF contentBounds() const override;
    // The picture's extent (zero rectangle without an image node).
    QRectF intrinsicContentRect() const override;
    // More than the three layers of a new element.
    bool subpatchHasCustomContent() const;

    // --- capabilities
    bool hasDefaultTouchInteractions() const override { return true; }
    bool supportsBlurFilter() const override { return true; }
    bool supportsShadowFilter() const override { return true; }
    bool supportsBackgroundShape() const override { return false; }
    bool isDataCollectionSource() const override { return true; }
    bool canProvideContentAtRuntime() const override { return true; }
    QString dataCollectionTypeId() const override { return QStringLiteral("image"); }
    bool canTakeValuesFromDataSheet() const override { return true; }
    // Tap and pinch zoom.
    quint64 supportedInteractionsMask() const override;
    bool maintainsIntrinsicContentAspectByResizingInLayoutDirection() const override
    {
        return m_maintainsRelativeImageHeight;
    }
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

    // --- layout
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    void applyLayoutFrame(const QRectF& frame) override;
    // The picture pivots about its own centre from now on (once per element; archived).
    void centerContentAnchorPoint();

    // --- focus editing: the mask is taken out while the content is edited
    void clipWillEnterFocus() override;
    void clipWillExitFocus() override;
    bool isInFocus() const { return m_inFocus; }

    // --- output filters and the preview modifiers (mask and image-effect node)
    void placeOutputFilterNodesInSubpatch() override;
    VivuNodePtr imageFxFilterNode() const;
    void _disablePreviewModifiers() override;
    void _reenablePreviewModifiers() override;

    // --- pictures
    // At most 100 × 100, cached until focus editing ends; a null image without a picture.
    QImage thumbnailImage() const override;
    // Shows `image` in place of the element's own picture, which is kept once; a null image brings the
    // own picture back.
    void setOverrideImage(const QImage& image);
    // An image, or no value, goes to setOverrideImage (YES); anything else is refused (NO).
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) override;
    // The picture's image node, or none.
    std::shared_ptr<VivuImageSourceNode> imageSourceNode() const;

    // --- data slot
    QString contentUpdateSourceDataSlotName() const override;
    bool isContentUpdateSourceDataSlotEqualTo(const std::shared_ptr<QBTDataSlotNode>& slot) const;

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

    // The sub-patch's region rendered alone, retained for the caller.
    KMPixelBufferRef _createPixelBufferFromSubpatchWithRegion(const QRectF& region) override;

    // --- iOS export (QBTImageClipIOSExport.cpp)
    enum IOSExportMode : quint64 { IOSExportDrawing = 0, IOSExportLayer = 1, IOSExportFlowTiles = 2 };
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

    // --- Android export (QBTImageClipAndroidExport.cpp)
    enum AndroidExportMode : quint64 { AndroidExportPicture = 0, AndroidExportFlowTiles = 1 };
    static constexpr double kAndroidMaxPictureSide = 2048;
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

    // --- stored properties
    quint64 cropMode() const { return m_cropMode; }
    void setCropMode(quint64 mode) { m_cropMode = mode; }
    double minFrameAspectRatioInCrop() const { return m_minFrameAspectRatioInCrop; }
    void setMinFrameAspectRatioInCrop(double ratio) { m_minFrameAspectRatioInCrop = ratio; }
    double maxFrameAspectRatioInCrop() const { return m_maxFrameAspectRatioInCrop; }
    void setMaxFrameAspectRatioInCrop(double ratio) { m_maxFrameAspectRatioInCrop = ratio; }
    bool maintainsAbsoluteImageHeight() const { return m_maintainsAbsoluteImageHeight; }
    void setMaintainsAbsoluteImageHeight(bool value) { m_maintainsAbsoluteImageHeight = value; }
    bool maintainsRelativeImageHeight() const { return m_maintainsRelativeImageHeight; }
    void setMaintainsRelativeImageHeight(bool value) { m_maintainsRelativeImageHeight = value; }
    quint64 elementShadowType() const { return m_elementShadowType; }
    // A change switches the base element's shadow filter on (any preset) or off (0).
    void setElementShadowType(quint64 type);
    std::shared_ptr<QBTShadow> elementShadow() const { return m_elementShadow; }
    void setElementShadow(const std::shared_ptr<QBTShadow>& shadow) { m_elementShadow = shadow; }
    quint64 imageFilterType() const { return m_imageFilterType; }
    // A change switches the base element's blur filter on exactly for 1 (blur).
    void setImageFilterType(quint64 type);
    double blurSize() const { return m_blurSize; }
    void setBlurSize(double size) { m_blurSize = size; }
    // 1: percent of the element's width; 0: points of the screen format.
    quint64 blurSizeUnit() const { return m_blurSizeUnit; }
    void setBlurSizeUnit(quint64 unit) { m_blurSizeUnit = unit; }
    QBTScriptedImageEffectPtr scriptedImageEffect() const { return m_scriptedImageEffect; }
    // Detaches the old effect, owns the new one and places the output filters again.
    void setScriptedImageEffect(const QBTScriptedImageEffectPtr& effect);
    bool allowRotateInPinchZoomInteraction() const { return m_allowRotateInPinchZoomInteraction; }
    void setAllowRotateInPinchZoomInteraction(bool value) { m_allowRotateInPinchZoomInteraction = value; }
    double minZoomLevel() const { return m_minZoomLevel; }
    void setMinZoomLevel(double percent) { m_minZoomLevel = percent; }
    double maxZoomLevel() const { return m_maxZoomLevel; }
    void setMaxZoomLevel(double percent) { m_maxZoomLevel = percent; }
    bool updatesContentFromDataSlot() const override { return m_updatesContentFromDataSlot; }
    void setUpdatesContentFromDataSlot(bool value) { m_updatesContentFromDataSlot = value; }
    std::shared_ptr<QBTDataSlotNode> contentUpdateSourceDataSlot() const { return m_contentUpdateSourceDataSlot; }
    // Takes the slot and forgets the slot name older projects stored.
    void setContentUpdateSourceDataSlot(const std::shared_ptr<QBTDataSlotNode>& slot);
    bool didCenterAnchorPoint() const { return m_didCenterAnchorPoint; }

private:
    QString legacySourceDataSlotName() const { return m_legacySourceDataSlotName; }
    void setLegacySourceDataSlotName(const QString& name) { m_legacySourceDataSlotName = name; }
    void setDidCenterAnchorPoint(bool value) { m_didCenterAnchorPoint = value; }
    // Blur values of older archives (see initWithCoder).
    void decodeBlurValues(ZWCoder& coder);
    // A decoded image node without pixels takes them from the element's ".kmpix" side file.
    void recoverMissingPictureFromPackage(ZWCoder& coder);

    VivuLayerTransformNode* rootTransform() const;
    VivuLayerTransformNode* bitmapTransform() const;
    void _disableMask();
    void _reenableMask();
    void _recreateImageFxFilterNodeInSubpatchIfNeeded();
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
    // The picture layer's opacity (1 without an output node that has one).
    double pictureOpacity() const;
    bool hasPinchZoom() const;
    // The iOS asset step: pictures and the three code fragments for the class writer.
    void _writeIOSAssetsForOriginalImageWithAssetName(const QString& assetName, const QBTFragment* fragment,
                                                      QBTAppExporter* exporter);
    void _writeAndroidAssetsForOriginalImageWithAssetName(const QString& assetName, const QBTFragment* fragment,
                                                          QBTAppExporter* exporter);

    quint64 m_cropMode = QBTCropModeBoth;
    double m_minFrameAspectRatioInCrop = 0;
    double m_maxFrameAspectRatioInCrop = 0;
    bool m_maintainsAbsoluteImageHeight = false;
    bool m_maintainsRelativeImageHeight = false;
    quint64 m_elementShadowType = 0;
    std::shared_ptr<QBTShadow> m_elementShadow = std::make_shared<QBTShadow>();
    quint64 m_imageFilterType = 0;
    double m_blurSize = 0;
    quint64 m_blurSizeUnit = 1;
    QBTScriptedImageEffectPtr m_scriptedImageEffect;
    bool m_allowRotateInPinchZoomInteraction = false;
    double m_minZoomLevel = 10.0;
    double m_maxZoomLevel = 1000.0;
    bool m_updatesContentFromDataSlot = false;
    QString m_legacySourceDataSlotName;
    std::shared_ptr<QBTDataSlotNode> m_contentUpdateSourceDataSlot;
    bool m_didCenterAnchorPoint = false;

    bool m_inFocus = false;
    VivuLayerPtr m_disabledMaskLayer;
    KMPixelBufferRef m_overriddenPixelBuffer = nullptr;
    mutable double m_maxScaleInExportedContentTransforms = std::numeric_limits<double>::lowest();
    quint64 m_iosExportMode = IOSExportDrawing;
    quint64 m_androidExportMode = AndroidExportPicture;
};

using QBTImageClipPtr = std::shared_ptr<QBTImageClip>;
