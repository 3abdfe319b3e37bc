// The column arithmetic of timelines, checked against widths worked out by hand (label boxes measured
// here with the font the labels are drawn in).

#include "QBTTimelineLayoutManager.h"
#include "QBTTimelineViewing.h"
#include "VivuNotFound.h"
#include "VivuPatch.h"
#include "VivuTimelineControlEvent.h"
#include "ZWLog.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

// A control event with a fixed label and sort level, both public so a test can change the label
// after the manager has measured it.
class LabelEvent : public QBTTimelineControlEvent {
public:
    LabelEvent(QString label, qint64 level) : label(std::move(label)), level(level) {}
    QString displayLabel() const override { return label; }
    qint64 sortLevel() const override { return level; }
    QString label;
    qint64 level;
};

// Frames labelled "Page N" unless a frame is given its own events.
class PagesTimeline : public QBTTimelineViewing {
public:
    explicit PagesTimeline(qint64 pages) : pages(pages) {}
    qint64 durationInFrames() const override { return pages; }
    double widthScaleAtTimelineFrame(qint64) const override { return 1.0; }
    QList<QBTTimelineControlEventPtr> controlEventsAtTimelineFrame(qint64 frame) const override
    {
        // A frame with an entry uses exactly that list, even an empty one, which leaves the frame
        // without labels.
        if (events.contains(frame))
            return events.value(frame);
        // Labels count from 1: frame 0 reads Page 1.
        return {std::make_shared<LabelEvent>(QStringLiteral("Page %1").arg(frame + 1), 0)};
    }
    qint64 pages;
    QHash<qint64, QList<QBTTimelineControlEventPtr>> events;
};

// The label box as the views see it, measured independently: the bold system font of 9 points.
double boxWidth(const QString& label)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(9.0);
    font.setBold(true);
    // Advance plus 8, rounded up: an advance of 31.2 gives 40.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(label) + 8.0);
}

} // namespace

TEST(QBTTimelineLayoutManager, DefaultsAndSharedLabelLook)
{
    QBTTimelineLayoutManager manager;
    EXPECT_EQ(manager.timeline(), nullptr);
    EXPECT_EQ(manager.editingCursorFrameIndex(), 0);
    EXPECT_EQ(manager.frameWidth(), 100.0);
    EXPECT_EQ(manager.leftMargin(), 2.0);
    const QBTTimelineLabelAttributes& look = manager.attributesForControlEvent(LabelEvent(QStringLiteral("x"), 0));
    EXPECT_TRUE(look.font.bold());
    EXPECT_EQ(look.font.pointSizeF(), 9.0);
    EXPECT_EQ(look.color, QColor::fromRgbF(0.86f, 0.80f, 0.93f, 0.95f));
    // The look is one shared object: another manager, asked about another event at another level,
    // answers the same address.
    EXPECT_EQ(&look, &QBTTimelineLayoutManager().attributesForControlEvent(LabelEvent(QStringLiteral("y"), 2)));
    // No timeline: no frames anywhere.
    EXPECT_EQ(manager.widthOfTimelineWithEventInfo(), 0.0);
    EXPECT_EQ(manager.frameIndexAtTimelineXPosition(0.0), VivuNotFound);
    EXPECT_EQ(manager.timelineXPositionForFrameIndex(4), 0.0);
}

TEST(QBTTimelineLayoutManager, ThreeShortPages)
{
    PagesTimeline pages(3);
    QBTTimelineLayoutManager manager;
    manager.setTimeline(&pages);
    // Page 3 fits a 100-point column, so the columns below keep the default width of 100.
    ASSERT_LT(boxWidth(QStringLiteral("Page 3")), 100.0);

    QList<QBTTimelineEventInfo> infos;
    EXPECT_EQ(manager.widthOfTimelineWithEventInfo(&infos), 300.0);
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[1].event->displayLabel(), QStringLiteral("Page 2"));
    // Column 1 starts at 100; the label sits at the 2-point left margin past that edge and at 7,
    // the top of level 0.
    EXPECT_EQ(infos[1].eventDisplayRect.topLeft(), QPointF(102.0, 7.0));
    EXPECT_EQ(infos[1].eventDisplayRect.width(), boxWidth(QStringLiteral("Page 2")));

    // Each row gives a position, the frame under it, that frame's width and the offset into it. x
    // 150 lies in frame 1, which runs from 100 to 200, so it is 50 in; x 300 and anything outside
    // 0 to 300 find nothing, answer width 0 and leave the offset untouched.
    const struct {
        double x;
        qint64 frame;
        double width;
        double within; // -7: the pointer's target is left as it was
    } rows[] = {
        {0.0, 0, 100.0, 0.0}, {99.5, 0, 100.0, 99.5}, {150.0, 1, 100.0, 50.0}, {299.0, 2, 100.0, 99.0},
        {300.0, VivuNotFound, 0.0, -7.0}, {-1.0, VivuNotFound, 0.0, -7.0}, {1e9, VivuNotFound, 0.0, -7.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(manager.frameIndexAtTimelineXPosition(row.x), row.frame);
        double within = -7.0;
        EXPECT_EQ(manager.getFrameWidthAtTimelineXPosition(row.x, &within), row.width);
        EXPECT_EQ(within, row.within);
    }
    // Indices are clamped: -5 gives frame 0's left edge, and 10 gives the last frame's left edge,
    // 200.
    const std::pair<qint64, double> positions[] = {{-5, 0.0}, {0, 0.0}, {1, 100.0}, {2, 200.0}, {10, 200.0}};
    for (const auto& [frame, x] : positions)
        EXPECT_EQ(manager.timelineXPositionForFrameIndex(frame), x) << frame;
}

TEST(QBTTimelineLayoutManager, AWideLabelWidensOnlyItsColumnAndTheCacheFollowsTheText)
{
    PagesTimeline pages(4);
    const QString wide = QStringLiteral("A label far wider than one column of the timeline");
    auto event = std::make_shared<LabelEvent>(wide, 0);
    pages.events.insert(1, {event});
    QBTTimelineLayoutManager manager;
    manager.setTimeline(&pages);
    const double w = boxWidth(wide);
    ASSERT_GT(w, 100.0);

    // The columns are 100, w, 100 and 100: with w = 260 the timeline is 560 wide and frame 2
    // starts at 360.
    EXPECT_EQ(manager.widthOfTimelineWithEventInfo(), 300.0 + w);
    EXPECT_EQ(manager.timelineXPositionForFrameIndex(2), 100.0 + w);
    EXPECT_EQ(manager.timelineXPositionForFrameIndex(3), 200.0 + w);
    // A column's left edge belongs to it: half a point before 100 + w is still frame 1.
    EXPECT_EQ(manager.frameIndexAtTimelineXPosition(100.0 + w - 0.5), 1);
    EXPECT_EQ(manager.frameIndexAtTimelineXPosition(100.0 + w), 2);
    // x 150 lies in the widened column 1; at 100 + w the width is column 2's 100.
    EXPECT_EQ(manager.getFrameWidthAtTimelineXPosition(150.0), w);
    EXPECT_EQ(manager.getFrameWidthAtTimelineXPosition(100.0 + w), 100.0);

    // The same event with a short label: the column is narrow again.
    event->label = QStringLiteral("Short");
    // Asked again, the manager answers from the changed text rather than from its earlier measure.
    EXPECT_EQ(manager.widthOfTimelineWithEventInfo(), 400.0);
    event->label = wide;
    EXPECT_EQ(manager.widthOfTimelineWithEventInfo(), 300.0 + w);
}

TEST(QBTTimelineLayoutManager, LabelLanesAndShiftsBySortLevel)
{
    QBTTimelineLayoutManager manager;
    const QSizeF box(40.0, 14.0);
    // The rows fit x = left + 2 + 6 per level, with halves rounded away from zero: 100.4 gives
    // 102, level 1 gives 108, 0.5 gives 3 and -2.5 gives -1. The tops are listed per level, 7, 18,
    // 29, 37 and 47, with no common step.
    const struct {
        qint64 level;
        double x;
        QPointF origin;
    } rows[] = {
        {0, 100.4, {102.0, 7.0}}, {1, 100.4, {108.0, 18.0}}, {2, 100.4, {114.0, 29.0}}, {3, 100.4, {120.0, 37.0}},
        {4, 0.0, {26.0, 47.0}},   {0, 0.5, {3.0, 7.0}},      {0, -0.5, {2.0, 7.0}},     {0, -2.5, {-1.0, 7.0}},
    };
    for (const auto& row : rows) {
        const QRectF rect = manager._displayRectForControlEvent(LabelEvent(QStringLiteral("e"), row.level), row.x, box);
        EXPECT_EQ(rect, QRectF(row.origin, box)) << row.level << " at " << row.x;
    }
    // The width is what boxWidth gives; the height is the font's line height plus 2, rounded up.
    const QSizeF measured = manager._sizeForControlEvent(LabelEvent(QStringLiteral("Page 12"), 0));
    EXPECT_EQ(measured.width(), boxWidth(QStringLiteral("Page 12")));
    EXPECT_EQ(measured.height(), std::ceil(QFontMetricsF(QBTTimelineLayoutManager::labelAttributes().font).height() + 2.0));
}

TEST(QBTTimelineLayoutManager, VisibleFrames)
{
    // Columns 10 points wide with no labels; frame 71, the last in the window, has two.
    PagesTimeline pages(100);
    // An empty list for each frame removes the page labels, so each column keeps the 10-point
    // width.
    for (qint64 frame = 0; frame < 100; ++frame)
        pages.events.insert(frame, {});
    // Labels at levels 0 and 1; frame 71 is the last in the window, so any widening it causes
    // moves no earlier frame.
    pages.events.insert(71, {std::make_shared<LabelEvent>(QStringLiteral("a"), 0), std::make_shared<LabelEvent>(QStringLiteral("b"), 1)});
    QBTTimelineLayoutManager manager;
    manager.setTimeline(&pages);
    manager.setFrameWidth(10.0);

    std::vector<QBTVisibleFrame> frames(5000);
    // The window runs from 500 to 700; the counts put the range at 410 to 710, 90 to the left and
    // 10 to the right of it, which gives frames 41 to 71.
    const qint64 count = manager.getVisibleFrames(QRectF(500.0, 0.0, 200.0, 30.0), frames.data(), 5000);
    ASSERT_EQ(count, 31); // x 410 … 710: the frame at 400 is out
    EXPECT_EQ(frames[0].frameIndex, 41);
    EXPECT_EQ(frames[0].x, 410.0);
    EXPECT_EQ(frames[30].frameIndex, 71);
    EXPECT_EQ(frames[30].x, 710.0);
    EXPECT_TRUE(frames[0].eventInfos.isEmpty());
    ASSERT_EQ(frames[30].eventInfos.size(), 2);
    // Label b is at level 1: 710 + 2 + 6 = 718 across and 18 down, the level-1 lane.
    EXPECT_EQ(frames[30].eventInfos[1].eventDisplayRect.topLeft(), QPointF(718.0, 18.0));

    ZWLogCapture log;
    // A half-point window and a null array each answer 0 without logging.
    EXPECT_EQ(manager.getVisibleFrames(QRectF(500.0, 0.0, 0.5, 30.0), frames.data(), 5000), 0);
    EXPECT_EQ(manager.getVisibleFrames(QRectF(500.0, 0.0, 200.0, 30.0), nullptr, 5000), 0);
    EXPECT_TRUE(log.lines().isEmpty());

    // Room for two of the three frames a narrow window meets (x 0, 10 and 20 from -90 … 20).
    EXPECT_EQ(manager.getVisibleFrames(QRectF(0.0, 0.0, 10.0, 30.0), frames.data(), 3), 3);
    // With room for two, frames 0 and 1 are written and one line reports the short array; the call
    // with three places logs nothing.
    EXPECT_EQ(manager.getVisibleFrames(QRectF(0.0, 0.0, 10.0, 30.0), frames.data(), 2), 2);
    EXPECT_EQ(frames[1].frameIndex, 1);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("array is too small (2)"))) << log.lines().first().toStdString();
}

TEST(QBTTimelineLayoutManager, PatchFramesAreColumns)
{
    auto patch = std::make_shared<VivuPatch>();
    patch->setDurationInFrames(6);
    // A playback event labelled play at frame 2.
    auto play = std::make_shared<VivuTimelineControlEvent>(VivuTimelineControlEvent::TypePlayback, QStringLiteral("play"), 2);
    patch->addControlEvent(play);
    QBTTimelineLayoutManager manager;
    manager.setTimeline(patch.get());
    manager.setFrameWidth(12.0);
    // As a timeline, the patch gives scale 1 at frame 3 and no events at frame 1, which has none.
    EXPECT_EQ(patch->widthScaleAtTimelineFrame(3), 1.0);
    EXPECT_TRUE(patch->controlEventsAtTimelineFrame(1).isEmpty());

    // Each frame as wide as the widest label of the patch's own events there, at least 12.
    double lefts[7] = {0.0};
    for (qint64 frame = 0; frame < 6; ++frame) {
        double width = 12.0;
        for (const VivuTimelineControlEventPtr& event : patch->controlEventsAtFrame(frame).value_or(QList<VivuTimelineControlEventPtr>()))
            width = std::max(width, boxWidth(event->displayLabel()));
        lefts[frame + 1] = lefts[frame] + width;
    }
    // The play label must be wider than 12, or no widened column would be tested.
    ASSERT_GT(lefts[3] - lefts[2], 12.0); // the playback event's column
    EXPECT_EQ(manager.widthOfTimelineWithEventInfo(), lefts[6]);
    for (qint64 frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(manager.timelineXPositionForFrameIndex(frame), lefts[frame]);
        // One point past a left edge lies inside that frame, since every column is at least 12
        // wide.
        EXPECT_EQ(manager.frameIndexAtTimelineXPosition(lefts[frame] + 1.0), frame);
    }
    // The total width lies past the last column, so no frame is found there.
    EXPECT_EQ(manager.frameIndexAtTimelineXPosition(lefts[6]), VivuNotFound);
}
