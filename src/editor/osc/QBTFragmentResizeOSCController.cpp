/*
 * Draws and drives a square handle just beyond the far corner of the screen being edited, and
 * turns drags on it into changes of a resizable menu screen's content size. A press inside the
 * handle starts the drag and records the start position and the original size. Each drag step then
 * converts the pointer offset from editing-format pixels into points, clamps the size, sets it,
 * announces the change and lays the screen out. The first step that changes the size registers an
 * undo record holding the original size. Replaying that record swaps the sizes and registers the
 * reverse, so undo and redo alternate. Every render recomputes the handle rectangle, and the next
 * press hit-tests against it.
 */
#include "QBTFragmentResizeOSCController.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTNestableFragment.h"
#include "VivuCanvasOSCHost.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWOpenGLVendrilView.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"

#include <algorithm>

ZW_DEFINE_CLASS(QBTFragmentResizeOSCController, VivuCanvasEditingOSC)

namespace {

const QString kFragmentKey = QStringLiteral("fragment");
const QString kContentSizeKey = QStringLiteral("contentSizeInPoints");
// The widest a screen may be across its layout flow, in pixels of its default format.
constexpr double kMaximumCrossExtentInPixels = 2048.0;

// Falls back to 1 when the host reports a zero or negative scale, so the tracking-area division
// below never divides by zero.
double backingScale(VivuCanvasOSCHost& controller)
{
    const double b = controller.oscViewBackingScaleFactor();
    return b > 0 ? b : 1.0;
}

// Draws one four-corner primitive in the given colour, with each corner given as x, y, 0, 0. Each
// call creates and releases its own context and shader.
void drawRect(KMSurfaceRef surface, uint32_t kind, const QRectF& r, KMRGBA colour, KMTransform3DRef transform)
{
    KMDrawContextRef context = KMDrawContextCreate();
    KMShaderRef shader = KMCreateShader_SolidColor(colour);
    KMDrawContextSetShader(context, shader);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOver);
    KMDrawContextSetModelViewTransform(context, transform);
    const double vertices[16] = {r.x(),     r.y(),      0, 0, r.right(), r.y(),      0, 0,
                                 r.right(), r.bottom(), 0, 0, r.x(),     r.bottom(), 0, 0};
    KMSurfaceDrawPrimitive(surface, kind, vertices, 4, 1, context);
    KMDrawContextRelease(context);
    KMShaderRelease(shader);
}

// Lays the screen out at its format in editing and tells the canvas, as sent by `sender`.
void layOutAndNotify(QBTFragment& screen, const ZWObjectPtr& sender)
{
    screen.performClipLayoutForFormat(screen.screenFormatInEditing());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(screen.tiledPatch().get()),
                                               {{QStringLiteral("sender"), ZWVariant(sender)}});
}

void postContentSizeChange(QBTFragment& screen, const ZWObjectPtr& sender)
{
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentContentPropertiesDidChangeNotification, ZWObjectRef(&screen),
                                               {{QStringLiteral("propertyName"), kContentSizeKey},
                                                {QStringLiteral("sender"), ZWVariant(sender)}});
}

} // namespace

QBTFragmentResizeOSCController::QBTFragmentResizeOSCController() = default;
QBTFragmentResizeOSCController::~QBTFragmentResizeOSCController() = default;

void QBTFragmentResizeOSCController::setFragment(QBTFragment* screen)
{
    // Held weakly, so this controller never keeps the screen alive. A null screen clears the
    // reference.
    m_fragment = screen ? screen->weak_from_this() : std::weak_ptr<ZWObject>();
}

QBTFragment* QBTFragmentResizeOSCController::fragment() const
{
    return dynamic_cast<QBTFragment*>(m_fragment.lock().get());
}

QBTMenuFragment* QBTFragmentResizeOSCController::resizableScreen() const
{
    // Only a resizable menu screen accepts the handle. Any other fragment, or a menu screen that
    // is not resizable, disables both the press and the drag.
    auto* screen = dynamic_cast<QBTMenuFragment*>(fragment());
    return screen && screen->isResizable() ? screen : nullptr;
}

double QBTFragmentResizeOSCController::dragHandleSizeForOSCController(VivuCanvasOSCHost& controller,
                                                                      bool expandForClick) const
{
    // The base size is scaled by the backing factor into device pixels and then mapped as a
    // distance through the view-to-image transform, so the handle keeps its on-screen size at any
    // zoom. Example: 10 at backing 2 is 20 view pixels, which becomes 10 image pixels if
    // view-to-image halves distances.
    double size = (expandForClick ? 12.0 : 10.0) * backingScale(controller), unused = 0, z = 0;
    KMTransform3DTransformDistance(controller.viewToImageKMTransform(), &size, &unused, &z);
    return size;
}

bool QBTFragmentResizeOSCController::interpretClickAtImagePosition(QPointF position, const QString&, const ZWEvent*,
                                                                   VivuCanvasOSCHost&)
{
    QBTMenuFragment* screen = resizableScreen();
    // Hit-tests against the rectangle stored by the last render, grown by one pixel on each side
    // for tolerance.
    if (!screen || !m_handleRect.adjusted(-1, -1, 1, 1).contains(position))
        return false;
    setSelected(true);
    m_inDrag = true;
    // Reset on each press, so each drag registers at most one undo record.
    m_didRegisterUndo = false;
    m_dragStartPos = position;
    // Every drag step is measured from the press position and this size, so the steps are absolute
    // offsets rather than accumulated deltas.
    m_origSize = screen->contentSizeInPoints();
    return true;
}

void QBTFragmentResizeOSCController::mouseDraggedAtImagePosition(QPointF position, const ZWEvent*,
                                                                 VivuCanvasOSCHost& controller)
{
    QBTMenuFragment* screen = resizableScreen();
    if (!m_inDrag || !screen)
        return;
    const QPointF d = position - m_dragStartPos;
    // ppe turns pointer pixels of the editing format into points; ppb turns the fixed pixel limit,
    // which is given in the default format, into points.
    const double ppe = QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing());
    const double ppb = QBTMobileScreenFormatPixelsPerPoint(screen->defaultScreenFormat());
    // The negated comparisons also reject NaN, so no step divides by zero or produces a NaN size.
    if (!(ppe > 0) || !(ppb > 0))
        return;
    // Example: with an original size of 320x480 points and ppe 2, a drag of (40, -20) pixels gives
    // 340x470.
    double w = std::max(1.0, m_origSize.width() + d.x() / ppe);
    double h = std::max(1.0, m_origSize.height() + d.y() / ppe);
    // Along the flow the size may not drop below the laid-out content; across it, the size may not
    // exceed 2048 default-format pixels. Example: with ppb 3 the cross extent is capped at about
    // 682.7 points.
    const double laidOut = screen->computedLayoutExtent() / ppe;
    const double widest = kMaximumCrossExtentInPixels / ppb;
    if (screen->layoutIsHorizontal()) {
        w = std::max(w, laidOut);
        h = std::min(h, widest);
    } else {
        h = std::max(h, laidOut);
        w = std::min(w, widest);
    }
    const QSizeF size(w, h);
    // Steps that change nothing are skipped, so a drag held against the clamps registers no undo
    // and posts nothing.
    if (size == screen->contentSizeInPoints())
        return;
    // The first step that changes the size registers the drag's undo step.
    if (!m_didRegisterUndo) {
        QBTDocument* document = controller.oscActiveDocument();
        ZWUndoManager* manager = undoManager();
        // Falls back to the document's undo manager when this controller has none, and keeps it so
        // that later replays can register their reverse.
        if (!manager && document)
            manager = document->undoManager();
        if (manager) {
            // The record holds the screen and its size at the press, so one undo returns to that
            // size however many steps the drag took.
            manager->registerUndo(this, &QBTFragmentResizeOSCController::setContentSizeFromUndo,
                                  QVariant(QVariantMap{{kFragmentKey, ZWVariant(screen->sharedAs<ZWObject>())},
                                                       {kContentSizeKey, m_origSize}}));
            manager->setActionName(QStringLiteral("Resize Screen"));
            setUndoManager(manager);
            m_didRegisterUndo = true;
        }
    }
    screen->setContentSizeInPoints(size);
    // The size change is announced before the layout runs, and both are posted with this
    // controller as sender.
    postContentSizeChange(*screen, shared_from_this());
    _performClipLayoutAndNotify();
}

void QBTFragmentResizeOSCController::mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost& controller)
{
    // Ends the drag whatever its state; the next drag needs a new press inside the handle.
    m_inDrag = false;
    setSelected(false);
    controller.oscSetNeedsDisplay(true);
}

void QBTFragmentResizeOSCController::setContentSizeFromUndo(const QVariantMap& record)
{
    // If the screen is gone or is not a menu screen, the replay does nothing and no reverse is
    // registered.
    const auto screen = ZWObjectFromVariant<QBTMenuFragment>(record.value(kFragmentKey));
    if (!screen)
        return;
    // The reverse is captured before the size is overwritten, which turns an undo into a redo and
    // back.
    const QVariantMap reverse{{kFragmentKey, record.value(kFragmentKey)}, {kContentSizeKey, screen->contentSizeInPoints()}};
    screen->setContentSizeInPoints(record.value(kContentSizeKey).toSizeF());
    postContentSizeChange(*screen, shared_from_this());
    layOutAndNotify(*screen, shared_from_this());
    // The reverse is registered only while this controller holds an undo manager.
    if (ZWUndoManager* manager = undoManager())
        manager->registerUndo(this, &QBTFragmentResizeOSCController::setContentSizeFromUndo, QVariant(reverse));
}

void QBTFragmentResizeOSCController::_performClipLayoutAndNotify()
{
    QBTFragment* screen = fragment();
    if (!screen) {
        // Logs and does nothing when the fragment was never set or has since been destroyed.
        ZWLog(QStringLiteral("** %s: fragment not set"), ZW_METHOD_NAME);
        return;
    }
    layOutAndNotify(*screen, shared_from_this());
}

void QBTFragmentResizeOSCController::renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    const double s = dragHandleSizeForOSCController(controller, false);
    const QSizeF screenSize = controller.oscScreenSize();
    // The handle's top-left sits exactly at the screen's far corner in image coordinates, so the
    // handle lies outside the screen. Its size is the 10-unit one, while the tracking area uses
    // the 12-unit click size.
    m_handleRect = QRectF(screenSize.width(), screenSize.height(), s, s);
    // Uses a fainter outline when the backing scale is 1 or less.
    const double a = backingScale(controller) > 1 ? 1.0 : 0.68;
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    // The shadow is an outline drawn through a copy of the image-to-view transform shifted by (1,
    // 1). The copy is released right after drawing.
    KMTransform3DRef shadow = KMTransform3DCopy(imageToView);
    KMTransform3DTranslate(shadow, 1, 1, 0);
    drawRect(surface, kKMPrimitive_LineLoop, m_handleRect, KMRGBA{0, 0, 0, 0.1 + 0.2 * a}, shadow);
    KMTransform3DRelease(shadow);
    // Filled while selected, which lasts from the press to mouse-up; outlined otherwise.
    if (isSelected())
        drawRect(surface, kKMPrimitive_Quad, m_handleRect, KMRGBA{0.15, 0.86, 1.0, 1.0}, imageToView);
    else
        drawRect(surface, kKMPrimitive_LineLoop, m_handleRect, KMRGBA{0.2, 0.7, 1.0, a}, imageToView);
}

QVariantList QBTFragmentResizeOSCController::recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                                                     VivuCanvasOSCHost& controller)
{
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    // Without a transform the method returns no areas and keeps the previously stored view.
    if (!imageToView)
        return {};
    m_trackingView = view;
    const QSizeF screenSize = controller.oscScreenSize();
    // The corner is mapped as a point and the click-sized handle as a distance into view pixels.
    // Both are then divided by the backing scale to give the area in view points.
    double x = screenSize.width(), y = screenSize.height(), z = 0;
    KMTransform3DTransformVector(imageToView, &x, &y, &z);
    double w = dragHandleSizeForOSCController(controller, true), h = w;
    KMTransform3DTransformDistance(imageToView, &w, &h, &z);
    const double b = backingScale(controller);
    auto area = std::make_shared<ZWTrackingArea>(
        QRectF(x / b, y / b, w / b, h / b),
        kZWTrackingMouseEnteredAndExited | kZWTrackingCursorUpdate | kZWTrackingActiveInActiveApp, this,
        QVariantMap{{QStringLiteral("dragHandle"), QStringLiteral("resize")},
                    {QStringLiteral("delegate"), ZWVariant(shared_from_this())}});
    if (view)
        view->addTrackingArea(area);
    // The area is returned even when no view was given and nothing was added.
    return {QVariant::fromValue(std::shared_ptr<ZWTrackingArea>(area))};
}

void QBTFragmentResizeOSCController::cursorUpdateWithUserInfo(const QVariantMap&, const ZWEvent*)
{
    // Only a nestable fragment that fills horizontally gets the up-down cursor. Every other screen
    // gets the crosshair, and so does the case where no screen is set.
    const auto* stencil = dynamic_cast<const QBTNestableFragment*>(fragment());
    const ZWCursor cursor =
        stencil && stencil->fillScreenHorizontally() ? ZWCursor::resizeUpDownCursor() : ZWCursor::crosshairCursor();
    // The QPointer becomes null once the tracking view is destroyed, and the cursor is then left
    // alone.
    if (m_trackingView)
        m_trackingView->cursorStack().set(cursor);
}

void QBTFragmentResizeOSCController::mouseEntered(const ZWEvent& event)
{
    // Entering an area reuses the cursor-update path with that area's user info; the event itself
    // is not passed on.
    cursorUpdateWithUserInfo(event.trackingArea() ? event.trackingArea()->userInfo() : QVariantMap(), nullptr);
}
