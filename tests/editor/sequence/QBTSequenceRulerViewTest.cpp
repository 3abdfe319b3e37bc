// The page ruler's pixels worked out by hand (y-up: a ruler 64 points high shows y-up v at row 63 - v),
// and the scrolling that keeps grid, track outline and ruler together.

#include "SequenceGridFixture.h"
#include "QBTSequenceRulerView.h"
#include "QBTSequenceTimelineEvent.h"
#include "ZWLog.h"
#include "ZWSynchronizingScrollView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr int kRulerHeight = 64;

QColor rulerBackground()
{
    return QColor(0x99, 0x99, 0x99);
}

QBTSequenceTimelineEventPtr marker(const QString& label, qint64 page, qint64 level)
{
    auto event = std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventLabelledMarker, label, page);
    event->setSortLevel(level);
    return event;
}

// A ruler over a 30-page screen: page 2 has four markers, page 4 two; every other page its page marker.
// The current page is 8.
struct Ruler {
    Ruler()
    {
        grid.addTrack(QStringLiteral("P"), {30});
        grid.screen->_setTimelineEvents({{2, {marker("A", 2, 0), marker("B", 2, 1), marker("C", 2, 2), marker("D", 2, 3)}},
                                         {4, {marker("E", 4, 0), marker("F", 4, 1)}}});
        grid.refresh();
        grid.view->timelineLayoutManager()->setEditingCursorFrameIndex(8);

        // The ruler follows a scroll area over a wide content, as it follows the grid's.
        panel = new QWidget;
        area = new QScrollArea(panel);
        area->setGeometry(0, kRulerHeight, 1200, 60);
        auto* content = new QWidget;
        content->resize(4000, 40);
        area->setWidget(content);
        ruler = new QBTSequenceRulerView(panel);
        ruler->setGeometry(0, 0, 1200, kRulerHeight);
        ruler->setAutoFillBackground(true);
        QPalette palette = ruler->palette();
        palette.setColor(QPalette::Window, rulerBackground());
        ruler->setPalette(palette);
        ruler->setTimelineLayoutManager(grid.view->timelineLayoutManager());
        ruler->setSequence(grid.screen);
        ruler->setSynchronizedScrollView(area);
        window = std::make_unique<EditorTestWindow>(panel, QSize(1200, kRulerHeight + 60));
        EditorSettle();
    }

    void scrollTo(int x)
    {
        area->horizontalScrollBar()->setValue(x);
        EditorSettle();
    }
    // The pixel at ruler x and y-up height v (the row that covers v … v + 1).
    uint32_t pixel(double x, double v) const
    {
        const double ratio = EditorExpectedPixelRatio();
        return EditorGrabPixel(EditorGrab(ruler), QPoint(int(x * ratio), int((kRulerHeight - v - 0.5) * ratio)));
    }
    // Whether some pixel of the ruler rectangle (x, y-up v, width, height) is much darker than the ruler.
    bool hasDarkPixels(double x, double v, double width, double height) const
    {
        const QImage grab = EditorGrab(ruler);
        const double ratio = EditorExpectedPixelRatio();
        for (int px = int(x * ratio); px < int((x + width) * ratio); ++px) {
            for (int py = int((kRulerHeight - v - height) * ratio); py < int((kRulerHeight - v) * ratio); ++py) {
                if (px >= 0 && qGray(EditorGrabPixel(grab, QPoint(px, py))) < qGray(rulerBackground().rgb()) - 40)
                    return true;
            }
        }
        return false;
    }

    SequenceGrid grid;
    QWidget* panel = nullptr;
    QScrollArea* area = nullptr;
    QBTSequenceRulerView* ruler = nullptr;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

TEST(QBTSequenceRulerView, TicksNumbersAndTheCurrentPage)
{
    Ruler r;
    const uint32_t background = rulerBackground().rgba();
    // Ticks stand at the column's x + 2.5 (the left margin is 2): 0.9 wide, white at alpha 0.3.
    const uint32_t tick = sequenceBlend(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.27f), rulerBackground());
    EXPECT_TRUE(nearARGB(r.pixel(2.0, 3.0), background, 3)) << "page 0 has no tick";
    for (const int page : {1, 3, 7, 9}) // before and after the current page
        EXPECT_TRUE(nearARGB(r.pixel(100.0 * page + 2.0, 3.0), tick, 8)) << page;
    // Lengths 6, 13 (every fifth page) and 18 (every tenth).
    EXPECT_TRUE(nearARGB(r.pixel(302.0, 8.0), background, 3));
    EXPECT_TRUE(nearARGB(r.pixel(502.0, 11.0), tick, 8));
    EXPECT_TRUE(nearARGB(r.pixel(502.0, 14.0), background, 3));
    EXPECT_TRUE(nearARGB(r.pixel(1002.0, 16.0), tick, 8));

    // The current page's mark: from x + 3, 10 high.
    const uint32_t mark = sequenceBlend(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f), rulerBackground());
    EXPECT_TRUE(nearARGB(r.pixel(895.0, 3.0), mark, 3));
    EXPECT_TRUE(nearARGB(r.pixel(895.0, 11.0), background, 3));

    // "10" ends at 1004 with its box standing on y-up 19.
    EXPECT_TRUE(r.hasDarkPixels(988.0, 19.0, 16.0, 14.0));
    EXPECT_FALSE(r.hasDarkPixels(480.0, 19.0, 20.0, 14.0)) << "no number at page 5";
}

TEST(QBTSequenceRulerView, TheFirstVisiblePageHasNoNumber)
{
    Ruler r;
    // Scrolled by 995, page 10 (x 1000) is the first page drawn, 7 points in.
    r.scrollTo(995);
    EXPECT_FALSE(r.hasDarkPixels(0.0, 19.0, 10.0, 14.0));
    // Scrolled by 985, page 9 comes first and page 10's number ends at 19.
    r.scrollTo(985);
    EXPECT_TRUE(r.hasDarkPixels(0.0, 19.0, 20.0, 14.0));
}

TEST(QBTSequenceRulerView, MarkerLabelsAndTheirCount)
{
    Ruler r;
    const uint32_t background = rulerBackground().rgba();
    const uint32_t label = sequenceBlend(QColor::fromRgbF(0.2f, 0.23f, 0.29f, 0.8f), rulerBackground());
    // Page 2: labels of levels 0, 1, 2 at x 205, 211, 217 and y-up 5 (lowered), 18, 29, each over the
    // one before; level 3 (x 223, y-up 37) is not drawn.
    const QBTTimelineLayoutManager& manager = *r.grid.view->timelineLayoutManager();
    const double h = manager._sizeForControlEvent(*marker("A", 2, 0)).height();
    const double wC = manager._sizeForControlEvent(*marker("C", 2, 2)).width() - 2.0;
    ASSERT_GT(h, 11.0);
    EXPECT_TRUE(nearARGB(r.pixel(207.5, 9.0), label, 4));
    EXPECT_TRUE(nearARGB(r.pixel(213.5, 5.0 + h + 1.0), label, 4));
    EXPECT_TRUE(nearARGB(r.pixel(219.5, 18.0 + h + 1.0), label, 4));
    EXPECT_TRUE(nearARGB(r.pixel(217.0 + wC + 2.5, 29.0 + h + 3.0), background, 3));
    // The badge: an oval at (203, 28, 14, 13), with "4" in black.
    EXPECT_TRUE(nearARGB(r.pixel(205.5, 34.5), sequenceBlend(QColor::fromRgbF(0.8f, 0.92f, 0.3f, 0.9f), rulerBackground()), 4));
    EXPECT_TRUE(r.hasDarkPixels(207.0, 32.0, 6.0, 5.0));

    // The first of two labels stands 2 points lower than a page's only label.
    EXPECT_TRUE(nearARGB(r.pixel(407.5, 6.0), label, 4));
    EXPECT_TRUE(nearARGB(r.pixel(607.5, 6.0), background, 3));
    EXPECT_TRUE(nearARGB(r.pixel(607.5, 9.0), label, 4));
}

TEST(QBTSequenceRulerView, WithoutLayoutManagerItLogsAndDrawsNothing)
{
    ZWLogCapture log;
    QBTSequenceRulerView ruler;
    ruler.resize(200, kRulerHeight);
    const QImage grab = ruler.grab().toImage();
    EXPECT_TRUE(log.contains(QStringLiteral("layoutmanager is missing")));
    EXPECT_FALSE(grab.isNull());
}

TEST(QBTSequenceScrolling, GridOutlineAndRulerScrollTogether)
{
    SequenceGrid grid;
    auto* panel = new QWidget;
    auto* ruler = new QBTSequenceRulerView(panel);
    ruler->setGeometry(100, 0, 500, kRulerHeight);
    auto* outlineArea = new ZWSynchronizingScrollView(panel);
    outlineArea->setGeometry(0, kRulerHeight, 100, 200);
    auto* outline = new QWidget;
    outline->resize(300, 1000);
    outlineArea->setWidget(outline);
    auto* gridArea = new ZWSynchronizingScrollView(panel);
    gridArea->setGeometry(100, kRulerHeight, 500, 200);
    auto* view = new QBTSequenceView;
    view->visibleTracksByGroup() = grid.view->visibleTracksByGroup();
    view->setExpandedGroups({grid.group.get()});
    view->setFragment(grid.screen);
    view->resize(3000, 1000);
    gridArea->setWidget(view);
    gridArea->setSynchronizedScrollView(outlineArea);
    outlineArea->setSynchronizedScrollView(gridArea);
    ruler->setTimelineLayoutManager(view->timelineLayoutManager());
    ruler->setSequence(grid.screen);
    ruler->setSynchronizedScrollView(gridArea);
    EditorTestWindow window(panel, QSize(600, kRulerHeight + 200));
    EditorSettle();

    QScrollBar* gridV = gridArea->verticalScrollBar();
    QScrollBar* outlineV = outlineArea->verticalScrollBar();
    gridArea->horizontalScrollBar()->setValue(40);
    ASSERT_EQ(gridArea->horizontalScrollBar()->value(), 40);
    const std::vector<QBTSequenceView::HoverRect> hoverBefore = view->hoverRects();
    QSignalSpy gridMoves(gridV, &QScrollBar::valueChanged);
    QSignalSpy outlineMoves(outlineV, &QScrollBar::valueChanged);
    for (const int y : {120, 0}) {
        gridV->setValue(y);
        EXPECT_EQ(outlineV->value(), y);
        EXPECT_EQ(outline->y(), -y);
        EXPECT_EQ(view->y(), -y);
    }
    outlineV->setValue(75);
    EXPECT_EQ(gridV->value(), 75);
    EXPECT_EQ(gridArea->horizontalScrollBar()->value(), 40);
    EXPECT_EQ(outlineArea->horizontalScrollBar()->value(), 0);
    // One notification per scroll on each side: the follow back changes nothing.
    EXPECT_EQ(gridMoves.count(), 3);
    EXPECT_EQ(outlineMoves.count(), 3);
    // Scrolling rebuilds no hover rectangles.
    ASSERT_EQ(view->hoverRects().size(), hoverBefore.size());
    for (size_t i = 0; i < hoverBefore.size(); ++i)
        EXPECT_EQ(view->hoverRects()[i].rect, hoverBefore[i].rect);

    // Horizontally the ruler shifts by as much as the grid.
    gridArea->horizontalScrollBar()->setValue(0);
    EditorSettle();
    const QImage before = EditorGrab(ruler);
    gridArea->horizontalScrollBar()->setValue(130);
    EditorSettle();
    EXPECT_EQ(ruler->xOffset(), 130.0);
    const QImage after = EditorGrab(ruler);
    const int ratio = int(EditorExpectedPixelRatio());
    int differing = 0;
    for (int x = 10 * ratio; x < 360 * ratio; ++x) {
        for (int y = 0; y < kRulerHeight * ratio; ++y)
            differing += after.pixel(x, y) != before.pixel(x + 130 * ratio, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(after, before);

    // A follower that stops follows no more; the other still does.
    outlineArea->stopSynchronizing();
    gridV->setValue(10);
    EXPECT_EQ(outlineV->value(), 75);
    outlineV->setValue(50);
    EXPECT_EQ(gridV->value(), 50);
}
