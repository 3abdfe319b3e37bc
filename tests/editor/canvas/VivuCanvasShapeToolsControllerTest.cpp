/*
 * Tests the shape tools bar. It checks which of its wide and narrow boxes the bar places in a
 * canvas view at a given width, and how it swaps them as the view is resized. It also covers the
 * onion-skin frame-count menu and which controls report to the delegate. BarFixture wires a bar to
 * a recording delegate and finds the onion-skin pop-up and its items by tag. Setting state through
 * the bar's setters must not reach the delegate; only user actions on its controls do.
 */
#include "EditorTestSupport.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuCanvasShapeToolsControllerDelegate.h"
#include "ZWLog.h"
#include "ZWViewWithTag.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct RecordingBarDelegate : VivuCanvasShapeToolsControllerDelegate {
    QStringList calls;
    QList<VivuCanvasShapeToolsController*> bars;
    void toggleAutokeyframeAction(VivuCanvasShapeToolsController* bar) override { record("autokeyframe", bar); }
    void toggleOnionSkinAction(VivuCanvasShapeToolsController* bar) override { record("onionSkin", bar); }
    void selectOnionSkinTypeAction(VivuCanvasShapeToolsController* bar) override { record("onionSkinType", bar); }
    // Names and bars are kept in parallel lists, so calls[i] came with bars[i].
    void record(const char* call, VivuCanvasShapeToolsController* bar)
    {
        calls.append(QString::fromLatin1(call));
        bars.append(bar);
    }
};

struct BarFixture {
    // Set on construction, so every control touched through the fixture reports to the recorder.
    BarFixture() { bar.setDelegate(&delegate); }
    QToolButton* onionPopUp() const
    {
        return qobject_cast<QToolButton*>(ZWViewWithTag(bar.shapeAuxToolsBox(), 211));
    }
    QAction* item(int tag) const
    {
        // Matches on the action's "tag" property and returns null when no item carries that tag.
        for (QAction* action : onionPopUp()->menu()->actions())
            if (action->property("tag").toInt() == tag)
                return action;
        return nullptr;
    }
    RecordingBarDelegate delegate;
    VivuCanvasShapeToolsController bar;
};

} // namespace

TEST(VivuCanvasShapeToolsControllerTest, PlacesTheBoxThatSuitsTheWidth)
{
    BarFixture f;
    // Per the cases, a width of exactly 980 still takes the wide box and 981 takes the narrow one.
    EXPECT_EQ(f.bar.wideThreshold(), 980.0);
    const struct {
        int width;
        bool withWideBox;
        bool narrow;
    } cases[] = {{980, true, false}, {981, true, true}, {500, false, true}, {1200, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.withWideBox ? " with" : " without") << " a wide box");
        BarFixture g;
        // Without a wide box the narrow one is placed at every width, as the 500 and 1200 cases
        // expect.
        if (!c.withWideBox)
            g.bar.setToolsBox_wide(nullptr);
        QWidget view;
        view.resize(c.width, 600);
        // The box takes the rectangle's width, but its height of 999 is ignored.
        g.bar.placeToolsInView(&view, QRectF(0, 0, c.width, 999));
        QWidget* expected = c.narrow ? g.bar.toolsBox_narrow() : g.bar.toolsBox_wide();
        EXPECT_EQ(g.bar.activeView(), expected);
        EXPECT_EQ(expected->parentWidget(), &view);
        EXPECT_EQ(expected->geometry().width(), c.width);
        EXPECT_NE(expected->height(), 999) << "the box keeps its own height";
    }
    // The reported tools height is the narrow box's height, checked on the untouched fixture.
    EXPECT_EQ(f.bar.toolsViewHeight(), f.bar.toolsBox_narrow()->height());
}

TEST(VivuCanvasShapeToolsControllerTest, ReplacesTheBoxOnlyWhenTheWidthCrossesTheThreshold)
{
    BarFixture f;
    // A shown canvas view: resizes reach the bar as they happen.
    auto* canvasView = new QWidget;
    EditorTestWindow window(canvasView, QSize(900, 600), QSize(1200, 700));
    QWidget& canvas = *canvasView;
    f.bar.placeToolsInView(&canvas, QRectF(10, 5, 880, 20));
    QWidget* wide = f.bar.toolsBox_wide();
    ASSERT_EQ(f.bar.activeView(), wide);
    wide->move(10, 7); // a second placing at the same width leaves the box alone
    f.bar.placeToolsInView(&canvas, QRectF(0, 0, 900, 20));
    EXPECT_EQ(wide->geometry(), QRect(10, 7, 880, wide->height()));

    // The box keeps x 10 and grows by the 50 the view grew, from 880 to 930.
    canvas.resize(950, 600); // below the threshold: the box follows the width
    EXPECT_EQ(f.bar.activeView(), wide);
    EXPECT_EQ(wide->geometry(), QRect(10, 7, 930, wide->height()));

    // Crossing 980 swaps in the narrow box at the same place, again grown by 50 to 980, and takes
    // the wide box off the view.
    canvas.resize(1000, 600);
    QWidget* narrow = f.bar.toolsBox_narrow();
    EXPECT_EQ(f.bar.activeView(), narrow);
    EXPECT_EQ(narrow->parentWidget(), &canvas);
    EXPECT_EQ(wide->parentWidget(), nullptr);
    EXPECT_EQ(narrow->geometry(), QRect(10, 7, 980, narrow->height()));

    // After removal, resizes no longer move anything, and placing into a null view leaves no
    // active box.
    f.bar.removeToolsFromView();
    EXPECT_EQ(f.bar.activeView(), nullptr);
    EXPECT_EQ(narrow->parentWidget(), nullptr);
    canvas.resize(900, 600); // no longer watched
    EXPECT_EQ(f.bar.activeView(), nullptr);
    f.bar.placeToolsInView(nullptr, QRectF(0, 0, 10, 10));
    EXPECT_EQ(f.bar.activeView(), nullptr);
}

TEST(VivuCanvasShapeToolsControllerTest, OnionSkinMenuListsTheCountsAndChoosesThem)
{
    BarFixture f;
    // One frame back and three forward. The pop-up title reads "backward + forward".
    f.bar.setOnionSkinFramesBackward(1, 3);
    QToolButton* popUp = f.onionPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->text(), QStringLiteral("1 + 3"));
    QMenu* menu = popUp->menu();
    EXPECT_EQ(menu->title(), QStringLiteral("<onionSkinChoices>"));

    struct Item {
        const char* title;
        int tag;
        bool checked;
    };
    // Tags are 100 plus the frames back and 500 plus the frames forward, with a separator between
    // the groups. The checked items are the current counts.
    const QList<Item> expected = {{"Zero frames back", 100, false},   {"One frame back", 101, true},
                                  {"2 frames back", 102, false},      {"3 frames back", 103, false},
                                  {"4 frames back", 104, false},      {"5 frames back", 105, false},
                                  {nullptr, 0, false},                {"Zero frames forward", 500, false},
                                  {"One frame forward", 501, false},  {"2 frames forward", 502, false},
                                  {"3 frames forward", 503, true},    {"4 frames forward", 504, false},
                                  {"5 frames forward", 505, false}};
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        if (!expected[i].title) {
            EXPECT_TRUE(items[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(expected[i].title));
        EXPECT_EQ(items[i]->property("tag").toInt(), expected[i].tag);
        EXPECT_EQ(items[i]->isChecked(), expected[i].checked);
        EXPECT_NE(items[i]->text(), popUp->text()) << "the title is none of the items";
    }

    // Choosing 2 back moves the check from 101 to 102 and leaves forward at 3. Each choice reports
    // onionSkinType to the delegate.
    f.item(102)->trigger();
    EXPECT_EQ(f.bar.onionSkinFramesBackward(), 2);
    EXPECT_EQ(f.bar.onionSkinFramesForward(), 3);
    EXPECT_EQ(popUp->text(), QStringLiteral("2 + 3"));
    EXPECT_TRUE(f.item(102)->isChecked());
    EXPECT_FALSE(f.item(101)->isChecked());
    f.item(505)->trigger();
    EXPECT_EQ(popUp->text(), QStringLiteral("2 + 5"));
    EXPECT_EQ(f.delegate.calls, (QStringList{"onionSkinType", "onionSkinType"}));

    ZWLogCapture log;
    // A sender tagged 99, which is in neither group, is logged and ignored. Counts and delegate
    // calls stay as they were.
    QObject invalid;
    invalid.setProperty("tag", 99);
    f.bar.selectOnionSkinTypeAction(&invalid);
    EXPECT_TRUE(log.contains(QStringLiteral("** -[VivuCanvasShapeToolsController selectOnionSkinTypeAction]: invalid tag")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(f.bar.onionSkinFramesBackward(), 2);
    EXPECT_EQ(f.bar.onionSkinFramesForward(), 5);
    EXPECT_EQ(f.delegate.calls.size(), 2);
}

TEST(VivuCanvasShapeToolsControllerTest, ControlsReachTheDelegateWithTheBar)
{
    BarFixture f;
    QWidget* aux = f.bar.shapeAuxToolsBox();
    EditorTestWindow window(aux, QSize(400, 30));
    auto* onionSkin = qobject_cast<QCheckBox*>(ZWViewWithTag(aux, 210));
    auto* autopose = qobject_cast<QCheckBox*>(ZWViewWithTag(aux, 250));
    QWidget* autoposeOnly = ZWViewWithTag(aux, 251);
    ASSERT_TRUE(onionSkin && autopose && autoposeOnly);
    // The onion-skin pop-up stays disabled until onion skin is turned on.
    EXPECT_FALSE(f.onionPopUp()->isEnabled());

    EditorInput::click(onionSkin, QPointF(8, onionSkin->height() / 2.0)); // on the box
    EXPECT_TRUE(f.bar.onionSkinEnabled());
    EXPECT_TRUE(f.onionPopUp()->isEnabled());
    EditorInput::click(autopose, QPointF(8, autopose->height() / 2.0));
    f.item(101)->trigger();
    // Calls arrive in click order, and each one carries the same bar.
    EXPECT_EQ(f.delegate.calls, (QStringList{"onionSkin", "autokeyframe", "onionSkinType"}));
    EXPECT_EQ(f.delegate.bars, (QList<VivuCanvasShapeToolsController*>(3, &f.bar)));

    // The setters change the check state and show or hide the autopose-only control, without any
    // delegate call.
    f.bar.setAutoposingEnabled(false);
    EXPECT_FALSE(autopose->isChecked());
    EXPECT_TRUE(autoposeOnly->isHidden());
    f.bar.setAutoposingEnabled(true);
    EXPECT_TRUE(autopose->isChecked());
    EXPECT_FALSE(autoposeOnly->isHidden());

    f.bar.setOnionSkinEnabled(false);
    EXPECT_FALSE(onionSkin->isChecked());
    EXPECT_FALSE(f.onionPopUp()->isEnabled());
    EXPECT_EQ(f.delegate.calls.size(), 3) << "setting states tells nobody";
}
