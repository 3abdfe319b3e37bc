/*
 * Tests the segmented control built by a helper with three segments labelled S0 to S2, each 40
 * wide, with tags 10 to 12. A table-driven test clicks two segments under each tracking mode and
 * compares the selection flags, selectedSegment and the action count. Other tests cover a disabled
 * segment and a click past the segments, the painted colour of a selected segment, and a segment
 * menu that opens at its indicator without selecting anything. The last test also checks the
 * mini-size metrics.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "ZWSegmentedControl.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Tag is 10 plus the segment index, so segment 1 reports tag 11.
ZWSegmentedControl* threeSegments()
{
    auto* control = new ZWSegmentedControl;
    control->setSegmentCount(3);
    for (int i = 0; i < 3; ++i) {
        control->setLabel(QStringLiteral("S%1").arg(i), i);
        control->setWidth(40, i);
        control->setTag(10 + i, i);
    }
    return control;
}

// Returns the segment's centre in control coordinates, taken from the control's own segmentRect.
QPointF centreOf(ZWSegmentedControl* control, int segment)
{
    return control->segmentRect(segment).center();
}

} // namespace

TEST(ZWSegmentedControlTest, ClicksSelectAsTheTrackingModeSays)
{
    // Each row gives the mode, the two segments clicked, the expected flag of every segment and
    // the expected selectedSegment afterwards.
    const struct {
        const char* name;
        ZWSegmentedControl::TrackingMode mode;
        int firstClick, secondClick;
        QList<bool> selected;
        int selectedSegment;
    } cases[] = {
        {"select one", ZWSegmentedControl::SelectOne, 0, 2, {false, false, true}, 2},
        {"select one, same segment", ZWSegmentedControl::SelectOne, 1, 1, {false, true, false}, 1},
        {"select any", ZWSegmentedControl::SelectAny, 0, 2, {true, false, true}, 2},
        {"select any, same segment", ZWSegmentedControl::SelectAny, 1, 1, {false, false, false}, -1},
        {"momentary", ZWSegmentedControl::Momentary, 0, 2, {false, false, false}, 2},
    };
    // In SelectOne, clicking 0 then 2 leaves only 2 selected. In SelectAny, clicking 1 twice
    // toggles it on and off, leaving nothing selected and selectedSegment at -1. Momentary keeps
    // no flags yet still reports the last clicked segment, 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZWSegmentedControl* control = threeSegments();
        control->setTrackingMode(c.mode);
        // A fresh control, window and spy per row keep one row's selection and signal count out of
        // the next.
        EditorTestWindow window(control, QSize(120, 22));
        QSignalSpy actions(control, &ZWSegmentedControl::action);
        EditorUser::clickSegment(control, c.firstClick);
        EditorUser::clickSegment(control, c.secondClick);
        QList<bool> selected;
        for (int i = 0; i < 3; ++i)
            selected.append(control->isSelectedForSegment(i));
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(control->selectedSegment(), c.selectedSegment);
        // Each click emits action once in every mode, including a click that toggles a segment
        // off.
        EXPECT_EQ(actions.count(), 2);
    }
}

TEST(ZWSegmentedControlTest, ADisabledSegmentTakesNoClick)
{
    ZWSegmentedControl* control = threeSegments();
    EditorTestWindow window(control, QSize(140, 22));
    control->setSelectedSegment(0);
    control->setEnabled(false, 1);
    QSignalSpy actions(control, &ZWSegmentedControl::action);
    EditorUser::clickSegment(control, 1);
    // The click on the disabled segment leaves segment 0 selected and emits nothing, while its tag
    // still reads 11.
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(control->tagForSegment(1), 11);
    EditorInput::click(control, QPointF(130, 10)); // beyond the segments
    EXPECT_EQ(control->selectedSegment(), 0);
    // Passing -1 clears the selection.
    control->setSelectedSegment(-1);
    EXPECT_EQ(control->selectedSegment(), -1);
}

TEST(ZWSegmentedControlTest, SelectedSegmentShowsLit)
{
    ZWSegmentedControl* control = threeSegments();
    EditorTestWindow window(control, QSize(120, 22));
    control->setInterfaceTint(2);
    control->setSelectedSegment(2);
    EditorSettle();
    const QImage grab = EditorGrab(control);
    const double ratio = EditorExpectedPixelRatio();
    // Sample points are logical points scaled by the device pixel ratio, with x 84 expected inside
    // the selected segment 2 and x 44 inside unselected segment 1.
    const uint32_t lit = EditorGrabPixel(grab, (QPointF(84, 4) * ratio).toPoint());
    const uint32_t unlit = EditorGrabPixel(grab, (QPointF(44, 4) * ratio).toPoint());
    EXPECT_TRUE(nearARGB(lit, qRgba(64, 128, 242, 255))) << describeARGB(lit).toStdString();
    EXPECT_TRUE(nearARGB(unlit, qRgba(247, 247, 247, 255))) << describeARGB(unlit).toStdString();
}

TEST(ZWSegmentedControlTest, ASegmentsMenuOpensAtItsIndicator)
{
    ZWSegmentedControl* control = threeSegments();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    control->setMenu(&menu, 1);
    EditorTestWindow window(control, QSize(140, 22));
    const QRectF indicator = control->menuIndicatorRect(1);
    EXPECT_TRUE(control->segmentRect(1).contains(indicator));
    EditorInput::press(control, centreOf(control, 1));
    EditorSettle();
    EXPECT_TRUE(menu.isVisible());
    // The menu opens on press, at the global position of the indicator's bottom-left corner.
    EXPECT_EQ(menu.pos(), control->mapToGlobal(indicator.bottomLeft().toPoint()));
    menu.hide();
    EditorInput::release(control, centreOf(control, 1));
    EXPECT_EQ(control->selectedSegment(), -1) << "the menu's segment does not select";

    // Mini size gives a 9-point font and a height hint of 15, and a font size set afterwards
    // replaces that default.
    control->setControlSize(ZWSegmentedControl::MiniSize);
    EXPECT_EQ(control->fontPointSize(), 9.0);
    EXPECT_EQ(control->sizeHint().height(), 15);
    control->setFontPointSize(10);
    EXPECT_EQ(control->fontPointSize(), 10.0);
}
