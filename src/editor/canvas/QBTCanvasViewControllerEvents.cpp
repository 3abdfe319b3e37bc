// What the canvas does with the canvas view's input: the press offered in a fixed order to the picking
// and boxing sessions, the pan, the zoom tool, the screen guides, the screen resize control and the
// selected layers' controls; the drags and the release that follow it; the wheel, pinch and trackpad;
// the keys (space-bar pan, arrow nudges, zoom keys, tool letters) and the cursor.

#include "QBTCanvasViewController.h"

#include "KMTransform3D.h"
#include "QBTApplication.h"
#include "QBTCanvasControlCall.h"
#include "QBTCanvasHelpPopupWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTClipBaseElement.h"
#include "QBTClipLayoutBatch.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTLayoutRule.h"
#include "QBTPickingSessionDelegate.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenGuide.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "ZWEvent.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWNotificationQueue.h"
#include "ZWPopUpWindow.h"
#include "ZWPrompter.h"
#include "ZWSystemInfo.h"
#include "ZWTrackingArea.h"
#include "ZWUIKeys.h"
#include "ZWUndoManager.h"

#include <QCoreApplication>
#include <algorithm>
#include <QCursor>
#include <QPointer>
#include <cmath>

namespace {

// Tool names compared with oscActiveToolName() when choosing what a press, a release and the
// cursor do; any other tool name falls through to the creation steps and the crosshair cursor.
const QString kSelectTool = QStringLiteral("select");
const QString kPanTool = QStringLiteral("pan");
const QString kZoomTool = QStringLiteral("zoom");
// A press must move this far (view pixels) before its first drag counts.
constexpr double kDragThresholdViewPixels = 3.0;
// Trackpad moves are dropped while redraws take longer than this (seconds).
constexpr double kSlowGestureRenderT = 0.004;
// Height passed along with the boxing session's help text to the help popup.
constexpr double kBoxingHelpHeight = 30.0;

// The log lines of a control that failed.
const QString kControlFailed = QStringLiteral("** %s: exception in layeruictrl %@: %@");
// Log line used for the screen resize control, which has no layer to name.
const QString kResizeControlFailed = QStringLiteral("** %s: exception in %@: %@");
const QString kBoxingControlFailed = QStringLiteral("** %s: boxingsession: exception in layeruictrl %@: %@");

// The pinch's wanted zoom factor, caught by the whole factors 1 to 4 within their bands.
double snappedPinchFactor(double factor)
{
    // One snap band: a factor strictly between low and high becomes factor.
    struct Band {
        double low, high, factor;
    };
    // The bands are open and asymmetric around each whole factor. For example, 2.03 snaps to 2.0,
    // 2.05 stays 2.05, and 0.99 snaps to 1.0.
    static constexpr Band kBands[] = {{0.98, 1.03, 1.0}, {1.96, 2.05, 2.0}, {2.95, 3.06, 3.0}, {3.94, 4.07, 4.0}};
    for (const Band& band : kBands) {
        if (factor > band.low && factor < band.high)
            return band.factor;
    }
    // A factor outside every band, such as 1.5, passes through unchanged.
    return factor;
}

// The picture cursor of a magnifier image, half its size, its hot spot at the top left.
ZWCursor halfSizeCursorFromImage(const QString& name)
{
    // A missing image gives the plain arrow rather than an empty cursor.
    const QImage image = ZWImageNamed(name);
    if (image.isNull())
        return ZWCursor::arrowCursor();
    // Both sides are halved, so a 32×32 image becomes a 16×16 cursor. The hot spot at (0, 0) is
    // the image's top-left corner.
    return ZWCursor(image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), QPointF(0, 0));
}

// Gives nullptr for a null guide and for a guide whose editing controller is not a
// VivuCanvasEditingOSC, so callers need only one null test.
std::shared_ptr<VivuCanvasEditingOSC> guideControlOf(const QBTScreenGuidePtr& guide)
{
    return guide ? std::dynamic_pointer_cast<VivuCanvasEditingOSC>(guide->canvasEditingUIController()) : nullptr;
}

} // namespace

ZWCursor QBTCanvasViewController::zoomInCursor()
{
    // The cursor is built once, on the first call, and every later call returns that same cursor.
    static const ZWCursor cursor = halfSizeCursorFromImage(QStringLiteral("cursor_zoom_in"));
    return cursor;
}

ZWCursor QBTCanvasViewController::zoomOutCursor()
{
    static const ZWCursor cursor = halfSizeCursorFromImage(QStringLiteral("cursor_zoom_out"));
    return cursor;
}

// When m_gestureClock is set it supplies the time. Otherwise the reference clock does. Both the
// gesture-drop test and the redraw timing read this same clock, so their values are comparable.
double QBTCanvasViewController::currentGestureTime() const
{
    return m_gestureClock ? m_gestureClock() : ZWReferenceTimeGetCurrent();
}

// Each flag records that this controller pushed that cursor, so each one is popped at most once.
// The closed hand is always popped. The open hand, pushed by the space bar, is kept when
// keepOpenHand is true, for example at a release while space is still held.
void QBTCanvasViewController::popDragCursors(bool keepOpenHand)
{
    if (m_didPushCursorForDrag_closed) {
        m_vendrilView->cursorStack().pop();
        m_didPushCursorForDrag_closed = false;
    }
    if (!keepOpenHand && m_didPushCursorForDrag_open) {
        m_vendrilView->cursorStack().pop();
        m_didPushCursorForDrag_open = false;
    }
}

// --- the press

void QBTCanvasViewController::_startAutoselectAtMouseDownIfRequested()
{
    // Only the select tool with autoselect turned on asks for this. The release reads the flag
    // after handleMouseDown has cleared it and this call has possibly set it again.
    if (oscActiveToolName() == kSelectTool && m_autoselectLayers)
        m_doAutoselectAtMouseUp = true;
}

// Each press passes through these steps in order, and the first one that applies takes it: the
// checks, the picking session, the pan (space bar or pan tool), the boxing session, the zoom tool,
// the screen guides, the screen resize control, the selected layers' controls, and finally the
// creation or rubberband steps for the active tool. The drags and the release then go to whichever
// step took the press.
bool QBTCanvasViewController::handleMouseDown(const ZWEvent& event, ZWOpenGLVendrilView* view)
{
    // Until the press passes the first checks its drags and release do nothing.
    m_pressIgnored = true;
    // With no fragment, m_pressIgnored stays true, so the drags and release of this press also
    // return false.
    if (!m_fragment)
        return false;
    // The click that closed the inline text editor.
    if (event.eventNumber() == m_inlineEditorDismissEventNum)
        return false;
    // A control-click is handled as a right press. m_pressIgnored stays true, so its drags and
    // release are ignored.
    if (event.modifierFlags() & kZWEventModifierFlagControl)
        return handleRightMouseDown(event, view);
    // Before the first render view pixels cannot become image pixels: nothing could be hit right.
    if (!m_latestViewToImageTransform) {
        ZWLog(QStringLiteral("*** %s: transform missing (view has not been refreshed?)"), ZW_METHOD_NAME);
        return false;
    }
    // This is the only place that clears the flag; every earlier return leaves the whole press
    // ignored.
    m_pressIgnored = false;
    if (m_delegate)
        m_delegate->actionDidStartInCanvasViewController(this);

    const QPointF viewPoint = _convertCanvasPointFromEvent(event);
    // A picking session takes every press ahead of all tools. The delegate gets the point in image
    // pixels. m_inDrag is not set, so only the drags and the release are forwarded.
    if (m_pickingSessionDelegate) {
        // The drags' threshold is measured from this press.
        m_clickStartPoint = viewPoint;
        m_pickingSessionDelegate->pickingSessionControllerPickedPointInImage(
            this, _convertCanvasPointForOSCFromEvent(event), m_selectedLayers);
        return true;
    }

    const QString tool = oscActiveToolName();
    // The drag state is reset for the new press before any handler can set it.
    m_inDrag = true;
    m_clickStartPoint = viewPoint;
    m_doAutoselectAtMouseUp = false;
    setRubberbandSelection(false, QRectF());

    // Holding space overrides every tool. The pan at the press is stored so each drag offsets from
    // it and does not accumulate. The closed hand is pushed only once even if a press repeats
    // without a release.
    if (m_spacebarIsPressed || tool == kPanTool) {
        m_isInPanDrag = true;
        m_panDragStartX = m_panX;
        m_panDragStartY = m_panY;
        if (!m_didPushCursorForDrag_closed) {
            m_vendrilView->cursorStack().push(ZWCursor::closedHandCursor());
            m_didPushCursorForDrag_closed = true;
        }
        return true;
    }

    const QPointF imagePos = _convertCanvasPointForOSCFromEvent(event);

    // The boxing session anchors the element's left and top rules at the press, converted from
    // image pixels to points. For example, with ppp 2 and imagePos (200, 100), the offsets become
    // (100, 50).
    if (m_boxingSessionClip) {
        QBTClipBaseElement& element = *m_boxingSessionClip;
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(m_fragment->screenFormatInEditing());
        if (const QBTLayoutRulePtr left = element.priorityRuleForEdge(QBTLayoutEdgeLeft))
            left->setPointOffsetFromConstrainer(imagePos.x() / ppp);
        if (const QBTLayoutRulePtr top = element.priorityRuleForEdge(QBTLayoutEdgeTop))
            top->setPointOffsetFromConstrainer(imagePos.y() / ppp);
        // The 1×1 point size means "no box yet". _endBoxingSession removes the element if it is
        // still no bigger than that.
        element.setContentSizeInPoints(QSizeF(1.0, 1.0));
        _performClipLayoutAndNotifyOfClips(QVariantList{ZWVariant(m_boxingSessionClip->sharedAs<ZWObject>())});
        const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(m_boxingSessionClip);
        // Only a boxing-resize control gets the begin call. Any other control leaves the element
        // as just placed.
        if (auto* boxing = dynamic_cast<VivuOSCBoxingResize*>(control.get())) {
            QBTCanvasControlCall(ZW_METHOD_NAME, kControlFailed, control,
                                 [&] { boxing->beginBoxingResizeDragAtImagePosition(imagePos, &event, *this); });
        }
        return true;
    }

    // The zoom tool takes the press before any guide or layer control can see it.
    if (tool == kZoomTool) {
        _zoomMouseEvent(event);
        return true;
    }

    // The screen guides first (each deselected as the walk passes), then the screen resize control.
    bool guideOrResizeTook = false;
    // Every guide control is deselected as the walk passes, including those after the one that
    // took the click, so at most one guide ends up selected. The first guide whose control accepts
    // the click wins, and later guides are not asked.
    for (const QBTScreenGuidePtr& guide : m_fragment->screenGuidesIncludingMaster()) {
        const std::shared_ptr<VivuCanvasEditingOSC> control = guideControlOf(guide);
        if (!control)
            continue;
        control->setSelected(false);
        if (guideOrResizeTook || !QBTCanvasControlCall(ZW_METHOD_NAME, kControlFailed, control, [&] {
                return control->interpretClickAtImagePosition(imagePos, tool, &event, *this);
            }))
            continue;
        guideOrResizeTook = true;
        // The selection becomes exactly this guide. Its control is remembered so the drags and the
        // release go to it.
        m_selectedScreenGuides = {ZWVariant(guide)};
        m_oscActiveScreenGuide = control;
        // A screen-settings control also needs the fragment and the override setting before it
        // handles the drags.
        if (auto* settings = dynamic_cast<VivuOSCScreenSettings*>(control.get())) {
            settings->setFragment(m_fragment);
            settings->setAutocreateLayoutOverrides(m_autocreateDeviceOverrides);
        }
        // Observers learn that the fragment and this guide are now the project-level selection.
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_doc),
            {{QStringLiteral("selectedProjectNodes"), QVariantList{ZWVariant(m_fragment->sharedAs<ZWObject>())}},
             {QStringLiteral("selectedScreenGuides"), m_selectedScreenGuides}});
    }
    // The resize control is asked only when no guide took the click.
    if (!guideOrResizeTook && m_fragmentResizeOSC
        && QBTCanvasControlCall(ZW_METHOD_NAME, kResizeControlFailed, m_fragmentResizeOSC, [&] {
               return m_fragmentResizeOSC->interpretClickAtImagePosition(imagePos, tool, &event, *this);
           })) {
        guideOrResizeTook = true;
        m_oscActiveResize = m_fragmentResizeOSC;
    }
    if (guideOrResizeTook) {
        m_vendrilView->setNeedsDisplay(true);
        return true;
    }

    _startAutoselectAtMouseDownIfRequested();
    // m_oscEvent points at the caller's event only while the layer controls run. It is cleared
    // before returning because the reference does not outlive this call.
    m_oscEvent = &event;
    // With no selection, no layer control is asked.
    bool taken = !m_selectedLayers.isEmpty() && _handleMouseDownInSelectedLayers(event, imagePos, false);
    // A double click that no control took, made while a clip has focus, leaves that focus.
    if (!taken && m_clipInFocus && event.clickCount() == 2 && m_doc) {
        m_doc->setClipInFocus(nullptr);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_doc));
        taken = true;
    }
    static const QStringList kDrawingTools = {kVivuToolID_DrawShape, kVivuToolID_DrawRect, kVivuToolID_DrawOval,
                                              kVivuToolID_DrawLine, kVivuToolID_DrawBrushStroke};
    // The draw-tool flag is set for every press that gets this far, even when a control took it.
    // The release clears it.
    m_isInDrawToolDrag = kDrawingTools.contains(tool);
    if (taken) {
        m_vendrilView->setNeedsDisplay(true);
    } else {
        // No control took the press, so the active tool decides what is created.
        std::shared_ptr<VivuLayer> created;
        if (m_isInDrawToolDrag) {
            created = _promptForShapeLayerCreation();
        } else if (tool.startsWith(QStringLiteral("text"))) {
            // Inside a focused clip a text tool adds a text layer. Otherwise it creates a text
            // element, fixed when the tool is the fixed-text tool.
            created = m_clipInFocus ? _createTextLayerWithEvent(event)
                                    : _createTextElementWithEvent(event, tool == kVivuToolID_CreateOrEditText_Fixed);
        } else if (tool == kVivuToolID_GradientFill) {
            showGradientToolAlert();
        } else if (m_doAutoselectAtMouseUp) {
            // A press on nothing, with autoselect requested, starts a rubberband that the drags
            // draw.
            m_inRubberband = true;
        }
        // A newly created layer is selected, and the same press is replayed into the selected
        // layers' controls with the final argument true.
        if (created) {
            _notifyOfSelection({created});
            _handleMouseDownInSelectedLayers(event, imagePos, true);
        }
    }
    m_oscEvent = nullptr;
    // The next drag must pass the threshold again.
    m_didDrag = false;
    return true;
}

// The alert text depends on whether anything is selected: a wrong kind of element or no selection
// at all.
void QBTCanvasViewController::showGradientToolAlert()
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    if (!m_selectedLayers.isEmpty()) {
        alert.messageText = tr("Gradient fill cannot be applied to this kind of element.");
        alert.informativeText = tr("This tool can be used only on Graphic and Pattern elements.");
    } else {
        alert.messageText = tr("No selection.");
        alert.informativeText = tr("The Gradient tool can be applied to a Graphic or Pattern element.\n\nTo make a "
                                   "gradient fill, first create a graphic (e.g. using the Rectangle tool), then use "
                                   "the Gradient tool on it.");
    }
    alert.buttons = {tr("Ok")};
    // With no container the alert gets no parent window.
    alert.window = m_container ? m_container->window() : nullptr;
    ZWPrompter::current()->runAlert(alert);
}

void QBTCanvasViewController::_zoomMouseEvent(const ZWEvent& event)
{
    const QPointF imagePos = _convertCanvasPointForOSCFromEvent(event);
    // Option-click zooms out one step, and a plain click zooms in one. For example, an increment
    // at the maximum stays there.
    const double step = (event.modifierFlags() & kZWEventModifierFlagOption) ? -1.0 : 1.0;
    m_zoomIncrement = std::clamp(m_zoomIncrement + step, -kMaximumZoomIncrement, kMaximumZoomIncrement);
    const double zoom = _currentZoomFactor();
    // The pan is chosen so the clicked image point lands at the view's centre. For example, click
    // x 500, view width 800 and zoom 2 give panX 500 − 200 = 300, and 300 + 800/2/2 = 500.
    m_panX = imagePos.x() - m_vendrilView->width() * 0.5 / zoom;
    m_panY = imagePos.y() - m_vendrilView->height() * 0.5 / zoom;
    _updateZoomDisplay();
    _zoomOrPanNeedsDisplay();
}

// --- drags and the release

bool QBTCanvasViewController::handleMouseDragged(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    // Drags of an ignored press, or with no fragment, return false.
    if (!m_fragment || m_pressIgnored)
        return false;
    const QPointF displacement = _convertCanvasPointFromEvent(event) - m_clickStartPoint;
    // Until a drag has counted, small moves are dropped. For example, (2, 2) is about 2.83 pixels,
    // which is under 3. After the first counted drag every move counts.
    if (!m_didDrag && std::hypot(displacement.x(), displacement.y()) < kDragThresholdViewPixels)
        return false;
    const QPointF imagePos = _convertCanvasPointForOSCFromEvent(event);
    // The picking session, boxing, rubberband, pan and controls are tried in that order. A drag
    // with none of them is still marked as a drag.
    if (m_pickingSessionDelegate) {
        m_pickingSessionDelegate->pickingSessionControllerPickedPointInImage(this, imagePos, m_selectedLayers);
    } else if (m_boxingSessionClip) {
        const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(m_boxingSessionClip);
        if (auto* boxing = dynamic_cast<VivuOSCBoxingResize*>(control.get())) {
            QBTCanvasControlCall(ZW_METHOD_NAME, kBoxingControlFailed, control,
                                 [&] { boxing->continueBoxingResizeDragAtImagePosition(imagePos, &event, *this); });
        }
    } else if (m_inRubberband) {
        // The rectangle is in view pixels from the press point. Dragging up or left gives a
        // negative width or height.
        setRubberbandSelection(true, QRectF(m_clickStartPoint, QSizeF(displacement.x(), displacement.y())));
        m_vendrilView->setNeedsDisplay(true);
    } else if (m_isInPanDrag) {
        // The displacement is in view pixels, so it is divided by backing scale times zoom. For
        // example, backing 2, zoom 1 and a 100-pixel drag move the pan 50. The pan moves against
        // the drag, so the content follows the pointer.
        const double scale = vendrilViewBackingScale() * _currentZoomFactor();
        m_panX = m_panDragStartX - displacement.x() / scale;
        m_panY = m_panDragStartY - displacement.y() / scale;
        _zoomOrPanNeedsDisplay();
    } else if (m_oscActiveResize || m_oscActiveScreenGuide || m_oscActiveLayer) {
        sendToPressTaker(event, imagePos, false);
        // A drag of a press a control took never changes the selection at the release.
        if (m_oscActiveLayer)
            m_doAutoselectAtMouseUp = false;
    }
    m_didDrag = true;
    return true;
}

// A drag goes to the resize control alone if there is one. Otherwise it goes to every selected
// guide's control if a guide took the press, and otherwise to the active layer's control. A
// release goes to all three in that order.
void QBTCanvasViewController::sendToPressTaker(const ZWEvent& event, const QPointF& imagePos, bool release)
{
    // Every selected element's control takes its step; the screen is laid out once after them all.
    const QBTClipLayoutBatch layoutOnce;
    const auto send = [&](const std::shared_ptr<VivuCanvasEditingOSC>& control, const QString& line) {
        QBTCanvasControlCall(ZW_METHOD_NAME, line, control, [&] {
            if (release)
                control->mouseUpAtImagePosition(imagePos, &event, *this);
            else
                control->mouseDraggedAtImagePosition(imagePos, &event, *this);
        });
    };
    if (m_oscActiveResize && !release)
        return send(m_oscActiveResize, kResizeControlFailed);
    if (m_oscActiveResize)
        send(m_oscActiveResize, kResizeControlFailed);
    if (m_oscActiveScreenGuide) {
        // Iterates over a copy of the list, so a control that changes the guide selection does not
        // disturb the walk.
        for (const QVariant& value : QVariantList(m_selectedScreenGuides)) {
            if (const auto control = guideControlOf(ZWObjectFromVariant<QBTScreenGuide>(value)))
                send(control, kControlFailed);
        }
        if (!release)
            return;
    }
    if (m_oscActiveLayer) {
        if (const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(m_oscActiveLayer)) {
            // The layer control can read the event through m_oscEvent only during its call.
            m_oscEvent = &event;
            send(control, kControlFailed);
            m_oscEvent = nullptr;
        }
    }
}

bool QBTCanvasViewController::handleMouseUp(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    // These flags are cleared before any early return, so even an ignored press ends its pan and
    // draw-tool state.
    m_inDrag = false;
    m_isInPanDrag = false;
    m_isInDrawToolDrag = false;
    if (!m_fragment)
        return false;
    // The ignored state lasts only until this release.
    if (m_pressIgnored) {
        m_pressIgnored = false;
        return false;
    }
    // The tool is read before any state changes below.
    const QString tool = oscActiveToolName();
    if (m_delegate)
        m_delegate->actionDidEndInCanvasViewController(this);
    if (m_pickingSessionDelegate) {
        m_pickingSessionDelegate->pickingSessionControllerMouseUpAtPointInImage(
            this, _convertCanvasPointForOSCFromEvent(event), m_selectedLayers);
        return true;
    }
    // If space is still held, the open hand stays for the next space-bar pan.
    popDragCursors(m_spacebarIsPressed);
    // This is cleared for every release and set again below only when a layer control took the
    // press.
    m_oscLatestActiveTool.clear();
    // The boxing session ends at its first release, whatever was drawn.
    if (m_boxingSessionClip) {
        _endBoxingSession();
        return true;
    }
    // The cursor is refreshed from the application's current event when the application is a
    // QBTApplication that has one; otherwise the release event is used.
    if (tool == kPanTool) {
        std::optional<ZWEvent> current;
        if (auto* application = qobject_cast<QBTApplication*>(QCoreApplication::instance()))
            current = application->currentEvent();
        cursorUpdate(current.value_or(event));
        return true;
    }

    const QPointF imagePos = _convertCanvasPointForOSCFromEvent(event);
    // This is captured before sendToPressTaker, which still needs the active layer, and the reset
    // comes after.
    const bool layerTookPress = m_oscActiveLayer != nullptr;
    sendToPressTaker(event, imagePos, true);
    // The resize and guide controls are forgotten only after they have received the release.
    m_oscActiveResize.reset();
    m_oscActiveScreenGuide.reset();
    if (layerTookPress) {
        // After a gradient drag, each active selected layer whose control handles shape styles is
        // told its styles changed. A failure is logged for that layer and the loop goes on to the
        // rest.
        if (tool == kVivuToolID_GradientFill) {
            for (const std::shared_ptr<VivuLayer>& layer : QList<std::shared_ptr<VivuLayer>>(m_selectedLayers)) {
                const std::shared_ptr<VivuCanvasEditingOSC> control =
                    layer && _layerIsActive(layer.get()) ? controlOf(layer) : nullptr;
                auto* styles = dynamic_cast<VivuOSCShapeStyles*>(control.get());
                try {
                    if (styles)
                        styles->shapeStylesWereEdited();
                } catch (const std::exception& failure) {
                    ZWLog(QStringLiteral("** %s: gradientfill: %@"), ZW_METHOD_NAME, QString::fromUtf8(failure.what()));
                }
            }
        }
        // The tool that a layer control used is remembered until the next release clears it.
        m_oscLatestActiveTool = tool;
        m_oscActiveLayer.reset();
    }
    // A failure while finishing the selection is logged, so the tracking-area update and the focus
    // below still happen.
    try {
        _finishSelectionAtMouseUp(event, imagePos);
    } catch (const std::exception& failure) {
        ZWLog(QStringLiteral("** %s: exception in finishSelection: %@"), ZW_METHOD_NAME,
              QString::fromUtf8(failure.what()));
    }
    // Tracking areas are rebuilt later, when the queue is idle, not during the release.
    ZWNotificationQueue::defaultQueue().enqueue(ZWNotification(kQBTCanvasTrackingAreasNeedUpdateNotification, this),
                                                ZWNotificationQueue::PostingStyle::WhenIdle);
    // Focus returns to the view so the following keys, such as space, arrows and tool letters,
    // reach handleKeyDown.
    m_vendrilView->setFocus(Qt::OtherFocusReason);
    return true;
}

bool QBTCanvasViewController::handleRightMouseDown(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    if (m_delegate)
        m_delegate->actionDidStartInCanvasViewController(this);
    m_oscEvent = &event;
    // Only the selected layers' controls are offered a right press. The view redraws only if one
    // of them took it.
    if (!m_selectedLayers.isEmpty() && _handleRightMouseDownInSelectedLayers(event))
        m_vendrilView->setNeedsDisplay(true);
    m_oscEvent = nullptr;
    return true;
}

// --- wheel, pinch and trackpad

bool QBTCanvasViewController::handleScrollWheel(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    // Wheel events are ignored while a trackpad gesture is tracked and during momentum scrolling.
    if (m_gestureStartTouch || event.momentumPhase() != kZWEventPhaseNone)
        return false;
    double dx = event.scrollingDeltaX();
    double dy = event.scrollingDeltaY();
    // Coarse (line) deltas are scaled up. For example, 3 lines become 30 pixels.
    if (!event.hasPreciseScrollingDeltas()) {
        dx *= 10.0;
        dy *= 10.0;
    }
    const double zoom = _currentZoomFactor();
    // The deltas are in view pixels, so at zoom 2 a 30-pixel scroll moves the pan 15 image pixels.
    setPan(QPointF(m_panX - dx / zoom, m_panY - dy / zoom));
    return true;
}

bool QBTCanvasViewController::handleMagnify(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    // The magnification is relative, so it scales the current zoom. For example, zoom 1.9 and
    // magnification 0.05 give about 1.997, which snaps to 2.0.
    const double factor = snappedPinchFactor(std::exp(event.magnification()) * _currentZoomFactor());
    _setZoomIncrementFromNonMouse(_zoomIncrementFromFactor(factor));
    // The pan gesture's start touch is dropped, so later moves are ignored until a new gesture
    // begins.
    m_gestureStartTouch.reset();
    return true;
}

bool QBTCanvasViewController::handleSmartMagnify(const ZWEvent&, ZWOpenGLVendrilView*)
{
    // Smart magnify always returns to factor 1.
    _setZoomIncrementFromNonMouse(_zoomIncrementFromFactor(1.0));
    m_gestureStartTouch.reset();
    return true;
}

bool QBTCanvasViewController::handleBeginGesture(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    if (m_delegate)
        m_delegate->actionDidStartInCanvasViewController(this);
    const QList<ZWTouch> touches = event.touches();
    // With no touches, no start is stored and the gesture's moves are ignored.
    if (touches.isEmpty())
        return true;
    // The first touch is followed by its identity, and the pan at this moment is the base for
    // every move.
    m_gestureStartTouch = touches.first();
    m_gestureStartPanPoint = QPointF(m_panX, m_panY);
    m_gestureMovedWasDiscarded = false;
    m_discardedGestureMove.reset();
    // A gesture on an inactive window activates it.
    if (QWidget* window = m_vendrilView->window(); window && !window->isActiveWindow())
        window->activateWindow();
    return true;
}

bool QBTCanvasViewController::handleTouchesMovedInGesture(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    if (event.type() != ZWEventType::Gesture || !m_gestureStartTouch)
        return false;
    // While redraws are slow, moves that waited too long are dropped (the end replays the last one).
    if (m_gestureRenderT > kSlowGestureRenderT && currentGestureTime() - event.timestamp() > 1.5 * m_gestureRenderT) {
        m_gestureMovedWasDiscarded = true;
        m_discardedGestureMove = event;
        return true;
    }
    applyGestureMove(event);
    return true;
}

void QBTCanvasViewController::applyGestureMove(const ZWEvent& event)
{
    // Only the touch with the start touch's identity moves the pan; other fingers are ignored.
    for (const ZWTouch& touch : event.touches()) {
        if (touch.identity != m_gestureStartTouch->identity)
            continue;
        const double width = m_vendrilView->width();
        // A zero device height falls back to aspect 1.
        const double aspect = touch.deviceSize.height() > 0 ? touch.deviceSize.width() / touch.deviceSize.height() : 1.0;
        const QPointF moved = touch.normalizedPosition - m_gestureStartTouch->normalizedPosition;
        const double dx = moved.x() * width;
        // Both axes are scaled by the view width, with the vertical one divided by the pad's
        // aspect, so equal finger distances pan equally. For example, a 160×100 pad has aspect
        // 1.6; width 800 and a 0.1 move give dy −50.
        const double dy = -moved.y() * width / aspect;
        const double zoom = _currentZoomFactor();
        m_panX = m_gestureStartPanPoint.x() - dx / zoom;
        m_panY = m_gestureStartPanPoint.y() - dy / zoom;
        // The redraw is timed here, and the drop test in handleTouchesMovedInGesture uses this
        // time.
        const double start = currentGestureTime();
        _zoomOrPanNeedsDisplay();
        m_gestureRenderT = currentGestureTime() - start;
        break;
    }
    // A handled move makes any earlier dropped move stale, even if no touch matched.
    m_gestureMovedWasDiscarded = false;
    m_discardedGestureMove.reset();
}

bool QBTCanvasViewController::handleEndGesture(const ZWEvent&, ZWOpenGLVendrilView*)
{
    if (m_delegate)
        m_delegate->actionDidEndInCanvasViewController(this);
    // The last move was dropped: the pan ends where the fingers did.
    if (m_gestureMovedWasDiscarded && m_discardedGestureMove && m_gestureStartTouch)
        applyGestureMove(ZWEvent(*m_discardedGestureMove));
    m_gestureMovedWasDiscarded = false;
    m_discardedGestureMove.reset();
    m_gestureStartTouch.reset();
    return true;
}

// --- keys

bool QBTCanvasViewController::handleKeyDown(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    const QString characters = event.charactersIgnoringModifiers();
    // An event without characters gives a null key, which skips every character test below.
    const QChar key = characters.isEmpty() ? QChar() : characters.at(0);
    const bool command = event.modifierFlags() & kZWEventModifierFlagCommand;
    if (key == QLatin1Char(' ')) {
        // Auto-repeated space key-downs change nothing but are still consumed.
        if (!m_spacebarIsPressed) {
            m_spacebarIsPressed = true;
            if (!m_didPushCursorForDrag_open) {
                m_vendrilView->cursorStack().push(ZWCursor::openHandCursor());
                m_didPushCursorForDrag_open = true;
            }
        }
        return true;
    }
    // Arrows nudge one unit. Down is +y and up is −y.
    switch (event.keyCode()) {
    case kZWKeyCodeLeftArrow:
        _nudgeBy(QPointF(-1, 0));
        return true;
    case kZWKeyCodeRightArrow:
        _nudgeBy(QPointF(1, 0));
        return true;
    case kZWKeyCodeDownArrow:
        _nudgeBy(QPointF(0, 1));
        return true;
    case kZWKeyCodeUpArrow:
        _nudgeBy(QPointF(0, -1));
        return true;
    default:
        break;
    }
    // The zoom keys are ignored without Command and fall through to the tool letters.
    if (command && (key == QLatin1Char('+') || key == QLatin1Char('='))) {
        _setZoomIncrementFromNonMouse(m_zoomIncrement + 1);
        return true;
    }
    if (command && key == QLatin1Char('-')) {
        _setZoomIncrementFromNonMouse(m_zoomIncrement - 1);
        return true;
    }
    // With no key or no toolbar, the key is left to others.
    if (key.isNull() || !m_toolbarController)
        return false;
    // The tool letters, matched lower-case.
    const QChar letter = key.toLower();
    // The first toolbar item whose shortcut starts with the lower-cased key is chosen. The
    // shortcut's character is compared as stored.
    for (const QVariant& value : m_toolbarController->toolbarItems()) {
        const QVariantMap item = value.toMap();
        const QString shortcut = item.value(QStringLiteral("shortcutKey")).toString();
        if (shortcut.isEmpty() || shortcut.at(0) != letter)
            continue;
        m_toolbarController->selectItemWithIdentifier(item.value(kZWUIKey_Identifier).toString());
        // After selecting the item, the toolbar action runs as it would for a click.
        actionInViewController(m_toolbarController, QVariant(), QVariant());
        return true;
    }
    return false;
}

bool QBTCanvasViewController::handleKeyUp(const ZWEvent& event, ZWOpenGLVendrilView*)
{
    // Releasing space pops both the open and closed hands, whichever were pushed.
    if (event.charactersIgnoringModifiers().startsWith(QLatin1Char(' '))) {
        popDragCursors(false);
        m_spacebarIsPressed = false;
    }
    // Every key-up is reported as handled.
    return true;
}

// --- nudging

void QBTCanvasViewController::nudgeSelectionIfMouseInViewByAmount(const QPointF& offset)
{
    // The view's rectangle is taken in global coordinates. Nudges from elsewhere apply only while
    // the pointer is over the view.
    const QRect viewOnScreen(m_vendrilView->mapToGlobal(QPoint(0, 0)), m_vendrilView->size());
    if (viewOnScreen.contains(QCursor::pos()))
        _nudgeBy(offset);
}

void QBTCanvasViewController::_nudgeBy(const QPointF& offset)
{
    // All moves share one layout batch and the document's undo manager.
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    const QBTClipLayoutBatch layoutOnce;
    // The topmost selected layer's control gets the first chance. If it handles the nudge, no
    // layer is translated.
    if (const std::shared_ptr<VivuCanvasEditingOSC> control = topmostSelectedLayerUIController()) {
        control->setUndoManager(undo);
        if (QBTCanvasControlCall(ZW_METHOD_NAME, kControlFailed, control, [&] { return control->handleNudgeBy(offset); }))
            return;
    }
    // Otherwise every active selected layer with a control is translated by the offset, iterating
    // over a copy of the selection.
    for (const std::shared_ptr<VivuLayer>& layer : QList<std::shared_ptr<VivuLayer>>(m_selectedLayers)) {
        if (!layer || !_layerIsActive(layer.get()))
            continue;
        const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(layer);
        if (!control)
            continue;
        control->setUndoManager(undo);
        QBTCanvasControlCall(ZW_METHOD_NAME, kControlFailed, control, [&] { control->translateLayerBy(offset, *this); });
    }
}

// --- the cursor

void QBTCanvasViewController::cursorUpdate(const ZWEvent& event)
{
    // Cursor updates are off during a boxing session so its crosshair stays.
    if (m_cursorUpdatesDisabled)
        return;
    // A cursor update inside a tracking area goes to the control stored under "delegate" in that
    // area's user info. When the point is outside the area, the tool fallback applies.
    if (event.type() == ZWEventType::CursorUpdate) {
        if (const std::shared_ptr<ZWTrackingArea> area = event.trackingArea()) {
            const QVariantMap info = area->userInfo();
            const auto control = ZWObjectFromVariant<VivuCanvasEditingOSC>(info.value(QStringLiteral("delegate")));
            if (control && area->containsPoint(event.location())) {
                control->cursorUpdateWithUserInfo(info, &event);
                return;
            }
        }
    }
    const QString tool = oscActiveToolName();
    // The crosshair is the default for every tool not named below.
    ZWCursor cursor = ZWCursor::crosshairCursor();
    if (tool == kSelectTool)
        cursor = ZWCursor::arrowCursor();
    else if (tool == kPanTool)
        cursor = ZWCursor::openHandCursor();
    else if (tool == kZoomTool)
        cursor = (event.modifierFlags() & kZWEventModifierFlagOption) ? zoomOutCursor() : zoomInCursor();
    m_vendrilView->cursorStack().set(cursor);
}

// --- the picking and boxing sessions

void QBTCanvasViewController::startPickingSessionWithDelegate(QBTPickingSessionDelegate* delegate)
{
    // The delegate is held as a raw pointer and takes every press until endPickingSession.
    m_pickingSessionDelegate = delegate;
}

void QBTCanvasViewController::endPickingSession()
{
    m_pickingSessionDelegate = nullptr;
}

void QBTCanvasViewController::startLayoutBoxingSessionWithClip(const std::shared_ptr<QBTClipBaseElement>& element)
{
    ZWLog(QStringLiteral("should enter boxing session"));
    // The crosshair is pushed here and popped by _endBoxingSession.
    m_vendrilView->cursorStack().push(ZWCursor::crosshairCursor());
    m_cursorUpdatesDisabled = true;
    m_boxingSessionClip = element;
    // The help popup is created on first use and reused by later sessions.
    if (!m_helpPopupCtrl)
        m_helpPopupCtrl = std::make_unique<QBTCanvasHelpPopupWindowController>();
    m_helpPopupCtrl->setInfoText(
        tr("To place the image, draw a box in the Canvas area. Hold Shift key to keep aspect ratio."), kBoxingHelpHeight);
    if (ZWPopUpWindow* window = m_helpPopupCtrl->window()) {
        // Over the canvas's top-right corner, most of it to the left and a little above.
        const QPoint corner = m_vendrilView->mapToGlobal(QPoint(m_vendrilView->width(), 0));
        const QSize size = window->size();
        // For example, with the corner at (1000, 100) and a 300×50 window, the window moves to
        // (760, 90).
        window->move(corner.x() - qRound(0.8 * size.width()), corner.y() - qRound(0.2 * size.height()));
        window->show();
        window->raise();
    }
}

void QBTCanvasViewController::_endBoxingSession()
{
    // This pops the crosshair pushed at the session's start.
    m_vendrilView->cursorStack().pop();
    m_cursorUpdatesDisabled = false;
    if (m_helpPopupCtrl && m_helpPopupCtrl->window())
        m_helpPopupCtrl->window()->hide();
    // The session is cleared before the control's end call, so no event can reach it again.
    const std::shared_ptr<QBTClipBaseElement> element = std::move(m_boxingSessionClip);
    m_boxingSessionClip.reset();
    if (!element)
        return;
    const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(element);
    if (auto* boxing = dynamic_cast<VivuOSCBoxingResize*>(control.get()))
        QBTCanvasControlCall(ZW_METHOD_NAME, kBoxingControlFailed, control, [&] { boxing->endBoxingResizeDrag(m_oscEvent); });
    const QSizeF size = element->contentSizeInPoints();
    // A box counts as drawn if either side grew past the 1-point size set at the press.
    if (size.width() > 1.0 || size.height() > 1.0)
        return;
    // No box was drawn: the element goes again.
    removeClipContainerOfElement(*element);
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    QPointer<QWidget> window = m_container ? m_container->window() : nullptr;
    // The alert is shown shortly afterwards on the main queue. The QPointer becomes null if the
    // window is destroyed in between, and the alert then has no parent.
    ZWMainQueue::after(0.001, this, [window] {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.messageText = tr("Image was not placed.");
        alert.informativeText =
            tr("The action was cancelled.\n\nTo place the imported image, draw a box with the mouse after choosing "
               "the file.");
        alert.buttons = {tr("Ok")};
        alert.window = window.data();
        ZWPrompter::current()->runAlert(alert);
    });
}
