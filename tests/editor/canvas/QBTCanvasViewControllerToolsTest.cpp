// The canvas's tool palette as a user clicks it: the thirteen tools, the settings each shows, the point
// tools' refusal outside contents editing, the point editing bar, and what the selected layers' controls
// hear. Expected texts and the table of settings are written out by hand.

#include "CanvasTestHarness.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuLayer.h"
#include "ZWBatchPrompter.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWImageNamed.h"
#include "ZWNumberScrubField.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWUIKeys.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A control that notes the tools it hears and the undo managers it is handed.
class ToolHearingControl : public VivuCanvasEditingOSC {
public:
    // Tool identifiers in the order the canvas announced them, duplicates kept; tests read last()
    // for the most recent announcement.
    QStringList tools;
    // The drawing and mouse hooks do nothing, so this control only records; updateForToolID is the
    // sole override that the tests depend on.
    void renderOSCInSurface(KMSurfaceRef, VivuCanvasOSCHost&) override {}
    bool interpretClickAtImagePosition(QPointF, const QString&, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        return false;
    }
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void updateForToolID(const QString& tool) override { tools.append(tool); }
};

// Every element's control hears tools for the length of a test.
class ToolControls {
public:
    // Installs a factory so every layer controller made from now on is a ToolHearingControl; it
    // must come after the harness, whose start-up installs the editor's own factory and would
    // overwrite this one.
    ToolControls()
    {
        VivuLayer::setLayerUIControllerFactory([](const QString&) { return std::make_shared<ToolHearingControl>(); });
    }
    // Re-runs the editor's type registration on scope exit, the same call the shape-command test
    // makes after replacing the factory itself.
    ~ToolControls() { QBTEditorRegisterTypes(); }
    // Yields null when the layer's controller was made by another factory, for instance a layer
    // created before ToolControls existed; callers assert on it.
    static std::shared_ptr<ToolHearingControl> of(const std::shared_ptr<VivuLayer>& layer)
    {
        return std::dynamic_pointer_cast<ToolHearingControl>(layer->layerUIController());
    }
};

// Finds the index of the item whose identifier matches, then takes the button at that same index,
// so items and buttons are assumed to be parallel lists; QList::value gives nullptr for an index
// past the end, and nullptr is returned when no item matches.
QAbstractButton* paletteButton(QBTCanvasViewController& canvas, const QString& tool)
{
    const QVariantList items = canvas.toolbarController()->toolbarItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).toMap().value(kZWUIKey_Identifier).toString() == tool)
            return canvas.toolbarController()->buttonViews().value(i);
    }
    return nullptr;
}

// ASSERT_TRUE in a void helper returns only from this helper, so a missing button ends the click
// but not the calling test; the click lands on the button's centre, e.g. (12, 12) for a 24 by 24
// button.
void clickTool(QBTCanvasViewController& canvas, const QString& tool)
{
    QAbstractButton* button = paletteButton(canvas, tool);
    ASSERT_TRUE(button) << tool.toStdString();
    EditorInput::click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
}

// A black block on the screen, laid out and selected on the canvas.
std::shared_ptr<QBTGraphicClip> selectedBlock(CanvasTestHarness& harness)
{
    // Colour white 0 with alpha 1 gives an opaque black square at (10, 10), 40 points on a side.
    auto element = addColourBlock(harness.screen(), QStringLiteral("a"), QRectF(10, 10, 40, 40), ZWColor::colorWithWhite(0, 1));
    harness.layOutAndNotify();
    // The event loop runs after layout so the canvas has taken in the new element before it is
    // selected.
    CanvasTestHarness::runEventLoop();
    harness.canvas()._setSelectedLayers({element});
    return element;
}

// The settings box shown in the strip, by its name; "" when none is.
QString shownBox(QBTCanvasViewController& canvas)
{
    // A hidden strip reports "", which the table in the settings test uses for tools that hide it.
    if (!canvas.toolSettingsVisible())
        return QString();
    // The "select" box is left out on purpose: it stays parented to the strip and not hidden even
    // when the strip is hidden, so testing it would match on every tool. The first visible box
    // parented to the strip wins.
    for (const char* tool : {"drawShape", "drawRect", "drawBrushStroke", "drawLine", "gradient"}) {
        QWidget* box = canvas.toolSettingsBoxForTool(QString::fromLatin1(tool));
        if (box && !box->isHidden() && box->parentWidget() == canvas.toolSettingsView())
            return box->objectName();
    }
    // The point editing bar counts only while it sits in the strip; in subobject selection it is
    // parented to the canvas view instead.
    QWidget* bar = canvas.shapeToolsController()->activeView();
    if (bar && bar->parentWidget() == canvas.toolSettingsView())
        return QStringLiteral("shape tools bar");
    // A visible strip holding none of the known boxes gets its own text, so it can't be mistaken
    // for a hidden strip.
    return QStringLiteral("(strip without a box)");
}

} // namespace

TEST(QBTCanvasViewControllerTools, ThePaletteListsTheThirteenToolsInOrder)
{
    // Pictures registered under the icon names show which name each item asked for.
    const QStringList icons = {"ui_tool_arrow", "ui_tool_zoom", "ui_tool_pan", "ui_tool_pen", "ui_tool_rect",
                               "ui_tool_oval", "ui_tool_brush", "ui_tool_line", "ui_tool_gradient",
                               "ui_tool_whitearrow", "ui_tool_whitearrow_minus", "ui_tool_text_expanding",
                               "ui_tool_text_box"};
    // Each marker is 3 wide and 1 + i tall, registered under the icon name plus "_inv" before the
    // harness builds the palette; the icon's height at check time then names the icon asked for,
    // e.g. "ui_tool_gradient" at index 8 is 9 tall.
    for (qsizetype i = 0; i < icons.size(); ++i) {
        QImage marker(3, 1 + int(i), QImage::Format_ARGB32);
        marker.fill(Qt::white);
        ZWSetImageForName(marker, icons.at(i) + QStringLiteral("_inv"));
    }
    CanvasTestHarness harness;
    struct Row {
        const char* identifier;
        const char* label;
        const char* key;
        const char* toolTip;
    };
    // A null label means the item must not carry the label key at all, not merely an empty label;
    // both point tools share the "pathSel" label.
    const Row rows[] = {
        {"select", nullptr, "a", "Select / Move\n\nShortcut key: A"},
        {"zoom", nullptr, "z", "Zoom\n\nShortcut key: Z"},
        {"pan", nullptr, "h", "Pan\n\nShortcut key: H"},
        {"drawShape", "draw", "p", "Draw Shape\n\nShortcut key: P"},
        {"drawRect", "rect", "r", "Draw Rectangle\n\nShortcut key: R"},
        {"drawOval", "oval", "o", "Draw Ellipse\n\nShortcut key: O"},
        {"drawBrushStroke", "brush", "b", "Draw Brush Strokes\n\nShortcut key: B"},
        {"drawLine", "line", "u", "Draw Line\n\nShortcut key: U"},
        {"gradient", "gradient", "g", "Gradient Fill Shape\n\nShortcut key: G"},
        {"shapeComponentSelect", "pathSel", "s", "Select Shape Points\n\nShortcut key: S"},
        {"shapeComponentDelete", "pathSel", "d", "Delete Shape Points\n\nShortcut key: D"},
        {"textExpanding", nullptr, "t", "Create Expanding Text\n\nShortcut key: T"},
        {"textFixed", nullptr, "y", "Create Fixed Text\n\nShortcut key: Y"},
    };
    const QVariantList items = harness.canvas().toolbarController()->toolbarItems();
    // The palette is asserted to hold exactly 13 items and 13 buttons before indexing rows by
    // position.
    ASSERT_EQ(items.size(), 13);
    const QList<QAbstractButton*> buttons = harness.canvas().toolbarController()->buttonViews();
    ASSERT_EQ(buttons.size(), 13);
    for (int i = 0; i < 13; ++i) {
        const QVariantMap item = items.at(i).toMap();
        const Row& row = rows[i];
        EXPECT_EQ(item.value(kZWUIKey_Identifier).toString(), QString::fromLatin1(row.identifier)) << i;
        EXPECT_EQ(item.value(kZWUIKey_Label).toString(), row.label ? QString::fromLatin1(row.label) : QString()) << i;
        EXPECT_EQ(item.contains(kZWUIKey_Label), row.label != nullptr) << i;
        EXPECT_EQ(item.value(QStringLiteral("shortcutKey")).toString(), QString::fromLatin1(row.key)) << i;
        EXPECT_EQ(item.value(QStringLiteral("toolTip")).toString(), QString::fromLatin1(row.toolTip)) << i;
        EXPECT_EQ(buttons.at(i)->toolTip(), QString::fromLatin1(row.toolTip)) << i;
        // A height other than 1 + i means the item's icon came from another entry of the icons
        // list or from elsewhere.
        EXPECT_EQ(item.value(kZWUIKey_Icon).value<QImage>().height(), 1 + i) << row.identifier << " shows another icon";
    }
    // Titles of the strip; an identifier outside the palette has none.
    EXPECT_EQ(QBTCanvasViewController::_titleForTool(QStringLiteral("gradient")), QStringLiteral("Fill Shape"));
    EXPECT_EQ(QBTCanvasViewController::_titleForTool(QStringLiteral("textFixed")), QStringLiteral("Fixed-Size Text"));
    // "shapeComponentSubdivide" is not a palette tool, and its title is an empty string.
    EXPECT_EQ(QBTCanvasViewController::_titleForTool(QStringLiteral("shapeComponentSubdivide")), QStringLiteral(""));
    // An unknown identifier still yields a non-null QString, so callers get a real string rather
    // than a default-constructed one.
    EXPECT_FALSE(QBTCanvasViewController::_titleForTool(QStringLiteral("nope")).isNull());
    // The palette is left of the canvas view, its top 2 points below the view's.
    QWidget* palette = harness.canvas().toolbarController()->view();
    // Both corners are mapped into the canvas view's coordinates so they can be compared directly.
    const QPoint paletteTop = palette->mapTo(harness.canvas().view(), QPoint(0, 0));
    const QPoint viewTop = harness.canvas().vendrilView()->mapTo(harness.canvas().view(), QPoint(0, 0));
    EXPECT_EQ(paletteTop.y(), viewTop.y() + 2);
    // The palette's right edge may touch but not cross the drawing view's left edge.
    EXPECT_LE(paletteTop.x() + palette->width(), viewTop.x());
    for (const QString& icon : icons)
        ZWSetImageForName(QImage(), icon + QStringLiteral("_inv"));
}

TEST(QBTCanvasViewControllerTools, EachToolShowsItsOwnSettingsAndTheControlsHearIt)
{
    CanvasTestHarness harness;
    // After the harness, whose start-up installs the editor's control classes.
    ToolControls controls;
    QBTCanvasViewController& canvas = harness.canvas();
    auto element = selectedBlock(harness);
    const std::shared_ptr<ToolHearingControl> control = ToolControls::of(element);
    ASSERT_TRUE(control);
    ZWUndoManager* undo = harness.document().undoManager();
    // Baseline for the final check, taken after the block was added and selected, so only tool
    // clicks lie between the two readings.
    const bool couldUndo = undo->canUndo();

    struct Case {
        const char* tool;
        const char* box; // "" hides the strip
    };
    // Oval, zoom, pan, both text tools and select hide the strip; "select" comes last so the
    // checks that follow the loop see the strip in its hidden state.
    const Case cases[] = {
        {"drawShape", "shapeCreationToolsBox"}, {"drawRect", "rectToolsBox"},   {"drawOval", ""},
        {"drawBrushStroke", "brushToolsBox"},   {"drawLine", "lineToolsBox"},   {"gradient", "gradientToolsBox"},
        {"zoom", ""},                           {"pan", ""},                    {"textExpanding", ""},
        {"textFixed", ""},                      {"select", ""},
    };
    // Holds the first settings panel seen; every later click must report the same pointer, so
    // switching tools reuses one panel instead of making new ones.
    QWidget* firstPanel = nullptr;
    for (const Case& c : cases) {
        const QString tool = QString::fromLatin1(c.tool);
        clickTool(canvas, tool);
        EXPECT_EQ(canvas.toolbarController()->identifierOfSelectedItem(), tool);
        EXPECT_EQ(shownBox(canvas), QString::fromLatin1(c.box)) << c.tool;
        EXPECT_EQ(canvas.selectedToolInfoField()->text(), QBTCanvasViewController::_titleForTool(tool)) << c.tool;
        // ASSERT stops the test here, because last() on an empty list would be invalid.
        ASSERT_FALSE(control->tools.isEmpty()) << c.tool;
        EXPECT_EQ(control->tools.last(), tool);
        if (canvas.toolsChildWindow() && !firstPanel)
            firstPanel = canvas.toolsChildWindow();
        EXPECT_EQ(canvas.toolsChildWindow(), firstPanel) << "a second settings panel was made";
    }
    // The panel lies along the top edge, 34 points from the left, slightly see-through.
    ASSERT_TRUE(firstPanel);
    EXPECT_EQ(firstPanel->geometry().topLeft(), QPoint(34, 0));
    // With a 600-point-wide canvas view the panel would be 566 wide, running from x 34 to the
    // right edge.
    EXPECT_EQ(firstPanel->width(), canvas.view()->width() - 34);
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(firstPanel->graphicsEffect());
    ASSERT_TRUE(opacity);
    EXPECT_DOUBLE_EQ(opacity->opacity(), 0.95);
    // "select" puts its box into the strip, which stays hidden.
    EXPECT_EQ(canvas.toolSettingsBoxForTool(QStringLiteral("select"))->parentWidget(), canvas.toolSettingsView());
    EXPECT_FALSE(canvas.toolSettingsBoxForTool(QStringLiteral("select"))->isHidden());

    // The pen: its box alone, the status and no Finish button; the stroke widths as the table sets them.
    clickTool(canvas, QStringLiteral("drawShape"));
    EXPECT_EQ(canvas.selectedToolInfoField()->text(), QStringLiteral("Draw Shape"));
    EXPECT_EQ(canvas.shapeCreationInfo()->text(), QStringLiteral("Click to start drawing a new shape."));
    EXPECT_TRUE(canvas.shapeCreationFinishButton()->isHidden());
    // Defaults of the other tools' settings as they stand without any user change: fixed
    // rectangles on, varying brush stroke on, brush width 4, line width 2.
    EXPECT_TRUE(canvas.rectCreateFixedCheckbox()->isChecked());
    EXPECT_TRUE(canvas.brushVaryStrokeCheckbox()->isChecked());
    EXPECT_EQ(canvas.brushStrokeWidth()->doubleValue(), 4.0);
    EXPECT_EQ(canvas.lineStrokeWidth()->doubleValue(), 2.0);
    // A settings box sits right of the title, 1 point down in the strip.
    QWidget* box = canvas.toolSettingsBoxForTool(QStringLiteral("drawShape"));
    // The box sits 1 point below the strip's top and to the right of the title field.
    EXPECT_EQ(box->y(), 1);
    EXPECT_GT(box->x(), canvas.selectedToolInfoField()->x());
    // Tools change no document.
    EXPECT_EQ(undo->canUndo(), couldUndo);
}

TEST(QBTCanvasViewControllerTools, APointToolOutsideContentsEditingIsRefusedButTheControlsHearIt)
{
    // The batch prompter records alerts instead of showing them, for as long as the scope lives.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    CanvasTestHarness harness;
    ToolControls controls;
    QBTCanvasViewController& canvas = harness.canvas();
    auto element = selectedBlock(harness);
    const std::shared_ptr<ToolHearingControl> control = ToolControls::of(element);
    ASSERT_TRUE(control);
    // The line tool is chosen first so the strip is visible; the refusal must then hide it.
    clickTool(canvas, QStringLiteral("drawLine"));
    ASSERT_TRUE(canvas.toolSettingsVisible());

    // The block is only selected, not in contents editing, so the point tool is refused.
    clickTool(canvas, QStringLiteral("shapeComponentDelete"));
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert alert = prompter->records().first().alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Not in shape editing mode."));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("This tool edits the individual points of a shape within a graphic element. To use this tool, "
                             "you must first start editing the contents of an element.\n\nLook for the \"Edit Contents\" "
                             "button in the Elements tab. That will take you into the Element Contents editing mode."));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});
    // After the refusal the palette falls back to "select" and the strip title follows it.
    EXPECT_EQ(canvas.toolbarController()->identifierOfSelectedItem(), QStringLiteral("select"));
    EXPECT_EQ(canvas.selectedToolInfoField()->text(), QStringLiteral("Select / Move"));
    EXPECT_FALSE(canvas.toolSettingsVisible());
    ASSERT_FALSE(control->tools.isEmpty());
    // The element's control still heard the refused tool, as its latest announcement.
    EXPECT_EQ(control->tools.last(), QStringLiteral("shapeComponentDelete"));
    // The canvas's own tool stack holds only "select", with no trace of the refused tool.
    EXPECT_EQ(canvas.oscActiveToolStack(), QStringList{QStringLiteral("select")});
}

TEST(QBTCanvasViewControllerTools, PointEditingShrinksTheCanvasViewOnceAndLeavingRestoresIt)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // Runs queued layout first so the height read next is settled.
    CanvasTestHarness::runEventLoop();
    const int height = canvas.vendrilView()->height();
    const QPointF pan = canvas.pan();
    const double barHeight = canvas.shapeToolsController()->toolsViewHeight();
    // Image pixels per view pixel down the view.
    const double perPixel = 1.0 / (canvas._currentZoomFactor() * canvas.vendrilViewBackingScale());
    // A control attached to no layer, used only as the notifications' sender.
    auto control = std::make_shared<ToolHearingControl>();
    // Entering twice checks that the view shrinks once, not by twice the bar.
    for (int i = 0; i < 2; ++i)
        ZWNotificationCenter::defaultCenter().post(kVivuLayerUIControllerDidEnterSubobjectSelectionNotification, control.get());
    EXPECT_TRUE(canvas.inSubobjectSelection());
    // The view loses barHeight - 7 points, truncated; with a 40-point bar it loses 33, and with
    // 0.5 image pixels per view pixel the pan moves down 33 × 0.5 × 0.5 = 8.25.
    EXPECT_EQ(canvas.vendrilView()->height(), height - int(barHeight - 7));
    EXPECT_NEAR(canvas.pan().y(), pan.y() + (barHeight - 7) * perPixel * 0.5, 1e-9);
    // Point editing pushes "shapeComponentSelect" on top of "select".
    EXPECT_EQ(canvas.oscActiveToolStack(), QStringList({QStringLiteral("select"), QStringLiteral("shapeComponentSelect")}));
    QWidget* bar = canvas.shapeToolsController()->activeView();
    ASSERT_TRUE(bar);
    // In point editing the bar sits in the canvas view, not in the settings strip.
    EXPECT_EQ(bar->parentWidget(), canvas.view());

    // A single exit restores everything although enter was posted twice.
    ZWNotificationCenter::defaultCenter().post(kVivuLayerUIControllerDidExitSubobjectSelectionNotification, control.get());
    EXPECT_FALSE(canvas.inSubobjectSelection());
    EXPECT_EQ(canvas.vendrilView()->height(), height);
    EXPECT_NEAR(canvas.pan().y(), pan.y(), 1e-9);
    EXPECT_EQ(canvas.shapeToolsController()->activeView(), nullptr);
}

namespace {

// A shape control: notes the point commands and shape finishing it is asked for.
class ShapeCommandControl : public ToolHearingControl, public VivuOSCShapeCommands {
public:
    // One word per action, in call order, so a test compares the whole sequence.
    QStringList commands;
    void newShapeFinishAction(QObject*) override { commands.append(QStringLiteral("finish")); }
    void selectAllPointsAction(QObject*) override { commands.append(QStringLiteral("selectAll")); }
    void subdivideSelectedPointsAction(QObject*) override { commands.append(QStringLiteral("subdivide")); }
    void convertSelectedPointsAction(QObject*) override { commands.append(QStringLiteral("convert")); }
};

} // namespace

TEST(QBTCanvasViewControllerTools, PointCommandsAndShapeFinishingReachTheShapeControls)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    CanvasTestHarness harness;
    // Installed directly rather than through ToolControls, so the test re-registers the editor
    // types itself at the end.
    VivuLayer::setLayerUIControllerFactory([](const QString&) { return std::make_shared<ShapeCommandControl>(); });
    QBTCanvasViewController& canvas = harness.canvas();
    auto element = selectedBlock(harness);
    // The selection is cleared after the element is made, so the first commands meet no selected
    // layer.
    canvas._setSelectedLayers({});
    auto control = std::dynamic_pointer_cast<ShapeCommandControl>(element->layerUIController());
    ASSERT_TRUE(control);

    // Without a selection: the alert, nothing else.
    ZWSegmentedControl segments;
    segments.setSegmentCount(3);
    segments.setSelectedSegment(0);
    canvas.applyShapeToolAction(&segments);
    canvas.convertShapePointsAction(nullptr);
    // One alert per command; only the first one's texts are checked.
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records().first().alert.messageText, QStringLiteral("No layers are selected"));
    EXPECT_EQ(prompter->records().first().alert.informativeText,
              QStringLiteral("To perform this command, a layer needs to be selected."));
    EXPECT_EQ(prompter->records().first().alert.buttons, QStringList{QStringLiteral("OK")});
    // Refused commands must not reach the control.
    EXPECT_TRUE(control->commands.isEmpty());

    canvas._setSelectedLayers({element});
    // Four calls are made below and three words expected, so one of them must reach none of the
    // recorded actions.
    for (int segment : {0, 1, 2}) {
        segments.setSelectedSegment(segment);
        canvas.applyShapeToolAction(&segments);
    }
    canvas.convertShapePointsAction(nullptr);
    EXPECT_EQ(control->commands, QStringList({QStringLiteral("selectAll"), QStringLiteral("subdivide"), QStringLiteral("convert")}));
    // The control was handed the document's undo manager when it received the commands.
    EXPECT_EQ(control->undoManager(), harness.document().undoManager());

    // A pen drawing is finished when another tool is chosen, and only then.
    control->commands.clear();
    // Marks the pen as the latest active tool, as if a pen drawing were under way.
    canvas.setOSCLatestActiveTool(QStringLiteral("drawShape"));
    clickTool(canvas, QStringLiteral("drawShape"));
    // Choosing the pen again must not finish the drawing.
    EXPECT_TRUE(control->commands.isEmpty());
    clickTool(canvas, QStringLiteral("drawLine"));
    // Switching to another tool finishes the drawing exactly once.
    EXPECT_EQ(control->commands, QStringList{QStringLiteral("finish")});
    // Re-registers the editor types to replace this test's factory for later tests.
    QBTEditorRegisterTypes();
}

TEST(QBTCanvasViewControllerTools, TheSettingsPanelHidesWithTheCanvasAndComesBackAtTheNextScreenLoad)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    clickTool(canvas, QStringLiteral("drawLine"));
    ASSERT_TRUE(canvas.toolSettingsVisible());
    // Hiding the canvas hides the strip as well.
    canvas.viewWillHide();
    EXPECT_FALSE(canvas.toolSettingsVisible());
    // Reloading the screen's fragment shows the strip again without another tool click.
    canvas._loadFragmentFromDoc();
    EXPECT_TRUE(canvas.toolSettingsVisible());
}
