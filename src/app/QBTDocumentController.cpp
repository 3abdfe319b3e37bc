/*
 * Implements the application's document controller on top of ZWDocumentController.
 * createInBatchMode fixes the job fields once, and the batch flag makes reopenDocumentForPath
 * refuse to restore documents. The last active document is held as a weak pointer:
 * windowDidBecomeMain sets it, and windowWillClose or documentWasRemoved clear it through
 * isLastActive. Closing asks the current prompter through reviewChangesBeforeClosing.
 * closeDocument reports each window to windowWillClose before removing it, then closes the
 * document.
 */
#include "QBTDocumentController.h"

#include "ZWStringFormat.h"
#include "ZWLog.h"
#include "ZWPrompter.h"

#include <QApplication>
#include <QWidget>

QBTDocumentController::QBTDocumentController() = default;

QBTDocumentController::~QBTDocumentController() = default;

std::shared_ptr<QBTDocumentController>
QBTDocumentController::createInBatchMode(const QString& operation, const QString& inputDocumentPath,
                                         const std::optional<QString>& targetPath)
{
    auto controller = std::make_shared<QBTDocumentController>();
    controller->m_inBatchMode = true;
    // Lower-cased here so that runJob's comparison with "export" accepts any capitalisation.
    controller->m_batchOp = operation.toLower();
    controller->m_batchInputDocumentPath = inputDocumentPath;
    controller->m_batchTargetPath = targetPath;
    return controller;
}

void QBTDocumentController::windowDidBecomeMain(ZWDocument* windowDocument)
{
    if (!windowDocument)
        return;
    // Only a document owned by a shared pointer can be referred to weakly; every document the
    // controller opens is.
    std::weak_ptr<ZWObject> object = windowDocument->weak_from_this();
    // A document not held by a shared pointer gives an expired weak reference and leaves the
    // record unchanged.
    if (object.expired())
        return;
    // The cast yields null when the object is not a ZWDocument, and assigning that empties the
    // record.
    m_lastActiveDocument = std::dynamic_pointer_cast<ZWDocument>(object.lock());
}

void QBTDocumentController::windowWillClose(ZWDocument* windowDocument)
{
    // Closing a window of any other document leaves the record as it is.
    if (windowDocument && isLastActive(windowDocument))
        m_lastActiveDocument.reset();
}

bool QBTDocumentController::isLastActive(const ZWDocument* document) const
{
    // Compares addresses through a temporary lock, so an expired record never matches.
    const ZWDocumentPtr last = m_lastActiveDocument.lock();
    return last && last.get() == document;
}

void QBTDocumentController::documentWasRemoved(ZWDocument& document)
{
    if (isLastActive(&document))
        m_lastActiveDocument.reset();
}

void QBTDocumentController::reopenDocumentForPath(const QString& path, const QString& contentsPath, bool display,
                                                  const OpenCompletion& completion)
{
    // The completion is still called, with no document, no flag and no error, so a caller waiting
    // on it is not left hanging.
    if (m_inBatchMode) {
        ZWLog(QStringLiteral("in batch mode, won't reopen document"));
        if (completion)
            completion(nullptr, false, nullptr);
        return;
    }
    ZWDocumentController::reopenDocumentForPath(path, contentsPath, display, completion);
}

QString QBTDocumentController::projectDocumentType()
{
    return QStringLiteral("plinth");
}

ZWDocumentPtr QBTDocumentController::openUntitledDocumentAndDisplay(bool display, ZWError* error)
{
    // Having no factory fails the same way as a factory that answers null.
    ZWDocumentPtr document = m_untitledFactory ? m_untitledFactory() : nullptr;
    if (!document) {
        ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentNoDocumentClassError,
                     QStringLiteral("A new project could not be made: this application makes no new documents."));
        return nullptr;
    }
    // The file type is set before the document joins the open documents.
    document->setFileType(projectDocumentType());
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

ZWDocumentPtr QBTDocumentController::currentDocument() const
{
    // Matches the active top-level widget against each window controller's window object; the
    // welcome window, or any window no document's controller owns, gives none.
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (const ZWDocumentPtr& document : documents()) {
        for (const ZWWindowControllerPtr& controller : document->windowControllers()) {
            if (controller->windowObject() == active)
                return document;
        }
    }
    return nullptr;
}

bool QBTDocumentController::reviewChangesBeforeClosing(ZWDocument& document)
{
    if (!document.isDocumentEdited())
        return true;
    const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current();
    QObject* window = document.windowForSheet();
    // Answers are button indexes in list order: 0 Save, 1 Cancel, 2 Don't Save.
    const int answer = prompter->runAlert(
        ZWAlertStyle::Warning,
        ZWFormat(QStringLiteral("Do you want to save the changes made to the project \"%@\"?"), document.displayName()),
        QString(), {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}, window);
    if (answer == 2)
        return true;
    // Cancel, or any index other than the three, keeps the document open.
    if (answer != 0)
        return false;
    ZWError error;
    if (document.save(&error))
        return true;
    // A failed save that leaves the error null is not presented, but it still keeps the document
    // open.
    if (!error.isNull())
        prompter->presentError(error, window);
    return false;
}

bool QBTDocumentController::reviewAllChangesBeforeQuitting()
{
    // Follows the controller's document order; documents after the first refusal are never asked.
    for (const ZWDocumentPtr& document : documents()) {
        if (!reviewChangesBeforeClosing(*document))
            return false;
    }
    return true;
}

void QBTDocumentController::closeDocument(const ZWDocumentPtr& document)
{
    if (!document)
        return;
    // The controller list is copied first, because removing controllers changes the document's own
    // list during the loop.
    const QList<ZWWindowControllerPtr> controllers = document->windowControllers();
    for (const ZWWindowControllerPtr& controller : controllers) {
        // Called once per controller, so a document with two windows reports twice; the second
        // call finds the record already cleared.
        windowWillClose(document.get());
        document->removeWindowController(controller);
    }
    document->close();
}
