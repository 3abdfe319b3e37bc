#pragma once

#include "KMTypes.h"
#include "QBTClipBaseElement.h"
#include "QBTScriptedImageEffectBase.h"
#include "QBTShadow.h"
#include "QBTSubpatchRenderingElement.h"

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
// Its export (pictures of every size the screen formats show, native views of both platforms, the watch
// and Tizen) is its writer's, QBTImageClipExport.
//
// Main thread only.
class QBTImageClip : public QBTClipBaseElement, public QBTSubpatchRenderingElement {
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
    QString contentUpdateSourceDataSlotName() const;
    bool isContentUpdateSourceDataSlotEqualTo(const std::shared_ptr<QBTDataSlotNode>& slot) const;

    // The root's and the picture's transform nodes, or none.
    VivuLayerTransformNode* rootTransform() const;
    VivuLayerTransformNode* bitmapTransform() const;
    // The picture layer's opacity (1 without an output node that has one).
    double pictureOpacity() const;
    // Whether pinch zoom is enabled.
    bool hasPinchZoom() const;

    // The sub-patch's region rendered alone, retained for the caller.
    KMPixelBufferRef _createPixelBufferFromSubpatchWithRegion(const QRectF& region) override;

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
    QBTScriptedImageEffectBasePtr scriptedImageEffect() const { return m_scriptedImageEffect; }
    // Detaches the old effect, owns the new one and places the output filters again.
    void setScriptedImageEffect(const QBTScriptedImageEffectBasePtr& effect);
    bool allowRotateInPinchZoomInteraction() const { return m_allowRotateInPinchZoomInteraction; }
    void setAllowRotateInPinchZoomInteraction(bool value) { m_allowRotateInPinchZoomInteraction = value; }
    double minZoomLevel() const { return m_minZoomLevel; }
    void setMinZoomLevel(double percent) { m_minZoomLevel = percent; }
    double maxZoomLevel() const { return m_maxZoomLevel; }
    void setMaxZoomLevel(double percent) { m_maxZoomLevel = percent; }
    bool updatesContentFromDataSlot() const { return m_updatesContentFromDataSlot; }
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

    void _disableMask();
    void _reenableMask();
    void _recreateImageFxFilterNodeInSubpatchIfNeeded();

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
    QBTScriptedImageEffectBasePtr m_scriptedImageEffect;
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
};

using QBTImageClipPtr = std::shared_ptr<QBTImageClip>;
