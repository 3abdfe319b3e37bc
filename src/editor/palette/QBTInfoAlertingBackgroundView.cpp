/*
 * Turns a click on a palette tile into an alert that tells the user to drag instead. mouseDown
 * records the press location and clears the drag flag, and mouseDragged sets that flag. mouseUp
 * opens the alert only after a press with no drag and no more than one point of movement. If a
 * delegate is present, it must also agree.
 */
#include "QBTInfoAlertingBackgroundView.h"

#include "QBTElementCollectionViewItemDelegate.h"
#include "ZWPrompter.h"

#include <QLineF>

QBTElementCollectionViewItemDelegate::~QBTElementCollectionViewItemDelegate() = default;

QString QBTInfoAlertingBackgroundView::defaultInfoText()
{
    return QStringLiteral("You can drag and drop this item onto the canvas.");
}

void QBTInfoAlertingBackgroundView::mouseDown(const QPointF& location)
{
    m_didDrag = false;
    m_mouseDownLocation = location;
}

void QBTInfoAlertingBackgroundView::mouseDragged()
{
    m_didDrag = true;
}

bool QBTInfoAlertingBackgroundView::askDelegate(QMouseEvent* event, bool* answered) const
{
    auto* delegate = dynamic_cast<QBTElementCollectionViewItemDelegate*>(m_delegate.data());
    *answered = delegate != nullptr;
    return delegate && delegate->elementCollectionViewItemShouldDisplayClickMessage(m_item, event);
}

void QBTInfoAlertingBackgroundView::mouseUp(const QPointF& location, QMouseEvent* event)
{
    if (m_didDrag || QLineF(m_mouseDownLocation, location).length() > 1) {
        m_didDrag = false;
        return;
    }
    bool answered = false;
    // Only a delegate that was asked and answered no stops the alert; without such a delegate the
    // alert opens.
    if (!askDelegate(event, &answered) && answered)
        return;
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("Drag from here to create.");
    alert.informativeText = m_infoText.isEmpty() ? defaultInfoText() : m_infoText;
    alert.buttons = {QStringLiteral("Ok")};
    ZWPrompter::current()->runAlert(alert);
}

void QBTInfoAlertingBackgroundView::rightMouseUp(const QPointF& location, QMouseEvent* event)
{
    bool answered = false;
    // A right click goes on to the left-click path only when a delegate exists and answers yes;
    // mouseUp then asks it a second time.
    if (askDelegate(event, &answered))
        mouseUp(location, event);
}
