/*
 * Shows a shape layer's shapes as table rows and turns the user's clicks into delegate requests.
 * The constructor registers and loads the interface file, then `loadView` finds the table, delete
 * button and tools control by name and attaches the model, the cell delegate and the actions menu.
 * `setShapesArray` hands the node's list to `VivuShapesTableModel`, which numbers rows from the
 * end of the list; the model asks the controller back for titles and for pictures. The pictures
 * are cached per shape pointer until the next `setShapesArray`. Selection is read and written as
 * shape indexes, and `m_inSelUpdate` keeps selection changes made by the controller itself from
 * reaching the delegate.
 */
#include "VivuShapesTableViewController.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuShapesNode.h"
#include "VivuShapesTableDelegate.h"
#include "VivuTorvixPattern.h"
#include "ZWColorHelpers.h"
#include "ZWCurveList.h"
#include "ZWGradient.h"
#include "ZWSegmentedControl.h"
#include "ZWWidgetDrawing.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

// The rows of the table: the shapes as they were when the list was last set, the last one first.
class VivuShapesTableModel : public QAbstractTableModel {
public:
    explicit VivuShapesTableModel(VivuShapesTableViewController* owner) : QAbstractTableModel(owner), m_owner(owner) {}

    // The whole list is replaced inside a model reset, so the view drops its rows and selection
    // and asks again for every cell.
    void reload(const QList<ZWStyledShapePtr>& shapes)
    {
        beginResetModel();
        m_shapes = shapes;
        endResetModel();
    }
    ZWStyledShapePtr shapeAtRow(int row) const
    {
        // Rows run from the end of the list: with 3 shapes, row 0 gives index 2 and row 2 gives
        // index 0. A row past either end gives null, and `data` then returns nothing.
        const qsizetype index = m_shapes.size() - 1 - row;
        return index >= 0 && index < m_shapes.size() ? m_shapes.at(index) : nullptr;
    }
    static QString identifierOfColumn(int column)
    {
        // The column order here fixes the widths set in `loadView`: column 0 is the preview and
        // column 1 the style swatch.
        static const QStringList columns = {VivuShapesTableViewController::kPreviewColumn,
                                            VivuShapesTableViewController::kStyleColumn,
                                            VivuShapesTableViewController::kTitleColumn};
        return columns.value(column);
    }

    // The table is flat: only the invalid root index has rows, and the row count is the count of
    // the list stored at the last `reload`, not the node's current list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_shapes.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const ZWStyledShapePtr shape = shapeAtRow(index.row());
        if (!shape)
            return {};
        const QString column = identifierOfColumn(index.column());
        if (column == VivuShapesTableViewController::kTitleColumn) {
            switch (role) {
            // The title is asked of the owner, so it counts down from the model's row count.
            case Qt::DisplayRole:
                return m_owner->titleForRow(index.row());
            case Qt::ForegroundRole:
                // The title is black at alpha 128 of 255, about half transparent.
                return QColor(0, 0, 0, 128);
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
            default:
                return {};
            }
        }
        // The two picture columns give only a decoration, which `ShapeCellDelegate` centres in the
        // cell.
        if (role != Qt::DecorationRole)
            return {};
        // Both pictures come from the owner's caches, so each shape is drawn once per list until
        // `setShapesArray` runs again.
        return column == VivuShapesTableViewController::kPreviewColumn ? m_owner->previewImageForShape(shape)
                                                                       : m_owner->styleImageForShape(shape);
    }

private:
    // The owner is also the QObject parent, so the model never outlives the controller it calls
    // back.
    VivuShapesTableViewController* m_owner;
    // The snapshot handed to the last `reload`, in list order.
    QList<ZWStyledShapePtr> m_shapes;
};

namespace {

// The smallest row height in points, used both by the cell delegate's size hint and by the row
// height set in `loadView`.
constexpr int kMinimumLineHeight = 22;
constexpr int kTitleIndent = 8;
constexpr double kSwatchSide = 20;

// Titles start 8 points in; pictures fill their cell, centred.
class ShapeCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Picture cells are painted in two passes: first the background and selection with the icon
    // taken out, then the image itself.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the picture columns return a value for the decoration role, so this test separates
        // them from the title column.
        const QVariant picture = index.data(Qt::DecorationRole);
        if (picture.canConvert<QImage>()) {
            QStyleOptionViewItem background(option);
            initStyleOption(&background, index);
            background.icon = QIcon();
            background.features &= ~QStyleOptionViewItem::HasDecoration;
            // The invalid index keeps the base class from reading the cell's data again, so it
            // paints only the background and selection from the prepared option.
            QStyledItemDelegate::paint(painter, background, QModelIndex());
            const QImage image = picture.value<QImage>();
            const QSizeF size = image.deviceIndependentSize();
            // The image is centred by its size in points, not pixels. A 50 × 30 preview in a
            // 54-point cell starts 2 points in from the left.
            const QPointF origin(option.rect.x() + (option.rect.width() - size.width()) / 2,
                                 option.rect.y() + (option.rect.height() - size.height()) / 2);
            painter->drawImage(origin, image);
            return;
        }
        QStyleOptionViewItem indented(option);
        // Moving only the left edge shifts the title right by 8 points and leaves the cell's
        // background and selection at full width.
        indented.rect.adjust(kTitleIndent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows never get shorter than 22 points, however small the text's own hint is.
        size.setHeight(std::max(size.height(), kMinimumLineHeight));
        return size;
    }
};

// Builds the panel when the interface file is loaded: a 260 × 180 widget with the 152-point table
// on top and the delete button and tools control in the 24 points below it. The object names given
// here must match the outlet names registered in `registerInterfaceFile` and looked up in
// `loadView`.
QWidget* buildView(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 180));
    root->setObjectName(VivuShapesTableViewController::kInterfaceFileName);
    auto* table = make<QTableView>(root, "_tableView", QRect(0, 0, 260, 152));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    // The table shows no context menu of its own; its actions are reached through the tools
    // control's menu.
    table->setContextMenuPolicy(Qt::NoContextMenu);
    auto* remove = make<QPushButton>(root, "_deleteButton", QRect(4, 156, 24, 20));
    remove->setText(QStringLiteral("−"));
    remove->setToolTip(QStringLiteral("Delete Selected"));
    segments(root, "_toolsControl", {QStringLiteral("Actions")}, QRect(32, 156, 72, 20));
    return root;
}

} // namespace

const QString VivuShapesTableViewController::kInterfaceFileName = QStringLiteral("ShapesTable");
const QString VivuShapesTableViewController::kPreviewColumn = QStringLiteral("previewImage");
const QString VivuShapesTableViewController::kStyleColumn = QStringLiteral("styleImage");
const QString VivuShapesTableViewController::kTitleColumn = QStringLiteral("title");

void VivuShapesTableViewController::registerInterfaceFile()
{
    // Every controller calls this from its constructor. The once-flag registers the builder a
    // single time for the process.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_tableView"), QStringLiteral("_deleteButton"), QStringLiteral("_toolsControl")}, {}},
            buildView);
    });
}

VivuShapesTableViewController::VivuShapesTableViewController(QObject* parent) : QObject(parent)
{
    registerInterfaceFile();
    // The loaded view is held through a QPointer, so the pointer becomes null if the view is
    // destroyed along with a parent it was later given.
    m_view = QBTInterfaceFile::load(kInterfaceFileName);
    loadView();
}

VivuShapesTableViewController::~VivuShapesTableViewController()
{
    // A view that has been placed in a parent belongs to that parent; only a view left without a
    // parent is deleted here.
    if (m_view && !m_view->parent())
        delete m_view;
}

void VivuShapesTableViewController::loadView()
{
    // An outlet that is not found leaves its pointer null. Every use below checks the pointer
    // first, so a missing table, button or control only disables its part.
    m_table = outlet<QTableView>(m_view, "_tableView");
    m_deleteButton = outlet<QAbstractButton>(m_view, "_deleteButton");
    m_tools = outlet<ZWSegmentedControl>(m_view, "_toolsControl");
    m_model = new VivuShapesTableModel(this);
    if (m_table) {
        m_table->setModel(m_model);
        m_table->setItemDelegate(new ShapeCellDelegate(m_table));
        // Each picture column is 4 points wider than its picture: 54 for the preview and 48 for
        // the swatch. The title column takes the remaining width.
        m_table->setColumnWidth(0, kPreviewSize.width() + 4);
        m_table->setColumnWidth(1, kStyleSize.width() + 4);
        m_table->horizontalHeader()->setStretchLastSection(true);
        // The row height is max(40, 22) + 2 = 42 points, so the 40-point style swatch fits with
        // one point to spare above and below.
        m_table->verticalHeader()->setDefaultSectionSize(std::max(kStyleSize.height(), kMinimumLineHeight) + 2);
        // The selection model is taken after `setModel`, because setting a model gives the view a
        // new selection model.
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { tableViewSelectionDidChange(); });
    }
    if (m_deleteButton)
        connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { deleteSelectedAction(); });
    // The menu of the tools control's first segment.
    m_menu = new QMenu(m_view);
    // A null action marks a separator; every other entry becomes a menu item that calls its member
    // function through the captured pointer.
    const std::pair<QString, void (VivuShapesTableViewController::*)()> items[] = {
        {QStringLiteral("Export Selected To File..."), &VivuShapesTableViewController::exportShapesAction},
        {QStringLiteral("Import Shapes From File..."), &VivuShapesTableViewController::importShapesAction},
        {QString(), nullptr},
        {QStringLiteral("Copy Selected"), &VivuShapesTableViewController::copySelectedAction},
        {QStringLiteral("Paste"), &VivuShapesTableViewController::pasteShapesAction},
        {QString(), nullptr},
        {QStringLiteral("Duplicate Selected"), &VivuShapesTableViewController::duplicateSelectedAction},
    };
    for (const auto& [title, action] : items) {
        if (!action) {
            m_menu->addSeparator();
            continue;
        }
        // The member pointer is copied into the lambda, because the structured binding refers to
        // an array that ends with this function.
        connect(m_menu->addAction(title), &QAction::triggered, this, [this, action = action] { (this->*action)(); });
    }
    // The menu is attached to segment 0, and only when the control has at least one segment.
    if (m_tools && m_tools->segmentCount() > 0)
        m_tools->setMenu(m_menu, 0);
}

// --- the list

void VivuShapesTableViewController::setShapesArray(const std::shared_ptr<VivuShapesNode>& node)
{
    m_node = node;
    // The caches are keyed by shape address, so they are emptied together with the list of held
    // shapes before the new rows ask for pictures.
    m_previewImages.clear();
    m_styleImages.clear();
    m_cachedShapes.clear();
    // The flag is saved and restored rather than cleared, so a reload inside another guarded
    // update keeps that update's guard.
    const bool wasInSelUpdate = m_inSelUpdate;
    m_inSelUpdate = true; // a reload drops the rows' selection; nobody chose that
    m_model->reload(shapesArray());
    m_inSelUpdate = wasInSelUpdate;
}

QList<ZWStyledShapePtr> VivuShapesTableViewController::shapesArray() const
{
    // The node is held weakly: once it is gone the list is empty, and the next reload shows no
    // rows.
    const std::shared_ptr<VivuShapesNode> node = m_node.lock();
    return node ? node->shapes() : QList<ZWStyledShapePtr>();
}

// --- selection

QList<qint64> VivuShapesTableViewController::selection() const
{
    // Indexes are checked against the node's current list, which may have changed since the rows
    // were last set.
    const qint64 count = shapesArray().size();
    if (count == 0 || !m_table)
        return {};
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return {};
    std::sort(rows.begin(), rows.end());
    // If any selected row is not below the current count, the selection is taken as stale and
    // nothing is returned. Otherwise every index mapped below lies in range.
    if (rows.last() >= count)
        return {};
    QList<qint64> indexes;
    // Reading the sorted rows backwards gives ascending indexes: with 3 shapes, rows {0, 2} become
    // indexes {0, 2} in that order.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        indexes.append(count - 1 - *it);
    return indexes;
}

void VivuShapesTableViewController::setSelection(const QList<qint64>& indexes)
{
    if (!m_table)
        return;
    const qint64 count = shapesArray().size();
    const int rows = m_model->rowCount(QModelIndex());
    QItemSelection rowsToSelect;
    if (count > 0) {
        for (const qint64 index : indexes) {
            // The same mapping as the model in reverse: with 4 shapes, index 1 is row 2. Rows at
            // or past the model's row count are skipped, which matters when the list has grown
            // since the last reload.
            const qint64 row = count - 1 - index;
            if (index < 0 || index >= count || row >= rows)
                continue;
            // Each range covers the row from its first to its last column, matching the table's
            // row-selection behaviour.
            rowsToSelect.select(m_model->index(int(row), 0), m_model->index(int(row), m_model->columnCount({}) - 1));
        }
    }
    const bool wasInSelUpdate = m_inSelUpdate;
    m_inSelUpdate = true;
    // ClearAndSelect replaces the whole selection; an empty list clears it. The raised flag keeps
    // the resulting signal from reaching the delegate.
    m_table->selectionModel()->select(rowsToSelect, QItemSelectionModel::ClearAndSelect);
    m_inSelUpdate = wasInSelUpdate;
}

QList<ZWStyledShapePtr> VivuShapesTableViewController::selectedShapes() const
{
    const QList<ZWStyledShapePtr> shapes = shapesArray();
    QList<ZWStyledShapePtr> selected;
    const QList<qint64> indexes = selection();
    // The ascending indexes are read backwards, so the top row (highest index) comes first.
    // `selection` returns only indexes below the count of the list read just above.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        selected.append(shapes.at(*it));
    return selected;
}

void VivuShapesTableViewController::tableViewSelectionDidChange()
{
    // Only changes the user made reach the delegate; changes made by a reload or by `setSelection`
    // run with the flag raised.
    if (!m_inSelUpdate && m_delegate)
        m_delegate->shapesTableSelectionDidChange(this);
}

// --- rows

QString VivuShapesTableViewController::titleForRow(int row) const
{
    // The title counts down from the model's row count: with 3 rows, row 0 is "Shape 3" and row 2
    // is "Shape 1". The top row, the last shape, gets the highest number.
    return QStringLiteral("Shape %1").arg(m_model->rowCount(QModelIndex()) - row);
}

double VivuShapesTableViewController::pixelRatio() const
{
    // Without a table, the application's pixel ratio is used, so pictures can still be made before
    // the view exists.
    return m_table ? m_table->devicePixelRatioF() : qApp->devicePixelRatio();
}

namespace {

// One segment through `mapping`, stroked with the painter's pen as it is.
void strokeSegment(QPainter& painter, const KMCurveSegment& segment, const QTransform& mapping)
{
    // Every segment becomes its own path and is stroked on its own; the segments are not joined
    // into one outline.
    QPainterPath path(mapping.map(ZWSegmentStart(segment)));
    if (segment.type == ZWCurveList::SegmentStraight)
        path.lineTo(mapping.map(ZWSegmentEnd(segment)));
    else
        path.cubicTo(mapping.map(ZWSegmentControl1(segment)), mapping.map(ZWSegmentControl2(segment)),
                     mapping.map(ZWSegmentEnd(segment)));
    painter.drawPath(path);
}

QImage newPicture(QSize size, double ratio)
{
    // The pixel size is the point size times the ratio, rounded: 50 × 30 points at ratio 2 gives
    // 100 × 60 pixels. The ratio set on the image lets painters keep working in points.
    QImage image(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage VivuShapesTableViewController::previewImageForShape(const ZWStyledShapePtr& shape)
{
    if (!shape)
        return {};
    // The cache is looked up by the shape's address; `m_cachedShapes` keeps that shape alive, so
    // its address cannot pass to another shape while the picture is cached.
    if (const auto cached = m_previewImages.constFind(shape.get()); cached != m_previewImages.cend())
        return *cached;
    QImage image = newPicture(kPreviewSize, pixelRatio());
    const QRectF bounds = VivuShapesNode::boundsForCurveList(shape.get());
    if (bounds.width() > 0 && bounds.height() > 0) {
        // The outline fits 48 × 28 points around the image's centre, the model's downward y turned up.
        const double k = 1.0 / std::max(bounds.width() / 48.0, bounds.height() / 28.0);
        const QPointF c = bounds.center();
        // The bounds' centre maps to (25, 15), the centre of the 50 × 30 image. The negative y
        // scale turns the model's y axis over, and the `+ c.y * k` term undoes that flip at the
        // centre.
        const QTransform mapping(k, 0, 0, -k, 25 - c.x() * k, 15 + c.y() * k);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A light glow around the dark thin stroke keeps the outline readable on both light and
        // dark row backgrounds.
        const ZWDrawingShadow glow{ZWGreyColor(1, 0.9), QPointF(0, 0), 7};
        ZWDrawWithShadow(painter, glow, QRectF(QPointF(0, 0), QSizeF(kPreviewSize)), [&](QPainter& p) {
            p.setPen(QPen(ZWGreyColor(0, 0.7), 0.8));
            p.setBrush(Qt::NoBrush);
            const KMCurveSegment* segments = shape->curveSegmentsArray();
            for (qint64 i = 0; i < shape->numberOfSegments(); ++i)
                strokeSegment(p, segments[i], mapping);
            // A closed shape gets its closing segment stroked as well; a shape with no segments
            // draws nothing here.
            if (shape->isClosed() && shape->numberOfSegments() > 0)
                strokeSegment(p, shape->closingSegment(), mapping);
        });
    }
    // A shape with empty bounds is cached too, as its transparent image, so it is not measured
    // again.
    m_previewImages.insert(shape.get(), image);
    m_cachedShapes.append(shape);
    return image;
}

QImage VivuShapesTableViewController::styleImageForShape(const ZWStyledShapePtr& shape)
{
    if (!shape)
        return {};
    if (const auto cached = m_styleImages.constFind(shape.get()); cached != m_styleImages.cend())
        return *cached;
    QImage image = newPicture(kStyleSize, pixelRatio());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = kSwatchSide;
    // With a side of 20, the swatch is 15.5 points square at (1.5, 13.5), on the left and about
    // halfway down the 40-point-high picture.
    const QRectF swatch(1.5, 0.75 * s - 1.5, s - 4.5, s - 4.5);
    const QRectF all(QPointF(0, 0), QSizeF(kStyleSize));
    const ZWDrawingShadow shadow{ZWGreyColor(0, 0.4), QPointF(0, 1), 4};
    // The pattern swatch needs both the pattern style and a pattern of this type; any other fill,
    // including a pattern style without one, falls through to the oval.
    auto* pattern = dynamic_cast<VivuTorvixPattern*>(shape->fillPattern().get());
    if (shape->fillStyle() == ZWStyledShape::FillPattern && pattern) {
        QPainterPath rounded;
        // A dark rounded square with its own shadow is drawn first, as the backdrop that the two
        // colour halves cover.
        rounded.addRoundedRect(swatch, 2, 2);
        ZWDrawWithShadow(painter, {ZWGreyColor(0, 0.88), QPointF(0, 1), 6}, all,
                         [&](QPainter& p) { p.fillPath(rounded, ZWGreyColor(0, 0.8)); });
        const double x = swatch.x(), y = swatch.y(), w = swatch.width(), h = swatch.height();
        // The diagonal from top-left to bottom-right splits the swatch into two triangles: the
        // lower-left one shows the pattern's background colour and the upper-right one its
        // foreground colour.
        const std::pair<QPolygonF, ZWColor> halves[] = {
            {QPolygonF({QPointF(x, y), QPointF(x + w, y + h), QPointF(x, y + h)}), pattern->backgroundColor()},
            {QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h)}), pattern->foregroundColor()},
        };
        for (const auto& [triangle, color] : halves) {
            // Save and restore remove each triangle's clip before the next one is set, so the
            // second half is not clipped by the first.
            painter.save();
            QPainterPath clip;
            clip.addPolygon(triangle);
            clip.closeSubpath();
            painter.setClipPath(clip);
            painter.fillPath(rounded, ZWQColorFromColor(color));
            painter.restore();
        }
    } else {
        QPainterPath oval;
        oval.addEllipse(swatch);
        const ZWGradientStylePtr& gradientStyle = shape->fillGradientStyle();
        ZWDrawWithShadow(painter, shadow, all, [&](QPainter& p) {
            // A gradient is used only when the fill style asks for it and both the style and its
            // gradient exist; otherwise the oval takes the plain fill colour.
            if (shape->fillStyle() == ZWStyledShape::FillGradient && gradientStyle && gradientStyle->gradient())
                gradientStyle->gradient()->fillBezierPath(p, oval, -90);
            else
                p.fillPath(oval, ZWQColorFromColor(shape->fillColor()));
        });
    }
    if (shape->strokeStyle() != ZWStyledShape::StrokeNone) {
        // The ring sits 24 points to the right of the swatch and is grown by half a point on each
        // side: (25, 13, 16.5, 16.5). The 1-point pen then lies across that outline.
        const QRectF ring = swatch.translated(s + 4, 0).adjusted(-0.5, -0.5, 0.5, 0.5);
        ZWDrawWithShadow(painter, shadow, all, [&](QPainter& p) {
            p.setPen(QPen(ZWQColorFromColor(shape->strokeColor()), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(ring);
        });
    }
    // The painter is ended before the image is copied into the cache and returned.
    painter.end();
    m_styleImages.insert(shape.get(), image);
    m_cachedShapes.append(shape);
    return image;
}

// --- actions

void VivuShapesTableViewController::deleteSelectedAction()
{
    // Each action only forwards to the delegate with this controller; with no delegate set, the
    // click does nothing.
    if (m_delegate)
        m_delegate->shapesTableDeleteSelection(this);
}

void VivuShapesTableViewController::exportShapesAction()
{
    if (m_delegate)
        m_delegate->shapesTableExport(this);
}

void VivuShapesTableViewController::importShapesAction()
{
    if (m_delegate)
        m_delegate->shapesTableImport(this);
}

void VivuShapesTableViewController::duplicateSelectedAction()
{
    if (m_delegate)
        m_delegate->shapesTableDuplicateSelection(this);
}

void VivuShapesTableViewController::copySelectedAction()
{
    if (m_delegate)
        m_delegate->shapesTableCopySelection(this);
}

void VivuShapesTableViewController::pasteShapesAction()
{
    if (m_delegate)
        m_delegate->shapesTablePaste(this);
}
