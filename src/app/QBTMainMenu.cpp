/*
 * Builds one shared set of QActions, keyed in m_actions by selector (or selector plus tag), and
 * per-menu key lists in which an empty key marks a separator. addMenuBarTo gives each window its
 * own bar and menus over those same actions. Opening a menu validates its items from the user
 * defaults and the active project. Each item made by addAction or addTaggedToggle validates again
 * before it runs perform, which dispatches on the selector string. perform routes text-field edits
 * to the focused field, project commands to the active project's window controller and application
 * commands to local methods. One instance at a time can be registered through install and read
 * back through installed.
 */
#include "QBTMainMenu.h"

#include "QBTAppDelegate.h"
#include "QBTAppPatch.h"
#include "QBTApplication.h"
#include "QBTDocument.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTPluginServices.h"
#include "QBTProjectNotifications.h"
#include "QBTShellWindows.h"
#include "ZWNotificationCenter.h"
#include "QBTDevicePreviewViewControllerDelegate.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindowController.h"
#include "QBTScriptCommandLineWindowController.h"
#include "QBTSheetEditorWindowController.h"
#include "ZWLog.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

namespace {

// Set by install(). The destructor clears it only while it still points at the instance being
// destroyed.
QBTMainMenu* g_installed = nullptr;

// Shared by projectPackageForPath and the open panel's allowed types. The suffix is compared
// case-insensitively there.
const QString kPackageExtension = QStringLiteral("plinth");
const QString kPackageArchiveName = QStringLiteral("Patch.zwnsx");

// The text field that has the focus, which keeps its own edit commands.
QWidget* focusedTextField()
{
    // Only these four widget kinds count. Any other focus, or none, yields null, so perform goes
    // on to its own handling of the selector.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(focus))
        return spinBox;
    return nullptr;
}

// The text field's own slot for an edit command; empty when it has none.
QByteArray textFieldSlot(const QString& selector)
{
    // Keys are menu selectors and values are slot names that perform invokes by name. "delete:"
    // has no entry because perform sends the field a Delete key press instead.
    static const QHash<QString, QByteArray> fieldSlots = {
        {QStringLiteral("undo:"), "undo"},   {QStringLiteral("redo:"), "redo"},
        {QStringLiteral("cut:"), "cut"},     {QStringLiteral("copy:"), "copy"},
        {QStringLiteral("paste:"), "paste"}, {QStringLiteral("selectAll:"), "selectAll"},
    };
    // An unknown selector gives an empty QByteArray, which perform treats as "not a text-field
    // command".
    return fieldSlots.value(selector);
}

void presentError(const ZWError& error, QObject* window)
{
    // A null error shows nothing, so callers can pass an error that a failing call never filled.
    if (!error.isNull())
        ZWPrompter::current()->presentError(error, window);
}

} // namespace

// Creates every action before any bar exists. Bars made later by addMenuBarTo read the key lists
// built here, so the order of each list is the order of its menu.
QBTMainMenu::QBTMainMenu(QBTDocumentController& documents, QObject* parent)
    : QObject(parent), m_documents(documents), m_createBlockMenu(std::make_unique<QMenu>()),
      m_languageMenu(std::make_unique<QMenu>())
{
    // An empty key stands for a separator in every item list. addMenuBarTo turns it into one.
    const QString separator;
    // addAction returns its selector, so each list holds keys into m_actions rather than the
    // actions themselves.
    m_fileItems = {
        addAction(QStringLiteral("New"), QStringLiteral("newDocument:"), {QKeySequence::New}),
        addAction(QStringLiteral("Open…"), QStringLiteral("openDocument:"), {QKeySequence::Open}),
        separator,
        addAction(QStringLiteral("Close"), QStringLiteral("performClose:"), {QKeySequence(Qt::CTRL | Qt::Key_W)}),
        addAction(QStringLiteral("Save"), QStringLiteral("saveDocument:"), {QKeySequence::Save}),
        addAction(QStringLiteral("Save As…"), QStringLiteral("saveDocumentAs:"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
        addAction(QStringLiteral("Revert to Saved"), QStringLiteral("revertDocumentToSaved:"), {}),
        separator,
        addAction(QStringLiteral("Export…"), QStringLiteral("exportProject:"), {}),
        addAction(QStringLiteral("Create Screenshots"), QStringLiteral("createScreenshots:"), {}),
        addAction(QStringLiteral("Run in iOS Simulator"), QStringLiteral("runInSimulator:"), {QKeySequence(Qt::CTRL | Qt::Key_R)}),
        addAction(QStringLiteral("Open in Xcode"), QStringLiteral("openInXcode:"), {}),
        addAction(QStringLiteral("Open in Android Zavira"), QStringLiteral("openInAndroidZavira:"), {}),
        separator,
        addAction(QStringLiteral("Quit Gorvane Zavira"), QStringLiteral("terminate:"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
    };
    m_editItems = {
        addAction(QStringLiteral("Undo"), QStringLiteral("undo:"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}),
        addAction(QStringLiteral("Redo"), QStringLiteral("redo:"),
                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}),
        separator,
        addAction(QStringLiteral("Cut"), QStringLiteral("cut:"), {QKeySequence::Cut}),
        addAction(QStringLiteral("Copy"), QStringLiteral("copy:"), {QKeySequence::Copy}),
        addAction(QStringLiteral("Paste"), QStringLiteral("paste:"), {QKeySequence::Paste}),
        addAction(QStringLiteral("Delete"), QStringLiteral("delete:"), {}),
        addAction(QStringLiteral("Duplicate"), QStringLiteral("duplicateSelected:"), {QKeySequence(Qt::CTRL | Qt::Key_D)}),
        addAction(QStringLiteral("Select All"), QStringLiteral("selectAll:"), {QKeySequence::SelectAll}),
    };
    // The three show toggles share one selector, as do the two snap toggles. Their keys add the
    // tag, for example "toggleSnapAction:411", so they do not collide in m_actions.
    const QString showFlags = QStringLiteral("toggleVisibleElementsAction:");
    const QString snapFlags = QStringLiteral("toggleSnapAction:");
    m_viewItems = {
        addAction(QStringLiteral("Actual Size"), QStringLiteral("setZoomFactorAction:"), {QKeySequence(Qt::CTRL | Qt::Key_0)}),
        addAction(QStringLiteral("Center Canvas"), QStringLiteral("centerCanvasAction:"), {}),
        separator,
        addTaggedToggle(QStringLiteral("Show Grid"), showFlags, 401),
        addTaggedToggle(QStringLiteral("Show Screen Guides"), showFlags, 402),
        addTaggedToggle(QStringLiteral("Show Triggered Elements"), showFlags, 403),
        separator,
        addTaggedToggle(QStringLiteral("Snap to Grid"), snapFlags, 411),
        addTaggedToggle(QStringLiteral("Snap to Guides"), snapFlags, 412),
        separator,
        addAction(QStringLiteral("Device Previews"), QStringLiteral("toggleDevicePreviews:"), {}),
        addAction(QStringLiteral("Canvas in Separate Window"), QStringLiteral("toggleCanvasWindowSeparatedAction:"), {}),
    };
    // Checked while the device previews show and while the canvas is detached (validation).
    m_actions.value(QStringLiteral("toggleDevicePreviews:"))->setCheckable(true);
    m_actions.value(QStringLiteral("toggleCanvasWindowSeparatedAction:"))->setCheckable(true);

    // This item has no selector data and no triggered connection; it only opens its submenu. Its
    // key matches its m_actions entry, so validateMenu validates it. With no project, its empty
    // selector is not in the fixed list and its key is not a help or plugin item, so it shows
    // disabled.
    auto* createBlock = new QAction(QStringLiteral("Create Block"), this);
    createBlock->setMenu(m_createBlockMenu.get());
    createBlock->setProperty("menuKey", QStringLiteral("createBlockItem"));
    m_actions.insert(QStringLiteral("createBlockItem"), createBlock);
    // A submenu's title is its item's text here, so the menu keeps the item's title "Create Block".
    m_designItems = {
        QStringLiteral("createBlockItem"),
        separator,
        addAction(QStringLiteral("Add Keyline"), QStringLiteral("addScreenGuide:"), {}),
        addAction(QStringLiteral("Add Scroll Trigger"), QStringLiteral("addScrollTrigger:"), {}),
        addAction(QStringLiteral("Add Scripted Element"), QStringLiteral("addScriptedClipToFragment:"), {}),
        separator,
        addAction(QStringLiteral("Nest"), QStringLiteral("nestSelectedElements:"), {}),
        addAction(QStringLiteral("Nest and Make List"), QStringLiteral("nestSelectedElementsAndMakeList:"), {}),
        addAction(QStringLiteral("Merge"), QStringLiteral("mergeSelectedElements:"), {}),
        addAction(QStringLiteral("Add Default Background Element"), QStringLiteral("makeDefaultBackgroundShape:"), {}),
    };

    // Tag 801 makes validateAction rebuild the language submenu each time the Localization menu
    // opens.
    auto* activeLanguage = new QAction(QStringLiteral("Active Language"), this);
    activeLanguage->setMenu(m_languageMenu.get());
    activeLanguage->setProperty("tag", 801);
    activeLanguage->setProperty("menuKey", QStringLiteral("activeLanguage801"));
    m_actions.insert(QStringLiteral("activeLanguage801"), activeLanguage);
    m_localizationItems = {
        QStringLiteral("activeLanguage801"),
        addAction(QStringLiteral("Add Language…"), QStringLiteral("addLocalizationLanguage:"), {}),
        addAction(QStringLiteral("Edit Texts…"), QStringLiteral("editLocalizationTexts:"), {}),
        addAction(QStringLiteral("Localization Setup…"), QStringLiteral("localizationSetup:"), {}),
    };
    // Every key in this list (and in the help list) stays enabled without a project, through
    // isHelpOrPluginItem.
    m_pluginItems = {
        addAction(QStringLiteral("Plugin Manager"), QStringLiteral("showPluginManager:"), {}),
        addAction(QStringLiteral("Plugin Store…"), QStringLiteral("showTavrinStore:"), {}),
        separator,
        addAction(QStringLiteral("Edit Plugin…"), QStringLiteral("editPlugin:"), {}),
        addAction(QStringLiteral("New Plugin…"), QStringLiteral("createNewPlugin:"), {}),
        addAction(QStringLiteral("Reload Plugins"), QStringLiteral("reloadPlugins:"), {}),
        addAction(QStringLiteral("Data Plugin Setup"), QStringLiteral("dataPluginSetup:"), {}),
        separator,
        addAction(QStringLiteral("Script Console"), QStringLiteral("showScriptEditor:"), {}),
    };
    // The sheet editor's item joins the Window menu at the launch (adjustMainMenu); its shortcut works
    // from the start. Save As holds Ctrl+Shift+S.
    addAction(QStringLiteral("Sheet Editor"), QStringLiteral("toggleSheetEditor:"), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    // The two help toggles get their check marks from the user defaults on every validation,
    // whether or not a project is open.
    m_helpItems = {
        addAction(QStringLiteral("Welcome"), QStringLiteral("showWelcomeWindow:"), {}),
        addAction(QStringLiteral("Getting Started"), QStringLiteral("openGettingStarted:"), {}),
        addAction(QStringLiteral("Project Templates"), QStringLiteral("openProjectTemplate:"), {}),
        separator,
        addTaggedToggle(QStringLiteral("Show Help Pop-ups"), QStringLiteral("toggleHelpPopupWindows:"), 670),
        addAction(QStringLiteral("Show Latest Help"), QStringLiteral("showLatestHelpPopup:"), {}),
        addTaggedToggle(QStringLiteral("Chat Invitation"), QStringLiteral("toggleSupportChatInvitation:"), 675),
        separator,
        addAction(QStringLiteral("Send Feedback"), QStringLiteral("sendFeedback:"), {}),
        addAction(QStringLiteral("About Gorvane Zavira"), QStringLiteral("orderFrontStandardAboutPanel:"), {}),
    };
    // A plain, non-checkable item with a tag. Without a project, validateAction enables it only
    // while the pop-up help default is on.
    m_actions.value(QStringLiteral("showLatestHelpPopup:"))->setProperty("tag", 671);
}

// Either pointer may be null. Every use in this class checks it first.
void QBTMainMenu::setServices(std::shared_ptr<QBTPluginServices> plugins, std::shared_ptr<QBTShellWindows> windows)
{
    m_plugins = std::move(plugins);
    m_windows = std::move(windows);
}

// Rebuilds the submenu from scratch. QMenu::clear deletes the items this menu owns, and their
// connections go with them. These items call perform directly, skipping validateBeforeRunning.
void QBTMainMenu::makeCreateBlockMenu()
{
    QMenu* menu = m_createBlockMenu.get();
    menu->clear();
    const auto add = [&](const QString& title, const QString& selector, const QVariant& represented) {
        QAction* item = menu->addAction(title);
        item->setData(represented);
        item->setProperty("selector", selector);
        // The item travels as sender, so the forwarded command can read the item's data, for
        // example "tabBar" for the native tab bar.
        connect(item, &QAction::triggered, this, [this, item, selector] { perform(selector, item); });
    };
    add(QStringLiteral("Screen"), QStringLiteral("addSequence:"), {});
    add(QStringLiteral("Native tab bar"), QStringLiteral("addMenu:"), QStringLiteral("tabBar"));
    add(QStringLiteral("Login Gate"), QStringLiteral("addGate:"), {});
    add(QStringLiteral("Stencil"), QStringLiteral("addNestableFragment:"), {});
    menu->addSeparator();
    add(QStringLiteral("Data Sheet"), QStringLiteral("addDataSheet:"), {});
    add(QStringLiteral("Local Data Sheet"), QStringLiteral("addLocalDataSheet:"), {});
    add(QStringLiteral("Data Slot"), QStringLiteral("addDataSlot:"), {});
    // Without plugin services, only the seven fixed items and their separator remain.
    if (!m_plugins)
        return;
    // Each group adds a separator and its items only when it has plugins. The plugin value rides
    // in each item's data.
    const std::pair<QList<QBTPluginServices::BlockPlugin>, QString> groups[] = {
        {m_plugins->serviceBlockPlugins(), QStringLiteral("addServiceNodePlugin:")},
        {m_plugins->webServiceBlockPlugins(), QStringLiteral("addWebServiceNodePlugin:")}};
    for (const auto& [plugins, selector] : groups) {
        if (plugins.isEmpty())
            continue;
        menu->addSeparator();
        for (const QBTPluginServices::BlockPlugin& plugin : plugins)
            add(plugin.displayName, selector, plugin.plugin);
    }
}

// Items appended here reach bars made afterwards. Bars made earlier are patched through
// m_windowMenus below.
void QBTMainMenu::adjustMainMenu(const QString& appDisplayName)
{
    m_windowItems.append(QString());
    m_windowItems.append(QStringLiteral("toggleSheetEditor:"));
    // Takes the key out of the list for later bars and removes the action from every menu that
    // already holds it. The action stays in m_actions and in each window's action list, so its
    // shortcut still reaches perform.
    const auto remove = [this](QStringList& items, const QString& key) {
        items.removeAll(key);
        if (QAction* action = m_actions.value(key)) {
            for (QObject* holder : action->associatedObjects()) {
                if (auto* menu = qobject_cast<QMenu*>(holder))
                    menu->removeAction(action);
            }
        }
    };
    remove(m_localizationItems, QStringLiteral("localizationSetup:"));
    remove(m_fileItems, QStringLiteral("newDocument:"));
    remove(m_pluginItems, QStringLiteral("dataPluginSetup:"));
    // Bars made before the adjustment take the sheet editor's item too.
    for (QAction* sheetEditor = m_actions.value(QStringLiteral("toggleSheetEditor:")); QObject* holder : m_windowMenus) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) {
            menu->addSeparator();
            menu->addAction(sheetEditor);
        }
    }
    // Replaces the placeholder in the About and Quit titles. For example, "Quit " followed by the
    // placeholder becomes "Quit " followed by appDisplayName. A title without the placeholder is
    // left as it is.
    const QString placeholder = QStringLiteral("Gorvane Zavira");
    for (const QString& key : {QStringLiteral("orderFrontStandardAboutPanel:"), QStringLiteral("terminate:")}) {
        QAction* item = m_actions.value(key);
        item->setText(item->text().replace(placeholder, appDisplayName));
    }
}

// Only clears the registration when this instance is the one registered, so destroying an
// uninstalled menu leaves another's registration in place.
QBTMainMenu::~QBTMainMenu()
{
    if (g_installed == this)
        g_installed = nullptr;
}

QBTMainMenu* QBTMainMenu::installed()
{
    return g_installed;
}

// Returns the previous instance so a caller can restore it. Passing null unregisters.
QBTMainMenu* QBTMainMenu::install(QBTMainMenu* menu)
{
    QBTMainMenu* previous = g_installed;
    g_installed = menu;
    return previous;
}

// The selector goes into the action's data, where validateAction and perform read it, and also
// serves as its menu key. A second action with the same selector replaces the first in m_actions,
// while the first stays a child of this object.
QString QBTMainMenu::addAction(const QString& title, const QString& selector, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(title, this);
    action->setData(selector);
    action->setShortcuts(keys);
    action->setProperty("menuKey", selector);
    connect(action, &QAction::triggered, this, [this, action, selector] {
        if (validateBeforeRunning(action))
            perform(selector, action);
    });
    m_actions.insert(selector, action);
    return selector;
}

// The key is selector plus tag, for example "toggleVisibleElementsAction:402". The data keeps the
// bare selector, so perform dispatches all three show toggles through one branch, and
// validateAction tells them apart by tag.
QString QBTMainMenu::addTaggedToggle(const QString& title, const QString& selector, int tag)
{
    auto* action = new QAction(title, this);
    action->setData(selector);
    action->setCheckable(true);
    action->setProperty("tag", tag);
    const QString key = selector + QString::number(tag);
    action->setProperty("menuKey", key);
    connect(action, &QAction::triggered, this, [this, action, selector] {
        // The item shows the flag as it is until the next validation; the command reads that state.
        action->setChecked(!action->isChecked());
        if (validateBeforeRunning(action))
            perform(selector, action);
    });
    m_actions.insert(key, action);
    return key;
}

// Answers validateAction's verdict but leaves the action enabled. A disabled action would swallow
// its shortcut until the next menu opening.
bool QBTMainMenu::validateBeforeRunning(QAction* action)
{
    const bool allowed = validateAction(action);
    // A disabled action takes no shortcut: the item stays enabled so that its next shortcut is
    // validated again (a menu that opens validates its items anyway).
    action->setEnabled(true);
    return allowed;
}

// Matches by menu key, so tagged toggles are found by their combined key, for example
// "toggleHelpPopupWindows:670".
bool QBTMainMenu::isHelpOrPluginItem(const QAction* action) const
{
    const QString key = action->property("menuKey").toString();
    return m_helpItems.contains(key) || m_pluginItems.contains(key);
}

// Sets enabled and check state together, in this order: help check marks, then the fixed list,
// then the no-project rule, then project-dependent check marks. With a project open, every item
// ends enabled.
bool QBTMainMenu::validateAction(QAction* action)
{
    const QString selector = action->data().toString();
    // The application's own commands, and the text fields' edit commands, need no project.
    static const QStringList alwaysEnabled = {
        QStringLiteral("openProjectTemplate:"), QStringLiteral("newDocument:"), QStringLiteral("openDocument:"),
        QStringLiteral("terminate:"), QStringLiteral("performClose:"), QStringLiteral("undo:"), QStringLiteral("redo:"),
        QStringLiteral("cut:"), QStringLiteral("copy:"), QStringLiteral("paste:"), QStringLiteral("delete:"),
        QStringLiteral("selectAll:")};
    const bool fixed = alwaysEnabled.contains(selector);
    // An action without a tag property gives 0, which matches no branch below.
    const int tag = action->property("tag").toInt();
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    const bool popUpHelp = defaults->boolForKey(QStringLiteral("Vivu::ShowPopUpHelp"));
    // The help items' check marks follow their defaults with or without a project.
    if (tag == 675)
        action->setChecked(!defaults->boolForKey(QStringLiteral("QBTIntercomMiniPopUpDismissed")));
    else if (tag == 670)
        action->setChecked(popUpHelp);
    bool enabled = true;
    if (fixed) {
        enabled = true;
    } else if (!activeDocument()) {
        // Without a project, Save is disabled, Script Console (a plugin item) is enabled, and Show
        // Latest Help (671) follows the pop-up help default.
        enabled = tag == 671 ? popUpHelp : isHelpOrPluginItem(action);
    } else if (selector == QLatin1String("toggleDevicePreviews:")) {
        action->setChecked(defaults->boolForKey(kQBTEnableDevicePreviewsKey));
    } else if (selector == QLatin1String("toggleCanvasWindowSeparatedAction:")) {
        const QBTDocumentWindowController* controller = activeWindowController();
        action->setChecked(controller && controller->separatedCanvasWindow());
    } else if (tag >= 401 && tag <= 403) {
        // Tags 401 to 403 index this table, so 402 reads "screenGuides". A missing dictionary
        // gives an empty map, and the item shows unchecked.
        static const char* const members[] = {"grid", "screenGuides", "triggeredElements"};
        const QVariantMap view = defaults->dictionaryForKey(QStringLiteral("QBTCanvasViewFlags")).value_or(QVariantMap());
        action->setChecked(view.value(QLatin1String(members[tag - 401])).toBool());
    } else if (tag == 411 || tag == 412) {
        const QVariantMap snap = defaults->dictionaryForKey(QStringLiteral("QBTCanvasSnapFlags")).value_or(QVariantMap());
        // Tag 411 reads the snap dictionary's "grid" entry and 412 reads its "screenGuides" entry.
        action->setChecked(snap.value(tag == 411 ? QStringLiteral("grid") : QStringLiteral("screenGuides")).toBool());
    } else if (tag == 801) {
        populateLanguageMenu();
    }
    action->setEnabled(enabled);
    return enabled;
}

// Validates only the actions that are this class's own entries for their menu key. Separators,
// Create Block submenu items and language items (which have no menu key) are skipped.
void QBTMainMenu::validateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && m_actions.value(action->property("menuKey").toString()) == action)
            validateAction(action);
    }
}

// The document controller's current document comes first. Otherwise the active window may be a
// detached canvas, and that canvas's project counts as active. Only each document's first window
// controller is examined.
std::shared_ptr<ZWDocument> QBTMainMenu::activeDocument() const
{
    if (ZWDocumentPtr document = m_documents.currentDocument())
        return document;
    QWidget* key = keyWindow();
    if (!key)
        return nullptr;
    for (const ZWDocumentPtr& document : m_documents.documents()) {
        const QList<ZWWindowControllerPtr> controllers = document->windowControllers();
        const auto* controller = controllers.isEmpty() ? nullptr : dynamic_cast<QBTDocumentWindowController*>(controllers.first().get());
        if (controller && controller->separatedCanvasWindow() == key)
            return document;
    }
    return nullptr;
}

// Null when there is no active project, or when its first controller is not a project window
// controller.
QBTDocumentWindowController* QBTMainMenu::activeWindowController() const
{
    const ZWDocumentPtr document = activeDocument();
    if (!document || document->windowControllers().isEmpty())
        return nullptr;
    return dynamic_cast<QBTDocumentWindowController*>(document->windowControllers().first().get());
}

// Lists the sheet's columns except its key column, checking the current editable language. For
// example, columns key, en, fr with editable "fr" give "en" unchecked and "fr" checked. An unset
// editable language counts as "en".
void QBTMainMenu::populateLanguageMenu()
{
    m_languageMenu->clear();
    const auto* project = dynamic_cast<QBTDocument*>(activeDocument().get());
    const QBTAppPatch* graph = project ? project->appPatch() : nullptr;
    const QBTLocalizationSheetNode* sheet = graph ? graph->localizationSheet() : nullptr;
    const QString current = sheet && !sheet->editableLanguage().isEmpty() ? sheet->editableLanguage() : QStringLiteral("en");
    const auto add = [this](const QString& language, bool checked) {
        QAction* item = m_languageMenu->addAction(language);
        item->setData(language);
        item->setCheckable(true);
        item->setChecked(checked);
        connect(item, &QAction::triggered, this, [this, item] { selectActiveLanguage(item); });
    };
    if (sheet) {
        for (const QString& column : sheet->userOrderedColumnNames()) {
            if (column != sheet->keyColumnName())
                add(column, column == current);
        }
    }
    // With no project, no sheet or no language columns, a single checked "en" item keeps the
    // submenu from being empty.
    if (m_languageMenu->actions().isEmpty())
        add(QStringLiteral("en"), true);
}

// Only items carrying a string in their data proceed. Without a localization sheet in the active
// project, nothing changes.
void QBTMainMenu::selectActiveLanguage(QAction* item)
{
    if (item->data().typeId() != QMetaType::QString)
        return;
    auto* project = dynamic_cast<QBTDocument*>(activeDocument().get());
    // The patch is held as a shared pointer for the whole call; its raw pointer is the
    // notification's object.
    const std::shared_ptr<QBTAppPatch> graph = project ? project->appPatchPtr() : nullptr;
    QBTLocalizationSheetNode* sheet = graph ? graph->localizationSheet() : nullptr;
    if (!sheet)
        return;
    sheet->setEditableLanguage(item->data().toString());
    // The notification names the sheet as the modified node and flags the change as made outside
    // the editor.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentAppPatchWasModifiedNotification, graph.get(),
        {{QStringLiteral("modifiedNode"), ZWVariant(std::static_pointer_cast<ZWObject>(sheet->shared_from_this()))},
         {QStringLiteral("modifiedOutsideEditor"), true}});
}

// Each window gets a new bar, parented to that window, with its own menus over the shared actions.
// Only the Window menu is recorded, so adjustMainMenu can add to bars that already exist.
void QBTMainMenu::addMenuBarTo(QMainWindow& window)
{
    auto* bar = new QMenuBar(&window);
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    // The window's own bar, even where the desktop offers a global one.
    bar->setNativeMenuBar(false);
    // Each bar has menus of its own over the shared actions (deleting an action takes it out of them).
    const auto addMenu = [&](const QString& title, const QString& name, const QStringList& items) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(name);
        for (const QString& key : items) {
            // An empty key becomes a separator; any other key is expected in m_actions.
            if (key.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(key));
        }
        // Opening a menu sets each item's enabled and check state just before it shows.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
        // Items stay enabled between openings: their commands validate again as they run.
        connect(menu, &QMenu::aboutToHide, this, [menu] {
            for (QAction* action : menu->actions())
                action->setEnabled(true);
        });
        return menu;
    };
    addMenu(QStringLiteral("File"), QStringLiteral("fileMenu"), m_fileItems);
    QMenu* edit = addMenu(QStringLiteral("Edit"), QStringLiteral("editMenu"), m_editItems);
    // Connected after the validation handler, so the undo and redo titles are refreshed after
    // validation each time the Edit menu opens.
    connect(edit, &QMenu::aboutToShow, this, &QBTMainMenu::updateUndoTitles);
    addMenu(QStringLiteral("View"), QStringLiteral("viewMenu"), m_viewItems);
    addMenu(QStringLiteral("Design"), QStringLiteral("designMenu"), m_designItems);
    addMenu(QStringLiteral("Localization"), QStringLiteral("localizationMenu"), m_localizationItems);
    addMenu(QStringLiteral("Plug-ins"), QStringLiteral("pluginsMenu"), m_pluginItems);
    m_windowMenus.append(addMenu(QStringLiteral("Window"), QStringLiteral("windowMenu"), m_windowItems));
    addMenu(QStringLiteral("Help"), QStringLiteral("helpMenu"), m_helpItems);
    window.setMenuBar(bar);
    // Shortcuts reach the shared actions through every window that shows them.
    window.addActions(m_actions.values());
}

QWidget* QBTMainMenu::keyWindow() const
{
    // Null when no window of the application is active.
    return QApplication::activeWindow();
}

// The active project's controller, but only when its main window or its detached canvas is the
// active window. With the sheet editor active, for example, it is null.
QBTDocumentWindowController* QBTMainMenu::keyWindowController() const
{
    QBTDocumentWindowController* controller = activeWindowController();
    if (controller && (controller->windowObject() == keyWindow() || controller->separatedCanvasWindow() == keyWindow()))
        return controller;
    return nullptr;
}

// Titles become the verb plus the manager's action name, for example "Undo Move". With no current
// document or an empty name, the bare verb remains.
void QBTMainMenu::updateUndoTitles()
{
    const ZWDocumentPtr document = m_documents.currentDocument();
    const ZWUndoManager* undo = document ? document->undoManager() : nullptr;
    const auto title = [](const QString& verb, const QString& name) {
        return name.isEmpty() ? verb : verb + QLatin1Char(' ') + name;
    };
    m_actions.value(QStringLiteral("undo:"))->setText(title(QStringLiteral("Undo"), undo ? undo->undoActionName() : QString()));
    m_actions.value(QStringLiteral("redo:"))->setText(title(QStringLiteral("Redo"), undo ? undo->redoActionName() : QString()));
}

// --- the commands

void QBTMainMenu::perform(const QString& selector, QObject* sender)
{
    // Text-field commands go first. Ctrl+C in a focused line edit copies its text, and Delete
    // reaches the field as a Delete key press, before any project handling is tried.
    const QByteArray fieldSlot = textFieldSlot(selector);
    const bool deletes = selector == QLatin1String("delete:");
    if (!fieldSlot.isEmpty() || deletes) {
        if (QWidget* field = focusedTextField()) {
            if (deletes) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QCoreApplication::sendEvent(field, &press);
            } else {
                // Calls the slot by name on the focused widget, for example "selectAll" on a
                // QLineEdit.
                QMetaObject::invokeMethod(field, fieldSlot.constData());
            }
            return;
        }
    }
    // The project commands the active project's window controller carries out.
    static const QStringList forwarded = {
        QStringLiteral("addSequence:"), QStringLiteral("addMenu:"), QStringLiteral("addGate:"),
        QStringLiteral("addNestableFragment:"), QStringLiteral("addDataSheet:"), QStringLiteral("addLocalDataSheet:"),
        QStringLiteral("addDataSlot:"), QStringLiteral("addServiceNodePlugin:"), QStringLiteral("addWebServiceNodePlugin:"),
        QStringLiteral("addScreenGuide:"), QStringLiteral("addScrollTrigger:"), QStringLiteral("addScriptedClipToFragment:"),
        QStringLiteral("setZoomFactorAction:"), QStringLiteral("centerCanvasAction:"),
        QStringLiteral("toggleVisibleElementsAction:"), QStringLiteral("toggleSnapAction:"),
        QStringLiteral("toggleDevicePreviews:"), QStringLiteral("toggleCanvasWindowSeparatedAction:"),
        QStringLiteral("nestSelectedElements:"), QStringLiteral("nestSelectedElementsAndMakeList:"),
        QStringLiteral("mergeSelectedElements:"), QStringLiteral("makeDefaultBackgroundShape:")};
    // With no active project controller, the command is dropped without a log. A controller that
    // refuses it is logged.
    if (forwarded.contains(selector)) {
        if (QBTDocumentWindowController* controller = activeWindowController()) {
            if (!controller->performAction(selector, sender))
                ZWLog(QStringLiteral("%@ was not taken by the project window"), selector);
        }
        return;
    }
    // Application-level commands, matched by selector. The first match runs and nothing else does.
    if (selector == QLatin1String("newDocument:"))
        newDocument();
    else if (selector == QLatin1String("openDocument:"))
        openDocument();
    else if (selector == QLatin1String("createNewPlugin:"))
        QBTAppDelegate::createNewPlugin();
    else if (selector == QLatin1String("showScriptEditor:"))
        QBTScriptCommandLineWindowController::sharedController()->showWindow();
    else if (selector == QLatin1String("showTavrinStore:")) {
        // An unset store command makes this item do nothing.
        if (m_storeCommand)
            m_storeCommand();
    }
    else if (selector == QLatin1String("performClose:")) {
        // Closes whatever window is active, not only project windows.
        if (QWidget* window = keyWindow())
            window->close();
    } else if (selector == QLatin1String("saveDocument:"))
        saveDocument(false);
    else if (selector == QLatin1String("saveDocumentAs:"))
        saveDocument(true);
    else if (selector == QLatin1String("revertDocumentToSaved:"))
        revertDocumentToSaved();
    else if (selector == QLatin1String("terminate:"))
        terminate();
    else if (selector == QLatin1String("showPluginManager:")) {
        if (m_plugins)
            m_plugins->showPluginManager();
    } else if (selector == QLatin1String("editPlugin:"))
        editPlugin();
    else if (selector == QLatin1String("reloadPlugins:")) {
        if (m_plugins)
            m_plugins->reloadPlugins();
    } else if (selector == QLatin1String("openGettingStarted:")) {
        if (m_windows)
            m_windows->showGettingStarted();
    } else if (selector == QLatin1String("openProjectTemplate:")) {
        if (m_windows)
            m_windows->showProjectTemplates();
    } else if (selector == QLatin1String("showWelcomeWindow:")) {
        // Clears the "hide at launch" default before the welcome window shows.
        ZWUserDefaults::standardUserDefaults()->setBool(false, QStringLiteral("QBTWelcomeWindow::hideAtLaunch"));
        if (m_windows)
            m_windows->showWelcomeWindow();
    } else if (selector == QLatin1String("toggleSupportChatInvitation:")) {
        if (m_windows)
            m_windows->showSupportChat();
    } else if (selector == QLatin1String("toggleHelpPopupWindows:"))
        toggleHelpPopupWindows(qobject_cast<QAction*>(sender));
    else if (selector == QLatin1String("showLatestHelpPopup:")) {
        // A refusal here is not logged, unlike the forwarded commands.
        if (QBTDocumentWindowController* controller = activeWindowController())
            controller->performAction(selector, sender);
    } else if (selector == QLatin1String("sendFeedback:")) {
        // Opens the help URL for the feedback topic with the desktop's default handler.
        if (QBTApplication* application = QBTApplication::shared())
            QDesktopServices::openUrl(application->helpURLForTopic(QStringLiteral("__feedback")));
    } else if (selector == QLatin1String("createScreenshots:")) {
        if (auto* project = dynamic_cast<QBTDocument*>(activeDocument().get()))
            project->createScreenshots();
    } else if (selector == QLatin1String("addLocalizationLanguage:")) {
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational,
            QStringLiteral("To add a language, open the Localization sheet and click 'Add Column'.\n\nThen enter the "
                           "language code as the column's name (e.g. \"fr\" for French). You can then activate the "
                           "language using Localization menu > Active Language.\n"),
            QStringLiteral("The Localization sheet can be found under the Data tab, next to Project Map.\n"),
            {QStringLiteral("Ok")}, keyWindow());
    } else if (selector == QLatin1String("editLocalizationTexts:")) {
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational,
            QStringLiteral("There are two ways to edit localized texts:\n1) enter values in the sheet, 2) edit UI "
                           "elements directly.\n\nTo edit texts in the sheet, open the Localization sheet. Each UI "
                           "element that can be localized has a row in the sheet, and each language is a column.(Tip: "
                           "If you want to load the texts from a spreadsheet, you could use the Google Sheets "
                           "plugin.)\n\nAlternatively, activate a language using Localization menu > Active "
                           "Language, then edit the text content of an UI element. This will automatically create "
                           "text values in the Localization sheet.\n"),
            QStringLiteral("The Localization sheet can be found under the Data tab, next to Project Map.\n\n"),
            {QStringLiteral("Ok")}, keyWindow());
    } else if (selector == QLatin1String("orderFrontStandardAboutPanel:")) {
        const QBTApplication* application = QBTApplication::shared();
        // The title is the display name when the application object exists, otherwise Qt's
        // application name. The informative text is the application version.
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational,
                                        application ? application->appDisplayName() : QCoreApplication::applicationName(),
                                        QCoreApplication::applicationVersion(), {QStringLiteral("Ok")}, keyWindow());
    } else if (selector == QLatin1String("toggleSheetEditor:")) {
        // The key project window takes it; without one (the sheet editor itself may be key) it still works.
        QBTDocumentWindowController* controller = keyWindowController();
        // The controller is asked only when one is key. A refusal, or no key controller, falls
        // back to the sheet editor's own toggle.
        if (!controller || !controller->performAction(selector, sender))
            QBTSheetEditorWindowController::toggleSheetEditor();
    } else if (selector == QLatin1String("undo:") || selector == QLatin1String("redo:")) {
        // Uses the current document only, not activeDocument's detached-canvas fallback. The
        // titles are refreshed after the undo or redo.
        const ZWDocumentPtr document = m_documents.currentDocument();
        if (document && selector == QLatin1String("undo:"))
            document->undoManager()->undo();
        else if (document)
            document->undoManager()->redo();
        updateUndoTitles();
    } else if (QBTDocumentWindowController* controller = keyWindowController()) {
        if (!controller->performAction(selector, sender))
            ZWLog(QStringLiteral("%@ was not taken by the key window"), selector);
    }
}

// Acts only for the 670 item. Because of the trigger handler's flip-back, isChecked still holds
// the state from before the click, so storing its inverse toggles the default.
void QBTMainMenu::toggleHelpPopupWindows(QAction* item)
{
    if (!item || item->property("tag").toInt() != 670)
        return;
    ZWUserDefaults::standardUserDefaults()->setBool(!item->isChecked(), QStringLiteral("Vivu::ShowPopUpHelp"));
    // Revalidates the toggle and Show Latest Help, so both reflect the new default at once rather
    // than at the next menu opening.
    validateAction(item);
    if (QAction* latest = m_actions.value(QStringLiteral("showLatestHelpPopup:")))
        validateAction(latest);
}

// Shows the Plugin Manager, then the hint alert after m_editPluginHintDelay milliseconds, without
// a parent window. The timer is bound to this object, so the alert is dropped if the menu goes
// away first.
void QBTMainMenu::editPlugin()
{
    if (m_plugins)
        m_plugins->showPluginManager();
    QTimer::singleShot(m_editPluginHintDelay, this, [] {
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational,
            QStringLiteral("To edit a plugin, select it in the Plugin Manager window and click the Edit button that appears."),
            QStringLiteral("Note that plugins downloaded from the Plugin Store may not editable, depending on the author's "
                           "settings.\n"),
            {QStringLiteral("Ok")});
    });
}

// The error is presented without a parent window.
void QBTMainMenu::newDocument()
{
    ZWError error;
    if (!m_documents.openUntitledDocumentAndDisplay(true, &error))
        presentError(error, nullptr);
}

// Accepts a directory with the package extension (the suffix case-insensitive), or a file named
// exactly like the archive whose parent directory has that extension. For example,
// "/p/App.PLINTH/Patch.zwnsx" gives "/p/App.PLINTH". Anything else, including paths that do not
// exist, gives an empty string.
QString QBTMainMenu::projectPackageForPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && info.suffix().compare(kPackageExtension, Qt::CaseInsensitive) == 0)
        return QDir::cleanPath(info.absoluteFilePath());
    if (info.isFile() && info.fileName() == kPackageArchiveName) {
        const QFileInfo package(info.absolutePath());
        if (package.suffix().compare(kPackageExtension, Qt::CaseInsensitive) == 0)
            return QDir::cleanPath(package.absoluteFilePath());
    }
    return QString();
}

void QBTMainMenu::openDocument()
{
    // Files and directories may both be chosen, because a package is a directory and its archive
    // is a file.
    ZWOpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = true;
    options.allowedFileTypes = {kPackageExtension, QStringLiteral("zwnsx")};
    options.window = keyWindow();
    // Rejects any pick that does not resolve to a package, reporting an error naming the picked
    // file. The answer is whatever ZWError::set returns.
    options.validator = [](const QString& path, ZWError* error) {
        if (!projectPackageForPath(path).isEmpty())
            return true;
        return ZWError::set(error, kQBTDocumentErrorDomain, 0,
                            ZWFormat(QStringLiteral("\"%@\" is not a project: choose a .plinth package or the "
                                                    "Patch.zwnsx inside one."),
                                     QFileInfo(path).fileName()));
    };
    // A cancelled panel yields no path and opens nothing.
    if (const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options))
        openProjectAtPath(*path);
}

bool QBTMainMenu::openProjectAtPath(const QString& path)
{
    // Normalizes either accepted form to the package directory before opening.
    const QString package = projectPackageForPath(path);
    if (package.isEmpty()) {
        presentError(ZWError(kQBTDocumentErrorDomain, 0,
                             ZWFormat(QStringLiteral("The project \"%@\" could not be opened: it is not a .plinth package."),
                                      QFileInfo(path).fileName())),
                     nullptr);
        return false;
    }
    bool opened = false;
    // `opened` is read right after the call, so it reflects only a completion that ran during the
    // call.
    m_documents.openDocumentWithContentsOfPath(package, true, [&opened](const ZWDocumentPtr& document, bool, const ZWError* error) {
        opened = document != nullptr;
        if (error)
            presentError(*error, nullptr);
    });
    return opened;
}

void QBTMainMenu::saveDocument(bool asNew)
{
    // Save and Save As act on the current document only. Without one, nothing happens.
    const ZWDocumentPtr document = m_documents.currentDocument();
    if (!document)
        return;
    ZWError error;
    const bool saved = asNew ? document->saveAs(&error) : document->save(&error);
    // A failed save shows its error attached to the document's window, and the window titles are
    // still refreshed.
    if (!saved)
        presentError(error, document->windowForSheet());
    // The name may have changed with the file.
    for (const ZWWindowControllerPtr& controller : document->windowControllers()) {
        if (auto* window = dynamic_cast<QBTDocumentWindowController*>(controller.get()))
            window->updateWindowTitle();
    }
}

void QBTMainMenu::revertDocumentToSaved()
{
    const ZWDocumentPtr document = m_documents.currentDocument();
    // Reverting needs a saved file and unsaved edits. Otherwise no alert is shown.
    if (!document || document->filePath().isEmpty() || !document->isDocumentEdited())
        return;
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Warning,
        ZWFormat(QStringLiteral("Do you want to revert to the most recently saved version of the project \"%@\"?"),
                 document->displayName()),
        QStringLiteral("Your current changes will be lost."), {QStringLiteral("Revert"), QStringLiteral("Cancel")},
        document->windowForSheet());
    // Button 0 is Revert; Cancel (1) or any other answer keeps the changes.
    if (answer != 0)
        return;
    ZWError error;
    if (!document->revertToContentsOfPath(document->filePath(), document->fileType(), &error))
        presentError(error, document->windowForSheet());
}

// When the review of unsaved changes declines, nothing closes and the answer is false. Otherwise
// the windows are hidden now, the documents close on a zero-delay timer, and the event loop is
// asked to end.
bool QBTMainMenu::terminate()
{
    if (!m_documents.reviewAllChangesBeforeQuitting())
        return false;
    // The windows go after the command that closes them has returned.
    QTimer::singleShot(0, this, [this] {
        for (const ZWDocumentPtr& document : m_documents.documents())
            m_documents.closeDocument(document);
    });
    // Only windows that are QWidgets are hidden; the documents themselves stay open until the
    // queued close runs.
    for (const ZWDocumentPtr& document : m_documents.documents()) {
        if (auto* window = qobject_cast<QWidget*>(document->windowForSheet()))
            window->hide();
    }
    // Only a running event loop can end (a quit asked for outside one would end the next loop that starts).
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
    return true;
}
