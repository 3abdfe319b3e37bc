/*
 * Tests the slider-and-picker list of an effect panel: how it is built, how it shows a node's
 * values, how user edits reach its delegate, and how it handles keyframe marks and out-of-range
 * indexes. Each test starts from a fresh list whose delegate is a recorder, shown in its own
 * window. Assertions read the list's controls directly and compare the recorder's strings, in the
 * order they arrived. Calls made from code, such as showing values, are expected to leave the
 * recorder empty. Only user input and button clicks add to it.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "VivuSlidersListController.h"
#include "VivuSlidersListControllerDelegate.h"
#include "VivuTorvixFilterNode.h"
#include "ZWGColorPickerController.h"
#include "ZWGDetailedViewController.h"
#include "ZWGSliderAndFieldController.h"
#include "ZWLog.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"
#include "ZWXRenderContext.h"

#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// The effect panel as the list sees it: it writes down every call.
class RecordingListDelegate : public VivuSlidersListControllerDelegate {
public:
    // One string per delegate call, in arrival order, so tests can compare whole sequences with a
    // single QStringList equality.
    QStringList calls;
    void valueDidChangeInListController(VivuSlidersListController*, ZWGCommonUIController* subitem) override
    {
        // The slider is named by its title, for example "value Slider 2", not by the user's label,
        // so a renamed slider is still recorded under its standard name.
        calls << QStringLiteral("value %1").arg(subitem->title());
    }
    void labelDidChangeInListController(VivuSlidersListController*, ZWGCommonUIController* subitem) override
    {
        // Holds both the fixed title and the new label, for example "label Slider 3: Glow".
        calls << QStringLiteral("label %1: %2").arg(subitem->title(), subitem->label());
    }
    void listControllerShowKeyframeEditor(VivuSlidersListController*, bool show, const QString& name) override
    {
        // The bool goes through QString::arg as a number, so showing the editor records "1", as in
        // "curve Slider 1 1".
        calls << QStringLiteral("curve %1 %2").arg(name).arg(show);
    }
    void toggleKeyframeInListController(VivuSlidersListController*, const QString& name) override
    {
        calls << QStringLiteral("key %1").arg(name);
    }
};

// The list is a plain member built with the fixture, so each test sees a freshly constructed list
// with its default values.
class VivuSlidersListControllerTest : public ::testing::Test {
protected:
    // The test look is applied once for the whole suite, before any fixture builds its list.
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        // The delegate is attached before the view is shown, so no call made while the window
        // settles can go unrecorded.
        list.setDelegate(&recorder);
        // The window takes the list's own size, so the 300-point width checked below comes from
        // the list and not from the window.
        window = std::make_unique<EditorTestWindow>(list.nativeView(), list.nativeView()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        // The window holding the list's view is destroyed first, while the list and the recorder
        // still exist.
        window.reset();
    }

    RecordingListDelegate recorder;
    VivuSlidersListController list;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Built: eight sliders titled by the standard slider names (the first at 0.5), each with its curve and
// keyframe buttons by tag, then four pickers, the first cyan; 300 points wide.
TEST_F(VivuSlidersListControllerTest, TheListHoldsEightSlidersWithTheirButtonsAndFourPickers)
{
    EXPECT_EQ(list.nativeView()->width(), 300);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ZWGSliderAndFieldController* slider = list.sliderControl(i);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->title(), QStringLiteral("Slider %1").arg(i + 1));
        // Exact comparison is fine here: 0.5 and 0.0 are the built defaults, not computed values.
        EXPECT_EQ(slider->doubleValue(), i == 0 ? 0.5 : 0.0);
        EXPECT_TRUE(slider->isLabelEditable());
        ASSERT_TRUE(list.curveButton(i));
        ASSERT_TRUE(list.keyframeButton(i));
        // Curve buttons are tagged from 631100 and keyframe buttons from 632100, plus the slider
        // index. Slider 3, for example, has tags 631103 and 632103.
        EXPECT_EQ(ZWViewTag(list.curveButton(i)), 631100 + i);
        EXPECT_EQ(ZWViewTag(list.keyframeButton(i)), 632100 + i);
        EXPECT_TRUE(list.keyframeButton(i)->isVisible());
    }
    for (int i = 0; i < 4; ++i) {
        ZWGColorPickerController* picker = list.colorPickerEntry(i);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->label(), QStringLiteral("Color Picker %1").arg(i + 1));
        const ZWGColorPickerController::RGBA expected = i == 0 ? ZWGColorPickerController::RGBA{0, 1, 1, 1}
                                                               : ZWGColorPickerController::RGBA{1, 1, 1, 1};
        EXPECT_EQ(picker->rgbaValue(), expected) << i;
    }
    // One past the last slider or picker gives no entry rather than an error.
    EXPECT_FALSE(list.sliderEntry(8));
    EXPECT_FALSE(list.colorPickerEntry(4));
}

// A node's values, names and colours; no node: zeros everywhere and empty labels.
TEST_F(VivuSlidersListControllerTest, ANodeIsShownAndNoNodeShowsZeros)
{
    VivuTorvixFilterNode node(QStringLiteral("filter"));
    // Only slider index 2 gets a value and a name of its own. The other sliders keep whatever the
    // node's render context holds.
    node.setDoubleValueForSliderAtIndex(0.75, 2);
    node.setCustomNameForSliderAtIndex(QStringLiteral("Glow"), 2);
    // Colour parameter 1 of the render context feeds picker index 1. Picker 0 then has nothing
    // from the node and shows all zeros, not the built list's cyan.
    node.zwxRenderContext()->setRGBAValue({0.2, 0.4, 0.6, 1}, ZWXStandardParamName(kZWXStandardParamKind_Color, 1));
    list.takeValuesFromNode(&node);
    EXPECT_EQ(list.sliderControl(2)->doubleValue(), 0.75);
    EXPECT_EQ(list.sliderControl(0)->doubleValue(), 0.5) << "the node's default context";
    EXPECT_EQ(list.sliderControl(2)->label(), QStringLiteral("Glow"));
    EXPECT_EQ(list.sliderControl(2)->labelField()->text(), QStringLiteral("Glow"));
    // A slider without a custom name has an empty label, and its standard title appears only as
    // the field's placeholder.
    EXPECT_EQ(list.sliderControl(3)->label(), QString()) << "a slider without a name of its own";
    EXPECT_EQ(list.sliderControl(3)->labelField()->placeholderText(), QStringLiteral("Slider 4"));
    EXPECT_EQ(list.colorPickerEntry(1)->rgbaValue(), (ZWGColorPickerController::RGBA{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(list.colorPickerEntry(0)->rgbaValue(), (ZWGColorPickerController::RGBA{0, 0, 0, 0}));

    // A null node resets every slider and picker to zero. The built defaults (0.5 and cyan) are
    // not restored.
    list.takeValuesFromNode(nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.sliderControl(i)->doubleValue(), 0.0) << i;
        EXPECT_EQ(list.sliderControl(i)->label(), QString()) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.colorPickerEntry(i)->rgbaValue(), (ZWGColorPickerController::RGBA{0, 0, 0, 0})) << i;
    EXPECT_TRUE(recorder.calls.isEmpty()) << "showing values tells nobody";
}

// The user's slider drags, typed values, label edits and button clicks reach the delegate by name.
TEST_F(VivuSlidersListControllerTest, UserEditsAndButtonsReachTheDelegate)
{
    ZWGSliderAndFieldController* slider = list.sliderControl(1);
    QSlider* track = slider->slider();
    // Dragging from 4 px inside the left end to 4 px inside the right end, at mid-height, moves
    // the slider close to its maximum.
    EditorInput::drag(track, QPointF(4, track->height() / 2.0), QPointF(track->width() - 4, track->height() / 2.0));
    EditorSettle();
    ASSERT_FALSE(recorder.calls.isEmpty());
    // A drag can post several value calls, so only the last one is checked.
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("value Slider 2"));
    EXPECT_GT(slider->doubleValue(), 0.9);

    recorder.calls.clear();
    EditorUser::typeText(slider->valueField(), QStringLiteral("0.25"));
    EditorSettle();
    // A typed value gives exactly one call, unlike a drag.
    EXPECT_EQ(recorder.calls, QStringList{"value Slider 2"});
    EXPECT_EQ(slider->doubleValue(), 0.25);

    recorder.calls.clear();
    EditorUser::typeText(list.sliderControl(2)->labelField(), QStringLiteral("Glow"));
    EditorSettle();
    EXPECT_EQ(recorder.calls, QStringList{"label Slider 3: Glow"});
    EXPECT_FALSE(list.sliderControl(2)->labelField()->hasFocus()) << "the edit ends";

    recorder.calls.clear();
    // Both clicks land at (10, 9) inside the buttons. The recorded order matches the click order:
    // keyframe first, then curve.
    EditorInput::click(list.keyframeButton(4), QPointF(10, 9));
    EditorInput::click(list.curveButton(0), QPointF(10, 9));
    EditorSettle();
    EXPECT_EQ(recorder.calls, (QStringList{"key Slider 5", "curve Slider 1 1"}));
}

// Keyframe marks and a closing curve editor show on the buttons; out-of-range indexes and buttons tagged
// below their base are logged and change or call nothing.
TEST_F(VivuSlidersListControllerTest, KeyframeMarksAndOutOfRangeCalls)
{
    list.setHasKeyframeForSliderAtIndex(true, 3);
    // A keyframe mark shows as segment 0 being selected, and only on that slider's button.
    EXPECT_TRUE(list.keyframeButton(3)->isSelectedForSegment(0));
    EXPECT_FALSE(list.keyframeButton(2)->isSelectedForSegment(0));
    list.setHasKeyframeForSliderAtIndex(false, 3);
    EXPECT_FALSE(list.keyframeButton(3)->isSelectedForSegment(0));
    list.curveButton(6)->setSelected(true, 0);
    // Closing the curve editor deselects that slider's curve button.
    list.keyframeWindowWillCloseForSliderAtIndex(6);
    EXPECT_FALSE(list.curveButton(6)->isSelectedForSegment(0));

    ZWLogCapture log;
    // Each case pairs a call with an out-of-range index and the log text it must produce. The
    // setters log "index oob", while the keyframe calls log "index o.o.b.".
    const struct {
        const char* what;
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {"value 8", [&] { list.setDoubleValueForSliderAtIndex(1, 8); }, "index oob (8)"},
        {"label -1", [&] { list.setLabelForSliderAtIndex(QStringLiteral("x"), -1); }, "index oob (-1)"},
        {"colour 4", [&] { list.setRGBAValueForColorPickerAtIndex({1, 0, 0, 1}, 4); }, "index oob (4)"},
        {"key 9", [&] { list.setHasKeyframeForSliderAtIndex(true, 9); }, "index o.o.b. (9)"},
        {"close 8", [&] { list.keyframeWindowWillCloseForSliderAtIndex(8); }, "index o.o.b."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared before each case, so a match can only come from that case's own call.
        log.clear();
        c.call();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << log.lines().join('\n').toStdString();
    }
    // None of the rejected calls changed a slider: all still hold their built values.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list.sliderControl(i)->doubleValue(), i == 0 ? 0.5 : 0.0);

    // A stray button tagged just below the keyframe buttons' base.
    ZWSegmentedControl stray;
    stray.setSegmentCount(1);
    // 632099 is one below the keyframe buttons' base of 632100, so the index taken from this tag
    // falls below zero.
    ZWSetViewTag(&stray, 632099);
    log.clear();
    list.toggleKeyframeAction(&stray);
    // The same stray button, now one below the curve buttons' base of 631100.
    ZWSetViewTag(&stray, 631099);
    list.showKeyframeEditorAction(&stray);
    // Each of the two actions logs the bounds message once, and neither reaches the delegate.
    EXPECT_EQ(log.count(QStringLiteral("slider index is out of bounds")), 2);
    EXPECT_TRUE(recorder.calls.isEmpty());
}
