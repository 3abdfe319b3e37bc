#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTProjectNotifications.h"
#include "QBTSwitchInspector.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The small project's switch "Chooser" in the panel, on a window of its own; the project holds the data
// slots "prices" and "news".
class QBTSwitchInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        for (const char* name : {"prices", "news"}) {
            auto slot = std::make_shared<QBTDataSlotNode>(QString::fromLatin1(name));
            project.graph->addNode(slot);
            dataSlots.append(slot);
        }
        inspector.setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector.view(), inspector.view()->size());
        inspector.inspectObject(project.chooser.get());
        EditorSettle();
    }
    void TearDown() override { window.reset(); }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    QList<std::shared_ptr<QBTDataSlotNode>> dataSlots;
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
    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    EditorUser::typeText(inspector.nameField(), QStringLiteral("Picker"));
    EditorSettle();
    EXPECT_EQ(project.chooser->name(), QStringLiteral("Picker"));
    ASSERT_EQ(posted.list.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant(posted.list[0].userInfo().value(QStringLiteral("modifiedNode"))).get(),
              project.chooser.get());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Rename Switch"));
    EXPECT_TRUE(project.document->isDocumentEdited());

    undo()->undo();
    EditorSettle();
    EXPECT_EQ(project.chooser->name(), QStringLiteral("Chooser"));
    EXPECT_EQ(inspector.nameField()->text(), QStringLiteral("Chooser"));
    EXPECT_EQ(posted.list.size(), 2);
}

// The data slot pop-up lists the project's dataSlots and shows the switch's; a choice is stored, and undo
// brings the former slot back. Without dataSlots the pop-up holds only its placeholder.
TEST_F(QBTSwitchInspectorTest, ChoosingADataSlotStoresItAndUndoes)
{
    ZWPopUpButton* popUp = inspector.dataSlotPopUp();
    project.chooser->setDataSlot(dataSlots[0]);
    inspector.updateDisplay();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("prices"));
    EXPECT_EQ(popUp->menuModel().itemAt(1).tag(), QBTSwitchInspector::kDataSlotBaseTag + 1);
    EXPECT_EQ(popUp->currentIndex(), 0);

    ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, QStringLiteral("news")));
    EditorSettle();
    EXPECT_EQ(project.chooser->dataSlot(), dataSlots[1]);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Switch Data Slot"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(project.chooser->dataSlot(), dataSlots[0]);
    EXPECT_EQ(popUp->currentIndex(), 0);

    project.chooser->setDataSlot(nullptr);
    for (const auto& slot : dataSlots)
        project.graph->deleteNode(slot);
    inspector.updateDisplay();
    ASSERT_EQ(popUp->count(), 1);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("(No data slots in this project)"));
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
        EXPECT_EQ(inspector.scriptInfoField()->text(), QString::fromLatin1(c.line)) << c.script;
    }
}
