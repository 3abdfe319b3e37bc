#include "QBTMainMenu.h"

#include "QBTAppDelegate.h"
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

QBTMainMenu* g_installed = nullptr;

const QString kPackageExtension = QStringLiteral("plinth");
const QString kPackageArchiveName = QStringLiteral("Patch.zwnsx");

// The text field that has the focus, which keeps its own edit commands.
QWidget* focusedTextField()
{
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
    static const QHash<QString, QByteArray> fieldSlots = {
        {QStringLiteral("undo:"), "undo"},   {QStringLiteral("redo:"), "redo"},
        {QStringLiteral("cut:"), "cut"},     {QStringLiteral("copy:"), "copy"},
        {QStringLiteral("paste:"), "paste"}, {QStringLiteral("selectAll:"), "selectAll"},
    };
    return fieldSlots.value(selector);
}

void presentError(const ZWError& error, QObject* window)
{
    if (!error.isNull())
        ZWPrompter::current()->presentError(error, window);
}

} // namespace

QBTMainMenu::QBTMainMenu(QBTDocumentController& documents, QObject* parent) : QObject(parent), m_documents(documents)
{
    const QString separator;
    m_fileItems = {
        addAction(QStringLiteral("New"), QStringLiteral("newDocument:"), {QKeySequence::New}),
        addAction(QStringLiteral("Open…"), QStringLiteral("openDocument:"), {QKeySequence::Open}),
        addAction(QStringLiteral("New Plugin…"), QStringLiteral("createNewPlugin:"), {}),
        addAction(QStringLiteral("Plugin Store…"), QStringLiteral("showTavrinStore:"), {}),
        addAction(QStringLiteral("Plugin Manager…"), QStringLiteral("showPluginManager:"), {}),
        addAction(QStringLiteral("Edit Plugin…"), QStringLiteral("editPlugin:"), {}),
        separator,
        addAction(QStringLiteral("Close"), QStringLiteral("performClose:"), {QKeySequence(Qt::CTRL | Qt::Key_W)}),
        addAction(QStringLiteral("Save"), QStringLiteral("saveDocument:"), {QKeySequence::Save}),
        addAction(QStringLiteral("Save As…"), QStringLiteral("saveDocumentAs:"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
        addAction(QStringLiteral("Revert to Saved"), QStringLiteral("revertDocumentToSaved:"), {}),
        separator,
        addAction(QStringLiteral("Export…"), QStringLiteral("exportProject:"), {}),
        addAction(QStringLiteral("Run in iOS Simulator"), QStringLiteral("runInSimulator:"), {QKeySequence(Qt::CTRL | Qt::Key_R)}),
        addAction(QStringLiteral("Open in Xcode"), QStringLiteral("openInXcode:"), {}),
        addAction(QStringLiteral("Open in Android Zavira"), QStringLiteral("openInAndroidZavira:"), {}),
        separator,
        addAction(QStringLiteral("Quit"), QStringLiteral("terminate:"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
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
        addAction(QStringLiteral("Select All"), QStringLiteral("selectAll:"), {QKeySequence::SelectAll}),
        separator,
        addAction(QStringLiteral("Merge Elements"), QStringLiteral("mergeSelectedElements:"), {}),
    };
    const QString showFlags = QStringLiteral("toggleVisibleElementsAction:");
    const QString snapFlags = QStringLiteral("toggleSnapAction:");
    m_viewItems = {
        addTaggedToggle(QStringLiteral("Show Grid"), showFlags, 401),
        addTaggedToggle(QStringLiteral("Show Screen Guides"), showFlags, 402),
        addTaggedToggle(QStringLiteral("Show Triggered Elements"), showFlags, 403),
        separator,
        addTaggedToggle(QStringLiteral("Snap to Grid"), snapFlags, 411),
        addTaggedToggle(QStringLiteral("Snap to Guides"), snapFlags, 412),
        separator,
        addAction(QStringLiteral("Actual Size"), QStringLiteral("setZoomFactorAction:"), {QKeySequence(Qt::CTRL | Qt::Key_0)}),
        addAction(QStringLiteral("Center Canvas"), QStringLiteral("centerCanvasAction:"), {}),
        separator,
        addAction(QStringLiteral("Device Previews"), QStringLiteral("toggleDevicePreviews:"), {}),
        addAction(QStringLiteral("Sheet Editor"), QStringLiteral("toggleSheetEditor:"), {}),
        addAction(QStringLiteral("Script Console"), QStringLiteral("showScriptEditor:"), {}),
    };
    // Checked while the device previews show (validateViewItems).
    m_actions.value(QStringLiteral("toggleDevicePreviews:"))->setCheckable(true);
}

QBTMainMenu::~QBTMainMenu()
{
    if (g_installed == this)
        g_installed = nullptr;
}

QBTMainMenu* QBTMainMenu::installed()
{
    return g_installed;
}

QBTMainMenu* QBTMainMenu::install(QBTMainMenu* menu)
{
    QBTMainMenu* previous = g_installed;
    g_installed = menu;
    return previous;
}

QString QBTMainMenu::addAction(const QString& title, const QString& selector, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(title, this);
    action->setData(selector);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, [this, action, selector] { perform(selector, action); });
    m_actions.insert(selector, action);
    return selector;
}

QString QBTMainMenu::addTaggedToggle(const QString& title, const QString& selector, int tag)
{
    auto* action = new QAction(title, this);
    action->setData(selector);
    action->setCheckable(true);
    action->setProperty("tag", tag);
    connect(action, &QAction::triggered, this, [this, action, selector] {
        // The item shows the flag as it is until the next validation; the canvas reads that state.
        action->setChecked(!action->isChecked());
        perform(selector, action);
    });
    const QString key = selector + QString::number(tag);
    m_actions.insert(key, action);
    return key;
}

void QBTMainMenu::validateViewItems()
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    const QVariantMap view = defaults->dictionaryForKey(QStringLiteral("QBTCanvasViewFlags")).value_or(QVariantMap());
    const QVariantMap snap = defaults->dictionaryForKey(QStringLiteral("QBTCanvasSnapFlags")).value_or(QVariantMap());
    const std::pair<int, bool> states[] = {{401, view.value(QStringLiteral("grid")).toBool()},
                                           {402, view.value(QStringLiteral("screenGuides")).toBool()},
                                           {403, view.value(QStringLiteral("triggeredElements")).toBool()},
                                           {411, snap.value(QStringLiteral("grid")).toBool()},
                                           {412, snap.value(QStringLiteral("screenGuides")).toBool()}};
    for (const auto& [tag, on] : states) {
        for (QAction* action : std::as_const(m_actions)) {
            if (action->property("tag").toInt() == tag)
                action->setChecked(on);
        }
    }
    if (QAction* previews = m_actions.value(QStringLiteral("toggleDevicePreviews:")))
        previews->setChecked(defaults->boolForKey(kQBTEnableDevicePreviewsKey));
}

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
        for (const QString& selector : items) {
            if (selector.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(selector));
        }
        return menu;
    };
    addMenu(QStringLiteral("File"), QStringLiteral("fileMenu"), m_fileItems);
    QMenu* edit = addMenu(QStringLiteral("Edit"), QStringLiteral("editMenu"), m_editItems);
    connect(edit, &QMenu::aboutToShow, this, &QBTMainMenu::updateUndoTitles);
    QMenu* view = addMenu(QStringLiteral("View"), QStringLiteral("viewMenu"), m_viewItems);
    connect(view, &QMenu::aboutToShow, this, &QBTMainMenu::validateViewItems);
    window.setMenuBar(bar);
    // Shortcuts reach the shared actions through every window that shows them.
    window.addActions(m_actions.values());
}

QWidget* QBTMainMenu::keyWindow() const
{
    return QApplication::activeWindow();
}

QBTDocumentWindowController* QBTMainMenu::keyWindowController() const
{
    const ZWDocumentPtr document = m_documents.currentDocument();
    if (!document)
        return nullptr;
    for (const ZWWindowControllerPtr& controller : document->windowControllers()) {
        if (controller->windowObject() == keyWindow())
            return dynamic_cast<QBTDocumentWindowController*>(controller.get());
    }
    return nullptr;
}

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
    const QByteArray fieldSlot = textFieldSlot(selector);
    const bool deletes = selector == QLatin1String("delete:");
    if (!fieldSlot.isEmpty() || deletes) {
        if (QWidget* field = focusedTextField()) {
            if (deletes) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QCoreApplication::sendEvent(field, &press);
            } else {
                QMetaObject::invokeMethod(field, fieldSlot.constData());
            }
            return;
        }
    }
    if (selector == QLatin1String("newDocument:"))
        newDocument();
    else if (selector == QLatin1String("openDocument:"))
        openDocument();
    else if (selector == QLatin1String("createNewPlugin:"))
        QBTAppDelegate::createNewPlugin();
    else if (selector == QLatin1String("showScriptEditor:"))
        QBTScriptCommandLineWindowController::sharedController()->showWindow();
    else if (selector == QLatin1String("showPluginManager:"))
        QBTAppDelegate::showPluginManager();
    else if (selector == QLatin1String("editPlugin:"))
        QBTAppDelegate::editPlugin();
    else if (selector == QLatin1String("showTavrinStore:")) {
        if (m_storeCommand)
            m_storeCommand();
    }
    else if (selector == QLatin1String("performClose:")) {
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
    else if (selector == QLatin1String("toggleSheetEditor:"))
        QBTSheetEditorWindowController::toggleSheetEditor();
    else if (selector == QLatin1String("undo:") || selector == QLatin1String("redo:")) {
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

void QBTMainMenu::newDocument()
{
    ZWError error;
    if (!m_documents.openUntitledDocumentAndDisplay(true, &error))
        presentError(error, nullptr);
}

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
    ZWOpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = true;
    options.allowedFileTypes = {kPackageExtension, QStringLiteral("zwnsx")};
    options.window = keyWindow();
    options.validator = [](const QString& path, ZWError* error) {
        if (!projectPackageForPath(path).isEmpty())
            return true;
        return ZWError::set(error, kQBTDocumentErrorDomain, 0,
                            ZWFormat(QStringLiteral("\"%@\" is not a project: choose a .plinth package or the "
                                                    "Patch.zwnsx inside one."),
                                     QFileInfo(path).fileName()));
    };
    if (const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options))
        openProjectAtPath(*path);
}

bool QBTMainMenu::openProjectAtPath(const QString& path)
{
    const QString package = projectPackageForPath(path);
    if (package.isEmpty()) {
        presentError(ZWError(kQBTDocumentErrorDomain, 0,
                             ZWFormat(QStringLiteral("The project \"%@\" could not be opened: it is not a .plinth package."),
                                      QFileInfo(path).fileName())),
                     nullptr);
        return false;
    }
    bool opened = false;
    m_documents.openDocumentWithContentsOfPath(package, true, [&opened](const ZWDocumentPtr& document, bool, const ZWError* error) {
        opened = document != nullptr;
        if (error)
            presentError(*error, nullptr);
    });
    return opened;
}

void QBTMainMenu::saveDocument(bool asNew)
{
    const ZWDocumentPtr document = m_documents.currentDocument();
    if (!document)
        return;
    ZWError error;
    const bool saved = asNew ? document->saveAs(&error) : document->save(&error);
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
    if (!document || document->filePath().isEmpty() || !document->isDocumentEdited())
        return;
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Warning,
        ZWFormat(QStringLiteral("Do you want to revert to the most recently saved version of the project \"%@\"?"),
                 document->displayName()),
        QStringLiteral("Your current changes will be lost."), {QStringLiteral("Revert"), QStringLiteral("Cancel")},
        document->windowForSheet());
    if (answer != 0)
        return;
    ZWError error;
    if (!document->revertToContentsOfPath(document->filePath(), document->fileType(), &error))
        presentError(error, document->windowForSheet());
}

bool QBTMainMenu::terminate()
{
    if (!m_documents.reviewAllChangesBeforeQuitting())
        return false;
    // The windows go after the command that closes them has returned.
    QTimer::singleShot(0, this, [this] {
        for (const ZWDocumentPtr& document : m_documents.documents())
            m_documents.closeDocument(document);
    });
    for (const ZWDocumentPtr& document : m_documents.documents()) {
        if (auto* window = qobject_cast<QWidget*>(document->windowForSheet()))
            window->hide();
    }
    // Only a running event loop can end (a quit asked for outside one would end the next loop that starts).
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
    return true;
}
