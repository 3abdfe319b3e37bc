#pragma once

#include "ZWObject.h"
#include "ZWStyledShape.h"

#include <QMap>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QBTAppExporter;
class QBTClipBaseElement;
class ZWKMPixelBuffer;

// Draws a graphic element's picture from its shapes instead of the shapes themselves. The plug-in
// system supplies the working painter; this base answers as a painter whose plug-in provides nothing
// (no picture, no linked slots, no data-sheet code), and is what a graphic archives and copies.
class QBTScriptedShapePainter : public ZWObject {
    ZW_OBJECT(QBTScriptedShapePainter, ZWObject)
public:
    QBTScriptedShapePainter();
    ~QBTScriptedShapePainter() override;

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
    virtual std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                   const QString& clipVarName,
                                                                                   const QString& valueVarName,
                                                                                   const QString& typeVarName,
                                                                                   const QString& columnName);
    virtual std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                       const QString& clipVarName,
                                                                                       const QString& valueVarName,
                                                                                       const QString& typeVarName,
                                                                                       const QString& columnName);

    // The package identifier of the painter's plug-in; empty when it has none.
    virtual QString pluginPackageIdentifier() const { return QString(); }

    // Code of the exported views: the plug-in's drawing method of the iOS view class (drawRect:) and of the
    // Android View class (onDraw), or none when the plug-in writes none. `transformString` maps the shapes'
    // canvas pixels to the view's units, `staticPathsInit` creates the shapes' paths once ("s_paths",
    // with "s_pathStyles" on iOS and "s_paints" on Android), `baseSize` is the view's size in its units.
    // The plug-in's import lines ("#import …" or "import …;") go to `imports` when given.
    virtual std::optional<QString> writeIOSDrawRectWithClassName(const QString& className,
                                                                 const QString& transformString,
                                                                 const QString& staticPathsInit, const QSizeF& baseSize,
                                                                 QBTAppExporter* exporter, QString* imports);
    virtual std::optional<QString> writeAndroidOnDrawWithClassName(const QString& className,
                                                                   const QString& transformString,
                                                                   const QString& staticPathsInit,
                                                                   const QSizeF& baseSize, QBTAppExporter* exporter,
                                                                   QString* imports);

    // A painter of the same kind and settings, with no owner.
    ZWObjectPtr copyObject() const override;

private:
    QBTClipBaseElement* m_owner = nullptr;
};

using QBTScriptedShapePainterPtr = std::shared_ptr<QBTScriptedShapePainter>;
