/*
 * Draws a canvas patch's layers into a cairo bitmap and serves tiles from it. renderTileRegion
 * sets the order of work: it brings the backing bitmap to the canvas size, clears it when marked,
 * redraws it through renderInCairoBitmap when dirty, and then hands its texture to the tile helper
 * at the canvas origin. The patch evaluates each layer with a context naming the output node, the
 * destination bitmap, the canvas offset and any clipping layers, wrapped in the outer patch's
 * subpatch bookkeeping. The patch pointer is held weakly and is not owned.
 */
#include "VivuCanvasPatchContainerNode.h"

#include "VivuCanvasPatch.h"
#include "VivuLayer.h"
#include "VivuRenderSupport.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <exception>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuCanvasPatchContainerNode, VivuCanvasScriptableNode)

namespace {
const QString kCanvasRenderBaseNodeKey = QStringLiteral("canvasRenderBaseNode");
const QString kClippingLayersKey = QStringLiteral("clippingLayers");
const QString kOpacityKey = QStringLiteral("opacity");
const QString kAffineTransformKey = QStringLiteral("affineTransform");
} // namespace

void VivuCanvasPatchContainerNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuCanvasPatchContainerNode;
    // The patch is archived only conditionally and when set, and it is held weakly, so the node
    // does not keep the patch alive.
    info.addProperty("canvasPatch", &T::canvasPatchObject, &T::setCanvasPatchObject)
        .archived("VivuNode::canvasPatch", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak();
}

VivuCanvasPatchContainerNode::VivuCanvasPatchContainerNode(const QString& name) : VivuCanvasScriptableNode(name) {}

VivuCanvasPatchContainerNode::~VivuCanvasPatchContainerNode() = default;

std::shared_ptr<ZWObject> VivuCanvasPatchContainerNode::canvasPatchObject() const
{
    // shared_from_this requires that the patch be owned by a shared_ptr at the time it is asked
    // for.
    return m_canvasPatch ? m_canvasPatch->shared_from_this() : nullptr;
}

void VivuCanvasPatchContainerNode::setCanvasPatchObject(const std::shared_ptr<ZWObject>& patch)
{
    // Any object that is not a canvas patch, null included, clears the pointer.
    m_canvasPatch = dynamic_cast<VivuCanvasPatch*>(patch.get());
}

bool VivuCanvasPatchContainerNode::renderInCairoBitmap(const std::shared_ptr<ZWCairoBitmap>& bitmap)
{
    if (!bitmap) {
        ZWLog(QStringLiteral("** %s: '%@': no bitmap"), ZW_METHOD_NAME, name());
        return false;
    }
    VivuCanvasPatch* patch = m_canvasPatch;
    const QList<VivuLayerPtr> layers = patch ? patch->layers() : QList<VivuLayerPtr>();
    // With no patch or no layers, the bitmap is cleared, and that counts as drawn.
    if (layers.isEmpty()) {
        bitmap->clear();
        return true;
    }

    QVariantMap context{{kVivuPatchCtxKey_Canvas2DRenderDestination, ZWVariant(bitmap)},
                        {kVivuPatchCtxKey_CanvasContainerOffset, canvasOrigin()}};
    // The bitmap stays locked for the whole loop and is unlocked once at the end. If the lock
    // fails, nothing is drawn.
    if (!bitmap->lockAndSaveCairoContext()) {
        ZWLog(QStringLiteral("** %s: '%@' could not lock its bitmap"), ZW_METHOD_NAME, name());
        return false;
    }
    auto* outer = dynamic_cast<VivuPatch*>(owner());
    // Index 0 is the top layer: the bottom one is drawn first.
    for (qint64 i = layers.size() - 1; i >= 0; --i) {
        const VivuLayerPtr& layer = layers.at(i);
        // Clip layers are skipped here; they reach the context only through other layers' clip
        // lists.
        if (layer->isClipLayer())
            continue;
        // Keys left over from the previous layer are removed first, so they never carry into the
        // next layer's evaluation.
        for (const QString& key : {kOpacityKey, kAffineTransformKey, kCanvasRenderBaseNodeKey, kClippingLayersKey})
            context.remove(key);
        const VivuLayerOwnedBaseNodePtr output = layer->outputNode();
        if (!output)
            continue;
        context.insert(kCanvasRenderBaseNodeKey, ZWVariant(output));

        QVariantList clips;
        if (const VivuLayerPtr clip = layer->clippingLayer())
            clips.append(ZWVariant(clip));
        // The walk climbs while the current layer inherits its parent's clip, adding each parent's
        // clipping layer. It stops at a missing parent, on coming back to the starting layer, or
        // once there are more clips than layers.
        for (VivuLayerPtr current = layer; current->inheritsClip();) {
            const VivuLayerPtr parent = current->parentLayer();
            if (!parent || parent == layer)
                break;
            if (const VivuLayerPtr clip = parent->clippingLayer())
                clips.append(ZWVariant(clip));
            current = parent;
            if (clips.size() > layers.size()) // a parent chain that loops
                break;
        }
        if (!clips.isEmpty())
            context.insert(kClippingLayersKey, clips);

        // The outer patch takes a snapshot before each layer's evaluation and receives it back
        // afterwards.
        const ZWJSSceneSnapshot snapshot = outer ? outer->_willEvalSubpatch(patch) : ZWJSSceneSnapshot();
        // An exception from one layer is logged and drawing goes on with the next; the cleanup and
        // the outer patch's bookkeeping still run.
        try {
            patch->evaluateNode(output, 0, context);
        } catch (const std::exception& exception) {
            ZWLog(QStringLiteral("** %s: exception during eval: %@"), ZW_METHOD_NAME, QString::fromUtf8(exception.what()));
        }
        patch->cleanupAfterEvalRender();
        if (outer)
            outer->_didEvalSubpatch(patch, snapshot);
    }
    bitmap->unlockAndRestoreCairoContext();
    return true;
}

QVariant VivuCanvasPatchContainerNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&,
                                                        QVariantMap&)
{
    // Brings the bitmap to the current canvas size first; a recreated bitmap comes marked for both
    // a clear and a redraw.
    recreateBackingBitmapIfNeeded();
    const std::shared_ptr<ZWCairoBitmap> canvas = bitmap();
    if (!canvas) {
        ZWLog(QStringLiteral("** %s: '%@': no bitmap"), ZW_METHOD_NAME, name());
        return QVariant();
    }
    if (bitmapNeedsClear()) {
        canvas->clear();
        setBitmapNeedsClear(false);
    }
    if (bitmapIsDirty()) {
        // The dirty flag is lowered before drawing, so a render request that arrives during the
        // draw marks the bitmap dirty again.
        setBitmapIsDirty(false);
        renderInCairoBitmap(canvas);
    }
    // Tiles are placed by the stream patch when there is one, otherwise by the canvas patch.
    ZWStreamPatch* patch = streamPatch();
    if (!patch)
        patch = canvasPatch();
    return VivuTileWithTextureAtCanvasPoint(patch, region, canvas->kmTexture(), canvasOrigin(), name());
}

void VivuCanvasPatchContainerNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuCanvasScriptableNode::encodeWithCoder(coder);
    // The scriptable node's keys come first, then the canvas patch reference, matching the
    // decoding order.
    encodeProperties(coder, staticClassInfo());
}

bool VivuCanvasPatchContainerNode::initWithCoder(ZWCoder& coder)
{
    return VivuCanvasScriptableNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
