/*
 * An image effect whose preview drawing, published actions and generated code all come from a
 * JavaScript plug-in instance held in m_instance. Creating, decoding or copying attaches an
 * instance and reads its published actions. A tile request finds the app patch's interpreter,
 * prepares a scratch bitmap for the content frame, clears the wanted part, clips and translates
 * the canvas with two small compiled scripts cached per interpreter context, then calls the
 * script's render function. The code writers call script functions by name and turn each result
 * into text.
 */
#include "QBTScriptedImageEffect.h"

#include "KMPixelBuffer.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTFragmentTraits.h"
#include "QBTPluginExporterObjects.h"
#include "QBTPluginKinds.h"
#include "QBTPluginScriptCalls.h"
#include "QBTPluginScriptServices.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <cstring>

ZW_DEFINE_CLASS(QBTScriptedImageEffect, QBTScriptedImageEffectBase)

const QString QBTScriptedImageEffect::kNameKey = QBTPluginInstanceHolder::kNameKey;
const QString QBTScriptedImageEffect::kPluginInstanceKey = QBTPluginInstanceHolder::kPluginInstanceKey;

namespace {

// Looked up on the instance's script object both to decide whether custom rendering is supported
// and to draw each tile.
const QString kRenderFunction = QStringLiteral("renderEditingCanvasPreview");
// The operation a tile's messages name, whichever way the tile was asked for.
const QString kRenderOperation = QStringLiteral("-[QBTScriptedImageEffect renderContentUsingJS]");

} // namespace

QBTScriptedImageEffect::QBTScriptedImageEffect() = default;

QBTScriptedImageEffect::~QBTScriptedImageEffect() = default;

QString QBTScriptedImageEffect::pluginHostClassId()
{
    return kQBTImageEffectPluginHostClassId;
}

// --- creation, archive, copy

bool QBTScriptedImageEffect::initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin)
{
    // When no instance comes back, nothing changes: the name stays as it was and false is
    // returned.
    const auto instance = QBTPluginInstanceHolder::newInstanceOfPlugin(plugin, ZW_METHOD_NAME);
    if (!instance)
        return false;
    m_name = name;
    _setPluginInstance(instance);
    return true;
}

void QBTScriptedImageEffect::_setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance)
{
    // Drops the cached translation function so the next tile compiles it again for the instance
    // now in use.
    m_translation = nullptr;
    // Published actions are read again only when the holder reports that the instance was
    // attached.
    if (m_instance.attach(instance))
        _loadEventInteractions();
}

void QBTScriptedImageEffect::encodeWithCoder(ZWCoder& coder) const
{
    QBTScriptedImageEffectBase::encodeWithCoder(coder);
    // The effect's name is archived together with the instance.
    m_instance.encodeWithName(coder, m_name);
}

bool QBTScriptedImageEffect::initWithCoder(ZWCoder& coder)
{
    if (!QBTScriptedImageEffectBase::initWithCoder(coder))
        return false;
    // Decoding also drops the cached translation function, and the actions are read from whatever
    // instance was decoded.
    m_translation = nullptr;
    m_instance.decodeWithName(coder, m_name);
    _loadEventInteractions();
    return true;
}

ZWObjectPtr QBTScriptedImageEffect::copyObject() const
{
    auto copy = std::make_shared<QBTScriptedImageEffect>();
    copy->m_name = m_name;
    // Uses the base setter, so this class's setOwner does not refresh anything before the instance
    // copy is attached; attaching it below reads the actions.
    copy->QBTScriptedImageEffectBase::setOwner(owner());
    if (m_instance)
        copy->_setPluginInstance(m_instance.copiedInstance());
    return copy;
}

// --- owner answers and binding

QBTAppPatch* QBTScriptedImageEffect::appPatchCallback()
{
    // The app patch is reached through the owner element's fragment; null when the owner is not a
    // clip element, has no fragment, or the fragment's patch is not an app patch.
    const auto* element = dynamic_cast<const QBTClipBaseElement*>(owner());
    const QBTFragmentTraits* screen = element ? element->ownerFragment() : nullptr;
    return screen ? dynamic_cast<QBTAppPatch*>(screen->appPatch()) : nullptr;
}

void QBTScriptedImageEffect::setOwner(ZWObject* owner)
{
    QBTScriptedImageEffectBase::setOwner(owner);
    // Without an instance only the base owner changes; with one, the instance is refreshed for the
    // new owner before the actions are read again.
    if (!m_instance)
        return;
    m_instance->refresh();
    _loadEventInteractions();
}

void QBTScriptedImageEffect::setAppPatch(QBTAppPatch* appPatch)
{
    // With no instance the patch is not kept anywhere, and appPatch() keeps returning null.
    if (!m_instance)
        return;
    m_instance->setAppPatch(appPatch);
    _loadEventInteractions();
}

QBTAppPatch* QBTScriptedImageEffect::appPatch() const
{
    return m_instance ? m_instance->appPatch() : nullptr;
}

ZWObjectPtr QBTScriptedImageEffect::plugin() const
{
    return m_instance ? m_instance->plugin() : nullptr;
}

QString QBTScriptedImageEffect::displayName() const
{
    return m_instance ? m_instance->displayName() : QString();
}

QString QBTScriptedImageEffect::ownerName() const
{
    // Empty when the owner is not a clip element; the name appears in log messages.
    if (const auto* element = dynamic_cast<const QBTClipBaseElement*>(owner()))
        return element->name();
    return QString();
}

// --- published actions

void QBTScriptedImageEffect::_loadEventInteractions()
{
    // Cleared first, so a missing property, a failed call or a non-list result leaves no actions.
    m_eventInteractions.clear();
    const QString key = QStringLiteral("publishedInteractActions");
    const ZWJSValuePtr actions = QBTPluginScriptProperty(m_instance.get(), key);
    if (!actions)
        return;
    ZWJSValuePtr list = actions;
    // The property may be a list or a function that returns one; the function is called with no
    // arguments.
    if (actions->isFunction()) {
        ZWError error;
        bool failed = false;
        list = QBTPluginCallScriptFunction(m_instance.get(), key, {}, &error, &failed);
        // A failing call is logged, shown as an alert and reported to the patch, and the actions
        // stay empty.
        if (failed) {
            ZWLog(QStringLiteral("** %s: %@"), key, error.description);
            QBTPluginScriptAlerts::show(QStringLiteral("A plugin script failed"), error.description);
            if (QBTAppPatch* patch = appPatch())
                patch->logJSError(error, 2);
            return;
        }
    }
    if (!list || !list->isArray())
        return;
    // Only map entries are kept: for [{id: "tap"}, "x"] one entry remains.
    for (const QVariant& item : list->toPlainValue().toList()) {
        if (item.typeId() == QMetaType::QVariantMap)
            m_eventInteractions.append(item);
    }
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTScriptedImageEffect::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions;
    ZWObject* element = owner();
    const ZWObjectPtr elementRef = element ? element->shared_from_this() : nullptr;
    for (const QVariant& entry : m_eventInteractions) {
        const QVariantMap map = entry.toMap();
        const QVariant identifier = map.value(QStringLiteral("id"));
        // Entries without a non-empty string "id" give no action.
        if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
            continue;
        // Each action is bound to the owner element, or to none when the effect has no owner.
        auto action = std::make_shared<QBTCustomInteractEventAction>(identifier.toString(), elementRef);
        action->setName(map.value(QStringLiteral("displayName")).toString());
        action->setDisplayDescription(map.value(QStringLiteral("shortDisplayText")).toString());
        // The key's presence alone, even with a false value, makes the action take an argument of
        // data type 0.
        if (map.contains(QStringLiteral("takesArgument"))) {
            action->setTakesArgument(true);
            action->setArgumentDataType(0);
        }
        actions.append(action);
    }
    return actions;
}

// --- canvas

bool QBTScriptedImageEffect::supportsCustomContentRendering() const
{
    const ZWJSValuePtr function = QBTPluginScriptProperty(m_instance.get(), kRenderFunction);
    return function && function->isFunction();
}

std::shared_ptr<ZWJSValue> QBTScriptedImageEffect::translationFunction(ZWJSInterpreter& interpreter)
{
    // A cached function is reused only while it belongs to the interpreter's current context; one
    // from another context is dropped and compiled again.
    if (m_translation && m_translation->context() == interpreter.context())
        return m_translation;
    m_translation = nullptr;
    ++m_translationCompileCount;
    ZWError error;
    // The compiled function takes canvas, dx and dy and shifts the canvas's 2D context by (dx,
    // dy).
    ZWJSValuePtr function = interpreter.compileScript(QStringLiteral("canvas.getContext('2d').translate(dx, dy);"),
                                                      QStringLiteral("_translateFunc"),
                                                      {QStringLiteral("canvas"), QStringLiteral("dx"), QStringLiteral("dy")},
                                                      &error);
    // On failure m_translation stays null, so every later tile tries to compile again, and each
    // failure is logged and reported at level 1.
    if (!function || !function->isFunction()) {
        ZWLog(QStringLiteral("** %@: failed to compile script on node (%@)"), ownerName(), error.description);
        if (QBTAppPatch* patch = appPatch())
            patch->logJSError(error, 1);
        return nullptr;
    }
    m_translation = function;
    return m_translation;
}

std::shared_ptr<ZWJSValue> QBTScriptedImageEffect::clipFunction(ZWJSInterpreter& interpreter)
{
    // Cached per context like the translation function, but a failed compile returns null without
    // logging.
    if (m_clip && m_clip->context() == interpreter.context())
        return m_clip;
    m_clip = nullptr;
    ZWError error;
    // The final beginPath starts an empty path, so the script's first drawing does not include the
    // clipping rectangle.
    ZWJSValuePtr function = interpreter.compileScript(
        QStringLiteral("var c = canvas.getContext('2d'); c.beginPath(); c.rect(x, y, w, h); c.clip(); c.beginPath();"),
        QStringLiteral("_clipFunc"),
        {QStringLiteral("canvas"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")},
        &error);
    if (function && function->isFunction())
        m_clip = function;
    return m_clip;
}

KMPixelBufferRef QBTScriptedImageEffect::renderContentUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                                              const QRectF& tileRegion)
{
    // The two entry points differ only in whether a part of the bitmap is named.
    return drawTile(input, contentFrame, tileRegion, std::nullopt);
}

KMPixelBufferRef QBTScriptedImageEffect::renderContentPartUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                                                  const QRectF& tileRegion, const QRect& part)
{
    return drawTile(input, contentFrame, tileRegion, part);
}

KMPixelBufferRef QBTScriptedImageEffect::drawTile(KMPixelBufferRef input, const QRectF& contentFrame,
                                                  const QRectF& tileRegion, const std::optional<QRect>& wantedPart)
{
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    const ZWJSValuePtr object = interpreter && m_instance ? m_instance->jsBridgeInAppPatchContext() : nullptr;
    // Without an app patch, its interpreter or the instance's script object no tile is drawn and
    // null is returned.
    if (!interpreter || !object)
        return nullptr;

    // One scratch bitmap per content-frame size: the caller draws the answer at once.
    if (!m_scratch || !m_scratch->matchesSize(contentFrame.size())) {
        // A same-size call reuses the bitmap, so pixels outside a named part keep what earlier
        // tiles drew.
        m_scratch = ZWCairoBitmap::create(contentFrame.size());
        if (!m_scratch) {
            ZWLog(QStringLiteral("** %s: no bitmap of %gx%g"), kRenderOperation, contentFrame.width(),
                  contentFrame.height());
            return nullptr;
        }
    }
    // A part (within the bitmap) is cleared and drawn alone; without one, or when it is the whole
    // bitmap, the whole bitmap is.
    const QRect whole(0, 0, int(m_scratch->pixelsWide()), int(m_scratch->pixelsHigh()));
    // The part is cut to the bitmap: in a 200x100 bitmap, part (150, 50, 100, 100) becomes (150,
    // 50, 50, 50).
    const QRect part = wantedPart ? wantedPart->intersected(whole) : whole;
    if (part == whole) {
        m_scratch->clear();
    } else if (!part.isEmpty()) {
        m_scratch->willModifyFrameBuffer();
        size_t rowBytes = 0;
        // Zeroes each row of the part at 4 bytes per pixel; for x = 150 and width 50 that is bytes
        // 600 to 799 of each row. If locking gives no rows, the loop is skipped.
        auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(m_scratch->kmPixelBuffer(), &rowBytes, nullptr));
        for (int y = part.top(); rows && y <= part.bottom(); ++y)
            std::memset(rows + size_t(y) * rowBytes + size_t(part.left()) * 4, 0, size_t(part.width()) * 4);
        KMPixelBufferUnlockPixels(m_scratch->kmPixelBuffer());
        m_scratch->didModifyFrameBuffer();
    }

    bool success = false;
    auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), this, m_scratch, QStringLiteral("canvas"));
    // Without a render function nothing is drawn, success stays false, and the cleared bitmap is
    // still returned.
    const ZWJSValuePtr render = object->propertyForKey(kRenderFunction);
    if (render && render->isFunction()) {
        // Nothing outside the part is drawn (the clip comes before the translation, in pixels).
        const ZWJSValuePtr clip = part != whole ? clipFunction(*interpreter) : nullptr;
        // A failed clip is only logged; the drawing then goes ahead unclipped.
        if (clip && !clip->callWithThis(ZWVariant(object),
                                        {ZWVariant(canvas), part.x(), part.y(), part.width(), part.height()}))
            ZWLog(QStringLiteral("** %@: could not limit the drawing to the tile"), ownerName());
        if (const ZWJSValuePtr translate = translationFunction(*interpreter)) {
            ZWObject* element = owner();
            // The translation call is bracketed by enter and exit calls that name the owner
            // element, or the effect when it has none.
            patch->willEnterJSMethodNamed(QStringLiteral("(translate)"), element ? element : this);
            ZWError error;
            // Shifting by minus the tile origin puts the tile's corner at pixel (0, 0): a tile at
            // (300, 200) draws that point at the bitmap's origin.
            if (!translate->callWithThis(ZWVariant(object), {ZWVariant(canvas), -tileRegion.x(), -tileRegion.y()},
                                         &error)) {
                ZWLog(QStringLiteral("** %@: failed to execute JS func (%@)"), ownerName(), error.description);
                patch->logJSError(error, 2);
            }
            patch->didExitJSMethod();
        }
        auto image = std::make_shared<ZWJSBridge_Image>(interpreter->context(), this, input);
        // An identity matrix plus the tile's offset inside the content frame: a frame at (10, 20)
        // and a tile at (110, 20) give tX = 100, tY = 0.
        const QVariantMap transform{{QStringLiteral("m11"), 1},
                                    {QStringLiteral("m12"), 0},
                                    {QStringLiteral("m21"), 0},
                                    {QStringLiteral("m22"), 1},
                                    {QStringLiteral("tX"), tileRegion.x() - contentFrame.x()},
                                    {QStringLiteral("tY"), tileRegion.y() - contentFrame.y()}};
        ZWError error;
        bool failed = false;
        // The script receives the canvas, the input image and the transform; its result is ignored
        // and only the failure flag counts.
        QBTPluginCallScriptFunction(m_instance.get(), kRenderFunction, {ZWVariant(canvas), ZWVariant(image), transform},
                                    &error, &failed);
        if (failed)
            patch->logJSError(error, 2);
        success = !failed;
    }
    // The canvas context is finished whether or not the drawing succeeded.
    canvas->finishContext();
    if (!success)
        ZWLog(QStringLiteral("** %s failed"), kRenderOperation);
    // The scratch buffer is returned even after a failure, holding whatever was cleared or drawn.
    return m_scratch->kmPixelBuffer();
}

// --- generated code

QString QBTScriptedImageEffect::codeHook(const QString& function, const QVariantList& arguments)
{
    // Calls the named script function on the instance and turns its result into text; no error is
    // handled here.
    return QBTPluginScriptText(QBTPluginCallScriptFunction(m_instance.get(), function, arguments));
}

QString QBTScriptedImageEffect::writeIOSCustomInterfaceCode()
{
    return codeHook(QStringLiteral("writeIOSCustomInterfaceCode"), {});
}

QString QBTScriptedImageEffect::writeIOSCustomImplementationCode()
{
    return codeHook(QStringLiteral("writeIOSCustomImplementationCode"), {});
}

QString QBTScriptedImageEffect::writeIOSCodeForInitWithViewVarName(const QString& viewVarName)
{
    // The script function names differ from the method names: this one calls
    // "writeIOSCodeForInit".
    return codeHook(QStringLiteral("writeIOSCodeForInit"), {viewVarName});
}

QString QBTScriptedImageEffect::writeIOSLayoutUpdateCodeWithViewVarName(const QString& viewVarName)
{
    return codeHook(QStringLiteral("writeIOSLayoutUpdateCode"), {viewVarName});
}

QString QBTScriptedImageEffect::writeIOSCodeForScrolling(const QString& scrollViewCode, const QString& layerCode,
                                                         bool horizontal)
{
    return codeHook(QStringLiteral("writeIOSCodeForScrolling"), {scrollViewCode, layerCode, horizontal});
}

QString QBTScriptedImageEffect::writeIOSCodeForImageFilter(const QString& imageVarName, const QString& contextVarName)
{
    return codeHook(QStringLiteral("writeIOSCodeForImageFilter"), {imageVarName, contextVarName});
}

QString QBTScriptedImageEffect::writeAndroidInitCodeWithViewVarName(const QString& viewVarName)
{
    return codeHook(QStringLiteral("writeAndroidInitCode"), {viewVarName});
}

QString QBTScriptedImageEffect::writeAndroidPreDrawCode()
{
    return codeHook(QStringLiteral("writeAndroidPreDrawCode"), {});
}

QString QBTScriptedImageEffect::writeAndroidPostDrawCode()
{
    return codeHook(QStringLiteral("writeAndroidPostDrawCode"), {});
}

QString QBTScriptedImageEffect::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter* exporter, const QString& varName, const QString&)
{
    const QString function = QStringLiteral("writeIOSCodeForPublishedInteractAction");
    QString code;
    const std::unique_ptr<QBTPluginExporterObjectFactory> objects = QBTPluginExporterObjects::make(exporter, appPatch());
    // Without an instance, exporter objects or an action, the code stays a null string.
    if (m_instance && objects && action) {
        bool failed = false;
        // Errors are logged, shown through the prompter and reported by the instance.
        const ZWJSValuePtr result = m_instance->callExportFunction(
            function, *objects, {action->identifier(), varName, argumentObject}, 1, true, &failed);
        code = QBTPluginScriptText(result);
    }
    // A null result is logged as "(null)" so that it can be told apart from empty code.
    ZWLog(QStringLiteral("%s finished: %@"), ZW_METHOD_NAME, code.isNull() ? QStringLiteral("(null)") : code);
    return code;
}
