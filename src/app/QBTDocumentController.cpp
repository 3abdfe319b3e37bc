#include "QBTDocumentController.h"

#include "ZWLog.h"

QBTDocumentController::QBTDocumentController() = default;

QBTDocumentController::~QBTDocumentController() = default;

std::shared_ptr<QBTDocumentController>
QBTDocumentController::createInBatchMode(const QString& operation, const QString& inputDocumentPath,
                                         const std::optional<QString>& targetPath)
{
    auto controller = std::make_shared<QBTDocumentController>();
    controller->m_inBatchMode = true;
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
    if (object.expired())
        return;
    m_lastActiveDocument = std::dynamic_pointer_cast<ZWDocument>(object.lock());
}

void QBTDocumentController::windowWillClose(ZWDocument* windowDocument)
{
    if (windowDocument && isLastActive(windowDocument))
        m_lastActiveDocument.reset();
}

bool QBTDocumentController::isLastActive(const ZWDocument* document) const
{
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
    if (m_inBatchMode) {
        ZWLog(QStringLiteral("in batch mode, won't reopen document"));
        if (completion)
            completion(nullptr, false, nullptr);
        return;
    }
    ZWDocumentController::reopenDocumentForPath(path, contentsPath, display, completion);
}
