/*
 * Gives an element a single movie layer, kept in the owned-layer role "baseMovie".
 * didCreateSubpatch creates it in a new sub-patch, and setupOwnedLayersIfNeeded registers an
 * existing movie layer again when the role is empty. baseMovieLayer and movieNode read it back for
 * the thumbnail, the intrinsic size and layout. There, applyLayoutFrame sets the layer's transform
 * anchor, center and one scale for both axes. The three flags are archived after the base
 * element's properties.
 */
#include "QBTVideoClip.h"

#include "KMPixelBuffer.h"
#include "PlinthResourceDir.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "VivuPatch.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTVideoClip, QBTClipBaseElement)

const QString QBTVideoClip::kBaseMovieLayerRole = QStringLiteral("baseMovie");

namespace {

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    // None when the layer's transform node is not a VivuLayerTransformNode.
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

} // namespace

QBTVideoClip::QBTVideoClip() = default;
QBTVideoClip::~QBTVideoClip() = default;

void QBTVideoClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTVideoClip;
    info.addProperty("originalPath", &C::originalPath, &C::setOriginalPath)
        .archived(QStringLiteral("QBT::originalPath"), ZWArchiveOption::WhenSet);
    info.addProperty("loopVideo", &C::loopVideo, &C::setLoopVideo).archived(QStringLiteral("QBT::loopVideo"));
    info.addProperty("letterboxVideo", &C::letterboxVideo, &C::setLetterboxVideo)
        .archived(QStringLiteral("QBT::letterboxVideo"));
}

ZWObjectPtr QBTVideoClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTClipBaseElement::copyObject();
}

void QBTVideoClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTVideoClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QImage QBTVideoClip::iconForTrackDisplay() const
{
    return QImage(QStringLiteral(PLINTH_RESOURCE_DIR "/ui_icon_video.png"));
}

std::shared_ptr<VivuMovieLayer> QBTVideoClip::baseMovieLayer() const
{
    // None also when the role holds a layer that is not a movie layer.
    return std::dynamic_pointer_cast<VivuMovieLayer>(ownedLayerForRole(kBaseMovieLayerRole));
}

std::shared_ptr<VivuMovieBaseNode> QBTVideoClip::movieNode() const
{
    const std::shared_ptr<VivuMovieLayer> layer = baseMovieLayer();
    return layer ? layer->movieNode() : nullptr;
}

void QBTVideoClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto layer = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
    patch->addLayer(layer);
    // The new layer's center starts on its anchor; applyLayoutFrame later sets both.
    if (VivuLayerTransformNode* transform = transformOf(*layer))
        transform->setCenterPoint(transform->anchorPoint());
    setOwnedLayer(layer, kBaseMovieLayerRole);
}

void QBTVideoClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    if (baseMovieLayer())
        return;
    ZWLog(QStringLiteral("%s, '%@': resetting base movie layer"), ZW_METHOD_NAME, name());
    const std::shared_ptr<VivuPatch> patch = subpatch();
    const QList<VivuLayerPtr> layers = patch ? patch->layers() : QList<VivuLayerPtr>();
    // Searched from the end of the layer list, so the last movie layer listed is taken; both the
    // reset and a failed search are logged.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (std::dynamic_pointer_cast<VivuMovieLayer>(*it)) {
            setOwnedLayer(*it, kBaseMovieLayerRole);
            return;
        }
    }
    ZWLog(QStringLiteral("** %s, clip '%@': no movie layer"), ZW_METHOD_NAME, name());
}

QImage QBTVideoClip::thumbnailImage() const
{
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    const KMPixelBufferRef frame = node ? node->kmPixelBuffer() : nullptr;
    if (!frame)
        return QImage();
    const double frameWidth = KMPixelBufferGetWidth(frame);
    const double frameHeight = KMPixelBufferGetHeight(frame);
    // An empty frame has no proportions to keep.
    const double width = frameHeight > 0 ? std::trunc(100 * frameWidth / frameHeight) : 0;
    // The negated test also refuses NaN; widths below 1 or above a million give no picture.
    if (!(width >= 1) || width > 1e6)
        return QImage();
    KMError error{};
    KMPixelBufferRef scaled = KMPixelBufferCreateScaled(frame, uint32_t(width), 100, &error);
    QImage image = scaled ? KMPixelBufferCopyAsNSBitmapImageRep(scaled, nullptr, &error) : QImage();
    // The scaled buffer and the error are freed before the image is checked, on both paths.
    KMPixelBufferRelease(scaled);
    KMErrorFree(&error);
    if (image.isNull()) {
        ZWLog(QStringLiteral("** %s: could not copy image (%p)"), ZW_METHOD_NAME, static_cast<const void*>(frame));
        return QImage();
    }
    // Stored through const_cast, so later calls return the cached picture at the top.
    const_cast<QBTVideoClip*>(this)->setCachedThumbnail(image);
    return image;
}

QRectF QBTVideoClip::intrinsicContentRect() const
{
    if (const std::shared_ptr<VivuMovieBaseNode> node = movieNode()) {
        const QRectF region = node->regionOfDefinition();
        // A region empty in either direction falls back to the default size.
        if (region.width() > 0 && region.height() > 0)
            return region;
    }
    return QRectF(0, 0, kFallbackWidth, kFallbackHeight);
}

void QBTVideoClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuMovieLayer> layer = baseMovieLayer();
    const std::shared_ptr<VivuMovieBaseNode> node = layer ? layer->movieNode() : nullptr;
    VivuLayerTransformNode* transform = layer ? transformOf(*layer) : nullptr;
    QRectF bounds = node ? node->contentBounds().value_or(QRectF()) : QRectF();
    // The anchor is set from the movie's content bounds before the base lays out the frame.
    if (transform)
        transform->setAnchorPoint(bounds.center());
    QBTClipBaseElement::applyLayoutFrame(frame);
    // Only the size is replaced; the origin of the bounds stays.
    if (bounds.width() < 1 || bounds.height() < 1)
        bounds.setSize(QSizeF(kFallbackWidth, kFallbackHeight));
    // The movie fills the frame and is cut on its long side.
    const double scale = bounds.width() / bounds.height() >= frame.width() / frame.height()
                             ? frame.height() / bounds.height()
                             : frame.width() / bounds.width();
    // Example: a 1920 × 1080 movie (ratio 1.78) in a 400 × 400 frame scales by 400 / 1080 ≈ 0.37,
    // making it 711 wide with the sides cut. In an 800 × 200 frame, 1.78 < 4, so the scale is 800
    // / 1920 ≈ 0.42, making it 450 high with top and bottom cut. Without a transform, the base
    // layout still stands but no scale is applied.
    if (!transform)
        return;
    transform->setCenterPoint(frame.center());
    transform->setScaleX(scale);
    transform->setScaleY(scale);
    // Tells the layer its transform node changed, after center and scale are set.
    layer->ownedNodeWasModified(layer->transformNode());
}
