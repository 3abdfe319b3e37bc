/*
 * Draws a node's list of styled shapes with cairo and hands the result out as tile surfaces, as a
 * clip, or as drawing code for other platforms. Setting shapes or asking for a render recomputes
 * the content bounds (each shape's box plus a stroke margin). computeCanvas then turns them into a
 * whole-pixel canvas rectangle through the node's affine transform. renderTileRegion takes a
 * cleared surface from the stream patch's pool. It either fills a single plain rectangle straight
 * into it, or keeps a canvas-sized cairo bitmap and redraws it through drawShapes when the flags
 * m_bitmapNeedsClear or m_bitmapIsDirty ask for it, then draws the bitmap's texture at the canvas
 * origin. Bounds must therefore be computed before tiles are rendered, and the two flags carry the
 * need to redraw from setNeedsRender and computeCanvas to the next tile.
 */
#include "VivuShapesNode.h"

#include "KMDrawing.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuFillPattern.h"
#include "VivuRenderSupport.h"
#include "VivuShapesCodeWriter.h"
#include "ZWAffineTransformConversions.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWGradientStyle.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWStreamPatch.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"
#include "ZWSystemInfo.h"
#include "ZWXSurfacePool.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <typeinfo>
#include <vector>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuShapesNode, QBTGraphicsBaseNode)

namespace {

// Capacity in vertices of a fresh scratch buffer. Growing adds kScratchSpareVertices on top of the
// need, so a slightly larger shape next does not reallocate again.
constexpr qint64 kInitialScratchVertices = 512;
constexpr qint64 kScratchSpareVertices = 256;

// Colours and strokes at or below these count as invisible for the plain-rectangle tiles.
constexpr double kInvisibleAlpha = 0.005;
// Corner radii below this count as square, so a colour-filled rectangle can be filled as a plain
// region of the tile.
constexpr double kSquareCornerRadius = 0.01;

// The union of two rectangles where a rectangle without area counts as nothing.
QRectF unionIgnoringEmpty(const QRectF& a, const QRectF& b)
{
    // Written as negated comparisons so that NaN widths or heights count as empty too.
    const bool aEmpty = !(a.width() > 0 && a.height() > 0);
    const bool bEmpty = !(b.width() > 0 && b.height() > 0);
    // An empty first rectangle gives the second as it is, and both empty give a null rectangle, as
    // when computeContentBounds starts from a default QRectF.
    if (aEmpty)
        return bEmpty ? QRectF() : b;
    if (bEmpty)
        return a;
    return a.united(b);
}

// The sampled polyline of one curve list, through the scratch arrays of one drawing.
class ScratchVertices {
public:
    // Starts with room for kInitialScratchVertices vertices. Each vertex takes four doubles (x, y,
    // z, w) and one info record.
    ScratchVertices() { resize(kInitialScratchVertices); }

    // Makes room for every vertex that `samples` points a segment can give `list` (its closing segment
    // included).
    void reserveFor(const ZWCurveList& list, qint64 samples)
    {
        // Example: 10 segments at 32 samples need (10+1)*32 = 352 vertices, within the initial
        // 512. 20 segments need 672, so both arrays grow to 928.
        const qint64 needed = (list.numberOfSegments() + 1) * samples;
        if (needed > m_capacity)
            resize(needed + kScratchSpareVertices);
    }

    // Samples `list`; with `withWeights` the vertex records receive the stroke weights. Answers the
    // vertex count (what was written when sampling stopped short).
    qint64 sample(const ZWCurveList& list, qint64 samples, bool withWeights)
    {
        qint64 count = 0;
        // Only styled shapes can report per-vertex stroke weights. A plain curve list, or a call
        // without weights, fills just the vertex array and leaves m_infos as they were.
        const auto* styled = dynamic_cast<const ZWStyledShape*>(&list);
        bool ok;
        if (styled && withWeights)
            ok = styled->getXYZWVertices(m_vertices.data(), m_capacity, m_infos.data(), samples, &count);
        else
            ok = list.getXYZWVertices(m_vertices.data(), m_capacity, samples, &count);
        // A failed sampling is only logged; its partial count is still returned, so callers draw
        // whatever was written.
        if (!ok)
            ZWLog(QStringLiteral("** %s: unable to get vertices for shape (count %ld)"), ZW_METHOD_NAME,
                  list.numberOfSegments());
        return count;
    }

    // Vertices are stored four doubles apiece; only x and y are read here.
    double x(qint64 i) const { return m_vertices[size_t(4 * i)]; }
    double y(qint64 i) const { return m_vertices[size_t(4 * i + 1)]; }
    double weight(qint64 i) const { return m_infos[size_t(i)].strokeWeight; }

private:
    // Reallocates and zeroes both arrays, discarding earlier samples, which is why every shape is
    // sampled only after reserveFor.
    void resize(qint64 capacity)
    {
        m_capacity = capacity;
        m_vertices.assign(size_t(4 * capacity), 0.0);
        m_infos.assign(size_t(capacity), ZWStyledVertexInfo());
    }

    qint64 m_capacity = 0;
    std::vector<double> m_vertices;
    std::vector<ZWStyledVertexInfo> m_infos;
};

// Whether every term of the matrix is finite and it can be inverted (cairo refuses any other matrix for
// good: the context stays in error).
bool isUsableMatrix(const cairo_matrix_t& matrix)
{
    // Inverting a copy tests invertibility without changing the caller's matrix.
    cairo_matrix_t copy = matrix;
    return cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

void setSourceColor(cairo_t* cr, const ZWColor& color)
{
    // An invalid colour paints transparent black instead of failing.
    const auto c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
}

// Fills the current path (keeping it) with `pattern` and destroys the pattern. A pattern cairo could not
// make fills nothing: setting it would leave the context in error.
void fillPreserveWithPattern(cairo_t* cr, cairo_pattern_t* pattern)
{
    // A null pattern, as createFillPatternForCairo gives without pixels, fills nothing and leaves
    // the path in place for the stroke.
    if (!pattern)
        return;
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS) {
        cairo_set_source(cr, pattern);
        cairo_fill_preserve(cr);
    } else {
        ZWLog(QStringLiteral("** %s: cairo refused the fill pattern (%s)"), ZW_METHOD_NAME,
              cairo_status_to_string(cairo_pattern_status(pattern)));
    }
    // The pattern is destroyed on both paths, so callers hand over ownership and must not use it
    // afterwards.
    cairo_pattern_destroy(pattern);
}

// The tile of `pattern` repeated (or extended) from its offset, in the shape's coordinates.
cairo_pattern_t* createFillPatternForCairo(VivuFillPattern& pattern)
{
    const KMPixelBufferRef buffer = pattern.kmPixelBuffer();
    // Without a pixel buffer or a wrapped surface no pattern is made, and fillPreserveWithPattern
    // then skips the fill.
    cairo_surface_t* surface = buffer ? KMPixelBufferWrapIntoCairoSurface(buffer, nullptr) : nullptr;
    if (!surface) {
        ZWLog(QStringLiteral("** %s: the fill pattern '%@' has no pixels to draw"), ZW_METHOD_NAME,
              pattern.templateName());
        return nullptr;
    }
    cairo_pattern_t* cairoPattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface); // the pattern holds it for the length of the fill
    const quint64 extend = pattern.extendMode();
    // Extend modes up to CAIRO_EXTEND_PAD map straight onto cairo's values; anything larger falls
    // back to repeating the tile.
    cairo_pattern_set_extend(cairoPattern, extend <= quint64(CAIRO_EXTEND_PAD) ? cairo_extend_t(extend) : CAIRO_EXTEND_REPEAT);
    QPointF offset = pattern.patternOffset();
    // A non-finite offset is dropped so that the pattern matrix stays finite.
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        offset = QPointF();
    cairo_matrix_t matrix;
    cairo_pattern_get_matrix(cairoPattern, &matrix);
    // Translating the pattern matrix by minus the offset moves the tile by plus the offset in user
    // space: an offset of (5, 3) starts the tile at (5, 3).
    cairo_matrix_translate(&matrix, -offset.x(), -offset.y());
    cairo_pattern_set_matrix(cairoPattern, &matrix);
    return cairoPattern;
}

cairo_pattern_t* createGradientPatternForCairo(const ZWGradientStyle& style)
{
    const ZWGradientPtr& gradient = style.gradient();
    const QPointF origin = style.originPoint();
    const QPointF end = style.endPoint();
    if (gradient->gradientType() == ZWGradient::Radial) {
        // Radial gradients run from a zero-radius circle at the origin to a circle through the end
        // point: origin (0, 0) and end (3, 4) give radius 5.
        const double radius = std::hypot(end.x() - origin.x(), end.y() - origin.y());
        return gradient->createRadialCairoPatternFromPoint(origin, origin, 0, radius);
    }
    // Every other gradient type is drawn as linear from origin to end.
    return gradient->createLinearCairoPatternFromPoint(origin, end);
}

// Fills the current path, keeping it for the stroke.
void fillShape(cairo_t* cr, const ZWStyledShape& shape)
{
    // A pattern or gradient style without a usable pattern or gradient falls through to the plain
    // colour fill below.
    const quint64 style = shape.fillStyle();
    if (style == ZWStyledShape::FillPattern) {
        if (VivuFillPattern* pattern = VivuFillPatternOf(shape.fillPattern())) {
            fillPreserveWithPattern(cr, createFillPatternForCairo(*pattern));
            return;
        }
    } else if (style == ZWStyledShape::FillGradient) {
        const ZWGradientStylePtr& gradientStyle = shape.fillGradientStyle();
        if (gradientStyle && gradientStyle->gradient()) {
            fillPreserveWithPattern(cr, createGradientPatternForCairo(*gradientStyle));
            return;
        }
    }
    // Fill style 0 paints like style 1: callers that want no fill give such shapes a clear colour.
    setSourceColor(cr, shape.fillColor());
    cairo_fill_preserve(cr);
}

} // namespace

// --- bounds

QRectF calcBoundsForCurveList(const ZWCurveList* curveList)
{
    // A null list or one without segments has no bounds, and unionIgnoringEmpty then counts it as
    // nothing.
    if (!curveList || curveList->numberOfSegments() == 0)
        return QRectF();
    const qint64 segments = curveList->numberOfSegments();
    const KMCurveSegment* records = curveList->curveSegmentsArray();
    // Curves may reach a little beyond their samples: their box gets a margin. Every segment type but
    // the straight one is drawn as a curve, Bezier segments included.
    bool hasCurves = false;
    for (qint64 i = 0; i < segments && !hasCurves; ++i)
        hasCurves = records[i].type != kKMCurveSegment_Straight;

    // The box is seeded from the first segment's start point, so it holds that point even when
    // sampling fails and no vertex is read.
    const QPointF start = ZWSegmentStart(records[0]);
    double minX = start.x(), maxX = start.x(), minY = start.y(), maxY = start.y();

    // Eight samples per segment plus the closing segment fit in segments*8+8 vertices. Lists of up
    // to 63 segments use a fixed 512, which is exactly 63*8+8.
    const qint64 capacity = segments > 63 ? segments * 8 + 8 : 512;
    std::vector<double> vertices(size_t(4 * capacity));
    qint64 count = 0;
    if (curveList->getXYZWVertices(vertices.data(), capacity, 8, &count)) {
        for (qint64 i = 0; i < count; ++i) {
            const double x = vertices[size_t(4 * i)], y = vertices[size_t(4 * i + 1)];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    } else {
        ZWLog(QStringLiteral("** %s: unable to get vertices for curve list (count %ld)"), "calcBoundsForCurveList",
              segments);
    }
    // The 10-unit margin is added only to curved lists whose box has extent in both directions.
    if (hasCurves && maxX - minX > 0 && maxY - minY > 0) {
        minX -= 10;
        minY -= 10;
        maxX += 10;
        maxY += 10;
    }
    // Rounds outward to whole units: a box from 0.3 to 9.2 becomes 0 to 10.
    minX = std::floor(minX);
    minY = std::floor(minY);
    maxX = std::ceil(maxX);
    maxY = std::ceil(maxY);
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QRectF VivuShapesNode::boundsForCurveList(const ZWCurveList* curveList)
{
    return calcBoundsForCurveList(curveList);
}

// --- life

void VivuShapesNode::defineProperties(ZWClassInfo& info)
{
    info.addProperty("shapes", &VivuShapesNode::shapes, &VivuShapesNode::setShapes)
        .archived("VivuNode::shapes")
        .copied(ZWCopyMode::Deep);
}

VivuShapesNode::VivuShapesNode(const QString& name) : QBTGraphicsBaseNode(name)
{
    // Bounds are computed at once. With no shapes the bounds are empty, so computeCanvas returns
    // early and leaves the canvas fields as they are.
    m_shapes.reserve(64);
    computeContentBounds();
}

VivuShapesNode::~VivuShapesNode() = default;

void VivuShapesNode::setShapes(const QList<ZWStyledShapePtr>& shapes)
{
    // Null entries are dropped, so the rest of the node can dereference every shape without
    // checks.
    m_shapes.clear();
    for (const ZWStyledShapePtr& shape : shapes) {
        if (shape)
            m_shapes.append(shape);
    }
    computeContentBounds();
}

void VivuShapesNode::_setShapesDeepCopy(const QList<ZWStyledShapePtr>& shapes)
{
    // Reserves at least 64 entries, like the constructor. Entries that are null, or whose copy is
    // not a styled shape, are dropped.
    QList<ZWStyledShapePtr> copies;
    copies.reserve(std::max<qsizetype>(shapes.size(), 64));
    for (const ZWStyledShapePtr& shape : shapes) {
        if (auto copy = shape ? std::dynamic_pointer_cast<ZWStyledShape>(shape->copyObject()) : nullptr)
            copies.append(copy);
    }
    m_shapes = copies;
}

void VivuShapesNode::setNeedsRender()
{
    // Bounds are recomputed before the bitmap is marked dirty, so the next tile render sizes and
    // redraws the bitmap for the current shapes.
    QBTGraphicsBaseNode::setNeedsRender();
    computeContentBounds();
    m_bitmapIsDirty = true;
}

void VivuShapesNode::computeContentBounds()
{
    QRectF bounds;
    for (const ZWStyledShapePtr& shape : m_shapes) {
        QRectF r;
        // Rectangles take their own rectangle as it is, without the margin and rounding of
        // calcBoundsForCurveList.
        if (const auto* rect = dynamic_cast<const ZWStyledRect*>(shape.get())) {
            const KMRect k = rect->kmRect();
            r = QRectF(k.x, k.y, k.w, k.h);
        } else {
            r = calcBoundsForCurveList(shape.get());
        }
        const double w = shape->strokeWidth();
        // A stroke widens the box by 0.56 of its width on each side, a little more than the
        // half-width a centred stroke reaches: width 10 adds 5.6.
        if (shape->strokeStyle() != ZWStyledShape::StrokeNone && w > 0)
            r.adjust(-0.56 * w, -0.56 * w, 0.56 * w, 0.56 * w);
        bounds = unionIgnoringEmpty(bounds, r);
    }
    // computeCanvas reads the bounds just set, so this order keeps the canvas in step with the
    // content bounds.
    setContentBounds(bounds);
    computeCanvas();
}

void VivuShapesNode::computeCanvas()
{
    const QRectF bounds = contentBounds().value_or(QRectF());
    // Empty or NaN bounds leave the canvas and its clear flag untouched.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return;
    // Any recomputed canvas marks the bitmap to be cleared before the next draw in
    // renderTileRegion.
    m_bitmapNeedsClear = true;
    const std::optional<QTransform>& transform = affineTransform();
    if (!transform) {
        // Nothing places the content on the canvas yet.
        m_canvasOrigin = QPointF();
        m_canvasSize = QSizeF(0, 0);
        return;
    }
    // All four corners are mapped because a rotation or skew can move any of them to an extreme.
    // The canvas is their axis-aligned box rounded outward: x from 10.4 to 30.6 gives origin 10
    // and width 21.
    const QPointF corners[4] = {transform->map(bounds.topLeft()), transform->map(bounds.topRight()),
                                transform->map(bounds.bottomLeft()), transform->map(bounds.bottomRight())};
    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF& p : corners) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    m_canvasOrigin = QPointF(std::floor(minX), std::floor(minY));
    m_canvasSize = QSizeF(std::ceil(maxX) - m_canvasOrigin.x(), std::ceil(maxY) - m_canvasOrigin.y());
}

KMTextureRef VivuShapesNode::kmTexture() const
{
    return m_bitmap ? m_bitmap->kmTexture() : nullptr;
}

// --- drawing

void VivuShapesNode::drawShapes(cairo_t* cr, bool clipMode)
{
    // The caller's matrix is put back at the end of a full draw. The early returns come before
    // cairo_set_matrix, so they leave it untouched.
    cairo_matrix_t savedMatrix;
    cairo_get_matrix(cr, &savedMatrix);

    cairo_matrix_t matrix = savedMatrix;
    // When drawing into the bitmap, everything is shifted by minus the canvas origin so the
    // bitmap's top-left pixel is the canvas corner. As a clip, the shapes stay in the caller's
    // coordinates.
    if (!clipMode) {
        cairo_matrix_t shift;
        cairo_matrix_init_translate(&shift, -m_canvasOrigin.x(), -m_canvasOrigin.y());
        // Multiplying with the new matrix as the first operand applies it first. A point thus goes
        // through the drawing transform, then the affine transform, then the shift, then the saved
        // matrix.
        cairo_matrix_multiply(&matrix, &shift, &matrix);
    }
    if (const std::optional<QTransform>& affine = affineTransform()) {
        const cairo_matrix_t m = ZWCairoMatrixFromNSAffineTransform(*affine);
        cairo_matrix_multiply(&matrix, &m, &matrix);
    }
    if (m_drawingTransform) {
        const cairo_matrix_t m = ZWCairoMatrixFromNSAffineTransform(*m_drawingTransform);
        cairo_matrix_multiply(&matrix, &m, &matrix);
    }
    // Without shapes nothing is drawn, and as a clip this leaves the current clip as it was
    // instead of emptying it.
    if (m_shapes.isEmpty())
        return;
    if (!isUsableMatrix(matrix)) {
        // The shapes collapse to nothing (a zero scale) or the transform is not finite: nothing is drawn,
        // and as a clip they leave nothing visible.
        if (clipMode) {
            // Clipping to an empty path clips everything away.
            cairo_new_path(cr);
            cairo_clip(cr);
        }
        return;
    }
    cairo_set_matrix(cr, &matrix);

    ScratchVertices scratch;
    for (const ZWStyledShapePtr& shape : m_shapes) {
        // Each sampled segment of a weighted shape is later stroked on its own, so these shapes
        // are sampled at 8 points per segment instead of 32.
        const bool weighted = shape->hasPerVertexStrokeWeights();
        const qint64 samples = weighted ? 8 : 32;
        scratch.reserveFor(*shape, samples);

        cairo_new_path(cr);
        // Every continuity piece becomes a subpath of one path, so the fill and stroke below cover
        // all pieces of the shape at once.
        const QList<ZWCurveListPtr> pieces = shape->curveListsForContinuityBreaks();
        for (const ZWCurveListPtr& piece : pieces) {
            qint64 count = scratch.sample(*piece, samples, weighted);
            // Pieces sampled to fewer than two vertices add no subpath.
            if (count < 2)
                continue;
            const bool closed = piece->isClosed();
            if (closed)
                --count; // the repeated start point
            if (!closed && weighted)
                continue; // open brush strokes are only stroked, segment by segment
            cairo_move_to(cr, scratch.x(0), scratch.y(0));
            for (qint64 i = 1; i < count; ++i)
                cairo_line_to(cr, scratch.x(i), scratch.y(i));
            if (closed)
                cairo_close_path(cr);
        }

        // Every piece of a closed shape is closed (and was closed above).
        if (shape->isClosed() && !clipMode)
            fillShape(cr, *shape);

        const double strokeWidth = shape->strokeWidth();
        // In clip mode nothing is painted; only the path is kept for cairo_clip below.
        if (!clipMode && shape->strokeStyle() != ZWStyledShape::StrokeNone) {
            setSourceColor(cr, shape->strokeColor());
            if (!weighted) {
                // Plain strokes use the path that fillShape preserved.
                cairo_set_line_width(cr, strokeWidth);
                cairo_set_line_cap(cr, shape->strokeCapStyle() == ZWStyledShape::CapRound ? CAIRO_LINE_CAP_ROUND
                                                                                           : CAIRO_LINE_CAP_BUTT);
                // Dashes of two stroke widths on and one off.
                const bool dashed = shape->strokeStyle() == ZWStyledShape::StrokeDashed && strokeWidth > 0 &&
                                    std::isfinite(strokeWidth);
                if (dashed) {
                    const double dashes[2] = {2 * strokeWidth, strokeWidth};
                    cairo_set_dash(cr, dashes, 2, 0);
                }
                // The dash is reset afterwards so that it does not carry over to the next shape's
                // stroke.
                cairo_stroke_preserve(cr);
                if (dashed)
                    cairo_set_dash(cr, nullptr, 0, 0);
            } else {
                // Each sampled segment of each piece with the width of its first vertex, where either
                // end is visible.
                cairo_save(cr);
                // The pieces are sampled again because the scratch arrays hold only the last
                // piece's vertices from the path pass. Here a closed piece keeps its repeated
                // start point, so its closing segment is stroked too.
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                for (const ZWCurveListPtr& piece : pieces) {
                    const qint64 count = scratch.sample(*piece, samples, true);
                    for (qint64 i = 0; i + 1 < count; ++i) {
                        const double x0 = scratch.x(i), y0 = scratch.y(i);
                        const double x1 = scratch.x(i + 1), y1 = scratch.y(i + 1);
                        // Only segments with at least one end inside the current clip are stroked;
                        // cairo_in_clip tests in user space.
                        if (!cairo_in_clip(cr, x0, y0) && !cairo_in_clip(cr, x1, y1))
                            continue;
                        cairo_new_path(cr);
                        cairo_move_to(cr, x0, y0);
                        cairo_line_to(cr, x1, y1);
                        // The width is the first vertex's weight times the shape's width: weight
                        // 0.5 with width 4 gives 2.
                        cairo_set_line_width(cr, scratch.weight(i) * strokeWidth);
                        cairo_stroke(cr);
                    }
                }
                // Restoring brings back the line cap and line width that were set before the
                // weighted strokes.
                cairo_restore(cr);
            }
        }

        // As a clip, each shape's path is intersected with the clip in turn, so later shapes clip
        // within earlier ones. When drawing, the path is dropped before the next shape.
        if (clipMode)
            cairo_clip(cr);
        else
            cairo_new_path(cr);
    }
    cairo_set_matrix(cr, &savedMatrix);
}

bool VivuShapesNode::renderInCairoBitmap(ZWCairoBitmap& bitmap)
{
    // The bitmap's context stays locked for the whole draw, and its status is read while it is
    // still locked.
    cairo_t* cr = bitmap.lockAndSaveCairoContext();
    if (!cr) {
        ZWLog(QStringLiteral("** %@: unable to render (bmp %p)"), this, static_cast<const void*>(&bitmap));
        return false;
    }
    drawShapes(cr, false);
    // A context in error, for instance from a refused pattern, turns into a failed render.
    // renderTileRegion then leaves the bitmap dirty.
    const cairo_status_t status = cairo_status(cr);
    bitmap.unlockAndRestoreCairoContext();
    if (status != CAIRO_STATUS_SUCCESS) {
        ZWLog(QStringLiteral("** %@: drawing failed (bmp %p): %s"), this, static_cast<const void*>(&bitmap),
              cairo_status_to_string(status));
        return false;
    }
    return true;
}

void VivuShapesNode::applyClipToCairo(cairo_t* cr)
{
    // A null context is ignored.
    if (cr)
        drawShapes(cr, true);
}

// --- tiles

bool VivuShapesNode::isPlainRectangleTile() const
{
    // Only a node with exactly one shape, of exactly the type ZWStyledRect, can take the
    // direct-fill path.
    if (m_shapes.size() != 1)
        return false;
    const ZWStyledShape& shape = *m_shapes.first();
    if (typeid(shape) != typeid(ZWStyledRect)) // not for subclasses
        return false;
    // A visible stroke rules it out; a stroke colour below kInvisibleAlpha counts as no stroke.
    if (shape.strokeStyle() != ZWStyledShape::StrokeNone && shape.strokeColor().alpha() >= kInvisibleAlpha)
        return false;
    // Filling the tile directly is only right while the rectangle stays an axis-aligned rectangle.
    const std::optional<QTransform>& transform = affineTransform();
    // Only no transform or a pure translation keeps the rectangle axis-aligned. Scales count as
    // beyond, since TxScale ranks above TxTranslate.
    if (transform && transform->type() > QTransform::TxTranslate)
        return false;
    // Answers true whenever the fill is none or its colour is below kInvisibleAlpha, whatever the
    // fill style or corners; the tile is then left clear.
    if (shape.fillStyle() == ZWStyledShape::FillNone || shape.fillColor().alpha() < kInvisibleAlpha)
        return true;
    const auto& rect = static_cast<const ZWStyledRect&>(shape);
    // Otherwise only a solid colour fill with square corners qualifies.
    return shape.fillStyle() == ZWStyledShape::FillColor && std::fabs(rect.cornerRadius()) < kSquareCornerRadius;
}

QVariant VivuShapesNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    ++m_tileRenderCount;
    const QRectF bounds = contentBounds().value_or(QRectF());
    // Bounds that are too thin, or NaN, drop the bitmap and answer the null value.
    if (!(bounds.width() > 0.00001) || !(bounds.height() >= 0.00001)) {
        m_bitmap.reset();
        return ZWNullValue();
    }

    ZWStreamPatch* patch = streamPatch();
    const std::shared_ptr<ZWXSurfacePool> pool = patch ? patch->surfacePool() : nullptr;
    // Tile surfaces come from the stream patch's pool at the region's size. Without a patch, pool
    // or surface the answer is an invalid QVariant, unlike the null value given for empty content.
    KMSurfaceRef surface = pool ? pool->surfaceWithSize(region.size()) : nullptr;
    if (!surface) {
        ZWLog(QStringLiteral("** %s: no tile surface for '%@' (pool %p)"), ZW_METHOD_NAME, name(),
              static_cast<const void*>(pool.get()));
        return QVariant();
    }
    // The pooled surface is cleared first so that nothing from an earlier use shows through.
    KMSurfaceClear(surface);

    if (isPlainRectangleTile()) {
        const ZWStyledShape& shape = *m_shapes.first();
        const ZWColor color = shape.fillColor();
        if (shape.fillStyle() != ZWStyledShape::FillNone && color.alpha() >= kInvisibleAlpha) {
            // Only the part of the tile the rectangle's canvas covers.
            const QRectF area =
                QRectF(m_canvasOrigin, m_canvasSize).intersected(region).translated(-region.topLeft());
            // An area with no overlap leaves the tile clear.
            if (!area.isEmpty()) {
                // The colour is premultiplied by its alpha: red at alpha 0.5 clears to (0.5, 0, 0,
                // 0.5).
                const auto c = color.rgba_sRGB();
                KMSurfaceClearRegionWithRGBA(surface, KMRect{area.x(), area.y(), area.width(), area.height()},
                                             KMRGBA{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]});
            }
        }
        // The direct-fill path needs no bitmap, so any earlier one is released.
        m_bitmap.reset();
    } else {
        // The bitmap is recreated whenever the canvas size changes, and a recreated bitmap is
        // cleared and redrawn.
        if (!m_bitmap || !m_bitmap->matchesSize(m_canvasSize))
            _recreateCairoBitmapWithSize(m_canvasSize);
        if (m_bitmap) {
            // Clearing also marks the bitmap dirty, so the shapes are drawn again on the cleared
            // pixels.
            if (m_bitmapNeedsClear) {
                m_bitmap->clear();
                m_bitmapNeedsClear = false;
                m_bitmapIsDirty = true;
            }
            // A failed render leaves the bitmap dirty, so the next tile tries again.
            if (m_bitmapIsDirty && renderInCairoBitmap(*m_bitmap))
                m_bitmapIsDirty = false;
        }
        if (KMTextureRef texture = kmTexture()) {
            // The texture goes at the canvas origin relative to the tile: a canvas at (100, 50) in
            // a tile at (64, 0) lands at (36, 50).
            VivuDrawTextureAtPoint(surface, texture, m_canvasOrigin - region.topLeft());
        } else {
            // The tile stays transparent.
            ZWLog(QStringLiteral("** %s: '%@' has no bitmap to draw (canvas %@)"), ZW_METHOD_NAME, name(),
                  ZWStringFromSize(m_canvasSize));
        }
    }

    auto tile = ZWKMSurface::createWithKMSurface(surface, false);
    // Each answered tile is stamped with the current reference time.
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}

void VivuShapesNode::_recreateCairoBitmapWithSize(const QSizeF& size)
{
    // On failure m_bitmap stays null and the flags are unchanged. renderTileRegion then finds no
    // texture and leaves the tile transparent.
    m_bitmap = VivuCreateCanvasBitmap(size, ZW_METHOD_NAME);
    if (!m_bitmap)
        return;
    m_bitmapNeedsClear = true;
    m_bitmapIsDirty = true;
}

// --- drawing code

QString VivuShapesNode::codeNamePrefix() const
{
    // A positive tag goes into the prefix: tag 3 gives "shapes3_", and no tag gives "shapes_".
    return tag() > 0 ? ZWFormat(QStringLiteral("shapes%ld_"), tag()) : QStringLiteral("shapes_");
}

QString VivuShapesNode::writeIOSQuartzCode(const QString& pathVarName, qint64* index, QString* staticFuncs,
                                           QString* pathInitCode, bool isClip,
                                           const std::optional<QString>& namePrefix) const
{
    // An explicit namePrefix overrides the tag-derived prefix; the writer works on the node's
    // current shapes.
    return VivuShapesCodeWriter(m_shapes, namePrefix.value_or(codeNamePrefix()))
        .writeIOSQuartzCode(pathVarName, index, staticFuncs, pathInitCode, isClip);
}

QString VivuShapesNode::writeAndroidCanvasCode(const QString& pathVarName, const QString& paintVarName,
                                               qint64* index, QString* staticMethods, QString* pathInitCode,
                                               bool isClip, double opacity,
                                               const std::optional<QString>& namePrefix) const
{
    return VivuShapesCodeWriter(m_shapes, namePrefix.value_or(codeNamePrefix()))
        .writeAndroidCanvasCode(pathVarName, paintVarName, index, staticMethods, pathInitCode, isClip, opacity);
}

// --- copying and archiving

void VivuShapesNode::encodeWithCoder(ZWCoder& coder) const
{
    // The base state is written before this class's properties, and initWithCoder reads them back
    // in the same order.
    QBTGraphicsBaseNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuShapesNode::initWithCoder(ZWCoder& coder)
{
    // This class's properties are decoded only when the base decode succeeded.
    return QBTGraphicsBaseNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
