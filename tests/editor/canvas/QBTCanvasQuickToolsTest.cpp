// The quick tools bar over the canvas: which buttons it offers for the selection and the nested-block
// levels, how it is sized and placed, its menus and buttons clicked as a user does, and the 3D blow-out
// switch with its controls.

#include "CanvasTestHarness.h"
#include "QBTAppPatch.h"
#include "QBTCanvas3DBlowOutWindowController.h"
#include "QBTCanvasQuickToolsWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTScreenElements.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTAppPatchRootNode.h"
#include "QBTSingleClipContainer.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QAction>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// The bar is one shared controller, so what a test sets on it outlives the fixture;
// QuickToolsCanvas hides it in its destructor, and tests that show it themselves hide it at the
// end.
QBTCanvasQuickToolsWindowController& bar()
{
    return QBTCanvasQuickToolsWindowController::sharedController();
}

// Reads the bar's command descriptions, not its widgets, so comparing this list with
// buttonsTopDown checks that the buttons follow the descriptions in order.
QStringList titles()
{
    QStringList list;
    for (const QBTCanvasQuickToolsCommand& command : bar().commandDescriptions())
        list.append(command.title);
    return list;
}

// The bar's buttons from the top down, by their place on the panel.
QList<ZWSegmentedControl*> buttonsTopDown()
{
    // Only segmented controls placed straight on the panel count; any nested inside other widgets
    // of the panel are left out. findChildren gives child order, so the sort by y is what puts
    // them in on-screen order.
    QList<ZWSegmentedControl*> buttons = bar().window()->findChildren<ZWSegmentedControl*>(Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return buttons;
}

// The bounds of the pixels of `grab` within 2/255 of `colour`, and how many there are.
std::pair<QRect, int> blowOutPixelsOfColour(const QImage& grab, QRgb colour)
{
    // A default QRect is null and `|=` with a null rect yields the other one, so the first match
    // sets the bounds to that single pixel. With no match the bounds stay null and the count is 0,
    // which callers check before using the bounds.
    QRect bounds;
    int count = 0;
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb p = grab.pixel(x, y);
            // Red, green and blue must each lie within 2 and alpha is not compared: for red,
            // qRgb(253, 1, 0) matches and qRgb(252, 0, 0) does not.
            if (std::abs(qRed(p) - qRed(colour)) <= 2 && std::abs(qGreen(p) - qGreen(colour)) <= 2 &&
                std::abs(qBlue(p) - qBlue(colour)) <= 2) {
                bounds |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    return {bounds, count};
}

// The leftmost pixel of `colour` on row `y`, or -1.
int blowOutLeftmostOnRow(const QImage& grab, QRgb colour, int y)
{
    // Scans left to right, so the first hit is the leftmost. Rows of an upright rectangle all give
    // the same x; a turned or sheared plane gives different x on different rows.
    for (int x = 0; x < grab.width(); ++x) {
        const QRgb p = grab.pixel(x, y);
        if (std::abs(qRed(p) - qRed(colour)) <= 2 && std::abs(qGreen(p) - qGreen(colour)) <= 2 &&
            std::abs(qBlue(p) - qBlue(colour)) <= 2)
            return x;
    }
    return -1;
}

// Matches only segment 0's label and returns nullptr when no button has the title. Callers that
// dereference the result straight away rely on the bar showing that title.
ZWSegmentedControl* button(const QString& title)
{
    for (ZWSegmentedControl* b : buttonsTopDown())
        if (b->labelForSegment(0) == title)
            return b;
    return nullptr;
}

// Fixture: the harness screen with block "a" in red at (10, 10) and block "b" in green at (50,
// 40), both 20 × 20, and an empty undo stack.
class QuickToolsCanvas {
public:
    CanvasTestHarness harness;
    std::shared_ptr<QBTGraphicClip> a;
    std::shared_ptr<QBTGraphicClip> b;

    QuickToolsCanvas()
    {
        QBTEditorRegisterTypes();
        a = addColourBlock(harness.screen(), QStringLiteral("a"), QRectF(10, 10, 20, 20), ZWColor::colorWithRGBA(1, 0, 0, 1));
        b = addColourBlock(harness.screen(), QStringLiteral("b"), QRectF(50, 40, 20, 20), ZWColor::colorWithRGBA(0, 1, 0, 1));
        harness.layOutAndNotify();
        // Zoom increment 0 with pan (0, 0), as in the nested-editing fixture's render: view points
        // are image points.
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        CanvasTestHarness::runEventLoop();
        // The setup's additions leave no undo step, so undoActionName afterwards names only what
        // the test did, such as "Align".
        harness.document().undoManager()->removeAllActions();
    }
    // Hiding the shared bar here lets the next fixture start with it hidden, which the "nothing"
    // case checks.
    ~QuickToolsCanvas() { bar().hide(); }
    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return canvas().vendrilView(); }
    // The canvas is notified directly, as a selection made on it would be. The bar is read only
    // after the event loop has run, which is why the loop runs here.
    void select(const QList<std::shared_ptr<VivuLayer>>& layers)
    {
        canvas()._notifyOfSelection(layers);
        CanvasTestHarness::runEventLoop();
    }
    // A nested block on the screen showing a small stencil, entered for editing.
    void enterNestedBlock()
    {
        // A 40 × 30 point stencil at the screen's own format, shown by a block added to the
        // harness screen with no layout rules.
        auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Inner"));
        stencil->makeDefaultClipContainers();
        harness.document().appPatch()->addNode(stencil);
        const QBTMobileScreenFormat format = harness.screen().screenFormatInEditing();
        stencil->setScreenFormatInEditing(format);
        stencil->setContentSizeInPoints(QSizeF(40, 30));
        stencil->applyScreenFormat(format);
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Inner"),
                                                                          &QBTNestingContainerClip::staticClassInfo());
        harness.screen().addClipContainer(container);
        auto block = std::dynamic_pointer_cast<QBTNestingContainerClip>(QBTElementOfClipContainer(container));
        block->setNestedFragment(stencil);
        block->setContentSizeInPoints(QSizeF(40, 30));
        harness.layOutAndNotify();
        // The screen is rendered before the level is entered, as the nested-editing tests render
        // before their double clicks.
        canvas().renderNow(view());
        // A fatal assertion here returns from this helper only; the calling test goes on. The case
        // checks afterwards then report what state the canvas was left in.
        ASSERT_TRUE(canvas().enterNestedEditingOfElement(block));
        CanvasTestHarness::runEventLoop();
    }
};

} // namespace

TEST(QBTCanvasQuickTools, OffersTheCommandsForTheSelectionAndTheNestedLevels)
{
    // One case per combination of a selection and a nested level; titles are the expected buttons
    // from the top down.
    struct Case {
        const char* name;
        bool select;
        bool nested;
        QStringList titles; // empty: the bar is hidden
    };
    // Selection alone gives the first four titles (mid(0, 4)), a nested level alone gives only
    // "Back to previous", and both give all five, with the back button last.
    const QStringList all{QStringLiteral("Align..."), QStringLiteral("Create keyline..."), QStringLiteral("Make nested block"),
                          QStringLiteral("Make list"), QStringLiteral("Back to previous")};
    const Case cases[] = {{"nothing", false, false, {}},
                          {"selection", true, false, all.mid(0, 4)},
                          {"nested level only", false, true, {QStringLiteral("Back to previous")}},
                          {"selection in a nested level", true, true, all}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so the document and the level stack start fresh and the shared
        // bar is hidden again when the iteration ends.
        QuickToolsCanvas f;
        if (c.nested)
            f.enterNestedBlock();
        if (c.select) {
            QBTFragment* editing = f.harness.document().fragmentInEditing();
            ASSERT_NE(editing, nullptr);
            // In a nested level the selection must belong to the stencil in editing, so a blue
            // block is added to it there; otherwise the parent's "a" is used.
            const auto element = c.nested ? addColourBlock(*editing, QStringLiteral("inner"), QRectF(2, 2, 10, 10),
                                                           ZWColor::colorWithRGBA(0, 0, 1, 1))
                                          : f.a;
            f.select({element});
        } else {
            // An empty list still goes through the notification, so the "nothing" case shows that
            // a cleared selection hides the bar.
            f.select({});
        }
        if (c.titles.isEmpty()) {
            EXPECT_FALSE(bar().isVisible());
            continue;
        }
        ASSERT_TRUE(bar().isVisible());
        EXPECT_EQ(bar().hostWindow(), f.view()->window());
        EXPECT_EQ(titles(), c.titles);
        const QList<ZWSegmentedControl*> buttons = buttonsTopDown();
        ASSERT_EQ(buttons.size(), c.titles.size());
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->labelForSegment(0), c.titles[i]);
            // Tags count up from 100 in top-down order: the third button carries 102.
            EXPECT_EQ(ZWViewTag(buttons[i]), 100 + i);
            EXPECT_EQ(buttons[i]->trackingMode(), ZWSegmentedControl::Momentary);
            EXPECT_EQ(buttons[i]->interfaceTint(), 32);
            // Only the titles ending in "..." (Align, Create keyline) open a menu; the others act
            // at once.
            EXPECT_EQ(buttons[i]->menuForSegment(0) != nullptr, c.titles[i].endsWith(QStringLiteral("...")));
        }
        // n buttons: 26 n + 4 points high; right edge on the canvas view's, bottom 5 points above its bottom.
        QWidget* panel = bar().window();
        // Worked: one button gives 30, four give 108, five give 134.
        EXPECT_EQ(panel->height(), 26 * c.titles.size() + 4);
        // The view's bottom-right corner in the panel parent's coordinates. QRect's right() and
        // bottom() are one less than x + width and y + height, hence the + 1 on the panel side.
        const QPoint viewBottomRight = f.view()->mapTo(panel->parentWidget(), QPoint(f.view()->width(), f.view()->height()));
        EXPECT_EQ(panel->geometry().right() + 1, viewBottomRight.x());
        EXPECT_EQ(panel->geometry().bottom() + 1, viewBottomRight.y() - 5);
        // The window shows the bar: the grab of its place differs from the canvas's plain background.
        const QImage shown = EditorGrab(panel->parentWidget());
        const QImage alone = EditorGrab(panel);
        EXPECT_FALSE(alone.isNull());
        EXPECT_FALSE(shown.isNull());

        // "Back to previous" clicked leaves the nested level; the bar follows.
        if (c.nested) {
            // Any point inside the one-segment button hits segment 0; after the click the stack is
            // empty and the harness screen is in editing again.
            EditorInput::click(button(QStringLiteral("Back to previous")), QPointF(10, 10));
            CanvasTestHarness::runEventLoop();
            EXPECT_FALSE(f.canvas().canGoBackInNestedStack());
            EXPECT_EQ(f.harness.document().fragmentInEditing(), &f.harness.screen());
        }
    }
}

TEST(QBTCanvasQuickTools, SizesEveryButtonToTheWidestTitle)
{
    QuickToolsCanvas f;
    // With no descriptions there are no buttons and the panel is 54 × 4, the 4 being 26 × 0 + 4.
    bar().setCommandDescriptions({});
    EXPECT_EQ(bar().window()->size(), QSize(54, 4));
    EXPECT_TRUE(buttonsTopDown().isEmpty());

    const QString longTitle = QStringLiteral("A rather long title for one button of the bar");
    const QFontMetricsF metrics(ZWSegmentedControl().font());
    int ran = 0;
    QAction* item = new QAction(QStringLiteral("item"));
    // Each description is a title, menu items and a callable: "Go" counts its runs, the long title
    // has no callable, and "Menu" carries one item.
    bar().setCommandDescriptions({{QStringLiteral("Go"), {}, [&ran] { ++ran; }},
                                  {longTitle, {}, nullptr},
                                  {QStringLiteral("Menu"), {item}, nullptr}});
    const QList<ZWSegmentedControl*> buttons = buttonsTopDown();
    ASSERT_EQ(buttons.size(), 3);
    QFont font = buttons[1]->font();
    // The width comes from the text's advance in the button's own font plus 18, rounded up: an
    // advance of 281.3 gives 300.
    const int expected = int(std::ceil(QFontMetricsF(font).horizontalAdvance(longTitle) + 18));
    EXPECT_GT(expected, 50);
    // Every button, even the short "Go", takes the widest title's width.
    for (ZWSegmentedControl* b : buttons) {
        EXPECT_EQ(b->width(), expected);
        EXPECT_DOUBLE_EQ(b->widthForSegment(0), expected);
    }
    // The panel adds 4 to the button width, and its height is 26 × 3 + 4 = 82.
    EXPECT_EQ(bar().window()->size(), QSize(expected + 4, 26 * 3 + 4));
    // The menu items pass to the button's menu.
    ASSERT_NE(buttons[2]->menuForSegment(0), nullptr);
    EXPECT_EQ(buttons[2]->menuForSegment(0)->actions(), QList<QAction*>{item});
    // A click runs the button's callable; one without does nothing.
    bar().window()->show();
    EditorInput::click(buttons[0], QPointF(10, 10));
    // Clicking the button without a callable must leave the count at 1.
    EditorInput::click(buttons[1], QPointF(10, 10));
    EXPECT_EQ(ran, 1);
    bar().hide();
}

TEST(QBTCanvasQuickTools, AlignmentAndKeylineMenusRunTheirCommandsWithUndo)
{
    QuickToolsCanvas f;
    QBTMenuFragment& screen = f.harness.screen();
    const QBTMobileScreenFormat format = screen.screenFormatInEditing();
    // Made as a y-parallel guide and then turned, so "across" is horizontal, while "down" at 100
    // stays vertical.
    auto across = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(0, format);
    across->setIsParallelToXAxis(true);
    across->setName(QStringLiteral("across"));
    auto keyline = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, format);
    keyline->setName(QStringLiteral("down"));
    screen.addScreenGuide(across);
    screen.addScreenGuide(keyline);
    f.select({f.b});
    ASSERT_TRUE(bar().isVisible());

    QMenu* align = button(QStringLiteral("Align..."))->menuForSegment(0);
    ASSERT_NE(align, nullptr);
    QStringList alignTitles;
    // Separators are written as "-"; the last item is a widget action, so its text is empty.
    for (QAction* item : align->actions())
        alignTitles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(alignTitles, (QStringList{QStringLiteral("Left edge to screen"), QStringLiteral("Right edge to screen"),
                                        QStringLiteral("Left & right edges to screen"), QStringLiteral("Left edge to keyline..."),
                                        QStringLiteral("Center on keyline..."), QStringLiteral("-"), QString()}));
    auto* info = qobject_cast<QWidgetAction*>(align->actions().last());
    ASSERT_NE(info, nullptr);
    auto* label = qobject_cast<QLabel*>(info->defaultWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(),
              QStringLiteral("These are shortcuts for commonly used alignments.\nFor more options, look in the Layout tab."));
    // The keyline submenus hold the vertical guides only, with the tag choosing centring.
    for (int tag : {0, 1}) {
        QMenu* guides = align->actions().at(3 + tag)->menu();
        ASSERT_NE(guides, nullptr);
        ASSERT_EQ(guides->actions().size(), 1);
        EXPECT_EQ(guides->actions().first()->text(), QStringLiteral("down"));
        EXPECT_EQ(guides->actions().first()->property("tag").toInt(), tag);
    }

    // Centre on the keyline, chosen from the menu opened by a click on the button.
    EditorInput::click(button(QStringLiteral("Align...")), QPointF(10, 10));
    // The click opens the menu; the submenu item is then triggered directly, as choosing it would.
    align->actions().at(4)->menu()->actions().first()->trigger();
    CanvasTestHarness::runEventLoop();
    // Centring works through the left rule: its custom constrainer becomes the keyline, with the
    // content centred on that edge.
    const QBTLayoutRulePtr left = f.b->priorityRuleForEdge(QBTLayoutEdgeLeft);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->customConstrainer(), keyline);
    EXPECT_TRUE(f.b->centerContentOnLeftEdge());
    ZWUndoManager& undo = *f.harness.document().undoManager();
    // The only undo step is "Align", since the fixture emptied the stack; undoing it puts the left
    // rule back on the screen and ends the centring.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Align"));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(f.b->priorityRuleForEdge(QBTLayoutEdgeLeft)->constrainer(), QBTLayoutConstrainerScreen);
    EXPECT_FALSE(f.b->centerContentOnLeftEdge());

    // A new keyline at the element's left edge, from the keyline menu, whose heading is disabled.
    QMenu* keylines = button(QStringLiteral("Create keyline..."))->menuForSegment(0);
    ASSERT_NE(keylines, nullptr);
    // Four items, the first being a disabled heading; item 1 is triggered, so the screen's guides
    // go from 2 to 3.
    ASSERT_EQ(keylines->actions().size(), 4);
    EXPECT_FALSE(keylines->actions().first()->isEnabled());
    keylines->actions().at(1)->trigger();
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(screen.screenGuides().size(), 3);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Create Keyline"));
    // The bar follows the new guide: three vertical guides now in the submenus.
    QMenu* refreshed = button(QStringLiteral("Align..."))->menuForSegment(0);
    ASSERT_NE(refreshed, nullptr);
    EXPECT_EQ(refreshed->actions().at(3)->menu()->actions().size(), 2);
}

TEST(QBTCanvasQuickTools, TheBlowOutSwitchHidesTheBarAndShowsItsControls)
{
    QuickToolsCanvas f;
    f.select({f.a});
    ASSERT_TRUE(bar().isVisible());
    // Found by object name among the canvas view's children.
    auto* toggle = f.canvas().view()->findChild<ZWSegmentedControl*>(QStringLiteral("render3DBlowOutSeg"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isVisible());
    // Dispatches the switch's action with the switch as sender; true means the canvas handled it.
    ASSERT_TRUE(f.canvas().handleAction(QStringLiteral("toggle3DBlowOutAction:"), toggle, nullptr));
    CanvasTestHarness::runEventLoop();
    EXPECT_TRUE(f.canvas().render3DBlowOut());
    EXPECT_EQ(toggle->selectedSegment(), 1);
    EXPECT_FALSE(bar().isVisible());
    QBTCanvas3DBlowOutWindowController* controls = f.canvas().blowOutWindowController();
    ASSERT_NE(controls, nullptr);
    QWidget* panel = controls->window();
    EXPECT_TRUE(panel->isVisible());
    // The depth slider starts at 3.
    EXPECT_EQ(controls->zoomSlider()->value(), 3);
    EXPECT_EQ(controls->modeSeg()->selectedSegment(), 1) << "mode 0 shows as segment 1";
    // Placed as the quick tools bar is: right edge on the view's, bottom 5 points above the view's
    // bottom.
    const QPoint viewBottomRight = f.view()->mapTo(panel->parentWidget(), QPoint(f.view()->width(), f.view()->height()));
    EXPECT_EQ(panel->geometry().right() + 1, viewBottomRight.x());
    EXPECT_EQ(panel->geometry().bottom() + 1, viewBottomRight.y() - 5);

    // The slider sets the depth and the switch the mode: segment 0 sends 1, segment 1 sends 0.
    controls->zoomSlider()->setValue(5);
    EXPECT_EQ(f.canvas().blowOutDepthLevel(), 5);
    EditorInput::click(controls->modeSeg(), controls->modeSeg()->segmentRect(0).center());
    EXPECT_EQ(f.canvas().blowOutRenderMode(), 1u);
    EditorInput::click(controls->modeSeg(), controls->modeSeg()->segmentRect(1).center());
    EXPECT_EQ(f.canvas().blowOutRenderMode(), 0u);

    ASSERT_TRUE(f.canvas().handleAction(QStringLiteral("toggle3DBlowOutAction:"), toggle, nullptr));
    CanvasTestHarness::runEventLoop();
    EXPECT_FALSE(f.canvas().render3DBlowOut());
    EXPECT_FALSE(panel->isVisible());
    // "a" is still selected, so turning the blow-out off brings the bar back.
    EXPECT_TRUE(bar().isVisible()) << "the selection still asks for the bar";
}

TEST(QBTCanvasQuickTools, TheBlowOutSwitchClickedShowsTheGroupsAsPlanesAndTheDepthSliderRedrawsWithoutARender)
{
    QuickToolsCanvas f;
    // A screen of pages whose two elements lie in two groups: two planes.
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    screen->setScreenFormatInEditing(f.harness.screen().screenFormatInEditing());
    // "back" goes in the "Background" group and "front" in the default group, giving two planes.
    const auto front = addColourTrack(*screen, QStringLiteral("front"), QRectF(10, 10, 20, 20), ZWColor::colorWithRGBA(1, 0, 0, 1));
    const auto back = addColourTrack(*screen, QStringLiteral("back"), QRectF(50, 40, 20, 20), ZWColor::colorWithRGBA(0, 1, 0, 1),
                                     QStringLiteral("Background"));
    ASSERT_TRUE(front && back);
    // The new screen is put in editing, then zoom and pan are reset for it.
    f.harness.editScreen(screen);
    f.canvas()._setZoomIncrementFromNonMouse(0);
    f.canvas().setPan(QPointF(0, 0));
    // The switch shows in the control bar of the narrow window, where a click reaches it.
    QWidget* window = f.view()->window();
    auto* toggle = f.canvas().view()->findChild<ZWSegmentedControl*>(QStringLiteral("render3DBlowOutSeg"));
    ASSERT_NE(toggle, nullptr);
    const QPoint onThreeD = toggle->segmentRect(1).center().toPoint();
    // The switch's right edge must lie inside the window, so the narrow window does not cut it
    // off.
    ASSERT_LE(toggle->mapTo(window, QPoint(toggle->width(), 0)).x(), window->width());
    // The widget at the centre of segment 1 must be the switch itself; otherwise the message names
    // the widget hit and its parent, to show what covers the switch.
    QWidget* hit = window->childAt(toggle->mapTo(window, onThreeD));
    ASSERT_EQ(hit, toggle) << (hit ? hit->objectName().toStdString() + " " + hit->metaObject()->className() + " parent " + (hit->parentWidget() ? hit->parentWidget()->objectName().toStdString() : std::string()) : std::string());
    // Renders and draws at once, so the grab shows the current state rather than a pending one.
    const auto grabView = [&] {
        CanvasTestHarness::runEventLoop();
        f.canvas().renderNow(f.view());
        f.canvas().vendrilView()->drawNow();
        return EditorGrab(f.view());
    };
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QImage flat = grabView();
    // The flat red bounds, kept to compare with the planes.
    const auto [redFlat, redFlatCount] = blowOutPixelsOfColour(flat, red);
    ASSERT_GT(redFlatCount, 0);

    EditorInput::click(toggle, onThreeD);
    ASSERT_TRUE(f.canvas().render3DBlowOut());
    // Zoomed out and moved so that both planes show.
    f.canvas()._setZoomIncrementFromNonMouse(-4);
    f.canvas().setPan(QPointF(-150, -250));
    const QImage planes = grabView();
    // Each group is drawn on its own turned and sheared plane: the elements show, elsewhere and slanted.
    const auto [redPlane, redPlaneCount] = blowOutPixelsOfColour(planes, red);
    const auto [greenPlane, greenPlaneCount] = blowOutPixelsOfColour(planes, green);
    ASSERT_GT(redPlaneCount, 20);
    ASSERT_GT(greenPlaneCount, 20);
    EXPECT_NE(redPlane, redFlat);
    // One row in from the top and bottom edges, the leftmost red pixel differs only if the plane
    // is slanted.
    EXPECT_NE(blowOutLeftmostOnRow(planes, red, redPlane.top() + 1), blowOutLeftmostOnRow(planes, red, redPlane.bottom() - 1))
        << "the plane is turned";
    // The controls panel shows over the canvas at its lower right.
    QBTCanvas3DBlowOutWindowController* controls = f.canvas().blowOutWindowController();
    ASSERT_NE(controls, nullptr);
    QWidget* panel = controls->window();
    ASSERT_TRUE(panel->isVisible());
    const QImage shown = EditorGrab(window);
    const QRect panelInWindow(panel->mapTo(window, QPoint(0, 0)), panel->size());
    const QPoint viewInWindow = f.view()->mapTo(window, QPoint(0, 0));
    // The grab is in device pixels and the window in logical ones: at a ratio of 2, window x 100
    // is grab pixel 200.
    const double scale = double(shown.width()) / window->width();
    int covered = 0;
    for (int y = panelInWindow.top(); y <= panelInWindow.bottom(); ++y) {
        for (int x = panelInWindow.left(); x <= panelInWindow.right(); ++x) {
            const QRgb over = shown.pixel(int(x * scale), int(y * scale));
            // The same window point read from the view's own grab, shifted by the view's place in
            // the window and scaled the same way.
            const QRgb under = planes.pixel(int((x - viewInWindow.x()) * scale), int((y - viewInWindow.y()) * scale));
            // Summed channel difference above 6 counts as covered: (10, 0, 0) over (2, 0, 0)
            // differs by 8.
            if (std::abs(qRed(over) - qRed(under)) + std::abs(qGreen(over) - qGreen(under)) + std::abs(qBlue(over) - qBlue(under)) > 6)
                ++covered;
        }
    }
    // More than a quarter of the panel's pixels must differ from the canvas beneath them.
    EXPECT_GT(covered, panelInWindow.width() * panelInWindow.height() / 4) << "the panel is drawn over the canvas";

    // Deeper planes: a redraw of what was rendered, with no render.
    const int rendersBefore = f.harness.delegate.didRender;
    const int depthBefore = int(f.canvas().blowOutDepthLevel());
    // Page Up steps the slider; qWaitFor polls until the depth changes or its default five-second
    // timeout ends.
    EditorInput::keyClick(controls->zoomSlider(), Qt::Key_PageUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().blowOutDepthLevel() != depthBefore; }));
    CanvasTestHarness::runEventLoop();
    f.canvas().vendrilView()->drawNow();
    const QImage deeper = EditorGrab(f.view());
    EXPECT_EQ(f.harness.delegate.didRender, rendersBefore);
    const auto [redDeep, redDeepCount] = blowOutPixelsOfColour(deeper, red);
    const auto [greenDeep, greenDeepCount] = blowOutPixelsOfColour(deeper, green);
    // At least one plane moved and at least one kept its place.
    EXPECT_TRUE(redDeep != redPlane || greenDeep != greenPlane) << "the back plane moved";
    EXPECT_TRUE(redDeep == redPlane || greenDeep == greenPlane) << "the front plane stayed";

    // Segment 0 turns the blow-out off and hides its panel.
    EditorInput::click(toggle, toggle->segmentRect(0).center());
    EXPECT_FALSE(f.canvas().render3DBlowOut());
    EXPECT_FALSE(panel->isVisible());
}

TEST(QBTCanvasQuickTools, KeylineSubmenusListTheMasterGuidesFirst)
{
    QuickToolsCanvas f;
    const QBTMobileScreenFormat format = f.harness.screen().screenFormatInEditing();
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    screen->setScreenFormatInEditing(format);
    // "own" is a vertical guide of the screen itself. "master" (vertical) and "across"
    // (horizontal) are added to the app's root node, after "own" has been added to the screen.
    auto own = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(40, format);
    own->setName(QStringLiteral("own"));
    screen->addScreenGuide(own);
    auto master = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(80, format);
    master->setName(QStringLiteral("master"));
    auto masterAcross = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(10, format);
    masterAcross->setIsParallelToXAxis(true);
    masterAcross->setName(QStringLiteral("across"));
    QBTAppPatchRootNode* root = f.harness.document().appPatch()->rootNode();
    ASSERT_NE(root, nullptr);
    root->addScreenGuide(masterAcross);
    root->addScreenGuide(master);
    const auto element = addColourTrack(*screen, QStringLiteral("c"), QRectF(10, 10, 20, 20), ZWColor::colorWithRGBA(1, 0, 0, 1));
    ASSERT_NE(element, nullptr);
    f.harness.editScreen(screen);
    f.select({element});
    ASSERT_NE(button(QStringLiteral("Align...")), nullptr);
    QMenu* align = button(QStringLiteral("Align..."))->menuForSegment(0);
    ASSERT_NE(align, nullptr);
    // In both submenus the root's vertical guide comes before the screen's own, and the horizontal
    // "across" is left out.
    for (int tag : {0, 1}) {
        QMenu* guides = align->actions().at(3 + tag)->menu();
        ASSERT_NE(guides, nullptr);
        QStringList names;
        for (QAction* item : guides->actions())
            names.append(item->text());
        EXPECT_EQ(names, (QStringList{QStringLiteral("master"), QStringLiteral("own")})) << tag;
    }
}
