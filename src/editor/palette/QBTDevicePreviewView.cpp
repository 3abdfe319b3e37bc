/*
 * Shares preview storage, change tracking, hover and double-click handling between the device
 * views. setPreviewImagesDictionary may run on any thread. Under the lock it swaps in the new
 * dictionary and collects the formats that differ, then it queues previewsDidChange to the GUI
 * thread, which repaints just those formats' rects or the whole view. Hover comes from the rects
 * that updateTrackingAreas stores, while double-clicks test displayRectsByFormat directly.
 */
#include "QBTDevicePreviewView.h"

#include "QBTDevicePreviewLayout.h"
#include "QBTDevicePreviewListDelegate.h"

#include <QMouseEvent>
#include <QRegion>
#include <utility>

QBTDevicePreviewView::QBTDevicePreviewView(QWidget* parent) : QWidget(parent)
{
    // Without mouse tracking, mouseMoveEvent would arrive only while a button is held, and devices
    // would not hover.
    setMouseTracking(true);
}

QBTDevicePreviewView::~QBTDevicePreviewView() = default;

void QBTDevicePreviewView::setPreviewImagesDictionary(const std::optional<QBTDevicePreviewDictionary>& previews)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // An absent dictionary empties the previews and marks the whole view for repainting.
        const QBTDevicePreviewDictionary next = previews.value_or(QBTDevicePreviewDictionary());
        if (!previews)
            m_allPreviewsChanged = true;
        const auto differs = [](const QBTDevicePreviewRecord& a, const QBTDevicePreviewRecord& b) {
            // Equal cache keys mean the same image data, so handing in the same image again does
            // not count as a change.
            return a.image.cacheKey() != b.image.cacheKey() || a.previewFormat != b.previewFormat;
        };
        // Changed formats pile up across calls until previewsDidChange takes them, so several
        // updates before one queued call are merged.
        for (auto it = next.cbegin(); it != next.cend(); ++it) {
            const auto old = m_previews.constFind(it.key());
            if (old == m_previews.cend() || differs(*old, *it))
                m_changedFormats.insert(it.key());
        }
        // A format whose preview was removed is redrawn as well.
        for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
            if (!next.contains(it.key()))
                m_changedFormats.insert(it.key());
        }
        m_previews = next;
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
    QSet<QBTMobileScreenFormat> changed;
    bool all = false;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // The set is taken and emptied under the lock, so a later setPreviewImagesDictionary
        // starts a fresh set.
        changed.swap(m_changedFormats);
        all = std::exchange(m_allPreviewsChanged, false);
    }
    if (all) {
        update();
        return;
    }
    const QMap<QBTMobileScreenFormat, QRectF> rects = displayRectsByFormat();
    QRegion dirty;
    for (QBTMobileScreenFormat format : changed) {
        // value() gives an empty rect for a format that is not listed, which forces a full
        // repaint. Example: in a view 1000 high, the up-rect (0, 800, 125, 200) becomes (0, 0,
        // 125, 200) and is grown to (-1, -1, 127, 202).
        const QRectF up = rects.value(format);
        if (up.isEmpty()) {
            update();
            return;
        }
        // A point of margin for smoothed edges.
        dirty += QRectF(up.x(), height() - up.y() - up.height(), up.width(), up.height()).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void QBTDevicePreviewView::updateTrackingAreas()
{
    // When nothing is hovered, the check below sets 0 over 0 and returns without a repaint.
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
    // The rects count from the view's height, so every resize recomputes them.
    updateTrackingAreas();
}

void QBTDevicePreviewView::mouseMoveEvent(QMouseEvent* event)
{
    // Devices hover only in the active window.
    const QPointF point = upwards(event->position());
    // The hit test runs on the stored areas, so an empty map means nothing hovers.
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
        // This tests displayRectsByFormat rather than the tracking areas, so a disabled list still
        // reports double-clicks. A result of 0 sends nothing.
        if (const QBTMobileScreenFormat format = QBTDevicePreviewLayout::formatAtPoint(displayRectsByFormat(), point))
            m_delegate->devicePreviewList(this, format);
    }
    QWidget::mouseDoubleClickEvent(event);
}

void QBTDevicePreviewView::changeEvent(QEvent* event)
{
    // Losing activation drops the hover, matching mouseMoveEvent, which hovers only in the active
    // window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        setFormatWithMouseOver(0);
    QWidget::changeEvent(event);
}

void QBTDevicePreviewView::setFormatWithMouseOver(QBTMobileScreenFormat format)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // An unchanged format returns early, which spares a repaint on every mouse move within one
        // device.
        if (m_formatWithMouseOver == format)
            return;
        m_formatWithMouseOver = format;
    }
    update();
}
