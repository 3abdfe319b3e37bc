// The editor as a user starts it: the launch opens the projects named (or a new one), the main menu
// opens, saves, closes and exports them, and undo and redo reach the key window's document. Driven with
// QTest keys and clicks on the offscreen platform; questions are answered by a scripted prompter, or,
// where the dialogs themselves matter, by pressing their buttons.

#include "AppTestDoubles.h"
#include "PlinthResourceDir.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasViewController.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "QBTExternalApplications.h"
#include "QBTMainMenu.h"
#include "QBTPluginController.h"
#include "QBTPluginManagerWindowController.h"
#include "QBTPackageWriter.h"
#include "QBTSyncSiteRendering.h"
#include "QBTWidgetPrompter.h"
#include "PlinthTestSupport.h"
#include "ZWKeyValueUndo.h"
#include "ZWPlatformFolders.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include "ZWUserDefaults.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The sample project package that ships with the resources; each test works on a copy of it.
const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

// Copies every file below `from`, hidden ones included, to the same relative path under `to`,
// creating directories as it goes. It stops at the first directory or file that cannot be made and
// returns false; QFile::copy does not overwrite, so a target that already exists also counts as a
// failure.
bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString file = it.next();
        // For example, from ".../HarbourGuide.plinth" and file
        // ".../HarbourGuide.plinth/Patch.zwnsx", the target becomes to + "/Patch.zwnsx".
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// The title the window system shows (the modified marker resolved).
QString shownTitle(QWidget* window)
{
    // Returns an empty string for a null widget or one that has no native window yet.
    return window && window->windowHandle() ? window->windowHandle()->title() : QString();
}

// The document must be a QBTDocument; the cast is unchecked.
QString appName(const ZWDocumentPtr& document)
{
    return static_cast<QBTDocument&>(*document).appPatch()->rootNode()->appDisplayName();
}

// Presses, in each modal dialog that comes up, the button with the next of `titles`; records each
// dialog's text (a message box's message, else its window title).
class DialogAnswers : public QObject {
public:
    // Every 10 ms the timer checks for a modal dialog. The titles are consumed in order, one per
    // dialog.
    explicit DialogAnswers(QStringList titles) : m_titles(std::move(titles))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswers::answer);
        m_timer.start(10);
    }
    QStringList seen;
    bool done() const { return m_titles.isEmpty(); }

private:
    void answer()
    {
        // Skips when no modal is up, when every title is used, or when the modal is the one last
        // answered. The last check keeps a dialog that is still closing from using up the next
        // title.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_titles.isEmpty() || modal == m_lastAnswered)
            return;
        // Only a visible button whose text equals the next title is pressed. The dialog's text is
        // recorded before the click, because the click may close the dialog.
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            if (button->text() != m_titles.first() || !button->isVisible())
                continue;
            const auto* box = qobject_cast<QMessageBox*>(modal);
            seen.append(box ? box->text() : modal->windowTitle());
            m_titles.removeFirst();
            m_lastAnswered = modal;
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }

    QStringList m_titles;
    QTimer m_timer;
    // QPointer goes null when the answered dialog is deleted, so a later dialog at the same
    // address is not mistaken for it.
    QPointer<QWidget> m_lastAnswered;
};

class EditorStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sample is copied under the scratch root, so saves and exports change only the copy.
        m_package = folders.root() + QStringLiteral("/Projects/HarbourGuide.plinth");
        ASSERT_TRUE(copyFolder(kSamplePackage, m_package));
        env.osName = QStringLiteral("Linux");
        // The user turned the welcome window off, so a launch without projects opens an untitled
        // one (the welcome window's own launch is tested where it matters).
        ZWUserDefaults::standardUserDefaults()->setBool(true, QStringLiteral("QBTWelcomeWindow::hideAtLaunch"));
    }

    void TearDown() override
    {
        // Clears any write fault a test installed, so later writes in the package writer succeed
        // again.
        QBTPackageWriter::setFaultHookForTesting({});
        // The windows outlive their documents for a moment on the main queue: let them go while the
        // application still runs, however long a loaded machine takes to get there.
        run.reset();
        // Polls for up to 20 seconds until no top-level QBTDocumentWindow is left.
        const bool windowsGone = QTest::qWaitFor([] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::none_of(windows.begin(), windows.end(),
                                [](QWidget* window) { return dynamic_cast<QBTDocumentWindow*>(window) != nullptr; });
        }, 20000);
        EXPECT_TRUE(windowsGone);
    }

    // The argument list starts with the program name "plinthwork", followed by the paths to open.
    // The editor flag selects the editor start, an empty status list means the start reported
    // nothing, and the main menu must exist afterwards.
    void launch(const QStringList& paths = {})
    {
        env.arguments = QStringList{QStringLiteral("plinthwork")} + paths;
        QBTAppDelegate::Environment environment = env.environment();
        environment.editor = true;
        run->start(std::move(environment));
        ASSERT_TRUE(run->statuses.isEmpty());
        ASSERT_NE(menu(), nullptr);
    }

    // These reach through the running delegate, so they are valid only after launch and before
    // `run` is reset.
    QBTDocumentController& documents() { return *run->delegate->documentController(); }
    QBTMainMenu* menu() { return run->delegate->mainMenu(); }
    std::shared_ptr<ZWBatchPrompter> prompter() { return folders.prompter(); }

    // Uses the document's first window controller. Returns null for a null document, a document
    // with no controllers, or a controller of another type.
    static QBTDocumentWindowController* controllerOf(const ZWDocumentPtr& document)
    {
        return document && !document->windowControllers().isEmpty()
            ? dynamic_cast<QBTDocumentWindowController*>(document->windowControllers().first().get())
            : nullptr;
    }
    static QBTDocumentWindow* windowOf(const ZWDocumentPtr& document)
    {
        QBTDocumentWindowController* controller = controllerOf(document);
        return controller ? controller->window() : nullptr;
    }
    // Keyboard shortcuts go to the active window, so this waits until the window system reports
    // the window active.
    static void makeKey(QWidget* window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Queues the package path as the next answer of the scripted open panel, then runs the menu's
    // open command. Returns the document at that path, or null if none opened, and makes its
    // window key when there is one.
    ZWDocumentPtr openSample()
    {
        prompter()->answerPath(m_package);
        menu()->perform(QStringLiteral("openDocument:"), nullptr);
        const ZWDocumentPtr document = documents().documentForPath(m_package);
        if (QBTDocumentWindow* window = windowOf(document))
            makeKey(window);
        return document;
    }

    // Renames the app as the inspector does: one undoable step, closed at the end of the event.
    static void rename(const ZWDocumentPtr& document, const QString& name)
    {
        auto& project = static_cast<QBTDocument&>(*document);
        // The value is set through ZWSetValueForKeyWithUndo, so undo and redo can restore it and
        // the menu can show the step's name.
        ASSERT_TRUE(ZWSetValueForKeyWithUndo(project.undoManager(), *project.appPatch()->rootNode(), name,
                                             QStringLiteral("appDisplayName"), QStringLiteral("Change App Name")));
        QCoreApplication::processEvents();
    }

    ScratchFolders folders;
    RecordingEnvironment env;
    // Each fixture gets a fresh launch record. Tests can replace it to start again, and TearDown
    // resets it first.
    std::unique_ptr<RecordedLaunch> run = std::make_unique<RecordedLaunch>();
    QString m_package;
};

TEST_F(EditorStart, TheLaunchOpensTheProjectNamed)
{
    // The fixture's SetUp turned the welcome window off, but the named project opens in any case.
    launch({m_package});
    ASSERT_EQ(documents().documents().size(), 1);
    const ZWDocumentPtr document = documents().documents().first();
    EXPECT_EQ(document->filePath(), m_package);
    ASSERT_NE(windowOf(document), nullptr);
    EXPECT_TRUE(windowOf(document)->isVisible());
    EXPECT_EQ(shownTitle(windowOf(document)), QStringLiteral("HarbourGuide"));
    // The window has its own menu bar over the shared actions.
    const QList<QAction*> menus = windowOf(document)->menuBar()->actions();
    QStringList titles;
    for (const QAction* menu : menus)
        titles.append(menu->text());
    // The eight menus, in this order. Other tests find View by its index 2.
    EXPECT_EQ(titles, QStringList({"File", "Edit", "View", "Design", "Localization", "Plug-ins", "Window", "Help"}));
    // Web content elements render their pages in the editor; the ended editor leaves no renderer behind.
    EXPECT_TRUE(QBTSyncSiteRendering::hasFactory());
    // Resetting `run` ends the editor; the site renderer factory must go with it.
    run.reset();
    EXPECT_FALSE(QBTSyncSiteRendering::hasFactory());
}

TEST_F(EditorStart, TheViewMenuSwitchesTheCanvasOfTheKeyWindow)
{
    launch({m_package});
    const ZWDocumentPtr document = documents().documents().first();
    makeKey(windowOf(document));
    auto* canvas = dynamic_cast<QBTCanvasViewController*>(controllerOf(document)->canvasPane());
    ASSERT_NE(canvas, nullptr);
    // Index 2 is "View" in the order checked above.
    QMenu* view = windowOf(document)->menuBar()->actions().at(2)->menu();
    ASSERT_NE(view, nullptr);
    const auto item = [&](const QString& title) -> QAction* {
        for (QAction* action : view->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    };
    QAction* grid = item(QStringLiteral("Show Grid"));
    ASSERT_NE(grid, nullptr);
    // The items carry numeric tags as a "tag" property; only the values are checked here.
    EXPECT_EQ(grid->property("tag").toInt(), 401);
    EXPECT_EQ(item(QStringLiteral("Snap to Guides"))->property("tag").toInt(), 412);
    // Each time the menu opens it shows the saved flags; choosing an item switches its flag.
    for (bool on : {true, false}) {
        emit view->aboutToShow();
        EXPECT_EQ(grid->isChecked(), !on);
        grid->trigger();
        EXPECT_EQ(canvas->showGrid(), on);
        EXPECT_EQ(canvas->showGridButton()->isChecked(), on);
    }
    emit view->aboutToShow();
    // Snap to Guides starts on. Each trigger toggles it, and aboutToShow refreshes the check mark
    // before the next trigger.
    EXPECT_TRUE(item(QStringLiteral("Snap to Guides"))->isChecked());
    item(QStringLiteral("Snap to Guides"))->trigger();
    EXPECT_FALSE(canvas->snapToGuides());
    emit view->aboutToShow();
    item(QStringLiteral("Snap to Guides"))->trigger();
    EXPECT_TRUE(canvas->snapToGuides());

    // After zooming by three increments, "Actual Size" must bring the factor back to exactly 1.0.
    canvas->_setZoomIncrementFromNonMouse(3);
    item(QStringLiteral("Actual Size"))->trigger();
    EXPECT_EQ(canvas->_currentZoomFactor(), 1.0);

    // The device previews are hidden and shown again from the menu, which shows the setting.
    QAction* previews = item(QStringLiteral("Device Previews"));
    ASSERT_NE(previews, nullptr);
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("QBTEnableDevicePreviews");
    // Device previews start enabled. The first pass shows the item checked and turns the setting
    // off; the second turns it back on. The stored default and the check mark must agree after
    // each trigger.
    for (bool on : {false, true}) {
        emit view->aboutToShow();
        EXPECT_EQ(previews->isChecked(), !on);
        previews->trigger();
        EXPECT_EQ(defaults->boolForKey(key), on);
        EXPECT_EQ(previews->isChecked(), on);
    }
}

TEST_F(EditorStart, ThePluginStoreItemShowsTheStore)
{
    launch();
    QAction* item = menu()->action(QStringLiteral("showTavrinStore:"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Plugin Store…"));
    // The recording environment's plug-in object counts store showings, so one trigger gives
    // exactly one.
    EXPECT_EQ(env.plugins->storeShown, 0);
    item->trigger();
    EXPECT_EQ(env.plugins->storeShown, 1);
}

// The plug-in manager's items show its window; "Edit Plugin…" then says how to edit a plug-in in it.
TEST_F(EditorStart, ThePluginManagerItemsShowTheManager)
{
    launch();
    QAction* show = menu()->action(QStringLiteral("showPluginManager:"));
    QAction* edit = menu()->action(QStringLiteral("editPlugin:"));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(show->text(), QStringLiteral("Plugin Manager"));
    // If no registry existed before, the manager makes its own, and the test deletes it at the
    // end.
    QBTPluginRegistry* registryBefore = QBTPluginRegistry::shared();
    show->trigger();
    QBTPluginManagerWindowController* manager = QBTPluginManagerWindowController::existingSharedController();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->window()->isVisible());
    manager->window()->hide();

    prompter()->clearRecords();
    edit->trigger();
    EXPECT_TRUE(manager->window()->isVisible());
    // The hint alert comes through the prompter asynchronously, so this waits up to 30 seconds for
    // the first record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter()->records().isEmpty(); }, 30000));
    EXPECT_EQ(prompter()->records().first().alert.messageText,
              QStringLiteral("To edit a plugin, select it in the Plugin Manager window and click the Edit button that appears."));
    EXPECT_EQ(prompter()->records().first().alert.style, ZWAlertStyle::Informational);
    delete manager;
    // The registry the manager made for itself goes with it.
    if (!registryBefore)
        delete dynamic_cast<QBTPluginController*>(QBTPluginRegistry::shared());
}

// Without a project named, the welcome window is the way in; a user who turned it off gets an
// untitled project instead, never both.
TEST_F(EditorStart, WithNoProjectNamedTheWelcomeWindowOrAnUntitledProjectOpens)
{
    // The first pass shows the welcome window at launch, and the second turns it off. Each pass
    // starts with a clean welcome flag and a fresh launch.
    for (const bool hideAtLaunch : {false, true}) {
        SCOPED_TRACE(hideAtLaunch ? "welcome window turned off" : "welcome window at launch");
        ZWUserDefaults::standardUserDefaults()->setBool(hideAtLaunch, QStringLiteral("QBTWelcomeWindow::hideAtLaunch"));
        env.windows->welcomeVisible = false;
        // The old launch is ended before the new one is made, so only one editor runs at a time.
        run.reset();
        run = std::make_unique<RecordedLaunch>();
        launch();
        if (!hideAtLaunch) {
            // The launch ends before the welcome window shows (it comes after a delay): no untitled
            // project opens meanwhile.
            EXPECT_TRUE(documents().documents().isEmpty());
            ASSERT_TRUE(QTest::qWaitFor([this] { return env.windows->welcomeVisible; }, 20000));
            // The welcome window's closing asks again while it still shows: nothing opens.
            EXPECT_FALSE(run->delegate->applicationShouldOpenUntitledFile(run->application));
            EXPECT_TRUE(documents().documents().isEmpty());
            continue;
        }
        EXPECT_FALSE(env.windows->welcomeVisible);
        ASSERT_EQ(documents().documents().size(), 1);
        const ZWDocumentPtr document = documents().documents().first();
        EXPECT_TRUE(document->filePath().isEmpty());
        ASSERT_NE(windowOf(document), nullptr);
        EXPECT_TRUE(windowOf(document)->isVisible());
        EXPECT_EQ(shownTitle(windowOf(document)), QStringLiteral("Untitled"));
    }
}

TEST_F(EditorStart, AProjectThatDoesNotOpenShowsItsErrorAndTheStartGoesOn)
{
    const QString missing = folders.root() + QStringLiteral("/Projects/Missing.plinth");
    const QString notAProject = folders.root() + QStringLiteral("/notes.txt");
    // The first two paths cannot be opened: one does not exist and one is a text file. Each must
    // leave an error record, and the launch still opens the package named third.
    launch({missing, notAProject, m_package});
    ASSERT_EQ(documents().documents().size(), 1);
    EXPECT_EQ(documents().documents().first()->filePath(), m_package);
    int errors = 0;
    for (const ZWBatchPrompter::Record& record : prompter()->records())
        errors += record.kind == ZWBatchPrompter::Record::Kind::Error;
    EXPECT_EQ(errors, 2);
}

TEST_F(EditorStart, OpenTakesThePackageOrTheArchiveInsideIt)
{
    launch({m_package});
    // projectPackageForPath maps a chosen path to the package it opens. Choosing the package or
    // its Patch.zwnsx gives the package. Choosing any other file in the package, such as
    // HelpViews.json, or a folder that is not a package, gives an empty string.
    const struct {
        QString chosen;
        QString package;
    } cases[] = {
        {m_package, m_package},
        {m_package + QStringLiteral("/Patch.zwnsx"), m_package},
        {m_package + QStringLiteral("/HelpViews.json"), QString()},
        {folders.root() + QStringLiteral("/Projects"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QBTMainMenu::projectPackageForPath(c.chosen), c.package) << c.chosen.toStdString();

    // Choosing the archive opens its package, once.
    prompter()->answerPath(m_package + QStringLiteral("/Patch.zwnsx"));
    menu()->perform(QStringLiteral("openDocument:"), nullptr);
    EXPECT_EQ(documents().documents().size(), 1);
}

TEST_F(EditorStart, TheSampleChosenInTheOpenPanelOpensOneWindow)
{
    launch();
    // With no path named, the launch opens an untitled project, because SetUp turned the welcome
    // window off.
    const ZWDocumentPtr untitled = documents().documents().first();
    const ZWDocumentPtr document = openSample();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(documents().documents().size(), 2);
    EXPECT_EQ(shownTitle(windowOf(document)), QStringLiteral("HarbourGuide"));
    // openSample made the sample's window key, so the sample is the current document.
    EXPECT_EQ(documents().currentDocument(), document);
    // Opening it again shows the same window.
    prompter()->answerPath(m_package);
    menu()->perform(QStringLiteral("openDocument:"), nullptr);
    EXPECT_EQ(documents().documents().size(), 2);
}

TEST_F(EditorStart, ThePackagePathTypedIntoTheFileDialogIsTaken)
{
    auto widgets = std::make_shared<QBTWidgetPrompter>();
    ZWOpenPanelOptions options;
    options.canChooseDirectories = true;
    options.allowedFileTypes = {QStringLiteral("plinth"), QStringLiteral("zwnsx")};
    // runOpenPanel blocks in the dialog's own event loop, so the typing is queued with a zero
    // timer to run inside that loop. A failed ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<QBTOpenPanelDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, m_package);
        // The path completion's list closes as a click elsewhere would close it.
        if (QCompleter* completer = field->completer())
            completer->popup()->hide();
        QTest::keyClick(field, Qt::Key_Return);
        // If Return did not accept the path, rejecting the dialog lets runOpenPanel return, so the
        // test fails instead of hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    const std::optional<QString> chosen = widgets->runOpenPanel(options);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, m_package);
}

TEST_F(EditorStart, UndoRedoAndSaveFromTheKeyboard)
{
    launch();
    const ZWDocumentPtr document = openSample();
    QBTDocumentWindow* window = windowOf(document);
    ASSERT_NE(window, nullptr);

    rename(document, QStringLiteral("Harbour Walks"));
    // The "*" in the shown title marks the document as edited.
    EXPECT_EQ(shownTitle(window), QStringLiteral("HarbourGuide*"));
    // The undo item's title is refreshed before it is read.
    menu()->updateUndoTitles();
    EXPECT_EQ(menu()->action(QStringLiteral("undo:"))->text(), QStringLiteral("Undo Change App Name"));

    // Ctrl+Z reaches the key window's undo manager and restores the display name "Harbour Guide".
    // The shown title is the package name "HarbourGuide" and loses its edited marker.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(appName(document), QStringLiteral("Harbour Guide"));
    EXPECT_EQ(shownTitle(window), QStringLiteral("HarbourGuide"));
    EXPECT_EQ(menu()->action(QStringLiteral("redo:"))->text(), QStringLiteral("Redo Change App Name"));

    // Ctrl+Shift+Z redoes the rename and marks the document edited again.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(appName(document), QStringLiteral("Harbour Walks"));
    EXPECT_EQ(shownTitle(window), QStringLiteral("HarbourGuide*"));

    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shownTitle(window), QStringLiteral("HarbourGuide"));
    // A separate document reads the package from disk, which proves the save wrote the new name.
    QBTDocument reread(QBTDocument::ForReading{});
    ZWError error;
    ASSERT_TRUE(reread.readFromPath(m_package, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    EXPECT_EQ(reread.appPatch()->rootNode()->appDisplayName(), QStringLiteral("Harbour Walks"));
}

TEST_F(EditorStart, AFailedSaveShowsItsErrorAndKeepsThePackage)
{
    launch();
    const ZWDocumentPtr document = openSample();
    QBTDocumentWindow* window = windowOf(document);
    ASSERT_NE(window, nullptr);
    // A snapshot of every file below the package, compared after the failed save.
    const QMap<QString, QByteArray> before = PlinthFilesBelow(m_package);
    rename(document, QStringLiteral("Harbour Walks"));
    // The hook is asked about each package file step by relative path and answers differently only
    // for Patch.zwnsx. With that answer the save must fail with exactly one error. The window
    // stays marked edited, and every file below the package stays as it was.
    QBTPackageWriter::setFaultHookForTesting([](QBTPackageFileStep, const QString& path) {
        return path != QLatin1String("Patch.zwnsx");
    });
    prompter()->clearRecords();
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter()->records().size(), 1);
    EXPECT_EQ(prompter()->records().first().kind, ZWBatchPrompter::Record::Kind::Error);
    EXPECT_EQ(shownTitle(window), QStringLiteral("HarbourGuide*"));
    EXPECT_TRUE(PlinthFilesBelow(m_package) == before);
}

TEST_F(EditorStart, SaveAsAddsTheExtension)
{
    launch();
    const ZWDocumentPtr untitled = documents().documents().first();
    makeKey(windowOf(untitled));
    // The chosen path has no extension. The saved package must be "Ferry Times.plinth", and the
    // title must show "Ferry Times".
    const QString chosen = folders.root() + QStringLiteral("/Projects/Ferry Times");
    prompter()->clearRecords();
    prompter()->answerPath(chosen);
    // Ctrl+Shift+S is Save As. The scripted save panel records the name it proposed,
    // "Untitled.plinth".
    QTest::keyClick(windowOf(untitled), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(prompter()->records().isEmpty());
    EXPECT_EQ(prompter()->records().first().savePanel.nameFieldStringValue, QStringLiteral("Untitled.plinth"));
    EXPECT_EQ(untitled->filePath(), chosen + QStringLiteral(".plinth"));
    EXPECT_TRUE(QFileInfo(chosen + QStringLiteral(".plinth/Patch.zwnsx")).isFile());
    EXPECT_EQ(shownTitle(windowOf(untitled)), QStringLiteral("Ferry Times"));
}

TEST_F(EditorStart, RevertAsksAndThenReadsThePackageAgain)
{
    launch({m_package});
    const ZWDocumentPtr document = documents().documents().first();
    makeKey(windowOf(document));
    rename(document, QStringLiteral("Harbour Walks"));
    // Button indexes follow the alert's order {Revert, Cancel}. Answer 1 cancels and leaves the
    // rename; answer 0 reverts.
    for (const int answer : {1, 0}) { // Cancel, then Revert
        prompter()->clearRecords();
        prompter()->answerButton(answer);
        menu()->perform(QStringLiteral("revertDocumentToSaved:"), nullptr);
        ASSERT_EQ(prompter()->records().size(), 1);
        EXPECT_EQ(prompter()->records().first().alert.buttons, QStringList({QStringLiteral("Revert"), QStringLiteral("Cancel")}));
    }
    // After the revert, the name read back is the one on disk, and the document is no longer
    // edited.
    EXPECT_EQ(appName(document), QStringLiteral("Harbour Guide"));
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(shownTitle(windowOf(document)), QStringLiteral("HarbourGuide"));
}

TEST_F(EditorStart, ClosingAnEditedProjectAsksFirst)
{
    const struct {
        const char* answer;
        int button;
        bool stays;
        bool written;
    } cases[] = {{"Cancel", 1, true, false}, {"Don't Save", 2, false, false}, {"Save", 0, false, true}};
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const ZWDocumentPtr document = openSample();
        ASSERT_NE(document, nullptr);
        // QPointer goes null if closing deletes the window, so the visibility check stays valid.
        QPointer<QBTDocumentWindow> window = windowOf(document);
        const QMap<QString, QByteArray> before = PlinthFilesBelow(m_package);
        rename(document, QStringLiteral("Harbour Walks"));
        prompter()->clearRecords();
        prompter()->answerButton(c.button);
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        // Lets a close that was queued by the answer finish before the results are checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompter()->records().size(), 1);
        const ZWAlert& alert = prompter()->records().first().alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Do you want to save the changes made to the project \"HarbourGuide\"?"));
        EXPECT_EQ(alert.buttons, QStringList({QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}));
        // The question is attached to the window being closed.
        EXPECT_EQ(alert.window, window.data());
        EXPECT_EQ(!window.isNull() && window->isVisible(), c.stays);
        EXPECT_EQ(documents().documentForPath(m_package) != nullptr, c.stays);
        EXPECT_EQ(PlinthFilesBelow(m_package) != before, c.written);
        // When the window stayed open, the rename is undone so closing asks nothing. Every case
        // must end with the document gone, so the next openSample opens it afresh.
        if (c.stays) {
            document->undoManager()->undo();
            window->close();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(documents().documentForPath(m_package), nullptr);
    }
}

TEST_F(EditorStart, QuitAsksForEachEditedProjectAndCancelStopsIt)
{
    launch({m_package});
    const ZWDocumentPtr sample = documents().documents().first();
    ZWError error;
    // A second, untitled project is opened and displayed next to the sample, and both are renamed
    // so both are edited.
    const ZWDocumentPtr untitled = documents().openUntitledDocumentAndDisplay(true, &error);
    ASSERT_NE(untitled, nullptr);
    rename(sample, QStringLiteral("Harbour Walks"));
    rename(untitled, QStringLiteral("Ferry Times"));

    prompter()->clearRecords();
    prompter()->answerButton(2); // Don't Save the first
    prompter()->answerButton(1); // Cancel on the second
    // terminate asks about each edited project in turn and returns false when one answer cancels.
    // Both projects stay open, and the first keeps its unsaved name even though its answer was
    // Don't Save.
    EXPECT_FALSE(menu()->terminate());
    ASSERT_EQ(prompter()->records().size(), 2);
    EXPECT_TRUE(prompter()->records().at(0).alert.messageText.contains(QStringLiteral("\"HarbourGuide\"")));
    EXPECT_TRUE(prompter()->records().at(1).alert.messageText.contains(QStringLiteral("\"Untitled\"")));
    EXPECT_EQ(documents().documents().size(), 2);
    EXPECT_TRUE(windowOf(sample)->isVisible());
    EXPECT_TRUE(windowOf(untitled)->isVisible());
    EXPECT_EQ(appName(sample), QStringLiteral("Harbour Walks"));

    // Don't Save for both, so terminate goes through and every document closes once events run.
    prompter()->answerButton(2);
    prompter()->answerButton(2);
    EXPECT_TRUE(menu()->terminate());
    QCoreApplication::processEvents();
    EXPECT_TRUE(documents().documents().isEmpty());
}

// --- the export from the window

class RecordingExporter : public QBTAppExporter {
public:
    // Reports the target path first, then writes a marker file inside it.
    explicit RecordingExporter(std::function<void(const QString&)> onWrite) : m_onWrite(std::move(onWrite)) {}
    bool writeAppPatch(TBNMutablePatch&, const QString& path, const QList<ZWObjectPtr>&, bool, const QString&,
                       ZWError*) override
    {
        m_onWrite(path);
        // The marker can only be created if the folder at `path` already exists, so the write
        // succeeds only after the export made its folder.
        QFile marker(path + QStringLiteral("/written.txt"));
        return marker.open(QIODevice::WriteOnly);
    }

private:
    std::function<void(const QString&)> m_onWrite;
};

// Replaces the window controller's exporter factory, so every export target gets a
// RecordingExporter. The reveal step is recorded instead of opening a folder.
class EditorExport : public EditorStart {
protected:
    void SetUp() override
    {
        EditorStart::SetUp();
        QBTDocumentWindowController::setExporterFactory([this](QBTDocumentWindowController::ExportTarget, const QVariantMap&) {
            return std::make_unique<RecordingExporter>([this](const QString& path) {
                writes.append(path);
                // During each write, the test records whether the controller's progress sheet is
                // visible and, if it is, whether its label is on screen. m_document is null until
                // the test sets it, so no sheet is sampled before that.
                const QDialog* sheet = controllerOf(m_document) ? controllerOf(m_document)->progressSheet() : nullptr;
                sheetShownDuringWrites.append(sheet && sheet->isVisible());
                if (sheet && sheet->isVisible())
                    sheetLabelsOnScreen.append(labelShownOnScreen(*sheet));
            });
        });
        m_widgets = std::make_shared<QBTWidgetPrompter>();
        m_widgets->setRevealer([this](const QString& path) { revealed.append(path); });
    }
    // The factory is removed and the document released before the base TearDown waits for the
    // windows to go.
    void TearDown() override
    {
        QBTDocumentWindowController::setExporterFactory(nullptr);
        m_document.reset();
        EditorStart::TearDown();
    }

    // The combined export folder plus the app display name, "Harbour Guide".
    QString target() const
    {
        return QBTDocumentWindowController::_documentExportPath_combined() + QStringLiteral("/Harbour Guide");
    }

    std::shared_ptr<QBTWidgetPrompter> m_widgets;
    ZWDocumentPtr m_document;
    // The text the window system has on screen in the sheet's label: dark pixels on the screen's
    // copy of the sheet, which only holds what was painted before the write began.
    static bool labelShownOnScreen(const QDialog& sheet)
    {
        const auto* label = sheet.findChild<QLabel*>(QStringLiteral("progressLabel"));
        if (!label || !sheet.windowHandle())
            return false;
        // Grabs the sheet's pixels from the screen rather than rendering the widget, so it sees
        // only what had been painted.
        const QImage shown = sheet.windowHandle()->screen()->grabWindow(sheet.winId()).toImage();
        // Maps widget coordinates to image pixels. For example, a 400-wide sheet grabbed 800
        // pixels wide gives 2, so label point (10, 5) is read at (20, 10). max(1, …) avoids
        // dividing by zero for a zero-width sheet.
        const double ratio = shown.width() / double(std::max(1, sheet.width()));
        const QRect area = label->geometry();
        int dark = 0;
        // Every pixel of the label's rectangle is checked, and any one with a gray value below 96
        // counts as painted text.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(shown.pixel(int(x * ratio), int(y * ratio))) < 96)
                    ++dark;
        return dark > 0;
    }

    QStringList writes;
    QList<bool> sheetShownDuringWrites;
    QList<bool> sheetLabelsOnScreen;
    QStringList revealed;
};

TEST_F(EditorExport, ExportShowsProgressAndSuccessAndShowsTheFolder)
{
    launch({m_package});
    m_document = documents().documents().first();
    makeKey(windowOf(m_document));
    ZWPrompter::Scope widgets(m_widgets);
    // "Export" answers the settings dialog and "Show in Folder" answers the success message. The
    // second dialog seen must therefore be "Success!".
    DialogAnswers answers({QStringLiteral("Export"), QStringLiteral("Show in Folder")});
    menu()->perform(QStringLiteral("exportProject:"), menu()->action(QStringLiteral("exportProject:")));
    EXPECT_TRUE(answers.done());
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_EQ(answers.seen.at(1), QStringLiteral("Success!"));
    // One write per platform under the target, iOS first and then Android. The sheet was visible
    // with its label painted during both.
    EXPECT_EQ(writes, QStringList({target() + QStringLiteral("/iOS"), target() + QStringLiteral("/Android")}));
    EXPECT_EQ(sheetShownDuringWrites, QList<bool>({true, true}));
    EXPECT_EQ(sheetLabelsOnScreen, QList<bool>({true, true}));
    EXPECT_FALSE(controllerOf(m_document)->progressSheet()->isVisible());
    // "Show in Folder" reveals the export folder itself, not a platform subfolder.
    EXPECT_EQ(revealed, QStringList({target()}));
    EXPECT_TRUE(target().startsWith(folders.root()));
    EXPECT_TRUE(QFileInfo(target() + QStringLiteral("/iOS")).isDir());
    EXPECT_TRUE(QFileInfo(target() + QStringLiteral("/Android")).isDir());
}

TEST_F(EditorExport, CancelInTheSettingsWritesNothing)
{
    launch({m_package});
    m_document = documents().documents().first();
    makeKey(windowOf(m_document));
    ZWPrompter::Scope widgets(m_widgets);
    DialogAnswers answers({QStringLiteral("Cancel")});
    // Cancelling the settings dialog must write nothing, create no target folder and leave the
    // document unedited.
    menu()->perform(QStringLiteral("exportProject:"), nullptr);
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(m_document->isDocumentEdited());
}

TEST_F(EditorExport, RunAndOpenCommandsFromTheMenuWriteIntoTheirWorkFolders)
{
    launch({m_package});
    m_document = documents().documents().first();
    makeKey(windowOf(m_document));
    ZWPrompter::Scope widgets(m_widgets);
    // No Xcode on this machine: the project is written and the user told where it is.
    ZWUserDefaults::standardUserDefaults()->setString(
        folders.root() + QStringLiteral("/no-xcodebuild"),
        QBTExternalApplications::defaultsKey(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild")));
    // The Xcode work folder is named from the app name and the document's display name without its
    // extension. For example, a display name "HarbourGuide.plinth" gives "Harbour Guide
    // (HarbourGuide)".
    const QString xcodeFolder = QBTDocumentWindowController::_documentWIPExportPath_Xcode()
        + QStringLiteral("/Harbour Guide (") + QFileInfo(m_document->displayName()).completeBaseName() + QStringLiteral(")");
    {
        DialogAnswers answers({QStringLiteral("Show in Folder")});
        menu()->perform(QStringLiteral("runInSimulator:"), menu()->action(QStringLiteral("runInSimulator:")));
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.seen, QStringList{QStringLiteral("Xcode is not installed on this computer.")});
    }
    EXPECT_EQ(writes, QStringList{xcodeFolder});
    EXPECT_EQ(revealed, QStringList{xcodeFolder});
    EXPECT_FALSE(controllerOf(m_document)->progressSheet()->isVisible());
    {
        // The second command runs with the document marked as exported before.
        std::static_pointer_cast<QBTDocument>(m_document)->setNotExportedYet(false);
        makeKey(windowOf(m_document)); // the closed alert left no window active
        DialogAnswers answers({QStringLiteral("Ok")});
        // Android Zavira is not started here, so the export must still write its folder and say so
        // in an alert answered with "Ok".
        menu()->perform(QStringLiteral("openInAndroidZavira:"), menu()->action(QStringLiteral("openInAndroidZavira:")));
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.seen,
                  QStringList{QStringLiteral("Project was exported, but Android Zavira could not be started automatically.")});
    }
    ASSERT_EQ(writes.size(), 2);
    // The second write goes into a folder of the Android Zavira work path, named from the app name
    // in the same way.
    EXPECT_TRUE(writes[1].startsWith(QBTDocumentWindowController::_documentWIPExportPath_AndroidZavira() + QStringLiteral("/Harbour Guide (")));
}

TEST_F(EditorStart, ClosingTheLastWindowEndsTheApplication)
{
    launch({m_package});
    QBTDocumentWindow* window = windowOf(documents().documents().first());
    ASSERT_NE(window, nullptr);
    // The zero timer closes the window from inside the event loop that exec starts below.
    QTimer::singleShot(0, window, [window] { window->close(); });
    // A loop left running ends with 1.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    // exec returns 0 only if closing the last window ended the application.
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
