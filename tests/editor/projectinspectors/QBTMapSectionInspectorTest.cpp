/*
 * Tests the map-section inspector against a real section of the small project, with the second
 * screen and the switch moved into it. SetUp rebuilds the map's links, then clears the undo
 * history and the change count, so each test sees only its own edits; after that it shows the
 * inspector in a window of its own. The tests act through the name field, the unpack button and a
 * host pane that reacts to selection notifications. They check the section, the graph's links, the
 * undo stack and the modification notifications. A notification is tied to the inspector by
 * comparing the identity of its "sender" user-info entry with the inspector's own.
 */
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTInspectorSections.h"
#include "QBTInspectorViewController.h"
#include "QBTMapSectionInspector.h"
#include "QBTMenuFragment.h"
#include "QBTProjectInspectorsRegister.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "TBNInput.h"
#include "TBNOutput.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether the map draws a link from `from` to `to`: an input of the linking block connected to an output
// of the linked one.
bool linked(const TBNNode& from, const TBNNode& to)
{
    // Only a direct connection counts: each input of `from` is checked for an output owned by `to`
    // itself, so a link through some third block is not seen.
    for (const TBNInputPtr& input : from.inputs()) {
        const TBNOutputPtr output = input->connectedOutput();
        // An unconnected input gives a null output, so the null check has to run before owner() is
        // called.
        if (output && output->owner() == &to)
            return true;
    }
    return false;
}

// The small project with the section "Flow" holding the second screen and the switch; the first screen's
// button links to the second screen. The inspector shows the section on a window of its own.
class QBTMapSectionInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        // The section joins the graph before members are moved into it, and the links are rebuilt
        // afterwards, so the first screen's link points at the section rather than at the second
        // screen, as the unpack test asserts first.
        section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Flow"), project.graph);
        project.graph->addSection(section);
        section->addProjectNode(project.second);
        section->addProjectNode(project.chooser);
        project.graph->recreateConnectionsForFragmentLinks();
        // Wiping the undo actions and resetting the change count hides the setup's own edits, so
        // canUndo() and isDocumentEdited() reflect only what a test does.
        project.document->undoManager()->removeAllActions();
        project.document->updateChangeCount(ZWDocumentChangeType::Cleared);
        // The delegate is set before the window exists and before any object is inspected.
        inspector.setDelegate(&host);
        // The window is sized to the inspector view's own size.
        window = std::make_unique<EditorTestWindow>(inspector.view(), inspector.view()->size());
        inspector.inspectObject(section.get());
        EditorSettle();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    QList<TBNNodePtr> members() const { return section->allNodes(); }
    // Reads the "sender" entry of the notification's user info as an object reference and returns
    // its identity, so it can be compared with self().
    static const void* senderOf(const ZWNotification& n)
    {
        return n.userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>().identity();
    }
    // Both are wrapped in ZWObjectRef so they compare by the same identity that notifications
    // carry.
    const void* self() const { return ZWObjectRef(&inspector).identity(); }
    const void* graph() const { return ZWObjectRef(project.graph).identity(); }

    // Members are built in declaration order, so `project` must come before `host`, which reads
    // project.document. They are destroyed in reverse, so the window goes first.
    EditorSmallProject project;
    std::shared_ptr<QBTProjectMapSection> section;
    RecordingInspectorDelegate host{project.document.get()};
    QBTMapSectionInspector inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

TEST_F(QBTMapSectionInspectorTest, ShowsTheNameAndWhatTheSectionHolds)
{
    EXPECT_EQ(inspector.name()->text(), "Flow");
    EXPECT_EQ(inspector.contentsInfo()->text(), "Empty") << "single-page screens and switches count as nothing";
    // Changing the model does not refresh the inspector by itself, hence the explicit
    // updateDisplay() call.
    section->setName(QString());
    inspector.updateDisplay();
    EXPECT_EQ(inspector.name()->text(), "(no name)");
}

TEST_F(QBTMapSectionInspectorTest, RenamingStoresAUniqueNameAsOneStepAndIgnoresEmptyOrUnchangedInput)
{
    // Collects every modification notification posted from here on, whatever its sender.
    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
    // Unchanged and empty input register nothing.
    for (const QString& typed : {QStringLiteral("Flow"), QString()}) {
        EditorUser::typeText(inspector.name(), typed);
        EditorSettle();
        EXPECT_FALSE(undo()->canUndo());
        EXPECT_EQ(section->name(), "Flow");
    }
    EXPECT_TRUE(posted.list.isEmpty());

    // The name of another block gets the graph's unique variant.
    const QString unique = project.graph->validateNodeName(QStringLiteral("first"), 0, section.get());
    ASSERT_NE(unique.toLower(), "first");
    EditorUser::typeText(inspector.name(), QStringLiteral("first"));
    EditorSettle();
    EXPECT_EQ(section->name(), unique);
    EXPECT_EQ(inspector.name()->text(), unique);
    EXPECT_EQ(undo()->undoActionName(), "Set Map Section Name");
    EXPECT_TRUE(project.document->isDocumentEdited());
    // Exactly one post: its object is the graph, "modifiedNodes" lists only the section, and the
    // sender is this inspector.
    ASSERT_EQ(posted.list.size(), 1);
    EXPECT_EQ(posted.list[0].object().identity(), graph());
    const QVariantList modified = posted.list[0].userInfo().value(QStringLiteral("modifiedNodes")).toList();
    ASSERT_EQ(modified.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant(modified[0]).get(), section.get());
    EXPECT_EQ(senderOf(posted.list[0]), self());

    // After undo the field shows "Flow" again only once events have settled.
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(section->name(), "Flow");
    EXPECT_EQ(inspector.name()->text(), "Flow");
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(section->name(), unique);
}

TEST_F(QBTMapSectionInspectorTest, UnpackingUndoAndRedoMoveTheMembersAndRebuildTheLinks)
{
    // Members keep the order in which SetUp added them.
    ASSERT_EQ(members(), (QList<TBNNodePtr>{project.second, project.chooser}));
    ASSERT_TRUE(linked(*project.first, *section)) << "the link into a member goes to its section";
    Posted posted(kQBTDocumentAppPatchWasModifiedNotification);

    // Unpacking moves the members back into the graph, re-targets the link at the second screen
    // and leaves an empty section with its button disabled.
    QTest::mouseClick(inspector.unpackButton(), Qt::LeftButton);
    EditorSettle();
    EXPECT_TRUE(members().isEmpty());
    EXPECT_TRUE(project.graph->containsNode(project.second.get()));
    EXPECT_TRUE(linked(*project.first, *project.second));
    EXPECT_FALSE(linked(*project.first, *section));
    EXPECT_EQ(undo()->undoActionName(), "Unpack Map Section Contents");
    EXPECT_TRUE(project.document->isDocumentEdited());
    EXPECT_EQ(inspector.contentsInfo()->text(), "Empty");
    EXPECT_FALSE(inspector.unpackButton()->isEnabled());

    // A member added in between stays first; the unpacked ones come back after it, in their order.
    auto extra = QBTAddSampleScreen(*project.graph, QStringLiteral("Extra"), 5);
    section->addProjectNode(extra);
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(members(), (QList<TBNNodePtr>{extra, project.second, project.chooser}));
    EXPECT_TRUE(linked(*project.first, *section)) << "undo rebuilds the links";
    ASSERT_TRUE(undo()->redo());
    EditorSettle();
    EXPECT_EQ(members(), QList<TBNNodePtr>{extra});
    EXPECT_TRUE(linked(*project.first, *project.second)) << "redo rebuilds the links";

    // Every step posts with the inspector as its sender, naming no nodes.
    QList<ZWNotification> ours;
    // Only posts whose sender is the inspector are kept. There are three: unpack, undo and redo.
    for (const ZWNotification& n : posted.list) {
        if (senderOf(n) == self())
            ours.append(n);
    }
    ASSERT_EQ(ours.size(), 3);
    for (const ZWNotification& n : ours) {
        EXPECT_EQ(n.object().identity(), graph());
        // Unlike the rename, these posts carry only the sender and no "modifiedNodes" list.
        EXPECT_EQ(n.userInfo().keys(), QStringList{"sender"});
    }

    // A member deleted from the project in between does not come back.
    project.graph->deleteNode(project.chooser);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(members(), (QList<TBNNodePtr>{extra, project.second}));

    // An empty section unpacks nothing.
    section->setAllNodes({});
    const QString before = undo()->undoActionName();
    inspector.unpackAction();
    EXPECT_EQ(undo()->undoActionName(), before);
}

TEST_F(QBTMapSectionInspectorTest, TheHostHandsItTheSelectedSectionOrNone)
{
    // Installs the inspector factories that the host pane uses to build its sections.
    QBTProjectInspectorsRegister();
    auto hostPane = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow hostWindow(hostPane->view(), QSize(260, 500));
    hostPane->setDocument(project.document.get());
    // Posts a project-level selection change with the document as object, then settles so the host
    // can swap sections.
    const auto select = [&](const QVariantList& nodes) {
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                                   ZWObjectRef(project.document.get()),
                                                   {{QStringLiteral("selectedProjectNodes"), nodes}});
        EditorSettle();
    };
    select({ZWVariant(std::static_pointer_cast<ZWObject>(section))});
    // The host builds its own map-section inspector, separate from the fixture's one.
    auto* shown = dynamic_cast<QBTMapSectionInspector*>(hostPane->inspector(QBTInspectorSection::MapSection));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(hostPane->isSectionShown(QBTInspectorSection::MapSection));
    EXPECT_EQ(shown->inspectedObject(), section.get());
    EXPECT_EQ(shown->name()->text(), "Flow");
    // Selecting a screen hides the map-section section and clears what that inspector shows.
    select({ZWVariant(std::static_pointer_cast<ZWObject>(project.first))});
    EXPECT_FALSE(hostPane->isSectionShown(QBTInspectorSection::MapSection));
    EXPECT_EQ(shown->inspectedObject(), nullptr);
    // Resets all six factories so that no later test inherits them.
    for (QBTInspectorSection s : {QBTInspectorSection::Fragment, QBTInspectorSection::App, QBTInspectorSection::ClipTriggers,
                                  QBTInspectorSection::Switch, QBTInspectorSection::Preset, QBTInspectorSection::MapSection})
        QBTInspectorViewController::setInspectorFactory(s, nullptr);
}
