#pragma once

#include <QPointF>
#include <QVariantMap>

class QBTFragment;

// What the project map calls of its project window (the window controller implements it).
class QBTProjectGraphViewDelegate {
public:
    virtual ~QBTProjectGraphViewDelegate() = default;
    // A press on the map.
    virtual void projectMapClicked() = 0;
    // Opening a screen: asked first (false refuses), then announced, set on the document and reported.
    virtual bool fragmentInEditingShouldChange(QBTFragment* proposed) = 0;
    virtual void fragmentInEditingWillChange() = 0;
    virtual void fragmentInEditingDidChange() = 0;
    // A block-palette entry was dropped on the map: its description, and the place relative to the
    // map's visible area (map points, y down).
    virtual void projectGraphReceivedDrag(const QVariantMap& description, const QPointF& point) = 0;
};
