#pragma once

#include "QBTFragment.h"

#include <QAbstractItemModel>
#include <QImage>
#include <functional>
#include <optional>

class QBTClipContainer;
class QBTClipContainerGroup;

// The items of the sequence editor's track outline: the screen's container groups, under each group
// its top-level containers (those in no box, hidden-from-editing ones left out), and under a box
// container the screen's containers it holds. Columns "icon", "visible", "locked",
// "contributesToLayoutFlow" and "name". The model reads the screen on each reload and keeps no state
// of its own; edits of the name are handed to whoever listens to renameRequested.
class QBTSequenceOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { IconColumn, VisibleColumn, LockedColumn, FlowColumn, NameColumn, ColumnCount };
    enum Role {
        // The name column: the part of the text in the secondary colour ("  " and the type).
        SecondaryTextRole = Qt::UserRole + 1,
    };
    static QString columnIdentifier(int column);

    explicit QBTSequenceOutlineModel(QObject* parent = nullptr);
    ~QBTSequenceOutlineModel() override;

    QBTFragmentPtr fragment() const { return m_fragment; }
    void setFragment(const QBTFragmentPtr& fragment);
    // Reads the screen again (every index becomes invalid).
    void reload();

    // The group or container of an index (any column), or none.
    ZWObjectPtr itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const ZWObject* item, int column = 0) const;

    // Whether the name of `item` may be edited: a container not hidden from editing that is not the
    // page-markers track of a paged screen.
    bool itemNameIsEditable(const ZWObject* item) const;
    // The children of a group: its containers not hidden from editing that are in no box.
    static QList<QBTClipContainerPtr> groupContentsWithTopLevelChildrenOnly(const QBTClipContainerGroup& group);
    // The first element-or-gap entry's non-visual flag (false when none answers).
    static bool isNonVisual(const QBTClipContainer& container);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- dragging tracks: the positions of the dragged containers in the screen's container list under
    // "QBTClipsDragDataType", with this outline's and the screen's identity.
    static const QString kDragDataType;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // A drop always moves; a drop proposed as a copy is taken as a move.
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // The positions a drag of this outline for this screen carries; none for any other data.
    std::optional<QList<qint64>> draggedPositions(const QMimeData& data) const;
    // Drops go to the handler with the item dropped on (none: between groups) and the child index.
    using DropHandler = std::function<bool(const QList<qint64>& positions, const ZWObjectPtr& item, int childIndex)>;
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

signals:
    // The user entered `name` for the container of `index`.
    void renameRequested(const QBTClipContainerPtr& container, const QString& name);

private:
    // The items listed under `parent` (none: the root).
    QList<ZWObjectPtr> childrenOf(const ZWObject* parent) const;
    // The item that lists `item`, or none for a group.
    ZWObjectPtr parentOf(const ZWObject* item) const;
    QVariant flagData(const QBTClipContainer& container, int column, int role) const;

    QBTFragmentPtr m_fragment;
    DropHandler m_dropHandler;
};
