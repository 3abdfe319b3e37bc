/*
 * Tests the panel that saves the selected blocks as a preset. The fixture installs a file-writing
 * preset store as the shared store and, through the prompter scope, a batch prompter that records
 * alerts instead of showing them; it then inspects the switch and both screens. A save calls the
 * store's createPreset and then addPresetSavingInUserPresets. Each test checks the written file,
 * the alert texts, the plugins-updated notification, the note field and that no undo step was
 * added. TearDown removes the shared store again, so later tests do not reach this double.
 */
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTPluginController.h"
#include "QBTPresetInspector.h"
#include "QBTProjectMapPresetStore.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "ZWBatchPrompter.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The registry's preset operations as a double: presets are objects named like the preset, written as
// "<name>.preset" files (holding the note) into `folder`, which may not be writable.
class FilePresetStore : public QBTProjectMapPresetStore {
public:
    // Directory the preset files are written to; the failure test points it at a directory that
    // does not exist.
    QString folder;
    // Names of presets written so far; a name is appended only after a successful write, and
    // hasPresetNamed() reads it, so freePresetName() depends on it.
    QStringList names;
    // Makes createPreset() return null, which stands for a preset that could not be made.
    bool failCreation = false;
    QMap<QString, QString> notes;
    QMap<QString, int> blockCounts;
    ZWObjectPtr lastPreset;

    bool hasPresetNamed(const QString& name) const override { return names.contains(name); }
    ZWObjectPtr createPreset(const QString& name, const QList<ZWObjectPtr>& blocks, const QString& note) override
    {
        // An empty block list also yields no preset.
        if (failCreation || blocks.isEmpty())
            return nullptr;
        auto preset = std::make_shared<QBTDataSlotDescriptor>();
        preset->setName(name);
        // The note and the block count are recorded under the name at creation, before any write,
        // so they stay even when the write later fails.
        notes.insert(name, note);
        blockCounts.insert(name, int(blocks.size()));
        lastPreset = preset;
        return preset;
    }
    bool addPresetSavingInUserPresets(const ZWObjectPtr& preset) override
    {
        // The cast relies on the preset having come from createPreset(), which always makes a
        // QBTDataSlotDescriptor.
        const QString name = std::static_pointer_cast<QBTDataSlotDescriptor>(preset)->name();
        QSaveFile file(folder + QStringLiteral("/") + name + QStringLiteral(".preset"));
        // Any of the three steps can fail: opening (for example in a missing folder), writing
        // (which returns -1) or committing the temporary file. Each failure returns false before
        // the name is recorded.
        if (!file.open(QIODevice::WriteOnly) || file.write(notes.value(name).toUtf8()) < 0 || !file.commit())
            return false;
        names.append(name);
        return true;
    }
};

// The panel with the small project's switch and both screens selected, a scripted prompter and the
// file-writing store.
class QBTPresetInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        // A temporary directory that could not be created would make every file check meaningless.
        ASSERT_TRUE(dir.isValid());
        store->folder = dir.path();
        // The store is made shared before the inspector is shown, so the panel talks to this
        // double from the start.
        QBTProjectMapPresetStore::setShared(store);
        inspector.setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector.view(), inspector.view()->size());
        // Three blocks are selected, which is why the saved preset records a block count of 3.
        inspector.inspectObjects(QList<ZWObject*>{project.chooser.get(), project.first.get(), project.second.get()});
        EditorSettle();
    }
    void TearDown() override
    {
        // The window goes first, then the shared store is cleared.
        window.reset();
        QBTProjectMapPresetStore::setShared(nullptr);
    }
    void save()
    {
        // The click lands at (10, 10), inside the button's top-left area.
        EditorInput::click(inspector.saveButton(), QPointF(10, 10));
        EditorSettle();
    }

    QTemporaryDir dir;
    std::shared_ptr<FilePresetStore> store = std::make_shared<FilePresetStore>();
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    // Built from `prompter` declared just above, and it stays in force for the fixture's whole
    // lifetime, so every alert lands in prompter->records().
    ZWPrompter::Scope scope{prompter};
    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    QBTPresetInspector inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// The first free name: "Preset", then the numbered ones from 2.
TEST_F(QBTPresetInspectorTest, TheNewPresetTakesTheFirstFreeName)
{
    const struct {
        QStringList existing;
        const char* name;
    } cases[] = {{{}, "Preset"}, {{"Preset", "Preset 2"}, "Preset 3"}, {{"Preset 2"}, "Preset"}, {{"Preset"}, "Preset 2"}};
    for (const auto& c : cases) {
        store->names = c.existing;
        // A failure message lists the existing names of the failing case.
        EXPECT_EQ(QBTPresetInspector::freePresetName(), QString::fromLatin1(c.name)) << c.existing.join(',').toStdString();
    }
}

// Saving writes the preset with the typed note (an empty one as ""), tells the user, posts once with the
// preset and empties the note; a second save takes the next name; no undo step either time.
TEST_F(QBTPresetInspectorTest, SavingWritesThePresetTellsAndPosts)
{
    Posted posted(kQBTPluginsWereUpdatedNotification);
    EditorUser::typeText(inspector.userNoteField(), QStringLiteral("home flow"));
    save();
    ASSERT_EQ(store->names, QStringList{QStringLiteral("Preset")});
    EXPECT_EQ(store->notes.value(QStringLiteral("Preset")), QStringLiteral("home flow"));
    EXPECT_EQ(store->blockCounts.value(QStringLiteral("Preset")), 3);
    QFile file(dir.filePath(QStringLiteral("Preset.preset")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("home flow"));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Preset saved."));
    EXPECT_EQ(prompter->records()[0].alert.informativeText,
              QStringLiteral("Preset \"Preset\" was saved successfully and is now available in the Create Visual "
                             "Block menu in toolbar."));
    ASSERT_EQ(posted.list.size(), 1);
    // The notification's object must be the very preset the store just created.
    EXPECT_EQ(posted.list[0].object().identity(), ZWObjectRef(store->lastPreset.get()).identity()) << "the new preset";
    EXPECT_TRUE(inspector.userNoteField()->text().isEmpty());

    save();
    EXPECT_EQ(store->names, (QStringList{"Preset", "Preset 2"}));
    // The second save has an empty field: the note is stored as an empty, non-null string.
    EXPECT_EQ(store->notes.value(QStringLiteral("Preset 2")), QStringLiteral(""));
    EXPECT_FALSE(store->notes.value(QStringLiteral("Preset 2")).isNull());
    EXPECT_EQ(posted.list.size(), 2);
    EXPECT_FALSE(project.document->undoManager()->canUndo());
}

// A preset that cannot be made, or not written, is reported as not saved; nothing is posted and the note
// stays.
TEST_F(QBTPresetInspectorTest, FailuresAreReportedAndPostNothing)
{
    Posted posted(kQBTPluginsWereUpdatedNotification);
    inspector.userNoteField()->setText(QStringLiteral("kept"));
    store->failCreation = true;
    // The first save fails at creation and the second, with creation allowed again, fails at
    // writing into a missing folder.
    save();
    store->failCreation = false;
    store->folder = dir.filePath(QStringLiteral("missing/folder"));
    save();
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Could not save."));
    EXPECT_EQ(prompter->records()[0].alert.informativeText, QStringLiteral("Creating the preset failed."));
    EXPECT_EQ(prompter->records()[1].alert.informativeText, QStringLiteral("Saving the preset failed."));
    EXPECT_TRUE(posted.list.isEmpty());
    EXPECT_TRUE(store->names.isEmpty());
    // The note survives both failures, so the user can try again without retyping it.
    EXPECT_EQ(inspector.userNoteField()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(project.document->undoManager()->canUndo());
}
