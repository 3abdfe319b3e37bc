/*
 * Drives the plug-in source editor window: a tree of the inspected bundle's files on the left, and
 * a code editor with command buttons on the right. A row chosen in the tree goes through
 * outlineSelectionDidChange, which asks about unsaved edits, then to openFile, which reads the
 * file confined to the bundle and loads it. m_textInEditing holds the last loaded or saved text,
 * so unsaved changes are found by comparing it with the editor's value. Saving writes into a
 * temporary copy of the bundle and loads that copy; a copy that loads replaces the installed
 * plug-in through the registry, and a copy that fails may still be forced over the bundle.
 * m_restoringSelection mutes selection handling while code rebuilds or reselects the tree.
 */
#include "QBTPluginScriptEditorWindowController.h"

#include "QBTApplication.h"
#include "QBTCleanStringForID.h"
#include "QBTCodeEditorView.h"
#include "QBTCreatePluginDialog.h"
#include "QBTPluginBundleCopy.h"
#include "QBTPluginContentsTree.h"
#include "QBTPluginController.h"
#include "ZWBundle.h"
#include "ZWJSTrace.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// File rows keep their bundle-relative path under this role; folder rows keep none, so they read
// as an empty path.
constexpr int kRelativePathRole = Qt::UserRole;

// The bundle-relative script that inspectPlugin opens on its own when it exists as a regular file.
const QString kMainScript = QStringLiteral("Contents/Executables/Main.js");

// Returns the index of the chosen button in `buttons`, where 0 is the first.
int alert(const QString& message, const QString& informative = {}, const QStringList& buttons = {QStringLiteral("Ok")})
{
    return ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, message, informative, buttons);
}

// The text of a file below the bundle as strict UTF-8; none when it cannot be read (a link leading
// out, a special file, too large, not UTF-8).
std::optional<QString> readBundleText(const QString& bundlePath, const QString& relativePath)
{
    // The read is relative to the bundle and capped at the plug-in script size limit; any refusal
    // yields none here.
    const std::optional<QByteArray> data = ZWReadConfinedFile(bundlePath, relativePath, QBTScriptedPlugin::kMaximumScriptSize);
    if (!data)
        return std::nullopt;
    // The whole buffer is decoded in one call, and any invalid byte sets hasError, so partly
    // decoded text is never returned.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Builds rows recursively: with a null parent the rows go at the top level of the tree, otherwise
// under parent. Folders recurse into their files, and only file rows carry a path.
void addItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<QBTPluginContentsItem>& items)
{
    for (const QBTPluginContentsItem& entry : items) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, entry.name);
        if (entry.isFolder) {
            // Folders are header rows.
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            addItems(item, tree, entry.files);
        } else {
            item->setData(0, kRelativePathRole, entry.relativePath);
        }
    }
}

// Depth-first search that checks the row itself before its children and returns the first match.
QTreeWidgetItem* findItem(QTreeWidgetItem* item, const QString& relativePath)
{
    if (item->data(0, kRelativePathRole).toString() == relativePath)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = findItem(item->child(i), relativePath))
            return found;
    }
    return nullptr;
}

} // namespace

// The whole window is built here; the registry is used but not owned.
QBTPluginScriptEditorWindowController::QBTPluginScriptEditorWindowController(QBTPluginController* registry, QObject* parent)
    : QObject(parent), m_registry(registry)
{
    buildWindow();
}

// Window and dialog have no QObject parent, so they are deleted here. Both are QPointers, so one
// destroyed elsewhere reads as null and the delete does nothing.
QBTPluginScriptEditorWindowController::~QBTPluginScriptEditorWindowController()
{
    delete m_createDialog;
    delete m_window;
}

namespace pluginscripteditor_impl {
// As a QPointer, the stored editor reads as null once destroyed, which lets sharedController make
// a new one.
QPointer<QBTPluginScriptEditorWindowController>& sharedEditor()
{
    static QPointer<QBTPluginScriptEditorWindowController> shared;
    return shared;
}
} // namespace pluginscripteditor_impl

QBTPluginScriptEditorWindowController* QBTPluginScriptEditorWindowController::sharedController()
{
    QPointer<QBTPluginScriptEditorWindowController>& shared = pluginscripteditor_impl::sharedEditor();
    // Parented to the application object, so it is destroyed with it.
    if (!shared)
        shared = new QBTPluginScriptEditorWindowController(QBTPluginController::sharedController(), QCoreApplication::instance());
    return shared;
}

QBTPluginScriptEditorWindowController* QBTPluginScriptEditorWindowController::existingSharedController()
{
    return pluginscripteditor_impl::sharedEditor();
}

void QBTPluginScriptEditorWindowController::buildWindow()
{
    // A parentless top-level window owned by this controller and deleted in its destructor.
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("PluginScriptEditor"));
    m_window->setWindowTitle(QStringLiteral("Plugin Editor"));
    m_window->resize(900, 600);

    m_contentsOutline = new QTreeWidget;
    m_contentsOutline->setHeaderHidden(true);
    m_contentsOutline->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_contentsOutline, &QTreeWidget::itemSelectionChanged, this, [this] { outlineSelectionDidChange(); });

    m_contentsTitle = new QLabel;
    QFont titleFont = m_contentsTitle->font();
    titleFont.setBold(true);
    m_contentsTitle->setFont(titleFont);
    m_editor = new QBTCodeEditorView;

    auto* buttons = new QHBoxLayout;
    // Title and command pairs. buttonTitled finds buttons by these exact titles, so a renamed
    // title changes those lookups.
    const QList<std::pair<QString, void (QBTPluginScriptEditorWindowController::*)()>> commands{
        {QStringLiteral("Save"), &QBTPluginScriptEditorWindowController::saveEditedPluginAction},
        {QStringLiteral("Verify"), &QBTPluginScriptEditorWindowController::verifyPluginAction},
        {QStringLiteral("Reload from Disk"), &QBTPluginScriptEditorWindowController::reloadFromDiskAction},
        {QStringLiteral("Open in Folder"), &QBTPluginScriptEditorWindowController::openInFinderAction},
        {QStringLiteral("Add File"), &QBTPluginScriptEditorWindowController::addFileAction},
        {QStringLiteral("Submit to Plugin Store"), &QBTPluginScriptEditorWindowController::submitToPluginStoreAction},
    };
    for (const auto& [title, command] : commands) {
        auto* button = new QPushButton(title);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, command);
        buttons->addWidget(button);
        m_buttons.append(button);
    }
    buttons->addStretch(1);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_contentsTitle);
    rightLayout->addWidget(m_editor, 1);
    rightLayout->addLayout(buttons);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_contentsOutline);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // Starting widths of tree and editor side, summing to the window's 900.
    splitter->setSizes({220, 680});
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(splitter);
}

// Linear search by exact button text; null when no button matches.
QPushButton* QBTPluginScriptEditorWindowController::buttonTitled(const QString& title) const
{
    for (QPushButton* button : m_buttons) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Empty when no plug-in is inspected or it has no bundle.
QString QBTPluginScriptEditorWindowController::bundlePath() const
{
    if (!m_inspectedPlugin || !m_inspectedPlugin->bundle())
        return {};
    return m_inspectedPlugin->bundle()->bundlePath();
}

// --- names

QString QBTPluginScriptEditorWindowController::sanitizeNameForSourceCode(const QString& name)
{
    // A null name is logged and gives null. An empty, non-null name passes the loop and gives null
    // at the isEmpty check.
    if (name.isNull()) {
        ZWLog(QStringLiteral("** no name to sanitize"));
        return {};
    }
    QString text = name;
    // Each pass removes the first blank and upper-cases the next character when at least two
    // characters follow. For example "my cool plugin" becomes "myCool plugin", then
    // "myCoolPlugin". "a b" becomes "ab", because "b" alone is too short. "a  b" becomes "a b"
    // (the upper-cased blank stays a blank), then "ab".
    for (;;) {
        const qsizetype gap = text.indexOf(QRegularExpression(QStringLiteral("[ \t]")));
        if (gap < 0)
            break;
        QString rest = text.mid(gap + 1);
        if (rest.size() >= 2)
            rest[0] = rest[0].toUpper();
        text = text.left(gap) + rest;
    }
    if (text.isEmpty())
        return {};
    return QBTCleanStringForID(text, QStringLiteral(""));
}

QString QBTPluginScriptEditorWindowController::packageIdForName(const QString& displayName, const QString& pattern)
{
    // Trimming first means outer blanks cause no capitalisation. For example " my plugin " with
    // pattern "plugins.{NAME}" gives "plugins.myPlugin", and every "{NAME}" in the pattern is
    // replaced.
    const QString sanitized = sanitizeNameForSourceCode(displayName.trimmed());
    if (sanitized.isEmpty())
        return QStringLiteral("");
    QString identifier = pattern.trimmed();
    identifier.replace(QStringLiteral("{NAME}"), sanitized);
    return identifier;
}

// --- inspecting

void QBTPluginScriptEditorWindowController::setInspectedPlugin(const QBTScriptedPluginPtr& plugin)
{
    // The old observation is dropped first so the previous plug-in's announcements stop arriving.
    // A null plug-in leaves the editor with no observation and an empty title.
    m_pluginObservation.reset();
    m_inspectedPlugin = plugin;
    m_contentsTitle->setText(QString());
    if (!plugin)
        return;
    // Only announcements posted with this plug-in as their object reach the editor.
    m_pluginObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTPluginsWereUpdatedNotification, ZWObjectRef(plugin),
        [this](const ZWNotification& notification) { pluginsWereUpdated(notification.userInfo()); });
    m_contentsTitle->setText(QStringLiteral("Editing plugin \"%1\"").arg(plugin->displayName()));
}

void QBTPluginScriptEditorWindowController::inspectPlugin(const QBTScriptedPluginPtr& plugin)
{
    setInspectedPlugin(plugin);
    loadFileTree();
    m_window->show();
    m_window->raise();
    m_contentsOutline->expandAll();
    // Main.js is opened only when it is a regular file, and its row is selected only when it
    // opened; the tree is expanded before that so the row is visible.
    if (plugin && QFileInfo(bundlePath() + QLatin1Char('/') + kMainScript).isFile() && openFile(kMainScript))
        selectRowOfFileInEditing();
}

void QBTPluginScriptEditorWindowController::pluginsWereUpdated(const QVariantMap& userInfo)
{
    // saveEditedPluginAction marks its own announcement with itself as "sender"; by then the
    // editor already shows the replacement.
    if (userInfo.value(QStringLiteral("sender")).value<QObject*>() == this)
        return;
    const auto replacement = std::dynamic_pointer_cast<QBTScriptedPlugin>(
        ZWObjectFromVariant(userInfo.value(QStringLiteral("replacedWithPlugin"))));
    // Switches only when a replacement is named and a plug-in is still being inspected.
    if (replacement && m_inspectedPlugin)
        inspectPlugin(replacement);
}

void QBTPluginScriptEditorWindowController::loadFileTree()
{
    // clear() and the rebuild change the selection, and the flag keeps those changes from opening
    // files. The earlier value is restored rather than false, so a caller that already set the
    // flag keeps it set.
    const bool restoring = std::exchange(m_restoringSelection, true);
    m_contentsOutline->clear();
    if (m_inspectedPlugin)
        addItems(nullptr, m_contentsOutline, QBTPluginContentsTree::read(bundlePath()));
    m_restoringSelection = restoring;
}

QTreeWidgetItem* QBTPluginScriptEditorWindowController::itemForRelativePath(const QString& relativePath) const
{
    for (int i = 0; i < m_contentsOutline->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = findItem(m_contentsOutline->topLevelItem(i), relativePath))
            return found;
    }
    return nullptr;
}

void QBTPluginScriptEditorWindowController::selectRowOfFileInEditing()
{
    // Same guard as loadFileTree. When the open file has no row, the tree ends with nothing
    // selected.
    const bool restoring = std::exchange(m_restoringSelection, true);
    m_contentsOutline->clearSelection();
    if (QTreeWidgetItem* item = itemForRelativePath(m_relativeInEditing)) {
        item->setSelected(true);
        m_contentsOutline->setCurrentItem(item);
    }
    m_restoringSelection = restoring;
}

// --- files

bool QBTPluginScriptEditorWindowController::openFile(const QString& relativePath)
{
    // Files whose extension has no editor mode are refused without reading them. A refusal returns
    // false and leaves the previous file open.
    const QString mode = QBTCodeEditorView::modeForExtension(QFileInfo(relativePath).suffix());
    if (mode.isEmpty() || !m_inspectedPlugin)
        return false;
    const std::optional<QString> text = readBundleText(bundlePath(), relativePath);
    if (!text)
        return false;
    // Editor and paths change only after a successful read, so a failed open never leaves them
    // half-updated.
    m_editor->loadMode(mode);
    setEditorContent(*text);
    m_relativeInEditing = relativePath;
    m_pathInEditing = bundlePath() + QLatin1Char('/') + relativePath;
    return true;
}

void QBTPluginScriptEditorWindowController::setEditorContent(const QString& text)
{
    // The baseline keeps the text as given, while the editor is given "" for a null text; QString
    // compares null and empty as equal, so they still match.
    m_textInEditing = text;
    m_editor->setValue(text.isNull() ? QStringLiteral("") : text);
}

QBTPluginScriptEditorWindowController::PromptAnswer QBTPluginScriptEditorWindowController::promptForUnsavedChanges()
{
    // Goes on without asking when no file is open or the editor still matches the baseline.
    if (m_pathInEditing.isEmpty() || m_editor->getValue() == m_textInEditing)
        return PromptAnswer::GoOn;
    const int answer = alert(QStringLiteral("You have unsaved changes. Save the changes first?"),
                             QStringLiteral("File is: %1").arg(QFileInfo(m_pathInEditing).fileName()),
                             {QStringLiteral("Save Changes"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")});
    // Button indices are 0 for Save Changes, 1 for Don't Save and 2 for Cancel. Don't Save goes
    // on, and the edits are lost once another file loads.
    if (answer == 2)
        return PromptAnswer::Cancelled;
    if (answer == 0)
        saveEditedPluginAction();
    return PromptAnswer::GoOn;
}

void QBTPluginScriptEditorWindowController::outlineSelectionDidChange()
{
    // Skips selection changes made by code rather than by the user.
    if (m_restoringSelection)
        return;
    const QList<QTreeWidgetItem*> selected = m_contentsOutline->selectedItems();
    if (selected.size() != 1)
        return;
    const QString relativePath = selected.first()->data(0, kRelativePathRole).toString();
    // Folder rows have an empty path and are ignored, as is choosing the file already open.
    if (relativePath.isEmpty() || relativePath == m_relativeInEditing)
        return;
    if (promptForUnsavedChanges() == PromptAnswer::Cancelled) {
        // The selection is put back on the open file so tree and editor agree.
        selectRowOfFileInEditing();
        return;
    }
    openFile(relativePath);
}

// --- saving

void QBTPluginScriptEditorWindowController::saveEditedPluginAction()
{
    // Does nothing when no file is open or the text is unchanged.
    if (!m_inspectedPlugin || m_pathInEditing.isEmpty())
        return;
    const QString text = m_editor->getValue();
    if (text == m_textInEditing)
        return;
    // The baseline to put back if the save is abandoned.
    const QString savedText = m_textInEditing;
    // Fetched once so the trace handler and every later error go to the same prompter.
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();

    // The changed bundle is tried in a copy of its own first.
    ZWError error;
    const QString bundle = bundlePath();
    const QString bundleName = QFileInfo(bundle).fileName();
    // The temporary folder and the bundle copy in it go away when `scratch` leaves scope at the
    // end of this method.
    const std::unique_ptr<QTemporaryDir> scratch = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("plugin-save"), &error);
    if (!scratch || !QBTPluginBundleCopy::copyBundle(bundle, scratch->path(), bundleName, &error)) {
        prompter->presentError(error);
        return;
    }
    const QString copy = scratch->path() + QLatin1Char('/') + bundleName;
    // Compares the open file's full path with the bundle path as it is now.
    if (m_relativeInEditing.isEmpty() || !m_pathInEditing.startsWith(bundle + QLatin1Char('/'))) {
        alert(QStringLiteral("File cannot be saved because it doesn't seem to be within the plugin bundle."),
              QStringLiteral("File path:\n%1").arg(m_pathInEditing));
        return;
    }
    // Resolves the relative path inside the copy; an empty result means the path was refused, with
    // the reason in `error`.
    const QString target = ZWConfinePath(copy, m_relativeInEditing, &error);
    if (target.isEmpty()) {
        prompter->presentError(error);
        return;
    }
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and commit() moves it into place, so a failed write
    // leaves the copy's file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        prompter->presentError(ZWError(kZWFoundationErrorDomain, 0,
                                       QStringLiteral("The file \"%1\" could not be saved: %2").arg(QFileInfo(target).fileName(), file.errorString())));
        return;
    }
    // Taken as saved from here on; the paths below that leave the bundle unchanged put savedText
    // back.
    m_textInEditing = text;

    // Script errors met while the copy loads are shown to the user.
    const ZWNotificationToken traces = ZWNotificationCenter::defaultCenter().observe(
        kZWPatchJSTraceNotification, {}, [prompter](const ZWNotification& notification) {
            const QVariantMap info = notification.userInfo();
            if (!info.value(kZWPatchTraceIsErrorKey).toBool())
                return;
            QString message = info.value(QStringLiteral("error")).toString();
            if (message.isEmpty())
                message = info.value(kZWPatchTraceStringKey).toString();
            ZWMainQueue::async([prompter, message] { prompter->presentError(ZWError(kZWPatchErrorDomain, 0, message)); });
        });

    QBTScriptedPluginPtr loaded;
    // A thrown exception is logged and handled like a copy that did not load.
    try {
        loaded = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(copy));
    } catch (const std::exception& exception) {
        ZWLog(QStringLiteral("** could not load plugin at %@: %@"), copy, QString::fromUtf8(exception.what()));
    }

    if (loaded) {
        // The old plug-in is kept so the announcement is posted with it as object, reaching
        // everyone who observed it.
        const QBTScriptedPluginPtr old = m_inspectedPlugin;
        m_registry->removePlugin(old);
        const auto installed = m_registry->installPluginsIntoAppSupportDir({loaded}, &error);
        // The last installed plug-in is taken as the new one. When none is installed, the error is
        // shown, the editor is cleared, and the announcement carries no info.
        const QBTScriptedPluginPtr fresh = installed && !installed->isEmpty() ? installed->last() : nullptr;
        if (!fresh)
            prompter->presentError(error);
        // Rebuilds the tree, and reopens Main.js when the new bundle has one, whichever file was
        // being edited.
        inspectPlugin(fresh);
        QVariantMap info;
        if (fresh) {
            info.insert(QStringLiteral("replacedWithPlugin"), ZWVariant(fresh));
            info.insert(QStringLiteral("sender"), QVariant::fromValue<QObject*>(this));
        }
        ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(old), info);
        return;
    }

    ZWError parseError;
    // Parsed only to get a reason, shown as informative text when the parse failed with an error.
    const bool parsed = QBTScriptedPlugin::parseMainScriptForPluginAtURL(QUrl::fromLocalFile(copy), &parseError).has_value();
    const int answer = alert(QStringLiteral("The changes you made contain errors. The plugin cannot be loaded. If you proceed "
                                            "with saving, the plugin will be unavailable for sue until the errors are fixed.\n\n"
                                            "Are you sure you want to save it?"),
                             parsed || parseError.isNull() ? QString() : parseError.description + QLatin1Char('\n'),
                             {QStringLiteral("Save Anyway"), QStringLiteral("Cancel")});
    // Any answer but "Save Anyway" (index 0) abandons the save.
    if (answer != 0) {
        // Nothing was written into the bundle, so the change stays unsaved.
        m_textInEditing = savedText;
        return;
    }
    // The copy takes the installed bundle's place in one step; a failed copy leaves the bundle as it was.
    if (!QBTPluginBundleCopy::copyBundle(copy, QFileInfo(bundle).absolutePath(), bundleName, &error)) {
        m_textInEditing = savedText;
        prompter->presentError(error);
    }
}

// --- other commands

void QBTPluginScriptEditorWindowController::verifyPluginAction()
{
    // Unsaved changes are settled even though only a notice follows; Cancel ends the command.
    if (promptForUnsavedChanges() == PromptAnswer::Cancelled)
        return;
    alert(QStringLiteral("Sorry, verification is not yet implemented for this plugin type."));
}

void QBTPluginScriptEditorWindowController::reloadFromDiskAction()
{
    if (promptForUnsavedChanges() == PromptAnswer::Cancelled)
        return;
    // The tree is rebuilt even when no file is open.
    loadFileTree();
    m_contentsOutline->expandAll();
    // With no file open, the command stops here without reloading the plug-in through the
    // registry.
    if (m_pathInEditing.isEmpty() || !m_inspectedPlugin)
        return;
    const QString relativePath = m_relativeInEditing;
    // When the file can no longer be read, the editor keeps its current text.
    if (const std::optional<QString> text = readBundleText(bundlePath(), relativePath))
        setEditorContent(*text);
    selectRowOfFileInEditing();
    // The registry's own announcement is not for this editor: it takes the answer itself.
    m_pluginObservation.reset();
    // The registry gives the reloaded plug-in or none, and setInspectedPlugin then observes the
    // new one.
    const QBTScriptedPluginPtr fresh = m_registry->reloadPlugin(m_inspectedPlugin);
    setInspectedPlugin(fresh);
    // With no plug-in, the paths are cleared so later saves and prompts find no open file; the
    // editor's text stays.
    if (!fresh) {
        m_pathInEditing.clear();
        m_relativeInEditing.clear();
    }
}

void QBTPluginScriptEditorWindowController::openInFinderAction()
{
    // Reveals the bundle's "Contents" folder, the part shown in the tree.
    if (m_inspectedPlugin)
        ZWPrompter::current()->revealInFileViewer(bundlePath() + QStringLiteral("/Contents"));
}

void QBTPluginScriptEditorWindowController::addFileAction()
{
    alert(QStringLiteral("Sorry, you can't yet add files to a plugin in this editor.\n\nHowever you can add files manually.\n\n"
                         "Click on \"Open in Finder\", add new files or folder into the plugin, then click \"Reload from Disk\".\n"));
}

void QBTPluginScriptEditorWindowController::submitToPluginStoreAction()
{
    QBTApplication* application = QBTApplication::shared();
    // With no shared application, the address is left empty.
    alert(QStringLiteral("Thanks for your interest in the Plinthwork Plugin Store!\n\nSorry, but automatic submission isn't quite "
                         "done yet...\n\nFor now, please send us an email at %1, and we'll be happy to help get your plugin on "
                         "the store.\n")
              .arg(application ? application->supportEmailAddress() : QString()));
}

// --- creating

QBTCreatePluginDialog* QBTPluginScriptEditorWindowController::createPluginDialog() const { return m_createDialog; }

void QBTPluginScriptEditorWindowController::runCreatePluginDialogWithCompletionHandler(CreateCompletion handler)
{
    // The dialog is made once, without a parent (the destructor deletes it), so its connection is
    // made only once.
    if (!m_createDialog) {
        m_createDialog = new QBTCreatePluginDialog(m_registry);
        connect(m_createDialog, &QBTCreatePluginDialog::finishedWithPlugin, this, [this](const QBTScriptedPluginPtr& plugin) {
            m_createDialog->hide();
            // The stored handler is taken out before it runs, so it runs once per dialog run, and
            // a handler that starts a new run does not lose its new handler.
            CreateCompletion completion = std::exchange(m_createCompletion, {});
            if (completion)
                completion(plugin);
            // Announced without object or info, and only when a plug-in was made.
            if (plugin)
                ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification);
        });
    }
    // A new run replaces any pending handler, which then never runs.
    m_createCompletion = std::move(handler);
    m_createDialog->prepare();
    m_createDialog->open();
}
