/*
 * Shows a rendered picture of the screen being edited in place of the interactive canvas. The
 * picture view pulls its subject through a lambda that reads m_document on each call. setDocument
 * therefore only swaps the pointer, invalidates the picture and subscribes again to patch
 * notifications. Both render requests pass straight to the view.
 */
#include "QBTCanvasStandIn.h"

#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTScreenPictureView.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"

QBTCanvasStandIn::QBTCanvasStandIn()
{
    const QBTDocumentServices::PreviewRendererFactory& factory = QBTDocumentServices::previewRendererFactory();
    // Without a factory the view gets a null renderer.
    std::shared_ptr<QBTFragmentPreviewRendering> renderer = factory ? factory() : nullptr;
    m_picture = new QBTScreenPictureView(std::move(renderer), [this]() {
        QBTFragment* fragment = m_document ? m_document->fragmentInEditing() : nullptr;
        // No document or no screen in editing: an empty pair, with a null screen and a default
        // format.
        if (!fragment)
            return std::pair<std::shared_ptr<QBTFragment>, QBTMobileScreenFormat>();
        return std::pair(fragment->sharedAs<QBTFragment>(), fragment->screenFormatInEditing());
    });
    m_picture->setObjectName(QStringLiteral("canvasStandIn"));
    setView(m_picture);
}

QBTCanvasStandIn::~QBTCanvasStandIn()
{
    // The view's source reads this pane: the view goes first.
    setView(nullptr);
}

void QBTCanvasStandIn::setDocument(QBTDocument* document)
{
    m_document = document;
    m_picture->invalidate();
    // The old observation ends before a new one starts, and a null document leaves none.
    m_patchObservation.reset();
    if (!document)
        return;
    // Any patch may post; only the screen in editing's counts.
    m_patchObservation = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr, [this](const ZWNotification& notification) {
            QBTFragment* fragment = m_document ? m_document->fragmentInEditing() : nullptr;
            if (fragment && notification.object() == ZWObjectRef(fragment->tiledPatch()))
                m_picture->invalidate();
        });
}

void QBTCanvasStandIn::enqueueRender()
{
    m_picture->invalidate();
}

void QBTCanvasStandIn::renderNow()
{
    m_picture->renderNow();
}
