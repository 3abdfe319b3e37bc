#pragma once

#include "QBTDevicePreviewLayout.h"
#include "QBTDevicePreviewView.h"

class QScrollArea;

// The list of the device preview panel: every screen format the panel lists, one below the other, each
// drawn as a device at the physical size of its screen (QBTDevicePreviewLayout) with the latest preview of
// the edited screen on it and, to its right, its name and size. The format being edited sits on a band,
// the screen's default format reads "Base format", the device under the mouse shows a hint, and a
// double-click on a device tells the delegate.
//
// The list is the document view of the panel's scroll area; it scrolls and measures what is visible
// through that area.
//
// Threads: the previews (QBTDevicePreviewView) and the stencil content size may be set from any thread;
// everything else runs on the GUI thread. The view's lock also guards the layout and the scale; painting
// takes what it draws under the lock once.
class QBTDevicePreviewListView : public QBTDevicePreviewView {
public:
    explicit QBTDevicePreviewListView(QWidget* parent = nullptr);
    ~QBTDevicePreviewListView() override;

    // Points per millimetre of real screen; 1.5 at first. A value that is not finite or not above 0 is
    // ignored. The devices take a new scale at the next resizeToShowFormats.
    double pixelsPerScreenMillimeter() const;
    void setPixelsPerScreenMillimeter(double ppm);

    // The format on the band; setting it repaints.
    QBTMobileScreenFormat screenFormatInEditing() const { return m_screenFormatInEditing; }
    void setScreenFormatInEditing(QBTMobileScreenFormat format);
    // While an element is in focus the screens are black, previews dimmed and no device hovers; the panel
    // repaints and refreshes the hover areas itself.
    bool isDisabled() const { return m_isDisabled; }
    void setIsDisabled(bool disabled) { m_isDisabled = disabled; }
    // The format labelled "Base format".
    QBTMobileScreenFormat baseScreenFormat() const { return m_baseScreenFormat; }
    void setBaseScreenFormat(QBTMobileScreenFormat format) { m_baseScreenFormat = format; }
    // The content size in points of the stencil being previewed. Any thread.
    QSizeF fixedContentSizeInPoints() const;
    void setFixedContentSizeInPoints(const QSizeF& size);

    // Lists `formats` in this order at the current scale; the list becomes as tall as its devices, and at
    // least as tall as the scroll area's viewport.
    void resizeToShowFormats(const QList<QBTMobileScreenFormat>& formats);
    // Scrolls the enclosing scroll area so that the device of `format` is seen a little below the top of
    // the viewport; a format that is not listed does not scroll.
    void scrollToShowFormat(QBTMobileScreenFormat format);
    // Device slots by format.
    QMap<QBTMobileScreenFormat, QRectF> displayRectsByFormat() const override;
    // The listed formats, in display order, whose device shows in the viewport.
    QList<QBTMobileScreenFormat> visibleFormats() const;

    // The device's name as drawn: "iPad" for the tablet, and a name with "(" in two lines broken before it.
    static QString deviceNameLabel(QBTMobileScreenFormat format);
    // The size as drawn: the tablet reads 7.9"-10".
    static QString screenInfoLabel(QBTMobileScreenFormat format);

protected:
    // No hover areas while disabled (double-clicks still reach the delegate).
    QMap<QBTMobileScreenFormat, QRectF> trackingAreaRects() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* enclosingScrollArea() const;
    // The part of the list seen in the viewport (the whole list outside a scroll area).
    QRectF visibleRectUpwards() const;

    QBTDevicePreviewLayout m_layout;
    double m_pixelsPerScreenMillimeter = 1.5;

    mutable std::mutex m_fixedContentSizeLock;
    QSizeF m_fixedContentSize;

    bool m_isDisabled = false;
    QBTMobileScreenFormat m_screenFormatInEditing = 0;
    QBTMobileScreenFormat m_baseScreenFormat = 0;
};
