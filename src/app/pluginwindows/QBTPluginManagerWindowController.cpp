/*
 * Runs the plug-in manager window, which shows an outline model fed by callbacks into this
 * controller. The outline gets group names, the registry's plug-ins per kind, cached display names
 * and the set of package ids that have server updates. Selecting a row fills the detail labels.
 * The update-button delegate selects the row and then starts a store download. Drops onto the
 * background view install bundles through the registry and post the plug-ins-updated notification,
 * which this controller observes itself to clear its name cache and reload the model. Server
 * status entries are stored, compared against each bundle's Info.plist version, and kept for later
 * update downloads.
 */
#include "QBTPluginManagerWindowController.h"

#include "QBTApplication.h"
#include "QBTDocument.h"
#include "QBTPluginController.h"
#include "QBTPluginManagerOutlineModel.h"
#include "QBTPluginManagerUpdateButtonDelegate.h"
#include "QBTPluginScriptEditorWindowController.h"
#include "QBTPluginUpdateDialogWindowController.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTStoreWindowController.h"
#include "ZWDocumentController.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

namespace pluginmanager_impl {

// Keys read from each server status entry map.
const QString kPackageIdKey = QStringLiteral("packageId");
const QString kVersionKey = QStringLiteral("version");

// The function-local static is made on first use; the QPointer goes null when the manager is
// destroyed, so sharedController then makes a fresh one.
QPointer<QBTPluginManagerWindowController>& sharedManager()
{
    static QPointer<QBTPluginManagerWindowController> shared;
    return shared;
}

// The kind whose plug-ins a group lists.
std::optional<QBTPluginKind> kindOfGroup(const QString& group)
{
    // These strings must match orderedGroupNames exactly; any other group gives nullopt, and
    // pluginsOfGroup then returns an empty list.
    static const QHash<QString, QBTPluginKind> kinds{
        {QStringLiteral("Element plugins"), QBTPluginKind::Element},
        {QStringLiteral("Animation plugins"), QBTPluginKind::Animation},
        {QStringLiteral("Image effect plugins"), QBTPluginKind::ImageEffect},
        {QStringLiteral("Vector graphics effect plugins"), QBTPluginKind::ShapePainter},
        {QStringLiteral("Service plugins"), QBTPluginKind::Service},
        {QStringLiteral("Web service plugins"), QBTPluginKind::WebService},
    };
    const auto found = kinds.constFind(group);
    if (found == kinds.constEnd())
        return std::nullopt;
    return *found;
}

// Removes an entry of a bundle: a link as a link (never what it points at), a folder with its contents,
// a file. Failures are ignored.
void removeCacheEntry(const QString& path)
{
    const QFileInfo info(path);
    // The link test comes first because isDir follows links: a link to a folder would otherwise be
    // removed recursively through the link. A path that does not exist matches neither branch and
    // is left alone.
    if (info.isSymLink() || (!info.isDir() && info.exists()))
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

// The integer value of a version (a number or its text), 0 when it has none.
qint64 versionNumber(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return number;
    return qint64(value.toString().trimmed().toDouble());
}

// Detail text of the alert shown after a successful install.
const QString kInstallOverview = QStringLiteral(
    "\nHere's a quick overview of where you can find the various types of plugins in Tavrin Zavira:\n\n"
    "\u2022 Element plugins are listed in the Elements box.\n\n"
    "\u2022 Web service plugins can be found by clicking the \u201DCreate Data Block\u201D toolbar button.\n\n"
    "\u2022 Animation plugins can be applied to an element in the Interaction tab.\n\n"
    "\u2022 Image effect plugins can be applied to an Image element.\n\n"
    "\u2022 Vector graphics effect plugins can be applied to a graphic (e.g. a shape drawn with the Pen or Rectangle tools).\n\n");

} // namespace pluginmanager_impl

// Each unset environment entry gets a default that reaches the application's shared objects, so
// every later call through m_environment can assume a callable. The notification token captures
// this, and the destructor resets it first.
QBTPluginManagerWindowController::QBTPluginManagerWindowController(QBTPluginController* registry, Environment environment, QObject* parent)
    : QObject(parent), m_registry(registry), m_environment(std::move(environment))
{
    if (!m_environment.sourceEditor)
        m_environment.sourceEditor = [] { return QBTPluginScriptEditorWindowController::sharedController(); };
    if (!m_environment.store)
        m_environment.store = [] { return QBTStoreWindowController::sharedController(); };
    if (!m_environment.openDocuments) {
        m_environment.openDocuments = [] {
            ZWDocumentController* documents = ZWDocumentController::sharedDocumentController();
            return documents ? documents->documents() : QList<ZWDocumentPtr>();
        };
    }
    if (!m_environment.supportEmailAddress) {
        m_environment.supportEmailAddress = [] {
            QBTApplication* application = QBTApplication::shared();
            return application ? application->supportEmailAddress() : QString();
        };
    }
    m_updatesObservation = ZWNotificationCenter::defaultCenter().observe(kQBTPluginsWereUpdatedNotification, nullptr,
                                                                         [this](const ZWNotification&) { pluginsWereUpdated(); });
}

// The observation goes first so that no plugins-updated notification reaches a half-destroyed
// controller. The update dialog is closed before the window it was opened over. The window has no
// Qt parent, so it is deleted here; if it is already gone, the QPointer is null and delete does
// nothing.
QBTPluginManagerWindowController::~QBTPluginManagerWindowController()
{
    m_updatesObservation.reset();
    m_updateWindow.reset();
    delete m_window.data();
}

// Parented to the application object so it is deleted with it; the empty Environment selects all
// defaults.
QBTPluginManagerWindowController* QBTPluginManagerWindowController::sharedController()
{
    QPointer<QBTPluginManagerWindowController>& shared = pluginmanager_impl::sharedManager();
    if (!shared)
        shared = new QBTPluginManagerWindowController(QBTPluginController::sharedController(), {}, QCoreApplication::instance());
    return shared;
}

QBTPluginManagerWindowController* QBTPluginManagerWindowController::existingSharedController()
{
    return pluginmanager_impl::sharedManager();
}

// Every accessor that needs the widgets goes through here or checks m_window, because they exist
// only after buildWindow.
QWidget* QBTPluginManagerWindowController::window()
{
    if (!m_window)
        buildWindow();
    return m_window;
}

void QBTPluginManagerWindowController::showWindow()
{
    QWidget* shown = window();
    // Raising and activating also brings an already visible window to the front.
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// Searches only the Edit, Show Folder and Delete Caches buttons, by their text; it returns null
// before the window is built, when m_buttons is still empty.
QPushButton* QBTPluginManagerWindowController::buttonTitled(const QString& title) const
{
    for (QPushButton* button : m_buttons) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

void QBTPluginManagerWindowController::buildWindow()
{
    // No parent widget, so the destructor owns the deletion.
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("PluginManager"));
    m_window->setWindowTitle(QStringLiteral("Plugin Manager"));
    m_window->resize(640, 440);

    m_backgroundView = new QBTPluginManagerBackgroundView;
    m_backgroundView->setDelegate(this);
    auto* windowLayout = new QVBoxLayout(m_window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(m_backgroundView);

    // The model asks these callbacks on every reload; the last one makes a row offer an update
    // while its package id is in m_pluginIdsWithUpdates.
    m_model = new QBTPluginManagerOutlineModel(
        {[] { return orderedGroupNames(); }, [this](const QString& group) { return pluginsOfGroup(group); },
         [this](const QBTScriptedPluginPtr& plugin) { return nameOfPlugin(plugin); },
         [this](const QBTScriptedPluginPtr& plugin) { return m_pluginIdsWithUpdates.contains(plugin->packageIdentifier()); }},
        this);
    m_outline = new QTreeView;
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setModel(m_model);
    // Single selection keeps selectedPlugin, which needs exactly one selected row, meaningful.
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With drops refused here as well, a drop over the list is left to the background view, whose
    // delegate is this controller.
    m_outline->setAcceptDrops(false);
    m_outline->viewport()->setAcceptDrops(false);
    m_outline->header()->setStretchLastSection(false);
    m_outline->header()->setSectionResizeMode(QBTPluginManagerOutlineModel::PluginNameColumn, QHeaderView::Stretch);
    m_outline->header()->setSectionResizeMode(QBTPluginManagerOutlineModel::UpdateButtonColumn, QHeaderView::Fixed);
    // 80 px fits the update delegate's minimum width of 70.
    m_outline->header()->resizeSection(QBTPluginManagerOutlineModel::UpdateButtonColumn, 80);
    m_outline->setItemDelegateForColumn(QBTPluginManagerOutlineModel::UpdateButtonColumn,
                                        new QBTPluginManagerUpdateButtonDelegate(
                                            [this](const QModelIndex& index) {
                                                // The row is selected at column 0 before
                                                // updatePluginAction runs, because that action reads
                                                // the selection rather than the clicked index.
                                                m_outline->selectionModel()->setCurrentIndex(
                                                    index.siblingAtColumn(0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                                                updatePluginAction();
                                            },
                                            m_outline));
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { outlineSelectionDidChange(); });
    // A reset collapses the tree and can drop the selection, so the tree is re-expanded and the
    // details refreshed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_outline->expandAll();
        outlineSelectionDidChange();
    });

    m_pluginName = new QLabel;
    m_pluginName->setObjectName(QStringLiteral("pluginName"));
    QFont nameFont = m_pluginName->font();
    nameFont.setBold(true);
    m_pluginName->setFont(nameFont);
    m_pluginDesc = new QLabel;
    m_pluginDesc->setObjectName(QStringLiteral("pluginDesc"));
    m_pluginDesc->setWordWrap(true);
    m_pluginDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_editButton = new QPushButton(QStringLiteral("Edit"));
    connect(m_editButton, &QPushButton::clicked, this, [this] { editPluginAction(); });
    auto* showFolder = new QPushButton(QStringLiteral("Show Folder"));
    connect(showFolder, &QPushButton::clicked, this, [this] { showPluginsFolderAction(); });
    auto* deleteCaches = new QPushButton(QStringLiteral("Delete Caches"));
    connect(deleteCaches, &QPushButton::clicked, this, [this] { deletePluginCachesAction(); });
    // Only these three count for buttonTitled; the update buttons are painted by the delegate, not
    // widgets.
    m_buttons = {m_editButton, showFolder, deleteCaches};

    auto* details = new QVBoxLayout;
    details->addWidget(m_pluginName);
    details->addWidget(m_pluginDesc, 1);
    details->addWidget(m_editButton, 0, Qt::AlignLeft);
    auto* top = new QHBoxLayout;
    top->addWidget(m_outline, 3);
    top->addLayout(details, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Drop plugin files here to install them.")), 1);
    bottom->addWidget(showFolder);
    bottom->addWidget(deleteCaches);
    auto* layout = new QVBoxLayout(m_backgroundView);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // The first fill of tree and details; later fills follow modelReset.
    m_outline->expandAll();
    outlineSelectionDidChange();
}

// --- the outline

QStringList QBTPluginManagerWindowController::orderedGroupNames()
{
    // Outline order; kindOfGroup maps each of these names to a plug-in kind.
    return {QStringLiteral("Element plugins"), QStringLiteral("Animation plugins"), QStringLiteral("Image effect plugins"),
            QStringLiteral("Vector graphics effect plugins"), QStringLiteral("Service plugins"), QStringLiteral("Web service plugins")};
}

QList<QBTScriptedPluginPtr> QBTPluginManagerWindowController::pluginsOfGroup(const QString& group) const
{
    const std::optional<QBTPluginKind> kind = pluginmanager_impl::kindOfGroup(group);
    // A null registry yields empty groups rather than failing.
    return kind && m_registry ? m_registry->pluginsOfKind(*kind) : QList<QBTScriptedPluginPtr>();
}

// The first open QBTDocument is used, else a blank project that is made once and kept for the
// controller's lifetime. The pointer stays owned elsewhere.
QBTDocument* QBTPluginManagerWindowController::namesDocument()
{
    for (const ZWDocumentPtr& document : m_environment.openDocuments()) {
        if (auto* project = dynamic_cast<QBTDocument*>(document.get()))
            return project;
    }
    if (!m_blankDocument)
        m_blankDocument = std::make_shared<QBTDocument>();
    return m_blankDocument.get();
}

const QBTPluginManagerWindowController::PluginNames& QBTPluginManagerWindowController::namesOf(const QBTScriptedPluginPtr& plugin)
{
    // The names hold for the graph they were made with: another first document drops them.
    const QList<ZWDocumentPtr> documents = m_environment.openDocuments();
    ZWDocumentPtr first;
    for (const ZWDocumentPtr& document : documents) {
        if (dynamic_cast<QBTDocument*>(document.get())) {
            first = document;
            break;
        }
    }
    // The cache holds only if it was keyed before, the first document is the same pointer, and
    // that document's weak reference is still alive. The last check catches a new document reusing
    // a freed one's address. With no documents, first is null, and two null keys match.
    const bool sameDocument = m_namesKeyed && m_namesKeyDocument == first.get() && (!first || !m_namesKey.expired());
    if (!sameDocument) {
        m_names.clear();
        m_namesKey = first;
        m_namesKeyDocument = first.get();
        m_namesKeyed = true;
    }
    // The cache is keyed by plug-in address. The returned reference points into m_names, so use it
    // before any later call that inserts into or clears the hash.
    const auto found = m_names.constFind(plugin.get());
    if (found != m_names.constEnd())
        return *found;

    // Without a loaded script the entry keeps the plug-in name, an empty description and
    // hasDisplayName false. It is still cached, so the script is not run again until the cache
    // drops.
    PluginNames names;
    names.name = plugin->pluginName();
    QBTDocument* document = namesDocument();
    const auto instance = QBTScriptedPluginInstanceContainer::makeWithPlugin(plugin);
    // Counts each throw-away instance, so tests can check that a cached name runs no script.
    ++m_namesInstancesMade;
    instance->setNameInJSRoot(QStringLiteral("<tempInstance: %1>").arg(plugin->packageIdentifier()));
    instance->setAppPatch(document ? document->appPatch() : nullptr);
    if (instance->scriptLoaded()) {
        names.name = instance->displayName();
        names.description = instance->displayDescription();
        names.hasDisplayName = true;
    }
    // The bridge and patch binding are undone before the instance goes out of scope.
    instance->destroyJSBridgeInAppPatchContext();
    instance->setAppPatch(nullptr);
    return *m_names.insert(plugin.get(), names);
}

QString QBTPluginManagerWindowController::nameOfPlugin(const QBTScriptedPluginPtr& plugin)
{
    // A null plug-in returns empty without touching the cache.
    return plugin ? namesOf(plugin).name : QString();
}

QString QBTPluginManagerWindowController::descriptionOfPlugin(const QBTScriptedPluginPtr& plugin)
{
    return plugin ? namesOf(plugin).description : QString();
}

void QBTPluginManagerWindowController::pluginsWereUpdated()
{
    // The cache is cleared before the reload so the model's name callbacks make fresh instances.
    m_names.clear();
    if (m_model)
        m_model->reload();
}

QBTScriptedPluginPtr QBTPluginManagerWindowController::selectedPlugin() const
{
    if (!m_outline)
        return nullptr;
    // Null before the window exists, and also unless exactly one row is selected.
    const QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    return rows.size() == 1 ? m_model->pluginAt(rows.first()) : nullptr;
}

void QBTPluginManagerWindowController::outlineSelectionDidChange()
{
    const QBTScriptedPluginPtr plugin = selectedPlugin();
    // With no plug-in row, both labels are cleared and Edit is hidden.
    if (!plugin) {
        m_pluginName->clear();
        m_pluginDesc->clear();
        m_editButton->hide();
        return;
    }
    const PluginNames& names = namesOf(plugin);
    m_pluginName->setText(names.name);
    m_pluginDesc->setText(names.description);
    m_editButton->show();
}

// --- commands

void QBTPluginManagerWindowController::editPluginAction()
{
    if (const QBTScriptedPluginPtr plugin = selectedPlugin()) {
        // Does nothing when no editor is available.
        if (QBTPluginScriptEditorWindowController* editor = m_environment.sourceEditor())
            editor->inspectPlugin(plugin);
    }
}

void QBTPluginManagerWindowController::showPluginsFolderAction()
{
    // An empty path is passed on when there is no registry.
    ZWPrompter::current()->revealInFileViewer(m_registry ? m_registry->defaultAppSupportDir() : QString());
}

bool QBTPluginManagerWindowController::deleteCachesInPluginBundle(const QString& bundlePath)
{
    const QString executables = bundlePath + QStringLiteral("/Contents/Executables");
    const QString nodeUtils = executables + QStringLiteral("/NodeUtils");
    const QFileInfo nodeUtilsInfo(nodeUtils);
    // Example: Bundle.plugin/Contents/Executables/NodeUtils as a link loses only the link and
    // still counts as found.
    if (nodeUtilsInfo.isSymLink()) {
        // A linked folder is not the bundle's own: the link goes, what it points at stays.
        pluginmanager_impl::removeCacheEntry(nodeUtils);
        return true;
    }
    if (!nodeUtilsInfo.isDir())
        return false;
    // Only inside the bundle: a linked "Contents" or "Executables" leads elsewhere.
    const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
    const QString resolved = QFileInfo(nodeUtils).canonicalFilePath();
    if (bundle.isEmpty() || !resolved.startsWith(bundle + QLatin1Char('/'))) {
        ZWLog(QStringLiteral("** plugin caches: '%@' leads out of its bundle, left alone"), nodeUtils);
        return false;
    }
    pluginmanager_impl::removeCacheEntry(nodeUtils + QStringLiteral("/node_modules"));
    pluginmanager_impl::removeCacheEntry(nodeUtils + QStringLiteral("/package-lock.json"));
    return true;
}

void QBTPluginManagerWindowController::deletePluginCachesAction()
{
    qint64 count = 0;
    const QString root = m_registry ? m_registry->defaultAppSupportDir() : QString();
    if (!root.isEmpty()) {
        // Scans <root>/<kind>/<name>.plugin two levels down, with a case-insensitive suffix. Each
        // bundle counts when it has a NodeUtils folder, whether or not anything inside was
        // removed.
        const QFileInfoList kinds = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& kind : kinds) {
            const QFileInfoList entries = QDir(kind.absoluteFilePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& entry : entries) {
                if (entry.suffix().toLower() == QLatin1String("plugin") && entry.isDir()
                    && deleteCachesInPluginBundle(entry.absoluteFilePath()))
                    ++count;
            }
        }
    }
    const QString detail = count >= 1
        ? QStringLiteral("%1 plugin(s) were found that can cache data.").arg(count)
        : QStringLiteral("No plugins were found that can cache data, so this action didn't have any effect.");
    // The alert appears on every run, including with no registry or an empty folder, when count
    // stays 0.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Warning, QStringLiteral("Task complete.\n\n") + detail, QString(), {QStringLiteral("Ok")},
                                    m_window);
}

// --- drops

QBTScriptedPluginPtr QBTPluginManagerWindowController::pluginFromURL(const QUrl& url, ZWError* error)
{
    // A non-local URL gives an empty path, so it returns null with no error, just like a plain
    // file.
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return nullptr;
    const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(url);
    if (plugin) {
        const QString type = plugin->pluginTypeId();
        // Any other type, or a folder that yields no plug-in, sets the error.
        if (type.startsWith(QStringLiteral("com.tavrin.zavira")) || type.startsWith(QStringLiteral("exchange.spx.plugin")))
            return plugin;
    }
    ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginNoDestinationError, QStringLiteral("Plugin's internal type is not supported."));
    return nullptr;
}

bool QBTPluginManagerWindowController::backgroundViewDidReceiveDropOfURLs(const QList<QUrl>& urls)
{
    if (m_window && m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
    }
    ZWPrompter& prompter = *ZWPrompter::current();
    const QStringList ok{QStringLiteral("Ok")};
    QList<QBTScriptedPluginPtr> toInstall;
    QStringList unrecognised; // in the order met, each once
    qint64 failures = 0;
    QString updatedNames;
    QHash<QString, ZWObjectPtr> replaced;
    ZWError error;

    // Example drop: new a.plugin, b.txt and an installed c.plugin. b.txt is not a folder, so
    // failures is 1 and "txt" is listed. a and c are installed, the updated alert names c, then
    // the unrecognised alert follows and the result is false.
    for (const QUrl& url : urls) {
        const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
        // A zip anywhere aborts the whole drop, so nothing is installed, even bundles met before
        // it.
        if (extension == QLatin1String("zip")) {
            prompter.runAlert(ZWAlertStyle::Informational, QStringLiteral("The file appears to be a Zip compressed archive. Please decompress it first."),
                              QStringLiteral("To decompress the file, double-click on it in Finder. Then try again with the plugin file that was decompressed."),
                              ok, m_window);
            return false;
        }
        if (const QBTScriptedPluginPtr plugin = pluginFromURL(url, &error)) {
            if (const ZWObjectPtr installed = m_registry->pluginWithPackageIdentifier(plugin->packageIdentifier())) {
                updatedNames += plugin->pluginName() + QLatin1Char('\n');
                // The old object is kept so that its replacement can be announced with the old
                // object as sender.
                replaced.insert(plugin->packageIdentifier(), installed);
            }
            toInstall << plugin;
            continue;
        }
        ++failures;
        // A folder of unsupported type sets the error and stops the scan; the URLs after it are
        // not looked at.
        if (!error.isNull())
            break;
        if (!unrecognised.contains(extension))
            unrecognised << extension;
    }

    qint64 installedCount = 0;
    if (!toInstall.isEmpty()) {
        ZWError installError;
        const auto installed = m_registry->installPluginsIntoAppSupportDir(toInstall, &installError);
        // An install error replaces any scan error. Plug-ins the registry reports as installed are
        // still announced below.
        if (!installError.isNull())
            error = installError;
        if (installed) {
            installedCount = installed->size();
            for (const QBTScriptedPluginPtr& plugin : *installed) {
                if (const ZWObjectPtr old = replaced.value(plugin->packageIdentifier()))
                    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(old),
                                                               {{QStringLiteral("replacedWithPlugin"), ZWVariant(plugin)}});
            }
        }
    }

    // On any error a single alert is shown and the result is false, even if some plug-ins were
    // installed.
    if (!error.isNull()) {
        prompter.runAlert(ZWAlertStyle::Warning, QStringLiteral("Plugin could not be installed."),
                          QStringLiteral("An error occurred while copying the plugin file. Are you sure you entered your password correctly?\n\n"
                                         "Please try again. If the problem persists, we'd be glad to help you fix it, so email us at: %1\n\n"
                                         "(Error description: %2)\n")
                              .arg(supportAddress(), error.description),
                          ok, m_window);
        return false;
    }
    if (!updatedNames.isEmpty()) {
        prompter.runAlert(ZWAlertStyle::Informational, QStringLiteral("Some plugins were already installed and have been updated to the new version(s)."),
                          QStringLiteral("Updated plugins are:\n\n%1").arg(updatedNames), ok, m_window);
    }
    if (!unrecognised.isEmpty()) {
        prompter.runAlert(ZWAlertStyle::Informational,
                          QStringLiteral("Some plugins could not be installed because the files are not of the expected type."),
                          QStringLiteral("%1 plugin(s) were not copied.\n\nThe following types of files could not be recognized as plugins:\n\n%2\n")
                              .arg(failures)
                              .arg(unrecognised.join(QStringLiteral(", "))),
                          ok, m_window);
        return false;
    }
    // Nothing installed, such as an empty drop, returns false with no alert.
    if (installedCount == 0)
        return false;
    prompter.runAlert(ZWAlertStyle::Informational, QStringLiteral("Install complete."), pluginmanager_impl::kInstallOverview, ok, m_window);
    // A sender-less notification, which this controller's own observation answers with
    // pluginsWereUpdated.
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification);
    return true;
}

// --- updates

QStringList QBTPluginManagerWindowController::findPluginsWithUpdates() const
{
    QStringList found;
    // Assumes a registry; m_registry is dereferenced for each entry.
    for (const QVariant& value : m_serverPluginStatus) {
        const QVariantMap entry = value.toMap();
        const QString packageId = entry.value(pluginmanager_impl::kPackageIdKey).toString();
        const auto plugin = std::dynamic_pointer_cast<QBTPlugin>(m_registry->pluginWithPackageIdentifier(packageId));
        const QString infoPath = plugin && plugin->bundle() ? plugin->bundle()->bundlePath() + QStringLiteral("/Contents/Info.plist") : QString();
        const QVariantMap info = infoPath.isEmpty() ? QVariantMap() : ZWPropertyList::propertyListFromFile(infoPath).toMap();
        // Entries with no installed bundle or no readable Info.plist are logged and skipped.
        if (info.isEmpty()) {
            ZWLog(QStringLiteral("** plugin status: no installed plugin info for '%@', skipped"), packageId);
            continue;
        }
        const qint64 installed = pluginmanager_impl::versionNumber(info.value(QStringLiteral("CFBundleVersion")));
        // Example: installed "3" against server "4" is listed; "3" against "3.9" compares 3 with 3
        // and is not.
        if (installed < pluginmanager_impl::versionNumber(entry.value(pluginmanager_impl::kVersionKey)))
            found << packageId;
    }
    return found;
}

void QBTPluginManagerWindowController::takePluginStatusFromServer(const QVariantList& entries)
{
    m_serverPluginStatus = entries;
    const QStringList found = findPluginsWithUpdates();
    if (!found.isEmpty()) {
        const QString count = found.size() == 1 ? QStringLiteral("One plugin has an update")
                                                : QStringLiteral("%1 plugins have updates").arg(found.size());
        const int answer = ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational, QStringLiteral("Updates are available for installed plugins."),
            QStringLiteral("\n%1 ready to be downloaded.\n\nPlease go the Plugin Manager to install the updates. (You can also access Plugin "
                           "Manager later from the Plugins menu.)\n\n")
                .arg(count),
            {QStringLiteral("Ok, Thanks"), QStringLiteral("Open Plugin Manager Now")});
        // 0 is the first button, "Ok, Thanks"; any other answer opens the window.
        if (answer != 0)
            showWindow();
    }
    // The ids are stored after the alert, so a window built by showWindow first shows no update
    // rows; the reload below adds them.
    m_pluginIdsWithUpdates = found;
    if (m_model)
        m_model->reload();
}

void QBTPluginManagerWindowController::updatePluginAction()
{
    if (const QBTScriptedPluginPtr plugin = selectedPlugin())
        runUpdateForPlugin(plugin);
}

void QBTPluginManagerWindowController::runUpdateForPlugin(const QBTScriptedPluginPtr& plugin)
{
    QVariantMap entry;
    for (const QVariant& value : std::as_const(m_serverPluginStatus)) {
        if (value.toMap().value(pluginmanager_impl::kPackageIdKey).toString() == plugin->packageIdentifier()) {
            entry = value.toMap();
            break;
        }
    }
    // Nothing starts without a status entry for the package, while another update dialog is open,
    // or without a store.
    QBTStoreWindowController* storeController = entry.isEmpty() || m_updateWindow ? nullptr : store();
    if (!storeController)
        return;
    m_updateWindow = std::make_unique<QBTPluginUpdateDialogWindowController>(window());
    m_updateWindow->beginModalSessionWithName(nameOfPlugin(plugin));
    // The QPointer lets the download callback return quietly if the controller was destroyed
    // meanwhile.
    QPointer<QBTPluginManagerWindowController> self(this);
    storeController->downloadUpdateForPluginWithInfo(entry, [self](const std::optional<ZWError>&, int, const QString&) {
        if (!self)
            return;
        // The outcome arguments are ignored. Ids are recomputed from the stored server status and
        // the bundles' Info.plist files, so a bundle now at the server's version stops offering an
        // update. The model exists because window() built it before the download.
        self->m_pluginIdsWithUpdates = self->findPluginsWithUpdates();
        self->m_names.clear();
        self->m_model->reload();
        if (self->m_updateWindow) {
            self->m_updateWindow->endModalSession();
            self->m_updateWindow.reset();
        }
    });
}

QString QBTPluginManagerWindowController::supportAddress() const
{
    // Goes through the environment, so tests can inject the address; the default is empty without
    // an application.
    return m_environment.supportEmailAddress();
}

QBTStoreWindowController* QBTPluginManagerWindowController::store() const
{
    // Goes through the environment, so tests can inject the store; the default is the shared store
    // controller.
    return m_environment.store();
}
