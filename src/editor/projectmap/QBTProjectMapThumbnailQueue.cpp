/*
 * Queues thumbnail renders of screens and renders at most one per turn of the event loop.
 * requestThumbnail merges requests per screen and posts a zero-delay turn, and a flag keeps at
 * most one turn pending. Each renderNext first prunes entries and delivers thumbnails that came in
 * meanwhile. It then renders the first entry the visibility test accepts, stores the image on the
 * screen, notifies its requesters and posts another turn while entries remain. Screens whose
 * render failed are kept in a set that turns away new requests until forgetFailure or clear.
 */
#include "QBTProjectMapThumbnailQueue.h"

#include "KMPixelBuffer.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTProjectNodeViewController.h"
#include "ZWLog.h"

#include <QTimer>
#include <algorithm>

QBTProjectMapThumbnailQueue::QBTProjectMapThumbnailQueue(QObject* parent) : QObject(parent) {}

QBTProjectMapThumbnailQueue::~QBTProjectMapThumbnailQueue() = default;

void QBTProjectMapThumbnailQueue::requestThumbnail(const std::shared_ptr<QBTFragment>& screen,
                                                   QBTProjectNodeViewController* requester)
{
    // A screen whose render failed is not queued again, so a bad screen cannot cause a render on
    // every request.
    if (!screen || !requester || m_failed.contains(screen.get()))
        return;
    // Entries are matched by locking their weak pointer; an entry whose screen has gone never
    // matches and is pruned later.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.screen.lock() == screen; });
    if (found != m_entries.end()) {
        // Each block is listed once, so it hears thumbnailDidArrive once per render.
        if (!found->requesters.contains(requester))
            found->requesters.append(requester);
    } else {
        m_entries.push_back({screen, {requester}});
    }
    // A turn is posted even when the request merged into an existing entry.
    postTurn();
}

void QBTProjectMapThumbnailQueue::visibleAreaDidChange()
{
    if (!m_entries.empty())
        postTurn();
}

void QBTProjectMapThumbnailQueue::clear()
{
    m_entries.clear();
    // Clearing also forgets failures, so a project handed in later starts with no screen turned
    // away.
    m_failed.clear();
}

void QBTProjectMapThumbnailQueue::postTurn()
{
    // At most one turn is pending; requests made before it runs are picked up by that turn.
    if (m_turnPosted)
        return;
    m_turnPosted = true;
    // With `this` as context, the pending call is dropped if the queue is destroyed first.
    QTimer::singleShot(0, this, [this] { renderNext(); });
}

void QBTProjectMapThumbnailQueue::deliver(Entry& entry)
{
    // QPointer skips blocks destroyed since they asked.
    for (const QPointer<QBTProjectNodeViewController>& requester : std::as_const(entry.requesters)) {
        if (requester)
            requester->thumbnailDidArrive();
    }
}

void QBTProjectMapThumbnailQueue::renderNext()
{
    // Cleared first so the postTurn at the end can schedule the next turn.
    m_turnPosted = false;
    // Screens that went, or whose blocks all went, are dropped; screens that got a thumbnail meanwhile
    // hand it out without a render.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Drops requesters whose QPointer has become null because their block was destroyed.
        it->requesters.removeAll(nullptr);
        const std::shared_ptr<QBTFragment> screen = it->screen.lock();
        if (screen && !it->requesters.isEmpty() && !screen->thumbnailImage().isNull())
            deliver(*it);
        if (!screen || it->requesters.isEmpty() || !screen->thumbnailImage().isNull())
            it = m_entries.erase(it);
        else
            ++it;
    }
    // The first entry in request order that is visible wins; with no test, the first entry.
    const auto due = std::find_if(m_entries.begin(), m_entries.end(), [this](const Entry& entry) {
        if (!m_visible)
            return true;
        const std::shared_ptr<QBTFragment> screen = entry.screen.lock();
        return screen && m_visible(screen.get());
    });
    // When nothing waiting is visible, no turn is posted; visibleAreaDidChange restarts the queue.
    if (due == m_entries.end())
        return;
    // Copied before erasing, because erase invalidates `due`.
    Entry entry = *due;
    m_entries.erase(due);
    const std::shared_ptr<QBTFragment> screen = entry.screen.lock();
    const QImage image = renderThumbnail(*screen);
    if (image.isNull()) {
        // Recorded by address, so later requests for this screen return early until forgetFailure.
        m_failed.insert(screen.get());
    } else {
        screen->setThumbnailImage(image);
        deliver(entry);
    }
    // The next turn may find only out-of-view entries and stop without posting again.
    if (!m_entries.empty())
        postTurn();
}

QImage QBTProjectMapThumbnailQueue::renderThumbnail(QBTFragment& screen)
{
    const QBTDocumentServices::PreviewRendererFactory& factory = QBTDocumentServices::previewRendererFactory();
    // With no factory set, nothing renders and the caller gets a null image.
    std::unique_ptr<QBTFragmentPreviewRendering> renderer = factory ? factory() : nullptr;
    if (!renderer)
        return QImage();
    renderer->setPixelBufferMaxSize(QSize(kPixelBufferMaxSide, kPixelBufferMaxSide));
    KMPixelBufferRef buffer = renderer->renderKMPixelBufferForFragment(&screen, screen.defaultScreenFormat());
    if (!buffer)
        return QImage();
    KMError error{};
    QImage picture = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr, &error);
    // The buffer is released on both paths, once its contents are copied.
    KMPixelBufferRelease(buffer);
    if (picture.isNull()) {
        ZWLog(QStringLiteral("** %s: could not convert the thumbnail of '%@': %i"), ZW_METHOD_NAME, screen.name(),
              int(error.code));
        KMErrorFree(&error);
        return QImage();
    }
    const QSize size = screen.thumbnailDefaultSize().toSize();
    // An empty default size keeps the rendered size; otherwise the picture is stretched to it,
    // aspect ratio ignored.
    if (size.isEmpty() || size == picture.size())
        return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
