#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws the plug-in manager's "updateButton" column: a small centred "Update" push button, enabled and
// bordered only on rows that offer an update (QBTPluginManagerOutlineModel::OffersUpdateRole), nothing
// elsewhere. A click on an enabled button selects its row and runs the press handler with that row.
class QBTPluginManagerUpdateButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using PressHandler = std::function<void(const QModelIndex& index)>;
    explicit QBTPluginManagerUpdateButtonDelegate(PressHandler handler, QObject* parent = nullptr);

    // Where the button of a cell stands.
    static QRect buttonRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    PressHandler m_handler;
};
