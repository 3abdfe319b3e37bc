// The project window's cloud preview: a preview session obtained from the maker's cloud service and
// kept with the project.

#include "QBTDocument.h"
#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "QBTMobilePreviewConnector.h"
#include "ZWLog.h"
#include "ZWPrompter.h"

void QBTDocumentWindowController::exportToMobilePreview()
{
    const std::shared_ptr<QBTMobilePreviewConnector> current = m_document.mobilePreviewConnector();
    if (current && !current->sessionId().isEmpty()) {
        _doTavrinCloudWebExportAsPreview(true);
        return;
    }
    auto connector = std::make_shared<QBTMobilePreviewConnector>();
    const std::weak_ptr<QBTDocumentWindowController> weakSelf = weak_from_this();
    const std::weak_ptr<QBTMobilePreviewConnector> weakConnector = connector;
    // The request keeps the connector alive until this has run.
    connector->acquirePreviewSessionId([weakSelf, weakConnector](const std::optional<ZWError>& error, int,
                                                                 const std::optional<QVariantMap>&) {
        const std::shared_ptr<QBTDocumentWindowController> self = weakSelf.lock();
        const std::shared_ptr<QBTMobilePreviewConnector> acquired = weakConnector.lock();
        if (!self)
            return;
        if (error || !acquired || acquired->sessionId().isEmpty()) {
            QBTLog(QStringLiteral("** mobile preview session acquire failed: %@"),
                   error ? error->description : QStringLiteral("(null)"));
            if (error)
                ZWPrompter::current()->presentError(*error, self->window());
            return;
        }
        self->m_document.setMobilePreviewConnector(acquired);
        self->m_document.updateChangeCount(ZWDocumentChangeType::Done);
        self->_doTavrinCloudWebExportAsPreview(true);
    });
}

void QBTDocumentWindowController::_doTavrinCloudWebExportAsPreview(bool)
{
    // Nothing is exported or uploaded: the command ends with the stored preview session.
}
