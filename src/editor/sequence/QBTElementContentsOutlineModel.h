#pragma once

#include "ZWObject.h"

#include <QAbstractItemModel>
#include <QHash>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VivuPatch;
class VivuShapeLayer;

// The items of the element-contents outline: the focus patch's layers that are not hidden from editing
// (index 0, the top of the stack, first), under a nested element its sublayers, and under a shape layer
// its shapes with the topmost (the last of its list) first. One column. The model reads the patch on
// each reload and keeps the items it read until the next one, so the outline's rows never see a list
// that changed under them.
//
// Drags carry the dragged rows (positions in the whole tree, in the order the outline lists them) under
// "QBTLayersAndShapesDragDataType", with the identity of the outline and of the element shown: a drag
// of another outline, or of this outline before the element changed, is refused.
class QBTElementContentsOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static const QString kDragDataType;

    explicit QBTElementContentsOutlineModel(QObject* parent = nullptr);
    ~QBTElementContentsOutlineModel() override;

    std::shared_ptr<VivuPatch> patch() const { return m_patch; }
    // Sets the patch to show and a new drag identity, then reloads.
    void setPatch(const std::shared_ptr<VivuPatch>& patch);
    void reload();

    ZWObjectPtr itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const ZWObject* item) const;
    // The item that lists the item (a layer for a shape, a nested element for a sublayer), none at the top.
    ZWObjectPtr parentItemOf(const ZWObject* item) const;
    // The item's position in the whole tree (every item listed, depth first), or -1.
    qint64 treeRowOfItem(const ZWObject* item) const;
    ZWObjectPtr itemAtTreeRow(qint64 row) const;
    qint64 treeRowCount() const { return qint64(m_order.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    // The leading items of the kind of the first one (layers or shapes), in tree order.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // The drag data of the rows with the two identities, and the rows read back from drag data when it
    // names both identities (none otherwise). The reader takes any bytes; rows are not checked.
    static QByteArray dragDataOfTreeRows(const QList<qint64>& rows, quint64 outlineIdentity, quint64 elementIdentity);
    static std::optional<QList<qint64>> treeRowsOfDragData(const QByteArray& bytes, quint64 outlineIdentity,
                                                           quint64 elementIdentity);
    // The tree rows a drag of this outline for the element shown carries (rows it does not list are
    // left out); none for any other data.
    std::optional<QList<qint64>> draggedTreeRows(const QMimeData& data) const;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Drops go to the handler with the dragged tree rows, the item dropped on or into (none: the top
    // level) and the child index there (-1: onto the item).
    using DropHandler = std::function<bool(const QList<qint64>& rows, const ZWObjectPtr& item, int childIndex)>;
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    struct Node {
        ZWObjectPtr item;
        Node* parent = nullptr;
        int row = 0;
        qint64 treeRow = 0;
        // The item is a shape of a shape layer's list.
        bool isShape = false;
        std::vector<Node*> children;
    };
    // Lists `items` under `node`, and what each lists.
    void fill(Node& node, const QList<ZWObjectPtr>& items);
    void fillShapes(Node& node, const VivuShapeLayer& layer);
    // The item's node under `parent`, or none when the item is listed already.
    Node* addNode(Node& parent, const ZWObjectPtr& item);
    QList<ZWObjectPtr> childrenOf(const ZWObject* item) const;
    Node* nodeOf(const QModelIndex& index) const;

    std::shared_ptr<VivuPatch> m_patch;
    Node m_root;
    // Every node but the root, in tree order (a deque: nodes stay where they are as it grows).
    std::deque<Node> m_storage;
    std::vector<Node*> m_order;
    QHash<const ZWObject*, Node*> m_nodes;
    quint64 m_outlineIdentity = 0;
    quint64 m_elementIdentity = 0;
    DropHandler m_dropHandler;
};
