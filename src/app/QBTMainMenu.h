#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QBTDocumentController;
class QBTDocumentWindowController;
class QBTPluginServices;
class QBTShellWindows;
class ZWDocument;

// The application's main menu: one set of shared actions, each standing for a command selector
// ("saveDocument:", "copy:", …; QAction::data holds it), and a menu bar with menus of its own over
// those actions for every top-level window that is given one (the platform has no menu bar without a
// window).
//
//   File          New, Open…, Close, Save, Save As…, Revert to Saved, Export…, Create Screenshots,
//                 the simulator and IDE commands, Quit
//   Edit          Undo, Redo (of the key window's document, titled with its step's action name),
//                 Cut, Copy, Paste, Delete, Duplicate, Select All
//   View          Actual Size, Center Canvas, the canvas's display switches (tags 401–403) and snap
//                 switches (411–412), Device Previews, Canvas in Separate Window
//   Design        Create Block ▸, Add Keyline, Add Scroll Trigger, Add Scripted Element, Nest, Nest
//                 and Make List, Merge, Add Default Background Element
//   Localization  Active Language ▸ (tag 801), Add Language…, Edit Texts…, Localization Setup…
//   Plug-ins      Plugin Manager, Plugin Store, Edit Plugin…, New Plugin…, Reload Plugins, Data
//                 Plugin Setup, Script Console
//   Window        (Sheet Editor after the launch adjustments)
//   Help          Welcome, Getting Started, Project Templates, Show Help Pop-ups (670), Show Latest
//                 Help (671), Chat Invitation (675), Send Feedback, About
//
// Every item is validated as its menu opens and before its command runs: without an active project
// only the Help and Plug-ins items (and Project Templates) are enabled; check marks follow the user
// defaults. The active project is the current document, else the project whose detached canvas
// window is the key window. Project commands go to its window controller (performAction). A focused
// text field keeps its own edit commands; other edit commands go to the key window's controller.
//
// One menu is installed at an interactive launch (installed()); project windows take their bar
// from it as they are set up.
class QBTMainMenu : public QObject {
    Q_OBJECT
public:
    explicit QBTMainMenu(QBTDocumentController& documents, QObject* parent = nullptr);
    ~QBTMainMenu() override;

    static QBTMainMenu* installed();
    // Installs `menu` (none: no menu) and answers the one it replaces.
    static QBTMainMenu* install(QBTMainMenu* menu);

    QAction* action(const QString& selector) const { return m_actions.value(selector); }
    // Gives `window` a menu bar of its own over the shared actions.
    void addMenuBarTo(QMainWindow& window);
    // Titles Undo and Redo after the key window's document's next steps.
    void updateUndoTitles();
    // What "showTavrinStore:" does (the application's store window).
    void setStoreCommand(std::function<void()> command) { m_storeCommand = std::move(command); }
    // The plug-in registry, manager and store, and the welcome window and support chat (none: the
    // commands do nothing). Chat Invitation opens the support chat.
    void setServices(std::shared_ptr<QBTPluginServices> plugins, std::shared_ptr<QBTShellWindows> windows);

    // Fills the Create Block menu: the fixed block kinds, then the plug-ins' blocks. Made once at launch.
    void makeCreateBlockMenu();
    QMenu* createBlockMenu() const { return m_createBlockMenu.get(); }
    // The launch's adjustments: "Sheet Editor" ends the Window menu, the localization setup, New and
    // data plug-in setup items go, and About and Quit carry `appDisplayName`.
    void adjustMainMenu(const QString& appDisplayName);
    // Validates every item of `menu` (as it opens); answers whether `action` may run now.
    void validateMenu(QMenu* menu);
    bool validateAction(QAction* action);
    // The project the commands act on.
    std::shared_ptr<ZWDocument> activeDocument() const;
    // The active project's window controller (its first), if any.
    QBTDocumentWindowController* activeWindowController() const;
    // Delay before the "editPlugin:" hint shows (tests shorten it).
    void setEditPluginHintDelay(int milliseconds) { m_editPluginHintDelay = milliseconds; }

    // --- the commands
    void perform(const QString& selector, QObject* sender);
    void newDocument();
    void openDocument();
    // Opens the project package at `path` (a "Patch.zwnsx" opens its package) in its window; a
    // package that does not open shows its read error. Answers whether it opened.
    bool openProjectAtPath(const QString& path);
    void saveDocument(bool asNew);
    void revertDocumentToSaved();
    // Asks for each edited project in turn; Cancel (or a failed save) stops the quit. Then every
    // project closes and the event loop ends.
    bool terminate();

    // The project package a chosen path stands for: the package itself, or the one holding a
    // "Patch.zwnsx"; empty when it is neither.
    static QString projectPackageForPath(const QString& path);

private:
    // Makes the shared action of `selector`; answers the selector.
    QString addAction(const QString& title, const QString& selector, const QList<QKeySequence>& keys);
    // A checkable item of `selector` carrying `tag` (its "tag" property); answers its key in the actions.
    QString addTaggedToggle(const QString& title, const QString& selector, int tag);
    // Fills the Active Language submenu from the active project's localization sheet.
    void populateLanguageMenu();
    void selectActiveLanguage(QAction* item);
    void toggleHelpPopupWindows(QAction* item);
    void editPlugin();
    // Validates `action` as its command is about to run; answers whether it may run.
    bool validateBeforeRunning(QAction* action);
    bool isHelpOrPluginItem(const QAction* action) const;
    QBTDocumentWindowController* keyWindowController() const;
    QWidget* keyWindow() const;

    QBTDocumentController& m_documents;
    std::function<void()> m_storeCommand;
    std::shared_ptr<QBTPluginServices> m_plugins;
    std::shared_ptr<QBTShellWindows> m_windows;
    std::unique_ptr<QMenu> m_createBlockMenu;
    std::unique_ptr<QMenu> m_languageMenu;
    int m_editPluginHintDelay = 300;
    QHash<QString, QAction*> m_actions;
    // The menus' items in order, by selector (empty: a separator).
    QStringList m_fileItems;
    QStringList m_editItems;
    QStringList m_viewItems;
    QStringList m_designItems;
    QStringList m_localizationItems;
    QStringList m_pluginItems;
    QStringList m_windowItems;
    QStringList m_helpItems;
    QList<QPointer<QMenu>> m_windowMenus;
};
