#include "QBTDevicePreviewView.h"

#include "QBTDevicePreviewLayout.h"
#include "QBTDevicePreviewListDelegate.h"

#include <QMouseEvent>

QBTDevicePreviewView::QBTDevicePreviewView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

QBTDevicePreviewView::~QBTDevicePreviewView() = default;

void QBTDevicePreviewView::setPreviewImagesDictionary(const std::optional<QBTDevicePreviewDictionary>& previews)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_previews = previews.value_or(QBTDevicePreviewDictionary());
    }
    // Queued by name: the call runs on the GUI thread, and is dropped if the view is gone by then.
    QMetaObject::invokeMethod(this, "_previewsDidChange", Qt::QueuedConnection, Q_ARG(bool, previews.has_value()));
}

void QBTDevicePreviewView::_previewsDidChange(bool present)
{
    previewsDidChange(present);
}

void QBTDevicePreviewView::previewsDidChange(bool)
{
    update();
}

void QBTDevicePreviewView::updateTrackingAreas()
{
    m_trackingAreas = reactsToPointer() ? trackingAreaRects() : QMap<QBTMobileScreenFormat, QRectF>();
    // No area is left to report the mouse leaving a device that lost its area.
    if (!m_trackingAreas.contains(formatWithMouseOver()))
        setFormatWithMouseOver(0);
}

QBTMobileScreenFormat QBTDevicePreviewView::formatWithMouseOver() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_formatWithMouseOver;
}

void QBTDevicePreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateTrackingAreas();
}

void QBTDevicePreviewView::mouseMoveEvent(QMouseEvent* event)
{
    // Devices hover only in the active window.
    const QPointF point = upwards(event->position());
    setFormatWithMouseOver(isActiveWindow() ? QBTDevicePreviewLayout::formatAtPoint(m_trackingAreas, point) : 0);
    QWidget::mouseMoveEvent(event);
}

void QBTDevicePreviewView::leaveEvent(QEvent* event)
{
    setFormatWithMouseOver(0);
    QWidget::leaveEvent(event);
}

void QBTDevicePreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_delegate && reactsToPointer()) {
        const QPointF point = upwards(event->position());
        if (const QBTMobileScreenFormat format = QBTDevicePreviewLayout::formatAtPoint(displayRectsByFormat(), point))
            m_delegate->devicePreviewList(this, format);
    }
    QWidget::mouseDoubleClickEvent(event);
}

void QBTDevicePreviewView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        setFormatWithMouseOver(0);
    QWidget::changeEvent(event);
}

void QBTDevicePreviewView::setFormatWithMouseOver(QBTMobileScreenFormat format)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_formatWithMouseOver == format)
            return;
        m_formatWithMouseOver = format;
    }
    update();
}
