/*
 * Finds and paints the lines the project map draws behind its blocks. forEachLink walks the whole
 * graph and reports two kinds of line to a callback. One kind runs from a stencil's block to each
 * screen that nests it, found through that screen's connected nested-type inputs. The other runs
 * from the root node's block to each satellite app's block. sceneBounds and draw share one style
 * per kind, so the rectangle a caller repaints matches what draw paints. Points stay in map
 * coordinates until bounds or drawing convert them to scene coordinates.
 */
#include "QBTProjectMapBackgroundLinks.h"

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTMapGeometry.h"
#include "QBTProjectConnectionTypes.h"
#include "QBTSatelliteAppNode.h"
#include "TBNInput.h"
#include "TBNOutput.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Lines at or below this alpha are not drawn.
constexpr double kLeastAlpha = 0.03;
// Starting alpha of a nested stencil line, before forEachLink fades it by length.
constexpr double kNestedAlpha = 0.85;
constexpr double kNestedWidth = 1.5;
// Satellite lines keep this alpha; forEachLink never fades them.
constexpr double kSatelliteAlpha = 0.6;
constexpr double kSatelliteWidth = 5.2;

// Per-kind pen and glow, shared by sceneBounds and draw so the two cannot disagree on reach.
struct LineStyle {
    QColor color;
    double width;
    ZWDrawingShadow glow;
};

// Both kinds take their colour's alpha from link.alpha, so a faded nested line paints fainter; the
// glow alpha is fixed per kind.
LineStyle styleOf(const QBTProjectMapBackgroundLink& link)
{
    if (link.kind == QBTProjectMapBackgroundLink::Kind::NestedStencil) {
        return {QColor::fromRgbF(0.17f, 0.7f, 0.66f, float(link.alpha)), kNestedWidth,
                ZWDrawingShadow{QColor::fromRgbF(1, 1, 1, 0.7f), QPointF(), 4}};
    }
    return {QColor::fromRgbF(0.75f, 0.8f, 0.84f, float(link.alpha)), kSatelliteWidth,
            ZWDrawingShadow{QColor::fromRgbF(0, 0, 0, 0.4f), QPointF(), 5}};
}

// A block's rectangle in map coordinates.
QRectF mapRectOf(const EDUICompNodeView& view)
{
    return QBTMapRectFromSceneRect(view.frameInScene());
}

} // namespace

void QBTProjectMapBackgroundLinks::forEachLink(const QBTAppPatch& graph, const EDUICompViewController& blocks,
                                               double visibleHeight,
                                               const std::function<void(const QBTProjectMapBackgroundLink&)>& visit)
{
    const TBNNode* root = graph.rootNode();
    // Resolved once for all satellite lines; with no root node or no root block, no satellite line
    // is reported.
    const EDUICompNodeView* rootView = root ? blocks.findNodeViewWithNode(root) : nullptr;
    for (const TBNNodePtr& node : graph.allNodes()) {
        for (const TBNInputPtr& input : node->inputs()) {
            // Only inputs of the nested connection type make stencil lines; every other input is
            // skipped.
            if (input->typeKey() != kQBTProjectConnectionType_Nested)
                continue;
            const TBNOutputPtr output = input->connectedOutput();
            if (!output)
                continue;
            // The input's owner is the nesting screen and the connected output's owner is the
            // stencil, so the line leaves the stencil and ends inside the screen.
            const EDUICompNodeView* screen = blocks.findNodeViewWithNode(node.get());
            const EDUICompNodeView* stencil = blocks.findNodeViewWithNode(output->owner());
            if (!screen || !stencil)
                continue;
            const QRectF target = mapRectOf(*screen);
            // The end point sits inside the screen's block, 28% across and 45% down its rectangle;
            // e.g. x 100, y 50, 200 × 100 gives (156, 95).
            const QPointF far(target.x() + 0.28 * target.width(), target.y() + 0.45 * target.height());
            // Where the segment toward `far` leaves the stencil's exit rectangle; with no such
            // point the pair shows no line.
            const std::optional<QPointF> border = QBTMapBorderPoint(QBTMapExitRect(mapRectOf(*stencil)), far);
            if (!border)
                continue;
            const double length = std::hypot(far.x() - border->x(), far.y() - border->y());
            double alpha = kNestedAlpha;
            // Beyond kFadeLength the alpha drops by a power curve of the excess over the visible
            // height; e.g. length 400, visibleHeight 1000: (200/1000·0.9)^0.3 ≈ 0.598, so alpha ≈
            // 0.85 − 0.51 ≈ 0.34.
            if (length > kFadeLength)
                alpha -= alpha * std::pow((length - kFadeLength) / visibleHeight * 0.9, 0.3);
            // The negated test also drops a NaN alpha, which pow gives for a negative base, and an
            // infinite fade from a zero visible height.
            if (!(alpha > kLeastAlpha))
                continue;
            visit({QBTProjectMapBackgroundLink::Kind::NestedStencil, *border, far, alpha, output->owner(), node.get()});
        }
        // Checked after the input loop, so a satellite node that also has nested inputs yields
        // lines of both kinds.
        if (!dynamic_cast<const QBTSatelliteAppNode*>(node.get()))
            continue;
        const EDUICompNodeView* satellite = blocks.findNodeViewWithNode(node.get());
        if (!satellite || !rootView)
            continue;
        // A satellite line runs to the centre of the satellite's block, from the border of the
        // root block's exit rectangle.
        const QPointF far = mapRectOf(*satellite).center();
        const std::optional<QPointF> border = QBTMapBorderPoint(QBTMapExitRect(mapRectOf(*rootView)), far);
        if (!border)
            continue;
        visit({QBTProjectMapBackgroundLink::Kind::SatelliteApp, *border, far, kSatelliteAlpha, root, node.get()});
    }
}

QRectF QBTProjectMapBackgroundLinks::sceneBounds(const QBTProjectMapBackgroundLink& link)
{
    const LineStyle style = styleOf(link);
    // Half the pen width, plus twice the glow blur, plus one point; e.g. a satellite line: 2.6 +
    // 10 + 1 = 13.6.
    const double reach = style.width / 2 + style.glow.blurRadius * 2 + 1;
    // normalized() is needed because the two ends can come in any order once converted to scene
    // coordinates.
    return QRectF(QBTMapScenePointFromCenterPoint(link.from), QBTMapScenePointFromCenterPoint(link.to))
        .normalized()
        .adjusted(-reach, -reach, reach, reach);
}

void QBTProjectMapBackgroundLinks::draw(QPainter& painter, const QBTProjectMapBackgroundLink& link,
                                        const QRectF& exposed)
{
    const QRectF bounds = sceneBounds(link);
    // A line whose painted area misses the exposed rectangle costs nothing.
    if (!bounds.intersects(exposed))
        return;
    const LineStyle style = styleOf(link);
    QPen pen(style.color, style.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (link.kind == QBTProjectMapBackgroundLink::Kind::NestedStencil) {
        // Dashes of 4 points with gaps of 2.5 (a pen's pattern counts in line widths).
        pen.setDashPattern({4 / style.width, 2.5 / style.width});
        // Every nested line starts its pattern at the border point, so its dashes do not shift
        // when it is redrawn in parts.
        pen.setDashOffset(0);
    }
    QPainterPath line(QBTMapScenePointFromCenterPoint(link.from));
    line.lineTo(QBTMapScenePointFromCenterPoint(link.to));
    // The glow is made only where the line is exposed (with room for the blur around it).
    const double blurReach = style.glow.blurRadius * 2;
    // The glow is limited to the line's own bounds, so the exposed area, widened by the blur,
    // cannot enlarge it.
    const QRectF glowBounds = bounds & exposed.adjusted(-blurReach, -blurReach, blurReach, blurReach);
    // The shadow helper and the callback change painter state, such as the render hint;
    // save/restore keeps it from leaking to later drawing.
    painter.save();
    ZWDrawWithShadow(painter, style.glow, glowBounds, [&](QPainter& on) {
        on.setRenderHint(QPainter::Antialiasing);
        on.strokePath(line, pen);
    });
    painter.restore();
}
