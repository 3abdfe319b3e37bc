#pragma once

#include "ZWObject.h"
#include "ZWStyledShape.h"

#include <QMap>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QBTClipBaseElement;
class ZWKMPixelBuffer;

// Draws a graphic element's picture from its shapes instead of the shapes themselves. The plug-in
// system supplies the working painter; this base answers as a painter whose plug-in provides nothing
// (no picture, no linked slots), and is what a graphic archives and copies. The code a painter's plug-in
// writes into exported views is its writer's (QBTScriptedShapePainterExport).
class QBTScriptedShapePainterBase : public ZWObject {
    ZW_OBJECT(QBTScriptedShapePainterBase, ZWObject)
public:
    QBTScriptedShapePainterBase();
    ~QBTScriptedShapePainterBase() override;

    // The graphic that holds the painter (not owned), or none.
    QBTClipBaseElement* owner() const { return m_owner; }
    virtual void setOwner(QBTClipBaseElement* owner) { m_owner = owner; }

    // Renders a picture of `size` pixels from the shapes; `transform` maps the shapes' coordinates to
    // the picture's pixels (origin at its top-left corner).
    virtual void renderContentWithSize(const QSizeF& size, const QList<ZWStyledShapePtr>& shapes,
                                       const QTransform& transform);
    // The picture of the last rendering, or none.
    virtual std::shared_ptr<ZWKMPixelBuffer> renderedBitmap() const { return nullptr; }

    // Property name of the exported iOS view → data slot name; none when the plug-in links none.
    virtual std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const { return std::nullopt; }
    // Setter method name of the exported Android view → data slot name; none when the plug-in links none.
    virtual std::optional<QMap<QString, QString>> linkedDataSlotsByAndroidMethodName() const { return std::nullopt; }

    virtual bool canTakeValuesFromDataSheet() const { return false; }

    // The package identifier of the painter's plug-in; empty when it has none.
    virtual QString pluginPackageIdentifier() const { return QString(); }

    // A painter of the same kind and settings, with no owner.
    ZWObjectPtr copyObject() const override;

private:
    QBTClipBaseElement* m_owner = nullptr;
};

using QBTScriptedShapePainterBasePtr = std::shared_ptr<QBTScriptedShapePainterBase>;
