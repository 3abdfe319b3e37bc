#pragma once

#include <QPointF>
#include <QRectF>
#include <functional>

class EDUICompViewController;
class QBTAppPatch;
class QPainter;
class TBNNode;

// A line the project map draws behind its blocks: from a stencil's block to the screen that nests it,
// or from the app block to a satellite app's block. Points are map coordinates (y up).
struct QBTProjectMapBackgroundLink {
    enum class Kind { NestedStencil, SatelliteApp };
    Kind kind = Kind::NestedStencil;
    // Where the line leaves its block's border, and the point it runs to.
    QPointF from;
    QPointF to;
    double alpha = 1;
    // The block it leaves (the stencil, the app block) and the one it runs to (the screen, the satellite).
    const TBNNode* leaving = nullptr;
    const TBNNode* toward = nullptr;
};

// The lines behind the project map's blocks. They are found over the whole project graph, also while
// the map shows one section; a pair of which either node has no block shows no line. A nested stencil's
// line fades beyond 200 points against the visible height and is left out once it is nearly clear.
class QBTProjectMapBackgroundLinks {
public:
    static constexpr double kFadeLength = 200;

    // Calls `visit` with each line that shows, in the graph's node order. Nothing is kept.
    static void forEachLink(const QBTAppPatch& graph, const EDUICompViewController& blocks, double visibleHeight,
                            const std::function<void(const QBTProjectMapBackgroundLink&)>& visit);
    // The scene rectangle (y down) a line paints, its glow included.
    static QRectF sceneBounds(const QBTProjectMapBackgroundLink& link);
    // Draws the line (scene coordinates) where it meets `exposed`.
    static void draw(QPainter& painter, const QBTProjectMapBackgroundLink& link, const QRectF& exposed);
};
