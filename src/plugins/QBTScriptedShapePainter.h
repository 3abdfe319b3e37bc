#pragma once

#include "QBTPluginInstanceHolder.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "QBTScriptedPluginObject.h"
#include "QBTScriptedShapePainterBase.h"

#include <QVariantMap>
#include <memory>
#include <optional>

class QBTScriptedPluginInstanceContainer;
class ZWCairoBitmap;

// The shape painter of a shape-painter plug-in: it draws a graphic element's shapes on the canvas and
// writes the drawing methods of the element's exported views. It owns one plug-in instance, whose
// script object lives in the project sandbox's root object as "shapepainter<n>" (a new number from one
// counter of the process at every attachment: creation, decoding, copying).
//
// Script interface: renderEditingCanvasPreview(canvas, shapes, transform, environment); getIOSImports(),
// writeIOSDrawRectMethod(…), getAndroidImports(), writeAndroidOnDrawMethod(…);
// getIOSLinkedDataSlotsByPropertyName(), getAndroidLinkedDataSlotsBySetterMethodName().
//
// A drawing that fails keeps the previous picture: the script draws into a scratch bitmap (reused while
// the size stays) that changes places with the picture only on success.
//
// Main thread only.
class QBTScriptedShapePainter : public QBTScriptedShapePainterBase,
                                public QBTScriptedPluginObject,
                                public QBTScriptedPluginInstanceOwner,
                                public QBTScriptedPluginInstanceOwnerNaming,
                                public QBTScriptedPluginInstanceOwnerAppPatchCallback {
    ZW_OBJECT(QBTScriptedShapePainter, QBTScriptedShapePainterBase)
public:
    static const QString kNameKey;           // "QBT::name"
    static const QString kPluginInstanceKey; // "QBT::pluginInstance"

    QBTScriptedShapePainter();
    ~QBTScriptedShapePainter() override;

    static QString pluginHostClassId();

    // --- creation, archive, copy
    bool initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin);
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    // The same name and a copy of the instance, without an owner.
    ZWObjectPtr copyObject() const override;
    void _setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance);

    // --- owner answers and binding
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return m_instance.get(); }
    QString name() const override { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QBTAppPatch* appPatchCallback() override;
    void setOwner(QBTClipBaseElement* owner) override;
    void setAppPatch(QBTAppPatch* appPatch) override;
    QBTAppPatch* appPatch() const;
    ZWObjectPtr plugin() const override;
    QString displayName() const override;
    QString pluginPackageIdentifier() const override;

    // --- canvas
    void renderContentWithSize(const QSizeF& size, const QList<ZWStyledShapePtr>& shapes,
                               const QTransform& transform) override;
    std::shared_ptr<ZWKMPixelBuffer> renderedBitmap() const override;
    std::shared_ptr<ZWCairoBitmap> contentBitmap() const { return m_contentBitmap; }
    // What a drawing hands the script besides the shapes: "screenFormat" (on a screen only),
    // "pixelsPerPoint" and "dataSlots" (every data slot's value, the empty text for none).
    QVariantMap _envForJSRender() const;
    // The style attributes a shape is shown to the script with.
    static QVariantMap styleAttributesOfShape(const ZWStyledShape& shape);

    // --- data
    std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const override;
    std::optional<QMap<QString, QString>> linkedDataSlotsByAndroidMethodName() const override;
    bool canTakeValuesFromDataSheet() const override;

    // --- export (the drawing methods are written by the painter's writer, which has the exporter)
    // The lines of the import list the script function `function` answers, each made from `format`
    // ("#import %1\n"); none when it is absent, throws or answers no list.
    std::optional<QString> scriptImportLines(const QString& function, const QString& format);

private:
    std::optional<QMap<QString, QString>> linkedSlots(const QString& function) const;

    QBTPluginInstanceHolder m_instance{*this, QStringLiteral("shapepainter")};
    QString m_name;
    std::shared_ptr<ZWCairoBitmap> m_contentBitmap;
    std::shared_ptr<ZWCairoBitmap> m_scratchBitmap;
};

using QBTScriptedShapePainterPtr = std::shared_ptr<QBTScriptedShapePainter>;
