#pragma once

#include "QBTInfoAlertingBackgroundView.h"

#include <QListView>

// The palette's grid of tiles: an icon-mode list whose cells are at least 100 × 66 points and share the
// width evenly. A tile drags its catalogue entry with a drag image made from its picture; a click
// without a drag explains dragging (QBTInfoAlertingBackgroundView).
class QBTElementCollectionView : public QListView {
    Q_OBJECT
public:
    static constexpr int kMinimumCellWidth = 100;
    static constexpr int kMinimumCellHeight = 66;

    explicit QBTElementCollectionView(QWidget* parent = nullptr);

    // Asked before a click alert opens, when it implements QBTElementCollectionViewItemDelegate.
    void setTileDelegate(QObject* delegate) { m_tileDelegate = delegate; }
    QObject* tileDelegate() const { return m_tileDelegate; }
    // The role of the text a click on a tile explains (none: the usual explanation).
    void setClickInfoTextRole(int role) { m_clickInfoTextRole = role; }
    // The role of a tile's catalogue entry.
    void setEntryRole(int role) { m_entryRole = role; }

    // The first tile in index order whose cell holds the point (viewport coordinates).
    QModelIndex tileAt(const QPoint& point) const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateGridSize();

    QBTInfoAlertingBackgroundView m_clickAlert;
    QModelIndex m_pressedTile;
    QPointF m_pressLocation;
    QPointer<QObject> m_tileDelegate;
    int m_clickInfoTextRole = -1;
    int m_entryRole = Qt::UserRole + 1;
};
