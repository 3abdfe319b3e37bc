#pragma once

#include "QBTCanvasPane.h"
#include "ZWNotificationToken.h"

class QBTScreenPictureView;

// The canvas slot's stand-in: the picture of the document's screen in editing, in its edited format,
// scaled to fit. Rendered when the pane is visible and asked to render (enqueueRender: at its next
// paint; renderNow: at once), and again when the screen's patch reports a change; it takes no command.
class QBTCanvasStandIn : public QBTCanvasPane {
public:
    QBTCanvasStandIn();
    ~QBTCanvasStandIn() override;

    QBTScreenPictureView* pictureView() const { return m_picture; }

    void setDocument(QBTDocument* document) override;
    void setDelegate(QBTDocumentWindowController*) override {}
    void enqueueRender() override;
    void renderNow() override;
    // Shown again: the screen may have changed while it was hidden.
    void revealAnimationDidFinish() override { enqueueRender(); }
    QAbstractButton* detachAsWindowButton() const override { return nullptr; }
    void setScreenGuidesVisible(bool) override {}
    void startLayoutBoxingSessionWithClip(const std::shared_ptr<QBTClipBaseElement>&) override {}
    void startPickingSessionWithDelegate(QBTPickingSessionDelegate*) override {}
    void endPickingSession() override {}
    void nudgeSelectionIfMouseInViewByAmount(const QPointF&) override {}
    QImage renderedWidgetPreviewImage() const override { return QImage(); }
    KMTextureRef backgroundTextureOverride() const override { return nullptr; }
    QPointF backgroundTextureOverrideOffset() const override { return QPointF(); }

private:
    QBTDocument* m_document = nullptr;
    QBTScreenPictureView* m_picture = nullptr;
    ZWNotificationToken m_patchObservation;
};
