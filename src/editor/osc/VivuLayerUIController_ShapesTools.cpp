// The shape control's tools: the press, its drags and its release for each tool, the pen, the brush,
// the gradient fill, and the point operations with their menu.

#include "VivuLayerUIController_Shapes.h"

#include "KMTransform3D.h"
#include "VivuCanvasOSCHost.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapesNode.h"
#include "ZWCairoBitmap.h"
#include "ZWEvent.h"
#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"
#include "ZWUndoManager.h"

#include <QMenu>
#include <QTransform>
#include <cmath>

namespace {

const QString kShapeIndexKey = QStringLiteral("shapeIndex");
const QString kShapeKey = QStringLiteral("shape");
const QString kSelectedPointsKey = QStringLiteral("selectedShapePoints");
const QString kShapeIndexesKey = QStringLiteral("shapeIndexes");
// The canvas's plain selection tool; it reaches the point tools only through subobject selection.
const QString kSelectTool = QStringLiteral("select");

// Maps a position through the transform with z = 0 and keeps x and y; it is used for the rubber
// band's corners, while carriedDistance serves offsets and snap steps.
QPointF carried(KMTransform3DRef transform, QPointF point)
{
    double x = point.x(), y = point.y(), z = 0;
    KMTransform3DTransformVector(transform, &x, &y, &z);
    return QPointF(x, y);
}

QPointF carriedDistance(KMTransform3DRef transform, QPointF distance)
{
    double x = distance.x(), y = distance.y(), z = 0;
    KMTransform3DTransformDistance(transform, &x, &y, &z);
    return QPointF(x, y);
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// A zero vector gives (0, 0) instead of a division by zero, so a sample that repeats a point
// yields no direction.
QPointF unit(QPointF v)
{
    const double l = length(v);
    return l > 0 ? v / l : QPointF(0, 0);
}

// Wraps a shape as a ZWObject variant so it can be stored in an undo record.
QVariant shapeVariant(const ZWStyledShapePtr& shape)
{
    return ZWVariant(std::static_pointer_cast<ZWObject>(shape));
}

// Edits are made on copies from copyObject and swapped in with replaceShapeAt, so the shape taken
// from the array stays as it was for the undo record.
ZWStyledShapePtr copyOf(const ZWStyledShapePtr& shape)
{
    return std::static_pointer_cast<ZWStyledShape>(shape->copyObject());
}

// The offset along the nearest of the eight directions (0°, 45°, 90°, …).
QPointF snapOffsetToStraightLines(QPointF o)
{
    // The angle is rounded to a multiple of 45° and the offset projected on that direction: (10,
    // 3) lies near 16.7°, rounds to 0° and gives (10, 0); (10, 8) lies near 38.7°, rounds to 45°
    // and gives about (9, 9).
    const double angle = std::atan2(o.y(), o.x());
    const double snapped = std::round(angle / (M_PI / 4)) * (M_PI / 4);
    const double l = QPointF::dotProduct(o, QPointF(std::cos(snapped), std::sin(snapped)));
    return QPointF(std::cos(snapped) * l, std::sin(snapped) * l);
}

// The offset with equal sides (a square or a circle), keeping each side's direction.
QPointF snapOffsetToDiagonalLines(QPointF o)
{
    // (-3, 5) becomes (-5, 5): the longer side sets both, and the signs stay, so the dragged
    // corner keeps its quadrant.
    const double side = std::max(std::fabs(o.x()), std::fabs(o.y()));
    return QPointF(o.x() < 0 ? -side : side, o.y() < 0 ? -side : side);
}

// Handles are numbered 0 to n for n segments: handle i below n is the start of segment i, handle n
// is the end of the last segment. Callers check that n > 0 before calling.
QPointF pointOfHandle(const ZWStyledShape& shape, qint64 i)
{
    const qint64 n = shape.numberOfSegments();
    return i < n ? ZWSegmentStart(shape.segmentAtIndex(i)) : ZWSegmentEnd(shape.segmentAtIndex(n - 1));
}

// Moves the start of segment i and the end of segment i - 1 together, so the two segments stay
// joined at the handle; handle 0 touches only segment 0, and handle n only the last segment.
void setPointOfHandle(ZWStyledShape& shape, qint64 i, QPointF p)
{
    const qint64 n = shape.numberOfSegments();
    if (i < n) {
        KMCurveSegment s = shape.segmentAtIndex(i);
        ZWSetSegmentStart(s, p);
        shape.setSegment(s, i);
    }
    if (i > 0 && i <= n) {
        KMCurveSegment s = shape.segmentAtIndex(i - 1);
        ZWSetSegmentEnd(s, p);
        shape.setSegment(s, i - 1);
    }
}

} // namespace

// --- tools

bool VivuLayerUIController_Shapes::_setToolID(const QString& toolID)
{
    // The tool ids the control answers; any other id maps to kVivuShapeToolNone.
    static const QHash<QString, qint64> kCodes = {
        {QStringLiteral("shapeComponentSelect"), kVivuShapeToolSelectPoints},
        {QStringLiteral("drawShape"), kVivuShapeToolPen},
        {QStringLiteral("drawRect"), kVivuShapeToolRect},
        {QStringLiteral("drawOval"), kVivuShapeToolOval},
        {QStringLiteral("drawBrushStroke"), kVivuShapeToolBrush},
        {QStringLiteral("drawLine"), kVivuShapeToolLine},
        {QStringLiteral("gradient"), kVivuShapeToolGradient},
        {QStringLiteral("shapeComponentDelete"), kVivuShapeToolDeletePoints},
    };
    // Returns false for an unknown id so the press can be passed on to the layer control.
    m_selTool = kCodes.value(toolID, kVivuShapeToolNone);
    return m_selTool != kVivuShapeToolNone;
}

void VivuLayerUIController_Shapes::updateForToolID(const QString& toolID)
{
    _setToolID(toolID);
}

void VivuLayerUIController_Shapes::exitSubobjectSelection()
{
    m_overrideToSubobjectSel = false;
    ZWNotificationCenter::defaultCenter().post(kVivuLayerUIControllerDidExitSubobjectSelectionNotification,
                                               ZWObjectRef(this));
}

// Ovals and rectangles get their own classes so a drag can set their rectangle; every other tool
// gets a plain shape.
ZWStyledShapePtr VivuLayerUIController_Shapes::newStyledShape(qint64 toolCode) const
{
    ZWStyledShapePtr shape;
    if (toolCode == kVivuShapeToolOval)
        shape = std::make_shared<ZWStyledOval>();
    else if (toolCode == kVivuShapeToolRect)
        shape = std::make_shared<ZWStyledRect>();
    else
        shape = std::make_shared<ZWStyledShape>();
    // The fill is set only from a valid colour; the stroke colour, width and style are copied only
    // when the new-shape style is not 0, and the shape otherwise keeps its own stroke.
    if (m_newShapeFillC.isValid())
        shape->setFillColor(m_newShapeFillC);
    if (m_newShapeStrokeStyle != 0) {
        shape->setStrokeColor(m_newShapeStrokeC);
        shape->setStrokeWidth(m_newShapeStrokeW);
        shape->setStrokeStyle(m_newShapeStrokeStyle);
    }
    return shape;
}

// --- the press

bool VivuLayerUIController_Shapes::interpretClickAtImagePosition(QPointF position, const QString& toolName,
                                                                 const ZWEvent* event, VivuCanvasOSCHost& controller)
{
    // The per-press state is reset first: no handle clicked, no drag yet, and no gradient undo
    // record taken.
    m_clickedPointIndex = kVivuShapeNotFound;
    m_clickStartPoint = position;
    m_didDrag = false;
    m_gradientRecorded = false;
    // Without an event the press counts as a single click with no modifiers.
    const int clicks = event ? event->clickCount() : 1;
    const quint64 modifiers = event ? event->modifierFlags() : 0;
    // A double click with the select tool, on a layer that this same press did not just select,
    // enters subobject selection and switches to point selection.
    if (toolName == kSelectTool && !controller.oscLayerWasSelectedWithSameEvent() && clicks == 2) {
        m_overrideToSubobjectSel = true;
        m_selTool = kVivuShapeToolSelectPoints;
        ZWNotificationCenter::defaultCenter().post(kVivuLayerUIControllerDidEnterSubobjectSelectionNotification,
                                                   ZWObjectRef(this));
        controller.oscSetNeedsDisplay(true);
    }
    // In subobject selection the select tool keeps meaning point selection. A tool the control
    // does not know leaves subobject selection and hands the press to the layer control.
    if (toolName == kSelectTool && m_overrideToSubobjectSel) {
        m_selTool = kVivuShapeToolSelectPoints;
        controller.oscSetNeedsDisplay(true);
    } else if (!_setToolID(toolName)) {
        if (m_overrideToSubobjectSel)
            exitSubobjectSelection();
        m_overrideToSubobjectSel = false;
        return VivuLayerUIController::interpretClickAtImagePosition(position, toolName, event, controller);
    }
    // The host is kept for calls made outside a press, such as finishing the pen or sizing the
    // brush bitmap; the QPointer follows the lifetime of the host's QObject.
    m_oscController = &controller;
    m_oscControllerObject = dynamic_cast<QObject*>(&controller);
    // p0 stays in image coordinates for picking; p is the press in layer coordinates, snapped to
    // the host's grid.
    const QPointF p0 = position;
    QPointF p = _snapPoint(toLayer(position), controller, layerInverseTransform());

    switch (m_selTool) {
    case kVivuShapeToolPen:
        // The first pen click starts a shape and later clicks add points; with shift, the new
        // segment is turned to a multiple of 45° from the last point.
        if (!m_editShape) {
            beginEditShapeAtPoint(p, modifiers);
        } else {
            const qint64 n = m_editShape->numberOfSegments();
            const QPointF last = n > 0 ? ZWSegmentEnd(m_editShape->lastSegment()) : m_editStartPoint;
            if (controller.oscIsShiftPressed())
                p = last + snapOffsetToStraightLines(p - last);
            // A double click, or a click within 3.9 view pixels of the start point, closes the pen
            // shape. If one view pixel is 0.5 image pixels, a click within 1.95 of the start
            // closes it.
            if (controller.oscMouseClickCount() == 2 || length(p - m_editStartPoint) < 3.9 * _pixelSizeForOSC().width()) {
                finishEditShape();
                ZWNotificationCenter::defaultCenter().post(kVivuShapeOSCDrawingFinishedNotification, ZWObjectRef(this));
            } else {
                addEditShapePoint(p, modifiers);
            }
        }
        break;
    case kVivuShapeToolRect:
    case kVivuShapeToolOval:
    case kVivuShapeToolLine:
        // Rectangle, oval and line only record the anchor here; the shape is made by the first
        // drag that moves far enough.
        m_editStartPoint = p;
        break;
    case kVivuShapeToolBrush:
        beginBrushEditShapeAtPoint(p);
        break;
    case kVivuShapeToolGradient:
        ZWLog(QStringLiteral("starting gradient"));
        m_editStartPoint = p;
        break;
    case kVivuShapeToolSelectPoints:
    case kVivuShapeToolDeletePoints: {
        // Shift at the press decides whether a click on a handle adds to the point selection.
        m_shiftDownOnClick = controller.oscIsShiftPressed();
        if (!hasValidSelection())
            break;
        const ZWStyledShapePtr s = shapesArray().at(m_selShape);
        const qint64 h = _indexOfHandleInShape(s.get(), p, _pixelSizeForOSC());
        // A press off every handle starts a move of the whole shape when all its points are
        // selected and the picking picture puts the press on the selected shape; otherwise it
        // clears the point selection.
        if (h == kVivuShapeNotFound) {
            if (qint64(m_selPoints.size()) == s->numberOfHandles() &&
                _pickFilledShapeIndexAtImagePosition(p0, controller) == m_selShape) {
                // Clicked index 0, with every point selected, makes the drag move all handles by
                // the same offset.
                m_clickedPointIndex = 0;
                m_dragShape = copyOf(s);
            } else {
                m_selPoints.clear();
            }
        } else if (m_selTool == kVivuShapeToolSelectPoints) {
            if (clicks == 1) {
                // A plain click on a point that is already selected keeps the other selected
                // points until mouse-up, so a drag moves the whole group; if no drag follows, the
                // others are dropped on release. A click on an unselected point drops the rest at
                // once.
                if (!m_selPoints.empty() && !m_shiftDownOnClick) {
                    if (m_selPoints.count(h)) {
                        std::set<qint64> others = m_selPoints;
                        others.erase(h);
                        m_selPointsToClearAtMouseUp = others;
                    } else {
                        m_selPoints.clear();
                    }
                }
            } else if (clicks % 2 == 1) {
                m_selPoints.clear();
            } else {
                for (qint64 i = 0; i <= s->numberOfSegments(); ++i)
                    m_selPoints.insert(i);
            }
            m_selPoints.insert(h);
            m_clickedPointIndex = h;
            m_dragShape = copyOf(s);
        } else {
            // The delete tool removes the handle under the press at once, as its own undo step
            // that holds the shape as it was.
            startUIAction();
            const ZWStyledShapePtr changed = copyOf(s);
            _deletePointAtIndex(h, *changed);
            replaceShapeAt(m_selShape, changed);
            _didModifyShapes();
            registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                         {{kShapeIndexKey, m_selShape}, {kShapeKey, shapeVariant(s)}}, QStringLiteral("Delete Shape Point"));
            endUIAction();
        }
        break;
    }
    default:
        break;
    }
    controller.oscSetNeedsDisplay(true);
    return true;
}

// --- drags

void VivuLayerUIController_Shapes::mouseDraggedAtImagePosition(QPointF position, const ZWEvent* event,
                                                               VivuCanvasOSCHost& controller)
{
    // Without a shape tool the drag belongs to the layer control.
    if (m_selTool == kVivuShapeToolNone) {
        VivuLayerUIController::mouseDraggedAtImagePosition(position, event, controller);
        return;
    }
    const bool shift = controller.oscIsShiftPressed();
    KMTransform3DRef inverse = layerInverseTransform();
    const double d = controller.oscSnapDistanceInImagePixels();

    // On a handle drag, the UI action begins with the first drag event and ends at mouse-up. The
    // pending drop of the other selected points is cancelled, so the whole group moves.
    if (m_selTool == kVivuShapeToolSelectPoints && m_clickedPointIndex != kVivuShapeNotFound && m_dragShape &&
        hasValidSelection()) {
        if (!m_didDrag) {
            startUIAction();
            m_didDrag = true;
            m_selPointsToClearAtMouseUp.reset();
        }
        // Each event starts again from the shape copied at the press and uses the whole offset
        // since the press, so repeated events add up no rounding or snap error.
        QPointF o = position - m_clickStartPoint;
        if (shift)
            o = snapOffsetToStraightLines(o);
        // The offset and the snap step are turned from image distances into layer distances before
        // they are applied to the points.
        o = carriedDistance(inverse, o);
        const QPointF step = carriedDistance(inverse, QPointF(d, d));
        const ZWStyledShapePtr moved = copyOf(m_dragShape);
        if (moved->allowsPointLevelModification()) {
            const qint64 n = moved->numberOfSegments();
            for (const qint64 i : m_selPoints) {
                // Indexes outside 0 to n, and shapes with no segments, are skipped.
                if (i < 0 || i > n || n == 0)
                    continue;
                QPointF p = pointOfHandle(*moved, i) + o;
                // Snapping applies only with a positive snap distance and both layer steps
                // non-zero.
                if (d > 0 && step.x() != 0 && step.y() != 0)
                    p = snapPoint(p.x(), p.y(), step.x(), step.y());
                setPointOfHandle(*moved, i, p);
            }
        }
        // didDragHandles receives the selected indexes, the offset and the handle positions at the
        // press; that array is filled only when there are at least two handles.
        const qint64 count = m_dragShape->numberOfHandles();
        std::vector<QPointF> original(size_t(std::max<qint64>(count, 0)));
        if (count >= 2)
            m_dragShape->getHandlePointsInArray(original.data(), count);
        moved->didDragHandles(QList<qint64>(m_selPoints.begin(), m_selPoints.end()), o, original.data(), count);
        // Every event records the shape it replaces, and the UI action begun on the first event
        // spans all of them.
        const ZWStyledShapePtr current = shapesArray().at(m_selShape);
        replaceShapeAt(m_selShape, moved);
        _didModifyShapes();
        registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                     {{kShapeIndexKey, m_selShape}, {kShapeKey, shapeVariant(current)}}, QStringLiteral("Shape Point Drag"));
        controller.oscSetNeedsDisplay(true);
        return;
    }

    switch (m_selTool) {
    case kVivuShapeToolRect:
    case kVivuShapeToolOval:
    case kVivuShapeToolLine:
    case kVivuShapeToolGradient: {
        // The drawing shape is created only once the pointer moves more than 1.5 image units from
        // the press on either axis, so a plain click creates nothing. Its UI action ends at
        // mouse-up.
        if (!m_editShape && (std::fabs(position.x() - m_clickStartPoint.x()) > 1.5 ||
                             std::fabs(position.y() - m_clickStartPoint.y()) > 1.5)) {
            m_editShape = newStyledShape(m_selTool);
            startUIAction();
        }
        if (m_editShape) {
            // The offset runs from the layer-space anchor to the current point in layer space.
            // With shift, rectangles and ovals become squares and circles, and lines and gradients
            // follow multiples of 45°.
            QPointF o = toLayer(position) - m_editStartPoint;
            if (shift)
                o = (m_selTool == kVivuShapeToolRect || m_selTool == kVivuShapeToolOval) ? snapOffsetToDiagonalLines(o)
                                                                                       : snapOffsetToStraightLines(o);
            // Rectangles and ovals take the anchor and the signed offset as their rectangle, so a
            // drag up or left gives negative sizes; lines and gradients keep one straight segment.
            if (auto* rect = dynamic_cast<ZWStyledRect*>(m_editShape.get())) {
                rect->setKMRect(KMRectMake(m_editStartPoint.x(), m_editStartPoint.y(), o.x(), o.y()));
            } else if (auto* oval = dynamic_cast<ZWStyledOval*>(m_editShape.get())) {
                oval->setKMRect(KMRectMake(m_editStartPoint.x(), m_editStartPoint.y(), o.x(), o.y()));
            } else {
                const KMCurveSegment segment =
                    ZWCurveSegmentMake(ZWCurveList::SegmentStraight, m_editStartPoint, m_editStartPoint + o);
                m_editShape->setNumberOfSegments(1);
                m_editShape->setSegment(segment, 0);
                if (m_selTool == kVivuShapeToolLine)
                    m_editShape->setStrokeStyle(m_newShapeStrokeStyle);
                // The gradient follows the drag live, refilling the first shape on each event.
                if (m_selTool == kVivuShapeToolGradient && !shapesArray().isEmpty())
                    _setGradientInShapeWithSegment(segment);
            }
        }
        controller.oscSetNeedsDisplay(true);
        break;
    }
    case kVivuShapeToolBrush:
        addBrushEditShapePoint(toLayer(position));
        controller.oscSetNeedsDisplay(true);
        break;
    case kVivuShapeToolSelectPoints:
        // A drag that began off every handle draws a rubber band. The first event only starts it;
        // later events map its corners into layer space and collect every handle inside. These
        // join the selection at mouse-up.
        if (m_clickedPointIndex == kVivuShapeNotFound && hasValidSelection()) {
            m_rubberbandSelRect = QRectF(m_clickStartPoint, position);
            if (!m_hasRubberbandSelPoints) {
                m_hasRubberbandSelPoints = true;
                m_rubberbandSelPoints.clear();
            } else {
                const QRectF r = m_rubberbandSelRect.normalized();
                const QPointF a = carried(inverse, r.topLeft()), b = carried(inverse, r.bottomRight());
                const QPointF lo(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
                const QPointF hi(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
                m_rubberbandSelPoints.clear();
                const ZWStyledShapePtr s = shapesArray().at(m_selShape);
                const qint64 n = s->numberOfSegments();
                for (qint64 i = 0; n > 0 && i <= n; ++i) {
                    const QPointF p = pointOfHandle(*s, i);
                    if (p.x() >= lo.x() && p.x() <= hi.x() && p.y() >= lo.y() && p.y() <= hi.y())
                        m_rubberbandSelPoints.insert(i);
                }
            }
            controller.oscSetNeedsDisplay(true);
        }
        break;
    default:
        break;
    }
    m_didDrag = true;
}

// --- the release

void VivuLayerUIController_Shapes::mouseUpAtImagePosition(QPointF position, const ZWEvent* event,
                                                          VivuCanvasOSCHost& controller)
{
    if (m_selTool == kVivuShapeToolNone) {
        VivuLayerUIController::mouseUpAtImagePosition(position, event, controller);
        return;
    }
    // The brush finishes its stroke on release and skips the shared clean-up below.
    if (m_selTool == kVivuShapeToolBrush) {
        finishBrushEditShape();
        return;
    }
    const int clicks = event ? event->clickCount() : 1;
    switch (m_selTool) {
    case kVivuShapeToolSelectPoints: {
        // Drops the other selected points kept by a press on a selected point, unless a drag
        // cancelled that.
        if (m_selPointsToClearAtMouseUp) {
            for (const qint64 i : *m_selPointsToClearAtMouseUp)
                m_selPoints.erase(i);
            m_selPointsToClearAtMouseUp.reset();
        }
        // A click off the handles that did not drag changes the shape selection. One click picks
        // the shape under it, selecting all its points if the shape changed and leaving subobject
        // selection if none is hit. A double click selects all points, and a click count of zero
        // clears the shape selection.
        if (m_clickedPointIndex == kVivuShapeNotFound && !m_didDrag && !shapesArray().isEmpty()) {
            if (clicks == 1) {
                const qint64 before = m_selShape;
                _doPickingSelectionAtImagePosition(position, &controller);
                if (m_selShape == kVivuShapeNotFound)
                    exitSubobjectSelection();
                else if (m_selShape != before)
                    selectAllPointsAction(nullptr);
            } else if (clicks == 2 && hasValidSelection()) {
                selectAllPointsAction(nullptr);
            } else if (clicks == 0) {
                m_selShape = kVivuShapeNotFound;
                exitSubobjectSelection();
                _notifyOfSubobjectSelectionChange();
            }
        }
        // Ends the UI action begun by the first handle drag.
        if (m_clickedPointIndex != kVivuShapeNotFound && m_didDrag)
            endUIAction();
        break;
    }
    case kVivuShapeToolRect:
    case kVivuShapeToolOval:
    case kVivuShapeToolLine:
        // A press without a big enough drag ends shape editing and tells the user to drag.
        if (!m_editShape) {
            controller.oscFinishShapeEditingForLayerUIController(*this);
            showAlert(QStringLiteral("No shape was created."), QStringLiteral("To draw a shape, drag with the mouse."));
        } else {
            ZWStyledShapePtr shape = m_editShape;
            // Unless fixed shapes are asked for, the rectangle is copied into a plain shape with
            // the same segments, closing segment, fill and stroke, so its points can be edited one
            // by one.
            if (m_selTool == kVivuShapeToolRect && !m_newShapeIsFixedSubclass) {
                auto plain = std::make_shared<ZWStyledShape>();
                plain->initWithSegmentCount(shape->numberOfSegments(), shape->curveSegmentsArray());
                if (shape->isClosed()) {
                    plain->close();
                    plain->setClosingSegment(shape->closingSegment());
                }
                plain->setFillColor(shape->fillColor());
                if (m_newShapeStrokeStyle != 0) {
                    plain->setStrokeColor(m_newShapeStrokeC);
                    plain->setStrokeWidth(m_newShapeStrokeW);
                    plain->setStrokeStyle(m_newShapeStrokeStyle);
                }
                shape = plain;
            }
            // The drawing shape is cleared before adding, and _addShapeToModelAndEndUIAction ends
            // the action begun by the drag.
            m_editShape.reset();
            _addShapeToModelAndEndUIAction(shape);
        }
        break;
    case kVivuShapeToolGradient: {
        // With solid fill, a plain click with no segment still fills the first shape and starts
        // its own UI action. Without solid fill, a missing drag or an empty layer only raises an
        // alert.
        const bool madeSegment = m_editShape && m_editShape->numberOfSegments() > 0;
        if (!madeSegment || shapesArray().isEmpty()) {
            if (m_useSolidFill && !shapesArray().isEmpty()) {
                if (!m_didDrag) {
                    startUIAction();
                    m_didDrag = true;
                }
                _setGradientInShapeWithSegment(madeSegment ? m_editShape->segmentAtIndex(0) : KMCurveSegment{});
            } else if (!madeSegment) {
                showAlert(QStringLiteral("No start and end points for the gradient."),
                          QStringLiteral("To make a gradient fill, drag with the mouse."));
            } else {
                showAlert(QStringLiteral("No shapes in this element."),
                          QStringLiteral("To make a gradient fill, make a graphic element (e.g. with the Rectangle "
                                         "tool), then apply the Gradient tool to it."));
            }
        }
        m_editShape.reset();
        if (m_didDrag)
            endUIAction();
        break;
    }
    default:
        break;
    }
    // Shared clean-up: the press state is cleared, and the rubber band's points are merged into
    // the selection.
    m_clickedPointIndex = kVivuShapeNotFound;
    m_rubberbandSelRect = QRectF();
    m_dragShape.reset();
    if (m_hasRubberbandSelPoints) {
        m_selPoints.insert(m_rubberbandSelPoints.begin(), m_rubberbandSelPoints.end());
        m_rubberbandSelPoints.clear();
        m_hasRubberbandSelPoints = false;
    }
    controller.oscSetNeedsDisplay(true);
}

// --- the pen

void VivuLayerUIController_Shapes::beginEditShapeAtPoint(QPointF point, quint64 modifierFlags)
{
    // A new pen shape while one is in progress is logged, and the old one is dropped.
    if (m_editShape)
        ZWLog(QStringLiteral("** %s: edit already in progress"), ZW_METHOD_NAME);
    m_editShape = newStyledShape(kVivuShapeToolPen);
    m_editStartPoint = point;
    // Option at the first click marks the start point as smooth, and it also turns on automatic
    // control points for the shape.
    m_editShapeStartIsSmoothed = m_editShapeHasSmoothed = (modifierFlags & kZWEventModifierFlagOption) != 0;
}

void VivuLayerUIController_Shapes::addEditShapePoint(QPointF point, quint64 modifierFlags)
{
    if (!m_editShape)
        return;
    // The first added point makes segment 0 from the start point. Later points append a segment,
    // cardinal with option and straight without.
    if (m_editShape->numberOfSegments() > 0) {
        const bool smooth = (modifierFlags & kZWEventModifierFlagOption) != 0;
        m_editShape->appendCurveSegmentToPoint(point, smooth ? ZWCurveList::SegmentCardinal : ZWCurveList::SegmentStraight,
                                               QPointF(), QPointF());
        if (smooth)
            m_editShapeHasSmoothed = true;
    } else {
        m_editShape->insertContinuousSegment(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, m_editStartPoint, point), 0);
    }
    // Once any smooth point exists, the control points of all cardinal segments are recomputed
    // after each addition.
    if (m_editShapeHasSmoothed)
        m_editShape->setAutomaticControlPointsForCardinalSegments();
}

ZWStyledShapePtr VivuLayerUIController_Shapes::finishEditShape()
{
    // A pen shape with no segment (only the first click) is dropped with no undo step.
    if (!m_editShape || m_editShape->numberOfSegments() == 0) {
        m_editShape.reset();
        return nullptr;
    }
    startUIAction();
    ZWStyledShapePtr shape = m_editShape;
    const qint64 n = shape->numberOfSegments();
    // Two or more segments are closed into an area; if the start was smooth, the first and closing
    // segments become cardinal so the join is smooth too.
    if (n >= 2) {
        shape->close();
        if (m_editShapeHasSmoothed && m_editShapeStartIsSmoothed) {
            KMCurveSegment first = shape->segmentAtIndex(0);
            first.type = ZWCurveList::SegmentCardinal;
            shape->setSegment(first, 0);
            KMCurveSegment closing = shape->closingSegment();
            closing.type = ZWCurveList::SegmentCardinal;
            shape->setClosingSegment(closing);
            shape->setAutomaticControlPointsForCardinalSegments();
        }
    } else if (m_newShapeStrokeStyle != ZWStyledShape::StrokeSolid) {
        // A single segment encloses nothing: it is shown as a line.
        shape->setStrokeStyle(ZWStyledShape::StrokeSolid);
        // The line takes the fill colour unless that colour is invalid or fully transparent (alpha
        // 0), and then takes the stroke colour; a width of 0 or less becomes 2.
        const bool clearFill = m_newShapeFillC.isValid() && m_newShapeFillC.rgba_sRGB()[3] == 0;
        shape->setStrokeColor(clearFill || !m_newShapeFillC.isValid() ? m_newShapeStrokeC : m_newShapeFillC);
        shape->setStrokeWidth(m_newShapeStrokeW > 0 ? m_newShapeStrokeW : 2.0);
    }
    m_editShape.reset();
    _addShapeToModelAndEndUIAction(shape);
    if (m_oscController)
        m_oscController->oscShowPopUpHelpForTopic(QStringLiteral("NewLayer::Shapes::firstDrawCompleted"), true);
    return shape;
}

// The command does nothing unless a pen shape is in progress.
void VivuLayerUIController_Shapes::newShapeFinishAction(QObject*)
{
    if (!m_editShape)
        return;
    finishEditShape();
    redraw();
}

// Ends a UI action that the caller began; each path, including the one with no node or no shape,
// ends it once.
void VivuLayerUIController_Shapes::_addShapeToModelAndEndUIAction(const ZWStyledShapePtr& shape)
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    ZWUndoManager* manager = undoManager();
    if (!node || !shape) {
        endUIAction();
        return;
    }
    if (manager)
        manager->beginUndoGrouping();
    QList<ZWStyledShapePtr> list = node->shapes();
    // The first shape in an empty layer moves the layer's transform centre to the shape's bounds
    // centre and shifts the shape back by the same amount. Bounds centred at (100, 50) add 100 and
    // 50 to the centre and move the shape by (-100, -50). Bounds of zero width or height skip
    // this.
    if (list.isEmpty()) {
        const QRectF bounds = VivuShapesNode::boundsForCurveList(shape.get());
        VivuLayerTransformNode* trs = transformNodeOfLayer();
        if (trs && bounds.width() != 0 && bounds.height() != 0) {
            const QPointF c = bounds.center();
            trs->setCenterX(trs->centerX() + c.x());
            trs->setCenterY(trs->centerY() + c.y());
            const QTransform back = QTransform::fromTranslate(-c.x(), -c.y());
            shape->transformUsingAffineTransform(&back);
            notifyOfModifiedNode(representedLayer()->transformNode(), nullptr,
                                 {QStringLiteral("centerX"), QStringLiteral("centerY")});
        }
    }
    list.append(shape);
    node->setShapes(list);
    // The new shape becomes the selected one. Its undo step deletes it by index and is grouped
    // with the centre change.
    m_selShape = list.size() - 1;
    _notifyOfSubobjectSelectionChange();
    _didModifyShapes();
    QVariantList indexes{m_selShape};
    registerUndo(&VivuLayerUIController_Shapes::deleteShapesFromUndo, {{kShapeIndexesKey, indexes}},
                 QStringLiteral("Create Shape"));
    if (manager)
        manager->endUndoGrouping();
    endUIAction();
    if (m_oscController)
        m_oscController->oscFinishShapeEditingForLayerUIController(*this);
}

// --- the brush

void VivuLayerUIController_Shapes::beginBrushEditShapeAtPoint(QPointF point)
{
    if (m_editShape)
        ZWLog(QStringLiteral("** %s: edit already in progress"), ZW_METHOD_NAME);
    // The stroke is a plain shape with a solid stroke in the new-shape colour and width; no fill
    // is set.
    m_editShape = std::make_shared<ZWStyledShape>();
    m_editShape->setStrokeColor(m_newShapeStrokeC);
    m_editShape->setStrokeWidth(m_newShapeStrokeW);
    m_editShape->setStrokeStyle(ZWStyledShape::StrokeSolid);
    m_editStartPoint = point;
    m_brushEditSmoothedCount = 0;
    // The preview node and bitmap are kept between strokes, and the bitmap is made again only when
    // the size changes. The size falls back to 640 × 480 when the host has none or it is under one
    // pixel.
    if (!m_brushEditTempNode)
        m_brushEditTempNode = std::make_shared<VivuShapesNode>(QStringLiteral("layerUIController::brushToolTempNode"));
    QSizeF size = m_oscController ? m_oscController->imageKMSize() : QSizeF();
    if (size.width() < 1 || size.height() < 1)
        size = QSizeF(640, 480);
    m_brushEditTempNode->setCanvasSize(size);
    if (!m_brushEditTempBitmap || !m_brushEditTempBitmap->matchesSize(size))
        m_brushEditTempBitmap = ZWCairoBitmap::create(size);
    if (m_brushEditTempBitmap)
        m_brushEditTempBitmap->clear();
    m_brushEditTempNode->setShapes({});
}

void VivuLayerUIController_Shapes::addBrushEditShapePoint(QPointF point)
{
    if (!m_editShape)
        return;
    // q is the end of the stroke so far, or the press point before any segment exists.
    const qint64 n = m_editShape->numberOfSegments();
    KMCurveSegment g = n >= 1 ? m_editShape->lastSegment() : KMCurveSegment{};
    const QPointF q = n >= 1 ? ZWSegmentEnd(g) : m_editStartPoint;
    const double d = length(point - q);
    // u is the length of one view pixel in image units. Samples closer than 3.5 view pixels to q
    // are ignored, so where u is 0.5, a move must reach 1.75 image units.
    double ux = 1.0, uy = 0, uz = 0;
    if (m_oscController)
        KMTransform3DTransformDistance(m_oscController->viewToImageKMTransform(), &ux, &uy, &uz);
    const double u = std::hypot(ux, uy) > 0 ? std::hypot(ux, uy) : 1.0;
    if (d < 3.5 * u)
        return;
    // w0 is the weight already at the stroke's end, or 0.4 for the first segment.
    const double w0 = n >= 1 ? m_editShape->vertexInfoForIndex(n).strokeWeight : 0.4;
    // t is two view pixels. With u = 1, a step of 11 gives 0.7 + 0.8 × log3(9) = 2.3, and a step
    // of 3.5 gives about 1.0.
    const double t = double(float(2 * u));
    // The width grows with the distance measured in view pixels, so it does not depend on the zoom.
    const double w = d > t ? 0.7 + 0.8 * std::log((d - t) / u) / std::log(3.0) : 0.5 + 0.5 * d / t;
    // Written this way, the test also rejects a NaN width.
    if (!(w >= 0.0001))
        return;
    // A short step (under 6 image units) that turns less than 1.4 radians from the last segment
    // moves that segment's end instead of adding a segment, at most 32 times in a row, so the
    // stroke does not fill with tiny segments.
    if (m_brushEditSmoothedCount < 32 && d < 6.0 && n >= 1) {
        const QPointF a = unit(ZWSegmentEnd(g) - ZWSegmentStart(g));
        const QPointF c = unit(point - q);
        const float theta = std::acos(std::clamp(float(QPointF::dotProduct(a, c)), -1.0f, 1.0f));
        if (theta < 1.4f) {
            const double l = length(ZWSegmentEnd(g) - ZWSegmentStart(g));
            // The end moves from q by a blend of the last direction and the new one, weighted by
            // the last segment's length l and twice the step d: with l = 4 and d = 2, each weight
            // is 0.5.
            const double alpha = l / (l + 2 * d), beta = 2 * d / (l + 2 * d);
            ZWSetSegmentEnd(g, q + alpha * a + beta * c);
            m_editShape->setSegment(g, n - 1);
            const double l1 = length(ZWSegmentEnd(g) - ZWSegmentStart(g));
            ++m_brushEditSmoothedCount;
            bool deleted = false;
            auto shortAt = [&](qint64 index, double limit) {
                const KMCurveSegment s = m_editShape->segmentAtIndex(index);
                return length(ZWSegmentEnd(s) - ZWSegmentStart(s)) < limit;
            };
            // After the end moves, up to three segments before the last are deleted in turn while
            // each is short next to the new last length l1. The limits tighten each time: 0.8 × l1
            // capped at 4 view pixels, then 0.4 × l1, then 0.3 × l1.
            qint64 count = m_editShape->numberOfSegments();
            if (count > 2 && shortAt(count - 2, std::min(0.8 * l1, 4 * u))) {
                m_editShape->deleteSegmentAtIndex(count - 2);
                deleted = true;
                count = m_editShape->numberOfSegments();
                if (count > 2 && shortAt(count - 2, 0.4 * l1)) {
                    m_editShape->deleteSegmentAtIndex(count - 2);
                    count = m_editShape->numberOfSegments();
                    if (count > 2 && shortAt(count - 2, 0.3 * l1))
                        m_editShape->deleteSegmentAtIndex(count - 2);
                }
            }
            if (deleted)
                m_editShape->setAutomaticControlPointsForCardinalSegments();
            renderBrushPreview();
            return;
        }
    }
    // Otherwise a new cardinal segment runs from q to the sample. With varying width, weights w0
    // and w are set on its two ends, vertices n and n + 1, and the smoothing count starts again.
    m_editShape->insertContinuousSegment(ZWCurveSegmentMake(ZWCurveList::SegmentCardinal, q, point), n);
    if (m_newShapeVaryStrokeW) {
        ZWStyledVertexInfo info;
        info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
        info.strokeWeight = w0;
        m_editShape->setVertexInfo(info, n);
        info.strokeWeight = w;
        m_editShape->setVertexInfo(info, n + 1);
    }
    m_editShape->setAutomaticControlPointsForCardinalSegments();
    m_brushEditSmoothedCount = 0;
    renderBrushPreview();
}

void VivuLayerUIController_Shapes::renderBrushPreview()
{
    // Draws the stroke so far into the preview bitmap, using the layer transform's translation as
    // the canvas origin and its x and y scale as the drawing transform.
    if (!m_brushEditTempNode || !m_brushEditTempBitmap || !m_editShape)
        return;
    m_brushEditTempNode->setShapes({m_editShape});
    KM4x4Matrix m;
    KMTransform3DGetMatrix(layerTransform(), &m);
    m_brushEditTempNode->setCanvasSize(m_brushEditTempBitmap->size());
    m_brushEditTempNode->setCanvasOrigin(QPointF(-m.m41, -m.m42));
    m_brushEditTempNode->setDrawingTransform(QTransform::fromScale(m.m11, m.m22));
    m_brushEditTempBitmap->willModifyFrameBuffer();
    m_brushEditTempBitmap->clear();
    m_brushEditTempNode->renderInCairoBitmap(*m_brushEditTempBitmap);
    m_brushEditTempBitmap->didModifyFrameBuffer();
}

ZWStyledShapePtr VivuLayerUIController_Shapes::finishBrushEditShape()
{
    // The preview bitmap is wiped first, so no part of the stroke stays on screen.
    if (m_brushEditTempBitmap) {
        m_brushEditTempBitmap->willModifyFrameBuffer();
        m_brushEditTempBitmap->clear();
        m_brushEditTempBitmap->didModifyFrameBuffer();
    }
    ZWStyledShapePtr stroke = m_editShape;
    m_editShape.reset();
    // A press without a sample draws nothing: no empty stroke, no step.
    if (!stroke || stroke->numberOfSegments() == 0) {
        redraw();
        if (m_oscController)
            m_oscController->oscFinishShapeEditingForLayerUIController(*this);
        return nullptr;
    }
    startUIAction();
    _addShapeToModelAndEndUIAction(stroke);
    return stroke;
}

// --- the gradient

void VivuLayerUIController_Shapes::applyGradient(ZWStyledShape& shape, const KMCurveSegment& segment) const
{
    // Solid fill uses only the start colour, white if unset, and ignores the segment. A gradient
    // runs from the start colour (black if unset) to the end colour (white if unset) between the
    // segment's two ends.
    if (m_useSolidFill) {
        shape.setFillStyle(ZWStyledShape::FillColor);
        shape.setFillColor(m_gradientStartColor.isValid() ? m_gradientStartColor : ZWColor::white());
        return;
    }
    const ZWGradientPtr gradient = ZWGradient::gradientWithBeginningColor(
        m_gradientStartColor.isValid() ? m_gradientStartColor : ZWColor::black(),
        m_gradientEndColor.isValid() ? m_gradientEndColor : ZWColor::white());
    const ZWGradientStylePtr style = ZWGradientStyle::gradientStyleWithGradient(gradient);
    style->setOriginPoint(ZWSegmentStart(segment));
    style->setEndPoint(ZWSegmentEnd(segment));
    shape.setFillStyle(ZWStyledShape::FillGradient);
    shape.setFillGradientStyle(style);
}

// Only the layer's first shape receives the fill.
void VivuLayerUIController_Shapes::_setGradientInShapeWithSegment(const KMCurveSegment& segment)
{
    const QList<ZWStyledShapePtr> shapes = shapesArray();
    if (shapes.isEmpty())
        return;
    const ZWStyledShapePtr current = shapes.first();
    const ZWStyledShapePtr filled = copyOf(current);
    applyGradient(*filled, segment);
    replaceShapeAt(0, filled);
    _didModifyShapes();
    // The record is taken at the first change of the press, whatever its distance.
    if (!m_gradientRecorded) {
        m_gradientRecorded = true;
        registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                     {{kShapeIndexKey, 0}, {kShapeKey, shapeVariant(current)}}, QStringLiteral("Set Gradient Fill"));
    }
}

// --- point operations

void VivuLayerUIController_Shapes::_convertPoints(const std::set<qint64>& points, ZWStyledShape& shape, quint64 typeIn,
                                                  quint64 typeOut)
{
    const qint64 n = shape.numberOfSegments();
    // Conversion needs point-level modification, at least one point and at least one segment.
    if (!shape.allowsPointLevelModification() || points.empty() || n == 0)
        return;
    const bool closed = shape.isClosed();
    // Index n stands for the closing segment, which only a closed shape has; on an open shape that
    // side is left alone.
    auto setType = [&](qint64 index, quint64 type) {
        if (index >= n) {
            if (!closed)
                return;
            KMCurveSegment s = shape.closingSegment();
            s.type = type;
            shape.setClosingSegment(s);
        } else {
            KMCurveSegment s = shape.segmentAtIndex(index);
            s.type = type;
            shape.setSegment(s, index);
        }
    };
    // A point's incoming side is segment i - 1 (the closing segment for point 0), and its outgoing
    // side is segment i (the closing segment for point n). Indexes outside 0 to n are skipped.
    for (const qint64 i : points) {
        if (i < 0 || i > n)
            continue;
        setType(i == 0 ? n : i - 1, typeIn);
        setType(i, typeOut);
    }
    shape.setAutomaticControlPointsForCardinalSegments();
}

void VivuLayerUIController_Shapes::_subdividePoints(const std::set<qint64>& points, ZWStyledShape& shape)
{
    if (!shape.allowsPointLevelModification() || points.empty() || shape.numberOfSegments() == 0)
        return;
    // done keeps a point from being cut twice.
    std::set<qint64> done;
    for (const qint64 i : points) {
        const qint64 n = shape.numberOfSegments();
        // An index above n counts as point 0.
        const qint64 k = i <= n ? i : 0;
        const qint64 prev = i == 0 ? n - 1 : i - 1;
        if (done.count(k) || (k >= n && !shape.isClosed()))
            continue;
        // Point 0 of an open shape would need the closing segment it does not have.
        if (k == 0 && !shape.isClosed())
            continue;
        const KMCurveSegment s = k >= n ? shape.closingSegment() : shape.segmentAtIndex(k);
        // A point after the first is replaced by two points: one three quarters along the incoming
        // segment, made by splitting it at 0.75, and one a quarter along the outgoing segment. The
        // split's second half and the outgoing segment are joined at that second point, so the
        // corner is cut and the count grows by one.
        if (k > 0) {
            const QPointF p = ZWCurveList::pointOnSegment(s, 0.25);
            shape.subdivideSegmentAtIndex(prev, 0.75);
            KMCurveSegment a = shape.segmentAtIndex(prev + 1);
            ZWSetSegmentEnd(a, p);
            shape.setSegment(a, prev + 1);
            if (prev + 2 < shape.numberOfSegments()) {
                KMCurveSegment c = shape.segmentAtIndex(prev + 2);
                ZWSetSegmentStart(c, p);
                shape.setSegment(c, prev + 2);
            }
        } else {
            // For point 0 of a closed shape, the closing side is rebuilt between the last end and
            // the first start. Point 0 moves three quarters along it, and a new point goes a
            // quarter along segment 0, which is split in half to hold both.
            KMCurveSegment t = shape.closingSegment();
            ZWSetSegmentEnd(t, ZWSegmentStart(shape.segmentAtIndex(0)));
            ZWSetSegmentStart(t, ZWSegmentEnd(shape.segmentAtIndex(n - 1)));
            const QPointF q = ZWCurveList::pointOnSegment(t, 0.75);
            const QPointF r = ZWCurveList::pointOnSegment(s, 0.25);
            shape.subdivideSegmentAtIndex(0, 0.5);
            KMCurveSegment first = shape.segmentAtIndex(0);
            ZWSetSegmentStart(first, q);
            ZWSetSegmentEnd(first, r);
            shape.setSegment(first, 0);
            KMCurveSegment second = shape.segmentAtIndex(1);
            ZWSetSegmentStart(second, r);
            shape.setSegment(second, 1);
        }
        done.insert(k);
    }
    shape.setAutomaticControlPointsForCardinalSegments();
}

void VivuLayerUIController_Shapes::_deletePointAtIndex(qint64 index, ZWStyledShape& shape)
{
    const qint64 n = shape.numberOfSegments();
    // Deletion needs at least three segments, so that two remain, and an index from 0 to n.
    if (!shape.allowsPointLevelModification() || n < 3 || index < 0 || index > n)
        return;
    // The first point goes with segment 0, and the last point goes with the last segment.
    if (index == 0) {
        shape.deleteSegmentAtIndex(0);
    } else if (index == n) {
        shape.deleteSegmentAtIndex(n - 1);
    } else if (index == n - 1) {
        const QPointF end = ZWSegmentEnd(shape.segmentAtIndex(n - 1));
        shape.deleteSegmentAtIndex(n - 1);
        KMCurveSegment last = shape.lastSegment();
        ZWSetSegmentEnd(last, end);
        shape.setSegment(last, shape.numberOfSegments() - 1);
    } else {
        shape.deleteSegmentAtIndex(index);
        // The segment that now leaves the point before starts where it ended.
        KMCurveSegment next = shape.segmentAtIndex(index);
        KMCurveSegment before = shape.segmentAtIndex(index - 1);
        ZWSetSegmentEnd(before, ZWSegmentStart(next));
        shape.setSegment(before, index - 1);
    }
    shape.setAutomaticControlPointsForCardinalSegments();
}

void VivuLayerUIController_Shapes::convertSelectedPointsAction(QObject* sender)
{
    // From the tool bar, the sender's selected segment chooses the types; any other sender gives
    // -1, and the first selected point decides.
    const auto* segmented = qobject_cast<ZWSegmentedControl*>(sender);
    convertSelectedPointsWithSegment(segmented ? segmented->selectedSegment() : -1);
}

void VivuLayerUIController_Shapes::convertSelectedPointsWithSegment(int segment)
{
    if (m_selShape == kVivuShapeNotFound) {
        ZWLog(QStringLiteral("** %s: no shape selection"), ZW_METHOD_NAME);
        return;
    }
    // The UI action starts before the selection is checked and ends in either case.
    startUIAction();
    if (hasValidSelection()) {
        const ZWStyledShapePtr s = shapesArray().at(m_selShape);
        const ZWStyledShapePtr changed = copyOf(s);
        quint64 in = ZWCurveList::SegmentStraight, out = ZWCurveList::SegmentStraight;
        // Segment 0 makes both sides straight, 1 makes both smooth, 2 makes only the incoming side
        // smooth, 3 only the outgoing side.
        if (segment >= 0) {
            in = (segment == 1 || segment == 2) ? ZWCurveList::SegmentCardinal : ZWCurveList::SegmentStraight;
            out = (segment == 1 || segment == 3) ? ZWCurveList::SegmentCardinal : ZWCurveList::SegmentStraight;
        } else if (!m_selPoints.empty()) {
            // With no segment chosen, the lowest selected point's outgoing segment (the closing
            // one for point n of a closed shape) decides: not cardinal makes both sides cardinal,
            // and cardinal makes both straight. Point n of an open shape becomes straight.
            const qint64 i = *m_selPoints.begin(), n = s->numberOfSegments();
            const bool exists = i < n || (s->isClosed() && n > 0);
            const quint64 type = !exists ? quint64(ZWCurveList::SegmentCardinal)
                                 : i < n ? quint64(s->segmentAtIndex(i).type)
                                         : quint64(s->closingSegment().type);
            in = out = (exists && type != ZWCurveList::SegmentCardinal) ? ZWCurveList::SegmentCardinal
                                                                        : ZWCurveList::SegmentStraight;
        }
        _convertPoints(m_selPoints, *changed, in, out);
        replaceShapeAt(m_selShape, changed);
        _didModifyShapes();
        registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                     {{kShapeIndexKey, m_selShape}, {kShapeKey, shapeVariant(s)}}, QStringLiteral("Convert Shape Points"));
    }
    endUIAction();
    redraw();
}

void VivuLayerUIController_Shapes::subdivideSelectedPointsAction(QObject*)
{
    if (m_selShape == kVivuShapeNotFound) {
        ZWLog(QStringLiteral("** %s: no shape selection"), ZW_METHOD_NAME);
        return;
    }
    if (m_selPoints.empty()) {
        ZWLog(QStringLiteral("** %s: no point selection"), ZW_METHOD_NAME);
        return;
    }
    if (!hasValidSelection())
        return;
    const ZWStyledShapePtr s = shapesArray().at(m_selShape);
    // Only the lowest selected point is cut, and the selection then moves to f + 1, the second of
    // the two new points.
    const qint64 f = *m_selPoints.begin();
    const ZWStyledShapePtr changed = copyOf(s);
    _subdividePoints({f}, *changed);
    // A cut that could not be made changes nothing and registers nothing.
    if (changed->numberOfSegments() == s->numberOfSegments())
        return;
    startUIAction();
    const std::set<qint64> before = m_selPoints;
    replaceShapeAt(m_selShape, changed);
    m_selPoints = {f + 1};
    _didModifyShapes();
    QVariantList points;
    for (const qint64 p : before)
        points.append(p);
    // The record also keeps the selection from before the cut, for undo to restore.
    registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                 {{kShapeIndexKey, m_selShape}, {kShapeKey, shapeVariant(s)}, {kSelectedPointsKey, points}},
                 QStringLiteral("Subdivide Shape Points"));
    endUIAction();
    redraw();
}

void VivuLayerUIController_Shapes::deleteSelectedPointsAction(QObject*)
{
    if (!hasValidSelection() || m_selPoints.empty())
        return;
    startUIAction();
    const ZWStyledShapePtr s = shapesArray().at(m_selShape);
    const ZWStyledShapePtr changed = copyOf(s);
    // Only the lowest selected point is deleted.
    _deletePointAtIndex(*m_selPoints.begin(), *changed);
    replaceShapeAt(m_selShape, changed);
    _didModifyShapes();
    registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                 {{kShapeIndexKey, m_selShape}, {kShapeKey, shapeVariant(s)}}, QStringLiteral("Delete Shape Point"));
    endUIAction();
}

void VivuLayerUIController_Shapes::selectAllPointsAction(QObject*)
{
    // Adds every handle from 0 to n of the selected shape to the selection and switches to the
    // point tool.
    if (!hasValidSelection())
        return;
    const qint64 n = shapesArray().at(m_selShape)->numberOfSegments();
    for (qint64 i = 0; i <= n; ++i)
        m_selPoints.insert(i);
    m_selTool = kVivuShapeToolSelectPoints;
    redraw();
}

bool VivuLayerUIController_Shapes::interpretRightClickAtImagePosition(QPointF position, const ZWEvent*,
                                                                      VivuCanvasOSCHost& controller)
{
    // The menu is offered only with the point tool and a selected shape; otherwise false lets the
    // caller handle the right-click.
    if (m_selTool != kVivuShapeToolSelectPoints || !hasValidSelection())
        return false;
    m_oscController = &controller;
    m_oscControllerObject = dynamic_cast<QObject*>(&controller);
    const ZWStyledShapePtr s = shapesArray().at(m_selShape);
    const qint64 h = _indexOfHandleInShape(s.get(), toLayer(position), _pixelSizeForOSC());
    QMenu menu;
    // Each item holds a weak reference, so choosing it after the control is gone does nothing. The
    // action runs with a null sender, so conversion toggles by the first point.
    const std::weak_ptr<ZWObject> weakSelf = weak_from_this();
    auto add = [&](const QString& title, void (VivuLayerUIController_Shapes::*action)(QObject*)) {
        menu.addAction(title, [weakSelf, action] {
            if (auto self = std::dynamic_pointer_cast<VivuLayerUIController_Shapes>(weakSelf.lock()))
                ((*self).*action)(nullptr);
        });
    };
    // On a handle, the menu acts on that handle alone, whatever was selected before. Off the
    // handles, it offers subdivide and convert for the selected points.
    if (h != kVivuShapeNotFound) {
        add(QStringLiteral("Subdivide point"), &VivuLayerUIController_Shapes::subdivideSelectedPointsAction);
        add(QStringLiteral("Delete point"), &VivuLayerUIController_Shapes::deleteSelectedPointsAction);
        add(QStringLiteral("Convert point"), &VivuLayerUIController_Shapes::convertSelectedPointsAction);
        m_selPoints = {h};
    } else if (!m_selPoints.empty()) {
        add(QStringLiteral("Subdivide selected points"), &VivuLayerUIController_Shapes::subdivideSelectedPointsAction);
        add(QStringLiteral("Convert selected points"), &VivuLayerUIController_Shapes::convertSelectedPointsAction);
    }
    // The item texts are kept for lastPointMenuItems. An empty menu is not shown, yet the
    // right-click still counts as handled.
    m_lastPointMenuItems.clear();
    for (const QAction* action : menu.actions())
        m_lastPointMenuItems.append(action->text());
    if (!menu.actions().isEmpty()) {
        controller.oscSetNeedsDisplay(true);
        controller.oscPopUpMenu(&menu, position);
    }
    return true;
}
