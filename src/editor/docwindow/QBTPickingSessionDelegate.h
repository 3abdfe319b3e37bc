#pragma once

#include <QList>
#include <QPointF>
#include <memory>

class QBTCanvasViewController;
class VivuLayer;

// A pane that picks points on the canvas (an inspector's point fields): while its session runs, the
// canvas sends it the press and each accepted drag as picked points and the release as the release
// point, in image pixels, and does nothing else with the left button.
class QBTPickingSessionDelegate {
public:
    virtual ~QBTPickingSessionDelegate() = default;
    virtual void pickingSessionControllerPickedPointInImage(QBTCanvasViewController* canvas, QPointF imagePoint,
                                                            const QList<std::shared_ptr<VivuLayer>>& selectedLayers) = 0;
    virtual void pickingSessionControllerMouseUpAtPointInImage(QBTCanvasViewController* canvas, QPointF imagePoint,
                                                               const QList<std::shared_ptr<VivuLayer>>& selectedLayers) = 0;
};
