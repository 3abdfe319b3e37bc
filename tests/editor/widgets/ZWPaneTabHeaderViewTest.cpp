/*
 * Tests the pane tab header as a user sees it: a fixture hosts a 300-point-wide header with three
 * titled tabs and records every selection the header reports to its delegate. Hit-testing and tab
 * rectangles are checked first. Then press, drag and release sequences are checked against the
 * selected index, the delegate's record and the pressed-tab mark. Finally rendered pixels are
 * checked for fills, title placement and clipping. Each table row builds a fresh fixture, so
 * selections and delegate records never carry over from one row to the next.
 */
#include "WidgetKitTestSupport.h"
#include "ZWPaneTabHeaderView.h"
#include "ZWPaneTabHeaderViewDelegate.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// Stores the header's selected index at the moment of each notification, so a test can check both
// how many times the delegate was told and with which value.
class RecordingDelegate : public ZWPaneTabHeaderViewDelegate {
public:
    void paneTabHeaderHasNewSelection(ZWPaneTabHeaderView* header) override
    {
        selections.append(header->selectedTabIndex());
    }
    QList<qint64> selections;
};

// A header 300 × `height` with three tabs, in a window wider than it (so that the mouse can leave it).
struct TabHeaderFixture {
    // Members are built in declaration order (delegate, header, host), not in initializer order,
    // so the delegate exists before the header is given a pointer to it. The extra 60 points of
    // window width put x 320 and 330 outside the header.
    explicit TabHeaderFixture(int height = 21)
        : header(new ZWPaneTabHeaderView), host(header, QSize(300, height), QSize(360, height + 20), Qt::white)
    {
        header->setTabTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        header->setDelegate(&delegate);
    }
    // Declared first so it is destroyed last, after the host window that holds the header.
    RecordingDelegate delegate;
    ZWPaneTabHeaderView* header;
    HostWindow host;
};

} // namespace

TEST(ZWPaneTabHeaderViewTest, TabsSpanEqualThirdsOfTheWidth)
{
    TabHeaderFixture f;
    const struct {
        double x;
        qint64 tab;
    } rows[] = {{0, 0}, {99.9, 0}, {100, 1}, {199.5, 1}, {200, 2}, {299.9, 2}, {300, VivuNotFound}, {-1, VivuNotFound}};
    for (const auto& row : rows)
        EXPECT_EQ(f.header->tabAtX(row.x), row.tab) << "x = " << row.x;
    // Tab 1 starts at x 100 and spans the fixture's default height of 21.
    EXPECT_EQ(f.header->tabRect(1), QRectF(100, 0, 100, 21));
}

TEST(ZWPaneTabHeaderViewTest, ReleasingOnAnotherTabSelectsItAndTellsTheDelegateOnce)
{
    // Selection follows the tab under the release, not the press. Releasing beyond the header
    // selects VivuNotFound, and ending on the tab that was already selected tells the delegate
    // nothing.
    const struct {
        const char* what;
        qint64 selectedBefore;
        double pressX;
        QList<double> dragXs;
        double releaseX;
        qint64 selectedAfter;
        QList<qint64> told;
    } rows[] = {
        {"click on the second tab", 0, 100, {}, 100, 1, {1}},
        {"press on a tab, release beyond the header", 0, 50, {}, 320, VivuNotFound, {VivuNotFound}},
        {"click on the selected tab", 1, 150, {}, 150, 1, {}},
        {"press on the selected tab, drag to the third", 1, 150, {180, 250}, 250, 2, {2}},
        {"press on another tab, drag back to the selected one", 0, 250, {120, 20}, 20, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh fixture per row, so the previous row's selection and recorded notifications
        // don't leak in.
        TabHeaderFixture f;
        // Setting the selection directly must not notify the delegate, since the told lists hold
        // only what the gesture produced.
        f.header->setSelectedTabIndex(row.selectedBefore);
        press(f.header, QPointF(row.pressX, 10));
        for (double x : row.dragXs)
            drag(f.header, QPointF(x, 10));
        release(f.header, QPointF(row.releaseX, 10));
        EXPECT_EQ(f.header->selectedTabIndex(), row.selectedAfter);
        EXPECT_EQ(f.delegate.selections, row.told);
        // After any release, whatever the path, no tab stays marked as pressed.
        EXPECT_EQ(f.header->clickedTab(), VivuNotFound);
    }
}

TEST(ZWPaneTabHeaderViewTest, PressAndDragMarkTheTabUnderTheMouse)
{
    TabHeaderFixture f;
    // The mark follows the pointer during a drag and clears once the pointer is outside the
    // header, while the delegate hears nothing before release.
    press(f.header, QPointF(150, 10));
    EXPECT_EQ(f.header->clickedTab(), 1);
    drag(f.header, QPointF(250, 10));
    EXPECT_EQ(f.header->clickedTab(), 2);
    drag(f.header, QPointF(330, 10));
    EXPECT_EQ(f.header->clickedTab(), VivuNotFound);
    EXPECT_TRUE(f.delegate.selections.isEmpty());
    // Ends the gesture at the same outside point as the last drag.
    release(f.header, QPointF(330, 10));
}

TEST(ZWPaneTabHeaderViewTest, UnselectedTabsShowTheBackgroundAndThePressedTabThePressedFill)
{
    // Samples away from the titles (and their glow) and from the dividers; the window is white.
    TabHeaderFixture f;
    // The pressed fill is translucent, so it is expected composited over what lies beneath: grey
    // for an unselected tab, the white window for the selected one.
    const QColor pressed = ZWRGBColor(0, 0.08, 0.2, 0.3);
    const QColor background = ZWGreyColor(0.5);
    expectSamples(grabShown(f.header), {{"selected tab: nothing drawn", {85, 10}, over({Qt::white})},
                                        {"second tab: background", {185, 10}, over({background})},
                                        {"third tab: background", {290, 10}, over({background})}});
    press(f.header, QPointF(290, 10));
    expectSamples(grabShown(f.header), {{"selected tab", {85, 10}, over({Qt::white})},
                                        {"second tab", {185, 10}, over({background})},
                                        {"pressed third tab", {290, 10}, over({background, pressed})}});
    // Releasing on the third tab selects it, so the next press tests the pressed fill over a
    // selected tab.
    release(f.header, QPointF(290, 10));
    press(f.header, QPointF(290, 10)); // now the selected tab
    expectSamples(grabShown(f.header), {{"pressed selected tab", {290, 10}, over({Qt::white, pressed})},
                                        {"first tab, unselected now", {85, 10}, over({background})}});
    release(f.header, QPointF(290, 10));

    // A new background colour must show in the next grab of the unselected tabs.
    f.header->setBackgroundColor(Qt::red);
    expectSamples(grabShown(f.header), {{"second tab: new background", {185, 10}, over({Qt::red})}});
}

TEST(ZWPaneTabHeaderViewTest, TitlesAreInsetByHalfTheHeightBeyond17PointsAndMovedOneDown)
{
    // Round((height − 17) / 2) from the top and bottom, then 1 point down and 8 right: the second
    // tab's title line starts at (108, inset + 1). White pixels are the title's (the tab is grey 0.5,
    // the shadows are black); they show exactly where the same text drawn plainly there shows,
    // and inside the inset rows.
    const struct {
        int height;
        int inset;
    } rows[] = {{21, 2}, {27, 5}, {20, 2}};
    // Font and title match the second tab's drawing, so the reference rendering gives comparable
    // pixel bounds.
    const QFont font = ZWSystemFontOfSize(11.2, QFont::DemiBold);
    const QString title = QStringLiteral("Two");
    const auto isWhite = [](uint32_t argb) { return qRed(argb) > 200 && qBlue(argb) > 200; };
    const double ratio = pixelRatio();
    // Worked insets: height 27 gives (27 − 17) / 2 = 5, height 21 gives 2, and height 20 gives
    // 1.5, which rounds to 2.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.height);
        TabHeaderFixture f(row.height);
        // The second tab's pixels (the first, selected, is the white window).
        const QRect tab(int(100 * ratio), 0, int(100 * ratio), int(row.height * ratio));
        // Bounds of the white title pixels in the crop, shifted back into whole-header coordinates
        // so they compare with the reference.
        const QRect shown = pixelsWhere(grabShown(f.header).copy(tab), isWhite).translated(tab.topLeft());
        const QRect expected = referenceTextPixels(title, font, Qt::white, QPointF(108, row.inset + 1),
                                                   QSize(300, row.height), ZWGreyColor(0.5), isWhite);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(shown.left(), expected.left());
        EXPECT_EQ(shown.top(), expected.top());
        EXPECT_EQ(shown.bottom(), expected.bottom());
        // The text stays inside the inset rows, with one extra row allowed at the bottom for the
        // 1-point downward shift.
        EXPECT_GE(shown.top(), row.inset * ratio);
        EXPECT_LT(shown.bottom(), (row.height - row.inset + 1) * ratio);
    }
}

TEST(ZWPaneTabHeaderViewTest, LongTitlesStayInsideTheirTitleRectangle)
{
    // The title rectangle of the second tab ends 3 points before the tab does (8 in, 11 narrower).
    TabHeaderFixture f;
    // Only the middle title is too long; the short neighbours are set so that the measured areas
    // see only the clipped title.
    f.header->setTabTitles({QStringLiteral("A"), QStringLiteral("A title far too long for a tab of one hundred points"),
                            QStringLiteral("C")});
    const QImage grab = grabShown(f.header);
    const double ratio = pixelRatio();
    const auto isWhite = [](uint32_t argb) { return qRed(argb) > 200 && qBlue(argb) > 200; };
    const QRect title = pixelsWhere(grab.copy(QRect(int(100 * ratio), 0, int(100 * ratio), grab.height())), isWhite);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_LE((title.right() + 1) / ratio, 97 + 1.0); // tab-relative: 8 + (100 − 11), and a pixel of smoothing
    // From 3 points before the second tab's end to 8 points into the third tab, where the next
    // title begins, no title pixels may appear.
    EXPECT_TRUE(pixelsWhere(grab.copy(QRect(int(197 * ratio), 0, int(11 * ratio), grab.height())), isWhite).isEmpty());
}
