// The menu bar's commands as a user meets them: menus opened (which validates their items), items
// triggered, the Create Block and Active Language submenus, the launch's adjustments, and the
// project commands reaching the active project's window, with Ctrl+Z undoing them.

#include "DocWindowTestDoubles.h"
#include "EditorTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTDocumentController.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindow.h"
#include "QBTHelpPopUp.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMainMenu.h"
#include "QBTPluginServices.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTSheetEditorWindowController.h"
#include "QBTShellWindows.h"
#include "ZWBatchPrompter.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWUserDefaults.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace mainmenucommands_test {

// The path is the resource directory macro joined to the package path by literal concatenation;
// openProject reads it as a "plinth" document and asserts that the read succeeds.
const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

// Plug-in services with the block plug-ins a test names, counting the manager's openings.
struct PluginServicesDouble : QBTPluginServices {
    // Handed back as-is by serviceBlockPlugins; a test assigns these lists before calling
    // makeCreateBlockMenu, and they appear after the fixed block kinds with the service plug-ins
    // first.
    QList<BlockPlugin> services;
    QList<BlockPlugin> webServices;
    // Each counter rises by one per call, so the plug-in menu test can check that one menu choice
    // made exactly one call.
    int managerShown = 0;
    int reloaded = 0;
    void showPluginManager() override { ++managerShown; }
    void reloadPlugins() override { ++reloaded; }
    QList<BlockPlugin> serviceBlockPlugins() const override { return services; }
    QList<BlockPlugin> webServiceBlockPlugins() const override { return webServices; }
};

// Records each window the menu asks for by a short label, in call order, so a test can compare the
// whole sequence of its choices at once.
struct ShellWindowsDouble : QBTShellWindows {
    QStringList shown;
    void showWelcomeWindow() override { shown.append(QStringLiteral("welcome")); }
    void showGettingStarted() override { shown.append(QStringLiteral("getting started")); }
    void showProjectTemplates() override { shown.append(QStringLiteral("templates")); }
    void showSupportChat() override { shown.append(QStringLiteral("support chat")); }
};

// A help bubble that counts its showings.
class CountingHelpPopUp : public QObject, public QBTHelpPopUp {
public:
    // The Show Latest Help test waits for this to reach 1 after the first topic and then 2 after
    // the menu choice.
    int shows = 0;
    // Kept so a test can check that showing the help again sets the same header as the first
    // showing.
    QString header;
    void setHeaderString(const QString& text) override { header = text; }
    void setMessage(const QString&) override {}
    void setHelpButton1Title(const QString&, const QUrl&) override {}
    void setMiniMessageVisible(bool) override {}
    void showHelpPopUp() override { ++shows; }
    void hideHelpPopUp() override {}
    bool isShowingHelp() const override { return false; }
    QUrl helpURLForTopic(const QString&) const override { return QUrl(); }
};

// The titles of a menu's items, separators as "-".
QStringList titlesOf(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// Matches the whole text exactly, so titles with an ellipsis must use the same "…" character;
// answers the first match, or nullptr when no item has that title.
QAction* itemTitled(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// The main menu over an application document controller, with test services; a project window on the
// sample opens when a test asks for it.
class MainMenuCommands : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // Every canvas pane a window makes from now on records into m_log.
        QBTDocumentPaneRegistry::registerPane(QBTDocumentPaneSlot::Canvas,
                                              [this](ZWError*) { return std::make_unique<RecordingCanvasPane>(m_log); });
        m_defaults = ZWUserDefaults::standardUserDefaults();
        // Each key's user value is saved, or an invalid QVariant when it had none, so TearDown can
        // tell a value to write back from a key to remove.
        for (const QString& key : kKeys)
            m_saved.insert(key, m_defaults->hasUserValueForKey(key) ? m_defaults->objectForKey(key) : QVariant());
        m_documents = std::make_unique<QBTDocumentController>();
        m_menu = std::make_unique<QBTMainMenu>(*m_documents);
        // install answers the menu installed before, which TearDown puts back.
        m_previousMenu = QBTMainMenu::install(m_menu.get());
        // The menu reaches plug-ins and shell windows only through these doubles, which the tests
        // then inspect.
        m_menu->setServices(m_plugins, m_windows);
        // With no delay, the Edit Plugin… hint alert is not held back; the test still polls for
        // it, since the alert is not recorded at once.
        m_menu->setEditPluginHintDelay(0);
        // A bare window carries the bar while no project is open.
        m_menu->addMenuBarTo(m_bare);
        m_bare.show();
        m_bare.activateWindow();
        // menuNamed and reactivate fall back to this window while no project is open, so it must
        // be the active one before any test runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_bare));
    }
    void TearDown() override
    {
        m_bare.hide();
        // The previous menu goes back in before this fixture's menu is destroyed, so the installed
        // menu is replaced first.
        QBTMainMenu::install(m_previousMenu);
        m_controller.reset();
        m_menu.reset();
        m_documents.reset();
        m_document.reset();
        // Values saved in SetUp are written back; keys that had no user value are removed rather
        // than left with the test's setting.
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isValid())
                m_defaults->setObject(it.value(), it.key());
            else
                m_defaults->removeObjectForKey(it.key());
        }
        DocWindowTest::TearDown();
    }

    void openProject()
    {
        // A fresh document is made for each opening and read from the sample package.
        m_document = std::make_shared<QBTDocument>();
        ZWError error;
        ASSERT_TRUE(m_document->readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
        // The document controller must know the document, as the menu works through it to find the
        // current document.
        m_documents->addDocument(m_document);
        m_controller = showWindow(*m_document);
        ASSERT_TRUE(m_controller);
        // The project window is made active so its menu bar is the one menus are looked up in and
        // commands are aimed at.
        activate(m_controller->window());
    }
    static void activate(QWidget* window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The menu of that name in the bar of the active window, opened and closed again as a user does
    // (opening validates its items); answers the states seen while it was open.
    QMenu* menuNamed(const QString& name) const
    {
        // Uses the project window once a controller exists, otherwise the bare window; if the
        // controller's window is no QMainWindow, the cast gives null and so does the result. The
        // const_cast is needed only because this method is const.
        auto* window = m_controller ? qobject_cast<QMainWindow*>(m_controller->window()) : const_cast<QMainWindow*>(&m_bare);
        // findChild searches the bar's children by object name, so a caller passes names such as
        // "helpMenu", not menu titles.
        return window && window->menuBar() ? window->menuBar()->findChild<QMenu*>(name) : nullptr;
    }
    // After a menu pops up and hides, the window that carries the bar is made active again, unless
    // m_keepKeyWindow is set.
    void reactivate()
    {
        QWidget* window = m_controller ? m_controller->window() : &m_bare;
        if (QApplication::activeWindow() != window && !m_keepKeyWindow)
            activate(window);
    }
    // Opening with popup fires the menu's aboutToShow, where it validates its items; the enabled
    // states are read only while it is visible. Keys are item titles, so two items with one title
    // keep the later state.
    QHash<QString, bool> enabledWhileOpen(QMenu* menu)
    {
        QHash<QString, bool> enabled;
        menu->popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                enabled.insert(action->text(), action->isEnabled());
        }
        menu->hide();
        reactivate();
        return enabled;
    }
    // Opens the menu, then triggers its item of that title.
    void choose(QMenu* menu, const QString& title)
    {
        // The item must be present and enabled while the menu is open, as a user would see it; it
        // is triggered only after the menu hides and the window is active again, then EditorSettle
        // lets the command's queued work finish.
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* item = itemTitled(menu, title);
        ASSERT_TRUE(item) << title.toStdString();
        ASSERT_TRUE(item->isEnabled()) << title.toStdString();
        menu->hide();
        reactivate();
        item->trigger();
        EditorSettle();
    }
    QStringList alerts() const
    {
        QStringList messages;
        // Only alert records are kept, in the order the prompter recorded them.
        for (const ZWBatchPrompter::Record& record : m_prompter->records()) {
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                messages.append(record.alert.messageText);
        }
        return messages;
    }

    // The defaults the tests change; SetUp saves them and TearDown restores them.
    inline static const QStringList kKeys = {QStringLiteral("Vivu::ShowPopUpHelp"), QStringLiteral("QBTWelcomeWindow::hideAtLaunch"),
                                             QStringLiteral("QBTIntercomMiniPopUpDismissed")};
    PaneLog m_log;
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    // Declared after m_prompter so that pointer is already built when the scope is made; while the
    // fixture lives, prompts go to this batch prompter.
    ZWPrompter::Scope m_prompterScope{m_prompter};
    std::shared_ptr<ZWUserDefaults> m_defaults;
    QHash<QString, QVariant> m_saved;
    std::shared_ptr<PluginServicesDouble> m_plugins = std::make_shared<PluginServicesDouble>();
    std::shared_ptr<ShellWindowsDouble> m_windows = std::make_shared<ShellWindowsDouble>();
    // Declared before the menu and controllers, so as a member it outlives them; TearDown resets
    // them explicitly anyway.
    QMainWindow m_bare;
    bool m_keepKeyWindow = false;
    std::shared_ptr<QBTDocument> m_document;
    std::unique_ptr<QBTDocumentController> m_documents;
    std::unique_ptr<QBTMainMenu> m_menu;
    QBTMainMenu* m_previousMenu = nullptr;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
};

TEST_F(MainMenuCommands, WithoutAProjectOnlyTheHelpAndPluginItemsAreEnabled)
{
    // Pop-up help is on, so Show Latest Help counts among the Help items expected to be enabled.
    m_defaults->setBool(true, QStringLiteral("Vivu::ShowPopUpHelp"));
    for (const QString& name : {QStringLiteral("viewMenu"), QStringLiteral("designMenu"), QStringLiteral("localizationMenu")}) {
        QMenu* menu = menuNamed(name);
        ASSERT_TRUE(menu) << name.toStdString();
        for (const auto& [title, enabled] : enabledWhileOpen(menu).asKeyValueRange())
            EXPECT_FALSE(enabled) << title.toStdString();
    }
    for (const QString& name : {QStringLiteral("pluginsMenu"), QStringLiteral("helpMenu")}) {
        for (const auto& [title, enabled] : enabledWhileOpen(menuNamed(name)).asKeyValueRange())
            EXPECT_TRUE(enabled) << title.toStdString();
    }
    // QHash::value answers false for a missing title, so the EXPECT_FALSE checks below pass
    // whether the item is disabled or absent.
    const QHash<QString, bool> file = enabledWhileOpen(menuNamed(QStringLiteral("fileMenu")));
    EXPECT_TRUE(file.value(QStringLiteral("Open…")));
    EXPECT_FALSE(file.value(QStringLiteral("Export…")));
    EXPECT_FALSE(file.value(QStringLiteral("Create Screenshots")));
    // Show Latest Help only while help pop-ups are on.
    m_defaults->setBool(false, QStringLiteral("Vivu::ShowPopUpHelp"));
    EXPECT_FALSE(enabledWhileOpen(menuNamed(QStringLiteral("helpMenu"))).value(QStringLiteral("Show Latest Help")));
    // With pop-up help off, only Show Latest Help is turned off; Project Templates stays enabled.
    EXPECT_TRUE(enabledWhileOpen(menuNamed(QStringLiteral("helpMenu"))).value(QStringLiteral("Project Templates")));

    // A project command does nothing without a project; the help and plug-in commands reach their services.
    m_menu->action(QStringLiteral("addScreenGuide:"))->trigger();
    // The order of these choices sets the order expected in m_windows->shown: templates, then
    // welcome, then support chat.
    choose(menuNamed(QStringLiteral("helpMenu")), QStringLiteral("Project Templates"));
    choose(menuNamed(QStringLiteral("helpMenu")), QStringLiteral("Welcome"));
    // Chat Invitation opens the support chat through the application's windows.
    choose(menuNamed(QStringLiteral("helpMenu")), QStringLiteral("Chat Invitation"));
    EXPECT_EQ(m_windows->shown, QStringList({"templates", "welcome", "support chat"}));
    EXPECT_FALSE(m_defaults->boolForKey(QStringLiteral("QBTWelcomeWindow::hideAtLaunch")));
    choose(menuNamed(QStringLiteral("pluginsMenu")), QStringLiteral("Reload Plugins"));
    EXPECT_EQ(m_plugins->reloaded, 1);
    choose(menuNamed(QStringLiteral("pluginsMenu")), QStringLiteral("Edit Plugin…"));
    EXPECT_EQ(m_plugins->managerShown, 1);
    // The hint alert appears after the Plugin Manager is shown, so the test polls until an alert
    // is recorded and then checks the latest one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts().isEmpty(); }));
    EXPECT_EQ(alerts().last(), QStringLiteral("To edit a plugin, select it in the Plugin Manager window and click the Edit "
                                              "button that appears."));
}

TEST_F(MainMenuCommands, TheHelpPopUpItemTogglesItsDefaultAndFollowsIt)
{
    m_defaults->setBool(true, QStringLiteral("Vivu::ShowPopUpHelp"));
    QMenu* help = menuNamed(QStringLiteral("helpMenu"));
    // Each choice flips the default and the item's checkmark together, checked after the menu
    // closes.
    choose(help, QStringLiteral("Show Help Pop-ups"));
    EXPECT_FALSE(m_defaults->boolForKey(QStringLiteral("Vivu::ShowPopUpHelp")));
    EXPECT_FALSE(itemTitled(help, QStringLiteral("Show Help Pop-ups"))->isChecked());
    choose(help, QStringLiteral("Show Help Pop-ups"));
    EXPECT_TRUE(m_defaults->boolForKey(QStringLiteral("Vivu::ShowPopUpHelp")));
    EXPECT_TRUE(itemTitled(help, QStringLiteral("Show Help Pop-ups"))->isChecked());
}

TEST_F(MainMenuCommands, CreateBlockMenuListsTheBlockKindsThenThePlugins)
{
    m_menu->makeCreateBlockMenu();
    // Eight entries, indices 0 to 7, with the separator at 4; the plug-ins below extend this list.
    const QStringList fixed = {"Screen", "Native tab bar", "Login Gate", "Stencil", "-", "Data Sheet", "Local Data Sheet", "Data Slot"};
    EXPECT_EQ(titlesOf(m_menu->createBlockMenu()), fixed);

    // Each plug-in is a name with an empty QVariant payload.
    m_plugins->services = {{QStringLiteral("Maps"), QVariant()}, {QStringLiteral("Analytics"), QVariant()}};
    m_plugins->webServices = {{QStringLiteral("Weather"), QVariant()}};
    // Building again gives the whole menu anew from the current lists, not this menu with items
    // appended.
    m_menu->makeCreateBlockMenu();
    EXPECT_EQ(titlesOf(m_menu->createBlockMenu()), fixed + QStringList({"-", "Maps", "Analytics", "-", "Weather"}));
    const QList<QAction*> items = m_menu->createBlockMenu()->actions();
    // Indices past the fixed eight: separator 8, Maps 9, Analytics 10, separator 11, Weather 12;
    // so 9 is the first service plug-in and 12 the web-service one. Index 1 is "Native tab bar",
    // whose data is "tabBar".
    EXPECT_EQ(items.at(9)->property("selector").toString(), QStringLiteral("addServiceNodePlugin:"));
    EXPECT_EQ(items.at(12)->property("selector").toString(), QStringLiteral("addWebServiceNodePlugin:"));
    EXPECT_EQ(items.at(1)->data().toString(), QStringLiteral("tabBar"));
}

TEST_F(MainMenuCommands, ProjectCommandsFromTheMenusReachTheProjectAndUndo)
{
    // The Create Block menu is built before the project opens; the test then checks that it is
    // enabled with a project.
    m_menu->makeCreateBlockMenu();
    openProject();
    const QHash<QString, bool> design = enabledWhileOpen(menuNamed(QStringLiteral("designMenu")));
    EXPECT_TRUE(design.value(QStringLiteral("Add Keyline")));
    EXPECT_TRUE(design.value(QStringLiteral("Create Block"))) << "the item keeps its title and is enabled with a project";

    // Create Block ▸ Data Slot adds a slot; Ctrl+Z takes it away.
    const auto slotCount = [this] {
        int count = 0;
        for (const TBNNodePtr& node : m_document->appPatch()->allNodes())
            count += node->name().startsWith(QStringLiteral("slot"));
        return count;
    };
    const int slotsBefore = slotCount();
    choose(m_menu->createBlockMenu(), QStringLiteral("Data Slot"));
    EXPECT_EQ(slotCount(), slotsBefore + 1);
    EXPECT_TRUE(m_document->isDocumentEdited());
    // The undo key goes to the project window, whose undo takes back the menu's Data Slot command.
    EditorInput::keyClick(m_controller->window(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(slotCount(), slotsBefore);

    // Add Keyline from the Design menu with the project's canvas detached and its window the key window.
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    m_document->appPatch()->addNode(screen);
    // The screen becomes the fragment in editing between the will-change and did-change calls, in
    // that order, so the controller opens it on the canvas.
    m_controller->fragmentInEditingWillChange();
    m_document->setFragmentInEditing(screen.get());
    m_controller->fragmentInEditingDidChange();
    EditorSettle();
    m_controller->_separateCanvasIntoOwnWindow();
    QWidget* canvasWindow = m_controller->separatedCanvasWindow();
    ASSERT_TRUE(canvasWindow);
    canvasWindow->show();
    activate(canvasWindow);
    // With the detached canvas window active, no document is current, so Add Keyline must find the
    // screen through the canvas window and still add one guide.
    ASSERT_EQ(m_documents->currentDocument(), nullptr);
    const qsizetype guides = screen->screenGuides().size();
    m_menu->action(QStringLiteral("addScreenGuide:"))->trigger();
    EditorSettle();
    EXPECT_EQ(screen->screenGuides().size(), guides + 1);
    activate(m_controller->window());
    // Back in the project window the canvas stays detached, so the View item is enabled and the
    // toggle's action is checked.
    EXPECT_TRUE(enabledWhileOpen(menuNamed(QStringLiteral("viewMenu"))).value(QStringLiteral("Canvas in Separate Window")));
    EXPECT_TRUE(m_menu->action(QStringLiteral("toggleCanvasWindowSeparatedAction:"))->isChecked());
}

TEST_F(MainMenuCommands, ActiveLanguageListsTheSheetsLanguagesAndSelectsOne)
{
    openProject();
    QBTLocalizationSheetNode* sheet = m_document->appPatch()->localizationSheet();
    ASSERT_TRUE(sheet);
    QMenu* localization = menuNamed(QStringLiteral("localizationMenu"));
    // Active Language is a submenu of the Localization menu, reached through its item's menu().
    QMenu* languages = itemTitled(localization, QStringLiteral("Active Language"))->menu();
    ASSERT_TRUE(languages);
    // Opening the Localization menu refreshes the submenu; a checked language is shown with "*".
    const auto shown = [&] {
        enabledWhileOpen(localization);
        QStringList items;
        for (const QAction* item : languages->actions())
            items.append(item->text() + (item->isChecked() ? QStringLiteral("*") : QString()));
        return items;
    };
    // With only the key column, the submenu still lists "en", checked.
    sheet->setUserOrderedColumnNames({sheet->keyColumnName()});
    EXPECT_EQ(shown(), QStringList({"en*"}));
    // With columns "en" and "fr" and "fr" editable, both are listed and only "fr" is checked.
    sheet->setUserOrderedColumnNames({sheet->keyColumnName(), QStringLiteral("en"), QStringLiteral("fr")});
    sheet->setEditableLanguage(QStringLiteral("fr"));
    EXPECT_EQ(shown(), QStringList({"en", "fr*"}));

    QVariantMap posted;
    // The observer keeps the user info of the latest modification notice posted for this
    // document's app patch.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(m_document->appPatch()),
        [&](const ZWNotification& note) { posted = note.userInfo(); });
    // Choosing "en" makes it the editable language and posts a notice marked as changed outside
    // the editor, naming the sheet as the modified node.
    languages->actions().first()->trigger();
    EXPECT_EQ(sheet->editableLanguage(), QStringLiteral("en"));
    EXPECT_TRUE(posted.value(QStringLiteral("modifiedOutsideEditor")).toBool());
    EXPECT_EQ(ZWObjectFromVariant<ZWObject>(posted.value(QStringLiteral("modifiedNode"))).get(), static_cast<ZWObject*>(sheet));

    // Add Language… only explains itself in an alert pointing to the Localization sheet.
    choose(localization, QStringLiteral("Add Language…"));
    ASSERT_FALSE(alerts().isEmpty());
    EXPECT_TRUE(alerts().last().startsWith(QStringLiteral("To add a language, open the Localization sheet")));
}

TEST_F(MainMenuCommands, LaunchAdjustmentsAddTheSheetEditorAndNameTheApplication)
{
    // The application name given here must appear in the About and Quit items.
    m_menu->adjustMainMenu(QStringLiteral("Plinthwork"));
    QMainWindow later;
    // A window given the bar after the adjustment is checked alongside the bare one, so the
    // adjustments hold for bars added both before and after.
    m_menu->addMenuBarTo(later);
    for (QMainWindow* window : {&m_bare, &later}) {
        const QMenuBar* bar = window->menuBar();
        const QStringList windowItems = titlesOf(bar->findChild<QMenu*>(QStringLiteral("windowMenu")));
        ASSERT_FALSE(windowItems.isEmpty());
        EXPECT_EQ(windowItems.last(), QStringLiteral("Sheet Editor"));
        EXPECT_FALSE(titlesOf(bar->findChild<QMenu*>(QStringLiteral("fileMenu"))).contains(QStringLiteral("New")));
        EXPECT_FALSE(titlesOf(bar->findChild<QMenu*>(QStringLiteral("localizationMenu"))).contains(QStringLiteral("Localization Setup…")));
        EXPECT_FALSE(titlesOf(bar->findChild<QMenu*>(QStringLiteral("pluginsMenu"))).contains(QStringLiteral("Data Plugin Setup")));
        EXPECT_TRUE(titlesOf(bar->findChild<QMenu*>(QStringLiteral("helpMenu"))).contains(QStringLiteral("About Plinthwork")));
        EXPECT_TRUE(titlesOf(bar->findChild<QMenu*>(QStringLiteral("fileMenu"))).contains(QStringLiteral("Quit Plinthwork")));
    }
    EXPECT_EQ(m_menu->action(QStringLiteral("toggleSheetEditor:"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));

    // Ctrl+Alt+S does nothing without a project; in a project's window it opens the sheet editor, and
    // closes it again.
    QBTSheetEditorWindowController& sheets = QBTSheetEditorWindowController::sharedSheetEditor();
    // The sheet editor is shared across tests, so it is hidden first if an earlier test left it
    // shown.
    if (sheets.isVisible())
        QBTSheetEditorWindowController::toggleSheetEditor();
    activate(&m_bare);
    // With no project open, the shortcut must leave the sheet editor hidden.
    EditorInput::keyClick(&m_bare, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EditorSettle();
    EXPECT_FALSE(sheets.isVisible());
    openProject();
    // The first press in the project window shows the sheet editor and the second hides it.
    for (const bool shown : {true, false}) {
        activate(m_controller->window());
        EditorInput::keyClick(m_controller->window(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        EditorSettle();
        EXPECT_EQ(sheets.isVisible(), shown) << "a shortcut refused without a project works once one is open";
    }
}

TEST_F(MainMenuCommands, ShowLatestHelpShowsTheProjectWindowsLatestTopicAgain)
{
    CountingHelpPopUp* popUp = nullptr;
    // Each window controller gets a counting pop-up; popUp points at the last one made, which the
    // controller owns.
    QBTDocumentWindowController::setHelpPopUpFactory([&popUp](QBTDocumentWindowController&) -> std::unique_ptr<QObject> {
        auto made = std::make_unique<CountingHelpPopUp>();
        popUp = made.get();
        return made;
    });
    m_defaults->setBool(true, QStringLiteral("Vivu::ShowPopUpHelp"));
    openProject();
    ASSERT_TRUE(popUp);
    // The first showing of a topic sets the header that Show Latest Help must show again.
    m_controller->showHelpForTopic(QStringLiteral("ProjectMap::firstScreenAdded"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->shows == 1; }));
    const QString header = popUp->header;
    // Clearing the header means the equality below holds only if the second showing sets it again.
    popUp->header.clear();
    choose(menuNamed(QStringLiteral("helpMenu")), QStringLiteral("Show Latest Help"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->shows == 2; }));
    EXPECT_EQ(popUp->header, header);
}

} // namespace mainmenucommands_test
