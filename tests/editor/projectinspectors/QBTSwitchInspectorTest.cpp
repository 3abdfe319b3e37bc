/*
 * Drives the switch inspector panel through simulated clicks and typing, and checks the switch
 * node, the document's undo manager and the posted change notifications. The fixture adds two data
 * slots to the small project, gives the panel a recording host, shows it in a window and points it
 * at the switch before each test. Every test acts through a widget or a static hook, settles the
 * event loop, and then reads the model. Static hooks set by a test are undone by it or by the
 * fixture: the script editor in TearDown and the host's inspector factories at the end of the host
 * test.
 */
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTInspectorSections.h"
#include "QBTInspectorViewController.h"
#include "QBTMenuFragment.h"
#include "QBTProjectInspectorsRegister.h"
#include "QBTProjectNotifications.h"
#include "QBTSwitchInspector.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include "TBNInput.h"
#include "TBNOutput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Whether the map joins the two blocks: an input of one connected to an output of the other.
bool joined(const TBNNode& a, const TBNNode& b)
{
    // Both directions are tried, with each block once as the input side and once as the output
    // side, so the order of the two arguments does not matter.
    for (const auto& [to, from] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (const TBNInputPtr& input : to->inputs()) {
            // An input with no connection yields a null output, which the check below skips.
            const TBNOutputPtr output = input->connectedOutput();
            if (output && output->owner() == from)
                return true;
        }
    }
    // Also the result when either block has no inputs at all.
    return false;
}

// The small project's switch "Chooser" in the panel, on a window of its own; the project holds the data
// slots "prices" and "news".
class QBTSwitchInspectorTest : public ::testing::Test {
protected:
    // The test look is set once for the whole suite, before any fixture is built.
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        // The slots join the graph before the panel inspects the switch, so the data slot pop-up
        // can list them; dataSlots[0] is "prices" and dataSlots[1] is "news".
        for (const char* name : {"prices", "news"}) {
            auto slot = std::make_shared<QBTDataSlotNode>(QString::fromLatin1(name));
            project.graph->addNode(slot);
            dataSlots.append(slot);
        }
        inspector.setDelegate(&host);
        // The window takes the panel view's own size.
        window = std::make_unique<EditorTestWindow>(inspector.view(), inspector.view()->size());
        inspector.inspectObject(project.chooser.get());
        // Settling lets queued work run, so the widgets show the switch before a test reads them.
        EditorSettle();
    }
    void TearDown() override
    {
        // The window goes first, while the panel it shows still exists. The script editor hook is
        // cleared because a test's lambda captures that test's locals by reference.
        window.reset();
        QBTSwitchInspector::setScriptEditor(nullptr);
    }
    // Every step the tests check is recorded here.
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    QList<std::shared_ptr<QBTDataSlotNode>> dataSlots;
    // This member is built from the project's document pointer, so it must stay declared after
    // project.
    RecordingInspectorDelegate host{project.document.get()};
    QBTSwitchInspector inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// A typed name is one step that posts the graph's change naming the switch; undo puts the name back and
// posts once more.
TEST_F(QBTSwitchInspectorTest, RenamingIsOneStepThatPostsTheSwitch)
{
    EXPECT_EQ(inspector.nameField()->text(), QStringLiteral("Chooser"));
    // The recorder is created after the setup's inspection, so only posts from the rename onward
    // are counted.
    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    EditorUser::typeText(inspector.nameField(), QStringLiteral("Picker"));
    EditorSettle();
    EXPECT_EQ(project.chooser->name(), QStringLiteral("Picker"));
    // ASSERT stops the test before list[0] would be read from an empty list.
    ASSERT_EQ(posted.list.size(), 1);
    // The switch travels as a variant under "modifiedNode" and is compared by raw pointer.
    EXPECT_EQ(ZWObjectFromVariant(posted.list[0].userInfo().value(QStringLiteral("modifiedNode"))).get(),
              project.chooser.get());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Rename Switch"));
    EXPECT_TRUE(project.document->isDocumentEdited());

    undo()->undo();
    EditorSettle();
    EXPECT_EQ(project.chooser->name(), QStringLiteral("Chooser"));
    EXPECT_EQ(inspector.nameField()->text(), QStringLiteral("Chooser"));
    // Undo adds a second post on top of the rename's.
    EXPECT_EQ(posted.list.size(), 2);
}

// The data slot pop-up lists the project's dataSlots and shows the switch's; a choice is stored, and undo
// brings the former slot back. Without dataSlots the pop-up holds only its placeholder.
TEST_F(QBTSwitchInspectorTest, ChoosingADataSlotStoresItAndUndoes)
{
    ZWPopUpButton* popUp = inspector.dataSlotPopUp();
    // The switch is changed directly, and updateDisplay has the pop-up rebuilt from it.
    project.chooser->setDataSlot(dataSlots[0]);
    inspector.updateDisplay();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("prices"));
    // Item tags are kDataSlotBaseTag plus the slot's index: item 1 is "news", so its tag is base +
    // 1.
    EXPECT_EQ(popUp->menuModel().itemAt(1).tag(), QBTSwitchInspector::kDataSlotBaseTag + 1);
    EXPECT_EQ(popUp->currentIndex(), 0);

    // ASSERT, because the checks below only make sense if the item was actually chosen.
    ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, QStringLiteral("news")));
    EditorSettle();
    EXPECT_EQ(project.chooser->dataSlot(), dataSlots[1]);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Switch Data Slot"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(project.chooser->dataSlot(), dataSlots[0]);
    EXPECT_EQ(popUp->currentIndex(), 0);

    // The switch's slot is cleared before its slots are deleted from the graph.
    project.chooser->setDataSlot(nullptr);
    for (const auto& slot : dataSlots)
        project.graph->deleteNode(slot);
    inspector.updateDisplay();
    ASSERT_EQ(popUp->count(), 1);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("(No data slots in this project)"));
    // The placeholder item is disabled, so it cannot be chosen.
    EXPECT_FALSE(popUp->menuModel().itemAt(0).isEnabled());
}

// The script line: blanks and line breaks count as no script.
TEST_F(QBTSwitchInspectorTest, TheScriptLineTellsWhetherAScriptIsSet)
{
    const struct {
        const char* script;
        const char* line;
    } cases[] = {{"", "No script set"}, {" \n\t ", "No script set"}, {"return input;", "Has value transformer script"}};
    for (const auto& c : cases) {
        project.chooser->setTargetScreenValueTransformerScript(QString::fromLatin1(c.script));
        inspector.updateDisplay();
        // Streaming the script names the failing case in the test output.
        EXPECT_EQ(inspector.scriptInfoField()->text(), QString::fromLatin1(c.line)) << c.script;
    }
}

// Targets: "+" adds the first free "target_N"; a screen chosen in a row links it (rebuilding the map's
// connections, one post) and undo unlinks it; removing the selected row takes its screen along; an
// identifier without a screen shows no screen.
TEST_F(QBTSwitchInspectorTest, TargetsAreAddedLinkedAndRemovedAsSteps)
{
    QBTSwitchNode& chooser = *project.chooser;
    // The small project's switch starts with one target, "second", linked to the screen "Second".
    ASSERT_EQ(inspector.targetsTable()->rowCount(), 1);
    EXPECT_EQ(inspector.identifierField(0)->text(), QStringLiteral("second"));
    EXPECT_EQ(inspector.screenPopUp(0)->currentText(), QStringLiteral("Second"));
    // The first screen item carries kScreenBaseTag itself, which is the base plus index 0.
    EXPECT_EQ(inspector.screenPopUp(0)->menuModel().itemAt(0).tag(), QBTSwitchInspector::kScreenBaseTag);

    // Two clicks with no numbered identifiers in use give "target_1" and then "target_2".
    EditorInput::click(inspector.addTargetButton(), QPointF(5, 5));
    EditorInput::click(inspector.addTargetButton(), QPointF(5, 5));
    EditorSettle();
    EXPECT_EQ(chooser.targetIds(), (QStringList{"second", "target_1", "target_2"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Switch Target"));
    ASSERT_EQ(inspector.targetsTable()->rowCount(), 3);
    // Index -1 means no item is selected.
    EXPECT_EQ(inspector.screenPopUp(2)->currentIndex(), -1) << "no screen yet";

    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    // The links are rebuilt first, so the check below reflects the map before the choice. The
    // recorder already runs here, and one post is expected in all.
    project.graph->recreateConnectionsForFragmentLinks();
    EXPECT_FALSE(joined(chooser, *project.first));
    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector.screenPopUp(2), QStringLiteral("First")));
    EditorSettle();
    // Both pointers are cast to TBNNode* so they compare through the common base.
    EXPECT_EQ(chooser.fragmentForTargetId(QStringLiteral("target_2")).get(), static_cast<TBNNode*>(project.first.get()));
    EXPECT_EQ(posted.list.size(), 1);
    EXPECT_TRUE(joined(chooser, *project.first)) << "the map joins the switch and the screen";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Target Screen"));
    undo()->undo();
    EditorSettle();
    EXPECT_FALSE(chooser.fragmentForTargetId(QStringLiteral("target_2")));
    EXPECT_FALSE(joined(chooser, *project.first));
    // Redo relinks the target and joins the blocks again.
    undo()->redo();
    EditorSettle();
    EXPECT_EQ(chooser.fragmentForTargetId(QStringLiteral("target_2")).get(), static_cast<TBNNode*>(project.first.get()));
    EXPECT_TRUE(joined(chooser, *project.first));

    // Row 0 is "second", the row linked to "Second".
    inspector.targetsTable()->selectRow(0);
    EditorInput::click(inspector.removeTargetButton(), QPointF(5, 5));
    EditorSettle();
    EXPECT_EQ(chooser.targetIds(), (QStringList{"target_1", "target_2"}));
    EXPECT_FALSE(chooser.fragmentForTargetId(QStringLiteral("second")));
    EditorInput::click(inspector.addTargetButton(), QPointF(5, 5));
    EditorSettle();
    // With "target_1" and "target_2" still taken, the next free number is 3.
    EXPECT_EQ(chooser.targetIds().last(), QStringLiteral("target_3")) << "the next free identifier";
    // The first undo takes back the add and the second takes back the removal.
    undo()->undo();
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(chooser.targetIds(), (QStringList{"second", "target_1", "target_2"}));
    // The removed row comes back at its old place, still linked to its screen.
    EXPECT_EQ(chooser.fragmentForTargetId(QStringLiteral("second")).get(), static_cast<TBNNode*>(project.second.get())) << "restored together";
}

// Renaming: the edited row's identifier changes (selected or not) and keeps its screen; the same
// identifier changes nothing; another row's identifier is refused with the alert.
TEST_F(QBTSwitchInspectorTest, RenamingATargetMovesItsScreenAndRefusesDuplicates)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // For the scope's lifetime, alerts go to the batch prompter's records instead of on screen.
    ZWPrompter::Scope scope(prompter);
    EditorInput::click(inspector.addTargetButton(), QPointF(5, 5));
    EditorSettle();
    // Row 1 is selected so that the edited row 0 is not the selected one.
    inspector.targetsTable()->selectRow(1);
    EditorUser::typeText(inspector.identifierField(0), QStringLiteral("later"));
    EditorSettle();
    EXPECT_EQ(project.chooser->targetIds(), (QStringList{"later", "target_1"}));
    EXPECT_EQ(project.chooser->fragmentForTargetId(QStringLiteral("later")).get(), static_cast<TBNNode*>(project.second.get()));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Rename Switch Target"));

    EditorUser::typeText(inspector.identifierField(0), QStringLiteral("later"));
    // The same-name edit raises no alert; the one record counted below comes from this duplicate.
    EditorUser::typeText(inspector.identifierField(0), QStringLiteral("target_1"));
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Identifier 'target_1' already exists!"));
    EXPECT_EQ(project.chooser->targetIds(), (QStringList{"later", "target_1"}));
    // After the refusal the field shows the row's current identifier again.
    EXPECT_EQ(inspector.identifierField(0)->text(), QStringLiteral("later"));

    // A single undo reaches the rename, which shows that the same-name edit and the refused edit
    // made no steps.
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(project.chooser->targetIds(), (QStringList{"second", "target_1"}));
    EXPECT_EQ(project.chooser->fragmentForTargetId(QStringLiteral("second")).get(), static_cast<TBNNode*>(project.second.get()));
}

// The script: a blank one opens the template with the switch's name; an accepted change is stored as one
// step; the unchanged template or a cancel stores nothing.
TEST_F(QBTSwitchInspectorTest, EditingTheScriptStoresAnAcceptedChange)
{
    QStringList shown;
    std::optional<QString> answer;
    // The hook stands in for the script editor: it records each script it is shown and returns
    // answer, where nullopt stands for a cancel.
    QBTSwitchInspector::setScriptEditor([&](QWidget*, const QString& script) {
        shown << script;
        return answer;
    });
    project.chooser->setTargetScreenValueTransformerScript(QStringLiteral(" \n "));
    inspector.updateDisplay();
    // The answer is the template itself, unchanged.
    answer = QBTSwitchInspector::scriptTemplate(QStringLiteral("Chooser"));
    // canUndo is compared before and after the click, which shows that no step was added.
    const bool couldUndo = undo()->canUndo();
    EditorInput::click(inspector.editScriptButton(), QPointF(5, 5));
    EditorSettle();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("// This function modifies the target screen value of switch 'Chooser'.\n")));
    // Four line breaks give five lines, provided there is no trailing break.
    EXPECT_EQ(shown[0].count(QLatin1Char('\n')), 4) << "five lines";
    EXPECT_EQ(project.chooser->targetScreenValueTransformerScript(), QStringLiteral(" \n ")) << "the template kept";
    EXPECT_EQ(undo()->canUndo(), couldUndo);

    answer = std::nullopt;
    // No settle is needed, because nothing is expected to change.
    EditorInput::click(inspector.editScriptButton(), QPointF(5, 5));
    EXPECT_EQ(project.chooser->targetScreenValueTransformerScript(), QStringLiteral(" \n ")) << "cancelled";

    answer = QStringLiteral("return input + '_b';");
    EditorInput::click(inspector.editScriptButton(), QPointF(5, 5));
    EditorSettle();
    EXPECT_EQ(project.chooser->targetScreenValueTransformerScript(), *answer);
    EXPECT_EQ(inspector.scriptInfoField()->text(), QStringLiteral("Has value transformer script"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Edit Switch Script"));
    // The stored script is still blank, so the editor was shown the same template again.
    EXPECT_EQ(shown.last(), shown.first());
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(project.chooser->targetScreenValueTransformerScript(), QStringLiteral(" \n "));
    EXPECT_EQ(inspector.scriptInfoField()->text(), QStringLiteral("No script set"));
}

// Registered with the host: a switch selected on the map shows the Switch section with this panel on it.
TEST_F(QBTSwitchInspectorTest, TheHostShowsItForASelectedSwitch)
{
    // Registers the project panels' factories with the host controller.
    QBTProjectInspectorsRegister();
    auto hostPane = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow hostWindow(hostPane->view(), QSize(260, 500));
    hostPane->setDocument(project.document.get());
    // Posts the selection change with the document as sender and the switch in
    // "selectedProjectNodes".
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                               ZWObjectRef(project.document.get()),
                                               {{QStringLiteral("selectedProjectNodes"),
                                                 QVariantList{ZWVariant(project.chooser)}}});
    EditorSettle();
    // qobject_cast yields null if the Switch section holds some other kind of panel, and the
    // ASSERT below catches that case.
    auto* panel = qobject_cast<QBTSwitchInspector*>(hostPane->inspector(QBTInspectorSection::Switch));
    // The factories are cleared before any assertion, so a failed ASSERT cannot leave them set for
    // later tests.
    for (int i = 0; i < kQBTInspectorSectionCount; ++i)
        QBTInspectorViewController::setInspectorFactory(static_cast<QBTInspectorSection>(i), nullptr);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(hostPane->isSectionShown(QBTInspectorSection::Switch));
    EXPECT_EQ(panel->inspectedObject(), project.chooser.get());
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Chooser"));
}
