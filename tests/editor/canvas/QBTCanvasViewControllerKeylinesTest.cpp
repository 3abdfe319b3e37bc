// The canvas's Delete and Duplicate commands, pressed as keys in a window that routes them as the
// project window does (what the canvas does not take is passed on and recorded), and the deletion of
// keylines: the rules on a deleted keyline become screen rules that leave each element where it was
// (checked against the element's pixels before the deletion), in one undo step.

#include "CanvasTestHarness.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "VivuDocumentServices.h"
#include "VivuLayerTransformNode.h"
#include "VivuLayerUIController_Shapes.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWStyledShape.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QShortcut>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Compares only the red, green and blue channels of a grabbed pixel and ignores alpha. Each
// channel may differ by up to 2, so a pixel that is off by rounding still matches: a red of 253
// passes for 255, but 252 does not.
bool near(uint32_t argb, int r, int g, int b)
{
    return std::abs(qRed(argb) - r) <= 2 && std::abs(qGreen(argb) - g) <= 2 && std::abs(qBlue(argb) - b) <= 2;
}

// Builds a closed square path from four corners, clockwise on a y-down canvas. For square(40, 40,
// 50) the corners are (40, 40), (90, 40), (90, 90) and (40, 90).
ZWStyledShapePtr square(double x, double y, double side)
{
    auto shape = std::make_shared<ZWStyledShape>();
    const QList<QPointF> points{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    // Starting at i = 1 joins each corner to the one before it, which gives three straight
    // segments. Each is inserted at index numberOfSegments(), so it is appended at the end of the
    // path. close() then adds the fourth side back to (x, y).
    for (qsizetype i = 1; i < points.size(); ++i)
        shape->insertContinuousSegment(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, points[i - 1], points[i]),
                                       shape->numberOfSegments());
    shape->close();
    return shape;
}

QPointF firstHandle(const ZWStyledShape& shape)
{
    // The list is sized from numberOfHandles() before the points are copied in, so the copy fills
    // exactly that many points. value(0) returns a default (0, 0) point when the shape has no
    // handles, rather than reading past the end.
    QList<QPointF> points(shape.numberOfHandles());
    shape.getHandlePointsInArray(points.data(), points.size());
    return points.value(0);
}

// The canvas at 100 %, a white element (0, 0, 300, 200) open for editing with a shape layer holding a
// blue square (40, 40, 50, 50) at the layer's origin, the layer selected; Delete and Ctrl+D are shortcuts
// of the canvas's window that offer "delete:" and "duplicateSelected:" to the canvas and record the
// commands it leaves to the next pane.
class CommandCanvas {
public:
    CanvasTestHarness harness;
    std::shared_ptr<QBTGraphicClip> element;
    std::shared_ptr<VivuShapeLayer> layer;
    // The prompter records every alert and answers with any scripted button. It is declared before
    // `scope`, so it already exists when `scope` installs it as the prompter for the fixture's
    // lifetime.
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope{prompter};
    // Selectors the canvas declined, in the order the keys were pressed. The tests compare the
    // whole list, so its order matters.
    QStringList passedOn;

    CommandCanvas()
    {
        // Registers the editor's types before any element or layer is created.
        QBTEditorRegisterTypes();
        // The white block is the background the pixel checks rely on: where the blue square is
        // gone, pixel (60, 60) reads white.
        element = addColourBlock(harness.screen(), QStringLiteral("board"), QRectF(0, 0, 300, 200),
                                 ZWColor::colorWithWhite(1, 1));
        harness.layOutAndNotify();
        QBTDocument& document = harness.document();
        document.setClipInFocus(element.get());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&document));
        // Polls the run loop every 0.02 s until the canvas's drawing block has passed. Without
        // this, the first grab could be taken while drawing is still held back.
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
        layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
        element->subpatch()->addLayer(layer);
        element->sublayersWereUpdated();
        auto shape = square(40, 40, 50);
        shape->setFillColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
        layer->shapesNode()->setShapes({shape});
        // shapesWereUpdated() follows setShapes(), so the layer learns about the new square before
        // anything draws it.
        layer->shapesNode()->shapesWereUpdated();
        // Moving both the anchor and the centre to the origin makes the layer's coordinates equal
        // the element's coordinates. The square at (40, 40) then covers element pixels 40 to 90,
        // which is where the tests sample. If the transform node is of another type, it is left as
        // created.
        if (auto* trs = dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get())) {
            trs->setAnchorPoint(QPointF(0, 0));
            trs->setCenterPoint(QPointF(0, 0));
        }
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF(0, 0));
        // Selecting the layer makes its shapes control the one the canvas offers commands to.
        canvas()._notifyOfSelection({layer});
        CanvasTestHarness::runEventLoop();
        // Each shortcut lives on the window, not the canvas view, so it fires wherever the focus
        // is. The canvas gets the selector with the window as sender; when handleAction returns
        // false, the selector is recorded as passed on.
        const std::pair<QKeySequence, QString> routes[] = {{QKeySequence(Qt::Key_Delete), QStringLiteral("delete:")},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("duplicateSelected:")}};
        for (const auto& [keys, selector] : routes) {
            auto* shortcut = new QShortcut(keys, window());
            QObject::connect(shortcut, &QShortcut::activated, [this, selector] {
                if (!canvas().handleAction(selector, nullptr, window()))
                    passedOn.append(selector);
            });
        }
        // Setup leaves undo actions behind; clearing them lets the tests check that a command made
        // exactly one step, or none.
        undo().removeAllActions();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return harness.canvas().vendrilView(); }
    QWidget* window() { return harness.canvas().view()->window(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    VivuLayerUIController_Shapes& control()
    {
        // Assumes the layer's UI controller is the shapes controller. The cast result is
        // dereferenced without a check.
        return *std::dynamic_pointer_cast<VivuLayerUIController_Shapes>(layer->layerUIController());
    }
    QList<ZWStyledShapePtr> shapes() { return layer->shapesNode()->shapes(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, QWidget* target = nullptr)
    {
        // Keys go to the canvas's drawing view unless another widget is given. The event loop then
        // runs so that the shortcut and any follow-on work finish before the caller asserts
        // anything.
        EditorInput::keyClick(target ? target : view(), key, modifiers);
        CanvasTestHarness::runEventLoop();
    }
    QImage grab()
    {
        // Pending events run first, then a render and a draw are forced, so the captured image
        // reflects the model as it is now.
        CanvasTestHarness::runEventLoop();
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return EditorGrab(view());
    }
    QStringList alertTexts() const
    {
        QStringList found;
        // Only Alert records are kept, each as "message | informative", so a whole alert can be
        // compared with one string.
        for (const ZWBatchPrompter::Record& record : prompter->records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                found.append(record.alert.messageText + QStringLiteral(" | ") + record.alert.informativeText);
        return found;
    }
};

} // namespace

TEST(QBTCanvasViewControllerKeylines, DeleteAndDuplicateKeysReachTheSelectedShapeAndAreUndoneInOneStep)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qsizetype shapesAfter;
        QString undoName;
    };
    // Each case names its key, the expected shape count after the command, and the undo step's
    // name.
    const Case cases[] = {{Qt::Key_Delete, {}, 0, QStringLiteral("Delete Selected Shape")},
                          {Qt::Key_D, Qt::ControlModifier, 2, QStringLiteral("Duplicate Selected Shape(s)")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undoName.toStdString());
        // A fresh fixture per case keeps the duplicate case from seeing what the delete case left
        // behind.
        CommandCanvas f;
        // Selecting shape index 0 through the inspector path is what makes the shapes control take
        // Delete and Ctrl+D.
        f.control().setSelectedShapeIndexesFromInspector({0});
        // (60, 60) lies inside the square, which spans 40 to 90.
        ASSERT_TRUE(near(f.grab().pixel(60, 60), 0, 0, 255)) << "the square is shown";
        f.press(c.key, c.modifiers);
        // An empty list means the canvas took the key itself.
        EXPECT_TRUE(f.passedOn.isEmpty()) << f.passedOn.join(' ').toStdString();
        ASSERT_EQ(f.shapes().size(), c.shapesAfter);
        EXPECT_EQ(f.undo().undoActionName(), c.undoName);
        EXPECT_TRUE(f.harness.document().isDocumentEdited());
        const QImage after = f.grab();
        if (c.shapesAfter == 0) {
            EXPECT_TRUE(near(after.pixel(60, 60), 255, 255, 255)) << "the square is gone";
        } else {
            // The copy is 20 units along both axes: its far corner covers (100, 100).
            EXPECT_EQ(firstHandle(*f.shapes().at(1)), QPointF(60, 60));
            EXPECT_TRUE(near(after.pixel(100, 100), 0, 0, 255));
        }
        // A single undo must revert the whole command. (100, 100) turns white again, which for
        // Duplicate proves the copy is gone.
        ASSERT_TRUE(f.undo().undo());
        EXPECT_EQ(f.shapes().size(), 1);
        EXPECT_TRUE(near(f.grab().pixel(60, 60), 0, 0, 255));
        EXPECT_TRUE(near(f.grab().pixel(100, 100), 255, 255, 255));
    }
}

TEST(QBTCanvasViewControllerKeylines, CommandsNoControlTakesOrTypedOutsideTheCanvasViewArePassedOn)
{
    CommandCanvas f;
    // No shape selected in the layer: the shape control takes neither command.
    f.press(Qt::Key_Delete);
    // Ctrl+D is sent through the same window shortcut as Delete.
    f.press(Qt::Key_D, Qt::ControlModifier);
    // Both keys are passed on, in press order, and no shape is deleted or copied.
    EXPECT_EQ(f.passedOn, (QStringList{QStringLiteral("delete:"), QStringLiteral("duplicateSelected:")}));
    EXPECT_EQ(f.shapes().size(), 1);

    // The element selected: its control has no deletion or duplication of its own.
    f.passedOn.clear();
    // With the element itself selected, the expected result is the same as with no shape selected.
    f.canvas()._notifyOfSelection({f.element});
    CanvasTestHarness::runEventLoop();
    f.press(Qt::Key_Delete);
    f.press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(f.passedOn, (QStringList{QStringLiteral("delete:"), QStringLiteral("duplicateSelected:")}));

    // With a shape selected but the focus in another field of the window, the canvas leaves both.
    f.passedOn.clear();
    f.canvas()._notifyOfSelection({f.layer});
    CanvasTestHarness::runEventLoop();
    f.control().setSelectedShapeIndexesFromInspector({0});
    // The button is a child of the canvas's view with strong focus, and the keys are sent to it.
    // The window shortcut still fires, and the test expects the canvas to decline both commands
    // because the focus is not in the canvas view.
    auto* field = new QPushButton(QStringLiteral("Other"), f.harness.canvas().view());
    field->setFocusPolicy(Qt::StrongFocus);
    field->show();
    f.press(Qt::Key_Delete, {}, field);
    f.press(Qt::Key_D, Qt::ControlModifier, field);
    EXPECT_EQ(f.passedOn, (QStringList{QStringLiteral("delete:"), QStringLiteral("duplicateSelected:")}));
    EXPECT_EQ(f.shapes().size(), 1);
    // Nothing was recorded for undo, so neither command reached the shape.
    EXPECT_FALSE(f.undo().canUndo());
    delete field;
}

TEST(QBTCanvasViewControllerKeylines, DeletingKeylinesAsksAndKeepsEveryElementWhereItWas)
{
    CommandCanvas f;
    QBTMenuFragment& screen = f.harness.screen();
    const QBTMobileScreenFormat format = screen.screenFormatInEditing();
    // The project's default format is set to the one in editing whenever the root node has that
    // type.
    if (QBTAppPatchRootNode* root = dynamic_cast<QBTAppPatchRootNode*>(f.harness.document().appPatch()->rootNode()))
        root->setDefaultScreenFormat(format);
    // Guide positions are given in pixels and rule offsets in points, so ppp converts between
    // them: 40 points is a guide position of 40 * ppp.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // Picks a format that can never equal the one in editing, so the override on it really is on
    // another format.
    const QBTMobileScreenFormat other = format == 2 ? 8 : 2;
    // Receives the second output of computedPositionForScreenFormat for the right-rule check
    // further down.
    double span = 0;

    // A red block whose left edge is 12 points right of a keyline at 40 points (with an override of 20
    // points on another format), and a green block whose right edge is 5 points left of a keyline at 100
    // points; both keylines selected.
    auto keyline = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(40 * ppp, format);
    keyline->setName(QStringLiteral("Margin"));
    auto far = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100 * ppp, format);
    screen.addScreenGuide(keyline);
    screen.addScreenGuide(far);
    auto red = addColourBlock(screen, QStringLiteral("red"), QRectF(0, 60, 30, 30), ZWColor::colorWithRGBA(1, 0, 0, 1));
    auto green = addColourBlock(screen, QStringLiteral("green"), QRectF(0, 10, 30, 30), ZWColor::colorWithRGBA(0, 1, 0, 1));
    // Red's existing left rule is retargeted to the keyline, so red's left edge lands at 40 + 12 =
    // 52 points.
    auto leftRule = red->priorityRuleForEdge(QBTLayoutEdgeLeft);
    leftRule->setConstrainer(QBTLayoutConstrainerCustom);
    leftRule->setCustomConstrainer(keyline);
    leftRule->setPointOffsetFromConstrainer(12);
    // The override gives the rule an offset of 20 on `other` only; the editing format keeps 12.
    auto override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("pointOffsetFromConstrainer"));
    override->setDouble(20, other);
    leftRule->setPointOffsetFromConstrainerOverride(override);
    // Green's left rule is removed so that the new right rule alone places it: the right edge
    // lands at 100 - 5 = 95 points.
    green->removeLayoutRule(green->priorityRuleForEdge(QBTLayoutEdgeLeft));
    auto rightRule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeRight);
    rightRule->setConstrainer(QBTLayoutConstrainerCustom);
    rightRule->setCustomConstrainer(far);
    rightRule->setPointOffsetFromConstrainer(-5);
    green->addLayoutRule(rightRule);
    // The board is closed, so that the screen's other elements are drawn as they are.
    f.harness.document().setClipInFocus(nullptr);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(&f.harness.document()));
    CanvasTestHarness::runEventLoop();
    f.canvas()._notifyOfSelection({});
    f.harness.layOutAndNotify();
    // Clearing undo here makes "Delete Keyline" the only step the later checks see.
    f.undo().removeAllActions();
    const QImage before = f.grab();
    // The blocks where the rules put them: red from 52 points, green ending at 95 points.
    const QPoint redIn(int(53 * ppp), int(70 * ppp)), redOut(int(51 * ppp), int(70 * ppp));
    const QPoint greenIn(int(94 * ppp), int(20 * ppp)), greenOut(int(96 * ppp), int(20 * ppp));
    // Differing pixels prove that each edge lies between its two sample points before anything is
    // deleted.
    ASSERT_NE(before.pixel(redIn), before.pixel(redOut));
    ASSERT_NE(before.pixel(greenIn), before.pixel(greenOut));

    // One guide selected, then "Don't Delete": nothing changes.
    f.canvas().setSelectedScreenGuides({ZWVariant(keyline)});
    // Scripts the answer to the next alert; the test expects button 1 to leave the keylines in
    // place.
    f.prompter->answerButton(1);
    f.press(Qt::Key_Delete);
    // The canvas takes Delete even when the answer is no, so nothing is passed on.
    EXPECT_TRUE(f.passedOn.isEmpty());
    EXPECT_EQ(screen.screenGuides().size(), 2);
    EXPECT_EQ(leftRule->constrainer(), QBTLayoutConstrainerCustom);
    EXPECT_FALSE(f.undo().canUndo());

    // Both selected, with the shape selected too: the guides take Delete, after asking.
    f.canvas()._notifyOfSelection({f.layer});
    CanvasTestHarness::runEventLoop();
    f.control().setSelectedShapeIndexesFromInspector({0});
    // The guide selection is set after the shape selection, and the test expects it to win Delete
    // over the shape control.
    f.canvas().setSelectedScreenGuides({ZWVariant(keyline), ZWVariant(far)});
    f.press(Qt::Key_Delete);
    // Alerts accumulate in the prompter. The first comes from the declined attempt, which names
    // the one keyline; the second counts the two selected keylines.
    EXPECT_EQ(f.alertTexts(), (QStringList{QStringLiteral("Delete this keyline? | Keyline \"Margin\" will be deleted."),
                                           QStringLiteral("Delete this keyline? | 2 keylines are currently selected and will be deleted.")}));
    EXPECT_TRUE(screen.screenGuides().isEmpty());
    EXPECT_TRUE(f.canvas().selectedScreenGuides().isEmpty());
    EXPECT_EQ(f.shapes().size(), 1) << "the shape stays";
    // The keyline's rule becomes a screen rule whose offset is the keyline's 40 points plus the
    // old 12. That puts red's edge back at 52.
    EXPECT_EQ(leftRule->constrainer(), QBTLayoutConstrainerScreen);
    EXPECT_EQ(leftRule->customConstrainer(), nullptr);
    EXPECT_DOUBLE_EQ(leftRule->pointOffsetFromConstrainer(), 52);
    double overridden = 0;
    ASSERT_TRUE(leftRule->pointOffsetFromConstrainerOverride()->getDouble(&overridden, other));
    // The override is rewritten the same way for `other`: the keyline's position on that format,
    // converted to points, plus the old 20.
    EXPECT_DOUBLE_EQ(overridden, keyline->computedPositionForScreenFormat(other) / QBTMobileScreenFormatPixelsPerPoint(other) + 20);
    const double guidePixels = far->computedPositionForScreenFormat(format, &span);
    EXPECT_EQ(rightRule->constrainer(), QBTLayoutConstrainerScreen);
    // The expected right offset is the guide's position minus `span`, both converted to points,
    // minus the old 5.
    EXPECT_DOUBLE_EQ(rightRule->pointOffsetFromConstrainer(), guidePixels / ppp - span / ppp - 5);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Delete Keyline"));
    EXPECT_TRUE(f.harness.document().isDocumentEdited());
    // Identical pixels at all four sample points show that both blocks stayed where they were.
    const QImage deleted = f.grab();
    for (const QPoint p : {redIn, redOut, greenIn, greenOut})
        EXPECT_EQ(deleted.pixel(p), before.pixel(p)) << p.x() << "," << p.y();

    // Undo brings the keylines and the rules back; redo deletes them again without asking.
    ASSERT_TRUE(f.undo().undo());
    // After undo the guides come back in the order far, then keyline.
    EXPECT_EQ(screen.screenGuides(), (QList<QBTScreenGuidePtr>{far, keyline}));
    EXPECT_EQ(leftRule->customConstrainer(), keyline);
    EXPECT_DOUBLE_EQ(leftRule->pointOffsetFromConstrainer(), 12);
    ASSERT_TRUE(leftRule->pointOffsetFromConstrainerOverride()->getDouble(&overridden, other));
    EXPECT_DOUBLE_EQ(overridden, 20);
    EXPECT_EQ(rightRule->customConstrainer(), far);
    EXPECT_DOUBLE_EQ(rightRule->pointOffsetFromConstrainer(), -5);
    const QImage undone = f.grab();
    for (const QPoint p : {redIn, redOut, greenIn, greenOut})
        EXPECT_EQ(undone.pixel(p), before.pixel(p)) << p.x() << "," << p.y();
    // Redo repeats the deletion without prompting: the alert count stays at 2.
    ASSERT_TRUE(f.undo().redo());
    EXPECT_TRUE(screen.screenGuides().isEmpty());
    EXPECT_DOUBLE_EQ(leftRule->pointOffsetFromConstrainer(), 52);
    EXPECT_EQ(f.alertTexts().size(), 2);

    // No guide selected and no control that deletes: Delete is passed on.
    f.canvas()._notifyOfSelection({});
    f.press(Qt::Key_Delete);
    // Exactly one entry, because every earlier press was taken by the canvas.
    EXPECT_EQ(f.passedOn, QStringList{QStringLiteral("delete:")});
}

namespace {

// Two blocks 20 points wide at 10 and 50 points from the left, selected; menu items are actions whose
// data is the command (or a guide) and whose "tag" property chooses centring, offered to the canvas as
// the quick tools' menus do.
class KeylineCanvas {
public:
    CanvasTestHarness harness;
    std::shared_ptr<QBTGraphicClip> a;
    std::shared_ptr<QBTGraphicClip> b;
    // Computed in the member initialiser, which works because `harness` is declared first and so
    // is constructed before this runs.
    double ppp = QBTMobileScreenFormatPixelsPerPoint(harness.screen().screenFormatInEditing());

    KeylineCanvas()
    {
        QBTEditorRegisterTypes();
        // In points, a spans 10 to 30 across and b spans 50 to 70.
        a = addColourBlock(harness.screen(), QStringLiteral("a"), QRectF(10, 10, 20, 20), ZWColor::colorWithRGBA(1, 0, 0, 1));
        b = addColourBlock(harness.screen(), QStringLiteral("b"), QRectF(50, 40, 20, 20), ZWColor::colorWithRGBA(0, 1, 0, 1));
        harness.layOutAndNotify();
        harness.canvas()._setZoomIncrementFromNonMouse(0);
        harness.canvas().setPan(QPointF(0, 0));
        harness.canvas()._notifyOfSelection({a, b});
        CanvasTestHarness::runEventLoop();
        // Clears undo so each test sees only the steps its own commands make.
        harness.document().undoManager()->removeAllActions();
    }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    bool choose(const QString& selector, const QVariant& data, qint64 tag = 0)
    {
        // A stack action carries the command or guide in its data and the centring choice in its
        // "tag" property. It lives only for this call.
        QAction item;
        item.setData(data);
        item.setProperty("tag", tag);
        // Returns whether the canvas took the selector; the event loop runs before that result is
        // returned.
        const bool taken = harness.canvas().handleAction(selector, &item, harness.canvas().view()->window());
        CanvasTestHarness::runEventLoop();
        return taken;
    }
    QImage grab()
    {
        CanvasTestHarness::runEventLoop();
        harness.canvas().renderNow(harness.canvas().vendrilView());
        harness.canvas().vendrilView()->drawNow();
        return EditorGrab(harness.canvas().vendrilView());
    }
    static QBTScreenGuidePtr guideOf(const QBTLayoutRulePtr& rule)
    {
        // Gives the guide a rule is attached to. It returns null when the rule is null, is not a
        // custom rule, or its custom constrainer is not a guide.
        return rule && rule->constrainer() == QBTLayoutConstrainerCustom
                   ? std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer())
                   : nullptr;
    }
};

} // namespace

TEST(QBTCanvasViewControllerKeylines, NewKeylinesSitAtTheSelectionsEdgeOrCentreAndHoldTheElements)
{
    struct Case {
        const char* command;
        double points; // where the keyline goes, worked out from the two blocks
        quint64 edge;
        bool centred;
    };
    // From the blocks: the left edge is the smallest left, 10; the right edge is the largest
    // right, 70; the centre is (10 + 70) / 2 = 40. The centre case uses the left rule together
    // with content centring.
    const Case cases[] = {{"newKeylineFromLeftEdge", 10, QBTLayoutEdgeLeft, false},
                          {"newKeylineFromRightEdge", 70, QBTLayoutEdgeRight, false},
                          {"newKeylineAtHorizontalCenter", 40, QBTLayoutEdgeLeft, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        KeylineCanvas f;
        QBTMenuFragment& screen = f.harness.screen();
        const QImage before = f.grab();
        const QBTLayoutRulePtr bLeft = f.b->priorityRuleForEdge(QBTLayoutEdgeLeft);
        ASSERT_TRUE(f.choose(QStringLiteral("newKeylineFromQuickTools:"), QString::fromLatin1(c.command)));
        ASSERT_EQ(screen.screenGuides().size(), 1);
        const QBTScreenGuidePtr guide = screen.screenGuides().first();
        // A guide that is not parallel to the x axis is a vertical line, fit for a left or right
        // edge.
        EXPECT_FALSE(guide->isParallelToXAxis());
        // basePosition is in pixels, so the expected points are scaled by ppp.
        EXPECT_DOUBLE_EQ(guide->basePosition(), c.points * f.ppp);
        EXPECT_EQ(guide->name(), QStringLiteral("Keyline 1"));
        // Both selected elements must be attached to the new guide on the case's edge, with
        // centring on only for the centre command.
        for (const auto& element : {f.a, f.b}) {
            EXPECT_EQ(KeylineCanvas::guideOf(element->priorityRuleForEdge(c.edge)), guide);
            EXPECT_EQ(element->centerContentOnLeftEdge(), c.centred);
        }
        EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Keyline"));
        EXPECT_TRUE(f.harness.document().isDocumentEdited());
        // The keyline is drawn at its place below the blocks, where the screen was plain before.
        const QImage after = f.grab();
        // y = 70 points is below both blocks (a ends at 30 and b at 60), so the guide is the only
        // thing drawn there. The point 20 points to the right must stay as it was.
        const QPoint onLine(int(std::lround(c.points * f.ppp)), int(70 * f.ppp));
        EXPECT_NE(after.pixel(onLine), before.pixel(onLine));
        EXPECT_EQ(after.pixel(onLine + QPoint(int(20 * f.ppp), 0)), before.pixel(onLine + QPoint(int(20 * f.ppp), 0)));

        ASSERT_TRUE(f.undo().undo());
        EXPECT_TRUE(screen.screenGuides().isEmpty());
        // Undo restores b's original left rule object, not a copy: screen-based at 50, with no
        // right rule and no centring.
        EXPECT_EQ(f.b->priorityRuleForEdge(QBTLayoutEdgeLeft), bLeft);
        EXPECT_EQ(bLeft->constrainer(), QBTLayoutConstrainerScreen);
        EXPECT_DOUBLE_EQ(bLeft->pointOffsetFromConstrainer(), 50);
        EXPECT_EQ(f.b->priorityRuleForEdge(QBTLayoutEdgeRight), nullptr);
        EXPECT_FALSE(f.b->centerContentOnLeftEdge());
    }

    // Three guides already: the next is the fourth; with nothing selected it goes to 0 and holds nothing.
    KeylineCanvas f;
    // These three guides are placed in format 2 at base positions 5, 15 and 25.
    for (double x : {5.0, 15.0, 25.0})
        f.harness.screen().addScreenGuide(QBTScreenGuide::screenGuideParallelToYAxisAtPosition(x, 2));
    f.harness.canvas()._notifyOfSelection({});
    // With nothing selected the command is still taken: it creates a guide at 0 and attaches
    // nothing to it.
    ASSERT_TRUE(f.choose(QStringLiteral("newKeylineFromQuickTools:"), QStringLiteral("newKeylineFromRightEdge")));
    // The new guide is expected at the front of the list.
    const QBTScreenGuidePtr fourth = f.harness.screen().screenGuides().first();
    EXPECT_EQ(fourth->name(), QStringLiteral("Keyline 4"));
    EXPECT_DOUBLE_EQ(fourth->basePosition(), 0);
    // a's left rule is still screen-based, so no element was moved onto the guide.
    EXPECT_EQ(f.a->priorityRuleForEdge(QBTLayoutEdgeLeft)->constrainer(), QBTLayoutConstrainerScreen);
}

TEST(QBTCanvasViewControllerKeylines, AlignmentsRewriteTheRulesAndUndoInOneStep)
{
    KeylineCanvas f;
    // Only b is selected, so only b's rules are rewritten.
    f.harness.canvas()._notifyOfSelection({f.b});
    const QBTLayoutRulePtr left = f.b->priorityRuleForEdge(QBTLayoutEdgeLeft);
    // Offset 30 and an added right screen rule give b a starting state that each alignment must
    // change, and that undo must restore.
    left->setPointOffsetFromConstrainer(30);
    auto right = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
    f.b->addLayoutRule(right);
    // A snapshot of b's rule objects; after each undo the list must hold the same objects in the
    // same order.
    const QList<QBTLayoutRulePtr> rules = f.b->layoutRules();
    // A keyline at base position 100 in format 2, used by the last case and by the centring steps.
    auto keyline = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, 2);
    f.harness.screen().addScreenGuide(keyline);

    struct Case {
        QString name;
        QVariant data;
        // left rule: on the screen at 0 (s), on the keyline (k); right rule: on the screen (s), none (-)
        QString leftRight;
    };
    // The first three cases send a command string; the last sends the keyline itself as data.
    const Case cases[] = {{QStringLiteral("Left edge to screen"), QStringLiteral("leftEdgeToScreen"), QStringLiteral("s-")},
                          {QStringLiteral("Right edge to screen"), QStringLiteral("rightEdgeToScreen"), QStringLiteral("-s")},
                          {QStringLiteral("Left & right edges to screen"), QStringLiteral("leftAndRightEdgesToScreen"),
                           QStringLiteral("ss")},
                          {QStringLiteral("Left edge to keyline"), ZWVariant(std::static_pointer_cast<ZWObject>(keyline)),
                           QStringLiteral("ks")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(f.choose(QStringLiteral("alignFromQuickTools:"), c.data));
        const QBTLayoutRulePtr l = f.b->priorityRuleForEdge(QBTLayoutEdgeLeft);
        const QBTLayoutRulePtr r = f.b->priorityRuleForEdge(QBTLayoutEdgeRight);
        // Encodes each rule as one letter: '-' for absent, 'k' for on the keyline, 's' for on the
        // screen at offset 0, '?' for anything else. The left rule comes first.
        const QString got = QString(!l ? QChar('-') : KeylineCanvas::guideOf(l) == keyline ? QChar('k')
                                                  : l->constrainer() == QBTLayoutConstrainerScreen &&
                                                            l->pointOffsetFromConstrainer() == 0
                                                      ? QChar('s')
                                                      : QChar('?')) +
                            QString(!r ? QChar('-') : r->constrainer() == QBTLayoutConstrainerScreen &&
                                                              r->pointOffsetFromConstrainer() == 0
                                                          ? QChar('s')
                                                          : QChar('?'));
        EXPECT_EQ(got, c.leftRight);
        EXPECT_FALSE(f.b->centerContentOnLeftEdge());
        EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Align"));
        // Undoing after each case means every case starts from the same two rules.
        ASSERT_TRUE(f.undo().undo());
        EXPECT_EQ(f.b->layoutRules(), rules);
        EXPECT_DOUBLE_EQ(left->pointOffsetFromConstrainer(), 30);
    }

    // Centring on the keyline, then the same keyline from the left-edge menu: centring goes off.
    const QVariant onKeyline = ZWVariant(std::static_pointer_cast<ZWObject>(keyline));
    // Tag 1 turns centring on; the same keyline with tag 0 turns it off again.
    ASSERT_TRUE(f.choose(QStringLiteral("alignFromQuickTools:"), onKeyline, 1));
    EXPECT_TRUE(f.b->centerContentOnLeftEdge());
    EXPECT_EQ(KeylineCanvas::guideOf(f.b->priorityRuleForEdge(QBTLayoutEdgeLeft)), keyline);
    ASSERT_TRUE(f.choose(QStringLiteral("alignFromQuickTools:"), onKeyline, 0));
    EXPECT_FALSE(f.b->centerContentOnLeftEdge());
    // One undo reverts only the last choice, so centring comes back: each choose is its own step.
    ASSERT_TRUE(f.undo().undo());
    EXPECT_TRUE(f.b->centerContentOnLeftEdge());
}

// Master keylines belong to the project, not to a screen: a multi-page screen in editing shows two
// master keylines and one of its own; another screen also has an element on a master keyline.
TEST(QBTCanvasViewControllerKeylines, MasterKeylinesAreCountedAndTheirDeletionRewritesEveryScreen)
{
    CanvasTestHarness harness;
    QBTEditorRegisterTypes();
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    // Installs the recording prompter for the whole test, as CommandCanvas does.
    ZWPrompter::Scope scope{prompter};
    QBTDocument& document = harness.document();
    QBTCanvasViewController& canvas = harness.canvas();
    const QBTMobileScreenFormat format = harness.screen().screenFormatInEditing();
    const QBTMobileScreenFormat other = format == 2 ? 8 : 2;
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    auto* root = dynamic_cast<QBTAppPatchRootNode*>(document.appPatch()->rootNode());
    ASSERT_TRUE(root);
    root->setDefaultScreenFormat(format);
    // Starts the project with no master keylines of its own.
    for (const QBTScreenGuidePtr& guide : root->screenGuides())
        root->removeScreenGuide(guide);
    auto master = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(40 * ppp, format);
    master->setName(QStringLiteral("Gutter"));
    auto otherMaster = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(150 * ppp, format);
    // otherMaster is added before master; `masters` records the order undo must bring back.
    root->addScreenGuide(otherMaster);
    root->addScreenGuide(master);
    const QList<QBTScreenGuidePtr> masters = root->screenGuides();

    // A left rule `offset` points right of the master keyline, with `overridden` points on `other`.
    const auto onMaster = [&](const QBTClipBaseElementPtr& element, double offset, std::optional<double> overridden) {
        const QBTLayoutRulePtr rule = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
        rule->setConstrainer(QBTLayoutConstrainerCustom);
        rule->setCustomConstrainer(master);
        rule->setPointOffsetFromConstrainer(offset);
        if (overridden) {
            auto override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("pointOffsetFromConstrainer"));
            override->setDouble(*overridden, other);
            rule->setPointOffsetFromConstrainerOverride(override);
        }
        return rule;
    };
    const auto makePages = [&](const QString& name) {
        // Each screen gets its default clip containers and the same format in editing as the
        // harness screen, so ppp applies to it.
        auto screen = std::make_shared<QBTSequenceFragment>(name);
        screen->makeDefaultClipContainers();
        screen->setScreenFormatInEditing(format);
        return screen;
    };
    auto pages = makePages(QStringLiteral("Pages"));
    auto red = addColourTrack(*pages, QStringLiteral("red"), QRectF(0, 60, 30, 30), ZWColor::colorWithRGBA(1, 0, 0, 1));
    // Red ends up 12 points right of the master at 40, so it starts at 52.
    const QBTLayoutRulePtr redRule = onMaster(red, 12, std::nullopt);
    auto own = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(250 * ppp, format);
    pages->addScreenGuide(own);
    auto elsewhere = makePages(QStringLiteral("Elsewhere"));
    auto green = addColourTrack(*elsewhere, QStringLiteral("green"), QRectF(0, 10, 30, 30), ZWColor::colorWithRGBA(0, 1, 0, 1));
    // Green is 5 points right of the master, with 20 on `other`. After the deletion these should
    // become 45 points and the master's position on `other` plus 20.
    const QBTLayoutRulePtr greenRule = onMaster(green, 5, 20.0);
    // The second screen is added to the project but never edited, so its rule is rewritten without
    // being shown.
    document.appPatch()->addNode(elsewhere);
    harness.editScreen(pages);
    ASSERT_TRUE(pages->supportsMasterScreenGuides());
    // Three guides are visible: two project masters and the screen's own.
    ASSERT_EQ(pages->screenGuidesIncludingMaster().size(), 3);
    canvas._setZoomIncrementFromNonMouse(0);
    canvas.setPan(QPointF(0, 0));
    CanvasTestHarness::runEventLoop();
    document.undoManager()->removeAllActions();
    const auto grab = [&] {
        CanvasTestHarness::runEventLoop();
        canvas.renderNow(canvas.vendrilView());
        canvas.vendrilView()->drawNow();
        return EditorGrab(canvas.vendrilView());
    };

    // A new keyline is numbered after the master ones too.
    {
        // With three guides visible, the next keyline is numbered 4, and it goes to the screen,
        // which then holds two.
        QAction item;
        item.setData(QStringLiteral("newKeylineFromLeftEdge"));
        ASSERT_TRUE(canvas.handleAction(QStringLiteral("newKeylineFromQuickTools:"), &item, canvas.view()->window()));
        CanvasTestHarness::runEventLoop();
        ASSERT_EQ(pages->screenGuides().size(), 2);
        EXPECT_EQ(pages->screenGuides().first()->name(), QStringLiteral("Keyline 4"));
        ASSERT_TRUE(document.undoManager()->undo());
        EXPECT_EQ(pages->screenGuides(), QList<QBTScreenGuidePtr>{own});
    }

    // The red block starts 52 points from the left.
    const QImage before = grab();
    // y = 75 points is inside red's height of 60 to 90; x sits one point each side of red's left
    // edge at 52.
    const QPoint redIn(int(53 * ppp), int(75 * ppp)), redOut(int(51 * ppp), int(75 * ppp));
    ASSERT_NE(before.pixel(redIn), before.pixel(redOut));

    // The shortcut lives on the stack for the rest of the test and routes Delete the way the
    // window does.
    QShortcut deleteKey(QKeySequence(Qt::Key_Delete), canvas.view()->window());
    QStringList passedOn;
    QObject::connect(&deleteKey, &QShortcut::activated, [&] {
        if (!canvas.handleAction(QStringLiteral("delete:"), nullptr, canvas.view()->window()))
            passedOn.append(QStringLiteral("delete:"));
    });
    canvas.setSelectedScreenGuides({ZWVariant(master)});
    EditorInput::keyClick(canvas.vendrilView(), Qt::Key_Delete);
    CanvasTestHarness::runEventLoop();
    EXPECT_TRUE(passedOn.isEmpty());
    // Exactly one alert was raised, and its text names the master keyline.
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.informativeText, QStringLiteral("Keyline \"Gutter\" will be deleted."));

    // Gone from the project; the screen's own keyline and the other master stay.
    EXPECT_EQ(root->screenGuides(), QList<QBTScreenGuidePtr>{otherMaster});
    // The edited screen's own keyline is untouched, and the other master stays in the project.
    EXPECT_EQ(pages->screenGuides(), QList<QBTScreenGuidePtr>{own});
    // Both screens' rules are screen rules that keep their elements in place.
    for (const QBTLayoutRulePtr& rule : {redRule, greenRule}) {
        // Both rules, including the one on the screen not in editing, lose their custom
        // constrainer.
        EXPECT_EQ(rule->constrainer(), QBTLayoutConstrainerScreen);
        EXPECT_EQ(rule->customConstrainer(), nullptr);
    }
    EXPECT_DOUBLE_EQ(redRule->pointOffsetFromConstrainer(), 52);
    // 45 = the master's 40 points + green's 5.
    EXPECT_DOUBLE_EQ(greenRule->pointOffsetFromConstrainer(), 45);
    double overridden = 0;
    ASSERT_TRUE(greenRule->pointOffsetFromConstrainerOverride()->getDouble(&overridden, other));
    // Green's override is rewritten from the master's position on `other`, converted to points,
    // plus the old 20.
    EXPECT_DOUBLE_EQ(overridden, master->computedPositionForScreenFormat(other) / QBTMobileScreenFormatPixelsPerPoint(other) + 20);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Delete Keyline"));
    const QImage deleted = grab();
    // Red's pixels match the image taken before the deletion.
    EXPECT_EQ(deleted.pixel(redIn), before.pixel(redIn));
    EXPECT_EQ(deleted.pixel(redOut), before.pixel(redOut));

    // One undo brings the master keyline back to the project, in its place, and both screens' rules.
    ASSERT_TRUE(document.undoManager()->undo());
    // Restores the masters in their original order, not just their membership.
    EXPECT_EQ(root->screenGuides(), masters);
    for (const QBTLayoutRulePtr& rule : {redRule, greenRule})
        EXPECT_EQ(rule->customConstrainer(), master);
    EXPECT_DOUBLE_EQ(redRule->pointOffsetFromConstrainer(), 12);
    EXPECT_DOUBLE_EQ(greenRule->pointOffsetFromConstrainer(), 5);
    ASSERT_TRUE(greenRule->pointOffsetFromConstrainerOverride()->getDouble(&overridden, other));
    EXPECT_DOUBLE_EQ(overridden, 20);
    const QImage undone = grab();
    EXPECT_EQ(undone.pixel(redIn), before.pixel(redIn));
    EXPECT_EQ(undone.pixel(redOut), before.pixel(redOut));
}

// Elements in the layout flow of a screen laid out left to right: the selection's bounds stack the
// selected elements from the screen's left edge, each after the one before it in the selection, so an
// element of the flow that is not selected moves nothing.
TEST(QBTCanvasViewControllerKeylines, FlowElementsOfTheSelectionStackFromTheLeftEdge)
{
    struct Case {
        const char* command;
        double points; // worked out by hand: b at 5 … 25, then c at 25 + 10 … 65
    };
    // Left takes b's start at 5, right takes c's end at 65, and the centre is (5 + 65) / 2 = 35.
    const Case cases[] = {{"newKeylineFromLeftEdge", 5}, {"newKeylineFromRightEdge", 65}, {"newKeylineAtHorizontalCenter", 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        KeylineCanvas f;
        // Horizontal layout makes the flow run from left to right.
        f.harness.screen().setLayoutIsHorizontal(true);
        // lead is 40 points wide and comes first in the flow but is never selected. If it counted,
        // b would start at 45 instead of 5.
        auto lead = addColourBlock(f.harness.screen(), QStringLiteral("lead"), QRectF(0, 80, 40, 20),
                                   ZWColor::colorWithRGBA(0, 0, 1, 1));
        auto c3 = addColourBlock(f.harness.screen(), QStringLiteral("c"), QRectF(0, 40, 30, 20), ZWColor::colorWithRGBA(0, 0, 1, 1));
        // Each left rule is made a flow rule with the given offset: b goes 5 after the start and
        // is 20 wide (5 to 25); c goes 10 after b and is 30 wide (35 to 65).
        const std::pair<QBTClipBaseElementPtr, double> flowing[] = {{lead, 0}, {f.b, 5}, {c3, 10}};
        for (const auto& [element, offset] : flowing) {
            const QBTLayoutRulePtr left = element->priorityRuleForEdge(QBTLayoutEdgeLeft);
            left->setConstrainer(QBTLayoutConstrainerLayoutFlow);
            left->setPointOffsetFromConstrainer(offset);
        }
        f.harness.layOutAndNotify();
        // Only b and c are selected, in that order, which is the order they are stacked in.
        f.harness.canvas()._notifyOfSelection({f.b, c3});
        CanvasTestHarness::runEventLoop();
        ASSERT_TRUE(f.choose(QStringLiteral("newKeylineFromQuickTools:"), QString::fromLatin1(c.command)));
        ASSERT_EQ(f.harness.screen().screenGuides().size(), 1);
        // The guide's base position is in pixels, so the hand-worked points are scaled by ppp.
        EXPECT_DOUBLE_EQ(f.harness.screen().screenGuides().first()->basePosition(), c.points * f.ppp);
    }
}
