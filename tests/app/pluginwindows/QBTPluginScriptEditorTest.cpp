/*
 * Exercises the plug-in script editor window, its contents tree, the create dialog, the shipped
 * template archives and the code editor view through Qt Test and GoogleTest. ScratchFolders
 * redirects the platform folders into a temporary root and installs a batch prompter that records
 * every question and answers it with a preset button. PluginEditorTest writes a small element
 * bundle into the user root and builds a registry and an editor over it. Tests click rows, type
 * keys and press buttons, then check the editor text, the files on disk, the registry's plug-in
 * and the prompter's records. The answer is always set on the prompter before the action that
 * asks.
 */
#include "EditorSmallProject.h"
#include "PlinthDeterministicZip.h"
#include "PlinthResourceDir.h"
#include "QBTDocument.h"
#include "QBTCodeEditorView.h"
#include "QBTCodeSyntaxHighlighter.h"
#include "QBTCreatePluginDialog.h"
#include "QBTPluginBundleCopy.h"
#include "QBTPluginContentsTree.h"
#include "QBTPluginController.h"
#include "QBTPluginScriptEditorWindowController.h"
#include "ZWBatchPrompter.h"
#include "ZWBundle.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Host class id of element plug-ins; the fixture's Info.plist names it as the plug-in type, and
// template bundles without the web-service flag are loaded under it.
const QString kElement = QStringLiteral("com.tavrin.zavira.element");
// Contents written to Main.js; later checks compare the editor text and the file on disk against
// this, with or without typed text added.
const QByteArray kMainScript = "this.describePlugin = function(id) { return 'Gauge'; };\nthis.value = 1;\n";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    // Parent folders are created first, so deep paths such as the node_modules file can be written
    // in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test carries on with
    // the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Types `text` into `widget` one key at a time (any character, as a keyboard with it would).
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // Qt key codes for printable ASCII equal the upper-case character code, so 'a' and 'A'
        // both map to Qt::Key_A while the event text keeps the real case; other characters go out
        // as Key_unknown carrying their text.
        const Qt::Key key = c.unicode() >= 0x20 && c.unicode() < 0x7f ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// Every file below `folder` with its contents (a bundle's state on disk).
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so .DS_Store and .hidden.js are part of the snapshot and any
    // change to them shows up in a comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to `folder`, so two snapshots of the same bundle compare equal
        // whatever its absolute location.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Every folder of the run inside a temporary root, and a batch prompter answering the questions.
class ScratchFolders {
public:
    // m_root is declared first, so the temporary folder exists before its path is used; m_scope is
    // built from m_prompter, which is declared before it and already made.
    ScratchFolders() : m_previousRoot(ZWPlatformFolders::baseFolderOverride()), m_scope(m_prompter)
    {
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        // The same call is made on entry and on exit, so each run starts and ends with the same
        // user defaults setting.
        ZWUserDefaults::setStandardUserDefaults(nullptr);
    }
    ~ScratchFolders()
    {
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        // The previous override is restored before members are destroyed; the prompter scope then
        // ends, and the temporary folder is removed last.
        ZWPlatformFolders::setBaseFolderOverride(m_previousRoot);
    }
    QString root() const { return m_root.path(); }
    std::shared_ptr<ZWBatchPrompter> prompter() const { return m_prompter; }

private:
    QTemporaryDir m_root;
    QString m_previousRoot;
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope m_scope;
};

// A user root holding one element plug-in "Gauge.plugin", its registry and an editor over it; the
// batch prompter answers the questions.
class PluginEditorTest : public testing::Test {
protected:
    PluginEditorTest()
    {
        // homePath is read after m_scratch has set the base folder override, so the user root
        // lands inside the temporary root.
        m_folders.userRoot = ZWPlatformFolders::homePath() + QStringLiteral("/Gorvane Zavira");
        m_folders.roots = {m_folders.userRoot};
        // Points at a folder the test never creates, so the registry has no archive folder with
        // contents to read.
        m_services.defaultPluginArchivesPath = m_scratch.root() + QStringLiteral("/no-archives");
        m_bundle = m_folders.userRoot + QStringLiteral("/Element Plugins/Gauge.plugin");
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.test.gauge")},
                         {QStringLiteral("CFBundleName"), QStringLiteral("Gauge")},
                         {QStringLiteral("TavrinPluginTypeId"), kElement}};
        writeFile(m_bundle + QStringLiteral("/Contents/Info.plist"), ZWPropertyList::dataFromPropertyList(info, ZWPropertyListFormat::XML));
        writeFile(m_bundle + QStringLiteral("/Contents/Executables/Main.js"), kMainScript);
        writeFile(m_bundle + QStringLiteral("/Contents/Resources/notes.txt"), "Some notes\n");
        writeFile(m_bundle + QStringLiteral("/Contents/Resources/icon.png"), "\x89PNG not really");
        // The hidden file, node_modules and .DS_Store below are written so the contents tree test
        // can check that they are left out.
        writeFile(m_bundle + QStringLiteral("/Contents/Resources/.hidden.js"), "secret");
        writeFile(m_bundle + QStringLiteral("/Contents/Resources/node_modules/lib.js"), "lib");
        writeFile(m_bundle + QStringLiteral("/Contents/.DS_Store"), "x");
        // The registry is built only after the bundle is on disk, so Gauge is present when it
        // first reads the user root.
        m_registry = std::make_unique<QBTPluginController>(m_folders, m_services);
        m_editor = std::make_unique<QBTPluginScriptEditorWindowController>(m_registry.get());
    }
    // Clears any fault hook a test set, so a failing copy cannot carry into a later test.
    ~PluginEditorTest() override { QBTPluginBundleCopy::setFaultHookForTesting({}); }

    QBTScriptedPluginPtr gauge() const
    {
        // Null when no plug-in has that identifier or the one found is not a scripted plug-in.
        return std::dynamic_pointer_cast<QBTScriptedPlugin>(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")));
    }
    ZWBatchPrompter& prompter() { return *m_scratch.prompter(); }
    QStringList alertTexts()
    {
        QStringList texts;
        for (const ZWBatchPrompter::Record& record : prompter().records()) {
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                texts << record.alert.messageText;
        }
        return texts;
    }
    void clickRow(const QString& relativePath)
    {
        QTreeWidget* tree = m_editor->contentsOutline();
        QTreeWidgetItem* item = m_editor->itemForRelativePath(relativePath);
        ASSERT_TRUE(item) << relativePath.toStdString();
        tree->scrollToItem(item);
        // Scrolling first keeps the row's rectangle inside the viewport, so the click at its
        // centre hits that row.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // Types at the end of the editor's text.
    void typeAtEnd(const QString& text)
    {
        QBTCodeEditorView* view = m_editor->editorView();
        view->setFocus();
        // Ctrl+End puts the cursor after the last character, so typed text is appended to the
        // file.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        typeText(view, text);
    }
    QString selectedPath() const
    {
        const QList<QTreeWidgetItem*> selected = m_editor->contentsOutline()->selectedItems();
        // Gives an empty string unless exactly one row is selected; each row keeps its
        // bundle-relative path in Qt::UserRole.
        return selected.size() == 1 ? selected.first()->data(0, Qt::UserRole).toString() : QString();
    }
    int temporaryCopies() const
    {
        // Counts the plugin-save-* folders in the temporary path; saves compare this before and
        // after to show their working copies are gone.
        return int(QDir(ZWPlatformFolders::temporaryPath()).entryList({QStringLiteral("plugin-save-*")}, QDir::Dirs).size());
    }

    // Declared first, so the folder override is in place before the other members and the
    // constructor body use paths, and it is destroyed last, after the editor and the registry.
    ScratchFolders m_scratch;
    QBTPluginFolders m_folders;
    QBTPluginController::Services m_services;
    QString m_bundle;
    std::unique_ptr<QBTPluginController> m_registry;
    std::unique_ptr<QBTPluginScriptEditorWindowController> m_editor;
};

TEST(PluginSourceNames, SanitisingAndPackageIdentifiers)
{
    struct Case {
        QString name;
        QString sanitized; // null: none
        QString packageId;
    };
    // The spaces around the pattern do not appear in any expected identifier, and {NAME} is
    // replaced by the sanitised name.
    const QString pattern = QStringLiteral(" com.example.{NAME} ");
    const QList<Case> cases{
        {QStringLiteral("My Plug In x"), QStringLiteral("MyPlugInx"), QStringLiteral("com.example.MyPlugInx")},
        {QStringLiteral("My   cool\tplugin"), QStringLiteral("MyCoolPlugin"), QStringLiteral("com.example.MyCoolPlugin")},
        {QStringLiteral("%%% ###"), QStringLiteral("n"), QStringLiteral("com.example.n")},
        {QStringLiteral("3d Gauge"), QStringLiteral("n3dGauge"), QStringLiteral("com.example.n3dGauge")},
        {QStringLiteral("   "), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString sanitized = QBTPluginScriptEditorWindowController::sanitizeNameForSourceCode(c.name);
        EXPECT_EQ(sanitized, c.sanitized);
        EXPECT_EQ(sanitized.isNull(), c.sanitized.isNull());
        EXPECT_EQ(QBTPluginScriptEditorWindowController::packageIdForName(c.name, pattern), c.packageId);
    }
    // A null input gives a null result, like the all-blank name in the table.
    EXPECT_TRUE(QBTPluginScriptEditorWindowController::sanitizeNameForSourceCode(QString()).isNull());
}

// The tree lists "Contents" in the file system's order without hidden entries, "node_modules", links
// (one leading out of the bundle) or anything beyond its depth.
TEST_F(PluginEditorTest, ContentsTreeLeavesOutHiddenEntriesLinksAndDepth)
{
    // A link inside Resources pointing at the scratch root, outside the bundle; it must not be
    // listed.
    ASSERT_TRUE(QFile::link(m_scratch.root(), m_bundle + QStringLiteral("/Contents/Resources/outside")));
    QString deep = m_bundle + QStringLiteral("/Contents/Deep");
    // The chain is made five levels deeper than the tree reads, so the file at the bottom lies
    // beyond the limit.
    for (int i = 0; i < QBTPluginContentsTree::kMaximumDepth + 5; ++i)
        deep += QStringLiteral("/d");
    writeFile(deep + QStringLiteral("/bottom.txt"), "x");

    // Held in std::function so the lambda can call itself; folders are marked with a trailing
    // slash and are followed by their children.
    std::function<QStringList(const QList<QBTPluginContentsItem>&)> paths = [&](const QList<QBTPluginContentsItem>& items) {
        QStringList all;
        for (const QBTPluginContentsItem& item : items)
            all << item.relativePath + (item.isFolder ? QStringLiteral("/") : QString()) << paths(item.files);
        return all;
    };
    QStringList listed = paths(QBTPluginContentsTree::read(m_bundle));
    // Six entries are expected outside Contents/Deep, so whatever remains beyond them is the Deep
    // entries: folders only if bottom.txt is left out, and exactly kMaximumDepth of them.
    const qsizetype deepFolders = listed.count() - 6;
    listed.erase(std::remove_if(listed.begin(), listed.end(), [](const QString& p) { return p.startsWith(QStringLiteral("Contents/Deep")); }),
                 listed.end());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Contents/Executables/"), QStringLiteral("Contents/Executables/Main.js"),
                                   QStringLiteral("Contents/Info.plist"), QStringLiteral("Contents/Resources/"),
                                   QStringLiteral("Contents/Resources/icon.png"), QStringLiteral("Contents/Resources/notes.txt")}));
    EXPECT_EQ(deepFolders, QBTPluginContentsTree::kMaximumDepth); // "Deep" and its folders down to the limit, no file

    // A "Contents" that is a link gives nothing.
    const QString linked = m_scratch.root() + QStringLiteral("/Linked.plugin");
    QDir().mkpath(linked);
    // Linked.plugin's Contents is itself a link to the real bundle's Contents, which holds files;
    // the read must still give an empty list.
    ASSERT_TRUE(QFile::link(m_bundle + QStringLiteral("/Contents"), linked + QStringLiteral("/Contents")));
    EXPECT_TRUE(QBTPluginContentsTree::read(linked).isEmpty());
}

// Driven with the mouse and keys: files open by selection, typing is undone with Ctrl+Z, and a change
// asked about before another file opens ("Cancel" keeps the selection and the text).
TEST_F(PluginEditorTest, SelectingTypingUndoingAndTheUnsavedChangesPrompt)
{
    m_editor->inspectPlugin(gauge());
    QWidget* window = m_editor->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Opening the plug-in selects Main.js and loads it in JavaScript mode.
    EXPECT_EQ(m_editor->contentsTitle()->text(), QStringLiteral("Editing plugin \"Gauge\""));
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript));
    EXPECT_EQ(selectedPath(), QStringLiteral("Contents/Executables/Main.js"));
    EXPECT_EQ(m_editor->editorView()->mode(), QStringLiteral("javascript"));

    clickRow(QStringLiteral("Contents/Resources/notes.txt"));
    EXPECT_EQ(m_editor->editorView()->getValue(), QStringLiteral("Some notes\n"));
    EXPECT_EQ(m_editor->editorView()->mode(), QStringLiteral("text"));
    // The editor keeps the previous text and path when the clicked file is not loaded as text.
    clickRow(QStringLiteral("Contents/Resources/icon.png")); // not a text the editor takes
    EXPECT_EQ(m_editor->editorView()->getValue(), QStringLiteral("Some notes\n"));
    EXPECT_EQ(m_editor->pathInEditing(), m_bundle + QStringLiteral("/Contents/Resources/notes.txt"));

    clickRow(QStringLiteral("Contents/Executables/Main.js"));
    typeAtEnd(QStringLiteral("// typed"));
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript) + QStringLiteral("// typed"));
    // Ctrl+Z undoes the whole typed run in one step, and Ctrl+Shift+Z redoes it.
    QTest::keyClick(m_editor->editorView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript));
    QTest::keyClick(m_editor->editorView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript) + QStringLiteral("// typed"));

    prompter().clearRecords();
    prompter().answerButton(2); // Cancel
    clickRow(QStringLiteral("Contents/Info.plist"));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("You have unsaved changes. Save the changes first?")});
    // The informative text names only the file's name, not its path in the bundle.
    EXPECT_EQ(prompter().records().first().alert.informativeText, QStringLiteral("File is: Main.js"));
    EXPECT_EQ(selectedPath(), QStringLiteral("Contents/Executables/Main.js"));
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript) + QStringLiteral("// typed"));

    // The window shows the title and the text: the title row and the editor are drawn with ink.
    const QImage shown = window->grab().toImage();
    // Samples the background two pixels in from the widget's bottom-right corner and counts pixels
    // whose lightness differs from it by more than 80, so flat areas count nothing.
    auto inkIn = [&](QWidget* part) {
        const QRect area(part->mapTo(window, QPoint(0, 0)), part->size());
        const QColor background = shown.pixelColor(area.bottomRight() - QPoint(2, 2));
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qAbs(shown.pixelColor(x, y).lightness() - background.lightness()) > 80;
        return ink;
    };
    EXPECT_GT(inkIn(m_editor->contentsTitle()), 20);
    EXPECT_GT(inkIn(m_editor->editorView()->viewport()), 100);

    // "Don't Save" opens the other file; the change is gone.
    prompter().answerButton(1);
    clickRow(QStringLiteral("Contents/Info.plist"));
    EXPECT_EQ(m_editor->editorView()->mode(), QStringLiteral("xml"));
    // After "Don't Save" the file on disk still holds only the original script.
    EXPECT_EQ(readFile(m_bundle + QStringLiteral("/Contents/Executables/Main.js")), kMainScript);
}

// A valid change is tried in a copy, installed, and the registry's plug-in replaced with a
// notification naming the editor as sender; the editor then shows the new plug-in.
TEST_F(PluginEditorTest, SavingAValidChangeInstallsAndReplacesThePlugin)
{
    const EditorSmallProject project; // an open project: plug-in edits are none of its edits
    const QBTScriptedPluginPtr old = gauge();
    m_editor->inspectPlugin(old);
    const int copiesBefore = temporaryCopies();
    // Saving with nothing changed leaves no working copy behind and asks nothing.
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_EQ(temporaryCopies(), copiesBefore);
    EXPECT_TRUE(prompter().records().isEmpty());

    QList<ZWNotification> posted;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTPluginsWereUpdatedNotification, {}, [&](const ZWNotification& n) { posted << n; });
    typeAtEnd(QStringLiteral("this.added = 2;\n"));
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Save")), Qt::LeftButton);

    EXPECT_EQ(readFile(m_bundle + QStringLiteral("/Contents/Executables/Main.js")), kMainScript + "this.added = 2;\n");
    const QBTScriptedPluginPtr fresh = gauge();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(fresh->script().contains(QStringLiteral("this.added = 2;")));
    ASSERT_EQ(posted.size(), 1);
    // The notification's object is the old plug-in, its userInfo names the editor as sender, and
    // replacedWithPlugin holds the new plug-in.
    EXPECT_EQ(posted[0].object(), ZWObjectRef(old));
    EXPECT_EQ(posted[0].userInfo().value(QStringLiteral("sender")).value<QObject*>(), m_editor.get());
    EXPECT_EQ(ZWObjectFromVariant(posted[0].userInfo().value(QStringLiteral("replacedWithPlugin"))), fresh);
    EXPECT_EQ(m_editor->inspectedPlugin(), fresh);
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript) + QStringLiteral("this.added = 2;\n"));
    EXPECT_EQ(temporaryCopies(), copiesBefore);
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_FALSE(project.document->undoManager()->canUndo());
    EXPECT_FALSE(project.document->isDocumentEdited());

    // Someone else replacing the plug-in makes the editor follow.
    const QBTScriptedPluginPtr reloaded = m_registry->reloadPlugin(fresh);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(m_editor->inspectedPlugin(), reloaded);
}

// A change that does not load: "Cancel" writes nothing and keeps the change unsaved; "Save Anyway"
// swaps the copy in, and a copy failing part-way leaves the installed bundle as it was.
TEST_F(PluginEditorTest, SavingAChangeThatDoesNotLoad)
{
    const QBTScriptedPluginPtr old = gauge();
    m_editor->inspectPlugin(old);
    // Taken before any save, so later comparisons prove that neither Cancel nor a failed swap
    // changed any file.
    const QMap<QString, QByteArray> before = snapshot(m_bundle);
    typeAtEnd(QStringLiteral("this.broken = function( {"));

    // In the load-error alert the buttons are "Save Anyway" then "Cancel", so index 1 here is
    // Cancel.
    prompter().answerButton(1); // Cancel
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(alertTexts()[0].startsWith(QStringLiteral("The changes you made contain errors.")));
    EXPECT_FALSE(prompter().records()[0].alert.informativeText.isEmpty());
    EXPECT_EQ(prompter().records()[0].alert.buttons, (QStringList{QStringLiteral("Save Anyway"), QStringLiteral("Cancel")}));
    EXPECT_EQ(snapshot(m_bundle), before);
    EXPECT_EQ(gauge(), old);

    // Still unsaved: switching files asks.
    prompter().clearRecords();
    prompter().answerButton(2);
    clickRow(QStringLiteral("Contents/Resources/notes.txt"));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("You have unsaved changes. Save the changes first?")});

    // "Save Anyway" with a copy that fails part-way.
    prompter().clearRecords();
    auto mainScriptCopies = std::make_shared<int>(0); // the test copy passes, the swap fails
    // Returning false fails that file's copy. Non-Main.js files always pass; Main.js passes on the
    // first copy (count 1) and fails on the second (count 2), so the trial copy works and the swap
    // copy fails.
    QBTPluginBundleCopy::setFaultHookForTesting(
        [mainScriptCopies](const QString& path) { return !path.endsWith(QStringLiteral("Main.js")) || ++*mainScriptCopies < 2; });
    prompter().answerButton(0);
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_EQ(snapshot(m_bundle), before);
    bool errorShown = false;
    for (const ZWBatchPrompter::Record& record : prompter().records())
        errorShown |= record.kind == ZWBatchPrompter::Record::Kind::Error;
    EXPECT_TRUE(errorShown);
    // Exactly two Main.js copies show that the trial copy ran and the swap was tried once.
    EXPECT_EQ(*mainScriptCopies, 2);

    // "Save Anyway" that goes through: the bundle holds the change, the registry keeps the loaded plug-in.
    QBTPluginBundleCopy::setFaultHookForTesting({});
    prompter().answerButton(0);
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_EQ(readFile(m_bundle + QStringLiteral("/Contents/Executables/Main.js")), kMainScript + "this.broken = function( {");
    EXPECT_EQ(readFile(m_bundle + QStringLiteral("/Contents/Resources/notes.txt")), "Some notes\n");
    // The broken script does not load, so the registry keeps the old plug-in even though the
    // bundle now holds the change.
    EXPECT_EQ(gauge(), old);
    // After the save, the editor's saved text matches what is shown, so nothing is left unsaved.
    EXPECT_EQ(m_editor->textInEditing(), m_editor->editorView()->getValue());
}

// The create dialog filled with keys: a name with markup characters and quotes gives a plug-in that
// loads, is installed and opened; unusable names and identifiers in use are refused with the dialog open.
TEST_F(PluginEditorTest, CreatingAPluginFromATemplate)
{
    int calls = 0;
    QBTScriptedPluginPtr made;
    auto run = [&] {
        m_editor->runCreatePluginDialogWithCompletionHandler([&](const QBTScriptedPluginPtr& plugin) {
            ++calls;
            made = plugin;
            if (plugin)
                m_editor->inspectPlugin(plugin);
        });
    };
    run();
    QBTCreatePluginDialog* dialog = m_editor->createPluginDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Select-all then Backspace empties each field before typing, so values from the previous
    // attempt do not stay.
    auto fill = [&](const QString& name, const QString& pattern) {
        dialog->nameField()->selectAll();
        QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
        typeText(dialog->nameField(), name);
        dialog->packageIdField()->selectAll();
        QTest::keyClick(dialog->packageIdField(), Qt::Key_Backspace);
        typeText(dialog->packageIdField(), pattern);
    };
    auto create = [&] {
        prompter().clearRecords();
        // Return in the name field triggers creation; records are cleared first so each attempt's
        // alerts are read alone.
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    };

    struct Refusal {
        QString name;
        QString pattern;
        QString alert;
    };
    // A blank name, path-like or hidden names, a package id in use, and a name whose bundle
    // already exists are each refused with their own alert.
    const QList<Refusal> refusals{
        {QStringLiteral("   "), QStringLiteral("org.test.{NAME}"), QStringLiteral("Your plugin needs a name.")},
        {QStringLiteral("../x"), QStringLiteral("org.test.{NAME}"), QStringLiteral("That plugin name can't be used.")},
        {QStringLiteral(".hidden"), QStringLiteral("org.test.{NAME}"), QStringLiteral("That plugin name can't be used.")},
        {QStringLiteral("Other"), QStringLiteral("org.test.gauge"), QStringLiteral("That package id is already in use.")},
        {QStringLiteral("Gauge"), QStringLiteral("org.test.new{NAME}"), QStringLiteral("That plugin name is already in use.")},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name.toStdString());
        fill(refusal.name, refusal.pattern);
        create();
        EXPECT_EQ(alertTexts(), QStringList{refusal.alert});
        // A refusal leaves the dialog shown and does not call the completion handler.
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(calls, 0);

    const QString name = QStringLiteral("My <Cool> \"Plug\"");
    fill(name, QStringLiteral("org.test.{NAME}"));
    // Markup characters, spaces and quotes drop out of the identifier: "My <Cool> \"Plug\""
    // previews as org.test.MyCoolPlug.
    EXPECT_EQ(dialog->packageIdPreview()->text(), QStringLiteral("org.test.MyCoolPlug"));
    // Chooses the type entry by its item data rather than by its position in the popup.
    dialog->typePopup()->setCurrentIndex(dialog->typePopup()->findData(201));
    create();
    EXPECT_TRUE(alertTexts().isEmpty()) << alertTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dialog->isVisible()); }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->packageIdentifier(), QStringLiteral("org.test.MyCoolPlug"));
    EXPECT_EQ(made->displayName(), name);
    // The bundle folder keeps the display name as typed, angle brackets and quotes included.
    EXPECT_EQ(made->bundle()->bundlePath(), m_registry->pathForUserCreatedClipPlugins() + QLatin1Char('/') + name + QStringLiteral(".plugin"));
    EXPECT_TRUE(made->script().contains(QStringLiteral("\"myCoolPlug\"")));
    EXPECT_EQ(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.MyCoolPlug")), made);
    EXPECT_EQ(m_editor->inspectedPlugin(), made);
    EXPECT_EQ(m_editor->contentsTitle()->text(), QStringLiteral("Editing plugin \"%1\"").arg(name));

    // A pattern without "{NAME}" gives the same identifier again: refused. Cancel ends with none.
    run();
    // With no {NAME} in the pattern the identifier is the one just created, so it is refused as in
    // use.
    fill(QStringLiteral("Second"), QStringLiteral("org.test.MyCoolPlug"));
    create();
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("That package id is already in use.")});
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(made);
}

// Every template archive is the archive tool's output for its source folder, and every template makes a
// plug-in that loads as its kind (PLINTH_UPDATE_GOLDEN=1 makes the archives again).
TEST(PluginTemplates, ArchivesAreBuiltFromTheirSourcesAndLoad)
{
    // String-literal concatenation with the resource-folder macro gives the templates folder.
    const QString folder = QStringLiteral(PLINTH_RESOURCE_DIR "/plugintemplates");
    const std::unique_ptr<QTemporaryDir> scratch = ZWPlatformFolders::makeTemporaryFolder();
    for (const QBTCreatePluginDialog::Template& entry : QBTCreatePluginDialog::templates()) {
        SCOPED_TRACE(entry.name.toStdString());
        const QString shipped = folder + QLatin1Char('/') + entry.name + QStringLiteral(".zip");
        const QString rebuilt = scratch->filePath(entry.name + QStringLiteral(".zip"));
        QString error;
        ASSERT_TRUE(PlinthWriteDeterministicZip(folder + QStringLiteral("/src/") + entry.name, rebuilt, &error, true)) << error.toStdString();
        // With the variable set to 1 the shipped archive is replaced by the rebuilt one before the
        // comparison, so the check passes and the archive is refreshed.
        if (qEnvironmentVariableIntValue("PLINTH_UPDATE_GOLDEN") == 1) {
            QFile::remove(shipped);
            ASSERT_TRUE(QFile::copy(rebuilt, shipped));
        }
        EXPECT_EQ(readFile(rebuilt), readFile(shipped)) << "run the test with PLINTH_UPDATE_GOLDEN=1 to make the archives again";

        // Filled in, it loads under its kind's host class id.
        ZWError copyError;
        ASSERT_TRUE(QBTPluginBundleCopy::copyBundle(folder + QStringLiteral("/src/") + entry.name, scratch->path(), entry.name, &copyError));
        const QString bundle = scratch->filePath(entry.name);
        for (const QString& file : {QStringLiteral("/Contents/Info.plist"), QStringLiteral("/Contents/Executables/Main.js")}) {
            QString text = QString::fromUtf8(readFile(bundle + file));
            for (const QString& placeholder : {QStringLiteral("{{PLUGINNAME}}"), QStringLiteral("{{PLUGINPACKAGEID}}"), QStringLiteral("{{DISPLAYNAME}}"),
                                               QStringLiteral("{{SHORTDISPLAYTEXT}}"), QStringLiteral("{{DEFAULTNAMEFORNEWINSTANCE}}")})
                text.replace(placeholder, QStringLiteral("filled") + QString::number(entry.tag));
            writeFile(bundle + file, text.toUtf8());
        }
        // Web-service templates load under the project map web-service id; all others load as
        // elements.
        const QString hostClassId = entry.webService ? QStringLiteral("com.tavrin.zavira.projectmap.webservice") : kElement;
        const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(bundle), hostClassId);
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->packageIdentifier(), QStringLiteral("filled") + QString::number(entry.tag));
    }
}

// The other buttons: their alerts, showing the bundle, and reloading what changed on disk.
TEST_F(PluginEditorTest, OtherCommandsAndReloadingFromDisk)
{
    const QBTScriptedPluginPtr old = gauge();
    m_editor->inspectPlugin(old);
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Verify")), Qt::LeftButton);
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Add File")), Qt::LeftButton);
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Open in Folder")), Qt::LeftButton);
    const QStringList alerts = alertTexts();
    // "Open in Folder" shows no alert but leaves a Reveal record, so two alerts but three records,
    // with the reveal third and pointing at the bundle's Contents folder.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0], QStringLiteral("Sorry, verification is not yet implemented for this plugin type."));
    EXPECT_TRUE(alerts[1].startsWith(QStringLiteral("Sorry, you can't yet add files to a plugin in this editor.")));
    ASSERT_EQ(prompter().records().size(), 3);
    EXPECT_EQ(prompter().records()[2].kind, ZWBatchPrompter::Record::Kind::Reveal);
    EXPECT_EQ(prompter().records()[2].path.value_or(QString()), m_bundle + QStringLiteral("/Contents"));

    // Changes made on disk without the editor; "Reload from Disk" must pick up both the edited
    // script and the new file.
    writeFile(m_bundle + QStringLiteral("/Contents/Executables/Main.js"), kMainScript + "this.fromDisk = 3;\n");
    writeFile(m_bundle + QStringLiteral("/Contents/Resources/added.json"), "{}");
    QTest::mouseClick(m_editor->buttonTitled(QStringLiteral("Reload from Disk")), Qt::LeftButton);
    EXPECT_EQ(m_editor->editorView()->getValue(), QString::fromUtf8(kMainScript) + QStringLiteral("this.fromDisk = 3;\n"));
    EXPECT_TRUE(m_editor->itemForRelativePath(QStringLiteral("Contents/Resources/added.json")));
    const QBTScriptedPluginPtr fresh = gauge();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(m_editor->inspectedPlugin(), fresh);
    EXPECT_TRUE(fresh->script().contains(QStringLiteral("fromDisk")));
}

} // namespace

namespace {

// How many pixels of the image are close to `color`.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel is near when the red, green and blue differences sum to under 40: against
            // (100, 50, 0), a pixel at (113, 63, 13) sums to 39 and counts.
            count += qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 40;
        }
    return count;
}

// The code editor: modes by extension, a fixed-pitch 11 px font on 15 px lines, and colours by mode
// (keywords of a script drawn in the keyword colour; the same text as plain text is not).
TEST(CodeEditorView, ModesFontLinesAndColours)
{
    struct Case {
        const char* extension;
        const char* mode;
    };
    // "JSON" maps like "json", so the extension's case is ignored; png and an empty extension give
    // no mode.
    for (const Case& c : {Case{"js", "javascript"}, Case{"JSON", "json"}, Case{"jsx", "jsx"}, Case{"java", "java"}, Case{"m", "objc"},
                          Case{"h", "objc"}, Case{"plist", "xml"}, Case{"xml", "xml"}, Case{"txt", "text"}, Case{"png", ""}, Case{"", ""}})
        EXPECT_EQ(QBTCodeEditorView::modeForExtension(QString::fromLatin1(c.extension)), QString::fromLatin1(c.mode)) << c.extension;

    QBTCodeEditorView view;
    view.resize(400, 200);
    EXPECT_EQ(view.font().pixelSize(), 11);
    EXPECT_TRUE(QFontInfo(view.font()).fixedPitch());
    const QString text = QStringLiteral("function f() { return this; }\nfunction g() { return this; }\nfunction h() {}\n");
    view.setValue(text);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QTextBlock second = view.document()->findBlockByNumber(1);
    const QTextBlock third = view.document()->findBlockByNumber(2);
    // The gap between the tops of the second and third lines must equal kLineHeight.
    EXPECT_EQ(view.cursorRect(QTextCursor(third)).top() - view.cursorRect(QTextCursor(second)).top(), QBTCodeEditorView::kLineHeight);
    EXPECT_EQ(view.getValue(), text);

    EXPECT_GT(pixelsNear(view.viewport()->grab().toImage(), QBTCodeSyntaxHighlighter::keywordColor()), 20);
    // The text is set again after the mode change, so the grab shows it drawn as plain text with
    // no keyword colour.
    view.loadMode(QStringLiteral("text"));
    view.setValue(text);
    EXPECT_EQ(pixelsNear(view.viewport()->grab().toImage(), QBTCodeSyntaxHighlighter::keywordColor()), 0);
}

} // namespace
