#pragma once

#include "QBTPluginInstanceHolder.h"
#include "QBTScriptedImageEffectBase.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "QBTScriptedPluginObject.h"
#include "QBTTilePartImageEffect.h"

#include <QSizeF>
#include <QVariantList>
#include <memory>
#include <optional>

class QBTScriptedPluginInstanceContainer;
class ZWCairoBitmap;
class ZWJSInterpreter;
class ZWJSValue;

// The image effect of an image-effect plug-in: it owns one plug-in instance, whose script object lives
// in the project sandbox's root object as "imageeffect<n>" (a new number from one counter of the
// process at every attachment: creation, decoding, copying).
//
// Script interface: renderEditingCanvasPreview(canvas, image, transform) draws one tile of the effect;
// publishedInteractActions (a function or a list) gives the actions published on the image element;
// the iOS and Android code functions add to the image element's generated classes.
//
// Drawing a tile: the script draws the whole content frame into a bitmap of its size, its canvas moved
// by minus the tile's origin. The move is one function compiled once per effect and interpreter, and
// the bitmap is reused while the content frame keeps its size. The filter node asks only for the part
// of the bitmap its tile shows: then only that part is cleared and the canvas is clipped to it.
//
// Main thread only.
class QBTScriptedImageEffect : public QBTScriptedImageEffectBase,
                               public QBTScriptedPluginObject,
                               public QBTScriptedPluginInstanceOwner,
                               public QBTScriptedPluginInstanceOwnerNaming,
                               public QBTScriptedPluginInstanceOwnerAppPatchCallback,
                               public QBTTilePartImageEffect {
    ZW_OBJECT(QBTScriptedImageEffect, QBTScriptedImageEffectBase)
public:
    static const QString kNameKey;           // "QBT::name"
    static const QString kPluginInstanceKey; // "QBT::pluginInstance"

    QBTScriptedImageEffect();
    ~QBTScriptedImageEffect() override;

    static QString pluginHostClassId();

    // --- creation, archive, copy
    // False, logged, for anything but a scripted plug-in.
    bool initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin);
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    // The same name and owner, a copy of the instance.
    ZWObjectPtr copyObject() const override;
    void _setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance);

    // --- owner answers
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return m_instance.get(); }
    std::shared_ptr<QBTScriptedPluginInstanceContainer> pluginInstance() const { return m_instance.instance(); }
    QString name() const override { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The graph of the image element's screen.
    QBTAppPatch* appPatchCallback() override;

    // --- binding
    void setOwner(ZWObject* owner) override;
    void setAppPatch(QBTAppPatch* appPatch) override;
    QBTAppPatch* appPatch() const;

    // --- QBTScriptedPluginObject
    ZWObjectPtr plugin() const override;
    QString displayName() const override;

    // --- published actions
    QVariantList eventInteractions() const { return m_eventInteractions; }
    void _loadEventInteractions();
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

    // --- canvas
    bool supportsCustomContentRendering() const override;
    KMPixelBufferRef renderContentUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                          const QRectF& tileRegion) override;
    KMPixelBufferRef renderContentPartUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                              const QRectF& tileRegion, const QRect& part) override;
    // How many times the tile translation was compiled.
    int translationCompileCount() const { return m_translationCompileCount; }

    // --- generated code
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;
    QString writeIOSCustomInterfaceCode() override;
    QString writeIOSCustomImplementationCode() override;
    QString writeIOSCodeForInitWithViewVarName(const QString& viewVarName) override;
    QString writeIOSLayoutUpdateCodeWithViewVarName(const QString& viewVarName) override;
    QString writeIOSCodeForScrolling(const QString& scrollViewCode, const QString& layerCode, bool horizontal) override;
    QString writeIOSCodeForImageFilter(const QString& imageVarName, const QString& contextVarName) override;
    QString writeAndroidInitCodeWithViewVarName(const QString& viewVarName) override;
    QString writeAndroidPreDrawCode() override;
    QString writeAndroidPostDrawCode() override;

private:
    // One tile, the whole bitmap or only `part` of it.
    KMPixelBufferRef drawTile(KMPixelBufferRef input, const QRectF& contentFrame, const QRectF& tileRegion,
                              const std::optional<QRect>& part);
    QString codeHook(const QString& function, const QVariantList& arguments);
    // The compiled move of the canvas, made once per interpreter; none when it does not compile.
    std::shared_ptr<ZWJSValue> translationFunction(ZWJSInterpreter& interpreter);
    // The clip of the canvas to a part of the bitmap, made once per interpreter.
    std::shared_ptr<ZWJSValue> clipFunction(ZWJSInterpreter& interpreter);
    QString ownerName() const;

    QBTPluginInstanceHolder m_instance{*this, QStringLiteral("imageeffect")};
    QVariantList m_eventInteractions;
    QString m_name;
    std::shared_ptr<ZWCairoBitmap> m_scratch;
    // Bound to its interpreter's context (weakly): a new interpreter compiles it again.
    std::shared_ptr<ZWJSValue> m_translation;
    std::shared_ptr<ZWJSValue> m_clip;
    int m_translationCompileCount = 0;
};

using QBTScriptedImageEffectPtr = std::shared_ptr<QBTScriptedImageEffect>;
