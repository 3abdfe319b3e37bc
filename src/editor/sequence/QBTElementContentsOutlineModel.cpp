/*
 * Builds the outline's tree once for each reload: childrenOf decides what an item lists, fill
 * walks the items depth first, and addNode gives each item one node in m_storage, noted in m_order
 * at its tree row and in m_nodes by address. Qt indexes carry a Node pointer, so indexes and
 * lookups hold only until the next reload. Drags encode tree rows as CBOR stamped with the outline
 * and element identities; the drop itself is left to the handler.
 */
#include "QBTElementContentsOutlineModel.h"

#include "VivuElement.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledShape.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QMimeData>
#include <algorithm>
#include <atomic>

const QString QBTElementContentsOutlineModel::kDragDataType = QStringLiteral("QBTLayersAndShapesDragDataType");

namespace {

// Identities of outlines and of the elements they showed: never the same twice in a run.
quint64 elementContentsNextIdentity()
{
    // Atomic, so models made on different threads still get distinct numbers; 0, the members'
    // default, is never handed out.
    static std::atomic<quint64> next{1};
    return next++;
}

} // namespace

QBTElementContentsOutlineModel::QBTElementContentsOutlineModel(QObject* parent)
    : QAbstractItemModel(parent), m_outlineIdentity(elementContentsNextIdentity()),
      m_elementIdentity(elementContentsNextIdentity())
{
}

QBTElementContentsOutlineModel::~QBTElementContentsOutlineModel() = default;

void QBTElementContentsOutlineModel::setPatch(const std::shared_ptr<VivuPatch>& patch)
{
    m_patch = patch;
    // A new identity even when the same patch is set again, so drags begun before are refused.
    m_elementIdentity = elementContentsNextIdentity();
    reload();
}

QList<ZWObjectPtr> QBTElementContentsOutlineModel::childrenOf(const ZWObject* item) const
{
    QList<ZWObjectPtr> children;
    // A null item is the top level: the patch's layers that are visible in editing.
    if (!item) {
        if (m_patch) {
            for (const VivuLayerPtr& layer : m_patch->layersVisibleInEditing())
                children.append(layer);
        }
    } else if (const auto* element = dynamic_cast<const VivuElement*>(item)) {
        // Elements are tested before shape layers, so an element that is also a shape layer lists
        // its sublayers.
        for (const VivuLayerPtr& layer : element->sublayers())
            children.append(layer);
    } else if (const auto* shapeLayer = dynamic_cast<const VivuShapeLayer*>(item)) {
        if (const std::shared_ptr<VivuShapesNode> node = shapeLayer->shapesNode()) {
            const QList<ZWStyledShapePtr>& shapes = node->shapes();
            // Walks the list backwards so the topmost shape comes first; null shapes are skipped.
            for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
                if (shapes[i])
                    children.append(shapes[i]);
            }
        }
    }
    return children;
}

QBTElementContentsOutlineModel::Node* QBTElementContentsOutlineModel::addNode(Node& parent, const ZWObjectPtr& item)
{
    // An item listed twice (a list that holds the same shape twice) keeps its first row only.
    const qsizetype listed = m_nodes.size();
    // operator[] inserts an empty slot when the item is new; an unchanged size means it was listed
    // already, and the later occurrence gets no row.
    Node*& slot = m_nodes[item.get()];
    if (m_nodes.size() == listed)
        return nullptr;
    // A deque keeps earlier nodes in place as it grows, so the pointers in m_order, children,
    // m_nodes and indexes stay valid.
    Node& child = m_storage.emplace_back();
    child.item = item;
    child.parent = &parent;
    child.row = int(parent.children.size());
    // The node enters m_order before its children are filled, so tree rows count in depth-first
    // preorder.
    child.treeRow = qint64(m_order.size());
    m_order.push_back(&child);
    parent.children.push_back(&child);
    slot = &child;
    return &child;
}

void QBTElementContentsOutlineModel::fill(Node& node, const QList<ZWObjectPtr>& items)
{
    for (const ZWObjectPtr& item : items) {
        if (!item)
            continue;
        Node* child = addNode(node, item);
        if (!child)
            continue;
        const auto* shapeLayer = dynamic_cast<const VivuShapeLayer*>(item.get());
        // Plain shape layers take the shape fast path; elements, shape layers or not, go through
        // childrenOf.
        if (shapeLayer && !dynamic_cast<const VivuElement*>(item.get()))
            fillShapes(*child, *shapeLayer);
        else
            fill(*child, childrenOf(item.get()));
    }
}

void QBTElementContentsOutlineModel::fillShapes(Node& node, const VivuShapeLayer& layer)
{
    // Thousands of shapes are listed straight from the layer's list, topmost (last) first, and are not
    // asked what they are.
    const std::shared_ptr<VivuShapesNode> shapesNode = layer.shapesNode();
    if (!shapesNode)
        return;
    const QList<ZWStyledShapePtr>& shapes = shapesNode->shapes();
    node.children.reserve(size_t(shapes.size()));
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        if (!shapes[i])
            continue;
        if (Node* child = addNode(node, shapes[i]))
            child->isShape = true;
    }
}

void QBTElementContentsOutlineModel::reload()
{
    // The reset bracket makes views drop their indexes before the nodes they point to are
    // destroyed.
    beginResetModel();
    m_root.children.clear();
    m_storage.clear();
    m_order.clear();
    m_nodes.clear();
    fill(m_root, childrenOf(nullptr));
    endResetModel();
}

QBTElementContentsOutlineModel::Node* QBTElementContentsOutlineModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root; a valid one carries the Node that createIndex stored.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&m_root);
}

ZWObjectPtr QBTElementContentsOutlineModel::itemForIndex(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->item : nullptr;
}

QModelIndex QBTElementContentsOutlineModel::indexForItem(const ZWObject* item) const
{
    const Node* node = m_nodes.value(item);
    // The item's row among its siblings, in column 0.
    return node ? createIndex(node->row, 0, node) : QModelIndex();
}

ZWObjectPtr QBTElementContentsOutlineModel::parentItemOf(const ZWObject* item) const
{
    const Node* node = m_nodes.value(item);
    return node && node->parent ? node->parent->item : nullptr;
}

qint64 QBTElementContentsOutlineModel::treeRowOfItem(const ZWObject* item) const
{
    const Node* node = m_nodes.value(item);
    return node ? node->treeRow : -1;
}

ZWObjectPtr QBTElementContentsOutlineModel::itemAtTreeRow(qint64 row) const
{
    // Rows outside the tree give no item.
    return row >= 0 && row < qint64(m_order.size()) ? m_order[size_t(row)]->item : nullptr;
}

QModelIndex QBTElementContentsOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)]);
}

QModelIndex QBTElementContentsOutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* parent = nodeOf(child)->parent;
    // Top-level items hang from the root, which has no index.
    if (!parent || parent == &m_root)
        return {};
    return createIndex(parent->row, 0, parent);
}

int QBTElementContentsOutlineModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int QBTElementContentsOutlineModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool QBTElementContentsOutlineModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant QBTElementContentsOutlineModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const ZWObjectPtr item = itemForIndex(index);
    // Layers are tested before shapes.
    if (const auto* layer = dynamic_cast<const VivuLayer*>(item.get()))
        return layer->displayableTypeString();
    if (dynamic_cast<const ZWStyledShape*>(item.get()))
        return QStringLiteral("Shape");
    return {};
}

Qt::ItemFlags QBTElementContentsOutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Telling the view that shapes never list anything spares it keeping an expanded mark for each.
    return nodeOf(index)->isShape ? flags | Qt::ItemNeverHasChildren : flags;
}

QStringList QBTElementContentsOutlineModel::mimeTypes() const
{
    return {kDragDataType};
}

QMimeData* QBTElementContentsOutlineModel::mimeData(const QModelIndexList& indexes) const
{
    QList<qint64> rows;
    for (const QModelIndex& index : indexes) {
        // Invalid indexes and repeats of a row are left out.
        const qint64 row = index.isValid() ? nodeOf(index)->treeRow : -1;
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    // Sorted into tree order.
    std::sort(rows.begin(), rows.end());
    // The leading run of one kind: layers, or shapes.
    QList<qint64> dragged;
    std::optional<bool> draggingShapes;
    // With rows 2 and 5 (layers), 7 (a shape) and 9 (a layer), the drag carries 2 and 5 and stops
    // at 7.
    for (const qint64 row : std::as_const(rows)) {
        const bool isShape = dynamic_cast<const ZWStyledShape*>(itemAtTreeRow(row).get()) != nullptr;
        if (!draggingShapes)
            draggingShapes = isShape;
        else if (*draggingShapes != isShape)
            break;
        dragged.append(row);
    }
    if (dragged.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(kDragDataType, dragDataOfTreeRows(dragged, m_outlineIdentity, m_elementIdentity));
    return data;
}

QByteArray QBTElementContentsOutlineModel::dragDataOfTreeRows(const QList<qint64>& rows, quint64 outlineIdentity,
                                                              quint64 elementIdentity)
{
    QCborArray list;
    for (const qint64 row : rows)
        list.append(row);
    QCborMap record;
    // The identities are stored as signed 64-bit integers; the reader casts the same way, so they
    // compare equal.
    record.insert(QStringLiteral("outline"), qint64(outlineIdentity));
    record.insert(QStringLiteral("element"), qint64(elementIdentity));
    record.insert(QStringLiteral("rows"), list);
    return record.toCborValue().toCbor();
}

std::optional<QList<qint64>> QBTElementContentsOutlineModel::treeRowsOfDragData(const QByteArray& bytes,
                                                                                quint64 outlineIdentity,
                                                                                quint64 elementIdentity)
{
    const QCborValue value = QCborValue::fromCbor(bytes);
    // Anything but a CBOR map is refused.
    if (!value.isMap())
        return std::nullopt;
    const QCborMap record = value.toMap();
    const QCborValue outline = record.value(QStringLiteral("outline"));
    const QCborValue element = record.value(QStringLiteral("element"));
    // Both identities must match this outline and element, and `rows` must be an array.
    if (!outline.isInteger() || outline.toInteger() != qint64(outlineIdentity) || !element.isInteger()
        || element.toInteger() != qint64(elementIdentity) || !record.value(QStringLiteral("rows")).isArray())
        return std::nullopt;
    QList<qint64> rows;
    for (const QCborValue& row : record.value(QStringLiteral("rows")).toArray()) {
        // Entries that are not integers are skipped.
        if (row.isInteger())
            rows.append(row.toInteger());
    }
    return rows;
}

std::optional<QList<qint64>> QBTElementContentsOutlineModel::draggedTreeRows(const QMimeData& data) const
{
    // With no patch shown, no drag is accepted.
    if (!m_patch || !data.hasFormat(kDragDataType))
        return std::nullopt;
    std::optional<QList<qint64>> rows =
        treeRowsOfDragData(data.data(kDragDataType), m_outlineIdentity, m_elementIdentity);
    if (rows)
        rows->removeIf([this](qint64 row) { return row < 0 || row >= treeRowCount(); });
    return rows;
}

bool QBTElementContentsOutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    // Accepts any drag of this outline, even one whose rows were all removed.
    return data && draggedTreeRows(*data).has_value();
}

bool QBTElementContentsOutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    if (!data || !m_dropHandler)
        return false;
    const std::optional<QList<qint64>> rows = draggedTreeRows(*data);
    // An empty list is refused here, although canDropMimeData accepted it.
    if (!rows || rows->isEmpty())
        return false;
    // The parent's item is null at the top level, and Qt passes row -1 for a drop onto the item
    // itself.
    return m_dropHandler(*rows, itemForIndex(parent), row);
}
