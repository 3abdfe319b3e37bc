#pragma once

#include "KMTypes.h"
#include "VivuContentLayer.h"

#include <QSizeF>

class QImage;
class VivuImageSourceNode;

// A layer that shows a still picture (content node: VivuImageSourceNode under "imageSrc"): loaded from a
// file, made from an in-memory image or taken from a project asset, and animated by content poses that
// hold the picture shown from their frame.
//
// Pictures larger than the graphics hardware holds as one texture are shrunk once when loaded: to 90 %
// of the maximum texture size, and at most 2000 pixels on hardware with less than 300 MB of graphics
// memory, 3500 below 768 MB. With the fixed size switched on, every picture is stretched to that size
// instead (aspect ratio not kept). Neither the switch nor the size is archived or copied.
class VivuBitmapLayer : public VivuContentLayer {
    ZW_OBJECT(VivuBitmapLayer, VivuContentLayer)
public:
    VivuBitmapLayer() = default;
    // Key-value properties: "scalesContentToFixedSize" and "fixedContentSize" (neither archived nor copied).
    static void defineProperties(ZWClassInfo& info);

    // The base's, then a new image source node of the layer's name under "imageSrc".
    void initWithName(const QString& name) override;
    QString displayableTypeString() const override { return QStringLiteral("Picture"); }
    // The base's wiring, then the transform node draws the full transform.
    void setOwner(VivuPatch* owner) override;
    QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) override;
    QString layerUIControllerClassName() const override;

    std::shared_ptr<VivuImageSourceNode> imageSourceNode() const;

    // --- fixed size
    bool scalesContentToFixedSize() const { return m_scaleToFixedSize; }
    // Switching it on stretches the current picture; switching it off keeps it as it is.
    void setScalesContentToFixedSize(bool scales);
    QSizeF fixedContentSize() const { return m_fixedSize; }
    // A new size stretches the current picture while the switch is on.
    void setFixedContentSize(const QSizeF& size);

    // --- loading
    // Reads an image file (fixed size or hardware fit applied); the node then has its path. Answers NO,
    // logged, when the file cannot be read; the node keeps its picture.
    bool loadImageFromPath(const QString& path);
    // The same from an in-memory image; the path is left alone.
    bool loadImage(const QImage& image);
    // The pixels of an asset object that has any (stretched when the fixed size is on), marked as a
    // change of the content node; the tag is recorded as taken. Objects without pixels are ignored.
    void takeContentFromAssetObject(const ZWObjectPtr& assetObject, qint64 tag) override;

    // --- poses: {"contentSourceType", and "pixelBuffer" / "originalPath" (type 0) or "contentSourceTag"
    // (type 1)} as the pose's one content element.
    bool allowsContentPoseAnimation() const override { return true; }
    VivuNodePtr applyContentPose(const VivuContentPosePtr& pose, qint64 frame) override;
    void captureContentIntoPose(const VivuContentPosePtr& pose) override;

    // The picture to use for a picture that may be too large for the hardware: the same one, or a scaled
    // copy that replaces it (the caller's reference moves to the answer).
    static KMPixelBufferRef _checkRetainedPixbufFitsInTexture(KMPixelBufferRef buffer);
    // The picture stretched to the fixed size while the switch is on (the caller's reference moves to
    // the answer).
    KMPixelBufferRef _applyFixedSizeIfNeededToRetainedPixbuf(KMPixelBufferRef buffer) const;

private:
    // The fixed size when it is on, else the hardware fit.
    KMPixelBufferRef prepareLoadedPixbuf(KMPixelBufferRef buffer) const;
    // Puts a picture just loaded (the caller's reference) into the node, fitted, with the path when given;
    // without a picture logs `failureLine` (completed by the error's code and text) and answers NO.
    bool takeLoadedPixbuf(KMPixelBufferRef buffer, KMError& error, const QString& failureLine, const QString* path);
    void restretchCurrentPicture();

    bool m_scaleToFixedSize = false;
    QSizeF m_fixedSize{0, 0};
};

using VivuBitmapLayerPtr = std::shared_ptr<VivuBitmapLayer>;
