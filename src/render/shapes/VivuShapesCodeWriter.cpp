/*
 * Turns styled shapes into drawing source code: C calls on a Quartz context for iOS, and Java
 * calls on an Android canvas. Each shape is split into continuous pieces. One Sampler, reused
 * through the whole call, samples each piece into a polyline, and the vertices become move/line
 * statements followed by fill and stroke statements. Given a path array name, the path-building
 * statements go to a separate init output, and the drawing code uses array entries numbered from
 * *index, so several calls can share one array. Gradients become a generated evaluator function
 * and shading block on iOS, and colour and position arrays with a shader on Android.
 */
#include "VivuShapesCodeWriter.h"

#include "VivuNumberFormatting.h"
#include "ZWGradientStyle.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Formats through VivuStringFromKMFloat; used for colours, line widths, dash lengths and gradient
// geometry.
QString F(double v)
{
    return VivuStringFromKMFloat(v);
}

// Formats through VivuStringFromKMFloatDisplayCoord; used for vertex coordinates and per-segment
// stroke widths.
QString D(double v)
{
    return VivuStringFromKMFloatDisplayCoord(v);
}

// 255 × v cut toward zero, kept within a byte so that the generated call stays valid.
int byteValue(double v)
{
    // VivuCodeNumber is applied before scaling; the clamp turns anything at or below 0 into 0 and
    // anything at or above 1 into 255.
    return static_cast<int>(std::clamp(255.0 * VivuCodeNumber(v), 0.0, 255.0));
}

// One continuous piece of a shape, sampled.
struct SampledPiece {
    bool closed = false;
    qint64 count = 0;              // vertices, the repeated start of a closed piece included
    std::vector<QPointF> points;   // the first `count` are valid
    std::vector<double> weights;   // per vertex, when sampled with weights
};

// The scratch arrays of one writer call: 512 vertices to begin with, grown for long pieces.
class Sampler {
public:
    // Four doubles per vertex slot, as filled by getXYZWVertices, of which only the first two (x
    // and y) are read back.
    Sampler() : m_vertices(4 * 512), m_infos(512) {}

    // Samples one piece with `samples` points per segment, where a closed piece counts one extra
    // segment for its closing edge. The buffers only grow, so later calls keep the largest size.
    // Example: a closed piece of 40 segments at 16 samples needs 41 × 16 = 656 slots, more than
    // 512, so the buffers become 912 slots (3648 doubles).
    SampledPiece sample(const ZWStyledShape& piece, qint64 samples, bool withWeights)
    {
        const qint64 segments = piece.numberOfSegments() + (piece.isClosed() ? 1 : 0);
        if (segments * samples > qint64(m_infos.size())) {
            const size_t size = size_t(segments * samples + 256);
            m_vertices.assign(4 * size, 0.0);
            m_infos.assign(size, ZWStyledVertexInfo());
        }
        SampledPiece out;
        out.closed = piece.isClosed();
        qint64 count = 0;
        // The capacity passed is the slot count. Vertex infos are requested only when weights are
        // wanted, since strokeWeight is the only thing read from them.
        const bool ok = piece.getXYZWVertices(m_vertices.data(), qint64(m_infos.size()),
                                              withWeights ? m_infos.data() : nullptr, samples, &count);
        // On failure the call is logged and whatever count came back is still used; a count of 0
        // or 1 makes both writers skip the piece.
        if (!ok)
            ZWLog(QStringLiteral("** %@: unable to get vertices for shape (count %ld)"), ZW_METHOD_NAME,
                  piece.numberOfSegments());
        out.count = count;
        out.points.reserve(size_t(count));
        for (qint64 k = 0; k < count; ++k)
            out.points.emplace_back(m_vertices[size_t(4 * k)], m_vertices[size_t(4 * k + 1)]);
        if (withWeights) {
            out.weights.reserve(size_t(count));
            for (qint64 k = 0; k < count; ++k)
                out.weights.push_back(m_infos[size_t(k)].strokeWeight);
        }
        return out;
    }

private:
    std::vector<double> m_vertices;
    std::vector<ZWStyledVertexInfo> m_infos;
};

// Returns, in order, the shape's continuity-break curve lists that are styled shapes; any other
// list is dropped. A shape with no such list gets no path statements, and so no fill or stroke.
QList<std::shared_ptr<ZWStyledShape>> piecesOf(const ZWStyledShape& shape)
{
    QList<std::shared_ptr<ZWStyledShape>> pieces;
    for (const ZWCurveListPtr& list : shape.curveListsForContinuityBreaks()) {
        if (auto piece = std::dynamic_pointer_cast<ZWStyledShape>(list))
            pieces.append(piece);
    }
    return pieces;
}

// The vertices a piece writes: a closed piece drops its repeated start point.
qint64 writtenVertexCount(const SampledPiece& piece)
{
    return piece.closed ? piece.count - 1 : piece.count;
}

// A piece's vertex statements: "<move>x<unit>, y<unit>);" for the first vertex and "<line>…" for the
// others, two spaces after the first and a line break after every fifth further one. The heads hold
// variable names, so they are pasted as text, never read as a format.
void appendPieceStatements(QString& target, const SampledPiece& piece, const QString& move, const QString& line,
                           QLatin1String unit, const QString& breakText)
{
    // Writes the head, x, unit, a comma, y, unit and the closing parenthesis. The head already
    // carries the call's opening parenthesis and any leading arguments.
    auto statement = [&](const QString& head, const QPointF& p) {
        target += head;
        target += D(p.x());
        target += unit;
        target += QLatin1String(", ");
        target += D(p.y());
        target += unit;
        target += QLatin1String(");\n");
    };
    const qint64 count = writtenVertexCount(piece);
    // Needs at least one vertex; both writers skip pieces of one vertex or fewer before calling
    // this.
    statement(move, piece.points[0]);
    target += QStringLiteral("  ");
    bool pendingBreak = false;
    for (qint64 j = 1; j < count; ++j) {
        if (pendingBreak) {
            target += breakText;
            pendingBreak = false;
        }
        statement(line, piece.points[size_t(j)]);
        if ((j - 1) % 5 == 4)
            pendingBreak = true;
    }
    target += QLatin1Char('\n');
}

bool isRadial(const ZWGradientStyle& style)
{
    // A style without a gradient counts as axial (iOS) or linear (Android).
    return style.gradient() && style.gradient()->gradientType() == ZWGradient::Radial;
}

double gradientRadius(const ZWGradientStyle& style)
{
    // The radius is the distance from origin to end point; for example, origin (0, 0) and end (3,
    // 4) give 5.
    const QPointF d = style.endPoint() - style.originPoint();
    return std::hypot(d.x(), d.y());
}

// The stops of a gradient, at least two so that every platform accepts them: a single stop is used
// at both ends, no stop gives transparent black.
struct Stops {
    QList<ZWColor> colors;
    QList<double> positions;
};

// Copies the stops in their order; the result is empty when the style has no gradient.
Stops stopsOf(const ZWGradientStyle& style)
{
    Stops stops;
    if (const ZWGradientPtr& g = style.gradient()) {
        for (qint64 i = 0; i < g->numberOfColorStops(); ++i) {
            stops.colors.append(g->colorStopAtIndex(i));
            stops.positions.append(g->positionOfColorStopAtIndex(i));
        }
    }
    return stops;
}

} // namespace

// namePrefix starts every generated evaluator function name and every colour/position array name;
// the shape's index in the list ends it.
VivuShapesCodeWriter::VivuShapesCodeWriter(QList<ZWStyledShapePtr> shapes, QString namePrefix)
    : m_shapes(std::move(shapes)), m_namePrefix(std::move(namePrefix))
{
}

qint64 VivuShapesCodeWriter::samplesPerSegmentForShape(const ZWStyledShape& shape)
{
    // Weighted strokes take 8 samples per segment, shapes of more than 12 segments take 16, and
    // the others 32. A shape of 20 segments and one of 10 segments both give 320 points for a
    // piece with all their segments, while a weighted shape of 20 segments gives 160.
    if (shape.hasPerVertexStrokeWeights())
        return 8;
    return shape.numberOfSegments() > 12 ? 16 : 32;
}

// --- iOS

QString VivuShapesCodeWriter::writeIOSQuartzShading(const ZWGradientStyle& style, const QString& functionName,
                                                    QString* evaluatorFunction)
{
    // No stops give one transparent stop at 0. A single stop stays single, and the generated chain
    // still works because both its first and last branches then pick c0.
    Stops stops = stopsOf(style);
    if (stops.colors.isEmpty()) {
        stops.colors.append(ZWColor::clear());
        stops.positions.append(0.0);
    }
    const int n = int(stops.colors.size());

    QString f = ZWFormat(QStringLiteral("static void %@(void *info, const CGFloat *vIn, CGFloat *vOut)\n{\n"),
                         functionName);
    for (int i = 0; i < n; ++i) {
        const ZWColor& color = stops.colors.at(i);
        // Invalid colours become transparent black; valid ones are written as sRGB components.
        const auto c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
        f += ZWFormat(QStringLiteral("    const CGFloat c%i[4] = {%@, %@, %@, %@};\n"), i, F(c[0]), F(c[1]), F(c[2]),
                      F(c[3]));
        f += ZWFormat(QStringLiteral("    const CGFloat pos%i = %@;\n"), i, F(stops.positions.at(i)));
    }
    f += QStringLiteral("    CGFloat pos = vIn[0];\n    const CGFloat *a, *b;\n");
    // Before the first stop and after the last the colour is the end stop's.
    f += QStringLiteral("    if (pos <= pos0) {\n         pos = 0.0;\n         a = c0;\n         b = c0;\n    }");
    // The chain interpolates within the first interval whose end is at or above the input.
    // Example: stops at 0, 0.5 and 1 with input 0.75 take the third branch, pos = (0.75 − 0.5)/(1
    // − 0.5) = 0.5, halfway between c1 and c2. Equal adjacent positions never reach their
    // division, because an earlier branch already caught the input.
    for (int i = 1; i < n; ++i) {
        f += ZWFormat(QStringLiteral("    %@if (pos <= pos%i) {\n"), QStringLiteral("else "), i);
        f += ZWFormat(QStringLiteral("         pos = (pos - pos%i)/(pos%i - pos%i);\n"), i - 1, i, i - 1);
        f += ZWFormat(QStringLiteral("         a = c%i;\n         b = c%i;\n"), i - 1, i);
        f += QStringLiteral("    }");
    }
    f += ZWFormat(QStringLiteral("    else {\n         pos = 0.0;\n         a = c%i;\n         b = c%i;\n    }"), n - 1,
                  n - 1);
    // Blends the chosen pair's four components linearly; the end-clamped branches set pos to 0, so
    // they give a unchanged.
    f += QStringLiteral("    CGFloat ipos = 1.0 - pos;\n    vOut[0] = ipos*a[0] + pos*b[0];\n"
                        "    vOut[1] = ipos*a[1] + pos*b[1];\n    vOut[2] = ipos*a[2] + pos*b[2];\n"
                        "    vOut[3] = ipos*a[3] + pos*b[3];\n}\n");
    // The evaluator is handed out only when asked for, but the block calls it by functionName
    // either way.
    if (evaluatorFunction)
        *evaluatorFunction = f;

    const QPointF o = style.originPoint(), e = style.endPoint();
    // The shading function takes one input over [0, 1] and gives four outputs each in [0, 1], the
    // RGBA computed by the evaluator, in device RGB.
    QString block = ZWFormat(
        QStringLiteral("    {\n        CGFunctionCallbacks shadeFuncCbs = {0, %@, NULL};\n"
                       "        CGFloat domain[2] = {0, 1};\n"
                       "        CGFloat range[8] = {0, 1, 0, 1, 0, 1, 0, 1};\n"
                       "        CGFunctionRef shadeFunc = CGFunctionCreate(NULL, 1, domain, 4, range, &shadeFuncCbs);\n"
                       "        CGColorSpaceRef cspace = CGColorSpaceCreateDeviceRGB();\n"),
        functionName);
    // Radial shading grows from radius 0 at the origin to the origin–end distance; axial shading
    // runs from origin to end. Both extend past their ends, so the end colours fill the rest of
    // the clip.
    if (isRadial(style)) {
        block += ZWFormat(QStringLiteral("        CGShadingRef gradient = CGShadingCreateRadial(cspace, CGPointMake(%@, "
                                         "%@), 0.0, CGPointMake(%@, %@), %@, shadeFunc, YES, YES);\n"),
                          F(o.x()), F(o.y()), F(o.x()), F(o.y()), F(gradientRadius(style)));
    } else {
        block += ZWFormat(QStringLiteral("        CGShadingRef gradient = CGShadingCreateAxial(cspace, CGPointMake(%@, "
                                         "%@), CGPointMake(%@, %@), shadeFunc, YES, YES);\n"),
                          F(o.x()), F(o.y()), F(e.x()), F(e.y()));
    }
    // Everything the block creates is released inside its own braces.
    block += QStringLiteral("        \n        CGContextDrawShading(ctx, gradient);\n        CGShadingRelease(gradient);\n"
                            "        CGColorSpaceRelease(cspace);\n        CGFunctionRelease(shadeFunc);\n    }\n");
    return block;
}

// Without a path array name, each shape is built on the context's current path. With one, each
// shape gets its own entry pathVarName[n], built in *pathInitCode. With isClip, only paths are
// written and a final clip ends the code. Evaluator functions go to *staticFuncs.
QString VivuShapesCodeWriter::writeIOSQuartzCode(const QString& pathVarName, qint64* index, QString* staticFuncs,
                                                 QString* pathInitCode, bool isClip) const
{
    QString code, functions, pathInit;
    qint64 localIndex = 0;
    // Advancing the caller's index lets several calls fill one shared array without reusing an
    // entry; a null index starts from 0.
    qint64* pathIndex = index ? index : &localIndex;
    // Only a null name selects direct drawing; an empty but non-null name still selects array
    // mode.
    const bool withArray = !pathVarName.isNull();
    Sampler sampler;

    for (qint64 i = 0; i < m_shapes.size(); ++i) {
        const ZWStyledShapePtr& shape = m_shapes.at(i);
        if (!shape)
            continue;
        QString P, moveHead, lineHead;
        QString* target = &code;
        if (!withArray) {
            code += QStringLiteral("CGContextBeginPath(ctx);\n");
            moveHead = QStringLiteral("CGContextMoveToPoint(ctx, ");
            lineHead = QStringLiteral("CGContextAddLineToPoint(ctx, ");
        } else {
            P = ZWFormat(QStringLiteral("%@[%ld]"), pathVarName, *pathIndex);
            ++*pathIndex;
            pathInit += ZWFormat(QStringLiteral("\n%@ = CGPathCreateMutable();\n"), P);
            moveHead = ZWFormat(QStringLiteral("CGPathMoveToPoint(%@, NULL, "), P);
            lineHead = ZWFormat(QStringLiteral("CGPathAddLineToPoint(%@, NULL, "), P);
            target = &pathInit;
        }
        const bool weighted = shape->hasPerVertexStrokeWeights();
        const qint64 samples = samplesPerSegmentForShape(*shape);
        bool hasPath = false, closedWritten = false;
        SampledPiece lastPiece;

        // A shape's own Quartz code is used only in direct mode. An empty result skips the shape
        // entirely, and any other code counts as a closed path, so it can be filled.
        const std::optional<QString> ownCode = withArray ? std::nullopt : shape->writeIOSQuartzCode();
        if (ownCode) {
            if (ownCode->isEmpty())
                continue;
            code += *ownCode + QLatin1Char('\n');
            hasPath = closedWritten = true;
        } else {
            for (const auto& piece : piecesOf(*shape)) {
                lastPiece = sampler.sample(*piece, samples, weighted);
                // A piece of one vertex or none has nothing to draw.
                if (lastPiece.count <= 1)
                    continue;
                hasPath = true;
                // In direct mode, open pieces of weighted strokes are not written as a path: they
                // are stroked segment by segment below, yet still count as a path.
                if (!(lastPiece.closed || !weighted || withArray))
                    continue;
                appendPieceStatements(*target, lastPiece, moveHead, lineHead, QLatin1String(""), QStringLiteral("\n  "));
                if (lastPiece.closed) {
                    *target += withArray ? ZWFormat(QStringLiteral("CGPathCloseSubpath(%@);\n"), P)
                                         : QStringLiteral("CGContextClosePath(ctx);\n");
                    closedWritten = true;
                }
            }
        }
        // Clip paths get no paint, and shapes without a drawable piece get no fill or stroke.
        if (!hasPath || isClip)
            continue;

        bool fillFlag = false, pathUsed = false;
        // Only a written closed piece, or the shape's own code, is filled; open shapes are only
        // stroked.
        if (closedWritten) {
            const ZWGradientStylePtr& gradient = shape->fillGradientStyle();
            if (shape->fillStyle() == ZWStyledShape::FillGradient && gradient) {
                QString evaluator;
                // The name joins prefix and shape index: prefix "btn" and shape 2 give
                // btngradientShadingEvaluator2.
                const QString name =
                    ZWFormat(QStringLiteral("%@gradientShadingEvaluator%ld"), m_namePrefix, i);
                const QString block = writeIOSQuartzShading(*gradient, name, &evaluator);
                // The shading covers the whole clip: confine it to the shape, and keep the path for
                // the stroke (clipping consumes the current path).
                if (withArray) {
                    code += ZWFormat(QStringLiteral("CGContextSaveGState(ctx);\nCGContextAddPath(ctx, %@);\n"
                                                    "CGContextClip(ctx);\n"),
                                     P);
                    code += block + QLatin1Char('\n');
                    code += QStringLiteral("CGContextRestoreGState(ctx);\n");
                } else {
                    code += QStringLiteral("{\nCGPathRef shapePath = CGContextCopyPath(ctx);\n"
                                           "CGContextSaveGState(ctx);\nCGContextClip(ctx);\n");
                    code += block + QLatin1Char('\n');
                    code += QStringLiteral("CGContextRestoreGState(ctx);\nCGContextAddPath(ctx, shapePath);\n"
                                           "CGPathRelease(shapePath);\n}\n");
                }
                // A gradient fill leaves fillFlag false, so the stroke below only strokes and the
                // path is not filled again.
                functions += evaluator;
            } else {
                // A solid fill only sets the colour here. The fill itself happens together with
                // the stroke, or at the end, so the path is drawn once.
                const auto c = shape->fillColor().rgba();
                code += ZWFormat(QStringLiteral("CGContextSetRGBFillColor(ctx, %@, %@, %@, %@);\n"), F(c[0]), F(c[1]),
                                 F(c[2]), F(c[3]));
                fillFlag = true;
            }
        }

        const double w = shape->strokeWidth();
        // A stroke is written only for a style other than none and a positive width.
        if (shape->strokeStyle() != ZWStyledShape::StrokeNone && w > 0) {
            const auto c = shape->strokeColor().rgba();
            code += ZWFormat(QStringLiteral("CGContextSetRGBStrokeColor(ctx, %@, %@, %@, %@);\n"), F(c[0]), F(c[1]),
                             F(c[2]), F(c[3]));
            // Array mode always strokes the whole path at the base width, weighted or not; direct
            // mode takes this branch only for unweighted strokes.
            if (!weighted || withArray) {
                const bool dashed = shape->strokeStyle() == ZWStyledShape::StrokeDashed;
                code += ZWFormat(QStringLiteral("CGContextSetLineWidth(ctx, %@);\n"), F(w));
                code += ZWFormat(QStringLiteral("CGContextSetLineCap(ctx, %@);\n"),
                                 shape->strokeCapStyle() == ZWStyledShape::CapRound ? QStringLiteral("kCGLineCapRound")
                                                                                    : QStringLiteral("kCGLineCapButt"));
                // Dashes are twice the width on and one width off, so a width of 3 gives {6, 3}.
                // The dash is cleared after drawing so that later shapes stroke solid lines.
                if (dashed)
                    code += ZWFormat(QStringLiteral("{ const CGFloat dashLengths[2] = {%@, %@}; "
                                                    "CGContextSetLineDash(ctx, 0.0, dashLengths, 2); }\n"),
                                     F(2 * w), F(w));
                if (withArray)
                    code += ZWFormat(QStringLiteral("CGContextAddPath(ctx, %@);\n"), P);
                // When a solid fill is pending, one draw both fills and strokes the path.
                code += fillFlag ? QStringLiteral("CGContextDrawPath(ctx, kCGPathFillStroke);\n")
                                 : QStringLiteral("CGContextStrokePath(ctx);\n");
                if (dashed)
                    code += QStringLiteral("CGContextSetLineDash(ctx, 0.0, NULL, 0);\n");
                pathUsed = true;
            } else {
                // The fill must come first, because each segment below begins a new path, which
                // would discard the shape's path.
                if (fillFlag) {
                    code += QStringLiteral("CGContextFillPath(ctx);\n");
                    pathUsed = true;
                }
                code += QStringLiteral("CGContextSetLineCap(ctx, kCGLineCapRound);\n");
                // Segments come from lastPiece, the piece sampled last. Segment k is stroked with
                // width weight[k] × w, so weight 0.5 at width 2 gives 1. With fewer than two
                // written vertices nothing is drawn.
                const qint64 count = writtenVertexCount(lastPiece);
                for (qint64 k = 0; k + 1 < count; ++k) {
                    const QPointF& a = lastPiece.points[size_t(k)];
                    const QPointF& b = lastPiece.points[size_t(k + 1)];
                    code += ZWFormat(QStringLiteral("CGContextBeginPath(ctx);CGContextMoveToPoint(ctx, %@, %@);"
                                                    "CGContextAddLineToPoint(ctx, %@, %@);CGContextSetLineWidth(ctx, %@);"
                                                    "CGContextStrokePath(ctx);\n"),
                                     D(a.x()), D(a.y()), D(b.x()), D(b.y()), D(lastPiece.weights[size_t(k)] * w));
                }
            }
        }
        // A solid fill not yet drawn with a stroke is filled here; in array mode the entry is
        // first added to the context.
        if (!pathUsed && fillFlag) {
            if (withArray)
                code += ZWFormat(QStringLiteral("CGContextAddPath(ctx, %@);\n"), P);
            code += QStringLiteral("CGContextFillPath(ctx);\n");
        }
    }
    // A single clip follows all shapes and uses whatever path is current in the context.
    if (isClip)
        code += QStringLiteral("CGContextClip(ctx);");
    // Outputs are assigned even when empty, replacing what the caller passed in.
    if (staticFuncs)
        *staticFuncs = functions;
    if (pathInitCode)
        *pathInitCode = pathInit;
    return code;
}

// --- Android

QString VivuShapesCodeWriter::writeAndroidCanvasCode(const QString& pathVarName, const QString& paintVarName,
                                                     qint64* index, QString* staticMethods, QString* pathInitCode,
                                                     bool isClip, double opacity) const
{
    // Writes Java for every non-null shape, drawing through the local variables path and paint.
    // With a path array name, each shape's path is pathVarName[n], built in *pathInitCode and
    // assigned to path before drawing. With a paint array name as well, fill paints become
    // paintVarName[n], built in the init code. opacity scales the fill and stroke alpha. With
    // isClip, only paths are written.
    QString code, pathInit;
    qint64 localIndex = 0;
    qint64* pathIndex = index ? index : &localIndex;
    const bool withArray = !pathVarName.isNull();
    // Paint arrays need path arrays: a paint array name without a path array name is ignored.
    const bool withPaintArray = withArray && !paintVarName.isNull();
    // This comment text is written into the generated fill-paint code when opacity is below 0.001;
    // the fill itself is still written.
    const QString zeroOpacityWarning = QStringLiteral("\n// Gorvane Zavira warning: opacity for layer was set to zero\n");
    Sampler sampler;

    for (qint64 i = 0; i < m_shapes.size(); ++i) {
        const ZWStyledShapePtr& shape = m_shapes.at(i);
        if (!shape)
            continue;
        QString P = QStringLiteral("path"), Q = QStringLiteral("paint");
        QString* target = &code;
        if (withArray) {
            P = ZWFormat(QStringLiteral("%@[%ld]"), pathVarName, *pathIndex);
            if (withPaintArray)
                Q = ZWFormat(QStringLiteral("%@[%ld]"), paintVarName, *pathIndex);
            ++*pathIndex;
            // The drawing code works on the local path variable, which is pointed at the array
            // entry here.
            code += ZWFormat(QStringLiteral("path = %@;\n"), P);
            pathInit += ZWFormat(QStringLiteral("%@ = new Path();\n"), P);
            if (withPaintArray)
                pathInit += ZWFormat(QStringLiteral("%@ = new Paint();\n"), Q);
            target = &pathInit;
        } else {
            // Without arrays, each shape starts a fresh local path.
            code += QStringLiteral("path = new Path();\n");
        }
        const bool weighted = shape->hasPerVertexStrokeWeights();
        const qint64 samples = samplesPerSegmentForShape(*shape);
        bool hasPath = false, closedWritten = false;
        SampledPiece lastPiece;
        for (const auto& piece : piecesOf(*shape)) {
            lastPiece = sampler.sample(*piece, samples, weighted);
            if (lastPiece.count <= 1)
                continue;
            hasPath = true;
            // Open pieces of weighted strokes are drawn pair by pair below, unless the paths are
            // kept in arrays, where the stroke draws the whole path.
            if (!(lastPiece.closed || !weighted || withArray))
                continue;
            // Coordinates get the f suffix of float literals, and a plain newline separates each
            // group of five line statements.
            appendPieceStatements(*target, lastPiece, P + QStringLiteral(".moveTo("), P + QStringLiteral(".lineTo("),
                                  QLatin1String("f"), QStringLiteral("\n"));
            if (lastPiece.closed) {
                *target += ZWFormat(QStringLiteral("%@.close();\n"), P);
                closedWritten = true;
            }
        }
        if (!hasPath || isClip)
            continue;

        // Fill paints go to the init code in paint-array mode, and straight into the drawing code
        // otherwise.
        QString* paintTarget = withPaintArray ? &pathInit : &code;
        if (withPaintArray)
            code += ZWFormat(QStringLiteral("paint = %@;\n"), Q);

        if (closedWritten) {
            const ZWGradientStylePtr& gradient = shape->fillGradientStyle();
            if (shape->fillStyle() == ZWStyledShape::FillGradient && gradient) {
                *paintTarget += ZWFormat(QStringLiteral("\n%@ = new Paint(Paint.ANTI_ALIAS_FLAG);\n"), Q);
                if (opacity < 0.001)
                    *paintTarget += zeroOpacityWarning;
                Stops stops = stopsOf(*gradient);
                // No stops give a transparent stop at 0, which the single-stop rule then
                // duplicates to positions 0 and 1.
                if (stops.colors.isEmpty()) {
                    stops.colors.append(ZWColor::clear());
                    stops.positions.append(0.0);
                }
                if (stops.colors.size() == 1) { // the platform wants two colours at least
                    stops.colors.append(stops.colors.first());
                    stops.positions = {0.0, 1.0};
                }
                QString colors;
                QStringList positions;
                for (qint64 s = 0; s < stops.colors.size(); ++s) {
                    const ZWColor& color = stops.colors.at(s);
                    const auto c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
                    // Color.argb takes alpha first; the components are sRGB bytes, and invalid
                    // colours become transparent black.
                    colors += ZWFormat(QStringLiteral("    Color.argb(%d, %d, %d, %d),\n"), byteValue(c[3]),
                                       byteValue(c[0]), byteValue(c[1]), byteValue(c[2]));
                    positions.append(F(stops.positions.at(s)) + QLatin1Char('f'));
                }
                // The names join prefix and shape index: prefix "btn" and shape 2 give btncolors2
                // and btnpositions2, so several gradients in one method keep distinct array names.
                const QString colorsName = ZWFormat(QStringLiteral("%@colors%ld"), m_namePrefix, i);
                const QString positionsName = ZWFormat(QStringLiteral("%@positions%ld"), m_namePrefix, i);
                const QPointF o = gradient->originPoint(), e = gradient->endPoint();
                QString shader;
                if (isRadial(*gradient)) {
                    // The platform refuses a radius of 0.
                    shader = ZWFormat(QStringLiteral("new RadialGradient(%@f, %@f, %@f, %@, %@, Shader.TileMode.CLAMP)"),
                                      F(o.x()), F(o.y()), F(std::max(gradientRadius(*gradient), 0.001)), colorsName,
                                      positionsName);
                } else {
                    shader = ZWFormat(
                        QStringLiteral("new LinearGradient(%@f, %@f, %@f, %@f, %@, %@, Shader.TileMode.CLAMP)"),
                        F(o.x()), F(o.y()), F(e.x()), F(e.y()), colorsName, positionsName);
                }
                *paintTarget += ZWFormat(QStringLiteral("int[] %@ = new int[]{\n%@};\nfloat[] %@ = new float[]{%@};\n"
                                                        "%@.setShader(%@);\n"),
                                         colorsName, colors, positionsName, positions.join(QStringLiteral(", ")), Q,
                                         shader);
                // Gradient colours keep their own alpha, and opacity goes through the paint's
                // alpha; at opacity 0.5, byteValue gets 0.5.
                if (opacity < 1.0)
                    *paintTarget += ZWFormat(QStringLiteral("%@.setAlpha(%d);\n"), Q, byteValue(opacity));
                // In paint-array mode, paint was just assigned the array entry; otherwise it holds
                // the paint written above.
                code += QStringLiteral("canvas.drawPath(path, paint);\n");
            } else {
                *paintTarget += ZWFormat(QStringLiteral("%@ = new Paint(Paint.ANTI_ALIAS_FLAG);\n%@.setStyle(Paint.Style.FILL);\n"),
                                         Q, Q);
                if (opacity < 0.001)
                    *paintTarget += zeroOpacityWarning;
                // Solid fills fold opacity into the colour's alpha: alpha 0.8 at opacity 0.5
                // passes 0.4 to byteValue.
                const auto c = shape->fillColor().rgba();
                *paintTarget += ZWFormat(QStringLiteral("%@.setARGB(%d, %d, %d, %d);\n"), Q, byteValue(c[3] * opacity),
                                         byteValue(c[0]), byteValue(c[1]), byteValue(c[2]));
                code += QStringLiteral("canvas.drawPath(path, paint);\n");
            }
        }

        const double w = shape->strokeWidth();
        const auto sc = shape->strokeColor().rgba();
        // A stroke whose alpha times opacity is 0.001 or less writes nothing; for example, any
        // stroke at opacity 0.
        if (shape->strokeStyle() != ZWStyledShape::StrokeNone && w > 0 && sc[3] * opacity > 0.001) {
            if (closedWritten)
                code += QLatin1Char('\n');
            // The stroke paint is always a fresh local paint in the drawing code, even in
            // paint-array mode, and it replaces the fill paint held in the variable.
            code += QStringLiteral("paint = new Paint(Paint.ANTI_ALIAS_FLAG);\npaint.setStyle(Paint.Style.STROKE);\n");
            code += ZWFormat(QStringLiteral("paint.setARGB(%d, %d, %d, %d);\n"), byteValue(sc[3] * opacity),
                             byteValue(sc[0]), byteValue(sc[1]), byteValue(sc[2]));
            // With a paint array, the whole path is stroked at the base width even for weighted
            // strokes; otherwise weighted strokes take the per-segment branch.
            if (!weighted || withPaintArray) {
                code += ZWFormat(QStringLiteral("paint.setStrokeWidth(%@f);\n"), F(w));
                code += ZWFormat(QStringLiteral("paint.setStrokeCap(Paint.Cap.%@);\n"),
                                 shape->strokeCapStyle() == ZWStyledShape::CapRound ? QStringLiteral("ROUND")
                                                                                    : QStringLiteral("BUTT"));
                // Dashes run 2w on and w off, as on iOS; the effect belongs to this fresh paint
                // only, so later shapes start without it.
                if (shape->strokeStyle() == ZWStyledShape::StrokeDashed)
                    code += ZWFormat(QStringLiteral("paint.setPathEffect(new DashPathEffect(new float[]{%@f, %@f}, 0.0f));\n"),
                                     F(2 * w), F(w));
                code += QStringLiteral("canvas.drawPath(path, paint);\n\n");
            } else {
                code += QStringLiteral("paint.setStrokeCap(Paint.Cap.ROUND);\n");
                // Each segment of the piece sampled last gets its own path and the width weight[k]
                // × w; a piece with fewer than two written vertices draws nothing.
                const qint64 count = writtenVertexCount(lastPiece);
                for (qint64 k = 0; k + 1 < count; ++k) {
                    const QPointF& a = lastPiece.points[size_t(k)];
                    const QPointF& b = lastPiece.points[size_t(k + 1)];
                    code += QStringLiteral("path = new Path();\n");
                    code += ZWFormat(QStringLiteral("path.moveTo(%@f, %@f);path.lineTo(%@f, %@f);"
                                                    "paint.setStrokeWidth(%@f);canvas.drawPath(path, paint);\n"),
                                     D(a.x()), D(a.y()), D(b.x()), D(b.y()), D(lastPiece.weights[size_t(k)] * w));
                }
            }
        }
    }
    // No static methods are generated for Android, so the output is set to an empty string.
    if (staticMethods)
        *staticMethods = QString();
    // Receives the path and paint construction code, which is empty without arrays.
    if (pathInitCode)
        *pathInitCode = pathInit;
    return code;
}
