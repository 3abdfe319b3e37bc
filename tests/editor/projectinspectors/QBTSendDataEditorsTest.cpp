/*
 * Tests the two editors that set up a "send data" action inside the interaction list pane. One
 * edits data-slot targets, either sending a value or clearing slots; the other edits data sheets
 * and web services. The fixture makes the first screen the one being edited, hosts the pane in a
 * window and wires an application-wide Undo shortcut so that Ctrl+Z in the pane runs the
 * document's undo. Each test builds a one-action sequence with inspectSendData(). It then clicks,
 * types and picks menu items, checking the action's stored fields, the undo names, the change
 * count and what the pane shows. One test saves and rereads the project to check that the actions
 * persist.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "BrevaneInitialize.h"
#include "InteractionTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTButtonClip.h"
#include "QBTAppPatch.h"
#include "QBTClipInteractionListInspector.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionViewController.h"
#include "QBTInterfaceFile.h"
#include "QBTProjectNode.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTProjectNotifications.h"
#include "QBTSendDataReceiver.h"
#include "QBTSendDataToDataSlotViewController.h"
#include "QBTSendDataViewController.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceNode.h"
#include "QBTUserNode.h"
#include "RecordingInspectorDelegate.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A form element: the user enters data into it, and it provides content at run time.
class FormTestClip : public InteractTestClip {
    ZW_OBJECT(FormTestClip, InteractTestClip)
public:
    // Marks this element as one that offers content, so the editors list it among the elements
    // whose data can be collected.
    bool isDataCollectionSource() const override { return true; }
};
ZW_DEFINE_CLASS(FormTestClip, InteractTestClip)

// A web-service block that takes sent data; its plug-in may hide it from the user.
class FakeServiceNode : public QBTProjectNode, public QBTSendDataReceiver, public QBTProjectNodeVisibility {
    ZW_OBJECT(FakeServiceNode, QBTProjectNode)
public:
    explicit FakeServiceNode(const QString& name = QString(), bool hidden = false)
        : QBTProjectNode(name)
        , hidden(hidden)
    {
    }
    bool hidden = false;
    // Accepts data from any sender with an empty reason, so only the `hidden` flag decides whether
    // the block is listed.
    bool canSendDataInActionFrom(const ZWObject*) const override { return true; }
    QString reasonForInabilityToSendDataInActionFrom(const ZWObject*) const override { return {}; }
    bool hiddenFromUser() const override { return hidden; }
};
ZW_DEFINE_CLASS(FakeServiceNode, QBTProjectNode)

// A web-service block run by a real plug-in script: a service block that takes sent data.
class ScriptedReceiverNode : public QBTScriptedServiceBaseNode, public QBTSendDataReceiver {
    ZW_OBJECT(ScriptedReceiverNode, QBTScriptedServiceBaseNode)
public:
    // Whether this block is hidden comes from its plug-in's script data, not from a flag of its
    // own.
    explicit ScriptedReceiverNode(const QString& name = QString()) : QBTScriptedServiceBaseNode(name) {}
    bool canSendDataInActionFrom(const ZWObject*) const override { return true; }
    QString reasonForInabilityToSendDataInActionFrom(const ZWObject*) const override { return {}; }
};
ZW_DEFINE_CLASS(ScriptedReceiverNode, QBTScriptedServiceBaseNode)

std::shared_ptr<FormTestClip> addFormClip(QBTMenuFragment& screen, const QString& name)
{
    // The container is made for the FormTestClip class, so the cast of its clip succeeds, and it
    // is added to the screen before the clip is named.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &FormTestClip::staticClassInfo());
    screen.addClipContainer(container);
    auto clip = std::dynamic_pointer_cast<FormTestClip>(container->clip());
    // The clip is named too, because the element pop-ups list elements by this name.
    clip->setName(name);
    return clip;
}

QStringList titles(const ZWPopUpButton* popUp)
{
    QStringList out;
    // Collects titles in menu order, disabled placeholder items included.
    for (const ZWMenuItem& item : popUp->menuModel().items())
        out << item.title();
    return out;
}

class QBTSendDataEditorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        // The screen must be in editing before the pane is built, because the pane's lists come
        // from the document.
        project.document->setFragmentInEditing(project.first.get());
        delegate.document = project.document.get();
        pane = std::make_unique<QBTClipInteractionListInspector>();
        pane->setDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
        // The main menu's Undo, as the application has it.
        auto* undoShortcut = new QShortcut(QKeySequence::Undo, window->window());
        undoShortcut->setContext(Qt::ApplicationShortcut);
        // undo() is looked up on each activation, so the shortcut always acts on the fixture's
        // current document.
        QObject::connect(undoShortcut, &QShortcut::activated, [this] { undo()->undo(); });
    }
    void TearDown() override
    {
        window.reset(); // frees the pane's view
        // The pane is destroyed only after the window has released its view.
        pane.reset();
    }

    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // Both accessors return null while the pane shows another kind of editor, so the tests ASSERT
    // on them before use.
    QBTInteractionViewController* editor() const { return pane->interactionViewController(); }
    QBTSendDataToDataSlotViewController* slotEditor() const
    {
        return dynamic_cast<QBTSendDataToDataSlotViewController*>(editor()->sendDataToDataSlotViewController());
    }
    QBTSendDataViewController* dataEditor() const
    {
        return dynamic_cast<QBTSendDataViewController*>(editor()->sendDataViewController());
    }
    static void click(QWidget* widget)
    {
        // Check boxes and radio buttons are clicked at x = 7, halfway down, where the indicator
        // sits; for a 20-pixel-high box that is (7, 10). Other widgets are clicked at their
        // centre.
        const QPointF at = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)
                               ? QPointF(7, widget->height() / 2.0)
                               : QRectF(widget->rect()).center();
        EditorInput::click(widget, at);
        EditorSettle();
    }
    void undoKey()
    {
        // Ctrl+Z on the pane's view reaches the application-wide Undo shortcut set up in SetUp.
        EditorInput::keyClick(pane->view(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
    }
    // A tapped element whose one action sends data to `kind`, inspected.
    std::shared_ptr<QBTInteractEventDescriptor> inspectSendData(const std::shared_ptr<QBTClipBaseElement>& clip,
                                                                quint64 kind)
    {
        // The action only sets its kind, and the element gets the one-action sequence for the same
        // interaction it enables.
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setEventAction(QBTInteractEventActionSendData);
        action->setSendDataTarget(kind);
        clip->setEnabledInteractions(1);
        clip->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{action}), 1);
        // Inspecting after the action exists lets the pane choose the editor that matches the
        // target kind.
        pane->inspectObject(clip.get());
        EditorSettle();
        return action;
    }
    // The slots "alpha" and "beta" and the user block.
    void addSlots()
    {
        alpha = std::make_shared<QBTDataSlotNode>(QStringLiteral("alpha"));
        beta = std::make_shared<QBTDataSlotNode>(QStringLiteral("beta"));
        user = std::make_shared<QBTUserNode>(QStringLiteral("user"));
        // They are added in this order, which is the project's order: it decides the rows of the
        // clearing table and the order of stored clearing targets.
        for (const TBNNodePtr& node : {TBNNodePtr(alpha), TBNNodePtr(beta), TBNNodePtr(user)})
            project.graph->addNode(node);
    }

    EditorSmallProject project;
    RecordingInspectorDelegate delegate;
    std::unique_ptr<QBTClipInteractionListInspector> pane;
    std::unique_ptr<EditorTestWindow> window;
    std::shared_ptr<QBTDataSlotNode> alpha, beta;
    std::shared_ptr<QBTUserNode> user;
};

// The user switches an action to clearing, checks a slot, and takes both steps back with the Undo key.
TEST_F(QBTSendDataEditorsTest, ClearingPageWorksFromAnEmptyList)
{
    addSlots();
    auto clip = addInteractClip(*project.first, 1, QStringLiteral("field"));
    auto action = inspectSendData(clip, QBTSendDataTargetDataSlot);
    // A filled send page is set up first, with alpha, source 4096 and a fixed value, so the switch
    // to clearing has something to wipe.
    action->setTargetDataSlot(alpha);
    action->setDataSlotSourceFromElement(4096);
    action->setDataSlotValue(QStringLiteral("fixed"));
    editor()->updateDisplay();
    EditorSettle();
    QBTSendDataToDataSlotViewController* slotEd = slotEditor();
    ASSERT_TRUE(slotEd);
    ASSERT_EQ(slotEd->view()->parentWidget(), editor()->view());
    EXPECT_TRUE(slotEd->sendDataView()->isVisible());
    EXPECT_FALSE(slotEd->clearDataView()->isVisible());
    // The send page fills the controller's view below a 30-pixel band at the top.
    EXPECT_EQ(slotEd->sendDataView()->geometry(), QRect(0, 30, slotEd->view()->width(), slotEd->view()->height() - 30));

    // Grabbed before the switch so the pane's pixels can be compared afterwards.
    const QImage sendPage = EditorGrab(pane->view());
    EditorUser::clickSegment(slotEd->operationItemsSeg(), 1);
    EditorSettle();
    EXPECT_TRUE(action->hasDataClearingTargets());
    EXPECT_TRUE(action->dataClearingTargets().isEmpty());
    EXPECT_FALSE(action->targetDataSlot());
    EXPECT_FALSE(action->hasDataCollectionSources());
    EXPECT_EQ(action->dataSlotSourceFromElement(), 0u);
    EXPECT_TRUE(action->dataSlotValue().isEmpty());
    // Switching the operation wipes target, sources, source and value, yet counts as one change
    // and one undo step.
    EXPECT_EQ(project.document->changeCount(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Operation"));
    // The clearing page is what the pane shows: one row per slot node, its boxes drawn where they sit.
    ASSERT_TRUE(slotEd->clearDataView()->isVisible());
    EXPECT_FALSE(slotEd->sendDataView()->isVisible());
    QTableWidget* table = slotEd->clearDataSlotsTable();
    // Rows are alpha, beta and the user block, the last shown by its first slot "user:name".
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("user:name"));
    QAbstractButton* boxB = slotEd->clearingCheckBox(1);
    ASSERT_TRUE(boxB);
    // the pane now draws the table where the value source was
    const QImage clearPage = EditorGrab(pane->view());
    // The clearing page's rectangle in pane coordinates must lie within the grab before the two
    // images are compared there.
    const QRect pageRect(slotEd->clearDataView()->mapTo(pane->view(), QPoint(0, 0)), slotEd->clearDataView()->size());
    ASSERT_TRUE(QRect(QPoint(0, 0), clearPage.size()).contains(pageRect));
    EXPECT_NE(clearPage.copy(pageRect), sendPage.copy(pageRect));
    EXPECT_EQ(slotEd->operationItemsSeg()->selectedSegment(), 1);

    // The box in row 1 is beta's, so beta alone becomes the clearing target.
    click(boxB);
    EXPECT_EQ(action->dataClearingTargets(), QList<ZWObjectPtr>{beta});
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Clearing Slots"));

    // The first undo takes back only the check box: the action stays a clearing action with an
    // empty list and the page stays visible.
    undoKey();
    EXPECT_TRUE(action->hasDataClearingTargets());
    EXPECT_TRUE(action->dataClearingTargets().isEmpty());
    EXPECT_FALSE(slotEd->clearingCheckBox(1)->isChecked());
    EXPECT_TRUE(slotEd->clearDataView()->isVisible());

    // The second undo restores every send field and brings back the send page, with the pop-up and
    // the value field showing the old values.
    undoKey();
    EXPECT_FALSE(action->hasDataClearingTargets());
    EXPECT_EQ(action->targetDataSlot(), alpha);
    EXPECT_EQ(action->dataSlotSourceFromElement(), 4096u);
    EXPECT_EQ(action->dataSlotValue(), QStringLiteral("fixed"));
    EXPECT_TRUE(slotEd->sendDataView()->isVisible());
    EXPECT_FALSE(slotEd->clearDataView()->isVisible());
    EXPECT_EQ(slotEd->targetPopup()->currentText(), QStringLiteral("alpha"));
    EXPECT_EQ(slotEd->sValueField()->text(), QStringLiteral("fixed"));
}

TEST_F(QBTSendDataEditorsTest, DataSlotEditorCases)
{
    auto clip = addInteractClip(*project.first, 1, QStringLiteral("field"));
    clip->setName(QStringLiteral("field"));
    auto action = inspectSendData(clip, QBTSendDataTargetDataSlot);
    QBTSendDataToDataSlotViewController* slotEd = slotEditor();
    ASSERT_TRUE(slotEd);
    // no slots, no named element that provides content
    EXPECT_EQ(titles(slotEd->targetPopup()), QStringList{QStringLiteral("(No data slots in this project)")});
    EXPECT_FALSE(slotEd->targetPopup()->menuModel().itemAt(0).isEnabled());
    // The element is not offered yet because its providesContent is set only further down.
    EXPECT_FALSE(titles(slotEd->sourceElementSel()).contains(QStringLiteral("field")));

    // the user block is listed once, by its first slot; tags count from 8500
    addSlots();
    // The editor does not notice new nodes until updateDisplay().
    slotEd->updateDisplay();
    const QStringList expected{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("user:name")};
    EXPECT_EQ(titles(slotEd->targetPopup()), expected);
    // The third item carries tag 8502, counting from 8500 as the comment above gives.
    EXPECT_EQ(slotEd->targetPopup()->menuModel().itemAt(2).tag(), 8502);
    ASSERT_TRUE(EditorUser::choosePopUpItem(slotEd->targetPopup(), QStringLiteral("user:name")));
    EditorSettle();
    EXPECT_EQ(action->targetDataSlot(), user);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Data Target"));
    EXPECT_EQ(slotEd->targetPopup()->currentText(), QStringLiteral("user:name"));

    // a stored source other than 0, 1 and 2 shows as the text row with its value
    struct Row {
        quint64 source;
        int row;
    };
    // Traces: source 0 shows row 0, 1 shows row 1, 2 shows row 3, 4096 shows row 2, and 7, an
    // unknown value, also falls on row 2. The value field is enabled and shows "v" only on row 2,
    // the run-time field shows it only on row 3, and the element pop-up is enabled only on row 1.
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{2, 3}, Row{4096, 2}, Row{7, 2}}) {
        SCOPED_TRACE(row.source);
        action->setDataSlotSourceFromElement(row.source);
        action->setDataSlotValue(QStringLiteral("v"));
        slotEd->updateDisplay();
        EXPECT_EQ(slotEd->selectedSourceRow(), row.row);
        EXPECT_EQ(slotEd->sValueField()->isEnabled(), row.row == 2);
        EXPECT_EQ(slotEd->sValueField()->text(), row.row == 2 ? QStringLiteral("v") : QString());
        EXPECT_EQ(slotEd->runtimeLinkageField()->text(), row.row == 3 ? QStringLiteral("v") : QString());
        EXPECT_EQ(slotEd->sourceElementSel()->isEnabled(), row.row == 1);
    }
    // The source is reset to 0 so that the row-1 click below starts from no element.
    action->setDataSlotSourceFromElement(0);
    slotEd->updateDisplay();

    // row 1 proposes the inspected element when it provides content, and keeps a chosen source
    clip->providesContent = true;
    // With no sources chosen, clicking row 1 proposes the inspected element, now that it provides
    // content.
    click(slotEd->sourceMatrixRow(1));
    EXPECT_EQ(action->dataSlotSourceFromElement(), 1u);
    EXPECT_EQ(action->dataCollectionSources(), QList<ZWObjectPtr>{clip});
    EXPECT_EQ(slotEd->sourceElementSel()->currentText(), QStringLiteral("field"));
    auto other = addFormClip(*project.first, QStringLiteral("other"));
    // A source chosen beforehand survives a click on row 0 followed by a click on row 1.
    action->setDataCollectionSources({other});
    click(slotEd->sourceMatrixRow(0));
    click(slotEd->sourceMatrixRow(1));
    EXPECT_EQ(action->dataCollectionSources(), QList<ZWObjectPtr>{other});

    // the text row stores what is typed
    click(slotEd->sourceMatrixRow(2));
    EXPECT_EQ(action->dataSlotSourceFromElement(), 4096u);
    EditorUser::typeText(slotEd->sValueField(), QStringLiteral("hello"));
    EditorSettle();
    EXPECT_EQ(action->dataSlotValue(), QStringLiteral("hello"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Data Value"));

    // clearing targets are stored in the project's order, whatever order they are checked in
    EditorUser::clickSegment(slotEd->operationItemsSeg(), 1);
    EditorSettle();
    // The user block (row 2) is checked before alpha (row 0), yet the list is stored as {alpha,
    // user}.
    click(slotEd->clearingCheckBox(2));
    click(slotEd->clearingCheckBox(0));
    EXPECT_EQ(action->dataClearingTargets(), (QList<ZWObjectPtr>{alpha, user}));
    // Going back to the send segment drops the clearing targets altogether.
    EditorUser::clickSegment(slotEd->operationItemsSeg(), 0);
    EditorSettle();
    EXPECT_FALSE(action->hasDataClearingTargets());
    EXPECT_TRUE(slotEd->sendDataView()->isVisible());

    // the element's own content change: no value source group, no operation switch; the target still works
    editor()->setActionIsSendDataContentChange(true);
    slotEd->updateDisplay();
    EXPECT_TRUE(slotEd->sourceGroup()->isHidden());
    EXPECT_FALSE(slotEd->operationItemsSeg()->isEnabled());
    EXPECT_TRUE(slotEd->targetPopup()->isEnabled());
    editor()->setActionIsSendDataContentChange(false);
}

TEST_F(QBTSendDataEditorsTest, SendDataEditorCases)
{
    auto service = std::make_shared<FakeServiceNode>(QStringLiteral("Service"));
    auto hidden = std::make_shared<FakeServiceNode>(QStringLiteral("Hidden"), true);
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Sheet"));
    // Runtime updates are turned off only on "Sheet"; "Live" keeps its default, which the listing
    // below shows to be on.
    sheet->setRuntimeUpdatesEnabled(false);
    auto live = std::make_shared<QBTDataSheetNode>(QStringLiteral("Live"));
    for (const TBNNodePtr& node : {TBNNodePtr(service), TBNNodePtr(hidden), TBNNodePtr(sheet), TBNNodePtr(live)})
        project.graph->addNode(node);
    auto button = addInteractClip(*project.first, 1, QStringLiteral("send"));

    // kind 1: only the sheets with run-time updates
    auto toSheet = inspectSendData(button, QBTSendDataTargetDataSheet);
    QBTSendDataViewController* data = dataEditor();
    ASSERT_TRUE(data);
    // (the project's localization sheet is a sheet with run-time updates too)
    EXPECT_EQ(titles(data->targetSel()), (QStringList{QStringLiteral("Localization sheet"), QStringLiteral("Live")}));
    EXPECT_EQ(data->desc()->text(), QStringLiteral("Collects form data entered by the user and stores to a data sheet."));
    // No form elements exist yet, so only the placeholder is listed.
    EXPECT_EQ(titles(data->sourceElementSel()), QStringList{QStringLiteral("(No targets in this block)")});

    // kind 256: the web services and, disabled with their reason, the sheets without run-time updates;
    // never a hidden block
    auto action = inspectSendData(button, QBTSendDataTargetWebService);
    ASSERT_EQ(data, dataEditor());
    const QStringList expected{QStringLiteral("Service"), QStringLiteral("Sheet: Runtime updates not enabled")};
    EXPECT_EQ(titles(data->targetSel()), expected);
    EXPECT_TRUE(data->targetSel()->menuModel().itemAt(0).isEnabled());
    // The disabled sheet entry carries its reason in the title and has tag 6501 as the second
    // item.
    EXPECT_FALSE(data->targetSel()->menuModel().itemAt(1).isEnabled());
    EXPECT_EQ(data->targetSel()->menuModel().itemAt(1).tag(), 6501);
    EXPECT_EQ(data->desc()->text(),
              QStringLiteral("Collects form data entered by the user and sends to a web service plugin."));

    // choosing a target posts the graph's change once and rebuilds the map's connections (the link from
    // the first screen to the second, cut here, comes back); undo puts the old target back, posts again
    // and rebuilds again
    auto linked = [this] {
        return project.first->hasUpstreamConnectionToNode(project.second.get()) ||
               project.second->hasUpstreamConnectionToNode(project.first.get());
    };
    // The link is rebuilt and then cut, so that any rebuild caused by the target choice can be
    // seen.
    project.graph->recreateConnectionsForFragmentLinks();
    ASSERT_TRUE(linked());
    project.second->disconnectAllPorts();
    ASSERT_FALSE(linked());
    int posts = 0;
    // Counts the graph-change posts seen while the token is alive.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, {}, [&posts](const ZWNotification&) { ++posts; });
    ASSERT_TRUE(EditorUser::choosePopUpItem(data->targetSel(), QStringLiteral("Service")));
    EditorSettle();
    EXPECT_EQ(action->targetInProject(), service);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(linked()) << "the target choice rebuilds the connections";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Data Target"));
    EXPECT_EQ(project.document->changeCount(), 1);
    // The link is cut again so that the rebuild done by the undo can be observed as well.
    project.second->disconnectAllPorts();
    undoKey();
    EXPECT_FALSE(action->targetInProject());
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(linked()) << "its undo rebuilds them too";
    // Undo leaves no target, so the pop-up shows no selection (index -1).
    EXPECT_EQ(data->targetSel()->currentIndex(), -1);

    // row 1 with no element chosen takes the first listed one; row 0 collects every element again
    click(data->sourceMatrixRow(1));
    EXPECT_FALSE(action->hasDataCollectionSources()) << "no element listed: the choice stays";
    EXPECT_EQ(data->selectedSourceRow(), 0);
    auto name = addFormClip(*project.first, QStringLiteral("name"));
    auto mail = addFormClip(*project.first, QStringLiteral("mail"));
    // The two form elements appear only after the display is refreshed.
    data->updateDisplay();
    const ZWMenuModel& listed = data->sourceElementSel()->menuModel();
    ASSERT_EQ(listed.count(), 2);
    // The second listed element has tag 7501.
    EXPECT_EQ(listed.itemAt(1).tag(), 7501);
    // the screen lists its elements in its own order: take whichever comes first
    const bool nameFirst = listed.itemAt(0).title() == QStringLiteral("name");
    const ZWObjectPtr first = nameFirst ? ZWObjectPtr(name) : ZWObjectPtr(mail);
    const ZWObjectPtr second = nameFirst ? ZWObjectPtr(mail) : ZWObjectPtr(name);
    // Row 1 with no element chosen now takes the first listed element and selects it in the
    // pop-up.
    click(data->sourceMatrixRow(1));
    EXPECT_EQ(action->dataCollectionSources(), QList<ZWObjectPtr>{first});
    EXPECT_EQ(data->selectedSourceRow(), 1);
    EXPECT_EQ(data->sourceElementSel()->currentText(), listed.itemAt(0).title());
    // Picks whichever element was not first, replacing the source.
    ASSERT_TRUE(EditorUser::choosePopUpItem(data->sourceElementSel(), nameFirst ? QStringLiteral("mail") : QStringLiteral("name")));
    EditorSettle();
    EXPECT_EQ(action->dataCollectionSources(), QList<ZWObjectPtr>{second});
    // Row 0 clears the chosen sources and disables the element pop-up.
    click(data->sourceMatrixRow(0));
    EXPECT_FALSE(action->hasDataCollectionSources());
    EXPECT_FALSE(data->sourceElementSel()->isEnabled());

    // the clear box
    click(data->clearDynamicDataButton());
    EXPECT_TRUE(action->clearDynamicDataOnCollection());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Clear After Sending"));
    click(data->clearDynamicDataButton());
    EXPECT_FALSE(action->clearDynamicDataOnCollection());
    // Undoing the second click restores true, and the box shows checked again.
    undoKey();
    EXPECT_TRUE(action->clearDynamicDataOnCollection());
    EXPECT_TRUE(data->clearDynamicDataButton()->isChecked());
}

// Both editors load from their interface files, which declare every outlet the editors bind.
TEST_F(QBTSendDataEditorsTest, EditorsLoadFromTheirInterfaceFiles)
{
    addSlots();
    inspectSendData(addInteractClip(*project.first, 1, QStringLiteral("a")), QBTSendDataTargetDataSlot);
    inspectSendData(addInteractClip(*project.first, 1, QStringLiteral("b")), QBTSendDataTargetDataSheet);
    ASSERT_TRUE(slotEditor());
    ASSERT_TRUE(dataEditor());
    // Each interface file name is paired with the view of the editor built from it.
    const std::pair<QString, QWidget*> files[] = {{QStringLiteral("SendDataToDataSlot"), slotEditor()->view()},
                                                  {QStringLiteral("SendData"), dataEditor()->view()}};
    for (const auto& [name, view] : files) {
        ASSERT_TRUE(QBTInterfaceFile::isRegistered(name)) << name.toStdString();
        // The view is named after its file, and every outlet the file declares can be found on
        // that view.
        EXPECT_EQ(view->objectName(), name);
        const QStringList outlets = QBTInterfaceFile::declaration(name).outlets;
        EXPECT_FALSE(outlets.isEmpty());
        for (const QString& outletName : outlets)
            EXPECT_TRUE(QBTInterfaceFile::outlet(view, outletName)) << name.toStdString() << ": " << outletName.toStdString();
    }
    // Outlets resolved by name are the same widgets the editors' accessors return.
    EXPECT_EQ(QBTInterfaceFile::outlet(dataEditor()->view(), QStringLiteral("targetSel")), dataEditor()->targetSel());
    EXPECT_EQ(QBTInterfaceFile::outlet(slotEditor()->view(), QStringLiteral("targetPopup")), slotEditor()->targetPopup());
}

// Service blocks run by their plug-in's script: a web-service block is a target unless its plug-in hides
// it; a plain service block takes no data and is never one.
TEST_F(QBTSendDataEditorsTest, ServiceBlocksAsTargets)
{
    // Loads the test plug-in from its fixture folder; both scripted receivers share it.
    const QBTScriptedPluginPtr plugin =
        QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Service.plugin"))));
    ASSERT_TRUE(plugin);
    auto shown = QBTScriptedServiceBaseNode::makeWithPlugin<ScriptedReceiverNode>(QStringLiteral("Orders"), plugin);
    auto hidden = QBTScriptedServiceBaseNode::makeWithPlugin<ScriptedReceiverNode>(QStringLiteral("Quiet"), plugin);
    // Only this block's script data sets the hiding switch, so "Quiet" is hidden while "Orders" is
    // not.
    hidden->pluginInstance()->setScriptData(QVariantMap{
        {QStringLiteral("switches"),
         QVariantMap{{QStringLiteral("pluginIsHiddenFromUser"), QVariantMap{{QStringLiteral("value"), true}}}}}});
    // A plain service node is not a send-data receiver, so "Push" must stay out of the target
    // list.
    auto plain = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin);
    for (const TBNNodePtr& node : {TBNNodePtr(shown), TBNNodePtr(hidden), TBNNodePtr(plain)})
        project.graph->addNode(node);
    ASSERT_TRUE(hidden->hiddenFromUser()) << "the plug-in's script hides the block";
    ASSERT_FALSE(shown->hiddenFromUser());

    auto button = addInteractClip(*project.first, 1, QStringLiteral("send"));
    auto action = inspectSendData(button, QBTSendDataTargetWebService);
    QBTSendDataViewController* data = dataEditor();
    ASSERT_TRUE(data);
    EXPECT_EQ(titles(data->targetSel()), QStringList{QStringLiteral("Orders")});
    ASSERT_TRUE(EditorUser::choosePopUpItem(data->targetSel(), QStringLiteral("Orders")));
    EditorSettle();
    EXPECT_EQ(action->targetInProject(), shown);
}

// The send-data actions a user made are saved with the project and read back as they were.
TEST_F(QBTSendDataEditorsTest, SendDataActionsSurviveSaveAndReopen)
{
    addSlots();
    auto live = std::make_shared<QBTDataSheetNode>(QStringLiteral("Live"));
    project.graph->addNode(live);
    // The project's own button is used so it can be found again by name after rereading.
    auto toSheet = inspectSendData(project.button, QBTSendDataTargetDataSheet);
    QBTSendDataViewController* data = dataEditor();
    ASSERT_TRUE(data);
    ASSERT_TRUE(EditorUser::choosePopUpItem(data->targetSel(), QStringLiteral("Live")));
    EditorSettle();
    click(data->clearDynamicDataButton());
    ASSERT_EQ(toSheet->targetInProject(), live);
    ASSERT_TRUE(toSheet->clearDynamicDataOnCollection());

    // beside it, an action clearing nothing and one clearing two slots (in the project's order)
    auto clearsNothing = std::make_shared<QBTInteractEventDescriptor>();
    clearsNothing->setEventAction(QBTInteractEventActionSendData);
    clearsNothing->setSendDataTarget(QBTSendDataTargetDataSlot);
    clearsNothing->setDataClearingTargets({});
    auto clearsTwo = std::make_shared<QBTInteractEventDescriptor>();
    clearsTwo->setEventAction(QBTInteractEventActionSendData);
    clearsTwo->setSendDataTarget(QBTSendDataTargetDataSlot);
    clearsTwo->setDataClearingTargets({alpha, beta});
    auto writesText = std::make_shared<QBTInteractEventDescriptor>();
    writesText->setEventAction(QBTInteractEventActionSendData);
    writesText->setSendDataTarget(QBTSendDataTargetDataSlot);
    writesText->setTargetDataSlot(beta);
    writesText->setDataSlotSourceFromElement(4096);
    writesText->setDataSlotValue(QStringLiteral("fixed"));
    // All four share the button's sequence for interaction 1, which is read back below.
    project.button->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{
                                          toSheet, clearsNothing, clearsTwo, writesText}),
                                      1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Small.plinth"));
    ZWError error;
    // Saved to a fresh temporary path; a failure shows the error's description.
    ASSERT_TRUE(project.document->writeToPath(path, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
        << error.description.toStdString();
    BrevaneInitialize(0, 0, nullptr);
    // A separate document reads the file, so every object compared below is a reread copy.
    QBTDocument read(QBTDocument::ForReading{});
    ASSERT_TRUE(read.readFromPath(path, QStringLiteral("plinth"), &error)) << error.description.toStdString();

    QHash<QString, TBNNodePtr> nodes;
    QBTClipBaseElementPtr button;
    // Nodes are indexed by name so that targets can be matched after rereading. The button is
    // found by name among the "First" screen's elements, skipping null entries.
    for (const TBNNodePtr& node : read.appPatch()->allNodes()) {
        nodes.insert(node->name(), node);
        if (auto screen = std::dynamic_pointer_cast<QBTFragment>(node); screen && screen->name() == QStringLiteral("First"))
            for (const QBTClipContainerPtr& container : screen->clipContainers())
                for (const QBTClipBaseElementPtr& element : container->clipsAndGaps())
                    if (element && element->name() == project.button->name())
                        button = element;
    }
    ASSERT_TRUE(button);
    const QBTInteractEventSequencePtr sequence = button->interactEventsForTouchInteraction(1);
    ASSERT_TRUE(sequence);
    const QList<QBTInteractEventDescriptorPtr> back = sequence->interactEvents();
    ASSERT_EQ(back.size(), 4);
    for (const QBTInteractEventDescriptorPtr& event : back)
        EXPECT_EQ(event->eventAction(), QBTInteractEventActionSendData);

    EXPECT_EQ(back[0]->sendDataTarget(), QBTSendDataTargetDataSheet);
    ASSERT_TRUE(nodes.value(QStringLiteral("Live")));
    // The reread target must be the reread "Live" node, found by name, not the original object.
    EXPECT_EQ(back[0]->targetInProject(), nodes.value(QStringLiteral("Live")));
    EXPECT_TRUE(back[0]->clearDynamicDataOnCollection());
    EXPECT_FALSE(back[0]->hasDataCollectionSources());

    EXPECT_TRUE(back[1]->hasDataClearingTargets()) << "an action clearing nothing stays a clearing action";
    EXPECT_TRUE(back[1]->dataClearingTargets().isEmpty());

    // The clearing targets come back in the order they were saved.
    EXPECT_EQ(back[2]->dataClearingTargets(),
              (QList<ZWObjectPtr>{nodes.value(QStringLiteral("alpha")), nodes.value(QStringLiteral("beta"))}));

    EXPECT_FALSE(back[3]->hasDataClearingTargets());
    EXPECT_EQ(back[3]->targetDataSlot(), nodes.value(QStringLiteral("beta")));
    EXPECT_EQ(back[3]->dataSlotSourceFromElement(), 4096u);
    EXPECT_EQ(back[3]->dataSlotValue(), QStringLiteral("fixed"));
}

} // namespace
