/*
 * Runs the shape layer panel: a table of the shapes held by the inspected layer's shapes node,
 * above a style box for the selected shape's fill, pattern, closed flag and stroke. Style edits
 * never change a shape in place. editSelectedShape copies the selected shape, alters the copy,
 * swaps it into the node's list and registers an undo record naming the node, index, displaced
 * shape, layer, frame and undo manager. Insertions and deletions go through insertShapes and
 * shapesTableDeleteSelection, whose replays register each other in turn so redo works.
 * m_displaying stops control signals raised by a refresh from writing back, and m_selShapes caches
 * the table selection that paste, duplicate and delete read.
 */
#include "VivuShapeLayerInspector.h"

#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTPluginController.h"
#include "VivuInspectorDelegate.h"
#include "VivuContentLayer.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuPatternFavorites.h"
#include "VivuShapeSelectionControlling.h"
#include "VivuShapesFile.h"
#include "VivuShapesNode.h"
#include "VivuShapesTableViewController.h"
#include "VivuTorvixPattern.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWError.h"
#include "ZWGradient.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPrompter.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWTorvixFilterPlugin.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSaveFile>
#include <QTableView>
#include <algorithm>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// Keys of the undo records; the replay methods read back exactly these keys, so a record built
// with one name and read with another silently finds nothing.
const QString kShapeKey = QStringLiteral("shape");
const QString kLayerKey = QStringLiteral("layer");
const QString kShapesNodeKey = QStringLiteral("shapesNode");
const QString kShapeIndexKey = QStringLiteral("shapeIndex");
const QString kFrameKey = QStringLiteral("frame");
const QString kUndoManagerKey = QStringLiteral("undoManager");
const QString kDocumentKey = QStringLiteral("document");
const QString kTargetKey = QStringLiteral("target");
const QString kShapeIndexesKey = QStringLiteral("shapeIndexes");
const QString kAllShapesKey = QStringLiteral("allShapes");

// The table strip sits on top, then a 4-point gap, then the style box, so the panel starts 260
// wide and 180 + 4 + 132 = 316 tall.
constexpr int kTableHeight = 180;
constexpr int kStyleBoxHeight = 132;
constexpr int kPanelWidth = 260;

// A function-local static holding the favourites set by setPatternFavorites, initialised on first
// use.
const VivuPatternFavorites*& installedFavorites()
{
    static const VivuPatternFavorites* favorites = nullptr;
    return favorites;
}

// The set favourites, else the plug-in controller's.
const VivuPatternFavorites* patternFavorites()
{
    // Setting nullptr again falls back to the plug-in controller.
    return installedFavorites() ? installedFavorites() : QBTPluginController::sharedController();
}

// The table's view above the style box, both as wide as the panel.
class WidthFollower : public QObject {
public:
    // Parented to the root so it is deleted with the panel; it watches the root's resize events.
    WidthFollower(QWidget* root, QWidget* table, QWidget* box) : QObject(root), m_table(table), m_box(box)
    {
        root->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the width follows the panel; each child keeps its own height.
        if (event->type() == QEvent::Resize) {
            const int width = static_cast<QWidget*>(watched)->width();
            if (m_table)
                m_table->resize(width, m_table->height());
            if (m_box)
                m_box->resize(width, m_box->height());
        }
        // Returning false lets the root go on handling its own resize.
        return false;
    }

private:
    // QPointer lets a deleted table view or box be skipped instead of resized.
    QPointer<QWidget> m_table;
    QPointer<QWidget> m_box;
};

// Each object name here must match a name registered in registerInterfaceFile and looked up in
// loadView; the style box starts at y = 184, just below the table.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, kPanelWidth, kTableHeight + 4 + kStyleBoxHeight));
    root->setObjectName(VivuShapeLayerInspector::kInterfaceFileName);
    auto* box = make<QWidget>(root, "_styleBox", QRect(0, kTableHeight + 4, kPanelWidth, kStyleBoxHeight));
    label(box, QStringLiteral("Fill"), QRect(8, 8, 38, 17));
    make<ZWColorWell>(box, "_fillColorWell", QRect(48, 4, 44, 23));
    segments(box, "_fillStyleControl", {QStringLiteral("Solid"), QStringLiteral("Gradient"), QStringLiteral("Pattern")},
             QRect(100, 5, 152, 20));
    label(box, QString(), QRect(8, 32, 244, 17), "_fillStyleInfoText");
    make<QCheckBox>(box, "_hasPatternCheckBox", QRect(8, 54, 120, 18))->setText(QStringLiteral("Pattern"));
    make<QCheckBox>(box, "_closedCheckBox", QRect(130, 54, 120, 18))->setText(QStringLiteral("Closed"));
    label(box, QStringLiteral("Stroke"), QRect(8, 82, 38, 17));
    make<ZWColorWell>(box, "_strokeColorWell", QRect(48, 78, 44, 23));
    segments(box, "_strokeStyleControl", {QStringLiteral("None"), QStringLiteral("Solid"), QStringLiteral("Dashed")},
             QRect(100, 80, 152, 20));
    label(box, QStringLiteral("Width"), QRect(8, 110, 38, 17));
    make<QLineEdit>(box, "_strokeWidthField", QRect(48, 106, 60, 20));
    return root;
}

// Registers before loading so the load finds buildPanel; this runs before the VivuInspector base
// is constructed.
QWidget* loadPanel()
{
    VivuShapeLayerInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuShapeLayerInspector::kInterfaceFileName);
}

// A null shape is stored as an invalid QVariant.
QVariant shapeVariant(const ZWStyledShapePtr& shape)
{
    return shape ? ZWVariant(std::static_pointer_cast<ZWObject>(shape)) : QVariant();
}

QVariantList shapesVariant(const QList<ZWStyledShapePtr>& shapes)
{
    QVariantList list;
    for (const ZWStyledShapePtr& shape : shapes)
        list.append(shapeVariant(shape));
    return list;
}

// Entries that do not convert back to a shape are dropped, so the result can be shorter than the
// stored list.
QList<ZWStyledShapePtr> shapesFromVariant(const QVariant& value)
{
    QList<ZWStyledShapePtr> shapes;
    for (const QVariant& item : value.toList())
        if (ZWStyledShapePtr shape = ZWObjectFromVariant<ZWStyledShape>(item))
            shapes.append(shape);
    return shapes;
}

QVariantList indexesVariant(const QList<qint64>& indexes)
{
    QVariantList list;
    for (const qint64 index : indexes)
        list.append(index);
    return list;
}

// Sorted ascending with duplicates removed, e.g. [3, 1, 3] becomes [1, 3]; deleteShapesFromUndo
// relies on this both for its bounds check on first and last and for removing from the back.
QList<qint64> indexesFromVariant(const QVariant& value)
{
    QList<qint64> indexes;
    for (const QVariant& item : value.toList())
        indexes.append(item.toLongLong());
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

QString describeNode(const ZWObject* node)
{
    return node ? node->description() : QStringLiteral("(null)");
}

// For example, start 5 and count 3 give [5, 6, 7]; a count of zero or less gives an empty list.
QList<qint64> rangeOfIndexes(qint64 start, qint64 count)
{
    QList<qint64> indexes;
    for (qint64 i = 0; i < count; ++i)
        indexes.append(start + i);
    return indexes;
}

// Keeps one undo group open on a number field while it is dragged, so the drag's steps undo as one;
// the group closes when the mouse is released or the field goes away or hides.
class ScrubUndoGroup : public QObject {
public:
    // Grouping opens at construction. Being parented to the field, the group is also destroyed
    // with it, and the destructor then closes it.
    ScrubUndoGroup(QObject* field, ZWUndoManager* undo) : QObject(field), m_undo(undo)
    {
        setObjectName(kName);
        undo->beginUndoGrouping();
        field->installEventFilter(this);
    }
    ~ScrubUndoGroup() override { close(); }
    // Found by object name among the field's direct children, so later steps of the same drag do
    // not open a second group.
    static bool isOpenOn(QObject* field) { return field->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter is removed before closing, and deletion is deferred because this runs inside
        // the event delivery for the watched field.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            close();
            deleteLater();
        }
        return false;
    }

private:
    void close()
    {
        // Ends a group only while one is open. Clearing m_undo afterwards makes a second call,
        // such as the destructor's after a release, do nothing.
        if (m_undo && m_undo->groupingLevel() > 0)
            m_undo->endUndoGrouping();
        m_undo.clear();
    }
    static inline const QString kName = QStringLiteral("scrubUndoGroup");
    QPointer<ZWUndoManager> m_undo;
};

} // namespace

const QString VivuShapeLayerInspector::kInterfaceFileName = QStringLiteral("ShapeLayerProperties");

// The first list names the outlets the interface file provides; buildPanel creates them.
void VivuShapeLayerInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_styleBox"), QStringLiteral("_fillColorWell"), QStringLiteral("_fillStyleControl"),
              QStringLiteral("_fillStyleInfoText"), QStringLiteral("_hasPatternCheckBox"),
              QStringLiteral("_closedCheckBox"), QStringLiteral("_strokeColorWell"),
              QStringLiteral("_strokeStyleControl"), QStringLiteral("_strokeWidthField")},
             {}},
            buildPanel);
    });
}

// The pointer is only stored; the caller keeps it alive for as long as pastes may read it, and
// nullptr restores the plug-in controller's favourites.
void VivuShapeLayerInspector::setPatternFavorites(const VivuPatternFavorites* favorites)
{
    installedFavorites() = favorites;
}

// The extension is compared case-insensitively, so "art.EPS" gets the EPS advice and any other
// file gets the generic advice.
QString VivuShapeLayerInspector::noShapesImportedAdvice(const QString& path)
{
    const bool eps = QFileInfo(path).suffix().compare(QLatin1String("eps"), Qt::CaseInsensitive) == 0;
    QString text = QStringLiteral("The file may be empty, or its format may be unknown.");
    text += eps ? QStringLiteral("\n\nIf this EPS file was exported from Adobe Illustrator, it may contain complex data "
                                 "that Oskel can't understand. In that case please try saving the image as an SVG "
                                 "file in Illustrator.")
                : QStringLiteral("\n\nIf you exported this file from another application, try using an older file "
                                 "format if the option is available in the source application's export settings.");
    return text;
}

// The light grey shown in both wells while no shape is selected.
QColor VivuShapeLayerInspector::disabledWellColor()
{
    return QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
}

// loadPanel runs in the initializer list, so the widgets exist before loadView looks them up.
VivuShapeLayerInspector::VivuShapeLayerInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    loadView();
}

// Steps left on the undo manager are skipped once the panel is gone.
VivuShapeLayerInspector::~VivuShapeLayerInspector() = default;

// Outlets missing from the panel stay null, and every later use checks for that.
void VivuShapeLayerInspector::loadView()
{
    QWidget* root = view();
    m_styleBox = outlet<QWidget>(root, "_styleBox");
    m_fillWell = outlet<ZWColorWell>(root, "_fillColorWell");
    m_strokeWell = outlet<ZWColorWell>(root, "_strokeColorWell");
    m_closedBox = outlet<QCheckBox>(root, "_closedCheckBox");
    m_patternBox = outlet<QCheckBox>(root, "_hasPatternCheckBox");
    m_fillStyle = outlet<ZWSegmentedControl>(root, "_fillStyleControl");
    m_strokeStyle = outlet<ZWSegmentedControl>(root, "_strokeStyleControl");
    m_info = outlet<QLabel>(root, "_fillStyleInfoText");
    // Colours are chosen with their opacity.
    ZWColorWell::sharedColorPanel()->setOption(QColorDialog::ShowAlphaChannel, true);
    // The scrub field takes the line edit's place in the box; each scrub step then changes the
    // width by 1.
    m_strokeWidth = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "_strokeWidthField"), 2);
    if (m_strokeWidth)
        m_strokeWidth->setIncrement(1);
    if (m_strokeStyle)
        m_strokeStyle->setFixedHeight(18);

    // The controller is owned here, while its view is reparented into the root and so is deleted
    // with the panel.
    m_table = std::make_unique<VivuShapesTableViewController>();
    m_table->setDelegate(this);
    if (QWidget* tableView = m_table->view()) {
        tableView->setParent(root);
        tableView->setGeometry(0, 0, root->width(), kTableHeight);
        tableView->show();
    }
    // Needs no stored pointer: the root owns the follower.
    new WidthFollower(root, m_table->view(), m_styleBox);

    // Each well is captured in its own connection, so setColorAction can tell a fill edit from a
    // stroke edit.
    for (ZWColorWell* well : {m_fillWell, m_strokeWell})
        if (well)
            connect(well, &ZWColorWell::colorChanged, this, [this, well] { setColorAction(well); });
    if (m_closedBox)
        connect(m_closedBox, &QAbstractButton::clicked, this, [this] { setClosedAction(m_closedBox); });
    if (m_patternBox)
        connect(m_patternBox, &QAbstractButton::clicked, this, [this] { setHasPatternAction(m_patternBox); });
    if (m_fillStyle)
        connect(m_fillStyle, &ZWSegmentedControl::action, this, [this] { setFillStyleAction(m_fillStyle); });
    if (m_strokeStyle)
        connect(m_strokeStyle, &ZWSegmentedControl::action, this, [this] { setStrokeStyleAction(m_strokeStyle); });
    if (m_strokeWidth)
        connect(m_strokeWidth, &ZWNumberScrubField::action, this, [this] { setStrokeWidthAction(m_strokeWidth); });
}

// --- what is inspected

VivuLayer* VivuShapeLayerInspector::inspectedLayer() const
{
    // Null when the inspected object is not a VivuLayer.
    return dynamic_cast<VivuLayer*>(inspectedObject());
}

std::shared_ptr<VivuShapesNode> VivuShapeLayerInspector::shapesNode() const
{
    VivuLayer* layer = inspectedLayer();
    // Null when there is no layer or the layer's source is not a shapes node.
    return layer ? std::dynamic_pointer_cast<VivuShapesNode>(layer->sourceNode()) : nullptr;
}

VivuShapeSelectionControlling* VivuShapeLayerInspector::shapeControl() const
{
    VivuLayer* layer = inspectedLayer();
    // The layer's UI controller, only when it implements shape selection.
    return layer ? dynamic_cast<VivuShapeSelectionControlling*>(layer->layerUIController().get()) : nullptr;
}

std::optional<qint64> VivuShapeLayerInspector::selectedShapeIndex() const
{
    VivuShapeSelectionControlling* control = shapeControl();
    // nullopt both when there is no controller and when nothing is selected.
    return control ? control->selectedShapeIndex() : std::nullopt;
}

ZWUndoManager* VivuShapeLayerInspector::undoManager()
{
    QBTDocument* doc = document();
    return doc ? doc->undoManager() : nullptr;
}

ZWStyledShapePtr VivuShapeLayerInspector::_selectedShape() const
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    const std::optional<qint64> index = selectedShapeIndex();
    // Null unless the index lies within the node's shapes; a negative or past-the-end index gives
    // null rather than a crash.
    if (!node || !index || *index < 0 || *index >= node->shapes().size())
        return nullptr;
    return node->shapes().at(*index);
}

// --- display

void VivuShapeLayerInspector::updateDisplay()
{
    VivuLayer* layer = inspectedLayer();
    // Disabled updates leave the panel untouched.
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (!node) {
        // The controls keep whatever they last showed.
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME, describeNode(layer->sourceNode().get()));
        return;
    }
    // Held while the table is reloaded, so the table's selection callbacks and the wells do not
    // write back into the document.
    m_displaying = true;
    m_table->setShapesArray(node);
    const std::optional<qint64> index = selectedShapeIndex();
    // The table mirrors the controller's single selected index, and the cache then takes whatever
    // the table actually selected.
    m_table->setSelection(index ? QList<qint64>{*index} : QList<qint64>());
    m_selShapes = m_table->selection();
    _updateShapeInfoUI();
    m_displaying = false;
}

void VivuShapeLayerInspector::_updateShapeInfoUI()
{
    const ZWStyledShapePtr shape = _selectedShape();
    const bool has = shape != nullptr;
    for (QWidget* control : std::initializer_list<QWidget*>{m_fillWell, m_closedBox, m_patternBox, m_strokeWell,
                                                            m_strokeStyle, m_strokeWidth})
        if (control)
            control->setEnabled(has);
    // Blocks colorChanged while the wells are set, which would otherwise reach setColorAction and
    // record an edit even when m_displaying is false, as after a table selection change.
    const QSignalBlocker blockFill(m_fillWell);
    const QSignalBlocker blockStroke(m_strokeWell);
    // With no shape, both style controls are disabled, the wells turn grey and the info text
    // hides; the check boxes keep their last checked state.
    if (!has) {
        if (m_fillStyle)
            m_fillStyle->setEnabled(false);
        if (m_strokeStyle)
            m_strokeStyle->setEnabled(false);
        if (m_fillWell)
            m_fillWell->setColor(disabledWellColor());
        if (m_strokeWell)
            m_strokeWell->setColor(disabledWellColor());
        if (m_info)
            m_info->setVisible(false);
        return;
    }
    if (m_fillStyle)
        m_fillStyle->setEnabled(true);
    if (m_strokeStyle)
        m_strokeStyle->setEnabled(true);
    if (m_fillWell)
        m_fillWell->setColor(ZWQColorFromColor(shape->fillColor()));
    if (m_strokeWell)
        m_strokeWell->setColor(ZWQColorFromColor(shape->strokeColor()));
    if (m_closedBox)
        m_closedBox->setChecked(shape->isClosed());
    const quint64 fillStyle = shape->fillStyle();
    // Stored fill styles 1 to 3 map to segments 0 to 2; 0 maps to segment 0 and anything above 3
    // to segment 2, e.g. style 2 selects segment 1.
    if (m_fillStyle)
        m_fillStyle->setSelectedSegment(fillStyle < 1 ? 0 : int(std::min<quint64>(fillStyle, 3) - 1));
    // The fill well is editable only for a solid fill; for a pattern or gradient it shows the
    // pattern's background or the first gradient stop instead.
    const bool solid = fillStyle == ZWStyledShape::FillColor;
    if (m_fillWell)
        m_fillWell->setEnabled(solid);
    if (m_info) {
        m_info->setVisible(!solid);
        if (fillStyle == ZWStyledShape::FillPattern) {
            if (auto* pattern = dynamic_cast<VivuTorvixPattern*>(shape->fillPattern().get()); pattern && m_fillWell)
                m_fillWell->setColor(ZWQColorFromColor(pattern->backgroundColor()));
            m_info->setText(QStringLiteral("See below for pattern settings."));
        } else if (fillStyle == ZWStyledShape::FillGradient) {
            const ZWGradientStylePtr& style = shape->fillGradientStyle();
            if (style && style->gradient() && style->gradient()->numberOfColorStops() > 0 && m_fillWell)
                m_fillWell->setColor(ZWQColorFromColor(style->gradient()->colorStopAtIndex(0)));
            m_info->setText(QStringLiteral("See below for gradient settings."));
        }
    }
    if (m_strokeStyle)
        m_strokeStyle->setSelectedSegment(int(std::min<quint64>(shape->strokeStyle(), 2)));
    if (m_strokeWidth)
        m_strokeWidth->setDoubleValue(shape->strokeWidth());
}

// --- common steps

QVariantMap VivuShapeLayerInspector::_applyUpdateToSelectedShape(const ZWStyledShapePtr& shape)
{
    // Puts the new shape into the node's list at the selected index and returns the undo record
    // holding the displaced shape; an empty map means nothing was swapped.
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    VivuLayer* layer = inspectedLayer();
    if (!shape || !node || !layer)
        return {};
    const std::optional<qint64> index = selectedShapeIndex();
    QList<ZWStyledShapePtr> shapes = node->shapes();
    // A stale selection index is logged and the list is left untouched.
    if (!index || *index < 0 || *index >= shapes.size()) {
        ZWLog(QStringLiteral("** %s: index out of bounds (%ld, %ld)"), ZW_METHOD_NAME, index.value_or(-1),
              qint64(shapes.size()));
        return {};
    }
    const ZWStyledShapePtr displaced = shapes.at(*index);
    shapes[*index] = shape;
    node->setShapes(shapes);
    QBTDocument* doc = document();
    // The record carries the layer, node, frame and undo manager itself, so a replay can reach
    // them after the panel has moved on to another layer.
    return {{kShapeKey, shapeVariant(displaced)},
            {kLayerKey, strongVariant(layer)},
            {kShapesNodeKey, ZWVariant(std::static_pointer_cast<ZWObject>(node))},
            {kShapeIndexKey, *index},
            {kFrameKey, currentFrameInLayer()},
            {kUndoManagerKey, QVariant::fromValue(doc ? doc->undoManager() : nullptr)},
            {kDocumentKey, QVariant::fromValue(ZWObjectRef(doc))}};
}

void VivuShapeLayerInspector::_didModifyShapes(const std::shared_ptr<VivuShapesNode>& node, qint64 frame,
                                               ZWUndoManager* undoManager, const std::shared_ptr<VivuLayer>& layer)
{
    // A null node means nothing is notified.
    if (!node)
        return;
    // The node is told first. A content layer then hears the frame and undo manager; a null or
    // non-content layer skips that step, and the modified-node notice goes out last.
    node->contentWasUpdated();
    if (auto* content = dynamic_cast<VivuContentLayer*>(layer.get()))
        content->contentWasUpdatedInUIActionAtFrame(frame, undoManager, nullptr);
    notifyOfModifiedNode(node, false);
}

void VivuShapeLayerInspector::_notifyOfShapeSelectionChange()
{
    VivuLayer* layer = inspectedLayer();
    const ZWStyledShapePtr shape = _selectedShape();
    // The selection travels as properties of a stack-local object that is destroyed when this
    // method returns.
    QObject selection;
    selection.setProperty("selectedObjects", shape ? QVariantList{shapeVariant(shape)} : QVariantList());
    selection.setProperty("layer", strongVariant(layer));
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    selection.setProperty("node", node ? ZWVariant(std::static_pointer_cast<ZWObject>(node)) : QVariant());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentSubObjectSelectionDidChangeNotification,
                                               ZWObjectRef(&selection),
                                               {{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
}

void VivuShapeLayerInspector::showAlert(const QString& message, const QString& informative, const QString& button)
{
    // Shown with the warning style and a single button, attached to the panel's view.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Warning, message, informative, {button}, view());
}

// --- style edits

void VivuShapeLayerInspector::editSelectedShape(const std::function<void(ZWStyledShape&)>& change,
                                                const QString& actionName)
{
    // Works on a copy so the displaced shape stays intact for undo.
    const ZWStyledShapePtr selected = _selectedShape();
    if (!selected)
        return;
    auto copy = std::static_pointer_cast<ZWStyledShape>(selected->copyObject());
    change(*copy);
    if (copy->isEqual(*selected))
        return; // nothing changed: no step
    // An empty record means the swap failed and no undo step is registered.
    const QVariantMap record = _applyUpdateToSelectedShape(copy);
    if (record.isEmpty())
        return;
    ZWUndoManager* undo = undoManager();
    VivuLayer* layer = inspectedLayer();
    _didModifyShapes(shapesNode(), record.value(kFrameKey).toLongLong(), undo,
                     std::static_pointer_cast<VivuLayer>(layer->weak_from_this().lock()));
    if (undo) {
        // Undo replays replaceShapeFromUndo with the displaced shape; naming after registering
        // labels that step.
        undo->registerUndo(this, &VivuShapeLayerInspector::replaceShapeFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
    // The display is refreshed before the notice, so the table already lists the new shape object.
    updateDisplay();
    // The selected shape is a new object now: panels showing its fill take it.
    _notifyOfShapeSelectionChange();
}

void VivuShapeLayerInspector::setColorAction(QObject* sender)
{
    auto* well = qobject_cast<ZWColorWell*>(sender);
    // Ignored during a refresh.
    if (!well || m_displaying)
        return;
    const ZWColor color = ZWColorFromQColor(well->color());
    const bool fill = well == m_fillWell;
    // The fill well edits the fill colour; any other well edits the stroke colour.
    editSelectedShape([&](ZWStyledShape& shape) { fill ? shape.setFillColor(color) : shape.setStrokeColor(color); },
                      QStringLiteral("Set Shape Color"));
}

void VivuShapeLayerInspector::setClosedAction(QObject* sender)
{
    // The clicked signal comes from the user, not from setChecked in _updateShapeInfoUI, so no
    // m_displaying check is needed.
    auto* box = qobject_cast<QAbstractButton*>(sender);
    if (!box)
        return;
    const bool closed = box->isChecked();
    editSelectedShape([&](ZWStyledShape& shape) { closed ? shape.close() : shape.open(); },
                      QStringLiteral("Toggle Shape Closed/Open"));
}

void VivuShapeLayerInspector::setHasPatternAction(QObject* sender)
{
    auto* box = qobject_cast<QAbstractButton*>(sender);
    if (!box)
        return;
    const bool on = box->isChecked();
    // Checking adds a fresh pattern and unchecking removes it; the fill style itself is not
    // changed here.
    editSelectedShape(
        [&](ZWStyledShape& shape) { shape.setFillPattern(on ? std::make_shared<VivuTorvixPattern>() : nullptr); },
        QStringLiteral("Set Shape Fill Pattern"));
}

void VivuShapeLayerInspector::setFillStyleAction(QObject* sender)
{
    auto* control = qobject_cast<ZWSegmentedControl*>(sender);
    if (!control || control->selectedSegment() < 0)
        return;
    // Segments 0 to 2 become fill styles 1 to 3, the reverse of the mapping in _updateShapeInfoUI.
    const quint64 style = quint64(control->selectedSegment()) + 1;
    VivuPatch* patch = delegate() ? delegate()->patchInEditingForInspector(this) : nullptr;
    // Zero when no patch is being edited.
    const double canvasHeight = patch ? patch->canvasSize().height() : 0;
    editSelectedShape(
        [&](ZWStyledShape& shape) {
            shape.setFillStyle(style);
            // A gradient is created only when the shape has none; it runs top to bottom over the
            // canvas, e.g. (0,0) to (0,480) for a canvas 480 tall.
            if (style == ZWStyledShape::FillGradient && !shape.fillGradientStyle()) {
                const ZWGradientStylePtr gradient = ZWGradientStyle::gradientStyleWithGradient(nullptr);
                gradient->setOriginPoint(QPointF(0, 0));
                gradient->setEndPoint(QPointF(0, canvasHeight));
                shape.setFillGradientStyle(gradient);
            }
            // An existing pattern is kept. Any other style drops the pattern, which undo brings
            // back through the displaced shape.
            if (style == ZWStyledShape::FillPattern) {
                if (!shape.fillPattern())
                    shape.setFillPattern(std::make_shared<VivuTorvixPattern>());
            } else {
                shape.setFillPattern(nullptr);
            }
        },
        QStringLiteral("Set Shape Fill Style"));
}

void VivuShapeLayerInspector::setStrokeStyleAction(QObject* sender)
{
    auto* control = qobject_cast<ZWSegmentedControl*>(sender);
    if (!control || control->selectedSegment() < 0)
        return;
    // Segments map to stroke styles directly.
    const quint64 style = quint64(control->selectedSegment());
    editSelectedShape([&](ZWStyledShape& shape) { shape.setStrokeStyle(style); }, QStringLiteral("Set Shape Stroke Style"));
}

void VivuShapeLayerInspector::setStrokeWidthAction(QObject* sender)
{
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    if (!field)
        return;
    const double width = field->doubleValue();
    // The first step of a drag opens one undo group, which the following steps join, so the whole
    // drag undoes at once; the group closes on mouse release.
    if (field->isScrubbing() && !ScrubUndoGroup::isOpenOn(field) && _selectedShape()) {
        if (ZWUndoManager* undo = undoManager())
            new ScrubUndoGroup(field, undo);
    }
    editSelectedShape([&](ZWStyledShape& shape) { shape.setStrokeWidth(width); }, QStringLiteral("Set Shape Style"));
}

// --- the table's requests

void VivuShapeLayerInspector::shapesTableSelectionDidChange(VivuShapesTableViewController* table)
{
    // Skipped while updateDisplay is setting the selection, so the controller is not told back
    // what it already said.
    if (m_displaying || !table)
        return;
    m_selShapes = table->selection();
    if (VivuShapeSelectionControlling* control = shapeControl())
        control->setSelectedShapeIndexesFromInspector(m_selShapes);
    _updateShapeInfoUI();
    _notifyOfShapeSelectionChange();
}

// Layout shared by insertion and deletion records; the indexes are stored as a variant list and
// read back sorted by indexesFromVariant.
QVariantMap VivuShapeLayerInspector::insertionRecord(const QList<qint64>& indexes)
{
    QBTDocument* doc = document();
    return {{kLayerKey, strongVariant(inspectedLayer())},
            {kTargetKey, ZWVariant(std::static_pointer_cast<ZWObject>(shapesNode()))},
            {kUndoManagerKey, QVariant::fromValue(doc ? doc->undoManager() : nullptr)},
            {kFrameKey, currentFrameInLayer()},
            {kShapeIndexesKey, indexesVariant(indexes)}};
}

void VivuShapeLayerInspector::insertShapes(const QList<ZWStyledShapePtr>& shapes, const QList<qint64>& indexes,
                                           const QString& actionName)
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    VivuLayer* layer = inspectedLayer();
    // Requires exactly one index per shape; otherwise nothing is inserted.
    if (!node || !layer || shapes.isEmpty() || shapes.size() != indexes.size())
        return;
    QList<ZWStyledShapePtr> list = node->shapes();
    // Inserted in order, each index clamped to the current length, so a list of 4 with index 9
    // appends at 4, and later indexes see earlier insertions.
    for (qsizetype i = 0; i < shapes.size(); ++i)
        list.insert(std::clamp<qint64>(indexes.at(i), 0, list.size()), shapes.at(i));
    node->setShapes(list);
    const QVariantMap record = insertionRecord(indexes);
    ZWUndoManager* undo = undoManager();
    if (undo) {
        // Undo deletes the recorded indexes again through deleteShapesFromUndo.
        undo->registerUndo(this, &VivuShapeLayerInspector::deleteShapesFromUndo, QVariant(record));
        undo->setActionName(actionName);
    }
    _didModifyShapes(node, record.value(kFrameKey).toLongLong(), undo,
                     std::static_pointer_cast<VivuLayer>(layer->weak_from_this().lock()));
    updateDisplay();
}

void VivuShapeLayerInspector::shapesTableImport(VivuShapesTableViewController*)
{
    // Without a shapes node there is nothing to import into.
    if (!shapesNode())
        return;
    ZWOpenPanelOptions options;
    options.allowedFileTypes = {kZWFileExt_JSON_ShapesArray, QStringLiteral("json"), QStringLiteral("svg")};
    options.window = view();
    const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options);
    if (!path || path->isEmpty())
        return;
    ZWError error;
    const QList<ZWStyledShapePtr> shapes = VivuReadShapesFile(*path, &error);
    // A read error shows its description; a file read without error but with no shapes gets advice
    // chosen by its extension.
    if (!error.isNull()) {
        showAlert(QStringLiteral("An error occurred while importing."), error.description);
        return;
    }
    ZWLog(QStringLiteral("decoded %ld shapes on import"), qint64(shapes.size()));
    if (shapes.isEmpty()) {
        showAlert(QStringLiteral("No shapes were imported."), noShapesImportedAdvice(*path));
        return;
    }
    // Appended at the end: 3 existing shapes plus 2 imported give indexes [3, 4].
    insertShapes(shapes, rangeOfIndexes(shapesNode()->shapes().size(), shapes.size()), QStringLiteral("Import Shape(s)"));
    _notifyOfShapeSelectionChange();
}

std::optional<QString> VivuShapeLayerInspector::jsonOfSelectedShapes(VivuShapesTableViewController* table) const
{
    // Shapes with an empty property list are left out of the JSON; nullopt means no selection or a
    // failed conversion.
    const QList<ZWStyledShapePtr> shapes = table ? table->selectedShapes() : QList<ZWStyledShapePtr>();
    if (shapes.isEmpty())
        return std::nullopt;
    QVariantList plists;
    for (const ZWStyledShapePtr& shape : shapes) {
        const QVariantMap plist = shape->plistRepresentation();
        if (!plist.isEmpty())
            plists.append(plist);
    }
    ZWJSON writer;
    writer.setHumanReadable(true);
    ZWError error;
    const QString text = writer.stringWithObject(plists, &error);
    if (!error.isNull() || text.isEmpty()) {
        ZWLog(QStringLiteral("*** export shapes: unable to create JSON string, error %@"), error.description);
        return std::nullopt;
    }
    return text;
}

bool VivuShapeLayerInspector::writeExportBytes(QIODevice& file, const QByteArray& bytes)
{
    // True only when every byte was written; a short write counts as failure.
    return file.write(bytes) == bytes.size();
}

void VivuShapeLayerInspector::shapesTableExport(VivuShapesTableViewController* table)
{
    // With nothing selected no save panel opens.
    const std::optional<QString> text = jsonOfSelectedShapes(table);
    if (!text)
        return;
    ZWSavePanelOptions options;
    options.allowedFileTypes = {kZWFileExt_JSON_ShapesArray};
    options.window = view();
    const std::optional<QString> path = ZWPrompter::current()->runSavePanel(options);
    if (!path || path->isEmpty())
        return;
    // Written beside the file and put in its place only when complete: a failed write leaves the old file.
    QSaveFile file(*path);
    // The error string is read after opening and writing, then replaced by commit's own result
    // when writing succeeded.
    bool written = file.open(QIODevice::WriteOnly) && writeExportBytes(file, text->toUtf8());
    QString reason = file.errorString();
    if (written) {
        written = file.commit();
        reason = file.errorString();
    } else {
        // Discards the partial file so the target stays as it was.
        file.cancelWriting();
    }
    if (!written)
        showAlert(QStringLiteral("The shapes could not be exported."), reason);
}

void VivuShapeLayerInspector::shapesTableCopySelection(VivuShapesTableViewController* table)
{
    const std::optional<QString> text = jsonOfSelectedShapes(table);
    if (!text)
        return;
    // Both the private type and plain text are set, so other applications receive the JSON as
    // text; the clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    data->setData(kVivuShapesPasteboardDataType, text->toUtf8());
    data->setText(*text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void VivuShapeLayerInspector::shapesTableCutSelection(VivuShapesTableViewController*)
{
}

void VivuShapeLayerInspector::shapesTablePaste(VivuShapesTableViewController*)
{
    // The private type is preferred, then plain text; with neither, the text stays empty and the
    // parser decides.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    QString text;
    if (data->hasFormat(kVivuShapesPasteboardDataType)) {
        text = QString::fromUtf8(data->data(kVivuShapesPasteboardDataType));
    } else if (data->hasText()) {
        ZWLog(QStringLiteral("...trying to parse plaintext as JSON for shapes paste..."));
        text = data->text();
    }
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (!node) {
        VivuLayer* layer = inspectedLayer();
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME,
              describeNode(layer ? layer->sourceNode().get() : nullptr));
        return;
    }
    ZWError error;
    // Parsed against the existing shapes and the favourites; a paste the parser does not accept is
    // dropped silently.
    const VivuPastedShapes pasted = VivuShapesFromPastedText(text, node->shapes(), patternFavorites(), &error);
    if (!pasted.accepted)
        return;
    if (!error.isNull()) {
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Informational, QStringLiteral("Could not paste shapes from clipboard."),
            QStringLiteral("The data on the clipboard could not be pasted as shapes.\n\nError: %1\n").arg(error.description),
            {QStringLiteral("Ok")}, view());
        return;
    }
    const qint64 count = pasted.shapes.size();
    QList<qint64> indexes;
    // Several shapes go to the end. A single shape goes right after the first cached selected row,
    // capped at the list length, so row 2 selected among 5 shapes gives index 3. No shapes leaves
    // the indexes empty, and insertShapes then does nothing.
    if (count > 1 || (count == 1 && m_selShapes.isEmpty()))
        indexes = rangeOfIndexes(node->shapes().size(), count); // appended (one shape without a row chosen too)
    else if (count == 1)
        indexes = {std::min<qint64>(m_selShapes.first() + 1, node->shapes().size())};
    insertShapes(pasted.shapes, indexes, QStringLiteral("Paste Shapes"));
}

void VivuShapeLayerInspector::shapesTableDuplicateSelection(VivuShapesTableViewController*)
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (!node) {
        VivuLayer* layer = inspectedLayer();
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME,
              describeNode(layer ? layer->sourceNode().get() : nullptr));
        return;
    }
    const QList<ZWStyledShapePtr> shapes = node->shapes();
    QList<ZWStyledShapePtr> copies;
    // Only selected rows within the list are copied.
    for (const qint64 index : m_selShapes)
        if (index >= 0 && index < shapes.size())
            copies.append(std::static_pointer_cast<ZWStyledShape>(shapes.at(index)->copyObject()));
    if (copies.isEmpty())
        return;
    // One copy goes right after the first selected row; more copies go to the end, e.g. two copies
    // with 6 shapes land at [6, 7].
    const QList<qint64> indexes =
        copies.size() > 1 ? rangeOfIndexes(shapes.size(), copies.size()) : QList<qint64>{m_selShapes.first() + 1};
    insertShapes(copies, indexes, QStringLiteral("Duplicate Shape"));
}

void VivuShapeLayerInspector::shapesTableDeleteSelection(VivuShapesTableViewController*)
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    VivuLayer* layer = inspectedLayer();
    if (!node) {
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME,
              describeNode(layer ? layer->sourceNode().get() : nullptr));
        return;
    }
    ZWLog(QStringLiteral("%s, selshapes %ld"), ZW_METHOD_NAME, qint64(m_selShapes.size()));
    QList<qint64> indexes;
    // In-range indexes are kept in the cached selection's order.
    QList<ZWStyledShapePtr> list = node->shapes();
    for (const qint64 index : m_selShapes)
        if (index >= 0 && index < list.size())
            indexes.append(index);
    if (indexes.isEmpty())
        return;
    QVariantMap record = insertionRecord(indexes);
    // The record keeps the whole list as it was before removal, so undo restores it exactly.
    record.insert(kAllShapesKey, shapesVariant(list));
    // Walks the indexes in reverse; for ascending indexes each removal leaves the lower positions
    // unchanged.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        list.removeAt(*it);
    node->setShapes(list);
    // The removed rows cannot stay selected, so both the cache and the controller are cleared.
    m_selShapes.clear();
    if (VivuShapeSelectionControlling* control = shapeControl())
        control->setSelectedShapeIndexesFromInspector({});
    ZWUndoManager* undo = undoManager();
    if (undo) {
        undo->registerUndo(this, &VivuShapeLayerInspector::addShapesFromUndo, QVariant(record));
        undo->setActionName(QStringLiteral("Delete Shape"));
    }
    _didModifyShapes(node, record.value(kFrameKey).toLongLong(), undo,
                     std::static_pointer_cast<VivuLayer>(layer->weak_from_this().lock()));
    updateDisplay();
}

// --- edit commands

bool VivuShapeLayerInspector::handleAction(const QString& selector, QObject*, QWidget* window)
{
    // Acts only when focus is a table view inside this panel; otherwise it returns false and the
    // command goes elsewhere.
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    auto* table = qobject_cast<QTableView*>(focus);
    if (!table || !view() || !view()->isAncestorOf(table))
        return false;
    if (selector == QLatin1String("duplicateSelected:"))
        shapesTableDuplicateSelection(m_table.get());
    else if (selector == QLatin1String("delete:"))
        shapesTableDeleteSelection(m_table.get());
    else if (selector == QLatin1String("copy:"))
        shapesTableCopySelection(m_table.get());
    else if (selector == QLatin1String("cut:"))
        shapesTableCutSelection(m_table.get());
    else if (selector == QLatin1String("paste:"))
        shapesTablePaste(m_table.get());
    // Any selector returns true once the focus matches, including ones that none of the branches
    // handles.
    return true;
}

// --- undo replays

void VivuShapeLayerInspector::replaceShapeFromUndo(const QVariantMap& record)
{
    // Reads everything from the record rather than from the panel, so it works after the inspected
    // layer changes.
    const auto node = ZWObjectFromVariant<VivuShapesNode>(record.value(kShapesNodeKey));
    const qint64 index = record.value(kShapeIndexKey).toLongLong();
    const qint64 count = node ? node->shapes().size() : 0;
    const ZWStyledShapePtr shape = ZWObjectFromVariant<ZWStyledShape>(record.value(kShapeKey));
    // An invalid record is logged and no reverse step is registered.
    if (!node || !shape || index < 0 || index >= count) {
        ZWLog(QStringLiteral("** %s: invalid index (%ld, %ld)"), ZW_METHOD_NAME, index, count);
        return;
    }
    QList<ZWStyledShapePtr> shapes = node->shapes();
    const ZWStyledShapePtr displaced = shapes.at(index);
    shapes[index] = shape;
    node->setShapes(shapes);
    auto* undo = record.value(kUndoManagerKey).value<ZWUndoManager*>();
    const auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kLayerKey));
    _didModifyShapes(node, record.value(kFrameKey).toLongLong(), undo, layer);
    if (undo) {
        // The reverse record holds the shape just displaced, so redo swaps it back.
        QVariantMap reverse = record;
        reverse.insert(kShapeKey, shapeVariant(displaced));
        undo->registerUndo(this, &VivuShapeLayerInspector::replaceShapeFromUndo, QVariant(reverse));
    }
    // The panel refreshes only when the record's layer is the one being inspected.
    if (layer && layer.get() == inspectedLayer()) {
        updateDisplay();
        _notifyOfShapeSelectionChange();
    }
}

void VivuShapeLayerInspector::deleteShapesFromUndo(const QVariantMap& record)
{
    const auto node = ZWObjectFromVariant<VivuShapesNode>(record.value(kTargetKey));
    // Sorted and deduplicated, so the first and last entries bound them all.
    const QList<qint64> indexes = indexesFromVariant(record.value(kShapeIndexesKey));
    const qint64 count = node ? node->shapes().size() : 0;
    const qint64 last = indexes.isEmpty() ? -1 : indexes.last();
    if (!node || indexes.isEmpty() || indexes.first() < 0 || last >= count) {
        ZWLog(QStringLiteral("** %s: invalid indexes (last %ld, count is %ld)"), ZW_METHOD_NAME, last, count);
        return;
    }
    const QList<ZWStyledShapePtr> all = node->shapes();
    QList<ZWStyledShapePtr> remaining = all;
    // Removing from the highest index down leaves lower positions valid: 5 shapes with [1, 3]
    // leave 3.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        remaining.removeAt(*it);
    node->setShapes(remaining);
    m_selShapes.clear();
    auto* undo = record.value(kUndoManagerKey).value<ZWUndoManager*>();
    const auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kLayerKey));
    _didModifyShapes(node, record.value(kFrameKey).toLongLong(), undo, layer);
    updateDisplay();
    if (undo) {
        QVariantMap reverse = record;
        // The reverse record holds the full list from before removal, for addShapesFromUndo to
        // restore.
        reverse.insert(kAllShapesKey, shapesVariant(all));
        undo->registerUndo(this, &VivuShapeLayerInspector::addShapesFromUndo, QVariant(reverse));
    }
}

void VivuShapeLayerInspector::addShapesFromUndo(const QVariantMap& record)
{
    const auto node = ZWObjectFromVariant<VivuShapesNode>(record.value(kTargetKey));
    if (!node)
        return;
    // The whole list is replaced by the stored one rather than inserted into.
    node->setShapes(shapesFromVariant(record.value(kAllShapesKey)));
    auto* undo = record.value(kUndoManagerKey).value<ZWUndoManager*>();
    const auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kLayerKey));
    _didModifyShapes(node, record.value(kFrameKey).toLongLong(), undo, layer);
    updateDisplay();
    if (undo) {
        QVariantMap reverse = record;
        // Dropping the stored list keeps only the indexes, so the redo deletes those rows again.
        reverse.remove(kAllShapesKey);
        undo->registerUndo(this, &VivuShapeLayerInspector::deleteShapesFromUndo, QVariant(reverse));
    }
}
