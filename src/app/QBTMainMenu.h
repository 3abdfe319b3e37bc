#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QBTDocumentController;
class QBTDocumentWindowController;

// The application's main menu: one set of shared actions, each standing for a command selector
// ("saveDocument:", "copy:", …; QAction::data holds it), and a menu bar with menus of its own over
// those actions for every top-level window that is given one (the platform has no menu bar without a
// window).
//
//   File  New, Open…, Close, Save, Save As…, Revert to Saved, Export…, Quit
//   Edit  Undo, Redo (of the key window's document, titled with its step's action name),
//         Cut, Copy, Paste, Delete, Select All
//   View  the canvas's display switches (tags 401–403) and snap switches (411–412), checked from the
//         saved flags as the menu opens; Actual Size, Center Canvas; Device Previews, Sheet Editor,
//         Script Console
//
// Document commands act on the document of the active project window. A focused text field keeps its
// own edit commands; other edit commands go to the key window's controller (performAction).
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
    // Shows the canvas's saved display and snap flags as the states of the View menu's switches.
    void validateViewItems();
    QBTDocumentWindowController* keyWindowController() const;
    QWidget* keyWindow() const;

    QBTDocumentController& m_documents;
    std::function<void()> m_storeCommand;
    QHash<QString, QAction*> m_actions;
    // The menus' items in order, by selector (empty: a separator).
    QStringList m_fileItems;
    QStringList m_editItems;
    QStringList m_viewItems;
};
