/*
 * Implements the base document's bookkeeping: the change count, which the document's own undo
 * manager drives through notifications, the list of window controllers, the save paths and
 * closing, which hands the document back to its controller. Every save path goes through
 * saveToPath, which calls the overridable writeToPath and, on success, updates the file path, type
 * and change count. The base refuses to read or write, so a subclass must override readFromPath
 * and writeToPath before opening or saving can succeed. A change of the edited state, crossing to
 * or from a count of 0, is posted as a notification.
 */
#include "ZWDocument.h"

#include "ZWDocumentController.h"
#include "ZWError.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QFileInfo>

ZW_DEFINE_CLASS(ZWDocument, ZWObject)

namespace {
// A function-local static is built on first use and shared by every document, so setting the
// factory once covers all documents made afterwards.
ZWDocument::WindowControllerFactory& factoryStorage()
{
    static ZWDocument::WindowControllerFactory factory;
    return factory;
}
} // namespace

ZWDocument::ZWDocument() : m_undoManager(std::make_unique<ZWUndoManager>())
{
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    ZWUndoManager* manager = m_undoManager.get();
    // Only the close of a top-level group counts, and not while undoing or redoing, since those
    // steps are counted by the undo and redo notifications below and would otherwise be counted
    // twice.
    m_undoObservations.push_back(center.observe(kZWUndoManagerDidCloseUndoGroupNotification, manager,
                                                [this, manager](const ZWNotification&) {
                                                    if (manager->groupingLevel() == 0 && !manager->isUndoing()
                                                        && !manager->isRedoing())
                                                        updateChangeCount(ZWDocumentChangeType::Done);
                                                }));
    m_undoObservations.push_back(center.observe(kZWUndoManagerDidUndoChangeNotification, manager,
                                                [this](const ZWNotification&) {
                                                    updateChangeCount(ZWDocumentChangeType::Undone);
                                                }));
    m_undoObservations.push_back(center.observe(kZWUndoManagerDidRedoChangeNotification, manager,
                                                [this](const ZWNotification&) {
                                                    updateChangeCount(ZWDocumentChangeType::Redone);
                                                }));
}

const QString kZWDocumentEditedStateDidChangeNotification = QStringLiteral("ZWDocumentEditedStateDidChangeNotification");

ZWDocument::~ZWDocument()
{
    // The observation tokens are dropped first, ahead of the window controllers, because their
    // callbacks capture this.
    m_undoObservations.clear();
    // Only controllers that still point at this document are detached; a controller already moved
    // to another document keeps it.
    for (const ZWWindowControllerPtr& controller : m_windowControllers) {
        if (controller->document() == this)
            controller->setDocument(nullptr);
    }
}

QString ZWDocument::displayName() const
{
    if (m_filePath.isEmpty())
        return QStringLiteral("Untitled");
    // Only the last extension goes: "a.b.proj" gives "a.b".
    return QFileInfo(m_filePath).completeBaseName();
}

bool ZWDocument::readFromPath(const QString& path, const QString& type, ZWError* error)
{
    // ZWError::set always returns false, so the base fails and fills the error when one is given.
    return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentReadError,
                        QStringLiteral("The document “%1” could not be read: documents of type “%2” cannot be read.")
                            .arg(QFileInfo(path).fileName(), type),
                        {{QStringLiteral("path"), path}});
}

void ZWDocument::close()
{
    // The flag is set before the controller is told, so a close reached again from
    // documentWasRemoved returns here, and addDocument refuses the document from then on.
    if (m_closed)
        return;
    m_closed = true;
    // Read into a local because removeDocument clears m_controller.
    if (ZWDocumentController* controller = m_controller)
        controller->removeDocument(*this);
}

void ZWDocument::addWindowController(const ZWWindowControllerPtr& controller)
{
    if (!controller)
        return;
    // Adding a controller twice keeps one entry but still attaches it again.
    if (!m_windowControllers.contains(controller))
        m_windowControllers.append(controller);
    controller->setDocument(this);
}

void ZWDocument::removeWindowController(const ZWWindowControllerPtr& controller)
{
    // A controller not in the list is left untouched, even if it points at this document.
    if (!controller || !m_windowControllers.removeOne(controller))
        return;
    if (controller->document() == this)
        controller->setDocument(nullptr);
}

void ZWDocument::showWindows()
{
    // A copy: showing a window may make its controller change the list.
    const QList<ZWWindowControllerPtr> controllers = m_windowControllers;
    for (const ZWWindowControllerPtr& controller : controllers)
        controller->showWindow();
}

bool ZWDocument::hasAttachedSheet() const
{
    for (const ZWWindowControllerPtr& controller : m_windowControllers) {
        if (controller->hasAttachedSheet())
            return true;
    }
    return false;
}

QObject* ZWDocument::windowForSheet() const
{
    for (const ZWWindowControllerPtr& controller : m_windowControllers) {
        // The first controller, in the order added, whose window exists; null with no controllers,
        // and saveAs then passes a null window to the panel.
        if (QObject* window = controller->windowObject())
            return window;
    }
    return nullptr;
}

void ZWDocument::setWindowControllerFactory(WindowControllerFactory factory)
{
    factoryStorage() = std::move(factory);
}

const ZWDocument::WindowControllerFactory& ZWDocument::windowControllerFactory()
{
    return factoryStorage();
}

void ZWDocument::updateChangeCount(ZWDocumentChangeType change)
{
    // The state before and after is compared so the notification is posted only on crossing 0:
    // from 1, Undone gives 0 and posts; from 2 it gives 1 and does not. After a save sets 0, an
    // undo gives -1, which counts as edited.
    const bool wasEdited = isDocumentEdited();
    switch (change) {
    case ZWDocumentChangeType::Done:
    case ZWDocumentChangeType::Redone:
        ++m_changeCount;
        m_unautosavedChanges = true;
        break;
    case ZWDocumentChangeType::Undone:
        --m_changeCount;
        m_unautosavedChanges = true;
        break;
    case ZWDocumentChangeType::Cleared:
        // Cleared also drops the autosave flag, since the contents now match the file.
        m_changeCount = 0;
        m_unautosavedChanges = false;
        break;
    }
    if (wasEdited != isDocumentEdited())
        ZWNotificationCenter::defaultCenter().post(kZWDocumentEditedStateDidChangeNotification, this);
}

bool ZWDocument::writeToPath(const QString& path, const QString& type, ZWSaveOperation, ZWError* error)
{
    return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentWriteError,
                        QStringLiteral("The document “%1” could not be saved: documents of type “%2” cannot be written.")
                            .arg(QFileInfo(path).fileName(), type),
                        {{QStringLiteral("path"), path}});
}

bool ZWDocument::saveToPath(const QString& path, const QString& type, ZWSaveOperation operation, ZWError* error)
{
    // A failed write leaves the path, type and count as they were.
    if (!writeToPath(path, type, operation, error))
        return false;
    // An autosave keeps the count, so the document stays edited until a real save.
    if (operation == ZWSaveOperation::Autosave) {
        m_unautosavedChanges = false;
        return true;
    }
    m_filePath = path;
    m_fileType = type;
    updateChangeCount(ZWDocumentChangeType::Cleared);
    return true;
}

bool ZWDocument::save(ZWError* error)
{
    if (m_filePath.isEmpty())
        return saveAs(error);
    return saveToPath(m_filePath, m_fileType, ZWSaveOperation::Save, error);
}

bool ZWDocument::saveAs(ZWError* error)
{
    ZWSavePanelOptions options;
    options.nameFieldStringValue = displayName();
    // Example: display name "Song" and type "proj" suggest "Song.proj" and allow only that type.
    if (!m_fileType.isEmpty()) {
        options.allowedFileTypes = {m_fileType};
        options.nameFieldStringValue += QLatin1Char('.') + m_fileType;
    }
    options.window = windowForSheet();
    std::optional<QString> path = ZWPrompter::current()->runSavePanel(options);
    // A cancelled panel returns false and leaves the error untouched.
    if (!path)
        return false;
    QString type = m_fileType;
    // Without a type, the chosen extension becomes it; with one, "Song.txt" for type "proj"
    // becomes "Song.txt.proj", while "Song.PROJ" matches regardless of case and is kept.
    if (type.isEmpty())
        type = QFileInfo(*path).suffix().toLower();
    else if (QFileInfo(*path).suffix().compare(type, Qt::CaseInsensitive) != 0)
        *path += QLatin1Char('.') + type;
    return saveToPath(*path, type, ZWSaveOperation::SaveAs, error);
}

bool ZWDocument::autosaveInPlace(ZWError* error)
{
    // Nothing to write (no file, or no changes since the last save or autosave) counts as success.
    if (m_filePath.isEmpty() || !m_unautosavedChanges)
        return true;
    return saveToPath(m_filePath, m_fileType, ZWSaveOperation::Autosave, error);
}

bool ZWDocument::revertToContentsOfPath(const QString& path, const QString& type, ZWError* error)
{
    // A failed read keeps the undo steps and the count.
    if (!readFromPath(path, type, error))
        return false;
    // The undo steps belong to the contents before the revert, so they go before the count is
    // cleared.
    m_undoManager->removeAllActions();
    updateChangeCount(ZWDocumentChangeType::Cleared);
    return true;
}
