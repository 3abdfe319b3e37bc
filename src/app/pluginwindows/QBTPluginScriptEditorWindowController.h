#pragma once

#include "QBTScriptedPlugin.h"
#include "ZWNotificationToken.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QBTCodeEditorView;
class QBTCreatePluginDialog;
class QBTPluginController;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The plug-in source editor: one window that shows the files below an installed plug-in's "Contents"
// as a tree and edits one text file at a time. A change is saved only after the changed bundle loaded
// in a test copy (or after the user insists); saving installs the changed plug-in through the registry
// and tells everyone with kQBTPluginsWereUpdatedNotification ("sender": this editor). It also runs the
// dialog that makes a new plug-in from a template.
//
// Edits here are not project edits: no document's undo stack is involved. Every question goes to
// ZWPrompter::current().
class QBTPluginScriptEditorWindowController : public QObject {
    Q_OBJECT
public:
    using CreateCompletion = std::function<void(const QBTScriptedPluginPtr& plugin)>;

    // An editor over `registry` (not owned; it must outlive the editor).
    explicit QBTPluginScriptEditorWindowController(QBTPluginController* registry, QObject* parent = nullptr);
    ~QBTPluginScriptEditorWindowController() override;

    // The one editor of the application, over QBTPluginController::sharedController(), made on first use.
    static QBTPluginScriptEditorWindowController* sharedController();
    // The one editor when it was made, else none (makes nothing).
    static QBTPluginScriptEditorWindowController* existingSharedController();

    QWidget* window() const { return m_window; }

    // Opens the plug-in in the editor (its "Contents/Executables/Main.js" when there is one) and shows
    // the window.
    void inspectPlugin(const QBTScriptedPluginPtr& plugin);
    QBTScriptedPluginPtr inspectedPlugin() const { return m_inspectedPlugin; }

    // Opens the create dialog (window-modal, it answers at once); the handler runs once when the dialog
    // ends, with the new plug-in (installed, registered and announced) or none.
    void runCreatePluginDialogWithCompletionHandler(CreateCompletion handler);
    QBTCreatePluginDialog* createPluginDialog() const;

    // The display name as an identifier: blanks removed, each part after a blank capitalised when it has
    // two or more characters, then cleaned for identifiers. None (a null string) for none or blanks only.
    static QString sanitizeNameForSourceCode(const QString& name);
    // The package identifier for a display name and a pattern in which "{NAME}" stands for the
    // sanitised name; empty when the name sanitises to nothing.
    static QString packageIdForName(const QString& displayName, const QString& pattern);

    // The commands of the window's buttons.
    void saveEditedPluginAction();
    void verifyPluginAction();
    void reloadFromDiskAction();
    void openInFinderAction();
    void addFileAction();
    void submitToPluginStoreAction();

    // The state shown (tests look).
    QString pathInEditing() const { return m_pathInEditing; }
    QString textInEditing() const { return m_textInEditing; }
    QTreeWidget* contentsOutline() const { return m_contentsOutline; }
    QBTCodeEditorView* editorView() const { return m_editor; }
    QLabel* contentsTitle() const { return m_contentsTitle; }
    QPushButton* buttonTitled(const QString& title) const;
    // The tree's row of a file given by its path below the bundle, or null.
    QTreeWidgetItem* itemForRelativePath(const QString& relativePath) const;

private:
    enum class PromptAnswer { GoOn, Cancelled };

    void buildWindow();
    void setInspectedPlugin(const QBTScriptedPluginPtr& plugin);
    void pluginsWereUpdated(const QVariantMap& userInfo);
    void loadFileTree();
    bool openFile(const QString& relativePath);
    void setEditorContent(const QString& text);
    PromptAnswer promptForUnsavedChanges();
    void outlineSelectionDidChange();
    void selectRowOfFileInEditing();
    QString bundlePath() const;

    QBTPluginController* m_registry = nullptr;
    QPointer<QWidget> m_window;
    QTreeWidget* m_contentsOutline = nullptr;
    QBTCodeEditorView* m_editor = nullptr;
    QLabel* m_contentsTitle = nullptr;
    QList<QPushButton*> m_buttons;
    QPointer<QBTCreatePluginDialog> m_createDialog;
    CreateCompletion m_createCompletion;

    QBTScriptedPluginPtr m_inspectedPlugin;
    ZWNotificationToken m_pluginObservation;
    QString m_textInEditing;
    QString m_pathInEditing;     // the open file's full path; empty when none is open
    QString m_relativeInEditing; // the same below the bundle folder
    bool m_restoringSelection = false;
};
