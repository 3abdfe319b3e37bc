/*
 * The image element: it keeps one picture in a sub-patch of layers (a crop mask first, the bitmap
 * layer, a root shape layer last) and fits the picture into its layout frame by fit or crop rules
 * and aspect bounds, scaling the root layer around the picture's centre. Shadow, blur and a
 * scripted effect are added as output filter nodes whose settings follow the stored properties at
 * each layout. Decoding reads the property table, then fixes the blur values and recovers a
 * missing picture from the package. m_inFocus gates mask reads and layout, and focus editing takes
 * the mask out of the patch and puts it back. m_overriddenPixelBuffer holds the original picture
 * while a data-linked image is shown in its place.
 */
#include "QBTImageClip.h"

#include "KMPixelBuffer.h"
#include "QBTBackgroundShapeFilterNode.h"
#include "QBTBlurFilterNode.h"
#include "QBTDataSlotNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTScaledShadow.h"
#include "QBTScriptedFilterNode.h"
#include "QBTShadowFilterNode.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWFiniteDecoding.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTImageClip, QBTClipBaseElement)

const QString QBTImageClip::kBaseBitmapLayerRole = QStringLiteral("baseBitmap");
// The scripted effect's filter node is looked up in the sub-patch by this name, so it is the only
// handle to that node.
const QString QBTImageClip::kImageFxFilterNodeName = QStringLiteral("_imagefx");

namespace {

// Older archives kept the blur size under this key; decodeBlurValues reads it only when the blur
// filter is on.
const QString kLegacyBlurSizeInPointsKey = QStringLiteral("QBT::blurSizePt");

// Blur filter types.
constexpr quint64 kImageFilterBlur = 1;
// Blur size units.
constexpr quint64 kBlurUnitPercentOfWidth = 1;

// Null for a null layer and for a layer whose transform node is of another class.
VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

// The picture of the sub-patch: its last bitmap layer.
VivuLayerPtr lastBitmapLayer(const QList<VivuLayerPtr>& layers)
{
    // Walking from the back returns the bitmap layer nearest the end of the list, which in the
    // built layout is the picture layer just before the root.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        if (std::dynamic_pointer_cast<VivuBitmapLayer>(*it))
            return *it;
    }
    return nullptr;
}

// Used only to make log lines readable.
QString layerNames(const QList<VivuLayerPtr>& layers)
{
    QStringList names;
    for (const VivuLayerPtr& layer : layers)
        names.append(ZWFormat(QStringLiteral("'%@' (%@)"), layer->name(), layer->className()));
    return QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace

QBTImageClip::QBTImageClip() = default;

QBTImageClip::~QBTImageClip()
{
    // The effect is detached only while it still names this element as owner, so an effect another
    // element has since taken over keeps its owner.
    if (m_scriptedImageEffect && m_scriptedImageEffect->owner() == this)
        m_scriptedImageEffect->setOwner(nullptr);
    // The override buffer holds a retained reference to the original picture (setOverrideImage);
    // it is given up here.
    KMPixelBufferRelease(m_overriddenPixelBuffer);
}

void QBTImageClip::defineProperties(ZWClassInfo& info)
{
    // In the order of the archive. A new element holds crop mode 3, the zoom range 10 … 1000 % and a
    // default custom shadow; an archive without those keys keeps them. The blur values depend on the
    // filter type and an older key (decodeBlurValues); the source slot is read into its member, so that
    // reading it does not clear the slot name older projects stored before it.
    using T = QBTImageClip;
    // Modes 0 to 3 match the QBTCropMode values applyLayoutFrame compares against.
    info.addProperty("cropMode", &T::cropMode, &T::setCropMode)
        .archived(QStringLiteral("QBT::cropMode"))
        .keptWhenMissing()
        .options({{QStringLiteral("Fit"), 0},
                  {QStringLiteral("Crop top and bottom"), 1},
                  {QStringLiteral("Crop left and right"), 2},
                  {QStringLiteral("Crop any side"), 3}});
    // Zero or less means no lower bound; applySuggestedLayoutSize and applyLayoutFrame clamp only
    // against a positive bound. The same holds for the maximum below.
    info.addProperty("minFrameAspectRatioInCrop", &T::minFrameAspectRatioInCrop, &T::setMinFrameAspectRatioInCrop)
        .archived(QStringLiteral("QBT::crop::minAspect"))
        .inspectable();
    info.addProperty("maxFrameAspectRatioInCrop", &T::maxFrameAspectRatioInCrop, &T::setMaxFrameAspectRatioInCrop)
        .archived(QStringLiteral("QBT::crop::maxAspect"))
        .inspectable();
    // When set, applyLayoutFrame keeps the picture at scale 1 whatever the frame size.
    info.addProperty("maintainsAbsoluteImageHeight", &T::maintainsAbsoluteImageHeight,
                     &T::setMaintainsAbsoluteImageHeight)
        .archived(QStringLiteral("QBT::maintainAbsoluteH"))
        .inspectable();
    info.addProperty("maintainsRelativeImageHeight", &T::maintainsRelativeImageHeight,
                     &T::setMaintainsRelativeImageHeight)
        .archived(QStringLiteral("QBT::maintainRelativeH"))
        .inspectable();
    info.addProperty("elementShadowType", &T::elementShadowType, &T::setElementShadowType)
        .archived(QStringLiteral("QBT::elementShadowType"))
        .inspectable();
    // Deep copy keeps a copied element from changing the original's custom shadow.
    info.addProperty("elementShadow", &T::elementShadow, &T::setElementShadow)
        .archived(QStringLiteral("QBT::elementShadow"))
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    // Only the value 1 turns the blur filter on (setImageFilterType).
    info.addProperty("imageFilterType", &T::imageFilterType, &T::setImageFilterType)
        .archived(QStringLiteral("QBT::imageFilterType"))
        .options({{QStringLiteral("None"), 0}, {QStringLiteral("Blur"), 1}});
    info.addProperty("blurSize", &T::blurSize, &T::setBlurSize).archived(QStringLiteral("QBT::blurSize")).inspectable();
    info.addProperty("blurSizeUnit", &T::blurSizeUnit, &T::setBlurSizeUnit)
        .archived(QStringLiteral("QBT::blurSizeUnit"))
        .options({{QStringLiteral("Points"), 0}, {QStringLiteral("Percent of width"), 1}});
    // Written only while an effect is set; a deep copy gives the copy an effect it can own, since
    // each effect holds a single owner element.
    info.addProperty("scriptedImageEffect", &T::scriptedImageEffect, &T::setScriptedImageEffect)
        .archived(QStringLiteral("QBT::scriptedImageEffect"), ZWArchiveOption::WhenSet)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    info.addProperty("allowRotateInPinchZoomInteraction", &T::allowRotateInPinchZoomInteraction,
                     &T::setAllowRotateInPinchZoomInteraction)
        .archived(QStringLiteral("QBT::allowRotateInPinchZoomInteraction"))
        .inspectable();
    info.addProperty("minZoomLevel", &T::minZoomLevel, &T::setMinZoomLevel)
        .archived(QStringLiteral("QBT::minZoomLevel"))
        .keptWhenMissing()
        .inspectable();
    info.addProperty("maxZoomLevel", &T::maxZoomLevel, &T::setMaxZoomLevel)
        .archived(QStringLiteral("QBT::maxZoomLevel"))
        .keptWhenMissing()
        .inspectable();
    info.addProperty("updatesContentFromDataSlot", &T::updatesContentFromDataSlot, &T::setUpdatesContentFromDataSlot)
        .archived(QStringLiteral("QBT::updatesContentFromDataSlot"))
        .inspectable();
    // Read only and not copied: it exists to carry a slot name from older archives until
    // setContentUpdateSourceDataSlot clears it.
    info.addProperty("contentUpdateSourceDataSlotName_deprecated", &T::legacySourceDataSlotName,
                     &T::setLegacySourceDataSlotName)
        .archived(QStringLiteral("QBT::sourceDataSlotName"), ZWArchiveOption::WhenSet)
        .readOnly()
        .notCopied();
    info.addProperty("contentUpdateSourceDataSlot", &T::contentUpdateSourceDataSlot, &T::setContentUpdateSourceDataSlot)
        .archived(QStringLiteral("QBT::contentUpdateSourceDataSlot"), ZWArchiveOption::WhenSet | ZWArchiveOption::Conditional)
        .decodedInto(&T::m_contentUpdateSourceDataSlot);
    // Set by centerContentAnchorPoint; archiving it keeps a reloaded element from moving its
    // picture's anchor a second time.
    info.addProperty("didCenterAnchorPoint", &T::didCenterAnchorPoint, &T::setDidCenterAnchorPoint)
        .archived(QStringLiteral("QBT::didCenterAnchorPoint"))
        .readOnly()
        .notCopied();
}

// --- archive

void QBTImageClip::encodeWithCoder(ZWCoder& coder) const
{
    // The base element's keys go first, then this class's table, in the same order initWithCoder
    // reads them.
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTImageClip::initWithCoder(ZWCoder& coder)
{
    // Properties must be decoded before decodeBlurValues, which overwrites blur fields read here,
    // and the base element must have decoded the sub-patch before the picture can be recovered.
    if (!QBTClipBaseElement::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    decodeBlurValues(coder);
    recoverMissingPictureFromPackage(coder);
    // A decode step after the property table may still mark the coder as failed; that failure is
    // reported here.
    return !coder.hasFailed();
}

void QBTImageClip::decodeBlurValues(ZWCoder& coder)
{
    // Blur values mean something only with the blur filter on; older projects kept the size under a key
    // of its own.
    if (m_imageFilterType != kImageFilterBlur) {
        // With the filter off the blur values are reset: filter type 0 and an archived size of 5
        // end up as size 0, unit percent of width.
        m_blurSize = 0;
        m_blurSizeUnit = kBlurUnitPercentOfWidth;
    } else if (coder.containsValueForKey(kLegacyBlurSizeInPointsKey)) {
        // The older key wins over the size read from the current key, which is passed as the
        // fallback value.
        m_blurSize = ZWDecodeFiniteDouble(coder, kLegacyBlurSizeInPointsKey, m_blurSize);
        m_blurSizeUnit = kBlurUnitPercentOfWidth;
    }
}

void QBTImageClip::recoverMissingPictureFromPackage(ZWCoder& coder)
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    if (!node || node->kmPixelBuffer())
        return;
    // The side file is looked for as clip<element tag>/imageSource_<node tag>.kmpix; a .jpg of the
    // same name is checked only for an earlier refusal.
    const QString folder = ZWFormat(QStringLiteral("clip%ld"), tag());
    const QString file = ZWFormat(QStringLiteral("imageSource_%ld.kmpix"), qint64(node->tag()));
    // A picture file the node's own read refused (said so in the log) is not tried again.
    const auto* unarchiver = dynamic_cast<const VivuKeyedUnarchiver*>(&coder);
    const QString jpeg = ZWFormat(QStringLiteral("%@/imageSource_%ld.jpg"), folder, qint64(node->tag()));
    // Only a keyed unarchiver can tell whether a file was refused; with any other coder the read
    // is tried.
    if (unarchiver && (unarchiver->wasProjectFileRefused(folder + QLatin1Char('/') + file) ||
                       unarchiver->wasProjectFileRefused(jpeg)))
        return;
    ZWLog(QStringLiteral("** clip '%@': decoded imagesrc is missing pixbuf, will try to reconstruct (%@)"), name(),
          node->name());
    const QVariantMap descriptor{{QStringLiteral("pathComps"), QVariantList{folder, file}}};
    const QByteArray data = VivuImageSourceNode::readPictureSideFile(coder, descriptor, false);
    ZWLog(QStringLiteral("   ... tried to load data for '%@': got %ld bytes (%p)"), name(), qint64(data.size()),
          static_cast<const void*>(data.isNull() ? nullptr : data.constData()));
    // A null or empty read leaves the node without a picture; the log lines above already tell the
    // attempt.
    if (data.isEmpty())
        return;
    KMError error{};
    // On failure the error's message is logged and the error freed; the node stays without a
    // picture.
    KMPixelBufferRef buffer = KMPixelBufferCreateFromSerializedData(data.constData(), size_t(data.size()), &error);
    if (!buffer) {
        ZWLog(QStringLiteral("** error loading embedded image for node '%@': %i / %s"), name(), int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        return;
    }
    node->setKMPixelBuffer(buffer);
    // The reference the create call gave is dropped once the node holds the buffer.
    KMPixelBufferRelease(buffer);
}

// --- joining a patch and the sub-patch's layers

void QBTImageClip::setOwner(VivuPatch* owner)
{
    // The effect is owned again and its filter node placed after the base element has joined the
    // owner.
    QBTClipBaseElement::setOwner(owner);
    if (m_scriptedImageEffect) {
        m_scriptedImageEffect->setOwner(this);
        placeOutputFilterNodesInSubpatch();
    }
}

void QBTImageClip::didCreateSubpatch()
{
    // Without a sub-patch there is nothing to build; the three layers below are added only here.
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // Each new layer goes on top: the root first, the crop mask last.
    auto root = VivuLayer::create<VivuShapeLayer>(QStringLiteral("element root"));
    root->setHiddenFromEditing(true);
    patch->addLayer(root);
    if (const std::shared_ptr<VivuShapesNode> shapes = root->shapesNode())
        shapes->setCanvasSize(QSizeF(0, 0));

    auto image = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("image"));
    image->setParentLayer(root);
    patch->addLayer(image);
    if (VivuLayerTransformNode* transform = transformOf(image))
        transform->setCenterPoint(transform->anchorPoint());

    auto mask = VivuLayer::create<VivuShapeLayer>(QStringLiteral("image crop mask"));
    mask->setHiddenFromEditing(true);
    auto rect = std::make_shared<ZWStyledRect>();
    // The 200 × 200 rectangle is a starting shape only; applyLayoutFrame resizes it to the
    // laid-out frame.
    rect->setKMRect(KMRectMake(0, 0, 200, 200));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    if (const std::shared_ptr<VivuShapesNode> shapes = mask->shapesNode()) {
        shapes->setShapes({rect});
        shapes->shapesWereUpdated();
    }
    patch->addLayer(mask);
    // Made a clip layer after joining the patch, so the layers below it show only inside its
    // rectangle.
    mask->setIsClipLayer(true);
    if (VivuLayerTransformNode* transform = transformOf(mask)) {
        // Anchor and centre at the origin; applyLayoutFrame moves both to the frame centre at each
        // layout.
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

void QBTImageClip::setupOwnedLayersIfNeeded()
{
    // Roles the base element registers come first; the two roles below are filled only when still
    // missing, as after decoding.
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch || patch->layers().isEmpty())
        return;
    const QList<VivuLayerPtr>& layers = patch->layers();
    // The last layer is the root only if it is a shape layer; any other kind is logged and the
    // role stays empty.
    if (!ownedLayerForRole(kRootNullLayerRole)) {
        const VivuLayerPtr last = layers.last();
        if (std::dynamic_pointer_cast<VivuShapeLayer>(last))
            setOwnedLayer(last, kRootNullLayerRole);
        else
            ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for root null: %@"), ZW_METHOD_NAME, name(),
                  ZWFormat(QStringLiteral("'%@' (%@)"), last->name(), last->className()));
    }
    if (!ownedLayerForRole(kBaseBitmapLayerRole)) {
        if (const VivuLayerPtr bitmap = lastBitmapLayer(layers))
            setOwnedLayer(bitmap, kBaseBitmapLayerRole);
        else
            ZWLog(QStringLiteral("** %s, clip '%@': no bitmap layer"), ZW_METHOD_NAME, name());
    }
    // Tells the patch to recompose from the last layer, as the roles may have changed what it
    // draws.
    patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
}

std::shared_ptr<VivuLayer> QBTImageClip::baseBitmapLayer() const
{
    return ownedLayerForRole(kBaseBitmapLayerRole);
}

std::shared_ptr<VivuImageSourceNode> QBTImageClip::imageSourceNode() const
{
    // While decoding, before roles are registered, the last bitmap layer stands in for the picture
    // layer.
    VivuLayerPtr bitmap = baseBitmapLayer();
    // Before the roles are registered (while decoding), the last bitmap layer is the picture.
    if (const std::shared_ptr<VivuPatch> patch = subpatch(); !bitmap && patch)
        bitmap = lastBitmapLayer(patch->layers());
    return bitmap ? std::dynamic_pointer_cast<VivuImageSourceNode>(bitmap->sourceNode()) : nullptr;
}

VivuLayerPtr QBTImageClip::_maskLayer() const
{
    // In focus the mask is out of the patch, so the first layer would be another one; null is
    // returned instead, with a log line.
    if (m_inFocus) {
        ZWLog(QStringLiteral("** %s: shouldn't read mask while in focus"), ZW_METHOD_NAME);
        return nullptr;
    }
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch && !patch->layers().isEmpty() ? patch->layers().first() : nullptr;
}

QRectF QBTImageClip::contentBounds() const
{
    // The content bounds are the mask transform's region, so they follow the crop frame rather
    // than the whole picture; empty while in focus.
    const VivuLayerPtr mask = m_inFocus ? nullptr : _maskLayer();
    auto* transform = transformOf(mask);
    return transform ? transform->regionOfDefinition() : QRectF();
}

QRectF QBTImageClip::intrinsicContentRect() const
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    return node ? node->regionOfDefinition() : QRectF();
}

bool QBTImageClip::subpatchHasCustomContent() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // The three built layers are root, picture and mask; any fourth layer counts as custom
    // content.
    return patch && patch->layerCount() > 3;
}

VivuLayerTransformNode* QBTImageClip::rootTransform() const
{
    return transformOf(rootNullLayer());
}

VivuLayerTransformNode* QBTImageClip::bitmapTransform() const
{
    return transformOf(baseBitmapLayer());
}

// --- capabilities

quint64 QBTImageClip::supportedInteractionsMask() const
{
    // Image elements answer taps and pinches only.
    return QBTTouchInteractionTap | QBTTouchInteractionPinch;
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTImageClip::publishedCustomInteractEventActions() const
{
    return m_scriptedImageEffect ? m_scriptedImageEffect->publishedCustomInteractEventActions()
                                 : QList<std::shared_ptr<QBTCustomInteractEventAction>>();
}

// --- stored properties with effects

void QBTImageClip::setElementShadowType(quint64 type)
{
    // The same value returns early, so the shadow filter is toggled only on a change; any non-zero
    // type turns it on.
    if (type == m_elementShadowType)
        return;
    m_elementShadowType = type;
    setShadowFilterEnabled(type != 0);
}

void QBTImageClip::setImageFilterType(quint64 type)
{
    if (type == m_imageFilterType)
        return;
    m_imageFilterType = type;
    // Types other than 1 turn the blur filter off.
    setBlurFilterEnabled(type == kImageFilterBlur);
}

void QBTImageClip::setScriptedImageEffect(const QBTScriptedImageEffectBasePtr& effect)
{
    // The old effect is released only when replaced by a different one and still owned here;
    // setting the same effect again keeps its owner.
    if (m_scriptedImageEffect && m_scriptedImageEffect != effect && m_scriptedImageEffect->owner() == this)
        m_scriptedImageEffect->setOwner(nullptr);
    m_scriptedImageEffect = effect;
    if (m_scriptedImageEffect)
        m_scriptedImageEffect->setOwner(this);
    // Adds the effect's filter node or deletes it, depending on the new effect.
    placeOutputFilterNodesInSubpatch();
}

void QBTImageClip::setContentUpdateSourceDataSlot(const std::shared_ptr<QBTDataSlotNode>& slot)
{
    m_contentUpdateSourceDataSlot = slot;
    // Choosing a slot clears the legacy name, so contentUpdateSourceDataSlotName reports the
    // slot's own name from then on.
    m_legacySourceDataSlotName = QString();
}

QString QBTImageClip::contentUpdateSourceDataSlotName() const
{
    return m_contentUpdateSourceDataSlot ? m_contentUpdateSourceDataSlot->name() : m_legacySourceDataSlotName;
}

bool QBTImageClip::isContentUpdateSourceDataSlotEqualTo(const std::shared_ptr<QBTDataSlotNode>& slot) const
{
    // A null slot never matches, not even when no slot and no legacy name are set.
    if (!slot)
        return false;
    if (slot == m_contentUpdateSourceDataSlot)
        return true;
    // The legacy name is compared only while one is stored.
    return !m_legacySourceDataSlotName.isNull() && m_legacySourceDataSlotName == slot->name();
}

// --- layout

void QBTImageClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    const double pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(format);
    // The shadow is rebuilt for the format's pixels per point at each layout, so a preset shadow
    // keeps its size in points on every format.
    if (m_elementShadowType != 0) {
        if (auto* shadow = dynamic_cast<QBTShadowFilterNode*>(shadowFilterNode().get())) {
            shadow->setShadow(QBTScaledShadowForClipShadowType(m_elementShadowType, m_elementShadow.get(), false,
                                                               pixelsPerPoint)
                                  .toShadow());
            shadow->setNeedsRender();
        }
    }

    double width = size.width();
    double height = size.height();
    // In a crop mode only the height is bent to the aspect bounds: 300 × 100 (aspect 3) with
    // maximum 2 becomes 300 × 150; 100 × 400 (aspect 0.25) with minimum 0.5 becomes 100 × 200.
    if (m_cropMode != QBTCropModeNone) {
        const double aspect = width / height;
        if (m_maxFrameAspectRatioInCrop > 0 && aspect > m_maxFrameAspectRatioInCrop)
            height = width / m_maxFrameAspectRatioInCrop;
        else if (m_minFrameAspectRatioInCrop > 0 && aspect < m_minFrameAspectRatioInCrop)
            height = width / m_minFrameAspectRatioInCrop;
    }
    // Rounded up to whole units before the blur radius and the base layout use them.
    width = std::ceil(width);
    height = std::ceil(height);

    // Percent of width: size 5 on width 300 gives radius 15; points: size 5 at 2 pixels per point
    // gives 10. The blur renders again only when the radius changed.
    const double radius = m_blurSizeUnit == kBlurUnitPercentOfWidth ? 0.01 * m_blurSize * width
                                                                    : m_blurSize * pixelsPerPoint;
    if (auto* blur = dynamic_cast<QBTBlurFilterNode*>(blurFilterNode().get()); blur && blur->blurSize() != radius) {
        blur->setBlurSize(radius);
        blur->setNeedsRender();
    }
    QBTClipBaseElement::applySuggestedLayoutSize(QSizeF(width, height), format);
}

void QBTImageClip::applyLayoutFrame(const QRectF& frame)
{
    // Layout is refused in focus, as the mask is out of the patch and the layer list does not hold
    // its built order.
    if (m_inFocus) {
        ZWLog(QStringLiteral("** %s: shouldn't do layout while in focus"), ZW_METHOD_NAME);
        return;
    }
    const std::shared_ptr<VivuPatch> patch = subpatch();
    const VivuLayerPtr root = rootNullLayer();
    const QList<VivuLayerPtr> layers = patch ? patch->layers() : QList<VivuLayerPtr>();
    // Every layer between the mask (first) and the root (last) is parented to the root, so the
    // root's scale and centre move them together.
    for (qsizetype i = 1; i + 1 < layers.size(); ++i)
        layers[i]->setParentLayer(root);

    const QRectF content = intrinsicContentRect();
    const QPointF pivot = content.center();
    if (!m_didCenterAnchorPoint)
        centerContentAnchorPoint();
    VivuLayerTransformNode* rootTrs = rootTransform();
    // Anchoring the root at the picture's centre makes its scale act around that centre and its
    // centre point place it.
    if (rootTrs)
        rootTrs->setAnchorPoint(pivot);

    const double x = frame.x();
    const double y = frame.y();
    const double w = frame.width();
    double h = frame.height();
    double scale = 1;
    // A picture without pixels has no aspect to fit: it keeps scale 1 in the given frame.
    if (content.width() > 0 && content.height() > 0) {
        const double pictureAspect = content.width() / content.height();
        double frameAspect = w / h;
        const bool fills = m_cropMode == QBTCropModeBoth ||
                           (m_cropMode == QBTCropModeLeftAndRight && pictureAspect > frameAspect) ||
                           (m_cropMode == QBTCropModeTopAndBottom && pictureAspect < frameAspect);
        if (fills) {
            // Filling also clamps the frame's aspect, changing h; the new height reaches the mask,
            // the frame centre and the base layout.
            if (m_maxFrameAspectRatioInCrop > 0 && frameAspect > m_maxFrameAspectRatioInCrop) {
                h = w / m_maxFrameAspectRatioInCrop;
                frameAspect = m_maxFrameAspectRatioInCrop;
            } else if (m_minFrameAspectRatioInCrop > 0 && frameAspect < m_minFrameAspectRatioInCrop) {
                h = w / m_minFrameAspectRatioInCrop;
                frameAspect = m_minFrameAspectRatioInCrop;
            }
            // Picture 400 × 200 in frame 100 × 100, crop both: the picture is wider, so scale =
            // 100 / 200 = 0.5, 200 × 100, cropped left and right. Fit gives min(0.25, 0.5) = 0.25,
            // 100 × 50.
            scale = pictureAspect < frameAspect ? w / content.width() : h / content.height();
        } else {
            scale = std::min(w / content.width(), h / content.height());
        }
    }
    // A non-finite scale falls back to 1, as the absolute-height option does.
    if (m_maintainsAbsoluteImageHeight || !std::isfinite(scale))
        scale = 1;

    const QPointF frameCentre(x + w * 0.5, y + h * 0.5);
    if (rootTrs) {
        rootTrs->setCenterPoint(frameCentre);
        rootTrs->setScaleX(scale);
        rootTrs->setScaleY(scale);
        root->ownedNodeWasModified(root->transformNode());
    }

    const VivuLayerPtr mask = _maskLayer();
    auto* maskLayer = dynamic_cast<VivuShapeLayer*>(mask.get());
    const std::shared_ptr<VivuShapesNode> maskShapes = maskLayer ? maskLayer->shapesNode() : nullptr;
    if (maskShapes) {
        const QList<ZWStyledShapePtr> shapes = maskShapes->shapes();
        // The mask rectangle becomes the laid-out frame, so the picture shows only inside it.
        if (auto rect = shapes.isEmpty() ? nullptr : std::dynamic_pointer_cast<ZWStyledRect>(shapes.first())) {
            rect->setKMRect(KMRectMake(x, y, w, h));
            maskShapes->setShapes({rect});
        }
        if (VivuLayerTransformNode* maskTrs = transformOf(mask)) {
            // The mask is anchored at its shape's centre and that centre is placed at the frame
            // centre, matching the root.
            maskTrs->setAnchorPoint(maskShapes->contentBounds().value_or(QRectF()).center());
            maskTrs->setCenterPoint(frameCentre);
        }
        // Both the shapes and the transform changed, so both nodes are reported.
        mask->ownedNodeWasModified(mask->sourceNode());
        mask->ownedNodeWasModified(mask->transformNode());
    } else {
        ZWLog(QStringLiteral("** %s, %@: no mask layer: %@"), ZW_METHOD_NAME, name(), layerNames(layers));
    }

    const QRectF laidOut(x, y, w, h);
    // The base element gets the frame with the possibly clamped height.
    QBTClipBaseElement::applyLayoutFrame(laidOut);
    // The layers the root carries are reported after the base layout has placed the root.
    for (qsizetype i = 1; i + 1 < layers.size(); ++i)
        layers[i]->ownedNodeWasModified(layers[i]->transformNode());

    // The effect draws into the laid-out frame; the background shape takes the base element's
    // frame after layout.
    if (auto* effectNode = dynamic_cast<QBTScriptedFilterNode*>(imageFxFilterNode().get()))
        effectNode->setContentFrame(laidOut);
    if (auto* background = dynamic_cast<QBTBackgroundShapeFilterNode*>(backgroundShapeNode().get()))
        background->setContentFrame(layoutFrame());
}

void QBTImageClip::centerContentAnchorPoint()
{
    VivuLayerTransformNode* transform = bitmapTransform();
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    if (transform && node) {
        const QPointF centre = node->contentBounds().value_or(QRectF()).center();
        transform->setAnchorPoint(centre);
        transform->setCenterPoint(centre);
    }
    // The flag is set even when no transform or node was found, so later layouts do not try again.
    m_didCenterAnchorPoint = true;
}

// --- focus editing

void QBTImageClip::clipWillEnterFocus()
{
    QBTClipBaseElement::clipWillEnterFocus();
    // The mask must be taken out before m_inFocus is set, because _maskLayer refuses to read it
    // while in focus.
    _disableMask();
    m_inFocus = true;
}

void QBTImageClip::clipWillExitFocus()
{
    QBTClipBaseElement::clipWillExitFocus();
    // The cached thumbnail is dropped, as focus editing may have changed the picture.
    setCachedThumbnail(QImage());
    m_inFocus = false;
    // An exit without a stored mask means no matching enter removed one; it is logged and nothing
    // is restored.
    if (m_disabledMaskLayer)
        _reenableMask();
    else
        ZWLog(QStringLiteral("** %s: mismatched enter/exit"), ZW_METHOD_NAME);
}

void QBTImageClip::_disableMask()
{
    // A second call keeps the mask stored by the first, so enter and exit pair up.
    if (m_disabledMaskLayer)
        return;
    const VivuLayerPtr mask = _maskLayer();
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!mask || !patch)
        return;
    m_disabledMaskLayer = mask;
    patch->removeLayer(mask);
}

void QBTImageClip::_reenableMask()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!m_disabledMaskLayer || !patch)
        return;
    // Put back first in the list, where _maskLayer and applyLayoutFrame expect the mask.
    patch->insertLayer(m_disabledMaskLayer, 0);
    m_disabledMaskLayer.reset();
}

// --- output filters and preview modifiers

VivuNodePtr QBTImageClip::imageFxFilterNode() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch ? std::dynamic_pointer_cast<VivuNode>(patch->nodeNamed(kImageFxFilterNodeName)) : nullptr;
}

void QBTImageClip::_recreateImageFxFilterNodeInSubpatchIfNeeded()
{
    VivuTiledPatch* patch = tiledSubpatch();
    if (!patch)
        return;
    // An existing node is kept and given the current effect, so the node and its place among the
    // output filters stay.
    if (auto existing = std::dynamic_pointer_cast<QBTScriptedFilterNode>(imageFxFilterNode())) {
        // The node draws with the element's current effect, also after the effect was replaced.
        existing->setScriptedImageEffect(m_scriptedImageEffect);
        return;
    }
    auto node = std::make_shared<QBTScriptedFilterNode>(kImageFxFilterNodeName);
    // A new node starts in its initial state with the element's effect and frame before joining
    // the patch.
    node->setInitialState();
    node->setScriptedImageEffect(m_scriptedImageEffect);
    node->setContentFrame(layoutFrame());
    patch->addNode(node);
}

void QBTImageClip::placeOutputFilterNodesInSubpatch()
{
    QBTClipBaseElement::placeOutputFilterNodesInSubpatch();
    VivuTiledPatch* patch = tiledSubpatch();
    if (!patch)
        return;
    // A node exists only for an effect that renders custom content; for any other effect, or none,
    // an existing node is deleted.
    if (m_scriptedImageEffect && m_scriptedImageEffect->supportsCustomContentRendering()) {
        _recreateImageFxFilterNodeInSubpatchIfNeeded();
        if (const VivuNodePtr node = imageFxFilterNode()) {
            QList<VivuNodePtr> filters = patch->outputFilterNodes();
            filters.append(node);
            patch->setOutputFilterNodes(filters);
            patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
        }
    } else if (const VivuNodePtr node = imageFxFilterNode()) {
        patch->deleteNode(node);
    }
}

void QBTImageClip::_disablePreviewModifiers()
{
    // Taking the mask and the effect node out leaves the plain picture; _reenablePreviewModifiers
    // puts the mask back and places the node again, recreating it.
    _disableMask();
    VivuTiledPatch* patch = tiledSubpatch();
    const VivuNodePtr node = imageFxFilterNode();
    if (!patch || !node)
        return;
    patch->deleteNode(node);
    QList<VivuNodePtr> filters = patch->outputFilterNodes();
    filters.removeAll(node);
    patch->setOutputFilterNodes(filters);
    patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
}

void QBTImageClip::_reenablePreviewModifiers()
{
    _reenableMask();
    placeOutputFilterNodesInSubpatch();
}

// --- pictures

QImage QBTImageClip::thumbnailImage() const
{
    // The cached picture is returned until focus exit clears it.
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    KMPixelBufferRef picture = node ? node->kmPixelBuffer() : nullptr;
    if (!picture)
        return QImage();

    const uint32_t width = KMPixelBufferGetWidth(picture);
    const uint32_t height = KMPixelBufferGetHeight(picture);
    KMPixelBufferRef scaled = nullptr;
    // The longer side is brought to 100: 400 × 200 gives ratio 2 and 100 × 50; 200 × 800 gives 25
    // × 100. A side truncated to 0, as in 1000 × 1, skips scaling and copies the full picture.
    if ((width > 100 || height > 100) && height > 0) {
        const double ratio = double(width) / double(height);
        const uint32_t w = ratio > 1 ? 100u : uint32_t(100 * ratio);
        const uint32_t h = ratio > 1 ? uint32_t(100 / ratio) : 100u;
        scaled = w > 0 && h > 0 ? KMPixelBufferCreateScaled(picture, w, h, nullptr) : nullptr;
    }
    const QImage image = KMPixelBufferCopyAsNSBitmapImageRep(scaled ? scaled : picture, nullptr);
    KMPixelBufferRelease(scaled);
    if (image.isNull()) {
        ZWLog(QStringLiteral("** %s: could not copy image (%p)"), ZW_METHOD_NAME, static_cast<const void*>(picture));
        return QImage();
    }
    // The cache is the base element's; filling it changes nothing a caller can see but speed.
    const_cast<QBTImageClip*>(this)->setCachedThumbnail(image);
    return image;
}

void QBTImageClip::setOverrideImage(const QImage& image)
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    // A null image restores the picture saved at the first override and gives up its reference;
    // with nothing saved there is nothing to restore.
    if (image.isNull()) {
        if (!m_overriddenPixelBuffer)
            return;
        if (node)
            node->setKMPixelBuffer(m_overriddenPixelBuffer);
        KMPixelBufferRelease(m_overriddenPixelBuffer);
        m_overriddenPixelBuffer = nullptr;
        return;
    }
    auto* bitmap = dynamic_cast<VivuBitmapLayer*>(baseBitmapLayer().get());
    if (!bitmap || !node)
        return;
    // Only the first override saves the original, so override A, override B, then a null image
    // brings back the original, not A.
    if (!m_overriddenPixelBuffer)
        m_overriddenPixelBuffer = KMPixelBufferRetain(node->kmPixelBuffer());
    bitmap->loadImage(image);
}

bool QBTImageClip::takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId)
{
    // An invalid value clears the override and counts as taken; a value that is not a QImage is
    // refused.
    if (!value.isValid()) {
        setOverrideImage(QImage());
        return true;
    }
    if (value.metaType() != QMetaType::fromType<QImage>())
        return false;
    setOverrideImage(value.value<QImage>());
    return true;
}

KMPixelBufferRef QBTImageClip::_createPixelBufferFromSubpatchWithRegion(const QRectF& region)
{
    const std::shared_ptr<ZWKMPixelBuffer> picture = QBTClipBaseElement::_createPixelBufferFromSubpatchWithRegion(region);
    // The base element's wrapper is unwrapped and retained, so the caller receives a reference of
    // its own to release.
    return picture ? KMPixelBufferRetain(picture->kmPixelBuffer()) : nullptr;
}

double QBTImageClip::pictureOpacity() const
{
    const VivuLayerPtr layer = baseBitmapLayer();
    // The opacity is the bitmap layer's compositing node's; 1 when the layer or that node is
    // missing.
    const auto* comp = layer ? dynamic_cast<const VivuTorvixCompNode*>(layer->outputNode().get()) : nullptr;
    return comp ? double(comp->opacity()) : 1.0;
}

bool QBTImageClip::hasPinchZoom() const
{
    // Pinch zoom is on only while pinch is among the enabled interactions.
    return (enabledInteractions() & QBTTouchInteractionPinch) != 0;
}
