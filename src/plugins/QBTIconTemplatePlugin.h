#pragma once

#include "QBTIconTemplateProviding.h"
#include "QBTPlugin.h"
#include "ZWPointSizedImage.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>

// A vector icon read from an SVG file the application carries: buttons and navigation bars draw it, the
// button inspector offers it in a menu and the canvas accepts it by drag and drop. The shapes are kept
// moved so that the union of their bounds starts at the origin; callers always get copies.
//
// SVG files are read by ZWSVGToShapesTranslator (bounded in size, entities and path elements), so a
// hostile file is refused like a broken one.
//
// Main thread only.
class QBTIconTemplatePlugin : public QBTPlugin, public QBTIconTemplateProviding {
    ZW_OBJECT(QBTIconTemplatePlugin, QBTPlugin)
public:
    static constexpr double kTranslationScale = 3.0;
    static const QString kDefaultName; // "Untitled icon template"

    bool pluginsAreBundles() const override { return false; }

    // Reads the SVG file at the file URL (extension "svg" in any case): its shapes at three pixels per
    // unit, moved to the origin, named after the file. False (logged) for another kind of URL or file,
    // a file that gives no shapes, or one the translator reports an error on.
    bool initWithURL(const QUrl& url) override;
    // A template of the given shapes themselves (none: no shapes), named `name` or kDefaultName for a
    // null name. The shapes are taken as they are (not moved); the size is their bounds' size.
    void initWithName(const QString& name, const QList<ZWStyledShapePtr>& shapes);

    // QBTIconTemplateProviding
    QString pluginName() const override { return QBTPlugin::pluginName(); }
    QList<ZWStyledShapePtr> shapesForBasePlatform() const override;
    QString packageIdentifier() const override { return QBTPlugin::packageIdentifier(); }
    QString templateFileName() const override { return m_templateFileName; }
    QDateTime modificationDate() const override { return m_modificationDate; }
    // The preview drawn at twice the pixels of `size`, as an image whose device pixel ratio makes it
    // `size` points large; null when it cannot be drawn.
    QImage previewImageWithSize(const QSize& size) const override;

    // The icon in black, at 85 % of the shorter side of a canvas twice the size in pixels, centred; the
    // image stands for `size` points. Null (logged) when the size is empty or not finite, or the bitmap
    // cannot be made.
    ZWPointSizedImage previewPointSizedImageWithSize(const QSizeF& size) const;

    const QList<ZWStyledShapePtr>& baseShapes() const { return m_baseShapes; }
    QSizeF shapesSize() const { return m_shapesSize; }
    void setShapesSize(const QSizeF& size) { m_shapesSize = size; }
    void setModificationDate(const QDateTime& date) { m_modificationDate = date; }

    // The union of the bounds of the shapes' curve lists (VivuShapesNode::boundsForCurveList); the zero
    // rectangle for none.
    static QRectF unionOfShapeBounds(const QList<ZWStyledShapePtr>& shapes);

private:
    QList<ZWStyledShapePtr> m_baseShapes;
    QSizeF m_shapesSize;
    QDateTime m_modificationDate;
    QString m_templateFileName;
};

using QBTIconTemplatePluginPtr = std::shared_ptr<QBTIconTemplatePlugin>;
