/*
 * Presents a fragment's container groups and clip containers as a tree for a Qt item view, with
 * flag columns, a name column and drag and drop of containers. The model stores only the fragment
 * and the drop handler. Every index(), parent() and rowCount() call rebuilds child lists through
 * childrenOf() and parentOf(). Each index carries a raw ZWObject pointer, which itemForIndex()
 * turns back into a shared pointer. data() and flagData() build pictures and tooltips from
 * container state, with the pictures coming from outlineImage(). mimeData() encodes dragged rows
 * as positions in the fragment's container list, and draggedPositions() decodes them only for this
 * model and fragment before dropMimeData() hands them to the drop handler.
 */
#include "QBTSequenceOutlineModel.h"

#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTSequenceFragment.h"
#include "ZWImageNamed.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <QPainterPath>

namespace {

// The outline's pictures, drawn here and registered under their names unless the resources have them.
QImage drawnPicture(const QString& name)
{
    // A 16 by 16 transparent image; each branch below draws with the white 1.5-wide pen set next
    // unless it switches to a plain fill.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white(255, 255, 255, 230);
    painter.setPen(QPen(white, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The two status names share one filled dot without an outline, green for available and red
    // for unavailable.
    if (name == QLatin1String("NSStatusAvailable") || name == QLatin1String("NSStatusUnavailable")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(name == QLatin1String("NSStatusAvailable") ? QColor(60, 200, 70) : QColor(220, 50, 45));
        painter.drawEllipse(QRectF(3, 3, 10, 10));
    } else if (name.startsWith(QLatin1String("ui_previeweye"))) {
        // Every eye name draws the same lens, two quadratic curves meeting at the sides, with a
        // filled pupil; a name containing "disabled" adds a diagonal strike.
        QPainterPath eye;
        eye.moveTo(1.5, 8);
        eye.quadTo(8, 1.5, 14.5, 8);
        eye.quadTo(8, 14.5, 1.5, 8);
        painter.drawPath(eye);
        painter.setBrush(white);
        painter.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        if (name.contains(QLatin1String("disabled")))
            painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    } else if (name == QLatin1String("ui_lock_white_small")) {
        // Arc angles are in sixteenths of a degree, so 180 * 16 is the upper half turn of the
        // shackle, drawn over a filled body.
        painter.drawArc(QRectF(5, 2.5, 6, 7), 0, 180 * 16);
        painter.setBrush(white);
        painter.drawRect(QRectF(4, 7, 8, 6.5));
    } else if (name == QLatin1String("ui_downarrow_white_small")) {
        painter.drawLine(QPointF(8, 3), QPointF(8, 13));
        painter.drawLine(QPointF(4, 9), QPointF(8, 13));
        painter.drawLine(QPointF(12, 9), QPointF(8, 13));
    } else if (name == QLatin1String("ui_minus_white_small")) {
        painter.drawLine(QPointF(4, 8), QPointF(12, 8));
    } else if (name == QLatin1String("ui_icon_flow-01")) {
        for (double y : {3.0, 7.0, 11.0})
            painter.drawRect(QRectF(3, y, 10, 2.5));
    } else {
        // The layer stacks: the background one filled at the bottom.
        painter.drawRect(QRectF(4, 3, 8, 5));
        // Only the background name fills the lower box; every other unmatched name gets two
        // outlined boxes.
        if (name == QLatin1String("ui_icon_layerstack-bg"))
            painter.setBrush(white);
        painter.drawRect(QRectF(4, 9, 8, 5));
    }
    return image;
}

// Looks the name up first. A null image means nothing is registered, so the picture is drawn and
// registered, and later calls with the same name find the stored image.
QImage outlineImage(const QString& name)
{
    QImage image = ZWImageNamed(name);
    if (image.isNull()) {
        image = drawnPicture(name);
        ZWSetImageForName(image, name);
    }
    return image;
}

// Index-aligned with the Column enum; any column outside 0..4 gets an empty string from value().
const QStringList kColumnIdentifiers = {QStringLiteral("icon"), QStringLiteral("visible"), QStringLiteral("locked"),
                                        QStringLiteral("contributesToLayoutFlow"), QStringLiteral("name")};

// Recovers the owning shared pointer from a raw pointer kept in an index. A null object, or one no
// longer owned by a shared pointer, gives null.
ZWObjectPtr shared(const ZWObject* object)
{
    return object ? std::const_pointer_cast<ZWObject>(object->weak_from_this().lock()) : nullptr;
}

// Uses the first non-null entry among clips and gaps. With none, the result is a null QString,
// which data() reads as "no secondary text".
QString typeStringOf(const QBTClipContainer& container)
{
    for (const QBTClipBaseElementPtr& entry : container.clipsAndGaps()) {
        if (entry)
            return entry->displayableTypeString();
    }
    return QString();
}

} // namespace

QString QBTSequenceOutlineModel::columnIdentifier(int column)
{
    return kColumnIdentifiers.value(column);
}

QBTSequenceOutlineModel::QBTSequenceOutlineModel(QObject* parent) : QAbstractItemModel(parent) {}

QBTSequenceOutlineModel::~QBTSequenceOutlineModel() = default;

// The fragment is swapped inside a reset, so views drop every index whose pointer named an object
// of the old fragment.
void QBTSequenceOutlineModel::setFragment(const QBTFragmentPtr& fragment)
{
    beginResetModel();
    m_fragment = fragment;
    endResetModel();
}

// Nothing is cached, so an empty reset is enough to make views requery the fragment's current
// contents.
void QBTSequenceOutlineModel::reload()
{
    beginResetModel();
    endResetModel();
}

// A container inside a box is listed under that box instead, so it is skipped here to avoid
// appearing twice.
QList<QBTClipContainerPtr> QBTSequenceOutlineModel::groupContentsWithTopLevelChildrenOnly(const QBTClipContainerGroup& group)
{
    QList<QBTClipContainerPtr> children;
    for (const QBTClipContainerPtr& container : group.contentsExcludingHiddenFromUIEditing()) {
        if (container && !container->containingBox())
            children.append(container);
    }
    return children;
}

// Only the first non-null entry is asked; a container with no such entry counts as visual.
bool QBTSequenceOutlineModel::isNonVisual(const QBTClipContainer& container)
{
    for (const QBTClipBaseElementPtr& entry : container.clipsAndGaps()) {
        if (entry)
            return entry->isNonVisualElement();
    }
    return false;
}

// Rebuilt on every call, so index(), rowCount() and indexForItem() each walk the fragment; with no
// fragment every level is empty.
QList<ZWObjectPtr> QBTSequenceOutlineModel::childrenOf(const ZWObject* parent) const
{
    QList<ZWObjectPtr> children;
    if (!m_fragment)
        return children;
    if (!parent) {
        for (const QBTClipContainerGroupPtr& group : m_fragment->clipContainerGroups())
            children.append(group);
    } else if (const auto* group = dynamic_cast<const QBTClipContainerGroup*>(parent)) {
        for (const QBTClipContainerPtr& container : groupContentsWithTopLevelChildrenOnly(*group))
            children.append(container);
    } else if (const auto* box = dynamic_cast<const QBTClipContainer*>(parent); box && box->isBoxContainer()) {
        // findChildrenOfBoxContainer needs a shared pointer, so the raw pointer is turned back
        // into one.
        const auto boxPtr = std::static_pointer_cast<QBTClipContainer>(shared(box));
        for (const QBTClipContainerPtr& container : m_fragment->findChildrenOfBoxContainer(boxPtr))
            children.append(container);
    }
    return children;
}

// The inverse of childrenOf(): a boxed container answers its box, any other container its group.
// Groups and non-containers answer null, which stands for the root.
ZWObjectPtr QBTSequenceOutlineModel::parentOf(const ZWObject* item) const
{
    const auto* container = dynamic_cast<const QBTClipContainer*>(item);
    if (!container || !m_fragment)
        return nullptr;
    if (QBTClipContainerPtr box = container->containingBox())
        return box;
    return m_fragment->groupForClipContainer(std::static_pointer_cast<QBTClipContainer>(shared(container)));
}

ZWObjectPtr QBTSequenceOutlineModel::itemForIndex(const QModelIndex& index) const
{
    // Indexes of other models carry pointers of unrelated types, so they are refused rather than
    // cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return shared(static_cast<const ZWObject*>(index.internalPointer()));
}

// Finds the row by comparing pointers among the siblings under the item's parent. For example, the
// third top-level container of a group gets row 2. An item no longer reachable from the fragment
// gives an invalid index.
QModelIndex QBTSequenceOutlineModel::indexForItem(const ZWObject* item, int column) const
{
    if (!item)
        return {};
    const ZWObjectPtr parent = parentOf(item);
    const QList<ZWObjectPtr> siblings = childrenOf(parent.get());
    for (qsizetype row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == item)
            return createIndex(int(row), column, const_cast<ZWObject*>(item));
    }
    return {};
}

bool QBTSequenceOutlineModel::itemNameIsEditable(const ZWObject* item) const
{
    const auto* container = dynamic_cast<const QBTClipContainer*>(item);
    if (!container || container->isHiddenFromUIEditing())
        return false;
    // Fragments that are not a QBTSequenceFragment skip the page-markers check.
    if (const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(m_fragment.get()))
        return sequence->pageMarkersTrack().get() != container;
    return true;
}

QModelIndex QBTSequenceOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    // An invalid parent has a null internal pointer, which childrenOf() reads as the root.
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    const QList<ZWObjectPtr> children = childrenOf(static_cast<const ZWObject*>(parent.internalPointer()));
    if (row >= children.size())
        return {};
    return createIndex(row, column, children[row].get());
}

QModelIndex QBTSequenceOutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // A group's parent is null, and indexForItem(nullptr) is invalid, so groups sit under the
    // root.
    const ZWObjectPtr parent = parentOf(static_cast<const ZWObject*>(child.internalPointer()));
    return indexForItem(parent.get());
}

int QBTSequenceOutlineModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as tree views expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(childrenOf(static_cast<const ZWObject*>(parent.internalPointer())).size());
}

int QBTSequenceOutlineModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool QBTSequenceOutlineModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_fragment && !m_fragment->clipContainerGroups().isEmpty();
    const auto* item = static_cast<const ZWObject*>(parent.internalPointer());
    // A group always reports children, even an empty one, so it always shows an expander.
    if (dynamic_cast<const QBTClipContainerGroup*>(item))
        return true;
    const auto* container = dynamic_cast<const QBTClipContainer*>(item);
    return container && container->isBoxContainer() && rowCount(parent) > 0;
}

// Each case tests states in order, and the first state that holds decides both the picture and the
// tooltip.
QVariant QBTSequenceOutlineModel::flagData(const QBTClipContainer& container, int column, int role) const
{
    const auto tip = [role](const char* text) { return role == Qt::ToolTipRole ? QVariant(QString::fromUtf8(text)) : QVariant(); };
    const auto picture = [role](const char* name) {
        return role == Qt::DecorationRole ? QVariant::fromValue(outlineImage(QString::fromLatin1(name))) : QVariant();
    };
    // data() calls flagData only with the decoration and tooltip roles, so this chooses between
    // just those two.
    const auto either = [&](const char* name, const char* text) { return role == Qt::ToolTipRole ? tip(text) : picture(name); };
    switch (column) {
    case VisibleColumn:
        // Containers excluded from element-list editing show a blank cell with no tooltip.
        if (container.isDisabledFromElementListEditing())
            return {};
        // Hidden by the user wins over the later checks, so a hidden non-visual container shows
        // the red dot.
        if (container.isHiddenByUser())
            return either("NSStatusUnavailable", "Element is hidden and not included in export.\nClick to show");
        if (isNonVisual(container))
            return either("NSStatusAvailable", "This is a non-visual element.");
        if (container.exportsAsInvisible())
            return either("ui_previeweye_disabled_square_white", "Element is hidden, but included in export.\nClick to toggle");
        return either("ui_previeweye_square_white", "Element is visible.\nClick to hide");
    case LockedColumn:
        if (container.isLockedByUser())
            return either("ui_lock_white_small", "Element is locked (cannot be moved).\nClick to unlock");
        // An unlocked container gets a tooltip but no picture.
        return tip("Element is not locked.\nClick to lock");
    case FlowColumn: {
        const QBTClipContainerGroupPtr group =
            m_fragment->groupForClipContainer(std::static_pointer_cast<QBTClipContainer>(shared(&container)));
        // The flow flag appears only for containers of a group that places clips in the layout
        // flow.
        if (!group || !group->placesClipsInLayoutFlow())
            return {};
        const QList<QBTClipBaseElementPtr> elements = container.clips();
        // Counts clips, not gaps. For example, three clips with two contributing show nothing. A
        // container with no clips has 0 equal to 0 and shows the arrow.
        const auto contributing = std::count_if(elements.begin(), elements.end(),
                                                [](const QBTClipBaseElementPtr& e) { return e->contributesToLayoutFlow(); });
        if (contributing == elements.size())
            return either("ui_downarrow_white_small", "Element contributes to scroll flow.\nClick to toggle");
        if (contributing == 0)
            return either("ui_minus_white_small", "Element does not contribute to scroll flow.\nClick to toggle");
        return {};
    }
    default:
        return {};
    }
}

QVariant QBTSequenceOutlineModel::data(const QModelIndex& index, int role) const
{
    const ZWObjectPtr item = itemForIndex(index);
    if (!item || !m_fragment)
        return {};
    // At most one of these casts succeeds, and the columns below branch on which one did.
    const auto* group = dynamic_cast<const QBTClipContainerGroup*>(item.get());
    const auto* container = dynamic_cast<const QBTClipContainer*>(item.get());
    switch (index.column()) {
    case IconColumn:
        if (role != Qt::DecorationRole)
            return {};
        // A flow group gets the flow picture. A group named background, in any letter case, gets
        // the filled stack, and every other group gets the plain stack.
        if (group) {
            if (group->placesClipsInLayoutFlow())
                return QVariant::fromValue(outlineImage(QStringLiteral("ui_icon_flow-01")));
            return QVariant::fromValue(outlineImage(group->name().toLower() == QLatin1String("background")
                                                        ? QStringLiteral("ui_icon_layerstack-bg")
                                                        : QStringLiteral("ui_icon_layerstack-01")));
        }
        if (container) {
            const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
            // The icon comes from the last entry. A null last entry gives no icon rather than
            // falling back to an earlier entry.
            if (!entries.isEmpty() && entries.constLast())
                return QVariant::fromValue(entries.constLast()->iconForTrackDisplay());
        }
        return {};
    case VisibleColumn:
    case LockedColumn:
    case FlowColumn:
        // Flag cells exist only for containers; group rows leave them empty.
        if (container && (role == Qt::DecorationRole || role == Qt::ToolTipRole))
            return flagData(*container, index.column(), role);
        return {};
    case NameColumn: {
        // For example, a group named Intro displays "Intro  Element Group", while editing sees
        // just "Intro".
        const QString name = group ? group->name() : container ? container->name() : QString();
        QString secondary;
        if (group) {
            secondary = QStringLiteral("  Element Group");
        } else if (container) {
            const QString type = typeStringOf(*container);
            // Only a null type is left out; an empty but non-null type still adds the two spaces.
            if (!type.isNull())
                secondary = QStringLiteral("  ") + type;
        }
        switch (role) {
        case Qt::DisplayRole:
            return name + secondary;
        case Qt::EditRole:
            return name;
        case SecondaryTextRole:
            return secondary;
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

bool QBTSequenceOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The name is not written here; the listener of renameRequested applies it, and returning true
    // tells the view the edit was taken.
    if (role != Qt::EditRole || index.column() != NameColumn)
        return false;
    const ZWObjectPtr item = itemForIndex(index);
    // itemNameIsEditable() refuses null items and groups, so the cast below only ever receives a
    // container.
    if (!itemNameIsEditable(item.get()))
        return false;
    emit renameRequested(std::static_pointer_cast<QBTClipContainer>(item), value.toString());
    return true;
}

Qt::ItemFlags QBTSequenceOutlineModel::flags(const QModelIndex& index) const
{
    // The empty area accepts drops, which reach dropMimeData() with an invalid parent and so a
    // null item.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    const ZWObjectPtr item = itemForIndex(index);
    // Groups can be selected and accept drops but never start a drag.
    if (dynamic_cast<const QBTClipContainer*>(item.get()))
        flags |= Qt::ItemIsDragEnabled;
    if (index.column() == NameColumn && itemNameIsEditable(item.get()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

const QString QBTSequenceOutlineModel::kDragDataType = QStringLiteral("QBTClipsDragDataType");

QStringList QBTSequenceOutlineModel::mimeTypes() const
{
    return {kDragDataType};
}

QMimeData* QBTSequenceOutlineModel::mimeData(const QModelIndexList& indexes) const
{
    if (!m_fragment)
        return nullptr;
    // Positions index the fragment's full container list, not model rows.
    const QList<QBTClipContainerPtr> all = m_fragment->clipContainers();
    QCborArray positions;
    // A selected row yields one index per column. For example, two selected rows give ten indexes
    // but only two positions.
    QList<const ZWObject*> seen;
    for (const QModelIndex& index : indexes) {
        const ZWObjectPtr item = itemForIndex(index);
        if (!item || seen.contains(item.get()))
            continue;
        seen.append(item.get());
        // Groups are not in the container list, so they add no position.
        for (qsizetype position = 0; position < all.size(); ++position) {
            if (all[position].get() == item.get()) {
                positions.append(qint64(position));
                break;
            }
        }
    }
    // A selection of only groups or stale indexes produces no data, so no drag starts.
    if (positions.isEmpty())
        return nullptr;
    QCborMap record;
    // The model's and fragment's addresses tag the record, so draggedPositions() can refuse data
    // from another outline or screen.
    record.insert(QStringLiteral("outline"), qint64(quintptr(this)));
    record.insert(QStringLiteral("screen"), qint64(quintptr(m_fragment.get())));
    record.insert(QStringLiteral("positions"), positions);
    auto* data = new QMimeData;
    data->setData(kDragDataType, record.toCborValue().toCbor());
    return data;
}

std::optional<QList<qint64>> QBTSequenceOutlineModel::draggedPositions(const QMimeData& data) const
{
    if (!m_fragment || !data.hasFormat(kDragDataType))
        return std::nullopt;
    const QCborValue value = QCborValue::fromCbor(data.data(kDragDataType));
    if (!value.isMap())
        return std::nullopt;
    const QCborMap record = value.toMap();
    // A missing tag reads as 0, which never matches a live object's address.
    if (record.value(QStringLiteral("outline")).toInteger(0) != qint64(quintptr(this))
        || record.value(QStringLiteral("screen")).toInteger(0) != qint64(quintptr(m_fragment.get()))
        || !record.value(QStringLiteral("positions")).isArray())
        return std::nullopt;
    QList<qint64> positions;
    for (const QCborValue& position : record.value(QStringLiteral("positions")).toArray()) {
        // Non-integer entries are dropped rather than failing the whole decode.
        if (position.isInteger())
            positions.append(position.toInteger());
    }
    return positions;
}

bool QBTSequenceOutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    if (!data || !m_dropHandler)
        return false;
    const std::optional<QList<qint64>> positions = draggedPositions(*data);
    if (!positions)
        return false;
    // The action and column are ignored. An invalid parent gives a null item, and the handler's
    // answer is returned to the view.
    return m_dropHandler(*positions, itemForIndex(parent), row);
}
