/*
 * The drop target for the plug-in manager. Drag enter accepts any drag that carries URLs as a
 * copy; the drop keeps only the local files among them and gives them to the delegate on the main
 * queue after a short delay.
 */
#include "QBTPluginManagerBackgroundView.h"

#include "ZWMainQueue.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

QBTPluginManagerBackgroundView::QBTPluginManagerBackgroundView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

QList<QUrl> QBTPluginManagerBackgroundView::fileURLsOf(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files << url;
    }
    return files;
}

void QBTPluginManagerBackgroundView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void QBTPluginManagerBackgroundView::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepted without looking at the data, because a drag refused at enter gets no move events.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QBTPluginManagerBackgroundView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void QBTPluginManagerBackgroundView::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = fileURLsOf(event->mimeData()->urls());
    if (urls.isEmpty()) {
        // A drop that holds only remote URLs is refused, so its source sees no copy.
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The QPointer covers the view being destroyed during the delay, and the delegate is read when
    // the call fires, not at the time of the drop.
    QPointer<QBTPluginManagerBackgroundView> self(this);
    ZWMainQueue::after(0.1, this, [self, urls] {
        if (self && self->m_delegate)
            self->m_delegate->backgroundViewDidReceiveDropOfURLs(urls);
    });
}
