#include "QBTScreenPictureView.h"

#include "KMPixelBuffer.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "ZWLog.h"

#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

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
    const double scale = std::min({1.0, box.width() / pixels.width(), box.height() / pixels.height()});
    return QSize(std::max(1, int(std::lround(pixels.width() * scale))), std::max(1, int(std::lround(pixels.height() * scale))));
}

void QBTScreenPictureView::paintEvent(QPaintEvent* event)
{
    if (m_outdated)
        renderNow();
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (m_picture.isNull())
        return;
    const QSize fitted = fittedSize(m_picture.size(), size() * devicePixelRatioF());
    if (m_scaled.size() != fitted)
        m_scaled = m_picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QSizeF shown = QSizeF(fitted) / devicePixelRatioF();
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.drawImage(QRectF(origin, shown), m_scaled);
}
