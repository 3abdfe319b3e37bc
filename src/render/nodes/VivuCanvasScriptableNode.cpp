/*
 * Gives a node a script-drawn cairo canvas: an origin and a size, a backing bitmap that is
 * recreated whenever the size changes, and flags for a pending clear and a pending redraw. Drawing
 * runs the owning stream patch's generateInCanvas script method with a JS canvas bridged to the
 * bitmap. Before it runs, script parameters are evaluated as JavaScript expressions and set as
 * interpreter globals, which are removed again afterwards. The second renderInCairoBitmap draws
 * into a bitmap supplied through the render context, either straight in or through a scratch
 * bitmap painted with the context's clips, offset, transform, opacity and composite operator.
 */
#include "VivuCanvasScriptableNode.h"

#include "KMPlatform.h"
#include "TBNOutput.h"
#include "VivuCairoPicture.h"
#include "VivuRenderSupport.h"
#include "VivuScriptParameter.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_2DCanvasContext.h"
#include "ZWJSBridge_StreamNodeBase.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWStreamPatch.h"
#include "ZWStringFormat.h"

#include <cairo.h>

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuCanvasScriptableNode, VivuNode)

const QString kVivuScriptParameterComputedValuesDidChangeNotification =
    QStringLiteral("VivuScriptParameterComputedValuesDidChange");

namespace {
const QString kCanvasOriginKey = QStringLiteral("VivuNode::canvasOrigin");
const QString kCanvasSizeKey = QStringLiteral("VivuNode::canvasSize");
const QString kGenerateMethodName = QStringLiteral("generateInCanvas");
const QString kContextKey_Opacity = QStringLiteral("opacity");
const QString kContextKey_CompositeOp = QStringLiteral("canvasCompositeOp");
const QString kSourceOverOperation = QStringLiteral("source-over");
} // namespace

void VivuCanvasScriptableNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuCanvasScriptableNode;
    // The decoded origin and size are stored as they are, without the checks of the setters.
    info.addProperty("canvasOrigin", &T::canvasOrigin, &T::setCanvasOrigin)
        .archived(kCanvasOriginKey, nullptr, &T::decodeCanvasOrigin);
    info.addProperty("canvasSize", &T::canvasSize, &T::setCanvasSize)
        .archived(kCanvasSizeKey, nullptr, &T::decodeCanvasSize);
    info.addProperty("variesOverTime", &T::variesOverTime, &T::setVariesOverTime)
        .archived("VivuScriptableNode::variesOverTime");
    // The script is kept under the scriptable node base's key, and read back with the node (a layer's
    // script lives only here).
    info.addProperty("nodeScript", &T::nodeScript, &T::setNodeScript).archived(kNodeScriptArchiveKey);
}

VivuCanvasScriptableNode::VivuCanvasScriptableNode(const QString& name) : VivuNode(name)
{
    // Each node of this class gets a single output, named "generated image".
    _setOutputs({TBNOutput::create(QStringLiteral("generated image"))});
}

VivuCanvasScriptableNode::~VivuCanvasScriptableNode() = default;

void VivuCanvasScriptableNode::decodeCanvasOrigin(ZWCoder& coder, const QString& key)
{
    // The current origin is passed to the decoder along with the key, and the result is stored
    // without the setter's render mark.
    m_canvasOrigin = ZWDecodeFinitePoint(coder, key, m_canvasOrigin);
}

void VivuCanvasScriptableNode::decodeCanvasSize(ZWCoder& coder, const QString& key)
{
    m_canvasSize = ZWDecodeFiniteSize(coder, key, m_canvasSize);
}

// --- canvas

void VivuCanvasScriptableNode::setCanvasOrigin(const QPointF& origin)
{
    m_canvasOrigin = origin;
    // Only the base node's render mark is set, not this class's setNeedsRender, so moving the
    // canvas does not mark the bitmap dirty.
    VivuNode::setNeedsRender();
}

void VivuCanvasScriptableNode::setCanvasSize(const QSizeF& size)
{
    const double limit = KMPlatformGetSettings().maxImageSide;
    // Non-finite sizes and sides above the platform's maximum image side are refused with a log
    // and change nothing, not even the bitmap.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() > limit ||
        size.height() > limit) {
        ZWLog(QStringLiteral("** %s ('%@', %@): invalid size: %@"), ZW_METHOD_NAME, name(), description(),
              ZWStringFromSize(size));
        return;
    }
    // Only a real change marks the node and the bitmap dirty; the backing-bitmap check below runs
    // either way.
    if (size != m_canvasSize) {
        m_canvasSize = size;
        setNeedsRender();
    }
    // A subclass that does not defer creation gets a bitmap of the new size at once. The others
    // get it when a render calls recreateBackingBitmapIfNeeded.
    if (!backingBitmapCreationIsDeferredToRender())
        recreateBackingBitmapIfNeeded();
}

void VivuCanvasScriptableNode::setCanvasFrame(const QRectF& frame)
{
    // Origin first, then size, each through its setter, so the size keeps its checks and the
    // bitmap recreation.
    setCanvasOrigin(frame.topLeft());
    setCanvasSize(frame.size());
}

void VivuCanvasScriptableNode::setNeedsRender()
{
    VivuNode::setNeedsRender();
    m_bitmapIsDirty = true;
}

bool VivuCanvasScriptableNode::setNeedsRenderAtFrameIndex(qint64 frame)
{
    // A node that does not vary over time ignores frame changes and answers false. Frame 0 or
    // earlier also asks for a clear, so drawing starts on an empty bitmap.
    if (!m_variesOverTime)
        return false;
    setNeedsRender();
    if (frame <= 0)
        m_bitmapNeedsClear = true;
    return true;
}

KMTextureRef VivuCanvasScriptableNode::kmTexture() const
{
    return m_cairoBitmap ? m_cairoBitmap->kmTexture() : nullptr;
}

void VivuCanvasScriptableNode::recreateBackingBitmapIfNeeded()
{
    // The bitmap is kept while it matches the canvas size; otherwise it is replaced.
    if (m_cairoBitmap && m_cairoBitmap->matchesSize(m_canvasSize))
        return;
    _recreateCairoBitmapWithSize(m_canvasSize);
}

void VivuCanvasScriptableNode::_recreateCairoBitmapWithSize(const QSizeF& size)
{
    // The JS canvas wraps the old bitmap, so it is dropped before the bitmap is replaced; the next
    // draw builds a new one.
    m_jsCanvas.reset();
    m_cairoBitmap = VivuCreateCanvasBitmap(size, ZW_METHOD_NAME);
    // If creation fails, the node is left with no bitmap and the flags unchanged. A new bitmap is
    // marked for both a clear and a redraw.
    if (!m_cairoBitmap)
        return;
    m_bitmapNeedsClear = true;
    m_bitmapIsDirty = true;
}

// --- script

void VivuCanvasScriptableNode::setNodeScript(const QString& script)
{
    m_nodeScript = script;
    // A new script invalidates everything drawn: the bitmap is marked dirty and for a clear, while
    // only the base node's render mark is set.
    m_bitmapIsDirty = true;
    m_bitmapNeedsClear = true;
    VivuNode::setNeedsRender();
}

std::shared_ptr<ZWJSBridgeObject> VivuCanvasScriptableNode::createJSBridgeObject()
{
    ZWStreamPatch* patch = streamPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    // Without a stream patch or an interpreter, the bridge is created with a null context.
    return ZWJSBridge_StreamNodeBase::createWithNode(this, interpreter ? interpreter->context() : nullptr);
}

ZWJSInterpreter* VivuCanvasScriptableNode::ownerInterpreter(const QString& method) const
{
    ZWStreamPatch* patch = streamPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    if (!interpreter)
        ZWLog(QStringLiteral("** %s: js interpreter is missing (owner is %@)"), method,
              patch ? patch->description() : QStringLiteral("none"));
    return interpreter;
}

void VivuCanvasScriptableNode::_recomputeScriptParamValues()
{
    const QList<VivuScriptParameterPtr> parameters = scriptParameters();
    // Values are recomputed only when their count differs from the parameter count. Two parameters
    // with two stored values run no script at all.
    if (computedScriptParameterValues().size() == parameters.size())
        return;
    // The old values are cleared before the interpreter check, so a node without an interpreter
    // ends up with none.
    _clearComputedScriptParameterValues();
    ZWJSInterpreter* interpreter = ownerInterpreter(ZW_METHOD_NAME);
    if (!interpreter)
        return;

    bool computedAny = false;
    for (const VivuScriptParameterPtr& parameter : parameters) {
        if (!parameter || parameter->name().isEmpty())
            continue;
        const QString expression = parameter->javaScriptExpression();
        QVariant value;
        // An empty expression or a temporary override uses the parameter's number as it stands
        // instead of running script.
        if (expression.trimmed().isEmpty() || parameter->hasTemporaryOverrideValue()) {
            value = parameter->doubleValue();
        } else {
            ZWError error;
            // The line break keeps a trailing comment of the expression away from the parenthesis.
            const ZWJSValuePtr function =
                interpreter->compileScript(QStringLiteral("return (%1\n);").arg(expression), QString(), {}, &error);
            if (!function || !function->isFunction()) {
                ZWLog(QStringLiteral("node '%@': can't compile function for expression in script param '%@', error: %@"),
                      name(), parameter->name(), error.description);
                continue;
            }
            const ZWJSValuePtr result = function->callWithThis(QVariant(), QVariantList(), &error);
            if (!result) {
                ZWLog(QStringLiteral("node '%@': can't execute function for expression in script param '%@', error: %@"),
                      name(), parameter->name(), error.description);
                continue;
            }
            value = result->toVariant();
        }
        // Invalid results are skipped, as are compile and run failures. computedAny records
        // whether at least one value was stored.
        if (!value.isValid())
            continue;
        _setComputedValueForScriptParameterNamed(value, parameter->name());
        computedAny = true;
    }
    if (!computedAny)
        return;
    // The notification is posted on the main thread, directly when already there. Otherwise it is
    // queued with a weak reference, so a node destroyed in the meantime posts nothing.
    if (ZWMainQueue::isMainThread()) {
        _notifyOfParamComputedValues();
    } else {
        std::weak_ptr<VivuCanvasScriptableNode> weak =
            std::dynamic_pointer_cast<VivuCanvasScriptableNode>(shared_from_this());
        ZWMainQueue::async([weak] {
            if (const auto node = weak.lock())
                node->_notifyOfParamComputedValues();
        });
    }
}

void VivuCanvasScriptableNode::_notifyOfParamComputedValues()
{
    // The node is posted both as the sender and under "sender" in the user info.
    ZWNotificationCenter::defaultCenter().post(kVivuScriptParameterComputedValuesDidChangeNotification, this,
                                               QVariantMap{{QStringLiteral("sender"), ZWVariant(shared_from_this())}});
}

bool VivuCanvasScriptableNode::renderInCairoBitmap(const std::shared_ptr<ZWCairoBitmap>& bitmap)
{
    if (!bitmap) {
        ZWLog(QStringLiteral("** %s: '%@' has no bitmap to draw into"), ZW_METHOD_NAME, name());
        return false;
    }
    ZWJSInterpreter* interpreter = ownerInterpreter(ZW_METHOD_NAME);
    if (!interpreter)
        return false;
    // A JS canvas made for another bitmap is replaced, so the script always draws into the bitmap
    // it is given.
    if (m_jsCanvas && m_jsCanvas->cairoBitmap() != bitmap)
        m_jsCanvas.reset();
    if (!m_jsCanvas)
        m_jsCanvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), this, bitmap, name());
    // A lock failure returns before any parameter is set or any script runs.
    if (!bitmap->lockAndSaveCairoContext()) {
        ZWLog(QStringLiteral("** %s: '%@' could not lock its bitmap"), ZW_METHOD_NAME, name());
        return false;
    }

    // Parameters are computed and set as globals while the bitmap is locked, just before the
    // script method runs.
    _recomputeScriptParamValues();
    const QVariantMap values = computedScriptParameterValues();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        interpreter->setGlobalVariable(it.value(), it.key());

    bool ran = false;
    // Without a stream patch no script runs and the answer is false, though the context is still
    // finished and the bitmap unlocked.
    if (ZWStreamPatch* patch = streamPatch())
        ran = patch->runMethodNamed(kGenerateMethodName, this, {ZWVariant(m_jsCanvas)}, nullptr);

    // No parameter stays behind as a global, whether the script ran or not.
    for (const VivuScriptParameterPtr& parameter : scriptParameters()) {
        if (parameter && !parameter->name().isEmpty())
            interpreter->removeGlobalVariable(parameter->name());
    }
    // The JS context is finished before the bitmap's cairo context is restored and unlocked.
    m_jsCanvas->finishContext();
    bitmap->unlockAndRestoreCairoContext();
    return ran;
}

QVariant VivuCanvasScriptableNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    ZWLog(QStringLiteral("%s, '%@'; region %@; canvassize %@, needsclear %i, isdirty %i"), ZW_METHOD_NAME, name(),
          ZWStringFromRect(region), ZWStringFromSize(m_canvasSize), int(m_bitmapNeedsClear), int(m_bitmapIsDirty));
    return QVariant();
}

ZWObjectPtr VivuCanvasScriptableNode::renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>&,
                                                          QVariantMap& context)
{
    const auto bitmap = std::dynamic_pointer_cast<ZWCairoBitmap>(destination);
    if (!bitmap) {
        ZWLog(QStringLiteral("** %s: '%@' has no destination bitmap"), ZW_METHOD_NAME, name());
        return nullptr;
    }
    // The flag is raised for the whole supplied render and lowered again on every path past the
    // bitmap check.
    m_isInSuppliedCanvasRender = true;
    const VivuCanvasDrawState state = VivuCanvasDrawState::fromContext(context, name());
    const QString operation = context.value(kContextKey_CompositeOp).toString();
    cairo_operator_t cairoOperator = CAIRO_OPERATOR_OVER;
    // source-over is cairo's OVER, so naming it counts as no operation. An unknown name also
    // leaves OVER and no operation.
    const bool hasOperation = !operation.isEmpty() && operation != kSourceOverOperation &&
                              ZWJSBridge_2DCanvasContext::compositeOperatorNamed(operation, &cairoOperator);
    // A render with no offset, no transform, an opacity of 0.999 or more, no clips and no
    // operation is drawn straight into the destination.
    const bool neutral = state.containerOffset.isNull() && !state.transform && state.opacity >= 0.999 &&
                         state.clippers.isEmpty() && !hasOperation;

    // Otherwise, an opacity of 0.0001 or less draws nothing at all.
    if (neutral) {
        renderInCairoBitmap(bitmap);
    } else if (state.opacity > 0.0001) {
        // Drawn apart, then painted into the destination with what the context asks for. The scratch
        // bitmap reaches as far as the destination does after the offset.
        const QSizeF size(bitmap->size().width() + std::max(0.0, state.containerOffset.x()),
                          bitmap->size().height() + std::max(0.0, state.containerOffset.y()));
        ZWError error;
        // A 200 x 100 destination with an offset of (30, -10) gives a 230 x 100 scratch bitmap,
        // since a negative offset adds nothing.
        const std::shared_ptr<ZWCairoBitmap> scratch = ZWCairoBitmap::create(size, &error);
        if (!scratch) {
            ZWLog(QStringLiteral("** %s: '%@' has no scratch bitmap of %@: %@"), ZW_METHOD_NAME, name(),
                  ZWStringFromSize(size), error.description);
        } else if (renderInCairoBitmap(scratch)) {
            // The scratch is locked as the source, and the destination is locked only if that
            // worked; each lock taken is released below.
            cairo_t* source = scratch->lockAndSaveCairoContext();
            cairo_t* cr = source ? bitmap->lockAndSaveCairoContext() : nullptr;
            if (cr) {
                // Clips apply in destination space first; then the offset is undone and the
                // transform applied, so the transform acts on the scratch's own coordinates.
                for (VivuCairoClipper* clipper : state.clippers)
                    clipper->applyClipToCairo(cr);
                cairo_translate(cr, -state.containerOffset.x(), -state.containerOffset.y());
                if (state.transform) {
                    const QTransform& t = *state.transform;
                    cairo_matrix_t matrix;
                    cairo_matrix_init(&matrix, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
                    cairo_transform(cr, &matrix);
                }
                cairo_surface_t* surface = cairo_get_target(source);
                // Flushing makes pending drawing on the scratch surface visible before it serves
                // as the source.
                cairo_surface_flush(surface);
                cairo_set_operator(cr, cairoOperator);
                cairo_set_source_surface(cr, surface, 0, 0);
                // Opacity above 1 is capped at 1.
                cairo_paint_with_alpha(cr, std::min(1.0, state.opacity));
                bitmap->unlockAndRestoreCairoContext();
            } else {
                ZWLog(QStringLiteral("** %s: '%@' could not lock the destination bitmap"), ZW_METHOD_NAME, name());
            }
            if (source)
                scratch->unlockAndRestoreCairoContext();
        }
    }
    m_isInSuppliedCanvasRender = false;
    // The destination is answered even when nothing was drawn into it.
    return bitmap;
}

// --- copy and archive

void VivuCanvasScriptableNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuNode::encodeWithCoder(coder);
    // The node's keys come first, then the canvas origin, size, time flag and script, matching the
    // decoding order.
    encodeProperties(coder, staticClassInfo());
}

bool VivuCanvasScriptableNode::initWithCoder(ZWCoder& coder)
{
    return VivuNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
