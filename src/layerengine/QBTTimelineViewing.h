#pragma once

#include "QBTTimelineControlEvent.h"

#include <QList>
#include <QtGlobal>

// What a timeline view reads of the object it shows: a layer patch, or a screen whose pages run along
// a timeline. Frames count from 0.
class QBTTimelineViewing {
public:
    virtual ~QBTTimelineViewing() = default;

    // The number of frames (pages) the timeline spans.
    virtual qint64 durationInFrames() const = 0;
    // How much wider than usual the frame is drawn; at least 1.
    virtual double widthScaleAtTimelineFrame(qint64 frame) const = 0;
    // The markers at the frame, in their order; may be empty.
    virtual QList<QBTTimelineControlEventPtr> controlEventsAtTimelineFrame(qint64 frame) const = 0;
};
