#include "BrevaneInitialize.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTPluginController.h"
#include "QBTPluginControllerPresetStore.h"
#include "QBTPresetInspector.h"
#include "QBTProjectMapPresetPlugin.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "ZWBatchPrompter.h"
#include "ZWPlatformFolders.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The preset panel saving through the registry's store, as the application installs it: the small
// project's switch and both screens selected, the registry over folders of the test's own.
class ProjectMapPresetSaving : public ::testing::Test {
protected:
    // The blocks are copied through archives, which create every class of the project by name.
    static void SetUpTestSuite()
    {
        BrevaneInitialize(0, 0, nullptr);
        EditorUseTestLook();
    }
    void SetUp() override
    {
        ASSERT_TRUE(root);
        folders.userRoot = root->path() + QStringLiteral("/user/Gorvane Zavira");
        folders.roots = {folders.userRoot};
        folders.builtInPluginsPath = root->path() + QStringLiteral("/PlugIns");
        services.defaultPluginArchivesPath = root->path() + QStringLiteral("/no-archives");
        controller = std::make_unique<QBTPluginController>(folders, services);
        QBTProjectMapPresetStore::setShared(std::make_shared<QBTPluginControllerPresetStore>(controller.get()));
        inspector.setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector.view(), inspector.view()->size());
        inspector.inspectObjects(QList<ZWObject*>{project.chooser.get(), project.first.get(), project.second.get()});
        EditorSettle();
    }
    void TearDown() override
    {
        window.reset();
        QBTProjectMapPresetStore::setShared(nullptr);
    }
    QString presets() const { return folders.userRoot + QStringLiteral("/Project Map Presets"); }
    void typeAndSave(const QString& note)
    {
        inspector.userNoteField()->setText(note);
        EditorInput::click(inspector.saveButton(), QPointF(10, 10));
        EditorSettle();
    }

    std::unique_ptr<QTemporaryDir> root = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("preset-saving"));
    QBTPluginFolders folders;
    QBTPluginController::Services services;
    std::unique_ptr<QBTPluginController> controller;
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope{prompter};
    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    QBTPresetInspector inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// A click writes the preset file into the user's presets; the registry lists it at once and again after
// a reload, with the note and copies of the blocks whose link between the screens is kept. The next save
// takes the next name; one that cannot be written is reported as not saved.
TEST_F(ProjectMapPresetSaving, SavingFromThePanelWritesAPresetTheRegistryListsAgain)
{
    typeAndSave(QStringLiteral("home flow"));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Preset saved."));
    ASSERT_TRUE(QFileInfo::exists(presets() + QStringLiteral("/Preset.preset")));
    EXPECT_TRUE(controller->projectMapPresetPluginNamed(QStringLiteral("Preset")));
    EXPECT_FALSE(project.document->undoManager()->canUndo());

    auto reloaded = std::make_unique<QBTPluginController>(folders, services);
    auto preset = std::dynamic_pointer_cast<QBTProjectMapPresetPlugin>(reloaded->projectMapPresetPluginNamed(QStringLiteral("Preset")));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->userNote(), QStringLiteral("home flow"));
    const QList<TBNNodePtr> nodes = preset->nodes();
    ASSERT_EQ(nodes.size(), 3);
    auto chooser = std::dynamic_pointer_cast<QBTSwitchNode>(nodes[0]);
    auto first = std::dynamic_pointer_cast<QBTMenuFragment>(nodes[1]);
    auto second = std::dynamic_pointer_cast<QBTMenuFragment>(nodes[2]);
    ASSERT_TRUE(chooser && first && second);
    EXPECT_NE(first, project.first);
    EXPECT_EQ(first->name(), QStringLiteral("First"));
    EXPECT_EQ(second->name(), QStringLiteral("Second"));
    EXPECT_EQ(first->linkedFragments(), QSet<QBTFragment*>{second.get()});

    typeAndSave(QString());
    EXPECT_TRUE(QFileInfo::exists(presets() + QStringLiteral("/Preset 2.preset")));
    EXPECT_EQ(prompter->records().value(1).alert.messageText, QStringLiteral("Preset saved."));

    // "Preset 3" cannot be written where a folder holds its file's name.
    ASSERT_TRUE(QDir().mkpath(presets() + QStringLiteral("/Preset 3.preset")));
    typeAndSave(QStringLiteral("kept"));
    ASSERT_EQ(prompter->records().size(), 3);
    EXPECT_EQ(prompter->records()[2].alert.messageText, QStringLiteral("Could not save."));
    EXPECT_EQ(prompter->records()[2].alert.informativeText, QStringLiteral("Saving the preset failed."));
    EXPECT_TRUE(QFileInfo(presets() + QStringLiteral("/Preset 3.preset")).isDir());
    EXPECT_EQ(inspector.userNoteField()->text(), QStringLiteral("kept"));
}
