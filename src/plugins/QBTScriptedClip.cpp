/*
 * Hosts a scripted element. It is a clip whose picture, icon, interact actions, linked elements
 * and default size all come from a plug-in instance's script, run in the graph of the screen that
 * owns the clip. When the instance is attached, the owner changes or the script changes, refresh()
 * reruns the script hooks and marks the picture stale. applyLayoutFrame() redraws the picture only
 * when it is stale or the frame's size changed, then centres it in the frame. Script failures are
 * logged, and those of the actions and linked-element hooks are also shown as alerts. Inspector,
 * data-sheet and naming questions are forwarded to the instance.
 */
#include "QBTScriptedClip.h"

#include "QBTAppPatch.h"
#include "QBTCleanStringForID.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTFragment.h"
#include "QBTFragmentTraits.h"
#include "QBTMobileScreenFormat.h"
#include "QBTPluginKinds.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "ZWCairoBitmap.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_EditingCanvasPreviewController.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QScopedValueRollback>

ZW_DEFINE_CLASS(QBTScriptedClip, QBTClipBaseElement)

const QString QBTScriptedClip::kBaseBitmapRole = QStringLiteral("baseBitmap");
const QString QBTScriptedClip::kArchiveKey = QStringLiteral("QBT::pluginInstance");
// One flag shared by every scripted element, true only while refreshUIAndInteractActions is
// posting the graph-change notification.
bool QBTScriptedClip::s_postingGraphChange = false;

namespace {

// The screen format whose points the web-pixel default size is measured in (the 750 × 1334 portrait phone).
constexpr QBTMobileScreenFormat kWebPixelReferenceFormat = 18;
// Exclusive upper bound for either default side.
constexpr double kMaximumDefaultSide = 99999;

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

// Both sides of a [width, height] list when each is a number in (0, 99999).
std::optional<QSizeF> usableSize(const QVariantList& list)
{
    // For example [320, 568] gives 320×568, while [0, 100], [100] or ["a", 5] give none.
    if (list.size() < 2)
        return std::nullopt;
    bool okW = false;
    bool okH = false;
    const double w = list.at(0).toDouble(&okW);
    const double h = list.at(1).toDouble(&okH);
    // The range tests are negated so that NaN fails them too.
    if (!okW || !okH || !(w > 0 && w < kMaximumDefaultSide) || !(h > 0 && h < kMaximumDefaultSide))
        return std::nullopt;
    return QSizeF(w, h);
}

} // namespace

QBTScriptedClip::QBTScriptedClip() = default;

QBTScriptedClip::~QBTScriptedClip() = default;

QString QBTScriptedClip::pluginHostClassId()
{
    return kQBTElementPluginHostClassId;
}

QString QBTScriptedClip::pluginHostClassId_openFormat()
{
    return kQBTElementPluginHostClassId_openFormat;
}

// --- creation, archive, copy

bool QBTScriptedClip::initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin)
{
    const auto instance = QBTPluginInstanceHolder::newInstanceOfPlugin(plugin, ZW_METHOD_NAME);
    if (!instance)
        return false;
    // The element is named before the instance is attached, so the refresh that attaching may run
    // sees a named element.
    initWithName(name);
    _setPluginInstance(instance);
    return true;
}

void QBTScriptedClip::_setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance)
{
    // Only a successful attach refreshes, and refresh() itself does nothing until the instance has
    // a graph.
    if (m_instance.attach(instance))
        refresh();
}

ZWObjectPtr QBTScriptedClip::copyObject() const
{
    // The base copy is cast to this class without a check; the copy then gets the holder's copied
    // instance instead of this one's.
    const auto copy = std::static_pointer_cast<QBTScriptedClip>(QBTClipBaseElement::copyObject());
    if (copy && m_instance)
        copy->_setPluginInstance(m_instance.copiedInstance());
    return copy;
}

void QBTScriptedClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    // An element without an instance archives no instance key.
    if (m_instance)
        coder.encodeObject(m_instance.instance(), kArchiveKey);
}

bool QBTScriptedClip::initWithCoder(ZWCoder& coder)
{
    if (!QBTClipBaseElement::initWithCoder(coder))
        return false;
    auto instance = coder.decodeObjectOfClass<QBTScriptedPluginInstanceContainer>(kArchiveKey);
    if (instance) {
        _setPluginInstance(instance);
    } else if (auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder)) {
        unarchiver->pluginMissingForProjectObject(weak_from_this().lock(), QString(), false);
    }
    return true;
}

// --- owner answers

QBTAppPatch* QBTScriptedClip::appPatchCallback()
{
    const QBTFragmentTraits* screen = ownerFragment();
    // The graph is the owning screen's; it is null when the clip is on no screen or that graph is
    // not a QBTAppPatch.
    return screen ? dynamic_cast<QBTAppPatch*>(screen->appPatch()) : nullptr;
}

QString QBTScriptedClip::nameInJSRootCallback()
{
    // For example, tag 7 gives "clip7".
    return QStringLiteral("clip%1").arg(tag());
}

void QBTScriptedClip::refreshUIAndInteractActions()
{
    // Instances ask for this when the graph posts that it changed, and the post below is that very
    // notification: while a scripted element posts it, the others (and this one) only refresh, so the
    // posts do not echo without end.
    refresh();
    // Only the outermost post goes out; refreshes reached from inside it stop here after
    // refreshing.
    if (s_postingGraphChange)
        return;
    QBTAppPatch* patch = m_instance ? m_instance->appPatch() : nullptr;
    // The flag is restored to its old value when this scope ends.
    const QScopedValueRollback<bool> posting(s_postingGraphChange, true);
    // The graph sent is null when there is no instance.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, patch, QVariantMap());
}

// --- binding

void QBTScriptedClip::setOwner(VivuPatch* owner)
{
    VivuPatch* previous = this->owner();
    QBTClipBaseElement::setOwner(owner);
    if (!m_instance)
        return;
    // Rebinding to the same owner does nothing once the script is loaded. Otherwise the script
    // object in the old graph is destroyed and, when there is a new owner, rebuilt and the element
    // refreshed.
    if (previous == owner && m_instance->scriptLoaded())
        return;
    if (previous)
        m_instance->destroyJSBridgeInAppPatchContext();
    if (owner) {
        m_instance->refresh();
        refresh();
    }
}

void QBTScriptedClip::setAppPatch(QBTAppPatch* appPatch)
{
    if (!m_instance)
        return;
    m_instance->setAppPatch(appPatch);
    refresh();
}

QBTAppPatch* QBTScriptedClip::appPatch() const
{
    return m_instance ? m_instance->appPatch() : nullptr;
}

// --- calling the script

std::shared_ptr<ZWJSValue> QBTScriptedClip::scriptValue(const QString& key) const
{
    // Same lookup as QBTPluginScriptProperty, done on this element's own instance.
    if (!m_instance || !m_instance->appPatch())
        return nullptr;
    const ZWJSValuePtr object = m_instance->jsBridgeInAppPatchContext();
    return object && object->isObject() ? object->propertyForKey(key) : nullptr;
}

std::shared_ptr<ZWJSValue> QBTScriptedClip::callHook(const QString& function, const std::shared_ptr<ZWJSValue>& hook,
                                                     const QVariantList& arguments, bool alerts)
{
    // Callers must have an instance and must have checked that `hook` is a function; the guard
    // wraps the call in the instance's enter and exit.
    QBTScriptedPluginInstanceContainer::JSCall call(*m_instance, function);
    ZWError error;
    ZWJSValuePtr result =
        hook->callWithThis(ZWVariant(m_instance->jsBridgeInAppPatchContext()), arguments, &error);
    // A null result is a throw: it is logged, shown as an alert when `alerts` is set, and passed
    // to the graph's error log.
    if (!result) {
        ZWLog(QStringLiteral("** %s: %@"), function, error.description);
        if (alerts)
            QBTPluginScriptAlerts::show(QStringLiteral("A plugin script failed"), error.description);
        if (QBTAppPatch* patch = appPatch())
            patch->logJSError(error, 2);
    }
    return result;
}

QVariantList QBTScriptedClip::plainList(const std::shared_ptr<ZWJSValue>& value)
{
    // Non-arrays give an empty list; inside an array only maps are kept, so ["a", {"id": "x"}]
    // gives one entry.
    if (!value || !value->isArray())
        return {};
    QVariantList list;
    for (const QVariant& item : value->toPlainValue().toList()) {
        if (item.typeId() == QMetaType::QVariantMap)
            list.append(item);
    }
    return list;
}

// --- script-driven state

void QBTScriptedClip::refresh()
{
    // Without a graph nothing runs, and the previous actions and linked descriptions stay.
    if (!appPatch())
        return;
    setNeedsLayout(true);
    m_pictureIsStale = true;
    renderIconUsingJS();

    // Actions are cleared before asking, so a script without them, or a hook that fails, leaves
    // the element with no script actions.
    m_eventInteractions.clear();
    const QString actionsKey = QStringLiteral("publishedInteractActions");
    // The key may hold the list itself or a function that returns it.
    if (const ZWJSValuePtr actions = scriptValue(actionsKey)) {
        if (actions->isFunction())
            m_eventInteractions = plainList(callHook(actionsKey, actions, {}, true));
        else
            m_eventInteractions = plainList(actions);
    }

    const QString linkedKey = QStringLiteral("getLinkedElements");
    const ZWJSValuePtr linked = scriptValue(linkedKey);
    if (linked && linked->isFunction()) {
        // Unlike the actions, linked descriptions are replaced only when the hook returns a value;
        // a throw keeps the old ones.
        if (const ZWJSValuePtr result = callHook(linkedKey, linked, {}, true))
            m_linkedClipDescriptions = plainList(result);
    }
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTScriptedClip::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions =
        QBTClipBaseElement::publishedCustomInteractEventActions();
    // Each action is given this element itself as a shared object.
    const ZWObjectPtr self = std::const_pointer_cast<ZWObject>(shared_from_this());
    for (const QVariant& entry : m_eventInteractions) {
        const QVariantMap map = entry.toMap();
        const QVariant identifier = map.value(QStringLiteral("id"));
        // Entries without a non-empty string "id" are skipped.
        if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
            continue;
        auto action = std::make_shared<QBTCustomInteractEventAction>(identifier.toString(), self);
        action->setName(map.value(QStringLiteral("displayName")).toString());
        action->setDisplayDescription(map.value(QStringLiteral("shortDisplayText")).toString());
        // Only the presence of a key counts: "takesArgument": false still turns the argument on,
        // and the same holds for isAsync and isInteractive.
        if (map.contains(QStringLiteral("takesArgument"))) {
            action->setTakesArgument(true);
            action->setArgumentDataType(0);
            action->setArgumentLabel(map.value(QStringLiteral("argumentLabel")).toString());
            const QVariant values = map.value(QStringLiteral("argumentValues"));
            // argumentValues of any other kind are ignored.
            if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList)
                action->setArgumentValues(values.toStringList());
        }
        if (map.contains(QStringLiteral("isAsync")))
            action->setAsync(true);
        if (map.contains(QStringLiteral("isInteractive")))
            action->setInteractive(true);
        actions.append(action);
    }
    return actions;
}

bool QBTScriptedClip::implementsCustomTouchInteractions() const
{
    const ZWJSValuePtr value = scriptValue(QStringLiteral("implementsCustomTouchInteractions"));
    // Only numbers and booleans count; a string such as "true" gives false.
    if (!value || !(value->isNumber() || value->isBoolean()))
        return false;
    return value->boolValue();
}

bool QBTScriptedClip::isNonVisualElement() const
{
    const QBTScriptedPluginPtr plugin = m_instance ? m_instance->plugin() : nullptr;
    // Decided by the suffix of the plug-in's host class id, not by the script.
    return plugin && plugin->hostClassId().endsWith(QStringLiteral(".nonvisual"));
}

QSizeF QBTScriptedClip::defaultSizeInPoints() const
{
    const ZWJSValuePtr points = scriptValue(QStringLiteral("defaultContentSizeInPhysicalPoints"));
    // Physical points win whenever they are an array, even an unusable one, which gives 0×0
    // without trying web pixels.
    if (points && points->isArray())
        return usableSize(points->toPlainValue().toList()).value_or(QSizeF(0, 0));
    const ZWJSValuePtr web = scriptValue(QStringLiteral("defaultContentSizeInWebPixels"));
    if (!web || !web->isArray())
        return QSizeF(0, 0);
    const std::optional<QSizeF> size = usableSize(web->toPlainValue().toList());
    if (!size)
        return QSizeF(0, 0);
    // Web pixels are divided by half the reference format's pixels per point; if that were 2,
    // [750, 1334] would give 750×1334 points.
    const double pointsPerWebPixel = QBTMobileScreenFormatPixelsPerPoint(kWebPixelReferenceFormat) * 0.5;
    return QSizeF(size->width() / pointsPerWebPixel, size->height() / pointsPerWebPixel);
}

bool QBTScriptedClip::maintainsRelativeImageHeight() const
{
    const ZWJSValuePtr value = scriptValue(QStringLiteral("hasFixedContentAspectRatio"));
    // Any value that boolValue() reads as true counts; an absent value means no fixed ratio.
    return value && value->boolValue();
}

// --- canvas

void QBTScriptedClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // The subpatch gets one bitmap layer named "image", with its centre point moved onto its
    // anchor point.
    auto image = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("image"));
    patch->addLayer(image);
    if (VivuLayerTransformNode* transform = transformOf(*image))
        transform->setCenterPoint(transform->anchorPoint());
}

void QBTScriptedClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    // When no layer has the role yet, the last bitmap layer in sublayers() takes it, found by
    // walking the list from its end.
    if (ownedLayerForRole(kBaseBitmapRole))
        return;
    const QList<VivuLayerPtr> layers = sublayers();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        if (std::dynamic_pointer_cast<VivuBitmapLayer>(*it)) {
            setOwnedLayer(*it, kBaseBitmapRole);
            return;
        }
    }
    ZWLog(QStringLiteral("** %s, clip '%@': no bitmap layer"), ZW_METHOD_NAME, name());
}

std::shared_ptr<VivuBitmapLayer> QBTScriptedClip::baseBitmapLayer() const
{
    return std::dynamic_pointer_cast<VivuBitmapLayer>(ownedLayerForRole(kBaseBitmapRole));
}

void QBTScriptedClip::applyLayoutFrame(const QRectF& frame)
{
    // Without a base bitmap layer, only the base class layout runs.
    const std::shared_ptr<VivuBitmapLayer> layer = baseBitmapLayer();
    const std::shared_ptr<VivuImageSourceNode> source = layer ? layer->imageSourceNode() : nullptr;
    if (layer) {
        const auto* screen = dynamic_cast<const QBTFragment*>(ownerFragment());
        const bool inExport = screen && screen->inExport();
        // Code-only elements and screens being exported skip drawing, but the layer's source and
        // transform are still updated.
        if (!m_codeExportOnly && !inExport) {
            // An unchanged size keeps the picture drawn for it.
            if (m_pictureIsStale || !m_contentBitmap || !m_contentBitmap->matchesSize(frame.size()))
                m_pictureIsStale = !renderContentUsingJS(frame.size());
            // The bitmap is handed over even when drawing failed, so the last good picture stays
            // shown.
            if (source && m_contentBitmap)
                source->setKMPixelBuffer(m_contentBitmap->kmPixelBuffer());
        }
        if (source)
            layer->ownedNodeWasModified(source);
        if (VivuLayerTransformNode* transform = transformOf(*layer)) {
            // The anchor is the centre of the source's content bounds and the centre point is the
            // frame's centre. For example, bounds (0, 0, 100, 50) and frame (10, 20, 200, 100)
            // give anchor (50, 25) and centre (110, 70).
            const QRectF bounds = source ? source->contentBounds().value_or(QRectF()) : QRectF();
            transform->setAnchorPoint(QPointF(bounds.x() + bounds.width() * 0.5, bounds.y() + bounds.height() * 0.5));
            transform->setCenterPoint(QPointF(frame.x() + frame.width() * 0.5, frame.y() + frame.height() * 0.5));
            layer->ownedNodeWasModified(layer->transformNode());
        }
    }
    // The base class lays out after the layer was set up.
    QBTClipBaseElement::applyLayoutFrame(frame);
}

bool QBTScriptedClip::renderContentUsingJS(const QSizeF& size)
{
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    const ZWJSValuePtr object = interpreter && m_instance ? m_instance->jsBridgeInAppPatchContext() : nullptr;
    // Without a graph, an interpreter or a script object nothing is drawn, and the false result
    // keeps the picture stale.
    if (!interpreter || !object)
        return false;
    // The script draws into a scratch bitmap (the current one is reused only when it is replaced anyway:
    // a failed drawing leaves the picture as it was).
    const std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(size);
    if (!bitmap) {
        ZWLog(QStringLiteral("** %s: no bitmap of %gx%g"), ZW_METHOD_NAME, size.width(), size.height());
        return false;
    }
    bitmap->clear();
    // A non-visual element gets a blank bitmap of the right size without the script being called,
    // so the next size check in applyLayoutFrame passes.
    if (isNonVisualElement()) {
        m_contentBitmap = bitmap;
        return true;
    }
    const QString function = QStringLiteral("renderEditingCanvasPreview");
    const ZWJSValuePtr hook = object->propertyForKey(function);
    bool success = false;
    if (hook && hook->isFunction()) {
        // Counted each time the hook is called, whether it succeeds or not.
        ++m_contentRenderCount;
        auto editingCanvas = std::make_shared<ZWJSBridge_EditingCanvasPreviewController>(interpreter->context(), this);
        const QBTFragmentTraits* screen = ownerFragment();
        editingCanvas->setScreenFormat(screen ? screen->screenFormatInEditing() : 0);
        auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), this, bitmap, QStringLiteral("canvas"));
        success = callHook(function, hook, {ZWVariant(canvas), ZWVariant(editingCanvas)}, false) != nullptr;
        // The canvas context is finished whether or not the hook threw.
        canvas->finishContext();
    }
    // A missing hook counts as a failure as well.
    if (!success) {
        ZWLog(QStringLiteral("** %s failed"), ZW_METHOD_NAME);
        return false;
    }
    m_contentBitmap = bitmap;
    return true;
}

void QBTScriptedClip::renderIconUsingJS()
{
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    const ZWJSValuePtr object = interpreter && m_instance ? m_instance->jsBridgeInAppPatchContext() : nullptr;
    if (!interpreter || !object)
        return;
    // Set before drawing, so pluginIcon() does not retry after a failure; refresh() still draws
    // again.
    m_iconDrawn = true;
    const QString function = QStringLiteral("renderIcon");
    const ZWJSValuePtr hook = object->propertyForKey(function);
    const std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(QSizeF(kIconWidth, kIconHeight));
    bool success = false;
    if (bitmap && hook && hook->isFunction()) {
        bitmap->clear();
        auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), this, bitmap, QStringLiteral("iconCanvas"));
        success = callHook(function, hook, {ZWVariant(canvas)}, false) != nullptr;
        canvas->finishContext();
    }
    if (success) {
        m_iconBitmap = bitmap;
    } else {
        // A failure clears any previous icon.
        m_iconBitmap = nullptr;
        ZWLog(QStringLiteral("** %s failed"), ZW_METHOD_NAME);
    }
}

ZWPointSizedImage QBTScriptedClip::pluginIcon()
{
    // Draws lazily, once until the next refresh. Without a graph nothing is drawn and m_iconDrawn
    // stays false, so a later call tries again.
    if (!m_iconBitmap && !m_iconDrawn)
        renderIconUsingJS();
    if (!m_iconBitmap)
        return {};
    const QSizeF size = m_iconBitmap->size();
    ZWPointSizedImage image;
    // The image takes the bitmap's own size as its point size.
    image.representation = m_iconBitmap->imageWithPointSize(size);
    image.pointSize = size;
    return image;
}

// --- forwarding

std::shared_ptr<ZWObject> QBTScriptedClip::clipPlugin() const
{
    return m_instance ? m_instance->plugin() : nullptr;
}

QString QBTScriptedClip::clipScript() const
{
    return m_instance ? m_instance->script() : QString();
}

void QBTScriptedClip::setClipScript(const QString& script)
{
    if (!m_instance)
        return;
    m_instance->setScript(script);
    // A new script refreshes at once, so the picture, actions and linked elements follow it.
    refresh();
}

QVariantMap QBTScriptedClip::scriptData() const
{
    return m_instance ? m_instance->scriptData() : QVariantMap();
}

QString QBTScriptedClip::displayName() const
{
    return m_instance ? m_instance->displayName() : QString();
}

QString QBTScriptedClip::displayDescription() const
{
    return m_instance ? m_instance->displayDescription() : QString();
}

QString QBTScriptedClip::defaultNameForNewInstance() const
{
    return m_instance ? m_instance->defaultNameForNewInstance() : QString();
}

std::shared_ptr<ZWJSValue> QBTScriptedClip::jsBridgeInAppPatchContext()
{
    return m_instance ? m_instance->jsBridgeInAppPatchContext() : nullptr;
}

std::shared_ptr<ZWJSValue> QBTScriptedClip::runScriptFunctionNamed(const QString& name)
{
    return m_instance ? m_instance->runScriptFunctionNamed(name) : nullptr;
}

void QBTScriptedClip::runScriptFunctionIgnoringIfNotExists(const QString& name)
{
    if (m_instance)
        m_instance->runScriptFunctionIgnoringIfNotExists(name);
}

QVariantList QBTScriptedClip::inspectorUIDefinitionPlist()
{
    return m_instance ? m_instance->inspectorUIDefinitionPlist() : QVariantList();
}

bool QBTScriptedClip::canTakeValuesFromDataSheet() const
{
    // False without an instance.
    return m_instance && m_instance->canTakeValuesFromDataSheet();
}

bool QBTScriptedClip::takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId)
{
    return m_instance && m_instance->takeContentsFromDataLinkageValue(value, typeId);
}

// --- export names

QString QBTScriptedClip::exportClassNameForDisplayName(const QString& displayName)
{
    QString joined;
    // Words are split on single spaces, and the empty parts left by repeated spaces are dropped;
    // "my  image view" joins to "MyImageView" before cleaning.
    for (const QString& part : displayName.split(QLatin1Char(' '))) {
        if (part.isEmpty())
            continue;
        // Only the first letter is raised; the rest keeps its case.
        joined += part.left(1).toUpper() + part.mid(1);
    }
    return QBTCleanStringForID(joined, QString());
}

QString QBTScriptedClip::_exportClassNameFromPlugin() const
{
    // The export class name follows the instance's display name.
    return exportClassNameForDisplayName(displayName());
}
