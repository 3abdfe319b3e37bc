// The sequence grid driven as a user drives it: clicks, drags of cells and of their right edges, the
// blade and keys, checked against the tracks, the messages the pane gets, the hover rectangles worked
// out by hand and the pixels shown.

#include "SequenceGridFixture.h"
#include "QBTSequenceTimelineEvent.h"
#include "ZWBatchPrompter.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QStringList entriesOf(const QBTTrackPtr& track)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& entry : track->clipsAndGaps())
        names.append(!entry ? QStringLiteral("gap") : QStringLiteral("%1x%2").arg(entry->name()).arg(entry->durationInClipPoints()));
    return names;
}

std::set<qint64> rows(std::initializer_list<qint64> list)
{
    return std::set<qint64>(list);
}

QColor kindFill()
{
    return QColor::fromRgbF(0.31f, 0.52f, 0.57f, 0.8f);
}

// Inside a filled cell: the fill over the cell's shadow (black, alpha 0.4) over the background.
uint32_t cellColour(const QColor& background = sequenceTestBackground())
{
    return sequenceBlend(kindFill(), QColor::fromRgba(sequenceBlend(QColor(0, 0, 0, 102), background)));
}

} // namespace

TEST(QBTSequenceView, MoveAndResizeByPagesWithTheirDragRecords)
{
    SequenceGrid grid;
    grid.e1->setName(QStringLiteral("E1"));
    grid.e2->setName(QStringLiteral("E2"));
    ASSERT_EQ(entriesOf(grid.track), QStringList({"E1x3", "E2x1"}));

    // E2 starts at page 3 behind the three pages of E1: dragged to page 5 it starts there.
    EditorInput::drag(grid.view, SequenceGrid::at(3, 1), SequenceGrid::at(5, 1), 4);
    EXPECT_EQ(entriesOf(grid.track), QStringList({"E1x3", "gap", "gap", "E2x1"}));
    qint64 start = -1;
    EXPECT_EQ(grid.track->clipInEffectAtSequencePosition(5, &start), grid.e2);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "drag"}));
    const QBTSequenceDragRecord moveRecord = grid.view->lastDragRecord();

    // The cell now covers column 5 and column 3 is empty.
    grid.refresh();
    EXPECT_TRUE(nearARGB(grid.pixel({1.5 + 550.0, 25.5 + 20.0}), cellColour(), 3));
    EXPECT_TRUE(nearARGB(grid.pixel({1.5 + 350.0, 25.5 + 20.0}), sequenceBlend(sequenceTestBackground()), 3));

    // Its right edge dragged one column further: 2 pages, counted from its first page.
    grid.delegate.calls.clear();
    EditorInput::drag(grid.view, SequenceGrid::at(5, 1, 95.0), SequenceGrid::at(6, 1, 60.0), 3);
    EXPECT_EQ(entriesOf(grid.track), QStringList({"E1x3", "gap", "gap", "E2x2"}));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "resize"}));

    // The records put the track back exactly, newest first.
    grid.view->lastDragRecord().apply();
    EXPECT_EQ(entriesOf(grid.track), QStringList({"E1x3", "gap", "gap", "E2x1"}));
    moveRecord.apply();
    EXPECT_EQ(entriesOf(grid.track), QStringList({"E1x3", "E2x1"}));
    EXPECT_EQ(grid.track->clipsAndGaps(), QList<QBTClipBaseElementPtr>({grid.e1, grid.e2}));
}

TEST(QBTSequenceView, MovesIntoAndOutOfLongerElements)
{
    SequenceGrid grid;
    // Page 1 lies inside E1: E2 stays right behind it. Page 0 puts it in front.
    const struct {
        qint64 page;
        QStringList entries;
    } rows[] = {
        {1, {"Tx3", "Tx1"}}, {0, {"Tx1", "Tx3"}}, {6, {"Tx3", "gap", "gap", "gap", "Tx1"}},
    };
    for (const auto& row : rows) {
        EditorInput::drag(grid.view, SequenceGrid::at(3, 1), SequenceGrid::at(row.page, 1), 1);
        EXPECT_EQ(entriesOf(grid.track), row.entries) << row.page;
        grid.view->lastDragRecord().apply();
        ASSERT_EQ(entriesOf(grid.track), QStringList({"Tx3", "Tx1"}));
    }
}

TEST(QBTSequenceView, VerticalDriftEndsTheMoveAfterTellingThePane)
{
    SequenceGrid grid;
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    EditorInput::press(grid.view, SequenceGrid::at(3, 1));
    EditorInput::move(grid.view, SequenceGrid::at(5, 1));
    EditorInput::move(grid.view, SequenceGrid::at(5, 1) + QPointF(0.0, 20.0));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "drag"}));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText,
              QStringLiteral("To reorder layers, drag from the layer's name on the left."));
    EXPECT_EQ(prompter->records().first().alert.buttons, QStringList({"Ok"}));
    // The release after the drift sends nothing more.
    EditorInput::release(grid.view, SequenceGrid::at(5, 2));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "drag"}));
    EXPECT_EQ(entriesOf(grid.track), QStringList({"Tx3", "gap", "gap", "Tx1"}));
}

TEST(QBTSequenceView, ClicksSelectRowsAndColumns)
{
    SequenceGrid grid;
    QBTSequenceView* view = grid.view;

    // A triple click is a double click followed by a single click.
    EditorInput::clicks(view, SequenceGrid::at(1, 1), 3);
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "double", "selection"}));
    EXPECT_EQ(view->selectedRows(), rows({1}));
    EXPECT_EQ(view->selectedColumns(), std::set<qint64>({1}));

    // Shift adds the row and drags nothing; Ctrl adds the row and drags the element of the last
    // selected track.
    grid.delegate.calls.clear();
    EditorInput::drag(view, SequenceGrid::at(2, 2), SequenceGrid::at(4, 2), 2, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRows(), rows({1, 2}));
    EXPECT_EQ(entriesOf(grid.longTrack), QStringList({"Lx8"}));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection"}));
    EditorInput::click(view, SequenceGrid::at(0, 1));
    EditorInput::drag(view, SequenceGrid::at(3, 1), SequenceGrid::at(0, 1), 2, Qt::ControlModifier);
    EXPECT_EQ(view->selectedRows(), rows({1}));
    EXPECT_EQ(entriesOf(grid.track), QStringList({"Tx1", "Tx3"}));

    // A group row: the rows are cleared, the column set, no row selected and nothing dragged.
    grid.delegate.calls.clear();
    EditorInput::drag(view, SequenceGrid::at(4, 0), SequenceGrid::at(6, 0), 2);
    EXPECT_TRUE(view->selectedRows().empty());
    EXPECT_EQ(view->selectedColumns(), std::set<qint64>({4}));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection"}));

    // Outside the pages: only the row selection is cleared, and only without a modifier.
    view->selectRows(rows({2}), false);
    EditorInput::click(view, QPointF(950.0, 37.0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRows(), rows({2}));
    EditorInput::click(view, QPointF(950.0, 37.0));
    EXPECT_TRUE(view->selectedRows().empty());
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection"}));

    // The selection by objects, and the columns as a run.
    view->selectTracks({grid.longTrack, grid.group}, false);
    EXPECT_EQ(view->selectedTracks(), QList<ZWObjectPtr>({grid.group, grid.longTrack}));
    view->setSelectedColumns({2, 5});
    EXPECT_EQ(view->selectedColumns(), std::set<qint64>({2, 3, 4, 5}));
    view->setSelectedColumns({});
    EXPECT_TRUE(view->selectedColumns().empty());
}

TEST(QBTSequenceView, ScreensWithoutRowsOrPagesIgnoreClicks)
{
    SequenceGrid grid;
    // No screen: no rows.
    grid.view->setFragment(nullptr);
    EditorInput::click(grid.view, SequenceGrid::at(1, 1));
    // A screen without tracks has groups but no page.
    auto empty = std::make_shared<QBTSequenceFragment>(QStringLiteral("Empty"));
    grid.view->visibleTracksByGroup().clear();
    grid.view->setFragment(empty);
    ASSERT_LT(empty->durationInFrames(), 1);
    EditorInput::click(grid.view, SequenceGrid::at(0, 0));
    EXPECT_TRUE(grid.delegate.calls.isEmpty());
    EXPECT_TRUE(grid.view->selectedColumns().empty());
}

TEST(QBTSequenceView, RightEdgeResizes)
{
    SequenceGrid grid;
    // Dragged left of the element's first page it keeps one page, and the release tells nothing.
    EditorInput::drag(grid.view, SequenceGrid::at(3, 1, 95.0), SequenceGrid::at(1, 1), 3);
    EditorInput::drag(grid.view, SequenceGrid::at(3, 1, 95.0), QPointF(-20.0, 37.0), 2);
    EXPECT_EQ(entriesOf(grid.track), QStringList({"Tx3", "Tx1"}));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "selection"}));

    // Past the last column: a page more, the grid wider by a column and 10 points, and the pane told
    // the last page the element covers.
    grid.delegate.calls.clear();
    const int width = grid.view->width();
    EditorInput::press(grid.view, SequenceGrid::at(3, 1, 95.0));
    EditorInput::move(grid.view, QPointF(880.0, 37.0));
    EXPECT_EQ(grid.view->width(), width + 110);
    EditorInput::release(grid.view, QPointF(880.0, 37.0));
    EXPECT_EQ(entriesOf(grid.track), QStringList({"Tx3", "Tx2"}));
    EXPECT_EQ(grid.delegate.calls, QStringList({"selection", "extended 1 4", "resize"}));
}

TEST(QBTSequenceView, BladeCutsAtTheHoveredBoundary)
{
    SequenceGrid grid;
    grid.view->setToolID(QStringLiteral("blade"));
    const struct {
        QPointF hover;
        QPointF press;
        qint64 bladeHoverX;
        const char* call; // nullptr: nothing
    } rows[] = {
        {SequenceGrid::at(1, 1, 95.0), SequenceGrid::at(1, 1, 95.0), 2, "blade 1 2"},
        {SequenceGrid::at(1, 1, 5.0), SequenceGrid::at(1, 1, 5.0), 1, "blade 1 1"},
        {SequenceGrid::at(1, 1, 50.0), SequenceGrid::at(1, 1, 50.0), VivuNotFound, nullptr},
        // No element under the pointer (a gap of track T) …
        {SequenceGrid::at(5, 1, 5.0), SequenceGrid::at(5, 1, 5.0), VivuNotFound, nullptr},
        // … or a row without cells.
        {SequenceGrid::at(1, 3, 95.0), SequenceGrid::at(1, 3, 95.0), VivuNotFound, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call ? row.call : "nothing");
        grid.delegate.calls.clear();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(grid.view, &leave);
        EditorInput::move(grid.view, row.hover);
        EXPECT_EQ(grid.view->bladeHoverX(), row.bladeHoverX);
        EditorInput::press(grid.view, row.press);
        EditorInput::release(grid.view, row.press);
        EXPECT_EQ(grid.delegate.calls, row.call ? QStringList({row.call}) : QStringList());
    }
    EXPECT_EQ(entriesOf(grid.track), QStringList({"Tx3", "Tx1"}));
}

TEST(QBTSequenceView, ArrowsNudgeOnlyFromOutsideAndDeleteGoesToThePane)
{
    SequenceGrid grid;
    QSignalSpy deletes(grid.view, &QBTSequenceView::deleteCommand);
    EditorInput::move(grid.view, SequenceGrid::at(1, 1));
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        EditorInput::keyClick(grid.view, key);
    EXPECT_TRUE(grid.delegate.calls.isEmpty());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid.view, &leave);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_A})
        EditorInput::keyClick(grid.view, key);
    EXPECT_EQ(grid.delegate.calls, QStringList({"nudge -1 0", "nudge 1 0", "nudge 0 1", "nudge 0 -1"}));
    EditorInput::keyClick(grid.view, Qt::Key_Delete);
    EditorInput::keyClick(grid.view, Qt::Key_Backspace);
    EXPECT_EQ(deletes.count(), 2);
}

TEST(QBTSequenceView, HoverRectanglesFollowTheColumns)
{
    SequenceGrid grid;
    // Page 1 carries a label wider than a column: E1 (pages 0-2) widens by the difference.
    const QString wide = QStringLiteral("A label far wider than one column of the grid");
    auto marker = std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventLabelledMarker, wide, 1);
    grid.screen->_setTimelineEvents({{1, {marker}}});
    grid.refresh();
    const double w1 = grid.view->timelineLayoutManager()->getFrameWidthAtTimelineXPosition(150.0);
    ASSERT_GT(w1, 100.0);

    const auto& rects = grid.view->hoverRects();
    // Row 1: E1 and its edge, E2 and its edge; row 2: L over 8 pages and its edge.
    ASSERT_EQ(rects.size(), 6u);
    const double e1w = 200.0 + w1;
    const std::pair<QRectF, bool> expected[] = {
        {QRectF(1.5, 25.5, e1w, 24.0), false},
        {QRectF(1.5 + e1w - 9.0, 26.5, 8.0, 22.0), true},
        {QRectF(1.5 + e1w, 25.5, 100.0, 24.0), false},
        {QRectF(1.5 + e1w + 91.0, 26.5, 8.0, 22.0), true},
        {QRectF(1.5, 50.5, 700.0 + w1, 24.0), false},
        {QRectF(1.5 + 700.0 + w1 - 9.0, 51.5, 8.0, 22.0), true},
    };
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].rect, expected[i].first) << i;
        EXPECT_EQ(rects[i].rightEdge, expected[i].second) << i;
    }
    EXPECT_EQ(rects[0].clip, grid.e1);
    EXPECT_EQ(rects[2].clip, grid.e2);

    // The blade has no edge zones; collapsing the group leaves no cells.
    grid.view->setToolID(QStringLiteral("blade"));
    EXPECT_EQ(grid.view->hoverRects().size(), 3u);
    grid.view->setExpandedGroups({});
    EXPECT_TRUE(grid.view->hoverRects().empty());
}

TEST(QBTSequenceView, Pixels)
{
    SequenceGrid grid;
    const QColor background = sequenceTestBackground();
    // The current page's column is tinted from the left margin (2) + 1 on, over every row.
    grid.view->timelineLayoutManager()->setEditingCursorFrameIndex(5);
    grid.refresh();
    const QColor tint = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.25f);
    const QColor tinted = QColor::fromRgba(sequenceBlend(tint));
    EXPECT_TRUE(nearARGB(grid.pixel({503.5, 12.0}), sequenceBlend(tint), 3));
    EXPECT_TRUE(nearARGB(grid.pixel({600.0, 12.0}), sequenceBlend(tint), 3));
    EXPECT_TRUE(nearARGB(grid.pixel({502.0, 12.0}), sequenceBlend(background), 3));
    EXPECT_TRUE(nearARGB(grid.pixel({603.0, 12.0}), sequenceBlend(background), 3));
    EXPECT_TRUE(nearARGB(grid.pixel({550.0, 37.0}), tinted.rgba(), 3)); // a gap of T
    EXPECT_TRUE(nearARGB(grid.pixel({550.0, 70.0}), cellColour(tinted), 3)); // L's cell

    // A non-visual element's cell is not filled unless it is selected.
    auto* e2 = dynamic_cast<SequenceTestClip*>(grid.e2.get());
    ASSERT_TRUE(e2);
    e2->nonVisual = true;
    grid.refresh();
    const QPointF inside(1.5 + 300.0 + 60.0, 25.5 + 20.0);
    EXPECT_TRUE(nearARGB(grid.pixel(inside), sequenceBlend(background), 3));
    EditorInput::click(grid.view, SequenceGrid::at(3, 1));
    EditorSettle();
    EXPECT_TRUE(nearARGB(grid.pixel(inside), grid.view->palette().color(QPalette::Active, QPalette::Highlight).rgba(), 3));
}

TEST(QBTSequenceView, ThumbnailsAreLetterboxedPillarboxedOrCropped)
{
    // Three bands, red | green | blue, across the image.
    const auto bands = [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < w; ++x) {
            const QColor c = x < w / 3 ? Qt::red : x < 2 * w / 3 ? Qt::green : Qt::blue;
            for (int y = 0; y < h; ++y)
                image.setPixelColor(x, y, c);
        }
        return image;
    };
    const auto solid = [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        return image;
    };
    const QColor fill = kindFill();
    const struct {
        const char* what;
        QImage image;
        double frameWidth;
        QList<std::pair<QPointF, QColor>> samples; // offsets from the cell's top left corner
    } cases[] = {
        // Cell 100 x 24, box (7, 4, 86, 16): a 10:1 image is 8.6 high, centred (7.7 … 16.3).
        {"letterbox", bands(300, 30), 100.0, {{{50.0, 12.0}, Qt::green}, {{50.0, 5.5}, fill}, {{50.0, 18.5}, fill}}},
        // A 1:10 image is 1.6 wide, centred (49.2 … 50.8).
        {"pillarbox", solid(30, 300), 100.0, {{{50.0, 12.0}, Qt::green}, {{46.0, 12.0}, fill}, {{54.0, 12.0}, fill}}},
        // Cell 60 x 24, box (7, 4, 46, 16) of aspect 2.875: a 4.5:1 image is cropped to its middle (image
        // x 81.25 … 368.75), where the green band covers the box from 18 to 42 (stretched whole, the
        // image would be red at 20 and blue at 40).
        {"crop", bands(450, 100), 60.0, {{{20.0, 12.0}, Qt::green}, {{40.0, 12.0}, Qt::green}, {{10.0, 12.0}, Qt::red}}},
        // A square image is drawn into a 16 x 16 box in the middle.
        {"square", bands(30, 30), 100.0, {{{45.0, 12.0}, Qt::red}, {{55.0, 12.0}, Qt::blue}, {{40.0, 12.0}, fill}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceGrid grid(QSize(1000, 150), c.frameWidth);
        dynamic_cast<SequenceTestClip&>(*grid.e2).thumbnail = c.image;
        grid.refresh();
        const QPointF cell(1.5 + 3.0 * c.frameWidth, 25.5);
        for (const auto& [offset, colour] : c.samples) {
            const uint32_t expected = colour == fill ? cellColour() : colour.rgba();
            const uint32_t actual = grid.pixel(cell + offset);
            EXPECT_TRUE(nearARGB(actual, expected, 6)) << offset.x() << "," << offset.y() << ": "
                                                      << describeARGB(actual).toStdString();
        }
    }
}
