#pragma once

#include "QBTDevicePreviewRecord.h"

#include <QMap>
#include <QRectF>
#include <QSet>
#include <QWidget>
#include <mutex>
#include <optional>

class QBTDevicePreviewListDelegate;

// What the device preview list and the widget preview views share: the previews handed over by the panel,
// hover areas on the devices, and double-clicks reported to the delegate.
//
// Geometry grows upwards: y = 0 is the bottom of the view, and a rectangle's y is its bottom edge.
// Subclasses turn it into widget coordinates only when they paint.
//
// Threads: setPreviewImagesDictionary may be called from any thread; everything else runs on the GUI thread.
// `m_lock` guards the previews, the format under the mouse and what subclasses add to it. A caller that
// holds a lock of its own while handing over previews takes it before this one, never after.
class QBTDevicePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit QBTDevicePreviewView(QWidget* parent = nullptr);
    ~QBTDevicePreviewView() override;

    // Keeps a copy of `previews` (none: no previews) and tells the view on the GUI thread
    // (previewsDidChange). Any thread.
    void setPreviewImagesDictionary(const std::optional<QBTDevicePreviewDictionary>& previews);

    QBTDevicePreviewListDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTDevicePreviewListDelegate* delegate) { m_delegate = delegate; }

    // The devices' rectangles by format: where they hover and take double-clicks.
    virtual QMap<QBTMobileScreenFormat, QRectF> displayRectsByFormat() const = 0;
    // Puts the hover areas on the devices again; the view does so itself whenever its size changes. A device
    // that loses its area stops hovering.
    void updateTrackingAreas();
    // The format of the device the mouse is over, 0 for none.
    QBTMobileScreenFormat formatWithMouseOver() const;

protected:
    // Whether devices hover and take double-clicks at all.
    virtual bool reactsToPointer() const { return true; }
    // The hover areas to install; the devices' rectangles unless a subclass knows better.
    virtual QMap<QBTMobileScreenFormat, QRectF> trackingAreaRects() const { return displayRectsByFormat(); }
    // On the GUI thread after the previews were handed over; `present` is false for none. Repaints the
    // devices whose preview changed (the whole view when one has no rectangle).
    virtual void previewsDidChange(bool present);

    QPointF upwards(const QPointF& widgetPoint) const { return QPointF(widgetPoint.x(), height() - widgetPoint.y()); }

    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    mutable std::mutex m_lock;
    QBTDevicePreviewDictionary m_previews;
    // The formats whose preview changed since the view last heard of it (all: none handed over, or
    // every one to be drawn again).
    QSet<QBTMobileScreenFormat> m_changedFormats;
    bool m_allPreviewsChanged = false;
    QBTMobileScreenFormat m_formatWithMouseOver = 0;

private slots:
    void _previewsDidChange(bool present);

private:
    void setFormatWithMouseOver(QBTMobileScreenFormat format);

    QMap<QBTMobileScreenFormat, QRectF> m_trackingAreas;
    QBTDevicePreviewListDelegate* m_delegate = nullptr;
};
