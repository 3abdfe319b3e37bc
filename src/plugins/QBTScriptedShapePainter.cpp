/*
 * Keeps one plug-in instance in the holder `m_instance`, passes binding, archiving and copying on
 * to it, and runs its script to draw and to answer data-linkage and import questions. A drawing
 * goes from `renderContentWithSize` to the script's `renderEditingCanvasPreview`. The script gets
 * a bridge canvas over the scratch bitmap, a curve-list object for each shape, a transform map and
 * `_envForJSRender()`. The scratch and content bitmaps change places only when that call succeeds,
 * and `renderedBitmap` then wraps the content bitmap. Nothing is drawn until the painter is bound
 * to a graph with an interpreter and the instance has a script object.
 */
#include "QBTScriptedShapePainter.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDataSlotNode.h"
#include "QBTFragmentTraits.h"
#include "QBTMobileScreenFormat.h"
#include "QBTPluginKinds.h"
#include "QBTPluginScriptCalls.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_CurveList.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStyledShape.h"

ZW_DEFINE_CLASS(QBTScriptedShapePainter, QBTScriptedShapePainterBase)

const QString QBTScriptedShapePainter::kNameKey = QBTPluginInstanceHolder::kNameKey;
const QString QBTScriptedShapePainter::kPluginInstanceKey = QBTPluginInstanceHolder::kPluginInstanceKey;

QBTScriptedShapePainter::QBTScriptedShapePainter() = default;

QBTScriptedShapePainter::~QBTScriptedShapePainter() = default;

QString QBTScriptedShapePainter::pluginHostClassId()
{
    return kQBTShapePainterPluginHostClassId;
}

// --- creation, archive, copy

bool QBTScriptedShapePainter::initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin)
{
    // A failed instance makes the whole init fail before `m_name` is touched, so the painter stays
    // as it was.
    const auto instance = QBTPluginInstanceHolder::newInstanceOfPlugin(plugin, ZW_METHOD_NAME);
    if (!instance)
        return false;
    m_name = name;
    _setPluginInstance(instance);
    return true;
}

void QBTScriptedShapePainter::_setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance)
{
    // Attaching through the holder gives the script object a new "shapepainter<n>" key in the root
    // object, as the header describes.
    m_instance.attach(instance);
}

void QBTScriptedShapePainter::encodeWithCoder(ZWCoder& coder) const
{
    QBTScriptedShapePainterBase::encodeWithCoder(coder);
    // The name is written together with the instance, so `decodeWithName` in `initWithCoder`
    // brings both back from the same keys.
    m_instance.encodeWithName(coder, m_name);
}

bool QBTScriptedShapePainter::initWithCoder(ZWCoder& coder)
{
    if (!QBTScriptedShapePainterBase::initWithCoder(coder))
        return false;
    m_instance.decodeWithName(coder, m_name);
    return true;
}

ZWObjectPtr QBTScriptedShapePainter::copyObject() const
{
    auto copy = std::make_shared<QBTScriptedShapePainter>();
    copy->m_name = m_name;
    // The instance is copied only when one exists, so a copy of a painter without an instance has
    // none either.
    if (m_instance)
        copy->_setPluginInstance(m_instance.copiedInstance());
    return copy;
}

// --- owner answers and binding

QBTAppPatch* QBTScriptedShapePainter::appPatchCallback()
{
    // The graph is reached through element, then screen fragment, then patch. A missing link, or a
    // patch that is not a `QBTAppPatch`, answers null.
    const QBTClipBaseElement* element = owner();
    const QBTFragmentTraits* screen = element ? element->ownerFragment() : nullptr;
    return screen ? dynamic_cast<QBTAppPatch*>(screen->appPatch()) : nullptr;
}

void QBTScriptedShapePainter::setOwner(QBTClipBaseElement* owner)
{
    QBTScriptedShapePainterBase::setOwner(owner);
    // The refresh comes after the base stores the owner, because `appPatchCallback` finds the
    // graph through that owner.
    if (m_instance)
        m_instance->refresh();
}

void QBTScriptedShapePainter::setAppPatch(QBTAppPatch* appPatch)
{
    // Without an instance the graph is not kept anywhere, and `appPatch()` then answers null.
    if (m_instance)
        m_instance->setAppPatch(appPatch);
}

QBTAppPatch* QBTScriptedShapePainter::appPatch() const
{
    return m_instance ? m_instance->appPatch() : nullptr;
}

ZWObjectPtr QBTScriptedShapePainter::plugin() const
{
    return m_instance ? m_instance->plugin() : nullptr;
}

QString QBTScriptedShapePainter::displayName() const
{
    return m_instance ? m_instance->displayName() : QString();
}

QString QBTScriptedShapePainter::pluginPackageIdentifier() const
{
    const QBTScriptedPluginPtr plugin = m_instance ? m_instance->plugin() : nullptr;
    return plugin ? plugin->packageIdentifier() : QString();
}

// --- canvas

QVariantMap QBTScriptedShapePainter::styleAttributesOfShape(const ZWStyledShape& shape)
{
    // The three style keys are always present; the colour keys are added only when the shape has
    // that colour, as HTML sRGB text.
    QVariantMap attributes{{QStringLiteral("fillStyle"), shape.fillStyle()},
                           {QStringLiteral("strokeStyle"), shape.strokeStyle()},
                           {QStringLiteral("strokeWidth"), shape.strokeWidth()}};
    if (shape.hasFillColor())
        attributes.insert(QStringLiteral("fillColor"), shape.fillColor().htmlFormattedSRGBString());
    if (shape.hasStrokeColor())
        attributes.insert(QStringLiteral("strokeColor"), shape.strokeColor().htmlFormattedSRGBString());
    return attributes;
}

QVariantMap QBTScriptedShapePainter::_envForJSRender() const
{
    QVariantMap environment;
    // This stays 1.0 and "screenFormat" is left out when the element is not on a screen fragment.
    double pixelsPerPoint = 1.0;
    const QBTClipBaseElement* element = owner();
    if (const QBTFragmentTraits* screen = element ? element->ownerFragment() : nullptr) {
        const QBTMobileScreenFormat format = screen->screenFormatInEditing();
        environment.insert(QStringLiteral("screenFormat"), qint64(format));
        pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(format);
    }
    environment.insert(QStringLiteral("pixelsPerPoint"), pixelsPerPoint);
    QVariantMap slotValues;
    if (QBTAppPatch* patch = appPatch()) {
        for (const TBNNodePtr& node : patch->allNodes()) {
            const auto slot = std::dynamic_pointer_cast<QBTDataSlotNode>(node);
            if (!slot)
                continue;
            const QVariant value = slot->objectValue();
            // An invalid or null slot value becomes the empty text, so the script always sees a
            // value. Two slots with the same name leave only the later one in the map.
            slotValues.insert(slot->name(), value.isValid() && !value.isNull() ? value : QVariant(QStringLiteral("")));
        }
    }
    environment.insert(QStringLiteral("dataSlots"), slotValues);
    return environment;
}

void QBTScriptedShapePainter::renderContentWithSize(const QSizeF& size, const QList<ZWStyledShapePtr>& shapes,
                                                    const QTransform& transform)
{
    QBTAppPatch* patch = appPatch();
    ZWJSInterpreter* interpreter = patch ? patch->jsInterpreter() : nullptr;
    // The instance's script object is asked for only once an interpreter exists, so an unbound
    // painter does not create it.
    const ZWJSValuePtr object = interpreter && m_instance ? m_instance->jsBridgeInAppPatchContext() : nullptr;
    if (!interpreter || !object)
        return;

    // The scratch bitmap is reused while the size stays; it becomes the picture only on success.
    if (!m_scratchBitmap || !m_scratchBitmap->matchesSize(size)) {
        // A new size, or no bitmap yet, makes a new scratch bitmap. If that fails, the method
        // returns and the previous picture stays.
        m_scratchBitmap = ZWCairoBitmap::create(size);
        if (!m_scratchBitmap) {
            ZWLog(QStringLiteral("** %s: no bitmap of %gx%g"), ZW_METHOD_NAME, size.width(), size.height());
            return;
        }
    }
    // The scratch bitmap is cleared before every drawing, so the picture from two renders ago does
    // not show through.
    m_scratchBitmap->clear();

    const QString function = QStringLiteral("renderEditingCanvasPreview");
    bool success = false;
    {
        // The block ends the C++ references to the canvas and shape objects before the garbage
        // collection below.
        auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter->context(), this, m_scratchBitmap,
                                                            QStringLiteral("canvas"));
        QVariantList shapeObjects;
        for (const ZWStyledShapePtr& shape : shapes) {
            // Null shapes are skipped, so the script's list can be shorter than `shapes`.
            if (shape)
                shapeObjects.append(ZWVariant(std::make_shared<ZWJSBridge_CurveList>(
                    interpreter->context(), this, shape, styleAttributesOfShape(*shape))));
        }
        const QVariantMap transformMap{{QStringLiteral("m11"), transform.m11()}, {QStringLiteral("m12"), transform.m12()},
                                       {QStringLiteral("m21"), transform.m21()}, {QStringLiteral("m22"), transform.m22()},
                                       {QStringLiteral("tX"), transform.dx()},   {QStringLiteral("tY"), transform.dy()}};
        ZWError error;
        bool failed = false;
        const ZWJSValuePtr hook = object->propertyForKey(function);
        // If the script has no `renderEditingCanvasPreview` function, `success` stays false, so
        // the failure is logged and the old picture is kept.
        if (hook && hook->isFunction()) {
            QBTPluginCallScriptFunction(m_instance.get(), function,
                                        {ZWVariant(canvas), shapeObjects, transformMap, _envForJSRender()}, &error,
                                        &failed);
            if (failed)
                patch->logJSError(error, 2);
            success = !failed;
        }
        // The canvas is finished whether or not the call succeeded.
        canvas->finishContext();
    }
    interpreter->collectGarbage();
    if (!success) {
        ZWLog(QStringLiteral("** %s failed"), ZW_METHOD_NAME);
        return;
    }
    // After the swap, the old picture becomes the scratch bitmap and is reused at the next drawing
    // of the same size.
    std::swap(m_contentBitmap, m_scratchBitmap);
}

std::shared_ptr<ZWKMPixelBuffer> QBTScriptedShapePainter::renderedBitmap() const
{
    // Before the first successful drawing, there is no picture and this answers null.
    if (!m_contentBitmap || !m_contentBitmap->kmPixelBuffer())
        return nullptr;
    return std::make_shared<ZWKMPixelBuffer>(m_contentBitmap->kmPixelBuffer(), true);
}

// --- data

std::optional<QMap<QString, QString>> QBTScriptedShapePainter::linkedSlots(const QString& function) const
{
    QMap<QString, QString> slotValues;
    // Every path returns a map and none returns nullopt. No instance, a missing function or a
    // result that is not a keyed object each give an empty map.
    if (!m_instance)
        return slotValues;
    const ZWJSValuePtr result = m_instance->runScriptFunctionNamed(function);
    if (!result || !result->isKeyedObject())
        return slotValues;
    const QVariantMap map = result->toPlainValue().toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Entries whose values cannot become text are dropped.
        if (it.value().canConvert<QString>())
            slotValues.insert(it.key(), it.value().toString());
    }
    return slotValues;
}

std::optional<QMap<QString, QString>> QBTScriptedShapePainter::linkedDataSlotsByIOSPropertyName() const
{
    return linkedSlots(QStringLiteral("getIOSLinkedDataSlotsByPropertyName"));
}

std::optional<QMap<QString, QString>> QBTScriptedShapePainter::linkedDataSlotsByAndroidMethodName() const
{
    return linkedSlots(QStringLiteral("getAndroidLinkedDataSlotsBySetterMethodName"));
}

bool QBTScriptedShapePainter::canTakeValuesFromDataSheet() const
{
    return m_instance && m_instance->canTakeValuesFromDataSheet();
}

// --- export

std::optional<QString> QBTScriptedShapePainter::scriptImportLines(const QString& function, const QString& format)
{
    bool failed = false;
    const ZWJSValuePtr result = QBTPluginCallScriptFunction(m_instance.get(), function, {}, nullptr, &failed);
    // A failed call, no result or a result that is not an array answers none; an empty array
    // answers the empty text.
    if (failed || !result || !result->isArray())
        return std::nullopt;
    QString lines;
    for (const QVariant& entry : result->toPlainValue().toList()) {
        // Only texts name imports; anything else would write a broken line.
        if (entry.typeId() != QMetaType::QString || entry.toString().isEmpty()) {
            ZWLog(QStringLiteral("** %s: '%@' answered an import that is not a name"), ZW_METHOD_NAME, function);
            continue;
        }
        // With the format "#import %1\n", the answer ["UIKit", "MapKit"] gives the two lines
        // "#import UIKit" and "#import MapKit".
        lines += format.arg(entry.toString());
    }
    return lines;
}
