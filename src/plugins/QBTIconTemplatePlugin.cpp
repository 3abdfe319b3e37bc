/*
 * Loads an SVG icon template into styled shapes, moves them to the origin and draws black previews
 * of them. initWithURL runs the base plug-in's init, then the translator at kTranslationScale,
 * then checks the union of the bounds and translates the shapes; initWithName takes the shapes as
 * they are given. Previews draw the copies from shapesForBasePlatform through a temporary
 * VivuShapesNode onto a Cairo bitmap twice the requested size, so the stored shapes are never
 * recoloured.
 */
#include "QBTIconTemplatePlugin.h"

#include "VivuShapesNode.h"
#include "ZWCairoBitmap.h"
#include "ZWLog.h"
#include "ZWSVGToShapesTranslator.h"

#include <QFileInfo>
#include <QTransform>
#include <cmath>

ZW_DEFINE_CLASS(QBTIconTemplatePlugin, QBTPlugin)

const QString QBTIconTemplatePlugin::kDefaultName = QStringLiteral("Untitled icon template");

namespace {

// What the previews are drawn from: 85 % of the canvas's shorter side (relative to the icon's aspect).
constexpr double kPreviewFill = 0.85;

} // namespace

QRectF QBTIconTemplatePlugin::unionOfShapeBounds(const QList<ZWStyledShapePtr>& shapes)
{
    // Null shapes are skipped and do not clear `first`, so the first real shape's bounds are taken
    // as they are rather than united with an empty rectangle.
    QRectF united;
    bool first = true;
    for (const ZWStyledShapePtr& shape : shapes) {
        if (!shape)
            continue;
        const QRectF bounds = VivuShapesNode::boundsForCurveList(shape.get());
        united = first ? bounds : united.united(bounds);
        first = false;
    }
    return united;
}

bool QBTIconTemplatePlugin::initWithURL(const QUrl& url)
{
    if (!QBTPlugin::initWithURL(url))
        return false;
    if (!url.isLocalFile()) {
        ZWLog(QStringLiteral("** %s: expected file url: %@"), ZW_METHOD_NAME, url.toString());
        return false;
    }
    const QString path = url.toLocalFile();
    const QFileInfo file(path);
    if (file.suffix().toLower() != QLatin1String("svg")) {
        ZWLog(QStringLiteral("** %s: unsupported format: %@"), ZW_METHOD_NAME, url.toString());
        return false;
    }

    ZWSVGToShapesTranslator translator;
    translator.setScaleFactor(kTranslationScale);
    ZWError error;
    QList<ZWStyledShapePtr> shapes = translator.styledShapesFromSVGFileAtPath(path, &error);
    // Null entries are dropped before the emptiness test, so a file that yields only null shapes
    // counts as giving no shapes.
    shapes.removeAll(nullptr);
    if (shapes.isEmpty()) {
        ZWLog(QStringLiteral("** unable to load any shapes from icon template file '%@'"), file.fileName());
        if (!error.isNull())
            ZWLog(QStringLiteral("** %s: error on load: %@, %@"), ZW_METHOD_NAME, url.toString(), error.description);
        return false;
    }
    // A reported error fails the load even when some shapes came out.
    if (!error.isNull()) {
        ZWLog(QStringLiteral("** %s: error on load: %@, %@"), ZW_METHOD_NAME, url.toString(), error.description);
        return false;
    }

    // Coordinates beyond the range of doubles (at the translation's scale) have no place to be moved to.
    const QRectF bounds = unionOfShapeBounds(shapes);
    // Example: a coordinate of 1e308 in the file becomes 3e308 at the scale of three, which
    // overflows to infinity; bounds like that fail here instead of producing a non-finite
    // translation.
    if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || !std::isfinite(bounds.width())
        || !std::isfinite(bounds.height())) {
        ZWLog(QStringLiteral("** %s: error on load: %@, %@"), ZW_METHOD_NAME, url.toString(),
              QStringLiteral("the shapes reach beyond the range of numbers"));
        return false;
    }
    // Example: bounds starting at (12, -4) give a translation of (-12, 4), so the union then
    // starts at (0, 0) and m_shapesSize alone describes the extent.
    const QTransform toOrigin = QTransform::fromTranslate(-bounds.x(), -bounds.y());
    for (const ZWStyledShapePtr& shape : shapes)
        shape->transformUsingAffineTransform(&toOrigin);

    setPluginName(file.completeBaseName());
    m_baseShapes = shapes;
    m_shapesSize = bounds.size();
    m_templateFileName = file.fileName();
    // A file that no longer exists leaves a null date.
    m_modificationDate = file.exists() ? file.lastModified() : QDateTime();
    return true;
}

void QBTIconTemplatePlugin::initWithName(const QString& name, const QList<ZWStyledShapePtr>& shapes)
{
    setPluginName(name.isNull() ? kDefaultName : name);
    m_baseShapes = shapes;
    // Unlike initWithURL, the shapes are neither moved to the origin nor checked for finite
    // bounds; only their size is recorded.
    m_baseShapes.removeAll(nullptr);
    m_shapesSize = unionOfShapeBounds(m_baseShapes).size();
}

QList<ZWStyledShapePtr> QBTIconTemplatePlugin::shapesForBasePlatform() const
{
    QList<ZWStyledShapePtr> copies;
    copies.reserve(m_baseShapes.size());
    for (const ZWStyledShapePtr& shape : m_baseShapes) {
        // Each shape is deep-copied through copyObject. A copy that is not a ZWStyledShape is
        // dropped, so the result can be shorter than m_baseShapes.
        if (auto copy = std::dynamic_pointer_cast<ZWStyledShape>(shape->copyObject()))
            copies.append(std::move(copy));
    }
    return copies;
}

ZWPointSizedImage QBTIconTemplatePlugin::previewPointSizedImageWithSize(const QSizeF& size) const
{
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0 || size.height() <= 0) {
        ZWLog(QStringLiteral("** %s: no preview of size %g x %g"), ZW_METHOD_NAME, size.width(), size.height());
        return {};
    }
    // The canvas is doubled so that the image, tagged with `size` as its point size, holds two
    // pixels per point.
    const QSizeF canvas = size * 2.0;
    ZWError bitmapError;
    const std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(canvas, &bitmapError);
    if (!bitmap) {
        ZWLog(QStringLiteral("** %s: no bitmap for the preview: %@"), ZW_METHOD_NAME, bitmapError.description);
        return {};
    }
    // Cleared first, so a template that draws nothing still gives a blank image.
    bitmap->clear();

    QList<ZWStyledShapePtr> shapes = shapesForBasePlatform();
    for (const ZWStyledShapePtr& shape : shapes) {
        // Only colour fills and present strokes are turned black; other fill styles keep their
        // paint. Only the copies change.
        if (shape->fillStyle() == ZWStyledShape::FillColor)
            shape->setFillColor(ZWColor::black());
        if (shape->strokeStyle() != ZWStyledShape::StrokeNone)
            shape->setStrokeColor(ZWColor::black());
    }

    // A template without extent (or one beyond the range of doubles) draws nothing rather than dividing
    // by zero.
    const double width = m_shapesSize.width();
    const double height = m_shapesSize.height();
    double scale = 0.0;
    // Example: a 40 x 20 template for a 64 x 64 preview (canvas 128 x 128) gives min(3.2, 6.4) x
    // 0.85 = 2.72.
    if (width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))
        scale = std::min(canvas.width() / width, canvas.height() / height) * kPreviewFill;

    if (scale > 0 && std::isfinite(scale) && !shapes.isEmpty()) {
        auto node = std::make_shared<VivuShapesNode>(QStringLiteral("iconTemplatePlugin::previewImageTempNode"));
        node->setShapes(shapes);
        node->setCanvasSize(canvas);
        node->setDrawingTransform(QTransform::fromScale(scale, scale));
        // The origin is minus half the space left over on each axis, which centres the icon.
        // Continuing the example: 128 - 40 x 2.72 = 19.2 gives x = -9.6, and 128 - 20 x 2.72 =
        // 73.6 gives y = -36.8.
        node->setCanvasOrigin(QPointF(-0.5 * (canvas.width() - width * scale), -0.5 * (canvas.height() - height * scale)));
        node->renderInCairoBitmap(*bitmap);
    }

    // Zero-initialised, so the message reads as null unless it was set; it is freed only on the
    // failure path, after logging.
    KMError kmError{};
    ZWPointSizedImage image;
    image.representation = bitmap->imageWithPointSize(size, &kmError);
    image.pointSize = size;
    if (image.representation.isNull()) {
        ZWLog(QStringLiteral("*** %s: could not create NS bitmap rep (%i, %s)"), ZW_METHOD_NAME, int(kmError.code),
              kmError.message ? kmError.message : "");
        KMErrorFree(&kmError);
        return {};
    }
    return image;
}

QImage QBTIconTemplatePlugin::previewImageWithSize(const QSize& size) const
{
    // The integer size becomes a QSizeF, so a zero or negative side gives a null image through the
    // check in previewPointSizedImageWithSize.
    return previewPointSizedImageWithSize(QSizeF(size)).representation;
}
