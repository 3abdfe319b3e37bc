#pragma once

#include "QBTGraphicsBaseNode.h"
#include "VivuCairoClipper.h"
#include "ZWStyledShape.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

class ZWCairoBitmap;
class ZWCurveList;
typedef struct _cairo cairo_t;

// The content node of a shape layer: draws the layer's styled shapes with cairo into a cached bitmap the
// size of the canvas they cover, and hands that bitmap out tile by tile.
//
// Shapes are drawn in list order, each over the ones before. A shape point p lands on the canvas at
// affine(drawing(p)); the canvas (canvas origin and size) is the whole-pixel box around the content
// bounds after the affine transform, and is the node's region of definition and the bitmap's extent.
// The drawing transform is for direct callers (icon previews, brush editing), which also set the canvas
// to match their own bitmap.
//
// The bitmap is drawn again only when marked dirty (setNeedsRender) and kept while its size matches the
// canvas; later tiles only copy it. A single plain rectangle under an identity or translating transform
// never touches cairo: its tiles are filled directly.
//
// The same drawing serves clipping (applyClipToCairo, for the CPU path of layers it clips) and the drawing-code writers of the exporters.
class VivuShapesNode : public QBTGraphicsBaseNode, public VivuCairoClipper {
    ZW_OBJECT(VivuShapesNode, QBTGraphicsBaseNode)
public:
    explicit VivuShapesNode(const QString& name = QString());
    ~VivuShapesNode() override;
    // Key-value properties: "shapes" (copies hold copies of the shapes).
    static void defineProperties(ZWClassInfo& info);

    const QList<ZWStyledShapePtr>& shapes() const { return m_shapes; }
    // The given shapes themselves (not copies); bounds and canvas are computed again. Marks nothing for
    // render: follow it with shapesWereUpdated or setNeedsRender.
    void setShapes(const QList<ZWStyledShapePtr>& shapes);
    // Copies of the given shapes, with nothing computed again.
    void _setShapesDeepCopy(const QList<ZWStyledShapePtr>& shapes);
    void shapesWereUpdated() { setNeedsRender(); }
    void containerDimensionsDidChange() { setNeedsRender(); }

    // Purges the tile cache, computes bounds and canvas again and marks the bitmap dirty.
    void setNeedsRender() override;
    // (canvas origin, canvas size).
    QRectF regionOfDefinition() const override { return QRectF(m_canvasOrigin, m_canvasSize); }
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    const std::shared_ptr<ZWCairoBitmap>& bitmap() const { return m_bitmap; }
    // How many tiles the node rendered (tiles served from its cache do not count).
    qint64 tileRenderCount() const { return m_tileRenderCount; }
    // The bitmap's texture; none without a bitmap.
    KMTextureRef kmTexture() const;

    // Plain accessors: setting them marks nothing.
    const std::optional<QTransform>& drawingTransform() const { return m_drawingTransform; }
    void setDrawingTransform(const std::optional<QTransform>& transform) { m_drawingTransform = transform; }
    QPointF canvasOrigin() const { return m_canvasOrigin; }
    void setCanvasOrigin(const QPointF& origin) { m_canvasOrigin = origin; }
    QSizeF canvasSize() const { return m_canvasSize; }
    void setCanvasSize(const QSizeF& size) { m_canvasSize = size; }

    // The whole-pixel bounds of a curve list sampled at 8 points a segment, grown by 10 on every side
    // when the list has curves; the zero rectangle for none or an empty list.
    static QRectF boundsForCurveList(const ZWCurveList* curveList);

    // Draws the shapes into the caller's bitmap, with the canvas origin at the bitmap's top left (the
    // caller sets canvas and drawing transform to match its bitmap). Answers whether it drew: NO, with a
    // log line, when the bitmap gives no context or cairo failed.
    using QBTGraphicsBaseNode::renderInCairoBitmap;
    bool renderInCairoBitmap(ZWCairoBitmap& bitmap);
    // Intersects the context's clip with every shape's path in turn (so several shapes leave their common
    // area), in the context's own space: no canvas offset, no fill, no stroke. The caller saves and
    // restores its context around it.
    void applyClipToCairo(cairo_t* cr) override;

    // Native drawing code of the shapes (see VivuShapesCodeWriter). Names that shapes of one file could
    // repeat carry `namePrefix`, or the node's own prefix when none is given.
    QString writeIOSQuartzCode(const QString& pathVarName, qint64* index, QString* staticFuncs, QString* pathInitCode,
                               bool isClip, const std::optional<QString>& namePrefix = std::nullopt) const;
    QString writeAndroidCanvasCode(const QString& pathVarName, const QString& paintVarName, qint64* index,
                                   QString* staticMethods, QString* pathInitCode, bool isClip, double opacity,
                                   const std::optional<QString>& namePrefix = std::nullopt) const;
    // "shapes<tag>_" for a node with a scene tag (unique in its document), else "shapes_".
    QString codeNamePrefix() const;

    // A bitmap of `size` (640 × 480 when a side is below 1) in place of the current one, marked for a
    // clear and a drawing; none, with a log line, for a size that is not finite or cannot be made.
    void _recreateCairoBitmapWithSize(const QSizeF& size);

    // Bounds and canvas are computed on reading.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void computeContentBounds();
    void computeCanvas();
    void drawShapes(cairo_t* cr, bool clipMode);
    bool isPlainRectangleTile() const;

    QList<ZWStyledShapePtr> m_shapes;
    std::shared_ptr<ZWCairoBitmap> m_bitmap;
    bool m_bitmapIsDirty = false;
    bool m_bitmapNeedsClear = false;
    std::optional<QTransform> m_drawingTransform;
    QPointF m_canvasOrigin;
    QSizeF m_canvasSize{0, 0};
    qint64 m_tileRenderCount = 0;
};

using VivuShapesNodePtr = std::shared_ptr<VivuShapesNode>;

// calcBoundsForCurveList: the same as VivuShapesNode::boundsForCurveList.
QRectF calcBoundsForCurveList(const ZWCurveList* curveList);
