#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class QMouseEvent;

// The click behaviour of a palette tile: a press and release without a drag, moving at most one point,
// opens an informational alert (through the current ZWPrompter) that says tiles are dragged. The
// collection view hands it the mouse events of the tile pressed.
class QBTInfoAlertingBackgroundView {
public:
    // The tile (its index) and its text for the alert; an empty text gives the usual explanation.
    void setElementCollectionViewItem(const QModelIndex& item) { m_item = item; }
    QModelIndex elementCollectionViewItem() const { return m_item; }
    void setInfoText(const QString& text) { m_infoText = text; }
    // Asked before the alert opens when it implements QBTElementCollectionViewItemDelegate.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }

    // Locations are in the window.
    void mouseDown(const QPointF& location);
    void mouseDragged();
    void mouseUp(const QPointF& location, QMouseEvent* event);
    void rightMouseUp(const QPointF& location, QMouseEvent* event);

    static QString defaultInfoText();

private:
    // Whether the delegate, asked, refused (answer false); `answered` tells whether it was asked.
    bool askDelegate(QMouseEvent* event, bool* answered) const;

    QModelIndex m_item;
    QString m_infoText;
    QPointer<QObject> m_delegate;
    QPointF m_mouseDownLocation;
    bool m_didDrag = false;
};
