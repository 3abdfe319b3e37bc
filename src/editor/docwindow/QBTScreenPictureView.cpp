/*
 * Renders screen pictures lazily through one process-wide queue. A view that paints while outdated
 * queues itself once and posts a zero-delay timer turn. Each turn pops views until it finds one
 * that is still alive, outdated and visible, and renders only that one. If views remain, it posts
 * another turn. renderNow gets a fragment and format from the source, has the renderer produce a
 * pixel buffer, converts that buffer to an image and releases it. paintEvent fills the background
 * and draws the picture fitted and centred, keeping the scaled copy.
 */
#include "QBTScreenPictureView.h"

#include "KMPixelBuffer.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "ZWLog.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// The views waiting for a render, in the order they asked, and whether a turn to render the next one
// is posted.
std::deque<QPointer<QBTScreenPictureView>>& waitingViews()
{
    static std::deque<QPointer<QBTScreenPictureView>> views;
    return views;
}
// At most one timer turn is pending, however many views queue.
bool g_turnPosted = false;

void postRenderTurn();

void renderNextWaitingView()
{
    g_turnPosted = false;
    std::deque<QPointer<QBTScreenPictureView>>& views = waitingViews();
    while (!views.empty()) {
        QPointer<QBTScreenPictureView> view = views.front();
        views.pop_front();
        // A view scrolled out of sight, or rendered meanwhile, asks again when it next paints.
        if (view && !view->hasRendered() && !view->visibleRegion().isEmpty()) {
            view->renderNow();
            // One render per turn, so the event loop runs between renders.
            break;
        }
    }
    if (!views.empty())
        postRenderTurn();
}

void postRenderTurn()
{
    // Without an application object no timer can run, and queued views just wait.
    if (g_turnPosted || !QCoreApplication::instance())
        return;
    g_turnPosted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &renderNextWaitingView);
}

} // namespace

QBTScreenPictureView::QBTScreenPictureView(std::shared_ptr<QBTFragmentPreviewRendering> renderer, Source source,
                                           QWidget* parent)
    : QWidget(parent), m_renderer(std::move(renderer)), m_source(std::move(source))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QBTScreenPictureView::~QBTScreenPictureView() = default;

void QBTScreenPictureView::invalidate()
{
    m_outdated = true;
    update();
}

void QBTScreenPictureView::renderNow()
{
    m_outdated = false;
    // Both images are cleared first, so a missing source, renderer or buffer, or a failed
    // conversion, leaves a null picture and only the background is painted.
    m_picture = QImage();
    m_scaled = QImage();
    const auto [fragment, format] = m_source ? m_source() : std::pair<std::shared_ptr<QBTFragment>, QBTMobileScreenFormat>();
    if (fragment && m_renderer) {
        if (KMPixelBufferRef buffer = m_renderer->renderKMPixelBufferForFragment(fragment.get(), format)) {
            KMError error{};
            m_picture = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr, &error);
            if (m_picture.isNull()) {
                ZWLog(QStringLiteral("** %s: could not convert the picture of '%@': %i"), ZW_METHOD_NAME,
                      fragment->name(), int(error.code));
                KMErrorFree(&error);
            }
            KMPixelBufferRelease(buffer);
        }
    }
    update();
}

QSize QBTScreenPictureView::fittedSize(const QSizeF& pixels, const QSize& box)
{
    if (!(pixels.width() > 0 && pixels.height() > 0) || box.isEmpty())
        return QSize(std::max(box.width(), 1), std::max(box.height(), 1));
    // Example: 1080×1920 pixels in a 120×180 box gives scale min(1, 0.111, 0.09375) = 0.09375, so
    // 101×180.
    const double scale = std::min({1.0, box.width() / pixels.width(), box.height() / pixels.height()});
    return QSize(std::max(1, int(std::lround(pixels.width() * scale))), std::max(1, int(std::lround(pixels.height() * scale))));
}

bool QBTScreenPictureView::hasPendingRenders()
{
    return !waitingViews().empty();
}

void QBTScreenPictureView::paintEvent(QPaintEvent* event)
{
    if (m_outdated) {
        std::deque<QPointer<QBTScreenPictureView>>& views = waitingViews();
        // The search keeps a view that repaints before its render from being queued twice.
        if (std::find(views.begin(), views.end(), this) == views.end())
            views.emplace_back(this);
        postRenderTurn();
    }
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (m_picture.isNull())
        return;
    // The box is in device pixels, so the picture is scaled at screen resolution and then drawn
    // back at logical size.
    const QSize fitted = fittedSize(m_picture.size(), size() * devicePixelRatioF());
    if (m_scaled.size() != fitted)
        m_scaled = m_picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QSizeF shown = QSizeF(fitted) / devicePixelRatioF();
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.drawImage(QRectF(origin, shown), m_scaled);
}
