// The layer control's drags: a corner scales the layer about its anchor, the anchor moves the pivot
// without moving the picture, the inside of the box moves every selected layer; nudges; the undo records
// those edits register and the notification they post.

#include "VivuLayerUIController.h"

#include "KMTransform3D.h"
#include "QBTDocument.h"
#include "VivuCanvasOSCHost.h"
#include "VivuDocumentServices.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuLayerUIGeometry.h"
#include "VivuNode.h"
#include "VivuPatch.h"
#include "ZWClassInfo.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QPointer>
#include <cmath>

namespace {

// The canvas an undo record names: followed while it lives when it is a QObject.
struct OSCControllerRef {
    // The raw pointer is kept for every host; when the host is also a QObject, a QPointer follows
    // it so a destroyed canvas can be detected later.
    VivuCanvasOSCHost* host = nullptr;
    QPointer<QObject> object;
    bool tracked = false;

    // Tracking is possible only when the host is also a QObject; a host that is not a QObject is
    // handed back unchanged by get().
    static OSCControllerRef of(VivuCanvasOSCHost* controller)
    {
        OSCControllerRef ref;
        ref.host = controller;
        if (auto* object = dynamic_cast<QObject*>(controller)) {
            ref.object = object;
            ref.tracked = true;
        }
        return ref;
    }
    // Null once a tracked QObject has been destroyed, because the QPointer then reads as null; an
    // untracked host is returned as stored.
    VivuCanvasOSCHost* get() const { return tracked && !object ? nullptr : host; }
};

using WeakObject = std::weak_ptr<ZWObject>;

} // namespace

// Registered so the canvas reference and the weak target can travel inside the QVariant undo
// records.
Q_DECLARE_METATYPE(OSCControllerRef)
Q_DECLARE_METATYPE(WeakObject)

namespace {

// Keys of the record map built by undoRecord and read back by setNodePropertyFromUndo.
const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kControllerKey = QStringLiteral("OSCController");
const QString kModifiedPropertiesKey = QStringLiteral("modifiedProperties");
const QString kUndoManagerKey = QStringLiteral("undoManager");
// Property names read and set through valueForKey and setValueForKey; centerPoint and anchorPoint
// each cover both axes in one record.
const QString kCenterPoint = QStringLiteral("centerPoint");
const QString kAnchorPoint = QStringLiteral("anchorPoint");
const QString kScaleX = QStringLiteral("scaleX");
const QString kScaleY = QStringLiteral("scaleY");
const QString kCanvasOrigin = QStringLiteral("canvasOrigin");
const QString kCanvasSize = QStringLiteral("canvasSize");
// Not a real property: a marker in modifiedProperties that notifyOfModifiedNode treats as a
// timeline change.
const QString kDidModifyTimeline = QStringLiteral("__didModifyTimeline");
// Names passed to the notification; kCenterAndAnchorNames is also the fallback when a replayed
// record carries none.
const QStringList kCenterNames = {QStringLiteral("centerX"), QStringLiteral("centerY")};
const QStringList kCenterAndAnchorNames = {QStringLiteral("centerX"), QStringLiteral("centerY"),
                                           QStringLiteral("anchorX"), QStringLiteral("anchorY")};

// Null when the canvas has no active document. Drags and nudges still edit the node then, but they
// register no undo.
ZWUndoManager* documentUndoManager(VivuCanvasOSCHost& controller)
{
    QBTDocument* document = controller.oscActiveDocument();
    return document ? document->undoManager() : nullptr;
}

// A record of a property's value before a change.
QVariantMap undoRecord(const std::shared_ptr<ZWObject>& target, const QString& property, VivuCanvasOSCHost& controller,
                       const QStringList& modifiedProperties = {})
{
    // The target is held weakly, so a pending undo does not keep a deleted node alive. The value
    // is read before the caller changes it. The document's undo manager is stored as a fallback
    // for replay after the canvas is gone.
    QVariantMap record{{kTargetKey, QVariant::fromValue(WeakObject(target))},
                       {kPropertyKey, property},
                       {kValueKey, target->valueForKey(property)},
                       {kControllerKey, QVariant::fromValue(OSCControllerRef::of(&controller))},
                       {kUndoManagerKey, QVariant::fromValue(documentUndoManager(controller))}};
    // Left out when empty, so replay falls back to kCenterAndAnchorNames.
    if (!modifiedProperties.isEmpty())
        record.insert(kModifiedPropertiesKey, modifiedProperties);
    return record;
}

// Whether the node has a canvas origin it lets be set.
bool canSetCanvasOrigin(const VivuNode* node)
{
    // A null node, a class without the property and a read-only property all count as not
    // settable.
    if (!node)
        return false;
    const ZWPropertyAccessor* property = node->classInfo().findProperty(kCanvasOrigin);
    return property && !property->isReadOnly;
}

// The 2D offset goes through KMTransform3DTransformDistance with z starting at 0; the resulting z
// is dropped.
QPointF distanceThrough(KMTransform3DRef transform, QPointF offset)
{
    double x = offset.x(), y = offset.y(), z = 0;
    KMTransform3DTransformDistance(transform, &x, &y, &z);
    return QPointF(x, y);
}

// The offset carried by the inverse of `transform` as a distance (unchanged when it cannot be inverted).
QPointF distanceThroughInverse(KMTransform3DRef transform, QPointF offset)
{
    // A copy is inverted so the caller's transform stays untouched; the copy is released whether
    // or not inversion succeeded.
    KMTransform3DRef inverse = KMTransform3DCopy(transform);
    if (inverse && KMTransform3DInvert(inverse))
        offset = distanceThrough(inverse, offset);
    KMTransform3DRelease(inverse);
    return offset;
}

} // namespace

std::shared_ptr<VivuLayerUIController> VivuLayerUIController::controlOfLayer(const std::shared_ptr<VivuLayer>& layer)
{
    if (!layer)
        return nullptr;
    // For its own layer the control answers with itself through shared_from_this, so it must be
    // owned by a shared_ptr.
    if (layer == representedLayer())
        return std::static_pointer_cast<VivuLayerUIController>(shared_from_this());
    // Null when the other layer's control is not a VivuLayerUIController.
    return std::dynamic_pointer_cast<VivuLayerUIController>(layer->layerUIController());
}

// --- resize and anchor drags

bool VivuLayerUIController::checkForResizeDragStartAtImagePosition(QPointF position, const ZWEvent*,
                                                                   VivuCanvasOSCHost& controller)
{
    // The handle side in image pixels, expanded for a click so corners are easier to hit.
    const double s = dragHandleSizeForOSCController(controller, true);
    // Cleared first, so a miss leaves no drag marked as running.
    m_dragHandle = 0;
    double vertices[16];
    // A box under one pixel wide or high offers no handles at all, not even the anchor.
    if (!getBoundingBoxVertices(vertices))
        return false;
    // Corners are tried in vertex order and the first hit wins; the handle code is the index plus
    // one. The square is offset by one pixel: s = 6 at vertex (100, 50) gives the square (98, 48,
    // 6, 6).
    for (int i = 0; i < 4; ++i) {
        const QRectF square(vertices[4 * i] + 1 - s / 2, vertices[4 * i + 1] + 1 - s / 2, s, s);
        if (square.contains(position)) {
            beginResizeDragForCorner(quint64(i + 1));
            return true;
        }
    }
    // Corners are tested first, so a corner lying over the anchor starts a resize, not an anchor
    // drag.
    if (VivuLayerTransformNode* trs = transformNodeOfLayer()) {
        double ax = trs->anchorX(), ay = trs->anchorY(), az = 0;
        // The anchor in layer coordinates is carried by transform3D() into the coordinates it is
        // compared in.
        KMTransform3DTransformVector(trs->transform3D(), &ax, &ay, &az);
        // The anchor's target is twice the handle side rounded up: s = 6 gives 12, and s = 2.5
        // gives 5.
        const double side = std::ceil(2 * s);
        if (QRectF(ax + 1 - side / 2, ay + 1 - side / 2, side, side).contains(position)) {
            beginAnchorDrag();
            return true;
        }
    }
    return false;
}

void VivuLayerUIController::beginResizeDragForCorner(quint64 corner)
{
    m_dragHandle = corner;
    // Reset so that the first step of this drag opens the undo group.
    m_didPerformFirstDrag = false;
    _captureOriginalTransformValues();
}

void VivuLayerUIController::beginAnchorDrag()
{
    // Handle 5 marks an anchor drag; checkForResizeDragContinuesAtImagePosition routes on this
    // value.
    m_dragHandle = 5;
    m_didPerformFirstDrag = false;
    _captureOriginalTransformValues();
}

void VivuLayerUIController::_captureOriginalTransformValues()
{
    // Captured once at drag start. Every step measures from the drag start point against these
    // originals instead of accumulating, so steps do not drift.
    m_origBoundingBox = layerContentBoundingBox();
    KMTransform3DRef transform = KMTransform3DCreateIdentity();
    if (VivuLayerTransformNode* trs = transformNodeOfLayer()) {
        m_origScaleX = trs->scaleX();
        m_origScaleY = trs->scaleY();
        m_origX = trs->centerX();
        m_origY = trs->centerY();
        m_origAnchorX = trs->anchorX();
        m_origAnchorY = trs->anchorY();
        // A vector is scaled first, then turned.
        KMTransform3DScale(transform, m_origScaleX, m_origScaleY, 1);
        KMTransform3DRotate(transform, trs->rotationInDegrees() * M_PI / 180.0, 0, 0, 1);
    } else {
        // With no transform node, a scale of 1 is assumed.
        m_origScaleX = m_origScaleY = 1.0;
    }
    KMTransform3DRef ancestors = createAncestorsTransform();
    // The ancestors' transform is joined to the layer's scale and rotation. No translation of the
    // layer enters, because only offsets are carried through it.
    KMTransform3DConcat(transform, ancestors);
    KMTransform3DRelease(ancestors);
    // Releases a transform left from an earlier drag before taking ownership of the new one.
    KMTransform3DRelease(m_origTransform);
    m_origTransform = transform;
}

bool VivuLayerUIController::checkForResizeDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                                                       VivuCanvasOSCHost& controller)
{
    // 0 means no resize or anchor drag is running, so the caller can try other drags.
    if (m_dragHandle == 0)
        return false;
    if (m_dragHandle == 5)
        doAnchorDragAtImagePosition(position, event, controller);
    else
        doResizeDragAtImagePosition(position, event, controller);
    return true;
}

void VivuLayerUIController::doResizeDragAtImagePosition(QPointF position, const ZWEvent*, VivuCanvasOSCHost& controller)
{
    // The mouse offset since drag start, taken back through the original scale, rotation and
    // ancestors into the layer's own frame.
    const QPointF m = distanceThroughInverse(m_origTransform, position - controller.oscDragStartPointInImage());
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    const QRectF& box = m_origBoundingBox;
    // The point that stays put while scaling: the anchor, or the box centre when there is no
    // transform node.
    const QPointF fixed = trs ? trs->anchorPoint() : box.center();

    // Handles 2 and 3 lie on the maximum x side, and 3 and 4 on the maximum y side. So 1 is
    // min/min, 2 is max/min, 3 is max/max and 4 is min/max.
    const bool maxX = m_dragHandle == 2 || m_dragHandle == 3;
    // Distance from the fixed point to the grabbed edge. Box x 0..100, anchor x 50, m.x 25: handle
    // 2 gives fx = 1 + 25/50 = 1.5, and handle 1 gives 0.5. A zero distance keeps the factor at 1.
    const double tx = maxX ? box.x() + box.width() - fixed.x() : fixed.x() - box.x();
    const double fx = tx == 0 ? 1.0 : (maxX ? 1 + m.x() / tx : 1 - m.x() / tx);
    const bool maxY = m_dragHandle == 3 || m_dragHandle == 4;
    const double ty = maxY ? box.y() + box.height() - fixed.y() : fixed.y() - box.y();
    const double fy = ty == 0 ? 1.0 : (maxY ? 1 + m.y() / ty : 1 - m.y() / ty);
    double scaleX = fx * m_origScaleX;
    double scaleY = fy * m_origScaleY;
    // Shift keeps the original aspect ratio: the axis that grew more relative to its start sets
    // the other. Originals 2 and 1 (ratio 2) with factors 1.5 and 1.2 make scaleX 3 win, so scaleY
    // becomes 1.5.
    if (controller.oscIsShiftPressed() && m_origScaleY != 0) {
        const double ratio = m_origScaleX / m_origScaleY;
        if (ratio != 0) {
            if (scaleX / m_origScaleX > scaleY / m_origScaleY)
                scaleY = scaleX / ratio;
            else
                scaleX = ratio * scaleY;
        }
    }

    const std::shared_ptr<VivuLayer> layer = representedLayer();
    if (trs) {
        const std::shared_ptr<TBNNode> node = layer->transformNode();
        const QStringList names = {kScaleX, kScaleY};
        // Records are made before the setters, so they hold the values this step replaces.
        const QVariantList records = {undoRecord(node, kScaleX, controller, names),
                                      undoRecord(node, kScaleY, controller, names)};
        trs->setScaleX(scaleX);
        trs->setScaleY(scaleY);
        performUndoableDragStep(controller, node, records, true, names, QStringLiteral("Resize Drag"));
        return;
    }
    ZWLog(QStringLiteral("*** %s: error: layer has no transform node, probably can't resize properly: %@"),
          ZW_METHOD_NAME, layer);
    // Without a transform node, the source's canvas is resized instead and kept centred on the
    // original box.
    VivuNode* source = sourceNodeOfLayer();
    if (!source)
        return;
    const std::shared_ptr<TBNNode> node = layer->sourceNode();
    // Box (0, 0, 100, 50) at scale 1.5 gives a size of 150 x 75 and an origin of (-25, -12.5).
    const QSizeF size(scaleX * box.width(), scaleY * box.height());
    const QPointF origin(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2);
    // The source's canvas is recorded too, so the drag undoes like any other.
    QVariantList records;
    // Only properties the source lets be set are recorded, matching the ones set below.
    for (const QString& key : {kCanvasOrigin, kCanvasSize}) {
        const ZWPropertyAccessor* property = source->classInfo().findProperty(key);
        if (property && !property->isReadOnly)
            records.append(undoRecord(node, key, controller));
    }
    if (canSetCanvasOrigin(source))
        source->setValueForKey(origin, kCanvasOrigin);
    const ZWPropertyAccessor* sizeProperty = source->classInfo().findProperty(kCanvasSize);
    if (sizeProperty && !sizeProperty->isReadOnly)
        source->setValueForKey(size, kCanvasSize);
    // An empty name list, so the notification carries no modifiedProperties for a canvas resize.
    performUndoableDragStep(controller, node, records, true, {}, QStringLiteral("Resize Drag"));
}

void VivuLayerUIController::doAnchorDragAtImagePosition(QPointF position, const ZWEvent* event,
                                                        VivuCanvasOSCHost& controller)
{
    // Shift snaps the raw image offset before it is taken into the layer frame.
    QPointF d = position - controller.oscDragStartPointInImage();
    if (event && (event->modifierFlags() & kZWEventModifierFlagShift))
        d = VivuSnapOffsetToStraightLines(d);
    const QPointF m = distanceThroughInverse(m_origTransform, d);
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    // An anchor drag needs a transform node; without one nothing changes and no step is recorded.
    if (!trs)
        return;
    const std::shared_ptr<TBNNode> node = representedLayer()->transformNode();
    const QVariantList records = {undoRecord(node, kCenterPoint, controller, kCenterAndAnchorNames),
                                  undoRecord(node, kAnchorPoint, controller, kCenterAndAnchorNames)};
    // Centre and anchor move together by the same layer-frame offset from their originals.
    trs->setCenterX(m_origX + m.x());
    trs->setCenterY(m_origY + m.y());
    trs->setAnchorX(m_origAnchorX + m.x());
    trs->setAnchorY(m_origAnchorY + m.y());
    performUndoableDragStep(controller, node, records, true, kCenterAndAnchorNames, QStringLiteral("Anchor Drag"));
}

bool VivuLayerUIController::checkForResizeDragEndAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost& controller)
{
    if (m_dragHandle == 0)
        return false;
    // Sets the handle's cursor while m_dragHandle still holds it; endResizeOrAnchorDrag clears the
    // handle next.
    _updateCursorForDragHandle(int64_t(m_dragHandle));
    endResizeOrAnchorDrag();
    controller.oscSetNeedsDisplay(true);
    // The group is open only if at least one step ran; a click without movement has nothing to
    // close.
    if (m_didPerformFirstDrag)
        endUIAction();
    return true;
}

void VivuLayerUIController::endResizeOrAnchorDrag()
{
    m_dragHandle = 0;
    KMTransform3DRelease(m_origTransform);
    m_origTransform = nullptr;
}

// --- translate drags

bool VivuLayerUIController::checkForTranslateDragStartAtImagePosition(QPointF position, const ZWEvent* event,
                                                                      VivuCanvasOSCHost& controller)
{
    double vertices[16];
    // Only a press inside the transformed box starts a move. Then every selected layer's control
    // begins its own drag, this one included when its layer is selected.
    if (!getBoundingBoxVertices(vertices) || !ZWIsPointInsideConvexPolygon2D(vertices, 4, position))
        return false;
    for (const std::shared_ptr<VivuLayer>& layer : controller.oscAllSelectedLayersForTranslate()) {
        if (const std::shared_ptr<VivuLayerUIController> control = controlOfLayer(layer))
            control->beginTranslateDragAtImagePosition(position, event);
    }
    return true;
}

void VivuLayerUIController::beginTranslateDragAtImagePosition(QPointF, const ZWEvent*)
{
    // Set first and cleared again when there is neither a transform node nor a settable canvas
    // origin, so such a layer ignores the drag.
    m_isInTranslateDrag = true;
    m_didPerformFirstDrag = false;
    if (VivuLayerTransformNode* trs = transformNodeOfLayer()) {
        m_origX = trs->centerX();
        m_origY = trs->centerY();
    } else if (VivuNode* source = sourceNodeOfLayer(); canSetCanvasOrigin(source)) {
        const QPointF origin = source->valueForKey(kCanvasOrigin).toPointF();
        m_origX = origin.x();
        m_origY = origin.y();
    } else {
        m_isInTranslateDrag = false;
    }
}

bool VivuLayerUIController::checkForTranslateDragContinuesAtImagePosition(QPointF position, const ZWEvent* event,
                                                                          VivuCanvasOSCHost& controller)
{
    if (!m_isInTranslateDrag)
        return false;
    // All controls share the drag start point, but each computes its new position from its own
    // originals.
    for (const std::shared_ptr<VivuLayer>& layer : controller.oscAllSelectedLayersForTranslate()) {
        if (const std::shared_ptr<VivuLayerUIController> control = controlOfLayer(layer))
            control->translateDragContinuesAtImagePosition(position, event, controller);
    }
    return true;
}

void VivuLayerUIController::translateDragContinuesAtImagePosition(QPointF position, const ZWEvent*,
                                                                  VivuCanvasOSCHost& controller)
{
    if (!m_isInTranslateDrag)
        return;
    KMTransform3DRef ancestors = createAncestorsTransform();
    // Mapped through the inverse of the ancestors only, the space in which the centre is set; the
    // layer's own scale and rotation do not apply.
    QPointF d = distanceThroughInverse(ancestors, position - controller.oscDragStartPointInImage());
    KMTransform3DRelease(ancestors);
    if (controller.oscIsShiftPressed())
        d = VivuSnapOffsetToStraightLines(d);
    double x = m_origX + d.x(), y = m_origY + d.y();
    // A positive snap distance rounds to the grid: g = 10 turns 37 into 40 and 34 into 30.
    const double g = controller.oscSnapDistanceInImagePixels();
    if (g > 0) {
        x = std::round(x / g) * g;
        y = std::round(y / g) * g;
    }
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    if (VivuLayerTransformNode* trs = transformNodeOfLayer()) {
        const std::shared_ptr<TBNNode> node = layer->transformNode();
        // A single record, so performUndoableDragStep registers it with setNodePropertyFromUndo.
        const QVariantMap record = undoRecord(node, kCenterPoint, controller);
        trs->setCenterX(x);
        trs->setCenterY(y);
        performUndoableDragStep(controller, node, record, false, kCenterNames, QStringLiteral("Position Drag"));
    } else if (VivuNode* source = sourceNodeOfLayer(); canSetCanvasOrigin(source)) {
        const std::shared_ptr<TBNNode> node = layer->sourceNode();
        const QVariantMap record = undoRecord(node, kCanvasOrigin, controller);
        source->setValueForKey(QPointF(x, y), kCanvasOrigin);
        // Moving the canvas origin still notifies with the centre names.
        performUndoableDragStep(controller, node, record, false, kCenterNames, QStringLiteral("Position Drag"));
    }
}

bool VivuLayerUIController::checkForTranslateDragEndAtImagePosition(QPointF position, const ZWEvent* event,
                                                                    VivuCanvasOSCHost& controller)
{
    if (!m_isInTranslateDrag)
        return false;
    for (const std::shared_ptr<VivuLayer>& layer : controller.oscAllSelectedLayersForTranslate()) {
        if (const std::shared_ptr<VivuLayerUIController> control = controlOfLayer(layer))
            control->endTranslateDragAtImagePosition(position, event);
    }
    // This control's layer may have left the selection during the drag.
    if (m_isInTranslateDrag)
        endTranslateDragAtImagePosition(position, event);
    return true;
}

void VivuLayerUIController::endTranslateDragAtImagePosition(QPointF, const ZWEvent*)
{
    // Closes the drag's undo group only if a step opened it, then clears the flag for the next
    // drag.
    m_isInTranslateDrag = false;
    if (m_didPerformFirstDrag)
        endUIAction();
    m_didPerformFirstDrag = false;
}

// --- nudges

void VivuLayerUIController::translateLayerBy(QPointF offset, VivuCanvasOSCHost& controller)
{
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    if (!layer)
        return;
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    VivuNode* source = sourceNodeOfLayer();
    std::shared_ptr<TBNNode> node;
    QVariantMap record;
    // Same two paths as a translate drag, but the offset is added to the current value, with no
    // snapping and no ancestor mapping.
    if (trs) {
        node = layer->transformNode();
        record = undoRecord(node, kCenterPoint, controller);
        trs->setCenterX(trs->centerX() + offset.x());
        trs->setCenterY(trs->centerY() + offset.y());
    } else if (canSetCanvasOrigin(source)) {
        node = layer->sourceNode();
        record = undoRecord(node, kCanvasOrigin, controller);
        source->setValueForKey(source->valueForKey(kCanvasOrigin).toPointF() + offset, kCanvasOrigin);
    } else {
        ZWLog(QStringLiteral("** can't nudge trs: %@, source %@, owner: %@"), layer->transformNode(),
              layer->sourceNode(), layer);
        return;
    }
    // Each nudge is its own undo group on the document's manager, unlike a drag, whose steps nest
    // in one outer group.
    ZWUndoManager* manager = documentUndoManager(controller);
    if (manager)
        manager->beginUndoGrouping();
    // Notifying inside the group means anything it registers with the document's manager joins the
    // nudge.
    notifyOfModifiedNode(node, &controller, kCenterNames);
    if (manager) {
        manager->registerUndo(this, &VivuLayerUIController::setNodePropertyFromUndo, record);
        manager->setActionName(QStringLiteral("Nudge Layer"));
        manager->endUndoGrouping();
    }
}

// --- the undoable step, the notification, the replay

void VivuLayerUIController::performUndoableDragStep(VivuCanvasOSCHost& controller, const std::shared_ptr<TBNNode>& node,
                                                    const QVariant& records, bool recordList,
                                                    const QStringList& notifiedProperties, const QString& actionName)
{
    ZWUndoManager* manager = documentUndoManager(controller);
    // On a drag's first step, the control's undo manager is set to the document's and the outer
    // group is opened. endUIAction closes it when the drag ends.
    if (!m_didPerformFirstDrag) {
        setUndoManager(manager);
        startUIAction();
        m_didPerformFirstDrag = true;
    }
    // Each step gets a nested group, so its notification and its records undo together.
    if (manager)
        manager->beginUndoGrouping();
    notifyOfModifiedNode(node, &controller, notifiedProperties);
    if (manager) {
        if (recordList)
            manager->registerUndo(this, &VivuLayerUIController::setNodePropertiesFromUndo, records);
        else
            manager->registerUndo(this, &VivuLayerUIController::setNodePropertyFromUndo, records);
        manager->setActionName(actionName);
        manager->endUndoGrouping();
    }
}

void VivuLayerUIController::notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, VivuCanvasOSCHost* controller,
                                                 const QStringList& modifiedProperties)
{
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    // The patch is the node's owner, when that owner is a VivuPatch.
    auto* patch = node ? dynamic_cast<VivuPatch*>(node->owner()) : nullptr;
    if (layer) {
        layer->ownedNodeWasModified(node);
        if (patch)
            patch->layerCompositingWasModified(layer.get());
    }
    QVariantMap userInfo{{QStringLiteral("sender"), ZWVariant(shared_from_this())}};
    bool didModifyTime = false;
    QBTDocument* document = controller ? controller->oscActiveDocument() : nullptr;
    const auto vivuNode = std::dynamic_pointer_cast<VivuNode>(node);
    if (document && layer && vivuNode) {
        // The document's current frame, converted to the layer's time when the document has a
        // tiled patch.
        qint64 frame = document->currentFrame();
        if (VivuPatch* tiled = document->tiledPatch())
            frame = tiled->convertFrameToLayer(frame, layer.get(), nullptr);
        QVariantMap info;
        if (!modifiedProperties.isEmpty())
            info.insert(kModifiedPropertiesKey, modifiedProperties);
        // May set didModifyTime to report that the edit changed the timeline.
        layer->nodeWasEdited(vivuNode, frame, info, document->undoManager(), &didModifyTime);
    }
    if (modifiedProperties.contains(kDidModifyTimeline))
        didModifyTime = true;
    if (node)
        userInfo.insert(QStringLiteral("modifiedNode"), ZWVariant(node));
    if (!modifiedProperties.isEmpty())
        userInfo.insert(kModifiedPropertiesKey, modifiedProperties);
    // A change that touched no timeline is flagged as spatial-only.
    if (!didModifyTime)
        userInfo.insert(QStringLiteral("isSpatialChangeOnly"), true);
    // Posted with the node's owner as the object, or null when there is no node.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(node ? node->owner() : nullptr), userInfo);
}

void VivuLayerUIController::setNodePropertyFromUndo(const QVariantMap& record)
{
    // The weak target is locked; a deleted node ends the replay here.
    const std::shared_ptr<ZWObject> target = record.value(kTargetKey).value<WeakObject>().lock();
    const QString property = record.value(kPropertyKey).toString();
    if (!target) {
        ZWLog(QStringLiteral("** %s: the node of the undo record for '%@' is gone"), ZW_METHOD_NAME, property);
        return;
    }
    const OSCControllerRef controllerRef = record.value(kControllerKey).value<OSCControllerRef>();
    // The reverse record is the same record holding the current value, so the next undo or redo
    // puts back what this one replaces.
    QVariantMap reverse = record;
    reverse.insert(kValueKey, target->valueForKey(property));
    target->setValueForKey(record.value(kValueKey), property);
    QStringList names = record.value(kModifiedPropertiesKey).toStringList();
    if (names.isEmpty())
        names = kCenterAndAnchorNames;
    // The controller is null if the canvas QObject is gone; the document frame and keying step is
    // then skipped.
    notifyOfModifiedNode(std::dynamic_pointer_cast<TBNNode>(target), controllerRef.get(), names);
    VivuCanvasOSCHost* controller = controllerRef.get();
    // The manager is taken from the live canvas when possible, otherwise from the one stored when
    // the record was made.
    ZWUndoManager* manager = controller ? documentUndoManager(*controller) : nullptr;
    if (!manager)
        manager = record.value(kUndoManagerKey).value<ZWUndoManager*>();
    if (manager)
        manager->registerUndo(this, &VivuLayerUIController::setNodePropertyFromUndo, reverse);
}

void VivuLayerUIController::setNodePropertiesFromUndo(const QVariantList& records)
{
    // Records are replayed in list order, and each registers its own reverse.
    for (const QVariant& record : records)
        setNodePropertyFromUndo(record.toMap());
}
