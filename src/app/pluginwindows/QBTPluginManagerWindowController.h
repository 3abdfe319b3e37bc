#pragma once

#include "QBTPluginManagerBackgroundView.h"
#include "QBTScriptedPlugin.h"
#include "ZWDocument.h"
#include "ZWError.h"
#include "ZWNotificationToken.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QBTDocument;
class QBTPluginController;
class QBTPluginManagerOutlineModel;
class QBTPluginScriptEditorWindowController;
class QBTPluginUpdateDialogWindowController;
class QBTStoreWindowController;
class QLabel;
class QPushButton;
class QTreeView;
class QWidget;

// The plug-in manager: one window that lists the installed plug-ins grouped by kind, shows the name and
// description of the selected one, opens it in the source editor, installs plug-in bundles dropped onto
// the window, offers the updates the store server reports, shows the plug-in folder and deletes the
// package caches of plug-ins.
//
// Names come from a throw-away instance of each scripted plug-in (which runs its whole script), bound to
// the graph of the first open document, or to a private blank project when none is open. They are kept
// once per plug-in and dropped when plug-ins are updated or the first open document changes.
//
// Nothing here edits a project: no document's undo stack is involved. Every question goes to
// ZWPrompter::current().
class QBTPluginManagerWindowController : public QObject, public QBTPluginManagerBackgroundViewDelegate {
    Q_OBJECT
public:
    // Where the manager reaches the rest of the application; each unset entry takes the application's own.
    struct Environment {
        std::function<QBTPluginScriptEditorWindowController*()> sourceEditor;
        std::function<QBTStoreWindowController*()> store;
        std::function<QList<ZWDocumentPtr>()> openDocuments;
        std::function<QString()> supportEmailAddress;
    };

    // A manager over `registry` (not owned; it must outlive the manager).
    explicit QBTPluginManagerWindowController(QBTPluginController* registry, Environment environment = {}, QObject* parent = nullptr);
    ~QBTPluginManagerWindowController() override;

    // The one manager of the application, over QBTPluginController::sharedController(), made on first use.
    static QBTPluginManagerWindowController* sharedController();
    // The one manager when it was made, else null.
    static QBTPluginManagerWindowController* existingSharedController();

    // Builds the window on first use.
    QWidget* window();
    void showWindow();

    // --- the outline
    // "Element plugins", "Animation plugins", "Image effect plugins", "Vector graphics effect plugins",
    // "Service plugins", "Web service plugins".
    static QStringList orderedGroupNames();
    // The registry's plug-ins of a group, in the registry's order (asked afresh).
    QList<QBTScriptedPluginPtr> pluginsOfGroup(const QString& group) const;
    // The name shown for a plug-in: its instance's display name, else its plug-in name.
    QString nameOfPlugin(const QBTScriptedPluginPtr& plugin);
    // Its instance's description; empty when the instance gives no display name.
    QString descriptionOfPlugin(const QBTScriptedPluginPtr& plugin);
    // Reloads the outline and the details (also what the plug-in update notification does).
    void pluginsWereUpdated();

    // --- commands
    void editPluginAction();
    void showPluginsFolderAction();
    void deletePluginCachesAction();
    // The update of the selected row's plug-in; nothing without a status entry for it.
    void updatePluginAction();

    // --- drops
    bool backgroundViewDidReceiveDropOfURLs(const QList<QUrl>& urls) override;
    // The plug-in bundle at a dropped URL: none and no error when it is not a folder; none and
    // QBTPluginDomain 70 when it is a folder of no supported type.
    static QBTScriptedPluginPtr pluginFromURL(const QUrl& url, ZWError* error);

    // --- updates
    void takePluginStatusFromServer(const QVariantList& entries);
    QStringList findPluginsWithUpdates() const;
    QVariantList serverPluginStatus() const { return m_serverPluginStatus; }
    QStringList pluginIdsWithUpdates() const { return m_pluginIdsWithUpdates; }

    // Removes "node_modules" and "package-lock.json" in "Contents/Executables/NodeUtils" of the bundle
    // (links as links); true when that folder is there.
    static bool deleteCachesInPluginBundle(const QString& bundlePath);

    // --- the window's parts (tests look)
    QTreeView* outline() const { return m_outline; }
    QBTPluginManagerOutlineModel* outlineModel() const { return m_model; }
    QLabel* pluginNameField() const { return m_pluginName; }
    QLabel* pluginDescField() const { return m_pluginDesc; }
    QPushButton* pluginEditButton() const { return m_editButton; }
    QPushButton* buttonTitled(const QString& title) const;
    QBTPluginManagerBackgroundView* backgroundView() const { return m_backgroundView; }
    // The update window while an update runs, else null.
    QBTPluginUpdateDialogWindowController* updateModalWindow() const { return m_updateWindow.get(); }
    // How many throw-away instances were made for names (tests).
    int namesInstancesMade() const { return m_namesInstancesMade; }

private:
    struct PluginNames {
        QString name;
        QString description;
        bool hasDisplayName = false;
    };
    void buildWindow();
    void outlineSelectionDidChange();
    QBTScriptedPluginPtr selectedPlugin() const;
    const PluginNames& namesOf(const QBTScriptedPluginPtr& plugin);
    QBTDocument* namesDocument();
    void runUpdateForPlugin(const QBTScriptedPluginPtr& plugin);
    QString supportAddress() const;
    QBTStoreWindowController* store() const;

    QBTPluginController* m_registry;
    Environment m_environment;
    QVariantList m_serverPluginStatus;
    QStringList m_pluginIdsWithUpdates;
    ZWNotificationToken m_updatesObservation;

    QHash<const QBTScriptedPlugin*, PluginNames> m_names;
    std::weak_ptr<ZWDocument> m_namesKey;
    const ZWDocument* m_namesKeyDocument = nullptr; // compared only, never used
    bool m_namesKeyed = false;
    std::shared_ptr<QBTDocument> m_blankDocument;
    int m_namesInstancesMade = 0;

    QPointer<QWidget> m_window;
    QBTPluginManagerBackgroundView* m_backgroundView = nullptr;
    QTreeView* m_outline = nullptr;
    QBTPluginManagerOutlineModel* m_model = nullptr;
    QLabel* m_pluginName = nullptr;
    QLabel* m_pluginDesc = nullptr;
    QPushButton* m_editButton = nullptr;
    QList<QPushButton*> m_buttons;
    std::unique_ptr<QBTPluginUpdateDialogWindowController> m_updateWindow;
};
