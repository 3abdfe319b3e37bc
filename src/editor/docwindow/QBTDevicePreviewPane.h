#pragma once

#include "KMTypes.h"
#include "QBTDocumentPane.h"
#include "QBTMobileScreenFormat.h"

#include <QImage>
#include <QPointF>

// The device preview slot (subview 1 of "elementBoxAndDevPreview"): what the project window calls of
// the device previews (QBTDevicePreviewViewController). revealAnimationDidFinish takes the shown
// formats from the document.
class QBTDevicePreviewPane : public QBTDocumentPane {
public:
    // A coalesced render request; dropping the queued requests.
    virtual void enqueueRender() = 0;
    virtual void dequeueRender() = 0;
    // Whether the previews show one image of a widget screen, and that image.
    virtual bool isSingleImageWidgetPreview() const = 0;
    virtual void setWidgetPreviewImage(const QImage& image) = 0;
    // The format rendered last.
    virtual QBTMobileScreenFormat lastRenderedScreenFormat() const = 0;
    // The texture behind the previews (kept alive by its owner while set) and its offset.
    virtual void setCustomBackgroundTexture(KMTextureRef texture) = 0;
    virtual void setCustomBackgroundTextureOffset(const QPointF& offset) = 0;
    // Scrolls the list to the screen's default format; marks the edited format in the list.
    virtual void updateViewForDefaultFormat() = 0;
    virtual void updateViewForScreenFormatInEditing() = 0;
};
