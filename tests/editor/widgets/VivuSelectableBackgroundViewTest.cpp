/*
 * Tests VivuSelectableBackgroundView's mouse selection, its delegate callback, its selected fill
 * and when it repaints. RecordingDelegate logs the view's selection state at each callback, and
 * PaintCounter counts the paint events that reach the view through an event filter. ViewFixture
 * hosts the view at 100 × 40 in a 200 × 60 window, so drags can leave the view while staying in
 * the window.
 */
#include "VivuSelectableBackgroundView.h"
#include "VivuSelectableBackgroundViewDelegate.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <QApplication>
#include <QPaintEvent>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

class RecordingDelegate : public VivuSelectableBackgroundViewDelegate {
public:
    void selectableBackgroundViewSelectionDidChange(VivuSelectableBackgroundView* view) override
    {
        // Records the view's state at the moment of the callback, not the number of calls, so a
        // test can check both the count and the value told.
        told.append(view->isSelected());
    }
    QList<bool> told; // whether the view was selected, at each call
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each paint event go on to the view, so counting does not change
        // what is drawn.
        return false;
    }
};

// A view 100 × 40 in a wider window, so that the mouse can leave it.
struct ViewFixture {
    // Members are built in declaration order: the delegate first, then the view, then the host,
    // which takes ownership of the view. Destruction runs in reverse, so the host deletes the view
    // while the delegate still exists.
    ViewFixture() : view(new VivuSelectableBackgroundView), host(view, QSize(100, 40), QSize(200, 60))
    {
        view->setDelegate(&delegate);
    }
    RecordingDelegate delegate;
    VivuSelectableBackgroundView* view;
    HostWindow host;
};

} // namespace

TEST(VivuSelectableBackgroundViewTest, ClickInsideSelectsAndTellsOnceReleaseOutsideChangesNothingMore)
{
    // Points are in the view's coordinates. Since the view is 100 wide, x = 100 is already outside
    // it. Each row gives whether the view is selected after its last drag and after the release,
    // and the delegate's log.
    const struct {
        const char* what;
        QList<QPointF> drags;
        QPointF release;
        bool selectedDuringLastDrag;
        bool selectedAfter;
        QList<bool> told;
    } rows[] = {
        {"press and release inside", {}, {50, 20}, true, true, {true}},
        {"dragged out, released outside", {{150, 20}}, {150, 20}, false, false, {}},
        {"dragged out past the right edge only", {{100, 20}}, {100, 20}, false, false, {}},
        {"dragged out and back in, released inside", {{150, 20}, {60, 30}}, {60, 30}, true, true, {true}},
        {"dragged out and back in, released outside", {{150, 20}, {60, 30}, {60, 50}}, {60, 50}, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ViewFixture f;
        // Every row starts with a press at the view's centre, which selects at once.
        press(f.view, QPointF(50, 20));
        EXPECT_TRUE(f.view->isSelected()) << "a press selects";
        for (const QPointF& point : row.drags)
            drag(f.view, point);
        EXPECT_EQ(f.view->isSelected(), row.selectedDuringLastDrag);
        release(f.view, row.release);
        EXPECT_EQ(f.view->isSelected(), row.selectedAfter);
        // The delegate is told only when a release inside leaves the view selected, and then once
        // with true. The selection made by the press itself and any release outside leave the log
        // empty.
        EXPECT_EQ(f.delegate.told, row.told);
    }
}

TEST(VivuSelectableBackgroundViewTest, SelectedFillIsTheHighlightColourAtSeventyPercent)
{
    // The palette is changed only while the fixture is built and is restored straight after. The
    // view keeps the highlight it picked up when it was made, and later tests see the application
    // palette unchanged.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Highlight, QColor(0, 200, 0));
    QApplication::setPalette(palette);
    ViewFixture f; // made with that palette
    QApplication::setPalette(saved);

    expectSamples(grabShown(f.view), {{"unselected", {50, 20}, over({Qt::white})}});
    f.view->setSelected(true);
    // The highlight (0, 200, 0) at alpha 0.7 over the host's white. Traced through over, this
    // gives green 216 and red and blue 77.
    expectSamples(grabShown(f.view), {{"selected", {50, 20}, over({Qt::white, ZWRGBColor(0, 200 / 255.0, 0, 0.7)})}});
}

TEST(VivuSelectableBackgroundViewTest, SetSelectedRepaintsOnlyOnAChange)
{
    ViewFixture f;
    PaintCounter counter;
    // The filter is installed after the fixture has settled, so the view's first paints are not
    // counted.
    f.view->installEventFilter(&counter);
    // The view starts unselected, so setting false is no change and must cause no paint. Setting
    // true causes one paint, and setting true again causes none.
    f.view->setSelected(false);
    settle();
    EXPECT_EQ(counter.paints, 0);
    f.view->setSelected(true);
    settle();
    EXPECT_EQ(counter.paints, 1);
    f.view->setSelected(true);
    settle();
    EXPECT_EQ(counter.paints, 1);
}
