/*
 * Drives the interaction list inspector pane through clicks, typed text and direct delegate calls,
 * then checks the edited element's enabled-kind mask, its per-kind action sequences, the undo
 * stack and the document's change count. The fixture builds a small project with its first screen
 * in editing, gives a recording delegate that document, and shows the pane in a test window; each
 * test then calls inspectObject on an element before it touches any control. The pane's embedded
 * interaction editor edits the selected action and asks the pane back for the element and the
 * default data-slot source. Two small script-object classes let one test check which objects
 * receive the screen and the project graph. A last test reaches the pane through the inspector
 * host rather than the fixture.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "InteractionTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipInteractionListInspector.h"
#include "QBTProjectNotifications.h"
#include "ZWNotificationCenter.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTImageClip.h"
#include "QBTInspectorSelection.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorsRegisterPanes.h"
#include "QBTInteractionViewController.h"
#include "QBTSampleProject.h"
#include "RecordingInspectorDelegate.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// A plug-in control's script object that takes the screen in editing and the project graph.
class ScreenAwareBridge : public ZWObject {
    ZW_OBJECT(ScreenAwareBridge, ZWObject)
public:
    // Registers the two keys by name; the test reads back through screen() and graph() what the
    // pane set under "fragmentInEditing" and "appPatch", so the property names, not the member
    // names, are what must match.
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("fragmentInEditing", &ScreenAwareBridge::screen, &ScreenAwareBridge::setScreen);
        info.addProperty("appPatch", &ScreenAwareBridge::graph, &ScreenAwareBridge::setGraph);
    }
    ZWObjectPtr screen() const { return m_screen; }
    void setScreen(const ZWObjectPtr& screen) { m_screen = screen; }
    ZWObjectPtr graph() const { return m_graph; }
    void setGraph(const ZWObjectPtr& graph) { m_graph = graph; }

private:
    // Both stay empty until the pane's bridge hand-off sets them.
    ZWObjectPtr m_screen;
    ZWObjectPtr m_graph;
};
// The with-properties form makes defineProperties take effect; PlainBridge below uses the plain
// form and so has neither key.
ZW_DEFINE_CLASS_WITH_PROPERTIES(ScreenAwareBridge, ZWObject)

// A script object with neither key.
class PlainBridge : public ZWObject {
    ZW_OBJECT(PlainBridge, ZWObject)
};
ZW_DEFINE_CLASS(PlainBridge, ZWObject)

using Events = QList<QBTInteractEventDescriptorPtr>;

class QBTClipInteractionListInspectorTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite, before the first fixture is built.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    // Order: the screen in editing and the delegate's document are set first, then the pane gets
    // the delegate, then the window wraps the pane's view at the view's current size.
    void SetUp() override
    {
        project.document->setFragmentInEditing(project.first.get());
        delegate.document = project.document.get();
        pane = std::make_unique<QBTClipInteractionListInspector>();
        pane->setDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
    }
    // Reverse of SetUp: the window, which frees the pane's view, goes while the pane still exists.
    void TearDown() override
    {
        window.reset(); // frees the pane's view
        pane.reset();
    }

    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // The action editor inside the pane; tests compare its interactEvent with the model to see
    // which action it is showing.
    QBTInteractionViewController* editor() const { return pane->interactionViewController(); }
    // Check boxes are clicked on their box, buttons in their middle.
    static void click(QWidget* widget)
    {
        // For a check box 20 pixels high the point is (7, 10); any other widget, say 60 by 24, is
        // clicked at (30, 12).
        const QPointF at = qobject_cast<QCheckBox*>(widget) ? QPointF(7, widget->height() / 2.0)
                                                            : QRectF(widget->rect()).center();
        EditorInput::click(widget, at);
    }
    // Gives an empty list when the element has no sequence for the kind, so callers can test sizes
    // without a null check; an existing empty sequence gives an empty list too.
    Events events(const QBTClipBaseElement& element, quint64 kind) const
    {
        const auto sequence = element.interactEventsForTouchInteraction(qint64(kind));
        return sequence ? sequence->interactEvents() : Events();
    }

    // Declared first, so it is destroyed last, after window, pane and delegate.
    EditorSmallProject project;
    RecordingInspectorDelegate delegate;
    std::unique_ptr<QBTClipInteractionListInspector> pane;
    std::unique_ptr<EditorTestWindow> window;
};

// What the kind buttons and the switch show for each set of supported kinds.
TEST_F(QBTClipInteractionListInspectorTest, KindButtonsFollowTheSupportedKinds)
{
    // One row per supported-kinds mask: enabled states of the three kind buttons and the check
    // box, the tap button's title and width, the check box text, and whether long press and pinch
    // are shown.
    struct Row {
        quint64 mask;
        bool tap, longPress, pinch, box;
        const char* tapTitle;
        int tapWidth;
        const char* boxTitle;
        bool othersShown;
    };
    const Row rows[] = {
        {0, false, false, false, false, "Tap", 53, "When user taps:", true},
        {1, true, false, false, true, "Tap", 53, "When user taps:", true},
        {17, true, true, false, true, "Tap", 53, "When user taps:", true},
        {9, true, false, true, true, "Tap", 53, "When user taps:", true},
        {0x40000000, false, false, false, true, "Selection Change", 150, "When user changes selection:", false},
    };
    // Each row adds a fresh element to the same screen and re-points the pane at it, so only the
    // pane carries over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        auto clip = addInteractClip(*project.first, row.mask);
        // Every element gets these labels, but only the 0x40000000 row shows them; the other rows
        // keep "Tap" and "When user taps:".
        clip->labels = {QStringLiteral("Selection Change"), QStringLiteral("When user changes selection")};
        pane->inspectObject(clip.get());
        EXPECT_EQ(pane->tapButton()->isEnabled(), row.tap);
        EXPECT_EQ(pane->tapButton()->text(), QString::fromUtf8(row.tapTitle));
        // The width follows the title: 53 for "Tap", 150 for "Selection Change".
        EXPECT_EQ(pane->tapButton()->width(), row.tapWidth);
        EXPECT_EQ(pane->longPressButton()->isVisible(), row.othersShown);
        EXPECT_EQ(pane->pinchButton()->isVisible(), row.othersShown);
        // With long press and pinch shown, tap is the kind selected on inspect; with them hidden
        // the tap button is left unchecked.
        if (row.othersShown) {
            EXPECT_EQ(pane->longPressButton()->isEnabled(), row.longPress);
            EXPECT_EQ(pane->pinchButton()->isEnabled(), row.pinch);
            EXPECT_TRUE(pane->tapButton()->isChecked());
        } else {
            EXPECT_FALSE(pane->tapButton()->isChecked());
        }
        // The check box is disabled only for mask 0, where no kind is supported.
        EXPECT_EQ(pane->enableActionCheckbox()->isEnabled(), row.box);
        EXPECT_EQ(pane->enableActionCheckbox()->text(), QString::fromUtf8(row.boxTitle));
    }
}

// Long press, switched on, one action added: two actions, go back first, each click one undo step; the
// kind click itself changes nothing.
TEST_F(QBTClipInteractionListInspectorTest, LongPressSwitchedOnAndAddedUndoesInTwoSteps)
{
    QBTButtonClip& button = *project.button;
    // Saved so the end can show the mask came back exactly, whatever kinds the sample button
    // already had on.
    const quint64 before = button.enabledInteractions();
    pane->inspectObject(&button);

    click(pane->longPressButton());
    EXPECT_EQ(pane->selectedInteractionType(), quint64(QBTTouchInteractionLongPress));
    EXPECT_EQ(pane->enableActionCheckbox()->text(), QStringLiteral("When user long presses:"));
    EXPECT_FALSE(pane->enableActionCheckbox()->isChecked());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(project.document->changeCount(), 0);

    // Switching on makes the first action and add appends a second; each is its own undo step, so
    // the change count reaches 2.
    click(pane->enableActionCheckbox());
    click(pane->addEventButton());
    EditorSettle();
    const Events added = events(button, QBTTouchInteractionLongPress);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0]->eventAction(), quint64(QBTInteractEventActionGoBack));
    // The appended action gets the "_default" animation and the data-sheet send target.
    EXPECT_EQ(added[1]->animationId(), QStringLiteral("_default"));
    EXPECT_EQ(added[1]->sendDataTarget(), quint64(QBTSendDataTargetDataSheet));
    EXPECT_EQ(button.enabledInteractions(), before | QBTTouchInteractionLongPress);
    EXPECT_EQ(project.document->changeCount(), 2);

    // the two segments show; after the undo of the add the control is gone from the pane
    ZWSegmentedControl* segments = pane->eventSeqItemsSeg();
    ASSERT_TRUE(segments->isVisible());
    EXPECT_EQ(segments->segmentCount(), 2);
    // Two 22-pixel segments plus 8 gives 52.
    EXPECT_EQ(segments->width(), 22 * 2 + 8);
    // segmentRect is in the control's coordinates; adding the control's top-left gives a point in
    // the pane's view.
    const QPoint inSecond = segments->geometry().topLeft() + segments->segmentRect(1).center().toPoint();
    const double ratio = EditorExpectedPixelRatio();
    // The grab is in device pixels, so view points are scaled: at ratio 2, point (40, 100) reads
    // pixel (80, 200).
    const QPoint pixel(int(inSecond.x() * ratio), int(inSecond.y() * ratio));
    const uint32_t withSegments = EditorGrabPixel(EditorGrab(pane->view()), pixel);

    // Undo runs latest first: the add goes (one action left, segments hidden, so the sampled pixel
    // differs), then the switch-on.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(events(button, QBTTouchInteractionLongPress).size(), 1);
    EXPECT_FALSE(segments->isVisible());
    EXPECT_NE(EditorGrabPixel(EditorGrab(pane->view()), pixel), withSegments);
    ASSERT_TRUE(undo()->undo());
    // With the switch-on undone there is no sequence at all, not an empty one.
    EXPECT_FALSE(button.interactEventsForTouchInteraction(QBTTouchInteractionLongPress));
    EXPECT_EQ(button.enabledInteractions(), before);
    EXPECT_FALSE(pane->enableActionCheckbox()->isChecked());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(project.document->changeCount(), 0);
}

// The first action of a kind switched on fits the element's place; off and on again keeps the actions.
TEST_F(QBTClipInteractionListInspectorTest, SwitchingOnMakesTheFirstActionAndOffKeepsTheActions)
{
    // A second screen with a tab bar menu format; the first action made there differs from the one
    // made on a plain screen.
    auto tabs = QBTAddSampleScreen(*project.graph, QStringLiteral("Tabs"), 2);
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    // Per row: the screen the element goes on, its supported mask, the kind switched on, the
    // expected first action and the expected mask afterwards.
    struct Row {
        const char* name;
        QBTMenuFragment* screen;
        quint64 mask;
        quint64 kind;
        quint64 action;
        quint64 enabledAfter;
    };
    const Row rows[] = {
        {"plain", project.first.get(), 1, QBTTouchInteractionTap, QBTInteractEventActionGoBack, 1 | 16},
        {"tab bar", tabs.get(), 1, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, 1 | 16},
        {"own event", project.first.get(), 0x40000000, 0x40000000, QBTInteractEventActionSendData, 0x40000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto clip = addInteractClip(*row.screen, row.mask);
        // Kind 16 is already on with one action: the tap rows end with 1|16 = 17, keeping that
        // bit, while the own-event row ends with 0x40000000 alone.
        clip->setEnabledInteractions(16); // another kind is on already (with an action)
        clip->setInteractEvents(makeSequence(1), 16);
        pane->inspectObject(clip.get());
        click(pane->enableActionCheckbox());
        const Events made = events(*clip, row.kind);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0]->eventAction(), row.action);
        // Only a send-data first action has a target to check; here it is the data slot.
        if (row.action == QBTInteractEventActionSendData) {
            EXPECT_EQ(made[0]->sendDataTarget(), quint64(QBTSendDataTargetDataSlot));
        }
        EXPECT_EQ(clip->enabledInteractions(), row.enabledAfter);
        // The new action is the one the embedded editor shows.
        EXPECT_EQ(editor()->interactEvent(), made[0]);

        // Off then on again toggles the bit without rebuilding the sequence, so the same action
        // objects come back.
        click(pane->enableActionCheckbox());
        EXPECT_FALSE(clip->enabledInteractions() & row.kind);
        click(pane->enableActionCheckbox());
        EXPECT_TRUE(clip->enabledInteractions() & row.kind);
        EXPECT_EQ(events(*clip, row.kind), made);
    }
}

// Seven actions: six segments and no add; the seventh cannot be reached. Remove keeps the last action
// and selects the new last one when the last was selected.
TEST_F(QBTClipInteractionListInspectorTest, SixActionsAtMostAndRemoveSelectsTheNewLast)
{
    auto clip = addInteractClip(*project.first, 1);
    clip->setEnabledInteractions(1);
    // Seven actions stored, but the control shows six segments labelled 1 to 6, and add is
    // disabled at that count.
    clip->setInteractEvents(makeSequence(7), 1);
    pane->inspectObject(clip.get());
    EXPECT_EQ(pane->eventSeqItemsSeg()->segmentCount(), 6);
    EXPECT_EQ(pane->eventSeqItemsSeg()->labelForSegment(5), QStringLiteral("6"));
    EXPECT_FALSE(pane->addEventButton()->isEnabled());
    EXPECT_TRUE(pane->removeEventButton()->isEnabled());

    // Index 5 is the sixth action; selecting it moves the editor to that action.
    EditorUser::clickSegment(pane->eventSeqItemsSeg(), 5);
    EXPECT_EQ(pane->selectedItem(), 5);
    EXPECT_EQ(editor()->interactEvent(), events(*clip, 1)[5]);
    EXPECT_FALSE(undo()->canUndo()) << "choosing an action changes nothing";

    // Kept so later checks can tell which action objects survive each removal.
    const Events seven = events(*clip, 1);
    // With the sixth selected, remove drops it; the old seventh moves to index 5 and the selection
    // stays at 5 because a sixth still exists.
    click(pane->removeEventButton());
    Events six = events(*clip, 1);
    ASSERT_EQ(six.size(), 6);
    EXPECT_EQ(six[5], seven[6]);
    EXPECT_EQ(pane->selectedItem(), 5);
    click(pane->removeEventButton()); // the selected sixth goes: the fifth is the new last
    ASSERT_EQ(events(*clip, 1).size(), 5);
    // Five left, so the selection falls back to index 4 and the editor follows to the old fifth
    // action.
    EXPECT_EQ(pane->selectedItem(), 4);
    EXPECT_EQ(editor()->interactEvent(), seven[4]);
    // Five actions is under the limit, so add is enabled again.
    EXPECT_TRUE(pane->addEventButton()->isEnabled());

    // A lone action is kept: remove leaves one action and records no change.
    auto single = addInteractClip(*project.first, 1);
    single->setEnabledInteractions(1);
    single->setInteractEvents(makeSequence(1), 1);
    pane->inspectObject(single.get());
    // Read after inspecting, so only the remove click is measured.
    const qint64 steps = project.document->changeCount();
    click(pane->removeEventButton());
    EXPECT_EQ(events(*single, 1).size(), 1);
    EXPECT_EQ(project.document->changeCount(), steps);
}

// A kind that is on without actions shows off; the refresh leaves the model alone and the next edit
// switches the kind off within its own undo step.
TEST_F(QBTClipInteractionListInspectorTest, AKindOnWithoutActionsIsSwitchedOffByTheNextEdit)
{
    // Tap and kind 16 both on; tap's sequence exists but is empty, while 16 has one action.
    auto clip = addInteractClip(*project.first, 17);
    clip->setEnabledInteractions(1 | 16);
    clip->setInteractEvents(std::make_shared<QBTInteractEventSequence>(), 1);
    clip->setInteractEvents(makeSequence(1), 16);
    pane->inspectObject(clip.get());
    // The box shows off for tap because its sequence has no actions, though its bit is set; mask
    // and change count are untouched by showing it.
    EXPECT_FALSE(pane->enableActionCheckbox()->isChecked());
    EXPECT_EQ(clip->enabledInteractions(), quint64(1 | 16));
    EXPECT_EQ(project.document->changeCount(), 0);

    // Long press and add is the next edit: tap's bit is cleared within the same step as the add,
    // so the mask drops to 16 and kind 16 holds two actions.
    click(pane->longPressButton());
    click(pane->addEventButton());
    EXPECT_EQ(clip->enabledInteractions(), quint64(16));
    EXPECT_EQ(events(*clip, 16).size(), 2);
    // One undo restores the bit and the action count together, and nothing else is left to undo.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(clip->enabledInteractions(), quint64(1 | 16));
    EXPECT_EQ(events(*clip, 16).size(), 1);
    EXPECT_FALSE(undo()->canUndo());
}

// A new kind from the editor replaces the selected action (a fresh one) or, past the end, is appended;
// one undo puts the whole sequence back.
TEST_F(QBTClipInteractionListInspectorTest, ChangingTheKindReplacesTheSelectedActionOrAppends)
{
    auto clip = addInteractClip(*project.first, 1);
    clip->setEnabledInteractions(1);
    clip->setInteractEvents(makeSequence(2), 1);
    const Events old = events(*clip, 1);
    // The second action carries a URL, so the check after the kind change can show its replacement
    // is a fresh object without it.
    old[1]->setExternalTargetId(QStringLiteral("https://example.org/"));
    pane->inspectObject(clip.get());
    // Selects the second action so the kind change replaces it instead of appending.
    EditorUser::clickSegment(pane->eventSeqItemsSeg(), 1);

    // The action button tagged 1001 in the editor changes the selected action's kind; the first
    // action object stays, the second is swapped for a new one.
    click(editor()->actionButtonWithTag(1001));
    const Events changed = events(*clip, 1);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0], old[0]);
    EXPECT_NE(changed[1], old[1]);
    EXPECT_EQ(changed[1]->eventAction(), quint64(QBTInteractEventActionGoToTarget));
    EXPECT_EQ(changed[1]->animationId(), QStringLiteral("_default"));
    EXPECT_EQ(changed[1]->screenStackOperation(), quint64(QBTScreenStackOperationPush));
    EXPECT_TRUE(changed[1]->externalTargetId().isEmpty());
    EXPECT_EQ(editor()->interactEvent(), changed[1]);
    // The whole replacement is one change and one undo step.
    EXPECT_EQ(project.document->changeCount(), 1);
    ASSERT_TRUE(undo()->undo());
    // Undo restores the same two objects, the URL-bearing second one included.
    EXPECT_EQ(events(*clip, 1), old);

    // nothing to replace: the new action is appended to a new sequence
    auto empty = addInteractClip(*project.first, 1);
    pane->inspectObject(empty.get());
    // Called directly as the editor's delegate callback with send data and a data-slot target; a
    // sequence is made holding just this action.
    pane->interactionViewControllerChangeActionType(editor(), QBTInteractEventActionSendData, QBTSendDataTargetDataSlot);
    const Events appended = events(*empty, 1);
    ASSERT_EQ(appended.size(), 1);
    EXPECT_EQ(appended[0]->eventAction(), quint64(QBTInteractEventActionSendData));
    EXPECT_EQ(appended[0]->sendDataTarget(), quint64(QBTSendDataTargetDataSlot));
}

// Choosing another send-data target clears what the earlier target had set, as one undo step that
// puts every value back.
TEST_F(QBTClipInteractionListInspectorTest, SwitchingTheSendDataTargetClearsTheEarlierSettingsInOneStep)
{
    auto clip = addInteractClip(*project.first, 1);
    auto source = addInteractClip(*project.first, 1, QStringLiteral("source"));
    // Fills every field a web-service send-data action can carry, so the target switch can be
    // checked to clear each one.
    auto action = std::make_shared<QBTInteractEventDescriptor>();
    action->setEventAction(QBTInteractEventActionSendData);
    action->setSendDataTarget(QBTSendDataTargetWebService);
    action->setTargetInProject(project.second);
    action->setDataCollectionSources({source});
    action->setClearDynamicDataOnCollection(true);
    action->setDataClearingTargets({source});
    action->setPostActionTargetInProject_onSuccess(project.second);
    action->setPostActionTargetInProject_onFailure(project.first);
    action->setTargetDataSlot(source);
    action->setDataSlotValue(QStringLiteral("fixed"));
    clip->setEnabledInteractions(1);
    clip->setInteractEvents(std::make_shared<QBTInteractEventSequence>(Events{action}), 1);
    pane->inspectObject(clip.get());
    // The sole action is shown by the editor without any segment click.
    ASSERT_EQ(editor()->interactEvent(), action);

    // Segment 1 of the send-target control selects the data-slot target; segment 2 is web service,
    // as the undo check shows.
    EditorUser::clickSegment(editor()->sendDataTargetItemsSeg(), 1);
    EXPECT_EQ(action->sendDataTarget(), quint64(QBTSendDataTargetDataSlot));
    // Every field is cleared, the data-slot ones too, not only those of the earlier target.
    EXPECT_FALSE(action->targetInProject());
    EXPECT_FALSE(action->hasDataCollectionSources());
    EXPECT_FALSE(action->clearDynamicDataOnCollection());
    EXPECT_FALSE(action->hasDataClearingTargets());
    EXPECT_FALSE(action->postActionTargetInProject_onSuccess());
    EXPECT_FALSE(action->postActionTargetInProject_onFailure());
    EXPECT_FALSE(action->targetDataSlot());
    EXPECT_TRUE(action->dataSlotValue().isEmpty());
    // All those clears count as one change.
    EXPECT_EQ(project.document->changeCount(), 1);

    // One undo restores every field and leaves nothing more to undo; the editor's target control
    // follows the model back to segment 2.
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(action->sendDataTarget(), quint64(QBTSendDataTargetWebService));
    EXPECT_EQ(action->targetInProject(), project.second);
    EXPECT_EQ(action->dataCollectionSources(), QList<ZWObjectPtr>{source});
    EXPECT_TRUE(action->clearDynamicDataOnCollection());
    EXPECT_EQ(action->dataClearingTargets(), QList<ZWObjectPtr>{source});
    EXPECT_EQ(action->postActionTargetInProject_onSuccess(), project.second);
    EXPECT_EQ(action->postActionTargetInProject_onFailure(), project.first);
    EXPECT_EQ(action->targetDataSlot(), source);
    EXPECT_EQ(action->dataSlotValue(), QStringLiteral("fixed"));
    EXPECT_EQ(editor()->sendDataTargetItemsSeg()->selectedSegment(), 2) << "the undo shows the old target";
}

// The URL typed is the action's, and one undo takes it back.
TEST_F(QBTClipInteractionListInspectorTest, TypedUrlIsOneUndoStep)
{
    auto clip = addInteractClip(*project.first, 1);
    auto action = std::make_shared<QBTInteractEventDescriptor>();
    action->setEventAction(QBTInteractEventActionOpenURL);
    clip->setEnabledInteractions(1);
    clip->setInteractEvents(std::make_shared<QBTInteractEventSequence>(Events{action}), 1);
    pane->inspectObject(clip.get());
    // An open-URL action makes the editor show its URL field.
    ASSERT_TRUE(editor()->launchAppURLField()->isVisible());
    // The whole typed URL lands on the action as one undo step.
    EditorUser::typeText(editor()->launchAppURLField(), QStringLiteral("https://example.org/b"));
    EXPECT_EQ(action->externalTargetId(), QStringLiteral("https://example.org/b"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(action->externalTargetId().isEmpty());
    // The field is refreshed from the model after the undo.
    EXPECT_TRUE(editor()->launchAppURLField()->text().isEmpty());
}

// Pinch shows the zoom limits at the top of the interact box; limits are positive with the minimum at
// most the maximum, and each taken limit is one undo step.
TEST_F(QBTClipInteractionListInspectorTest, ZoomLimitsArePositiveAndOrdered)
{
    auto picture = QBTAddSamplePicture(*project.first);
    picture->setMinZoomLevel(1);
    picture->setMaxZoomLevel(2);
    pane->inspectObject(picture.get());
    // Pinch swaps the action area for the zoom view at the pane's top-left; the check box and the
    // embedded editor hide.
    click(pane->pinchButton());
    ASSERT_TRUE(pane->isPinchViewShown());
    EXPECT_EQ(pane->imagePinchView()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_FALSE(pane->enableActionCheckbox()->isVisible());
    EXPECT_FALSE(editor()->view()->isVisible());
    EXPECT_TRUE(pane->imagePinchMinZoomField()->isEnabled());
    EXPECT_EQ(pane->imagePinchMaxZoomField()->doubleValue(), 2.0);

    // Each entry types into the min or max field; taken says whether the model accepts it.
    struct Entry {
        bool min;
        const char* text;
        bool taken;
    };
    // Against min 1 and max 2: min 3 exceeds the max and is refused, max -1 is not positive and is
    // refused, min 0.5 is taken, then max 4 is taken, leaving 0.5 to 4.
    for (const Entry& entry : {Entry{true, "3", false}, Entry{false, "-1", false}, Entry{true, "0.5", true},
                               Entry{false, "4", true}}) {
        SCOPED_TRACE(entry.text);
        ZWNumberScrubField* field = entry.min ? pane->imagePinchMinZoomField() : pane->imagePinchMaxZoomField();
        // Read before typing so a refused entry can be checked to leave both model and field at
        // the old value.
        const double stored = entry.min ? picture->minZoomLevel() : picture->maxZoomLevel();
        // A refused entry must leave the undo stack as it was.
        const bool couldUndo = undo()->canUndo();
        EditorUser::typeText(field, QString::fromLatin1(entry.text));
        const double now = entry.min ? picture->minZoomLevel() : picture->maxZoomLevel();
        if (entry.taken) {
            EXPECT_EQ(now, QString::fromLatin1(entry.text).toDouble());
            EXPECT_TRUE(undo()->canUndo());
        } else {
            EXPECT_EQ(now, stored);
            EXPECT_EQ(field->doubleValue(), stored);
            EXPECT_EQ(undo()->canUndo(), couldUndo);
        }
    }
    // The two taken entries made two steps; undo reverses them latest first, max back to 2, then
    // min back to 1.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picture->maxZoomLevel(), 2.0);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(picture->minZoomLevel(), 1.0);

    // The rotate check box writes the picture's rotate flag as its own undo step.
    click(pane->imagePinchRotateCheckbox());
    EXPECT_TRUE(picture->allowRotateInPinchZoomInteraction());
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(picture->allowRotateInPinchZoomInteraction());

    // an element without zoom limits shows the pinch controls disabled
    auto plain = addInteractClip(*project.first, 9);
    pane->inspectObject(plain.get());
    EXPECT_TRUE(pane->isPinchViewShown());
    EXPECT_FALSE(pane->imagePinchMinZoomField()->isEnabled());
    EXPECT_FALSE(pane->imagePinchRotateCheckbox()->isEnabled());
    EXPECT_EQ(pane->imagePinchMinZoomField()->doubleValue(), 0.0);
}

// The editor's questions: the element, and the element as data-slot source when it provides content.
TEST_F(QBTClipInteractionListInspectorTest, AnswersTheEditorsQuestions)
{
    auto clip = addInteractClip(*project.first, 1);
    pane->inspectObject(clip.get());
    // The editor asks the pane which element it edits: the inspected one.
    EXPECT_EQ(pane->clipForInteractionViewController(editor()), clip.get());
    // Null until the element provides content; the answer is read at call time, so setting the
    // flag after inspecting changes it.
    EXPECT_EQ(pane->defaultClipForDataSlotTargetForInteractionViewController(editor()), nullptr);
    clip->providesContent = true;
    EXPECT_EQ(pane->defaultClipForDataSlotTargetForInteractionViewController(editor()), clip.get());
    // Inspecting made the pane the editor's delegate.
    EXPECT_EQ(editor()->delegate(), pane.get());
}

// Requests that cannot apply are logged and change nothing: add or remove without a sequence for the
// shown kind, and a kind choice from another control.
TEST_F(QBTClipInteractionListInspectorTest, StrayRequestsAreLoggedAndIgnored)
{
    auto clip = addInteractClip(*project.first, 17);
    pane->inspectObject(clip.get());
    // Captures log lines for the rest of the test.
    ZWLogCapture log;
    // Called as if sent by the buttons; tap is the shown kind and has no sequence, so both log the
    // same line and change nothing.
    pane->addEventAction(pane->addEventButton());
    pane->removeEventAction(pane->removeEventButton());
    EXPECT_EQ(log.count(QStringLiteral("no event seq for interact type 1")), 2);
    // The add button is not a kind button, so the kind request is refused and tap stays selected.
    pane->selectInteractionTypeAction(pane->addEventButton());
    EXPECT_TRUE(log.contains(QStringLiteral("invalid sender")));
    EXPECT_EQ(pane->selectedInteractionType(), quint64(QBTTouchInteractionTap));
    // No sequence was created and nothing reached the undo stack.
    EXPECT_FALSE(clip->interactEventsForTouchInteraction(1));
    EXPECT_FALSE(undo()->canUndo());
}

// A plug-in panel in the pane: its element pickers list the screen's elements but those hidden from
// editing, its script objects get the screen and the graph, and its link changes rebuild the map.
TEST_F(QBTClipInteractionListInspectorTest, AnswersAPluginPanel)
{
    auto hidden = addInteractClip(*project.first, 1, QStringLiteral("hidden"));
    // The flag is set on the element's container, not the element, and the list leaves the element
    // out through it.
    dynamic_cast<QBTClipContainer*>(hidden->clipContainer().get())->setHiddenFromUIEditing(true);
    project.first->applyClipsToPatch();
    pane->inspectObject(project.button.get());
    // The panel argument is null; the list comes from the elements of the screen in editing.
    const QList<QBTClipBaseElement*> linkable = pane->linkableClipsForScriptedInspector(nullptr);
    EXPECT_TRUE(linkable.contains(static_cast<QBTClipBaseElement*>(project.button.get())));
    EXPECT_TRUE(linkable.contains(static_cast<QBTClipBaseElement*>(project.text.get())));
    EXPECT_FALSE(linkable.contains(static_cast<QBTClipBaseElement*>(hidden.get())));

    auto bridge = std::make_shared<ScreenAwareBridge>();
    auto plain = std::make_shared<PlainBridge>();
    // Both objects go through the same call; only the one with the two keys receives the screen in
    // editing and the graph.
    pane->scriptedInspectorWillReturnJSBridge(nullptr, bridge.get(), nullptr);
    pane->scriptedInspectorWillReturnJSBridge(nullptr, plain.get(), nullptr);
    EXPECT_EQ(bridge->screen(), project.first);
    // graph() returns a smart pointer while project.graph is raw, so raw pointers are compared.
    EXPECT_EQ(bridge->graph().get(), project.graph);

    // Counts every app-patch-modified notification this observer receives.
    int posts = 0;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, {}, [&posts](const ZWNotification&) { ++posts; });
    // A link change posts once and counts as one document change.
    pane->scriptedInspectorMayHaveModifiedFragmentLinks(nullptr);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(project.document->changeCount(), 1);
    // A JS action named "refresh" counts one more change, bringing the count to 2.
    pane->scriptedInspectorDidPerformJSActionNamed(nullptr, QStringLiteral("refresh"));
    EXPECT_EQ(project.document->changeCount(), 2);
}

// The host makes this pane for the "Interact" tab and, with two elements selected, hands it the last;
// the pane edits that one only.
TEST(QBTClipInteractionListInspectorHost, TheHostShowsAndEditsTheLastSelectedElement)
{
    EditorUseTestLook();
    // Registers the pane factories so the host can make the Interact pane; the last line clears
    // that factory so later tests start without it.
    QBTInspectorsRegisterPanes();
    EditorSmallProject project;
    project.document->setFragmentInEditing(project.first.get());
    // Two elements with mask 17; only the first gets a tap action.
    auto first = addInteractClip(*project.first, 17, QStringLiteral("one"));
    auto last = addInteractClip(*project.first, 17, QStringLiteral("two"));
    first->setEnabledInteractions(1);
    first->setInteractEvents(makeSequence(1), 1);
    // Kept to show later that the first element's sequence was not replaced.
    const auto firstSequence = first->interactEventsForTouchInteraction(1);

    auto host = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow window(host->view(), QSize(260, 600));
    host->setDocument(project.document.get());
    // Both elements selected on the first screen; the pane receives the last one, "two".
    host->updateViewForProjectLevelSelection(
        QBTInspectorSelectionSubject::describe(project.first.get(), {first.get(), last.get()}));
    EditorSettle();
    auto* pane = dynamic_cast<QBTClipInteractionListInspector*>(host->inspector(QBTInspectorSection::ClipInteract));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->inspectedObject(), last.get());

    // A plain programmatic click; tap switches on in the last element only (mask 1), while the
    // first keeps the same one-action sequence.
    pane->enableActionCheckbox()->click();
    EXPECT_EQ(last->enabledInteractions(), quint64(1));
    EXPECT_EQ(first->interactEventsForTouchInteraction(1), firstSequence);
    EXPECT_EQ(first->interactEventsForTouchInteraction(1)->interactEvents().size(), 1);
    // The window is hidden and the document detached before the host is destroyed.
    window.window()->hide();
    host->setDocument(nullptr);
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::ClipInteract, nullptr);
}

} // namespace
