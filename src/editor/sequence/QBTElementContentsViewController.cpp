/*
 * Runs the list of the focused element's layers and shapes. It builds the outline view with its
 * model and row delegate, fills the list from the element's focus-editing patch, and keeps the
 * outline's selection in step with the document's selection through the default notification
 * center. Its own posts carry itself as sender, so it can ignore them when they come back. Layer
 * deletes and row drops change the patch directly and then post a patch-modified notification,
 * which this controller also observes in order to reload the outline. When the document has an
 * undo manager, each change registers an undo step that targets this controller and captures it,
 * and each step registers its own reverse, so undo and redo alternate; these steps are removed
 * when the document changes or the controller goes. The m_reloading and m_withinSelChange flags
 * keep selections the controller sets itself from being posted back out.
 */
#include "QBTElementContentsViewController.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTElementContentsBackgroundView.h"
#include "QBTElementContentsOutlineModel.h"
#include "QBTElementContentsRowDelegate.h"
#include "QBTElementContentsShapeCellView.h"
#include "QBTExpandingBoxClip.h"
#include "QBTGraphicClip.h"
#include "QBTHighlightingTableRowView.h"
#include "QBTSequenceOutlineView.h"
#include "VivuDocumentServices.h"
#include "VivuElement.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapeSelectionControlling.h"
#include "VivuShapesNode.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

// The root view's object name.
const QString QBTElementContentsViewController::kInterfaceFileName = QStringLiteral("ElementContents");
// The alert dropShapes shows when the drop target has no shapes node.
const QString QBTElementContentsViewController::kRefusedShapeDropMessage =
    QStringLiteral("Shapes can't be dragged into this layer.");
const QString QBTElementContentsViewController::kRefusedShapeDropInformation =
    QStringLiteral("The destination layer can't contain shapes.");

namespace elementcontents {

// Keys of notification user info and of undo records; the parent and index entries let an undone
// delete put each layer back where it was.
const QString kSenderKey = QStringLiteral("sender");
const QString kLayerInfosKey = QStringLiteral("layerInfos");
const QString kCapturedReferencesKey = QStringLiteral("capturedLayerReferences");
const QString kPatchKey = QStringLiteral("patch");
const QString kLayerKey = QStringLiteral("layer");
const QString kParentKey = QStringLiteral("parent");
const QString kLayerIndexKey = QStringLiteral("layerIndex");
// Undo action names for the steps this controller registers.
const QString kDeleteActionName = QStringLiteral("Layer Delete");
const QString kMoveLayersActionName = QStringLiteral("Move Layers");
const QString kMoveShapesActionName = QStringLiteral("Move Shapes");

// Only graphic clips and expanding box clips have a base shape layer; any other element, or null,
// gives none.
std::shared_ptr<VivuShapeLayer> baseShapeLayerOf(QBTClipBaseElement* element)
{
    if (auto* graphic = dynamic_cast<QBTGraphicClip*>(element))
        return graphic->baseShapeLayer();
    if (auto* box = dynamic_cast<QBTExpandingBoxClip*>(element))
        return box->baseShapeLayer();
    return nullptr;
}

// Null when the layer's UI controller does not take shape selections.
VivuShapeSelectionControlling* shapeControlOf(VivuLayer& layer)
{
    return dynamic_cast<VivuShapeSelectionControlling*>(layer.layerUIController().get());
}

QVariantList variantsOf(const QList<std::shared_ptr<VivuLayer>>& layers)
{
    QVariantList values;
    for (const std::shared_ptr<VivuLayer>& layer : layers)
        values.append(ZWVariant(layer));
    return values;
}

} // namespace elementcontents

using ElementContentsShapeList = QList<std::shared_ptr<ZWStyledShape>>;

// Builds the view tree, the model and the delegate up front; the root stays hidden until whoever
// hosts it shows it.
QBTElementContentsViewController::QBTElementContentsViewController()
{
    auto* root = new QBTElementContentsBackgroundView;
    root->setObjectName(kInterfaceFileName);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    m_outline = new QBTSequenceOutlineView(root);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    m_outline->setFrameShape(QFrame::NoFrame);
    // Row heights vary (20 or 40 from the delegate), so uniform heights would misplace rows.
    m_outline->setUniformRowHeights(false);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outline->setDragDropMode(QAbstractItemView::DragDrop);
    m_outline->setDefaultDropAction(Qt::MoveAction);
    m_outline->setDragEnabled(true);
    m_outline->setAcceptDrops(true);
    m_outline->setDropIndicatorShown(true);
    // The backdrop shows through the outline.
    m_outline->setAutoFillBackground(false);
    m_outline->viewport()->setAutoFillBackground(false);
    column->addWidget(m_outline);

    m_model = new QBTElementContentsOutlineModel(this);
    // Model and delegate are QObject children of the controller and go with it.
    m_delegate = new QBTElementContentsRowDelegate(m_model, this);
    m_outline->setModel(m_model);
    m_outline->setItemDelegate(m_delegate);
    m_outline->setRowViewSource(
        [](const QModelIndex&) { return std::make_unique<QBTHighlightingTableRowView>(QRectF()); });
    // The model hands drops here, and the bool tells it whether the drop was taken.
    m_model->setDropHandler([this](const QList<qint64>& rows, const ZWObjectPtr& target, int childIndex) {
        return acceptDrop(rows, target, childIndex);
    });
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { outlineViewSelectionDidChange(); });
    // Delete keys are caught in eventFilter before the outline handles them.
    m_outline->installEventFilter(this);
    // Without its view the controller follows nothing.
    connect(root, &QObject::destroyed, this, [this] { m_observations.clear(); });
    m_view = root;
    // Hidden until the host shows it.
    root->hide();
}

// Observers are dropped first, so no notification reaches a controller being torn down. Undo steps
// go too, because their closures capture this.
QBTElementContentsViewController::~QBTElementContentsViewController()
{
    m_observations.clear();
    removeUndoSteps();
    // The view may have gone with a window that held it.
    if (m_outline)
        m_outline->removeEventFilter(this);
    // m_view is a guarded pointer, null if the view was already deleted, and deleting null does
    // nothing.
    delete m_view.data();
}

ZWUndoManager* QBTElementContentsViewController::undoManager() const
{
    // Without a document there is no undo manager, and every undo registration below is skipped.
    return m_document ? m_document->undoManager() : nullptr;
}

void QBTElementContentsViewController::removeUndoSteps()
{
    // Every step targeting this controller captures this, so all of them must go before the
    // controller or its document does.
    if (ZWUndoManager* undo = undoManager())
        undo->removeAllActionsWithTarget(ZWObjectRef(static_cast<QObject*>(this)));
}

void QBTElementContentsViewController::setDocument(QBTDocument* document)
{
    if (document == m_document)
        return;
    // Steps are removed while m_document is still the old document. Afterwards undoManager() would
    // name the new document's manager, and the old steps could no longer be reached.
    removeUndoSteps();
    m_document = document;
}

void QBTElementContentsViewController::setElement(QBTClipBaseElement* element)
{
    std::shared_ptr<QBTClipBaseElement> shared;
    // Shared ownership is taken from the element's own weak reference; an element not held by a
    // shared pointer gives null and is treated as no element.
    if (element)
        shared = std::dynamic_pointer_cast<QBTClipBaseElement>(element->weak_from_this().lock());
    setClip(shared);
}

std::shared_ptr<VivuPatch> QBTElementContentsViewController::focusPatch() const
{
    // No element, no patch.
    return m_clip ? m_clip->patchForFocusEditing() : nullptr;
}

// --- the element

void QBTElementContentsViewController::setClip(const std::shared_ptr<QBTClipBaseElement>& element)
{
    // Dropping the observations first stops the old patch's notifications before the new element
    // is set.
    m_observations.clear();
    m_selectedLayers.clear();
    m_clip = element;
    if (!m_outline)
        return;
    {
        // With the selection model's signals blocked and m_reloading set, refilling the model
        // posts no selection.
        const QSignalBlocker quiet(m_outline->selectionModel());
        m_reloading = true;
        m_model->setPatch(focusPatch());
        m_outline->expandAll();
        m_reloading = false;
    }
    // The first selection: the vector graphic's shape layer with its first shape, else the bottom-most
    // layer in view.
    if (const std::shared_ptr<VivuShapeLayer> base = elementcontents::baseShapeLayerOf(element.get())) {
        const std::shared_ptr<VivuShapesNode> node = base->shapesNode();
        if (node && !node->shapes().isEmpty()) {
            // The base layer's first shape is selected in the layer's own controller.
            if (VivuShapeSelectionControlling* control = elementcontents::shapeControlOf(*base))
                control->setSelectedShapeIndexesFromInspector({0});
        }
        // This selection is not blocked, so it goes through outlineViewSelectionDidChange and out
        // to other views.
        selectItems({base.get()});
    } else if (const std::shared_ptr<VivuPatch> patch = focusPatch()) {
        const QList<VivuLayerPtr> visible = patch->layersVisibleInEditing();
        if (!visible.isEmpty())
            selectItems({visible.constLast().get()});
    }
    // Pictures of the previous element's shapes are dropped on every change of element, even to
    // the same element.
    QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    // With no element, the outline is emptied and nothing is observed.
    if (!element)
        return;
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    if (const std::shared_ptr<VivuPatch> patch = focusPatch()) {
        // Changes are heard only from the focus patch, whoever posts them, this controller
        // included.
        m_observations.push_back(center.observe(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()),
                                                [this](const ZWNotification&) { patchWasModified(); }));
    }
    // Selection changes are heard from any object; layerSelectionDidChange filters them.
    m_observations.push_back(center.observe(kQBTDocumentIntraElementSelectionDidChangeNotification, {},
                                            [this](const ZWNotification& n) { layerSelectionDidChange(n); }));
}

void QBTElementContentsViewController::reloadOutline()
{
    // The rows selected before stay selected where their items are still listed.
    QList<ZWObjectPtr> selected;
    // Items are kept rather than indexes, because the reload invalidates the indexes.
    for (const QModelIndex& index : m_outline->selectionModel()->selectedRows())
        selected.append(m_model->itemForIndex(index));
    {
        const QSignalBlocker quiet(m_outline->selectionModel());
        m_reloading = true;
        m_model->reload();
        m_outline->expandAll();
        m_reloading = false;
    }
    QList<ZWObject*> items;
    for (const ZWObjectPtr& item : std::as_const(selected))
        items.append(item.get());
    // m_withinSelChange keeps the restored selection from being posted as a new one.
    m_withinSelChange = true;
    selectItems(items);
    m_withinSelChange = false;
    m_outline->viewport()->update();
}

void QBTElementContentsViewController::patchWasModified()
{
    reloadOutline();
}

void QBTElementContentsViewController::selectItems(const QList<ZWObject*>& items)
{
    QItemSelection selection;
    for (const ZWObject* item : items) {
        // Items not listed give an invalid index and are skipped; ClearAndSelect means an empty
        // list clears the selection.
        const QModelIndex index = m_model->indexForItem(item);
        if (index.isValid())
            selection.select(index, index);
    }
    m_outline->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- selections

void QBTElementContentsViewController::layerSelectionDidChange(const ZWNotification& notification)
{
    // The controller's own posts come back to it and are ignored here.
    if (notification.userInfo().value(elementcontents::kSenderKey).value<QObject*>() == this)
        return;
    QObject* selection = notification.objectAs<QObject>();
    // Selections of other documents are ignored, as is any selection while no document is set.
    if (!selection || !m_document
        || ZWObjectFromVariant(selection->property("document")).get() != static_cast<ZWObject*>(m_document))
        return;
    QList<std::shared_ptr<VivuLayer>> layers;
    QList<ZWObject*> items;
    // Only values holding a VivuLayer are kept.
    for (const QVariant& value : selection->property("selectedLayers").toList()) {
        if (auto layer = ZWObjectFromVariant<VivuLayer>(value)) {
            layers.append(layer);
            items.append(layer.get());
        }
    }
    m_withinSelChange = true;
    selectItems(items);
    m_withinSelChange = false;
    // Recording the layers keeps the outline's matching selection from being posted back as a
    // change.
    m_selectedLayers = layers;
}

QList<std::shared_ptr<VivuLayer>> QBTElementContentsViewController::_selectedLayers() const
{
    if (!m_outline)
        return {};
    // Rows are put into outline order, top first, whatever order the selection model returns them
    // in.
    QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return m_model->treeRowOfItem(m_model->itemForIndex(a).get()) < m_model->treeRowOfItem(m_model->itemForIndex(b).get());
    });
    QList<std::shared_ptr<VivuLayer>> layers;
    for (const QModelIndex& index : std::as_const(rows)) {
        // Shape rows are skipped.
        if (auto layer = std::dynamic_pointer_cast<VivuLayer>(m_model->itemForIndex(index)))
            layers.append(layer);
    }
    return layers;
}

QList<std::shared_ptr<ZWStyledShape>>
QBTElementContentsViewController::_selectedShapesWithinLayer(std::shared_ptr<VivuShapeLayer>* layer) const
{
    if (!m_outline)
        return {};
    // The first selected shape in outline order decides the layer: shapes at rows 3 and 6 in layer
    // A, with row 5 in layer B, give A's two shapes.
    QList<qint64> rows;
    for (const QModelIndex& index : m_outline->selectionModel()->selectedRows())
        rows.append(m_model->treeRowOfItem(m_model->itemForIndex(index).get()));
    std::sort(rows.begin(), rows.end());
    ElementContentsShapeList shapes;
    ZWObjectPtr parent;
    for (const qint64 row : std::as_const(rows)) {
        auto shape = std::dynamic_pointer_cast<ZWStyledShape>(m_model->itemAtTreeRow(row));
        if (!shape)
            continue;
        const ZWObjectPtr shapeParent = m_model->parentItemOf(shape.get());
        if (!parent)
            parent = shapeParent;
        if (shapeParent == parent)
            shapes.append(shape);
    }
    // The layer is null when the first shape's parent is not a shape layer; the shapes are still
    // returned.
    if (layer)
        *layer = std::dynamic_pointer_cast<VivuShapeLayer>(parent);
    return shapes;
}

void QBTElementContentsViewController::outlineViewSelectionDidChange()
{
    // Selections the controller sets while reloading or mirroring another view are not posted.
    if (m_withinSelChange || m_reloading)
        return;
    QList<std::shared_ptr<VivuLayer>> layers = _selectedLayers();
    ElementContentsShapeList shapes;
    std::shared_ptr<VivuShapeLayer> shapeLayer;
    // A selection with no layers but some shapes stands for those shapes, with their layer as the
    // selected layer. An empty selection leaves both lists empty.
    if (layers.isEmpty() && m_outline->selectionModel()->hasSelection()) {
        shapes = _selectedShapesWithinLayer(&shapeLayer);
        // Shapes outside a shape layer are posted nowhere.
        if (!shapeLayer)
            return;
        layers = {shapeLayer};
    }
    // Focus is noted before posting and given back at the end if the outline lost it meanwhile.
    const bool wasFirstResponder = m_outline->hasFocus();
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    const QVariantMap info{{elementcontents::kSenderKey, QVariant::fromValue<QObject*>(this)}};
    // The layer selection is posted only when it differs from the last one sent or received.
    if (layers != m_selectedLayers) {
        // The selection object lives on the stack, so observers must read it during the post.
        QObject selection;
        selection.setProperty("selectedLayers", elementcontents::variantsOf(layers));
        selection.setProperty("document", m_document ? ZWVariant(m_document->sharedAs<ZWObject>()) : QVariant());
        center.post(kQBTDocumentIntraElementSelectionDidChangeNotification, ZWObjectRef(&selection), info);
        m_selectedLayers = layers;
    }
    if (shapeLayer) {
        const std::shared_ptr<VivuShapesNode> node = shapeLayer->shapesNode();
        QList<qint64> indexes;
        QVariantList objects;
        for (const std::shared_ptr<ZWStyledShape>& shape : std::as_const(shapes)) {
            if (node) {
                // Shapes the node does not list get no index, but are still posted as objects.
                if (const qsizetype at = node->shapes().indexOf(shape); at >= 0)
                    indexes.append(at);
            }
            objects.append(ZWVariant(std::static_pointer_cast<ZWObject>(shape)));
        }
        std::sort(indexes.begin(), indexes.end());
        if (VivuShapeSelectionControlling* control = elementcontents::shapeControlOf(*shapeLayer))
            control->setSelectedShapeIndexesFromInspector(indexes);
        QObject selection;
        selection.setProperty("selectedObjects", objects);
        selection.setProperty("layer", ZWVariant(std::static_pointer_cast<ZWObject>(shapeLayer)));
        selection.setProperty("node", node ? ZWVariant(std::static_pointer_cast<ZWObject>(node)) : QVariant());
        // The sub-object selection is posted on every shape selection, changed or not.
        center.post(kQBTDocumentSubObjectSelectionDidChangeNotification, ZWObjectRef(&selection), info);
    }
    if (wasFirstResponder && !m_outline->hasFocus())
        m_outline->setFocus(Qt::OtherFocusReason);
}

// --- commands

bool QBTElementContentsViewController::handleAction(const QString& selector, QObject*, QWidget*)
{
    // Duplicating what an element holds is not offered: the command is left to others (and so disabled).
    if (selector == QLatin1String("delete:")) {
        deleteSelection();
        return true;
    }
    // Every other selector is declined.
    return false;
}

bool QBTElementContentsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_outline) {
        // Delete or Backspace, with no modifier except the keypad flag.
        const auto isDeleteKey = [](const QEvent* e) {
            const auto* key = static_cast<const QKeyEvent*>(e);
            return (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
                && !(key->modifiers() & ~Qt::KeypadModifier);
        };
        // Accepting the override makes the key arrive here as a KeyPress instead of firing a
        // shortcut.
        if (event->type() == QEvent::ShortcutOverride && isDeleteKey(event)) {
            event->accept();
            return true;
        }
        // The key is consumed, so the outline's own handling of it never runs.
        if (event->type() == QEvent::KeyPress && isDeleteKey(event)) {
            deleteSelection();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QBTElementContentsViewController::deleteSelection()
{
    // Only layers are deleted; a selection of shapes alone does nothing.
    if (!_selectedLayers().isEmpty())
        _deleteSelectedLayers();
}

void QBTElementContentsViewController::postPatchModified(const QVariantMap& extra)
{
    postPatchModified(focusPatch(), extra);
}

void QBTElementContentsViewController::postPatchModified(const std::shared_ptr<VivuPatch>& patch, const QVariantMap& extra)
{
    if (!patch)
        return;
    // The sender entry lets this controller recognise its own post. Extra entries are inserted
    // after it and replace it on a shared key.
    QVariantMap info{{elementcontents::kSenderKey, QVariant::fromValue<QObject*>(this)}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        info.insert(it.key(), it.value());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch.get()), info);
}

void QBTElementContentsViewController::_deleteSelectedLayers()
{
    const std::shared_ptr<VivuPatch> patch = focusPatch();
    if (!patch)
        return;
    const QList<std::shared_ptr<VivuLayer>> layers = _selectedLayers();
    // Where each layer is listed, read before anything changes.
    QList<ZWObjectPtr> parents;
    // A top-level layer's parent is the patch; any other layer's parent is its outline parent,
    // read now because removal changes it.
    for (const std::shared_ptr<VivuLayer>& layer : layers)
        parents.append(layer->owner() == patch.get() ? ZWObjectPtr(patch) : m_model->parentItemOf(layer.get()));
    // Clearing is not guarded, so the emptied selection goes through outlineViewSelectionDidChange
    // before the layers are removed.
    m_outline->selectionModel()->clearSelection();

    QVariantList references;
    QVariantList entries;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        const std::shared_ptr<VivuLayer>& layer = layers[i];
        layer->invalidateCaches();
        // References to the layer are captured before they are cleared, so undo can set them back.
        references.append(patch->captureReferencesToLayer(layer.get()));
        patch->clearReferencesToLayer(layer.get());
        // Each index is read just before its removal, after the earlier removals: deleting A and B
        // from [x0, A, x2, B] records A at 1 and B at 2.
        qint64 index = -1;
        if (parents[i] == patch) {
            index = patch->indexOfLayer(layer.get());
            patch->removeLayer(layer);
        } else if (auto element = std::dynamic_pointer_cast<VivuElement>(parents[i])) {
            index = element->sublayers().indexOf(layer);
            element->deleteContentLayer(layer);
        } else {
            continue;
        }
        // Prepending reverses the order. Undo then inserts B at 2 into [x0, x2] and then A at 1,
        // rebuilding [x0, A, x2, B].
        entries.prepend(QVariantMap{{elementcontents::kLayerKey, ZWVariant(layer)},
                                    {elementcontents::kParentKey, ZWVariant(parents[i])},
                                    {elementcontents::kLayerIndexKey, index}});
    }
    postPatchModified({{QStringLiteral("layersWereModified"), true}});
    if (ZWUndoManager* undo = undoManager()) {
        const QVariantMap record{{elementcontents::kCapturedReferencesKey, references},
                                 {elementcontents::kLayerInfosKey, entries},
                                 {elementcontents::kPatchKey, ZWVariant(std::static_pointer_cast<ZWObject>(patch))}};
        // The record holds the layers, so they stay alive as long as the undo step exists.
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, record](const QVariant&) { restoreLayersFromUndo(record); });
        undo->setActionName(elementcontents::kDeleteActionName);
    }
}

void QBTElementContentsViewController::restoreLayersFromUndo(const QVariantMap& record)
{
    const QVariant patchValue = record.value(elementcontents::kPatchKey);
    QVariantList restored;
    // Entries come last-deleted first; each layer goes back at its recorded index under its
    // recorded parent.
    for (const QVariant& value : record.value(elementcontents::kLayerInfosKey).toList()) {
        const QVariantMap entry = value.toMap();
        const auto layer = ZWObjectFromVariant<VivuLayer>(entry.value(elementcontents::kLayerKey));
        const ZWObjectPtr parent = ZWObjectFromVariant(entry.value(elementcontents::kParentKey));
        const qint64 index = entry.value(elementcontents::kLayerIndexKey).toLongLong();
        if (!layer)
            continue;
        if (auto patch = std::dynamic_pointer_cast<VivuPatch>(parent))
            patch->insertLayer(layer, index);
        else if (auto element = std::dynamic_pointer_cast<VivuElement>(parent))
            element->addContentLayers({layer}, index);
        // Prepending puts the entries back into deletion order for the redo.
        restored.prepend(entry);
    }
    // References are restored once the layers are back; each one names the object, property and
    // value that pointed at a layer.
    for (const QVariant& value : record.value(elementcontents::kCapturedReferencesKey).toList()) {
        const QVariantMap reference = value.toMap();
        if (const ZWObjectPtr referring = ZWObjectFromVariant(reference.value(elementcontents::kLayerKey)))
            referring->setValueForKey(reference.value(QStringLiteral("value")), reference.value(QStringLiteral("property")).toString());
    }
    // The element the layers were deleted from hears of it, whichever element has the focus now.
    _updateEntireCompAndNotify(ZWObjectFromVariant<VivuPatch>(patchValue));
    if (ZWUndoManager* undo = undoManager()) {
        QVariantList entries = restored;
        // The way back names the patch the layers were deleted from.
        for (QVariant& entry : entries) {
            QVariantMap map = entry.toMap();
            map.insert(elementcontents::kPatchKey, patchValue);
            entry = map;
        }
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, entries](const QVariant&) { deleteLayersFromUndo(entries); });
        undo->setActionName(elementcontents::kDeleteActionName);
    }
}

void QBTElementContentsViewController::deleteLayersFromUndo(const QVariantList& entries)
{
    QVariantList references;
    QVariantList deleted;
    QVariant patchValue;
    for (const QVariant& value : entries) {
        QVariantMap entry = value.toMap();
        // The patch is taken out of the entry, so the recorded entry has the form
        // restoreLayersFromUndo reads. The last entry's patch is the one notified.
        patchValue = entry.take(elementcontents::kPatchKey);
        const auto patch = ZWObjectFromVariant<VivuPatch>(patchValue);
        const auto layer = ZWObjectFromVariant<VivuLayer>(entry.value(elementcontents::kLayerKey));
        const ZWObjectPtr parent = ZWObjectFromVariant(entry.value(elementcontents::kParentKey));
        if (!layer)
            continue;
        // References are captured again on redo, since they may have changed after the undo.
        if (patch) {
            references.append(patch->captureReferencesToLayer(layer.get()));
            patch->clearReferencesToLayer(layer.get());
        }
        // Layers are removed by identity; the recorded index is kept only for the next undo.
        if (auto parentPatch = std::dynamic_pointer_cast<VivuPatch>(parent))
            parentPatch->removeLayer(layer);
        else if (auto element = std::dynamic_pointer_cast<VivuElement>(parent))
            element->deleteContentLayer(layer);
        // Prepending reverses the order again, last-deleted first, as the undo expects.
        deleted.prepend(entry);
    }
    _updateEntireCompAndNotify(ZWObjectFromVariant<VivuPatch>(patchValue));
    if (ZWUndoManager* undo = undoManager()) {
        const QVariantMap record{{elementcontents::kCapturedReferencesKey, references},
                                 {elementcontents::kLayerInfosKey, deleted},
                                 {elementcontents::kPatchKey, patchValue}};
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, record](const QVariant&) { restoreLayersFromUndo(record); });
        undo->setActionName(elementcontents::kDeleteActionName);
    }
}

void QBTElementContentsViewController::_updateEntireCompAndNotify()
{
    // Uses the focus element's patch.
    _updateEntireCompAndNotify(focusPatch());
}

void QBTElementContentsViewController::_updateEntireCompAndNotify(const std::shared_ptr<VivuPatch>& patch)
{
    if (!patch)
        return;
    // The caches of every top-level layer are dropped before the change is posted.
    for (const VivuLayerPtr& layer : patch->layers())
        layer->invalidateCaches();
    postPatchModified(patch, {{QStringLiteral("layersWereModified"), true}});
}

// --- dragging

bool QBTElementContentsViewController::acceptDrop(const QList<qint64>& treeRows, const ZWObjectPtr& target, int childIndex)
{
    // The dragged items: those of the kind met first, up to the first item of the other kind.
    QList<std::shared_ptr<VivuLayer>> layers;
    ElementContentsShapeList shapes;
    QList<qint64> rows = treeRows;
    // Sorting makes the kind of the topmost dragged row win: rows of layer, layer, shape give the
    // two layers.
    std::sort(rows.begin(), rows.end());
    for (const qint64 row : std::as_const(rows)) {
        const ZWObjectPtr item = m_model->itemAtTreeRow(row);
        if (auto layer = std::dynamic_pointer_cast<VivuLayer>(item)) {
            if (!shapes.isEmpty())
                break;
            // Rows of the same item are taken once.
            if (!layers.contains(layer))
                layers.append(layer);
        } else if (auto shape = std::dynamic_pointer_cast<ZWStyledShape>(item)) {
            if (!layers.isEmpty())
                break;
            if (!shapes.contains(shape))
                shapes.append(shape);
        }
    }
    if (!shapes.isEmpty())
        return dropShapes(shapes, target, childIndex);
    if (!layers.isEmpty())
        return dropLayers(layers, target, childIndex);
    // Neither kind was dragged, so there is no drop.
    return false;
}

bool QBTElementContentsViewController::dropLayers(const QList<std::shared_ptr<VivuLayer>>& dragged,
                                                  const ZWObjectPtr& target, int childIndex)
{
    // A target item means a drop into a layer, which is refused, as is any drop with no focus
    // patch.
    const std::shared_ptr<VivuPatch> patch = focusPatch();
    // Layers are reordered among the top-level layers only.
    if (target || !patch)
        return false;
    QList<std::shared_ptr<VivuLayer>> moving;
    for (const std::shared_ptr<VivuLayer>& layer : dragged) {
        // Dragged layers that are not top-level in the patch are left out.
        if (patch->indexOfLayer(layer.get()) != VivuNotFound)
            moving.append(layer);
    }
    if (moving.isEmpty())
        return false;
    const QList<VivuLayerPtr> before = patch->layers();
    const QList<VivuLayerPtr> visible = patch->layersVisibleInEditing();
    // The patch's order without the moving layers; the destination index is found in this list.
    QList<VivuLayerPtr> remaining = before;
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(moving))
        remaining.removeOne(layer);
    // The child index counts the layers shown: the layers go before the shown layer at that index (the
    // first one shown from there on that is not moving), or after the last shown layer that stays.
    qint64 at = -1;
    // Trace: [L0, L1, L2, L3] are all shown, L0 is moving, and the child index is 3. L3 stays and
    // sits at 2 in [L1, L2, L3], so at is 2.
    if (childIndex >= 0) {
        for (qsizetype k = childIndex; k < visible.size() && at < 0; ++k) {
            if (!moving.contains(visible[k]))
                at = remaining.indexOf(visible[k]);
        }
    }
    if (at < 0) {
        // A child index past the shown layers, or none at all, lands after the last shown layer
        // that stays.
        for (qsizetype k = visible.size() - 1; k >= 0 && at < 0; --k) {
            if (!moving.contains(visible[k]))
                at = remaining.indexOf(visible[k]) + 1;
        }
    }
    // When no shown layer stays, the moving layers keep their place: at counts the staying layers
    // before the first moving one.
    if (at < 0) {
        at = 0;
        for (qsizetype k = 0; k < before.size() && before[k] != moving.constFirst(); ++k)
            at += moving.contains(before[k]) ? 0 : 1;
    }
    // The patch's move takes an index past the moving layers when the first of them is above it.
    const qint64 n = moving.size();
    const qint64 first = patch->indexOfLayer(moving.constFirst().get());
    // In the trace, L0 is at 0, which is below at + n = 3, so moveLayers gets 3.
    patch->moveLayers(moving, first < at + n ? at + n : at);
    // A drop that leaves the order as it was registers no undo step.
    if (patch->layers() != before)
        registerLayerOrder(patch, before);
    QVariantList draggedValues;
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(moving))
        draggedValues.append(ZWVariant(layer));
    postPatchModified({{QStringLiteral("draggedLayers"), draggedValues}});
    QList<ZWObject*> items;
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(moving))
        items.append(layer.get());
    // The moved layers are reselected, which goes through outlineViewSelectionDidChange.
    selectItems(items);
    return true;
}

bool QBTElementContentsViewController::dropShapes(const ElementContentsShapeList& shapes, const ZWObjectPtr& target, int childIndex)
{
    // Shapes dropped between top-level rows have no target and are refused.
    if (!target)
        return false;
    ZWLog(QStringLiteral("dragging shapes on drop item: %@"), target->description());
    // The destination is the target shape layer, or the shape layer holding the target shape.
    std::shared_ptr<VivuShapeLayer> destination = std::dynamic_pointer_cast<VivuShapeLayer>(target);
    const auto targetShape = std::dynamic_pointer_cast<ZWStyledShape>(target);
    if (targetShape)
        destination = std::dynamic_pointer_cast<VivuShapeLayer>(m_model->parentItemOf(targetShape.get()));
    const std::shared_ptr<VivuShapesNode> destinationNode = destination ? destination->shapesNode() : nullptr;
    if (!destinationNode) {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, kRefusedShapeDropMessage,
                                        kRefusedShapeDropInformation, {QStringLiteral("OK")},
                                        m_view ? m_view->window() : nullptr);
        return false;
    }
    // Dropping shapes onto one of themselves does nothing.
    if (targetShape && shapes.contains(targetShape))
        return false;
    // The shape the dropped ones go just below in the outline (they land above it in the list), or none:
    // the bottom of the list.
    ZWStyledShape* anchorBelow = nullptr;
    if (targetShape) {
        anchorBelow = targetShape.get();
    } else if (childIndex >= 0) {
        const QModelIndex parent = m_model->indexForItem(destination.get());
        // Only rows from the child index on are searched, and dragged shapes are skipped; if none
        // is found, there is no anchor.
        for (int k = childIndex; k < m_model->rowCount(parent) && !anchorBelow; ++k) {
            auto shape = std::dynamic_pointer_cast<ZWStyledShape>(m_model->itemForIndex(m_model->index(k, 0, parent)));
            if (shape && !shapes.contains(shape))
                anchorBelow = shape.get();
        }
    }

    // Every shapes node touched, with its list from before.
    QList<QPair<std::shared_ptr<VivuShapesNode>, ElementContentsShapeList>> before;
    // Each node is noted once, with its list as it was before any change, so the undo step can
    // restore it.
    const auto note = [&before](const std::shared_ptr<VivuShapesNode>& node) {
        for (const auto& entry : std::as_const(before)) {
            if (entry.first == node)
                return;
        }
        before.append({node, node->shapes()});
    };
    QList<std::shared_ptr<VivuShapesNode>> sources;
    for (const std::shared_ptr<ZWStyledShape>& shape : shapes) {
        auto layer = std::dynamic_pointer_cast<VivuShapeLayer>(m_model->parentItemOf(shape.get()));
        // A shape whose outline parent is not a shape layer with a node is removed from nowhere,
        // but it is still inserted below.
        sources.append(layer ? layer->shapesNode() : nullptr);
        if (sources.constLast())
            note(sources.constLast());
    }
    note(destinationNode);

    for (qsizetype i = 0; i < shapes.size(); ++i) {
        if (!sources[i])
            continue;
        ElementContentsShapeList list = sources[i]->shapes();
        list.removeOne(shapes[i]);
        sources[i]->setShapes(list);
    }
    ElementContentsShapeList list = destinationNode->shapes();
    qsizetype index = 0;
    // Dropped on a shape at list index 4, the shapes go in at 4; anchored by child index to the
    // shape at 4, they go in at 5; with no anchor, at 0.
    if (anchorBelow) {
        for (qsizetype k = 0; k < list.size(); ++k) {
            if (list[k].get() == anchorBelow) {
                index = targetShape ? k : k + 1;
                break;
            }
        }
    }
    // The outline lists the topmost first: the dragged shapes keep their order there.
    for (qsizetype i = 0; i < shapes.size(); ++i)
        list.insert(index, shapes[i]);
    // Each dragged shape was inserted at the same index, which reverses them in the list: [a, b]
    // inserted at 0 give [b, a, ...].
    destinationNode->setShapes(list);

    // Each touched node, sources and destination, is told once, after all lists are set.
    for (const auto& entry : std::as_const(before)) {
        entry.first->shapesWereUpdated();
        if (const std::shared_ptr<VivuLayer> layer = entry.first->controllingLayer())
            layer->ownedNodeWasModified(entry.first);
    }
    registerShapeLists(before, focusPatch());
    // draggedLayers is sent empty for a shape move.
    postPatchModified({{QStringLiteral("draggedLayers"), QVariantList()}});
    QList<ZWObject*> items;
    for (const std::shared_ptr<ZWStyledShape>& shape : shapes)
        items.append(shape.get());
    selectItems(items);
    return true;
}

void QBTElementContentsViewController::registerLayerOrder(const std::shared_ptr<VivuPatch>& patch,
                                                         const QList<std::shared_ptr<VivuLayer>>& order)
{
    ZWUndoManager* undo = undoManager();
    if (!undo || !patch)
        return;
    // The step holds the patch weakly, so undo does not keep a removed patch alive. If the patch
    // is gone, the step does nothing and registers no redo.
    const std::weak_ptr<VivuPatch> weakPatch = patch;
    undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, weakPatch, order](const QVariant&) {
        const std::shared_ptr<VivuPatch> moved = weakPatch.lock();
        if (!moved)
            return;
        const QList<VivuLayerPtr> current = moved->layers();
        // Only the order changed since: the same layers go back in the order recorded.
        QList<VivuLayerPtr> sortedNow = current, sortedThen = order;
        const auto byAddress = [](const VivuLayerPtr& a, const VivuLayerPtr& b) { return a.get() < b.get(); };
        std::sort(sortedNow.begin(), sortedNow.end(), byAddress);
        std::sort(sortedThen.begin(), sortedThen.end(), byAddress);
        // If layers were added or removed in the meantime, the order is left as it is, but the
        // redo step and the notification still follow.
        if (sortedNow == sortedThen) {
            moved->_setLayers(order);
            for (const VivuLayerPtr& layer : order)
                layer->setLayerCompNeedsRender();
            // Each layer is marked for rendering, and the order change is reported at the last
            // index.
            moved->layerCompositingOrderWasModifiedAtIndex(moved->layerCount() - 1);
        }
        // The redo step records the order found before the reset, so undo and redo alternate.
        registerLayerOrder(moved, current);
        _updateEntireCompAndNotify(moved);
    });
    undo->setActionName(elementcontents::kMoveLayersActionName);
}

void QBTElementContentsViewController::registerShapeLists(
    const QList<QPair<std::shared_ptr<VivuShapesNode>, QList<std::shared_ptr<ZWStyledShape>>>>& lists,
    const std::shared_ptr<VivuPatch>& patch)
{
    ZWUndoManager* undo = undoManager();
    if (!undo)
        return;
    // The step notifies the element the shapes were moved in, whichever element has the focus then.
    const std::weak_ptr<VivuPatch> weakPatch = patch;
    undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, lists, weakPatch](const QVariant&) {
        // The current lists are read before any list is reset, for the redo step.
        QList<QPair<std::shared_ptr<VivuShapesNode>, ElementContentsShapeList>> current;
        for (const auto& entry : lists) {
            current.append({entry.first, entry.first->shapes()});
            entry.first->setShapes(entry.second);
        }
        // Nodes are told only once every list is back in place.
        for (const auto& entry : lists) {
            entry.first->shapesWereUpdated();
            if (const std::shared_ptr<VivuLayer> layer = entry.first->controllingLayer())
                layer->ownedNodeWasModified(entry.first);
        }
        // The redo step carries the lists found before the reset. If the patch is gone, the step
        // is still registered, but postPatchModified skips the notification for a null patch.
        registerShapeLists(current, weakPatch.lock());
        postPatchModified(weakPatch.lock(), {{QStringLiteral("draggedLayers"), QVariantList()}});
    });
    undo->setActionName(elementcontents::kMoveShapesActionName);
}
