// What the drawing and text tools create on the canvas (a graphic element opened for drawing, shape and
// text layers, text elements) and the undo records that add and remove layers and element containers.

#include "QBTCanvasViewController.h"

#include "QBTCanvasCreationRecord.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTClipTextAccess.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTProjectNotifications.h"
#include "VivuElement.h"
#include "VivuLayerTransformNode.h"
#include "VivuNode.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QPointer>
#include <cmath>

namespace {

// Builds what the drawing and text tools add to the screen in editing, and the undo steps that
// take it away and bring it back. A shape drawn with no element in focus first asks the delegate
// for a new graphic container and enters a temporary focus on its element. That path opens an undo
// group and a creation record that stay open until `_endTemporaryClipFocus` calls
// `closeTemporaryFocusCreation`, which drops the element and its step if nothing visible was
// drawn. Layer steps (`deleteLayersFromUndo` and `restoreLayersFromUndo`) and container steps
// (`deleteTracksFromUndo` and `addTracksFromUndo`) each register the other as their inverse with
// the same kind of info map, so undo and redo alternate between them.
const QString kGraphicClipClass = QStringLiteral("QBTGraphicClip");
const QString kFixedTextClipClass = QStringLiteral("QBTFixedTextClip");
const QString kExpandingTextClipClass = QStringLiteral("QBTExpandingTextClip");
const QString kLayerInfos = QStringLiteral("layerInfos");
const QString kClipContainerInfos = QStringLiteral("clipContainerInfos");
constexpr double kNewTextLayerFontSize = 15.0;
const QString kFallbackTextFont = QStringLiteral("Helvetica");

// Wraps the controller as a plain QObject pointer for the "sender" entry of each notification
// posted here.
QVariant senderValue(QObject* sender)
{
    return QVariant::fromValue<QObject*>(sender);
}

// The new element of a new container: its last entry.
QBTClipBaseElementPtr newElementOf(const QBTClipContainerPtr& container)
{
    // A null container gives an empty list, and so a null element.
    const QList<QBTClipBaseElementPtr> entries = container ? container->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    return entries.isEmpty() ? nullptr : entries.last();
}

} // namespace

// --- shape layers

std::shared_ptr<VivuLayer> QBTCanvasViewController::_promptForShapeLayerCreation()
{
    // Without a document or a screen in editing nothing is created.
    if (!m_doc || !m_fragment)
        return nullptr;
    // An element already in focus takes the new layer directly; only without one is a new graphic
    // element made.
    std::shared_ptr<VivuElement> target = m_clipInFocus ? m_clipInFocus->sharedAs<VivuElement>() : nullptr;
    if (!target) {
        if (!m_delegate)
            return nullptr;
        // Captured before the delegate adds the new container to the screen.
        _captureLatestRenderForNode(nullptr);
        const QString tool = oscActiveToolName();
        QString name = QStringLiteral("graphic");
        // The container is named after the active drawing tool; any other tool gives "graphic".
        if (tool == kVivuToolID_DrawRect)
            name = QStringLiteral("rectangle");
        else if (tool == kVivuToolID_DrawOval)
            name = QStringLiteral("ellipse");
        else if (tool == kVivuToolID_DrawLine)
            name = QStringLiteral("line");
        const QBTClipContainerPtr container =
            m_delegate->addClipContainerWithClipClass(kGraphicClipClass, QString(), name, false);
        // The delegate may return no container; then no element, no temporary focus and no layer.
        const QBTClipBaseElementPtr element = newElementOf(container);
        if (!element)
            return nullptr;
        // Flagged so that leaving focus editing resets the element's layout.
        element->setNeedsLayoutResetOnExitFocusEditing(true);
        // The document and the controller both point at the new element; the temp-focus fields
        // below are what `_endTemporaryClipFocus` reads to close this creation later.
        m_doc->setClipInFocus(element.get());
        m_clipInFocus = element.get();
        m_inTempClipFocus = true;
        m_tempClipFocusElement = element;
        m_tempClipFocusFragment = m_fragment;
        m_tempClipFocusTool = tool;
        // An empty highlight rect: the highlight is drawn only for a rect with positive width and
        // height.
        m_clipFocusHighlightRect = QRectF();

        // Built before the group opens; a container that the screen has in no group is left out of
        // the record.
        const QVariantMap info = containerUndoRecord({container});
        if (ZWUndoManager* undo = m_doc->undoManager()) {
            // Stays open until the drawing ends (or the focus ends on another path).
            undo->beginUndoGrouping();
            undo->setActionName(QStringLiteral("Create Element"));
            // The record is the target of the creation step, so `closeTemporaryFocusCreation` can
            // later withdraw exactly this step.
            m_pendingCreation = std::make_shared<QBTCanvasCreationRecord>(container);
            registerCreationUndo(m_pendingCreation, info);
        }
        // The controller tells itself of the focus change, as if the document had posted it.
        documentFocusElementDidChange(ZWNotification(kQBTDocumentFocusElementDidChangeNotification, nullptr));
        QBTLog(QStringLiteral("did enter temp focus clip for draw"));
        target = element;
    }
    return _createShapeLayer(target);
}

std::shared_ptr<VivuLayer> QBTCanvasViewController::_createShapeLayer(const std::shared_ptr<VivuElement>& element)
{
    // A null element gives no layer and opens no undo group.
    if (!element)
        return nullptr;
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("Shape layer"));
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    // On the temporary-focus path this group nests inside the one opened in
    // `_promptForShapeLayerCreation`.
    if (undo)
        undo->beginUndoGrouping();
    _addLayer(layer, element);
    if (undo) {
        undo->setActionName(QStringLiteral("Create Shape Layer"));
        undo->endUndoGrouping();
    }
    return layer;
}

void QBTCanvasViewController::_addLayer(const std::shared_ptr<VivuLayer>& layer, const std::shared_ptr<VivuElement>& element)
{
    if (!layer || !element)
        return;
    // The layer goes in at content index 0, the same index the undo entry below records.
    element->addContentLayers({layer}, 0);
    // Brings the element's sublayers, the new one included, to the document's current time.
    if (m_doc)
        element->applyCurrentTimeToSublayersFromDocument(m_doc);
    // Posted against the controller's patch, with the new layer, whether or not an undo step
    // follows.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_patch.get()),
                                               {{QStringLiteral("sender"), senderValue(this)},
                                                {QStringLiteral("createdLayer"), ZWVariant(layer)},
                                                {QStringLiteral("layersWereModified"), true}});
    // Inside the temporary focus the element's own step takes the whole element away.
    if (m_inTempClipFocus || !m_doc || !m_doc->undoManager())
        return;
    // One layer record: `deleteLayersFromUndo` removes the layer from this element and registers
    // the restore.
    const QVariantMap entry{{QStringLiteral("layer"), ZWVariant(layer)},
                            {QStringLiteral("parent"), ZWVariant(element)},
                            {QStringLiteral("layerIndex"), qint64(0)}};
    m_doc->undoManager()->registerUndo(this, &QBTCanvasViewController::deleteLayersFromUndo,
                                       QVariantMap{{kLayerInfos, QVariantList{entry}}});
}

// --- text elements and text layers

std::shared_ptr<VivuLayer> QBTCanvasViewController::_createTextElementWithEvent(const ZWEvent& event, bool isFixed)
{
    // Only with no element in focus, a screen in editing and a delegate; otherwise no text element
    // is made.
    if (m_clipInFocus || !m_fragment || !m_delegate)
        return nullptr;
    QPointF point = _convertCanvasPointForOSCFromEvent(event);
    const QBTClipContainerPtr container = m_delegate->addClipContainerWithClipClass(
        isFixed ? kFixedTextClipClass : kExpandingTextClipClass, QString(), QStringLiteral("text block"), false);
    const QBTClipBaseElementPtr element = newElementOf(container);
    if (!element)
        return nullptr;
    // When the element gives access to a text layer with a text node, its text starts empty.
    if (auto* access = dynamic_cast<QBTClipTextLayerAccess*>(element.get())) {
        if (auto text = std::dynamic_pointer_cast<VivuTextLayer>(access->textLayer())) {
            if (const std::shared_ptr<VivuTextNode> node = text->textNode())
                node->setText(QString());
        }
    }
    // The element starts with zero size; its position comes from the layout rules below.
    element->setContentSizeInPoints(QSizeF(0, 0));
    point += m_fragment->deviceChromeOffsetInPixels();
    // The event point is in pixels, so it is divided by pixels per point: with 2 pixels per point,
    // x = 300 gives a left offset of 150 points.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(formatInEditing());
    // An edge without a priority rule gets no offset.
    if (const QBTLayoutRulePtr left = element->priorityRuleForEdge(QBTLayoutEdgeLeft))
        left->setPointOffsetFromConstrainer(point.x() / ppp);
    if (const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop))
        top->setPointOffsetFromConstrainer(point.y() / ppp);

    // No undo group is opened here; the action name and the creation step go straight onto the
    // manager.
    const QVariantMap info = containerUndoRecord({container});
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr) {
        undo->setActionName(QStringLiteral("Create Text"));
        // A text whose box is cancelled withdraws this step through the record.
        m_pendingCreation = std::make_shared<QBTCanvasCreationRecord>(container);
        registerCreationUndo(m_pendingCreation, info);
    }
    return element;
}

std::shared_ptr<VivuLayer> QBTCanvasViewController::_createTextLayerWithEvent(const ZWEvent& event)
{
    // A text layer needs an element in focus; graphic elements never take one.
    if (!m_clipInFocus) {
        ZWLog(QStringLiteral("** %s: no element"), ZW_METHOD_NAME);
        return nullptr;
    }
    if (dynamic_cast<QBTGraphicClip*>(m_clipInFocus))
        return nullptr;
    const std::shared_ptr<VivuElement> element = m_clipInFocus->sharedAs<VivuElement>();
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    // The group gathers the layer record from `_addLayer` and any steps from the node edits below
    // under one action name.
    if (undo)
        undo->beginUndoGrouping();
    const QPointF point = _convertCanvasPointForOSCFromEvent(event);
    auto layer = VivuLayer::create<VivuTextLayer>(QStringLiteral("Text layer"));
    _addLayer(layer, element);

    // Text starts black; its size is 15 points in pixels, so 2 pixels per point gives 30.
    if (const std::shared_ptr<VivuTextNode> node = layer->textNode()) {
        node->setTextColor(ZWColor::black());
        const double size = kNewTextLayerFontSize * QBTMobileScreenFormatPixelsPerPoint(formatInEditing());
        // The node's current font at the new size, else the fallback font; if neither exists the
        // node keeps its font.
        ZWFontPtr font = ZWFont::fontWithName(node->font() ? node->font()->fontName() : QString(), size);
        if (!font)
            font = ZWFont::fontWithName(kFallbackTextFont, size);
        if (font)
            node->setFont(font);
        // Light text on a dark canvas; a grey that cannot be read counts as black.
        double grey = m_bgColor.whiteComponent();
        if (!std::isfinite(grey))
            grey = 0;
        if (grey > 0.8)
            node->setTextColor(ZWColor::black());
        else if (grey < 0.3)
            node->setTextColor(ZWColor::white());
    }
    const auto transform = std::dynamic_pointer_cast<VivuLayerTransformNode>(layer->transformNode());
    if (transform) {
        // The centre lands on whole pixels, e.g. 120.6 becomes 121.
        transform->setCenterX(std::round(point.x()));
        transform->setCenterY(std::round(point.y()));
    }
    // Reported even when the layer has no transform node.
    notifyOfModifiedNode(transform, layer);
    // The new layer becomes the only selection.
    _notifyOfSelection({layer});
    if (undo) {
        undo->setActionName(QStringLiteral("Create Text Layer"));
        undo->endUndoGrouping();
    }
    // Always returns null; the new layer is only selected.
    return nullptr;
}

// --- reporting edits

void QBTCanvasViewController::notifyOfModifiedNode(const std::shared_ptr<VivuNode>& node,
                                                   const std::shared_ptr<VivuLayer>& layer)
{
    // Without a layer nothing is reported.
    if (!layer)
        return;
    VivuPatch* owner = layer->owner();
    if (owner)
        owner->layerCompositingWasModified(layer.get());
    bool didModifyTime = false;
    if (m_doc) {
        // The document frame is converted into the layer's own time through the tiled patch when
        // there is one.
        qint64 frame = m_doc->currentFrame();
        if (VivuPatch* edited = m_doc->tiledPatch())
            frame = edited->convertFrameToLayer(frame, layer.get(), nullptr);
        // `nodeWasEdited` sets `didModifyTime` when the edit touched animation; otherwise the
        // notification marks the change as spatial only.
        layer->nodeWasEdited(node, frame, QVariantMap(), m_doc->undoManager(), &didModifyTime);
    }
    QVariantMap info{{QStringLiteral("sender"), senderValue(this)}};
    if (node)
        info.insert(QStringLiteral("modifiedNode"), ZWVariant(node));
    if (!didModifyTime)
        info.insert(QStringLiteral("isSpatialChangeOnly"), true);
    // Posted against the layer's owner, which may be null.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(owner), info);
}

void QBTCanvasViewController::_updateEntireCompAndNotify()
{
    if (!m_patch)
        return;
    // Only the patch's own layers are invalidated, each once, before the single notification.
    for (const VivuLayerPtr& layer : m_patch->layers())
        layer->invalidateCaches();
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_patch.get()),
        {{QStringLiteral("sender"), senderValue(this)}, {QStringLiteral("layersWereModified"), true}});
}

// --- layer records
//
// Each entry acts by the kind of its parent: a patch removes or inserts the layer at its index, an element
// deletes or adds its content layer. The index stored with each entry is the layer's place just before it
// was taken out, and the reverse record lists the entries in the opposite order, so replaying it puts
// every layer back where it was.

void QBTCanvasViewController::deleteLayersFromUndo(const QVariantMap& info)
{
    QVariantList reversed;
    for (const QVariant& value : info.value(kLayerInfos).toList()) {
        const QVariantMap entry = value.toMap();
        const auto layer = ZWObjectFromVariant<VivuLayer>(entry.value(QStringLiteral("layer")));
        const ZWObjectPtr parent = ZWObjectFromVariant<ZWObject>(entry.value(QStringLiteral("parent")));
        // Entries whose layer or parent cannot be read are skipped and left out of the reverse
        // record.
        if (!layer || !parent)
            continue;
        qint64 index = entry.value(QStringLiteral("layerIndex")).toLongLong();
        // The layer's current position replaces the stored index when the patch still has it;
        // otherwise the stored one is kept.
        if (auto* patch = dynamic_cast<VivuPatch*>(parent.get())) {
            if (const qint64 at = patch->indexOfLayer(layer.get()); at >= 0)
                index = at;
            patch->removeLayer(layer);
        } else if (auto* element = dynamic_cast<VivuElement*>(parent.get())) {
            // For an element the position is looked up in its subpatch, when it has one that holds
            // the layer.
            if (const std::shared_ptr<VivuPatch> sub = element->subpatch(); sub && sub->indexOfLayer(layer.get()) >= 0)
                index = sub->indexOfLayer(layer.get());
            element->deleteContentLayer(layer);
        } else {
            // A parent that is neither a patch nor an element is skipped and not recorded.
            continue;
        }
        QVariantMap kept = entry;
        kept.insert(QStringLiteral("layerIndex"), index);
        // Prepending reverses the order of the entries for the restore.
        reversed.prepend(kept);
    }
    _updateEntireCompAndNotify();
    // The restore of these entries becomes the inverse step, so redo after undo removes them
    // again.
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr)
        undo->registerUndo(this, &QBTCanvasViewController::restoreLayersFromUndo, QVariantMap{{kLayerInfos, reversed}});
}

void QBTCanvasViewController::restoreLayersFromUndo(const QVariantMap& info)
{
    QVariantList reversed;
    for (const QVariant& value : info.value(kLayerInfos).toList()) {
        const QVariantMap entry = value.toMap();
        const auto layer = ZWObjectFromVariant<VivuLayer>(entry.value(QStringLiteral("layer")));
        const ZWObjectPtr parent = ZWObjectFromVariant<ZWObject>(entry.value(QStringLiteral("parent")));
        if (!layer || !parent)
            continue;
        // A negative stored index is clamped to 0.
        const qint64 index = std::max<qint64>(0, entry.value(QStringLiteral("layerIndex")).toLongLong());
        if (auto* patch = dynamic_cast<VivuPatch*>(parent.get()))
            patch->insertLayer(layer, index);
        else if (auto* element = dynamic_cast<VivuElement*>(parent.get()))
            element->addContentLayers({layer}, index);
        else
            continue;
        // Entries are kept as stored; only the order is reversed.
        reversed.prepend(entry);
    }
    _updateEntireCompAndNotify();
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr)
        undo->registerUndo(this, &QBTCanvasViewController::deleteLayersFromUndo, QVariantMap{{kLayerInfos, reversed}});
}

// --- container records

QVariantMap QBTCanvasViewController::containerUndoRecord(const QList<QBTClipContainerPtr>& containers) const
{
    QVariantList infos;
    for (const QBTClipContainerPtr& container : containers) {
        // A null container, or one the screen has in no group, is left out of the record.
        const QBTClipContainerGroupPtr group = m_fragment && container ? m_fragment->groupForClipContainer(container) : nullptr;
        if (!group)
            continue;
        // Each record keeps the group and the container's position in it, for `addTracksFromUndo`
        // to put it back.
        infos.append(QVariantMap{{QStringLiteral("clipContainer"), ZWVariant(container)},
                                 {QStringLiteral("group"), ZWVariant(group)},
                                 {QStringLiteral("index"), quint64(group->contents().indexOf(container))}});
    }
    // The map always has the key, even when the list is empty.
    return {{kClipContainerInfos, infos}};
}

void QBTCanvasViewController::registerCreationUndo(const std::shared_ptr<QBTCanvasCreationRecord>& record,
                                                   const QVariantMap& info)
{
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    // Without an undo manager or a record no step is registered.
    if (!undo || !record)
        return;
    // The action keeps the record (its target) alive while the step is on the stack.
    QPointer<QBTCanvasViewController> canvas(this);
    // The guarded pointer makes the step do nothing once the controller is gone; the step is
    // registered on the record, so removing the record's actions removes only this step.
    undo->registerUndo(ZWObjectRef(record.get()), [canvas, record](const QVariant& value) {
        if (canvas)
            canvas->deleteTracksFromUndo(value.toMap());
    }, info);
}

void QBTCanvasViewController::deleteTracksFromUndo(const QVariantMap& info)
{
    if (!m_fragment)
        return;
    for (const QVariant& value : info.value(kClipContainerInfos).toList()) {
        // Each container is removed from the screen; its group and index stay in the info for the
        // inverse step.
        if (const auto container = ZWObjectFromVariant<QBTClipContainer>(value.toMap().value(QStringLiteral("clipContainer"))))
            m_fragment->removeClipContainer(container);
    }
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(m_fragment),
                                               {{QStringLiteral("sender"), senderValue(this)},
                                                {QStringLiteral("clipContainersWereDeleted"), true}});
    _didModifyTracks();
    // The selection is cleared, since it may hold layers of the removed containers.
    _notifyOfSelection({});
    // The same info goes to the inverse, so redo removes the same containers.
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr)
        undo->registerUndo(this, &QBTCanvasViewController::addTracksFromUndo, info);
}

void QBTCanvasViewController::addTracksFromUndo(const QVariantMap& info)
{
    if (!m_fragment)
        return;
    const QVariantList infos = info.value(kClipContainerInfos).toList();
    // Containers are put back from the last to the first.
    for (qsizetype i = infos.size() - 1; i >= 0; --i) {
        const QVariantMap entry = infos.at(i).toMap();
        const auto container = ZWObjectFromVariant<QBTClipContainer>(entry.value(QStringLiteral("clipContainer")));
        if (!container)
            continue;
        // The container is added to the screen first, then moved out of any group it joined into
        // its recorded group.
        m_fragment->addClipContainer(container);
        const auto group = ZWObjectFromVariant<QBTClipContainerGroup>(entry.value(QStringLiteral("group")));
        if (!group)
            continue;
        if (const QBTClipContainerGroupPtr current = m_fragment->groupForClipContainer(container))
            current->removeClipContainer(container);
        qint64 index = entry.value(QStringLiteral("index")).toLongLong();
        const qint64 count = group->contents().size();
        // An index past the end is logged and 0 is used: with 3 containers, 5 becomes 0, while 3
        // still appends at the end.
        if (index < 0 || index > count) {
            ZWLog(QStringLiteral("** %s: invalid index for '%@' within group '%@': %ld, count is %ld (reverting to zero)"),
                  ZW_METHOD_NAME, container->name(), group->name(), index, count);
            index = 0;
        }
        group->insertClipContainer(container, index);
    }
    m_fragment->contentsDidChangeForClipContainerGroups();
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(m_fragment),
                                               {{QStringLiteral("sender"), senderValue(this)},
                                                {QStringLiteral("clipContainersWereDeleted"), true}});
    _didModifyTracks();
    if (ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr)
        undo->registerUndo(this, &QBTCanvasViewController::deleteTracksFromUndo, info);
}

// --- the temporary focus of shape drawing

bool QBTCanvasViewController::closeTemporaryFocusCreation(const std::shared_ptr<QBTClipBaseElement>& element,
                                                          QBTFragment* screen)
{
    QRectF bounds;
    // Only a graphic clip's base shape gives bounds; any other element, or a shape without content
    // bounds, keeps the zero rect and counts as empty.
    if (auto* graphic = dynamic_cast<QBTGraphicClip*>(element.get())) {
        const std::shared_ptr<VivuShapeLayer> base = graphic->baseShapeLayer();
        const VivuLayerOwnedBaseNodePtr source = base ? base->sourceNode() : nullptr;
        if (auto* node = dynamic_cast<VivuNode*>(source.get()))
            bounds = node->contentBounds().value_or(QRectF());
    }
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    // The negated comparisons also count a NaN width or height as empty.
    const bool empty = !(bounds.width() > 0) || !(bounds.height() > 0);
    if (empty) {
        const auto container = element ? std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer()) : nullptr;
        // The empty element's container is removed from the given screen, and the tracks are
        // refreshed only when that screen is the one in editing.
        if (container && screen) {
            screen->removeClipContainer(container);
            ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification,
                                                       ZWObjectRef(screen),
                                                       {{QStringLiteral("sender"), senderValue(this)},
                                                        {QStringLiteral("clipContainersWereDeleted"), true}});
            if (screen == m_fragment)
                _didModifyTracks();
        }
    }
    if (undo) {
        undo->setActionName(empty ? QStringLiteral("Created Empty Element") : QStringLiteral("Create Element"));
        // Ends the group opened when the temporary focus began, and only if a group is still open.
        if (undo->groupingLevel() > 0)
            undo->endUndoGrouping();
        // The step of an empty element would only put back an invisible element.
        if (empty && m_pendingCreation)
            undo->removeAllActionsWithTarget(ZWObjectRef(m_pendingCreation.get()));
    }
    // The temporary-focus fields are cleared here; `m_inTempClipFocus` is cleared by the caller.
    m_pendingCreation.reset();
    m_tempClipFocusElement.reset();
    m_tempClipFocusFragment = nullptr;
    m_tempClipFocusTool.clear();
    // True when the element is kept.
    return !empty;
}

void QBTCanvasViewController::_endTemporaryClipFocus(bool reloadCanvas)
{
    // Outside a temporary focus this does nothing.
    if (!m_inTempClipFocus)
        return;
    // Cleared first, so layers added after this point register their own undo steps in
    // `_addLayer`.
    m_inTempClipFocus = false;
    std::shared_ptr<QBTClipBaseElement> element = m_tempClipFocusElement;
    // Falls back to the document's focused element when no temporary element is held.
    if (!element && m_doc && m_doc->clipInFocus())
        element = m_doc->clipInFocus()->sharedAs<QBTClipBaseElement>();
    // The screen where the creation began, else the screen in editing.
    QBTFragment* screen = m_tempClipFocusFragment ? m_tempClipFocusFragment : m_fragment;
    // The document's focus is cleared only while it still points at this element.
    if (m_doc && element && m_doc->clipInFocus() == element.get())
        m_doc->setClipInFocus(nullptr);
    closeTemporaryFocusCreation(element, screen);
    // The canvas reloads only when asked and while the controller's own focus is still this
    // element.
    if (reloadCanvas && m_clipInFocus == element.get())
        documentFocusElementDidChange(ZWNotification(kQBTDocumentFocusElementDidChangeNotification, nullptr));
}
