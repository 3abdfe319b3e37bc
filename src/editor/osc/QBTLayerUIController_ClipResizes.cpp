// The element control's resizes: grabbing an edge or a corner, each step of the drag (pointer snapping,
// the keyline snap with Alt, Shift on a corner keeping the ratio, the rule and size edits, a box
// element's paddings), the end of the drag, and the boxing resize that sizes a new element while its
// box is drawn.

#include "QBTLayerUIController_Clip.h"

#include "KMTransform3D.h"
#include "QBTButtonClip.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTOSCPositioningHelperView.h"
#include "QBTOSCPositioningHelperWindowController.h"
#include "QBTScreenGuide.h"
#include "QBTTextClipBase.h"
#include "VivuCanvasOSCHost.h"
#include "ZWEvent.h"
#include "ZWUndoManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The pointer within this many image pixels of a target lands on it.
constexpr double kResizeSnapDistance = 8.0;
// No edge resize makes an element smaller than this (points).
constexpr double kMinimumSizeInPoints = 1.0;

// Looks up the screen guide behind a snap target's control, giving null when the control is not a
// canvas editing control or does not stand for a guide; the snap pass below does a keyline snap
// with Alt only when this is non-null.
std::shared_ptr<QBTScreenGuide> guideOfSnapControl(const ZWObjectPtr& control)
{
    const auto osc = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(control);
    return osc ? std::dynamic_pointer_cast<QBTScreenGuide>(osc->representedObject()) : nullptr;
}

// Only text and button elements get the content flag; any other element passes through unchanged
// before the layout that follows each drag step.
void markContentForLayout(QBTClipBaseElement& clip)
{
    if (auto* text = dynamic_cast<QBTTextClipBase*>(&clip))
        text->setContentNeedsUpdateInLayout(true);
    else if (auto* button = dynamic_cast<QBTButtonClip*>(&clip))
        button->setContentNeedsUpdateInLayout(true);
}

} // namespace

// Gives how far along a to b the foot of p lies, in units of b minus a, so callers scale the
// direction by it; a=(0,0), b=(2,0), p=(1,5) gives 2/4 = 0.5, and a zero-length line gives 0.
double QBTLayerUIController_Clip::_projectPointToLine(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    if (length2 == 0)
        return 0;
    return QPointF::dotProduct(p - a, d) / length2;
}

// --- the edge resize

bool QBTLayerUIController_Clip::checkForResizeDragStartAtImagePosition(QPointF position, const ZWEvent* event,
                                                                       VivuCanvasOSCHost& controller)
{
    // Edge bits: 1 left, 2 right, 4 top, 8 bottom; a corner sets two, and zero means no resize
    // drag is in progress, which makes the continue and end handlers return false.
    m_dragEdge = 0;
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    QRectF rects[4];
    if (!clip || !getClipEdgeDragRects(rects, controller))
        return false;
    double x = position.x(), y = position.y(), z = 0;
    // The edge rects are compared with the pointer after it is turned from image into view
    // coordinates.
    KMTransform3DTransformVector(controller.imageToViewKMTransform(), &x, &y, &z);
    const QPointF inView(x, y);
    QString line1;
    // Top, bottom, left, right: a later hit's text replaces an earlier one.
    if (rects[0].contains(inView)) {
        m_dragEdge |= 4;
        line1 = QString::asprintf("Top offset: %.1f pts", 0.0);
    }
    if (rects[1].contains(inView)) {
        m_dragEdge |= 8;
        line1 = clip->priorityRuleForEdge(QBTLayoutEdgeBottom) ? QStringLiteral("Bottom edge offset")
                                                                : QStringLiteral("Content height");
    }
    if (rects[2].contains(inView)) {
        m_dragEdge |= 1;
        line1 = QString::asprintf("Left offset: %.1f pts", 0.0);
    }
    if (rects[3].contains(inView)) {
        m_dragEdge |= 2;
        line1 = clip->priorityRuleForEdge(QBTLayoutEdgeRight) ? QStringLiteral("Right edge offset")
                                                               : QStringLiteral("Content width");
    }
    if (m_dragEdge == 0)
        return false;

    // Per-drag state starts fresh, so the undo record is made on the first real step and not on
    // the click alone.
    m_snapExtraOffset = QPointF();
    m_snapInfo.clear();
    m_didPerformFirstDrag = false;
    m_snapTargetsEdge.clear();
    // Targets are gathered only for the directions the grabbed edges can move; a corner gets both
    // lists in one vector, and the snap pass filters them by direction.
    if (m_dragEdge & 3)
        m_snapTargetsEdge = _collectSnapTargetsForDirectionIsHorizontal(true);
    if (m_dragEdge & 12) {
        const std::vector<SnapTarget> vertical = _collectSnapTargetsForDirectionIsHorizontal(false);
        m_snapTargetsEdge.insert(m_snapTargetsEdge.end(), vertical.begin(), vertical.end());
    }
    // The start rules are stored as left, right, top, bottom; this order is what the undo record
    // built on the first drag step receives.
    _captureOriginalLayoutRules();
    m_dragStartRules[0] = m_origRule_L;
    m_dragStartRules[1] = m_origRule_R;
    m_dragStartRules[2] = m_origRule_T;
    m_dragStartRules[3] = m_origRule_B;
    QBTOSCPositioningHelperWindowController& floater = _setupPositioningFloaterWithEvent(event);
    floater.oscPositioningView()->setDisplayedOffsetLine1String(line1, QString());
    floater.orderFront();
    // Cursor updates stay off for the whole drag and are turned back on in the drag-end handler.
    controller.oscSetCursorUpdatesDisabled(true);
    return true;
}

bool QBTLayerUIController_Clip::checkForResizeDragContinuesAtImagePosition(QPointF position, const ZWEvent*,
                                                                           VivuCanvasOSCHost& controller)
{
    if (m_dragEdge == 0)
        return false;
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    QBTFragment* screen = fragment();
    // Without an element or a screen the event is still consumed, but nothing is resized.
    if (!clip || !screen)
        return true;
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    // Pixels per point falls back to 1 when it has not been set, so the divisions below never
    // divide by zero.
    const double ppp = m_pxPerPt > 0 ? m_pxPerPt : 1.0;
    const QPointF start = controller.oscDragStartPointInImage();
    QPointF pos = position;
    QPointF delta = pos - start;

    // Sizes start from the values captured at grab time, not the live ones, so each step is the
    // start size plus the whole pointer delta, not an accumulation; an override that has a size
    // for the format in editing is used instead and written back.
    QSizeF size = m_origContentSize;
    bool sizeToOverride = false;
    if (m_origContentSizeOverride) {
        QSizeF overridden;
        if (m_origContentSizeOverride->getSize(&overridden, format)) {
            size = overridden;
            sizeToOverride = true;
        }
    }
    // With automatic overrides on, a resize on a format other than the default one goes to the
    // override table and not to the base size.
    if (m_autocreateLayoutOverrides && format != screen->defaultScreenFormat())
        sizeToOverride = true;
    double w = size.width(), h = size.height();

    const bool horizontal = m_dragEdge & 3;
    const bool vertical = m_dragEdge & 12;
    const bool alt = controller.oscIsAltPressed();
    const bool shift = controller.oscIsShiftPressed();

    // Snapping compares the pointer, not the edge, with each target of the pass's own direction; the
    // first one within reach ends the pass.
    bool keylineX = false, keylineY = false;
    // p and d are references into pos and delta along one axis, so a snap moves both the pointer
    // and the delta the resize uses; Alt without a guide within reach disables snapping for that
    // axis.
    const auto snapPass = [&](bool alongX, quint64 edge, bool* keyline) -> bool {
        double& p = alongX ? pos.rx() : pos.ry();
        double& d = alongX ? delta.rx() : delta.ry();
        const double s = alongX ? start.x() : start.y();
        for (const SnapTarget& target : m_snapTargetsEdge) {
            if (target.horizontal != alongX)
                continue;
            double at = 0;
            if (!snapTargetPosition(target, alongX, controller, &at, edge))
                continue;
            if (std::fabs(p - at) >= kResizeSnapDistance)
                continue;
            const std::shared_ptr<QBTScreenGuide> guide = guideOfSnapControl(target.guideControl);
            if (alt && guide) {
                *keyline = keylineSnap(edge, guide, d);
                return *keyline;
            }
            if (alt)
                return false;
            // With start.x 100, pointer at 203 and a target at 207, the distance 4 is under 8, so
            // delta becomes 107 and the pointer 207.
            d = at - s;
            p = at;
            return true;
        }
        return false;
    };
    // The dragged edge is passed to the snap lookup: the left bit picks the left edge, otherwise
    // the right one; an axis not being dragged is never snapped.
    const bool snappedX = horizontal && snapPass(true, (m_dragEdge & 1) ? QBTLayoutEdgeLeft : QBTLayoutEdgeRight, &keylineX);
    const bool snappedY = vertical && snapPass(false, (m_dragEdge & 4) ? QBTLayoutEdgeTop : QBTLayoutEdgeBottom, &keylineY);

    if (shift && horizontal && vertical) {
        // The signs point the diagonal outward from the grabbed corner, positive for right or
        // bottom and negative for left or top, in image pixels.
        const double W = size.width() * ppp * ((m_dragEdge & 2) ? 1 : -1);
        const double H = size.height() * ppp * ((m_dragEdge & 8) ? 1 : -1);
        // Without a width or a height there is no ratio to keep: the corner follows the pointer.
        if (W != 0 && H != 0) {
            const double ratio = W / H;
            if (snappedX) {
                pos.setY(start.y() + (pos.x() - start.x()) / ratio);
            } else if (snappedY) {
                pos.setX(start.x() + (pos.y() - start.y()) * ratio);
            } else {
                const QPointF diagonal(W, H);
                // For a 100x50 pt element at 2 px/pt dragged by the bottom-right corner the
                // diagonal is (200,100); a pointer delta of (30,40) projects to (6000+4000)/50000
                // = 0.2, so the corner moves by (40,20); a snapped axis instead drives the other
                // one through the ratio.
                pos = start + _projectPointToLine(pos, start, start + diagonal) * diagonal;
            }
            delta = pos - start;
        }
    }

    QString line1, line2;
    bool handledX = false, handledY = false;
    // Box elements take a separate path: only the four single-edge values are handled, so a corner
    // drag on a box changes nothing and ends at the early return below.
    if (auto* box = dynamic_cast<QBTExpandingBoxClip*>(clip.get())) {
        // A box element moves its paddings on single edges only; its content size stays.
        switch (m_dragEdge) {
        case 1:
            // The left and top paddings grow as the pointer moves out, so the delta is subtracted;
            // the offset is moved too, while the right and bottom paddings add the delta without
            // touching an offset.
            box->setLeftPaddingInPoints(m_origBoxPaddings.x() - delta.x() / ppp);
            writeOffset(QBTLayoutEdgeLeft, delta.x(), m_snapExtraOffset.x());
            line1 = QStringLiteral("Box offset + left padding");
            handledX = true;
            break;
        case 4:
            box->setTopPaddingInPoints(m_origBoxPaddings.y() - delta.y() / ppp);
            writeOffset(QBTLayoutEdgeTop, delta.y(), m_snapExtraOffset.y());
            line1 = QStringLiteral("Box offset + top padding");
            handledY = true;
            break;
        case 2:
            box->setRightPaddingInPoints(m_origBoxPaddings.width() + delta.x() / ppp);
            line1 = QStringLiteral("Box right padding");
            handledX = true;
            break;
        case 8:
            box->setBottomPaddingInPoints(m_origBoxPaddings.height() + delta.y() / ppp);
            line1 = QStringLiteral("Box bottom padding");
            handledY = true;
            break;
        default:
            break;
        }
        // Resetting w and h keeps the size comparison below false, so a box's content size is
        // never written here.
        w = size.width();
        h = size.height();
    } else {
        if (horizontal) {
            handledX = true;
            if (!keylineX) {
                const double w0 = size.width();
                // With a left rule the offset follows the pointer, and when there is no right rule
                // the width shrinks by the same amount so the right edge stays still; when both
                // rules exist the width is left to them.
                if (m_dragEdge & 1) {
                    if (m_origRule_L) {
                        if (!m_origRule_R)
                            w = std::max(kMinimumSizeInPoints, w0 - delta.x() / ppp);
                        line1 = QString::asprintf("Left offset: %.1f pts",
                                                  writeOffset(QBTLayoutEdgeLeft, delta.x(), m_snapExtraOffset.x()));
                    } else if (m_origRule_R) {
                        // With only a right rule the right edge stays anchored, so dragging the
                        // left edge out (negative delta) grows the width.
                        w = std::max(kMinimumSizeInPoints, w0 - delta.x() / ppp);
                    } else {
                        w = std::max(kMinimumSizeInPoints, w0 + delta.x() / ppp);
                    }
                } else if (m_origRule_R) {
                    line1 = QString::asprintf("Right offset: %.1f pts",
                                              writeOffset(QBTLayoutEdgeRight, delta.x(), m_snapExtraOffset.x()));
                } else {
                    w = std::max(kMinimumSizeInPoints, w0 + delta.x() / ppp);
                }
            }
        }
        if (vertical) {
            handledY = true;
            if (!keylineY) {
                const double h0 = size.height();
                if (m_dragEdge & 4) {
                    if (m_origRule_T) {
                        if (!m_origRule_B)
                            h = std::max(kMinimumSizeInPoints, h0 - delta.y() / ppp);
                        line1 = QString::asprintf("Top offset: %.1f pts",
                                                  writeOffset(QBTLayoutEdgeTop, delta.y(), m_snapExtraOffset.y()));
                    } else {
                        // Without a top rule the top drag changes only the height, growing as the
                        // pointer moves up.
                        h = std::max(kMinimumSizeInPoints, h0 - delta.y() / ppp);
                    }
                } else if (m_origRule_B) {
                    line1 = QString::asprintf("Bottom offset: %.1f pts",
                                              writeOffset(QBTLayoutEdgeBottom, delta.y(), m_snapExtraOffset.y()));
                } else {
                    h = std::max(kMinimumSizeInPoints, h0 + delta.y() / ppp);
                }
            }
        }
    }
    // Reached only for a box element grabbed by a corner, since every other case sets at least one
    // of these.
    if (!handledX && !handledY)
        return true;

    // Snap text, when present, takes the first floater line and the edit's own text moves down to
    // the second.
    if (!m_snapInfo.isEmpty()) {
        line2 = line2.isEmpty() ? line1 : QStringLiteral("%1, %2").arg(line1, line2);
        line1 = m_snapInfo;
    }
    // Writes happen only when the size really changed, so a pure offset drag leaves both the base
    // size and any override table untouched.
    if (w != size.width() || h != size.height()) {
        if (sizeToOverride) {
            QBTScreenFormatPropertyOverridePtr table = clip->contentSizeInPointsOverride();
            if (!table) {
                table = std::make_shared<QBTScreenFormatPropertyOverride>();
                clip->setContentSizeInPointsOverride(table);
            }
            table->setSize(QSizeF(w, h), format);
        } else {
            clip->setContentSizeInPoints(QSizeF(w, h));
        }
        // The size text fills the first line if nothing else did, otherwise the second, replacing
        // whatever was there.
        const QString sizeText = handledX && handledY ? QString::asprintf("Size: %.1f x %.1f pts", w, h)
                                 : handledX           ? QString::asprintf("Width: %.1f pts", w)
                                                      : QString::asprintf("Height: %.1f pts", h);
        (line1.isEmpty() ? line1 : line2) = sizeText;
    }

    // The undo action and live-resize state start on the first step that reaches here, paired with
    // endUIAction in the drag-end handler, which runs it only when this flag is set.
    if (!m_didPerformFirstDrag) {
        QBTDocument* document = controller.oscActiveDocument();
        ZWUndoManager* manager = document ? document->undoManager() : nullptr;
        setUndoManager(manager);
        startUIAction();
        m_didPerformFirstDrag = true;
        setInLiveResize(true);
        if (manager) {
            // The record holds the grab-time rules, size, a copy of the old override or null, and
            // for boxes the paddings, so one undo reverts the whole drag.
            QVariantMap record = layoutUndoRecord(controller, m_dragStartRules);
            record.insert(QStringLiteral("contentSize"), m_origContentSize);
            record.insert(QStringLiteral("contentSizeOverride"),
                          ZWVariant(m_origContentSizeOverride ? m_origContentSizeOverride->copyObject() : ZWObjectPtr()));
            if (dynamic_cast<QBTExpandingBoxClip*>(clip.get()))
                record.insert(QStringLiteral("boxPaddings"), m_origBoxPaddings);
            registerLayoutUndo(manager, record);
            manager->setActionName(QStringLiteral("Element Resize"));
        }
    }
    // Text and button content is flagged before the layout so it is redone at the new size.
    markContentForLayout(*clip);
    _performClipLayoutAndNotify(&controller);

    QBTOSCPositioningHelperWindowController& floater = QBTOSCPositioningHelperWindowController::sharedController();
    floater.oscPositioningView()->setDisplayedOffsetLine1String(line1, line2);
    // The image-space delta is turned into a view distance and divided by the backing scale,
    // falling back to 1, so the floater moves with the pointer.
    double dx = delta.x(), dy = delta.y(), dz = 0;
    KMTransform3DTransformDistance(controller.imageToViewKMTransform(), &dx, &dy, &dz);
    const double s = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    floater.followDragOffset(QPointF(dx / s, dy / s));
    return true;
}

bool QBTLayerUIController_Clip::checkForResizeDragEndAtImagePosition(QPointF, const ZWEvent*,
                                                                     VivuCanvasOSCHost& controller)
{
    // Live resize is cleared even when no edge drag was started.
    setInLiveResize(false);
    if (m_dragEdge == 0)
        return false;
    controller.oscSetNeedsDisplay(true);
    controller.oscSetCursorUpdatesDisabled(false);
    if (m_didPerformFirstDrag) {
        const std::shared_ptr<QBTClipBaseElement> clip = element();
        // Elements that ask for it get one more layout once the drag is over, outside live resize.
        if (clip && clip->wantsLayoutAfterResize()) {
            clip->setNeedsLayout(true);
            _performClipLayoutAndNotify(&controller);
        }
        endUIAction();
        m_didPerformFirstDrag = false;
    }
    QBTOSCPositioningHelperWindowController::sharedController().orderOut();
    return true;
}

// --- the boxing resize

void QBTLayerUIController_Clip::beginBoxingResizeDragAtImagePosition(QPointF, const ZWEvent*,
                                                                     VivuCanvasOSCHost& controller)
{
    // The boxing drag reads pixels per point from the screen in editing; without a document or
    // screen the earlier value stays.
    QBTDocument* document = controller.oscActiveDocument();
    if (QBTFragment* screen = document ? document->fragmentInEditing() : nullptr)
        m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing());
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    // The intrinsic size is taken once at the start, giving the direction Shift keeps during the
    // drag; no element gives an empty size.
    m_intrinsicContentSize = clip ? clip->intrinsicContentRect().size() : QSizeF();
}

void QBTLayerUIController_Clip::continueBoxingResizeDragAtImagePosition(QPointF position, const ZWEvent* event,
                                                                        VivuCanvasOSCHost& controller)
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    if (!clip)
        return;
    const double ppp = m_pxPerPt > 0 ? m_pxPerPt : 1.0;
    const QPointF start = controller.oscDragStartPointInImage();
    QPointF extent = position - start;
    // With Shift the extent is projected onto the intrinsic size, so the box keeps that ratio; an
    // intrinsic size of zero length projects to 0, giving a zero-size box.
    if (event && (event->modifierFlags() & kZWEventModifierFlagShift)) {
        const QPointF intrinsic(m_intrinsicContentSize.width(), m_intrinsicContentSize.height());
        extent = _projectPointToLine(position, start, start + intrinsic) * intrinsic;
    }
    // A box drawn up or to the left starts at the pointer's side, so its size stays positive.
    const auto placeEdge = [&](quint64 edge, double from) {
        if (const QBTLayoutRulePtr rule = clip->priorityRuleForEdge(edge))
            rule->setPointOffsetFromConstrainer(from / ppp);
    };
    // From start (300,200) to pointer (260,250) the extent is (-40,50): the left edge is placed at
    // 260, the top at 200, and the size is 40 by 50 pixels over ppp; edges without a priority rule
    // get no offset.
    placeEdge(QBTLayoutEdgeLeft, std::min(start.x(), start.x() + extent.x()));
    placeEdge(QBTLayoutEdgeTop, std::min(start.y(), start.y() + extent.y()));
    // The size is not clamped here, so a drag that returns to its start gives a zero size.
    clip->setContentSizeInPoints(QSizeF(std::fabs(extent.x()) / ppp, std::fabs(extent.y()) / ppp));
    setInLiveResize(true);
    _performClipLayoutAndNotify(&controller);
    controller.oscSetNeedsDisplay(true);
}

void QBTLayerUIController_Clip::endBoxingResizeDrag(const ZWEvent*)
{
    // The closing layout runs without a host controller, unlike the edge resize, which passes one.
    setInLiveResize(false);
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    if (clip && clip->wantsLayoutAfterResize()) {
        clip->setNeedsLayout(true);
        _performClipLayoutAndNotify(nullptr);
    }
}
