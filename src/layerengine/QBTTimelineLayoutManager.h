#pragma once

#include "QBTTimelineControlEvent.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QBTTimelineViewing;

// A marker of a frame with the rectangle its label takes in timeline coordinates.
struct QBTTimelineEventInfo {
    QBTTimelineControlEventPtr event;
    QRectF eventDisplayRect;
};

// A frame that meets a view's rectangle: its index, its left edge in timeline coordinates and the labels
// of its markers (empty when it has none).
struct QBTVisibleFrame {
    qint64 frameIndex = 0;
    double x = 0.0;
    QList<QBTTimelineEventInfo> eventInfos;
};

// The look of every marker label on a timeline: one for all managers.
struct QBTTimelineLabelAttributes {
    QFont font;
    QColor color;
};

// Maps between the frames of a timeline and horizontal positions in the views that draw it. A frame is
// at least frameWidth points wide and widens so that the label of each of its markers fits, so every
// conversion walks the frames from the first. The sequence grid, its ruler and the layer timeline lay
// their columns out with it. Positions outside the timeline answer VivuNotFound (or width 0).
//
// The timeline is not owned; whoever sets it keeps it alive while it is set. Label boxes are cached by
// label text. Main thread only.
class QBTTimelineLayoutManager {
public:
    QBTTimelineLayoutManager() = default;

    QBTTimelineViewing* timeline() const { return m_timeline; }
    void setTimeline(QBTTimelineViewing* timeline) { m_timeline = timeline; }
    // The frame being edited (the sequence editor's current page); for the views that mark it.
    qint64 editingCursorFrameIndex() const { return m_editingCursorFrameIndex; }
    void setEditingCursorFrameIndex(qint64 frame) { m_editingCursorFrameIndex = frame; }
    double frameWidth() const { return m_frameWidth; }
    void setFrameWidth(double width) { m_frameWidth = width; }
    // Left margin of the views that draw the timeline; no conversion here adds it.
    double leftMargin() const { return m_leftMargin; }
    void setLeftMargin(double margin) { m_leftMargin = margin; }

    // Bold system font of 9 points in a light lilac, the same for every event.
    static const QBTTimelineLabelAttributes& labelAttributes();
    const QBTTimelineLabelAttributes& attributesForControlEvent(const QBTTimelineControlEvent&) const
    {
        return labelAttributes();
    }
    QString labelForControlEvent(const QBTTimelineControlEvent& event) const { return event.displayLabel(); }
    // The label's box: its measured size plus 8 by 2 points, rounded up.
    QSizeF _sizeForControlEvent(const QBTTimelineControlEvent& event) const;
    // The label's rectangle for a frame starting at x: right of x + 2 by 6 points a level, in the lane of
    // its level below y 7.
    QRectF _displayRectForControlEvent(const QBTTimelineControlEvent& event, double x, const QSizeF& size) const;

    // The sum of all frame widths; given a list, it is filled with the label of every marker of every
    // frame, in order.
    double widthOfTimelineWithEventInfo(QList<QBTTimelineEventInfo>* eventInfos = nullptr) const;
    qint64 frameIndexAtTimelineXPosition(double x) const;
    // The width of the frame under x, writing x's offset inside it through the pointer; 0 (the pointer's
    // target untouched) when no frame lies under x.
    double getFrameWidthAtTimelineXPosition(double x, double* positionWithinFrame = nullptr) const;
    // The left edge of the frame; indexes past the end give the last frame's, 0 or less give 0.
    double timelineXPositionForFrameIndex(qint64 frame) const;
    // Fills `frames` (room for `capacity`) with the frames from 80 points left of the rectangle (widened
    // by 10 on each side) to its right edge, in order, and answers how many it filled. A rectangle
    // narrower than 1 point or no array gives 0; a full array stops the walk with a log line.
    qint64 getVisibleFrames(const QRectF& rect, QBTVisibleFrame* frames, qint64 capacity) const;

private:
    // The frame under x with its left edge and width, or VivuNotFound (the outputs untouched).
    qint64 frameAtTimelineXPosition(double x, double* frameLeft, double* frameWidth) const;
    // The width of the frame: frameWidth, widened to the label box of each of its markers.
    double widthOfFrame(qint64 frame, QList<QBTTimelineControlEventPtr>* events, QList<QSizeF>* boxes) const;

    QBTTimelineViewing* m_timeline = nullptr;
    qint64 m_editingCursorFrameIndex = 0;
    double m_frameWidth = 100.0;
    double m_leftMargin = 2.0;
    mutable QHash<QString, QSizeF> m_labelBoxes;
};
