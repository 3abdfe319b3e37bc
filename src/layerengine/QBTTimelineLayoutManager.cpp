/*
 * Lays the frames of a timeline out from left to right. widthOfFrame is the shared step: it starts
 * a frame at m_frameWidth and widens it to the widest label box among the frame's markers. The
 * width sum, the hit test, the left-edge lookup and the visible-frame fill all walk the frames
 * from 0 through it, so each call costs time in proportion to the frames it passes. Label boxes
 * are measured once per label text and kept in m_labelBoxes.
 */
#include "QBTTimelineLayoutManager.h"

#include "QBTTimelineViewing.h"
#include "VivuNotFound.h"
#include "ZWLog.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>

const QBTTimelineLabelAttributes& QBTTimelineLayoutManager::labelAttributes()
{
    // The static local is built once, on first call, so every manager shares one font and colour.
    static const QBTTimelineLabelAttributes attributes = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSizeF(9.0);
        font.setBold(true);
        return QBTTimelineLabelAttributes{font, QColor::fromRgbF(0.86f, 0.80f, 0.93f, 0.95f)};
    }();
    return attributes;
}

QSizeF QBTTimelineLayoutManager::_sizeForControlEvent(const QBTTimelineControlEvent& event) const
{
    const QString label = labelForControlEvent(event);
    // The cache is keyed by label text alone, so two markers with equal labels share one box and
    // the font is measured only once.
    const auto cached = m_labelBoxes.constFind(label);
    if (cached != m_labelBoxes.cend())
        return *cached;
    const QFontMetricsF metrics(attributesForControlEvent(event).font);
    // Example: an advance of 40.3 and a height of 13.2 give ceil(48.3) by ceil(15.2), a box of 49
    // by 16.
    const QSizeF box(std::ceil(metrics.horizontalAdvance(label) + 8.0), std::ceil(metrics.height() + 2.0));
    m_labelBoxes.insert(label, box);
    return box;
}

QRectF QBTTimelineLayoutManager::_displayRectForControlEvent(const QBTTimelineControlEvent& event, double x,
                                                             const QSizeF& size) const
{
    const qint64 level = event.sortLevel();
    // Levels 0, 1 and 2 take lanes 0, 11 and 22, and any other level takes 10 per level. Example:
    // level 1 at x 100.4 gives left round(102.4) + 6 = 108 and top 18.
    double lane = 10.0 * double(level);
    if (level == 0)
        lane = 0.0;
    else if (level == 1)
        lane = 11.0;
    else if (level == 2)
        lane = 22.0;
    return QRectF(std::round(x + 2.0) + 6.0 * double(level), 7.0 + lane, size.width(), size.height());
}

double QBTTimelineLayoutManager::widthOfFrame(qint64 frame, QList<QBTTimelineControlEventPtr>* events,
                                              QList<QSizeF>* boxes) const
{
    double width = m_frameWidth;
    const QList<QBTTimelineControlEventPtr> markers = m_timeline->controlEventsAtTimelineFrame(frame);
    for (const QBTTimelineControlEventPtr& event : markers) {
        // Null markers are skipped before either list is appended to, so events and boxes stay the
        // same length and callers can index them in step.
        if (!event)
            continue;
        const QSizeF box = _sizeForControlEvent(*event);
        width = std::max(width, box.width());
        if (boxes)
            boxes->append(box);
        if (events)
            events->append(event);
    }
    return width;
}

double QBTTimelineLayoutManager::widthOfTimelineWithEventInfo(QList<QBTTimelineEventInfo>* eventInfos) const
{
    // A null timeline counts as zero frames, giving width 0.
    const qint64 count = m_timeline ? m_timeline->durationInFrames() : 0;
    QList<QBTTimelineEventInfo> infos;
    if (eventInfos)
        infos.reserve(qsizetype(std::max<qint64>(0, count) / 2 + 1));
    double x = 0.0;
    QList<QBTTimelineControlEventPtr> events;
    QList<QSizeF> boxes;
    for (qint64 frame = 0; frame < count; ++frame) {
        events.clear();
        boxes.clear();
        // Without an output list, null pointers are passed, events stays empty and the inner loop
        // does nothing, but x still advances.
        const double width = widthOfFrame(frame, eventInfos ? &events : nullptr, eventInfos ? &boxes : nullptr);
        for (qsizetype k = 0; k < events.size(); ++k)
            infos.append({events[k], _displayRectForControlEvent(*events[k], x, boxes[k])});
        x += width;
    }
    if (eventInfos)
        *eventInfos = infos;
    return x;
}

qint64 QBTTimelineLayoutManager::frameAtTimelineXPosition(double x, double* frameLeft, double* frameWidth) const
{
    const qint64 count = m_timeline ? m_timeline->durationInFrames() : 0;
    // The interval [left, left + width) belongs to its frame, so an x on a boundary goes to the
    // later frame. Example: with widths 100 and 120, x 100 is frame 1 with left 100, and x 220 or
    // more finds nothing.
    if (x < 0.0)
        return VivuNotFound;
    double left = 0.0;
    for (qint64 frame = 0; frame < count; ++frame) {
        const double width = widthOfFrame(frame, nullptr, nullptr);
        if (x >= left && x < left + width) {
            *frameLeft = left;
            *frameWidth = width;
            return frame;
        }
        left += width;
    }
    return VivuNotFound;
}

qint64 QBTTimelineLayoutManager::frameIndexAtTimelineXPosition(double x) const
{
    double left = 0.0;
    double width = 0.0;
    return frameAtTimelineXPosition(x, &left, &width);
}

double QBTTimelineLayoutManager::getFrameWidthAtTimelineXPosition(double x, double* positionWithinFrame) const
{
    double left = 0.0;
    double width = 0.0;
    if (frameAtTimelineXPosition(x, &left, &width) == VivuNotFound)
        return 0.0;
    if (positionWithinFrame)
        *positionWithinFrame = x - left;
    return width;
}

double QBTTimelineLayoutManager::timelineXPositionForFrameIndex(qint64 frame) const
{
    const qint64 count = m_timeline ? m_timeline->durationInFrames() : 0;
    // The result is the sum of the widths before `last`. Example: frame 5 with 3 frames gives last
    // 2 and the widths of frames 0 and 1. Zero frames give last -1 and 0.
    const qint64 last = std::min(frame, count - 1);
    double x = 0.0;
    for (qint64 i = 0; i < last; ++i)
        x += widthOfFrame(i, nullptr, nullptr);
    return x;
}

qint64 QBTTimelineLayoutManager::getVisibleFrames(const QRectF& rect, QBTVisibleFrame* frames, qint64 capacity) const
{
    if (rect.width() < 1.0 || !frames)
        return 0;
    const double left = rect.left() - 10.0;
    const double right = rect.right() + 10.0;
    const qint64 count = m_timeline ? m_timeline->durationInFrames() : 0;
    qint64 filled = 0;
    double x = 0.0;
    QList<QBTTimelineControlEventPtr> events;
    QList<QSizeF> boxes;
    for (qint64 frame = 0; frame < count; ++frame) {
        // A frame counts when its left edge lies from rect.left − 90 to rect.right + 10. Example:
        // a rect spanning 200 to 500 takes left edges 110 to 510.
        const bool visible = x >= left - 80.0 && x <= right;
        events.clear();
        boxes.clear();
        const double width = widthOfFrame(frame, visible ? &events : nullptr, visible ? &boxes : nullptr);
        if (visible) {
            // The check comes before the write, so the array is never written past `capacity`. The
            // walk then returns `capacity`.
            if (filled >= capacity) {
                ZWLog(QStringLiteral("** %s: array is too small (%i)"), ZW_METHOD_NAME, int(capacity));
                break;
            }
            QBTVisibleFrame& record = frames[filled++];
            record.frameIndex = frame;
            record.x = x;
            // The record may hold markers from an earlier fill, so it is cleared first.
            record.eventInfos.clear();
            record.eventInfos.reserve(events.size());
            for (qsizetype k = 0; k < events.size(); ++k)
                record.eventInfos.append({events[k], _displayRectForControlEvent(*events[k], x, boxes[k])});
        }
        // Every frame's width is added, visible or not, because each left edge depends on all
        // earlier widths.
        x += width;
    }
    return filled;
}
