// The element control's settings, colours, edge areas, cursors, wireframe with rule markers, presses
// and the layout step after every change. The moves are in QBTLayerUIController_ClipMoves.cpp.

#include "QBTLayerUIController_Clip.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "QBTClipBaseElement.h"
#include "QBTClipLayoutBatch.h"
#include "QBTDocument.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTOSCPositioningHelperWindowController.h"
#include "QBTWebViewClip.h"
#include "VivuCanvasOSCHost.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWImageNamed.h"
#include "ZWNotificationCenter.h"
#include "ZWOpenGLVendrilView.h"

#include <cmath>

ZW_DEFINE_CLASS(QBTLayerUIController_Clip, VivuLayerUIController)

namespace {

// Presses are handled only for this tool name; a click with any other tool returns false.
const QString kSelectTool = QStringLiteral("select");
// User-info key for the edge or corner code that a tracking area drags.
const QString kClipDragEdgeKey = QStringLiteral("clipDragEdge");
const QString kDelegateKey = QStringLiteral("delegate");

// A draw context of one colour blended over what is below (straight alpha), released with the scope.
class ColourContext {
public:
    // Owns one draw context and one solid-colour shader for its lifetime. setColour changes the
    // shader's first parameter in place, so several primitives can share the same context.
    ColourContext(KMRGBA colour, KMTransform3DRef transform)
        : m_context(KMDrawContextCreate()), m_shader(KMCreateShader_SolidColor(colour))
    {
        KMDrawContextSetShader(m_context, m_shader);
        KMDrawContextSetFlags(m_context, kKMDrawFlag_BlendOver);
        KMDrawContextSetModelViewTransform(m_context, transform);
    }
    ~ColourContext()
    {
        KMDrawContextRelease(m_context);
        KMShaderRelease(m_shader);
    }
    // Copying is deleted because the destructor releases both handles, and a copy would release
    // them twice.
    ColourContext(const ColourContext&) = delete;
    ColourContext& operator=(const ColourContext&) = delete;
    void setColour(KMRGBA colour) { KMShaderSetParameterRGBA(m_shader, 0, colour); }
    void setTransform(KMTransform3DRef transform) { KMDrawContextSetModelViewTransform(m_context, transform); }
    KMDrawContextRef ref() const { return m_context; }

private:
    KMDrawContextRef m_context;
    KMShaderRef m_shader;
};

// Scales only the alpha and leaves the colour channels as they are.
KMRGBA withAlpha(KMRGBA colour, double factor)
{
    colour.a *= factor;
    return colour;
}

// The corners may come in either order: min and fabs normalise them, so a band on the far side of
// an edge still fills. The texture coordinates are the unit rect.
void fillRect(KMSurfaceRef surface, KMDrawContextRef context, double x0, double y0, double x1, double y1)
{
    double vertices[16];
    KMSetQuadVerticesXYUV(
        vertices, KMRectMake(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)), KMUnitRect);
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, context);
}

void drawLine(KMSurfaceRef surface, KMDrawContextRef context, double x0, double y0, double x1, double y1)
{
    // Each of the two vertices is x, y, 0, 1.
    const double line[8] = {x0, y0, 0, 1, x1, y1, 0, 1};
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineStrip, line, 2, 1, context);
}

// A picture cursor from our own image: half its size, the hot spot in its middle.
ZWCursor halfSizeCentredCursor(const QString& name)
{
    // A missing image falls back to the crosshair. Each accessor below builds its cursor once
    // through a function-local static.
    const QImage image = ZWImageNamed(name);
    if (image.isNull())
        return ZWCursor::crosshairCursor();
    // Example: a 64x64 image becomes 32x32, with its hot spot at (16, 16).
    const QImage half = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return ZWCursor(half, QPointF(half.width() / 2.0, half.height() / 2.0));
}

QRectF mappedToViewPixels(KMTransform3DRef imageToView, const QRectF& square)
{
    // The origin is mapped as a point and the size as a distance. The origin is floored and the
    // absolute size is ceiled, which keeps the extent positive even under a negative scale.
    double x = square.x(), y = square.y(), z = 0;
    KMTransform3DTransformVector(imageToView, &x, &y, &z);
    double w = square.width(), h = square.height(), d = 0;
    KMTransform3DTransformDistance(imageToView, &w, &h, &d);
    return QRectF(std::floor(x), std::floor(y), std::ceil(std::fabs(w)), std::ceil(std::fabs(h)));
}

} // namespace

QBTLayerUIController_Clip::QBTLayerUIController_Clip() = default;
QBTLayerUIController_Clip::~QBTLayerUIController_Clip()
{
    // A control that goes in the middle of a drag does not leave its element held.
    if (inLiveResize())
        setInLiveResize(false);
}

void QBTLayerUIController_Clip::setInLiveResize(bool inLiveResize)
{
    // The base state is set first, and then only a web content element mirrors it.
    VivuLayerUIController::setInLiveResize(inLiveResize);
    // A web content element renders its page at every layout: during the drag it shows what it has.
    if (auto* web = dynamic_cast<QBTWebViewClip*>(element().get()))
        web->setInLiveResize(inLiveResize);
}

// --- settings

void QBTLayerUIController_Clip::setFragment(QBTFragment* screen)
{
    // A null screen clears the weak reference but keeps the last cached pixels-per-point.
    if (!screen) {
        m_fragment.reset();
        return;
    }
    m_fragment = screen->weak_from_this();
    // Caches the pixel scale of the editing format. Every press refreshes it from the document's
    // screen in editing.
    m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing());
}

QBTFragment* QBTLayerUIController_Clip::fragment() const
{
    // Null once the screen is gone, because the reference is weak.
    return dynamic_cast<QBTFragment*>(m_fragment.lock().get());
}

std::shared_ptr<QBTClipBaseElement> QBTLayerUIController_Clip::element() const
{
    // Null when the represented object is not a clip element; every caller in this file checks for
    // that.
    return std::dynamic_pointer_cast<QBTClipBaseElement>(representedObject());
}

// --- colours

KMRGBA QBTLayerUIController_Clip::selectionColorForClipInLayoutFlow()
{
    return KMRGBAMake(0.02, 0.58, 1.0, 0.97);
}

KMRGBA QBTLayerUIController_Clip::selectionColorForClipOutsideLayoutFlow()
{
    return KMRGBAMake(1.0, 0.5, 0.52, 0.97);
}

KMRGBA QBTLayerUIController_Clip::wireframeRGBA() const
{
    return KMRGBAMake(0.98, 0.9, 1.0, 0.85);
}

KMRGBA QBTLayerUIController_Clip::selectedWireframeRGBA() const
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    // Without an element this falls to the outside-the-flow colour.
    return clip && clip->followsLayoutFlow() ? selectionColorForClipInLayoutFlow()
                                             : selectionColorForClipOutsideLayoutFlow();
}

// --- the box and its edges

QRectF QBTLayerUIController_Clip::layerContentBoundingBox() const
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    // The layout frame in image coordinates, or an empty rect without an element.
    return clip ? clip->layoutFrame() : QRectF();
}

bool QBTLayerUIController_Clip::getClipEdgeDragRects(QRectF rects[4], VivuCanvasOSCHost& controller)
{
    const double s = controller.oscViewBackingScaleFactor();
    const double h = dragHandleSizeForOSCController(controller, true);
    double vertices[16];
    // The vertices hold four corners of four doubles each, with x at 4*i and y at 4*i+1. The
    // unions below treat corners 0 to 3 as top-left, top-right, bottom-right and bottom-left.
    if (!getBoundingBoxVertices(vertices))
        return false;
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    QRectF squares[4];
    for (int i = 0; i < 4; ++i) {
        // Each square has side h and is centred on its corner shifted by s, then mapped to whole
        // view pixels. The right-hand corners move a further s to the right and the bottom corners
        // a further s down.
        const QRectF square(vertices[4 * i] + s - h / 2, vertices[4 * i + 1] + s - h / 2, h, h);
        squares[i] = mappedToViewPixels(imageToView, square);
        if (i == 1 || i == 2)
            squares[i].translate(s, 0);
        if (i == 2 || i == 3)
            squares[i].translate(0, s);
    }
    // Each edge rect spans from one corner square to the next, so it covers the whole side
    // including both corner squares.
    rects[0] = squares[0].united(squares[1]);
    rects[1] = squares[2].united(squares[3]);
    rects[2] = squares[0].united(squares[3]);
    rects[3] = squares[1].united(squares[2]);
    // A thin box keeps its bottom and right edges longest.
    const double boxHeight = std::fabs(vertices[9] - vertices[1]);
    const double boxWidth = std::fabs(vertices[4] - vertices[0]);
    // Example: with h = 12, a box 15 high loses its top edge (15 < 18) but keeps its bottom edge
    // (15 >= 10.8); a box 10 high loses both.
    if (boxHeight < 1.5 * h)
        rects[0] = QRectF();
    if (boxHeight < 0.9 * h)
        rects[1] = QRectF();
    if (boxWidth < 1.5 * h)
        rects[2] = QRectF();
    if (boxWidth < 0.9 * h)
        rects[3] = QRectF();
    return true;
}

QVariantList QBTLayerUIController_Clip::recreateBoundingBoxOSCTrackingAreasForView(ZWOpenGLVendrilView* view,
                                                                                  VivuCanvasOSCHost& controller)
{
    QVariantList areas;
    QRectF edges[4];
    // When there are no bounding-box vertices, the method returns no areas and leaves the stored
    // view unchanged.
    if (!getClipEdgeDragRects(edges, controller))
        return areas;
    m_trackingView = view;
    // Uses a backing scale of 1 when it is unset and converts the rects into view points. Null
    // edges stay null.
    const double s = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    for (QRectF& edge : edges)
        edge = edge.isNull() ? QRectF() : QRectF(edge.x() / s, edge.y() / s, edge.width() / s, edge.height() / s);
    QRectF& top = edges[0];
    QRectF& bottom = edges[1];
    QRectF& left = edges[2];
    QRectF& right = edges[3];
    // The corners are the overlaps of neighbouring edges and are taken before the edges are
    // shortened. A removed edge leaves empty corners on its side.
    const QRectF topLeft = top.intersected(left), topRight = top.intersected(right);
    const QRectF bottomLeft = bottom.intersected(left), bottomRight = bottom.intersected(right);
    // The edges give their ends to the corners.
    const auto shortenAlongX = [](QRectF& edge, const QRectF& first, const QRectF& second) {
        if (edge.isEmpty())
            return;
        edge.setX(edge.x() + first.width());
        edge.setWidth(std::max(0.0, edge.width() - second.width()));
    };
    const auto shortenAlongY = [](QRectF& edge, const QRectF& first, const QRectF& second) {
        if (edge.isEmpty())
            return;
        edge.setY(edge.y() + first.height());
        edge.setHeight(std::max(0.0, edge.height() - second.height()));
    };
    shortenAlongX(top, topLeft, topRight);
    shortenAlongX(bottom, bottomLeft, bottomRight);
    shortenAlongY(left, topLeft, bottomLeft);
    shortenAlongY(right, topRight, bottomRight);

    // The edge codes are left 1, right 2, top 4 and bottom 8. Each corner's code is the sum of its
    // two edges, for example top-left is 4 + 1 = 5.
    const std::pair<QRectF, QBTClipDragEdge> pieces[] = {
        {top, 4}, {bottom, 8}, {left, 1}, {right, 2}, {topLeft, 5}, {topRight, 6}, {bottomLeft, 9}, {bottomRight, 10}};
    const ZWObjectPtr self = shared_from_this();
    for (const auto& [rect, edge] : pieces) {
        // Pieces no larger than one unit in either direction get no area, which drops emptied
        // edges and the corners of removed edges. The negated test also drops NaN sizes.
        if (!(rect.width() > 1.0 && rect.height() > 1.0))
            continue;
        // These are canvas tracking areas, so mouse moves come back through
        // mouseMovedInTrackingArea with the area and update the cursor for that piece.
        auto area = std::make_shared<QBTCanvasTrackingArea>(
            rect,
            kZWTrackingMouseEnteredAndExited | kZWTrackingMouseMoved | kZWTrackingCursorUpdate |
                kZWTrackingActiveInKeyWindow,
            this,
            QVariantMap{{kClipDragEdgeKey, QVariant::fromValue(edge)}, {kDelegateKey, QVariant::fromValue(self)}});
        if (view)
            view->addTrackingArea(area);
        areas.append(QVariant::fromValue(std::shared_ptr<ZWTrackingArea>(area)));
    }
    return areas;
}

// --- cursors

ZWCursor QBTLayerUIController_Clip::resizeNWCursor()
{
    // Built on first use and reused after that.
    static const ZWCursor cursor = halfSizeCentredCursor(QStringLiteral("cursor_resize_nw"));
    return cursor;
}

ZWCursor QBTLayerUIController_Clip::resizeNECursor()
{
    static const ZWCursor cursor = halfSizeCentredCursor(QStringLiteral("cursor_resize_ne"));
    return cursor;
}

ZWCursor QBTLayerUIController_Clip::resizeSWCursor()
{
    static const ZWCursor cursor = halfSizeCentredCursor(QStringLiteral("cursor_resize_sw"));
    return cursor;
}

ZWCursor QBTLayerUIController_Clip::resizeSECursor()
{
    static const ZWCursor cursor = halfSizeCentredCursor(QStringLiteral("cursor_resize_se"));
    return cursor;
}

bool QBTLayerUIController_Clip::cursorForClipDragEdge(QBTClipDragEdge edge, ZWCursor* cursor)
{
    // Any code not listed, such as 0 or an opposite-edge sum, returns false and leaves *cursor
    // untouched.
    switch (edge) {
    case 1:
    case 2:
        *cursor = ZWCursor::resizeLeftRightCursor();
        return true;
    case 4:
    case 8:
        *cursor = ZWCursor::resizeUpDownCursor();
        return true;
    case 5:
        *cursor = resizeNWCursor();
        return true;
    case 6:
        *cursor = resizeNECursor();
        return true;
    case 9:
        *cursor = resizeSWCursor();
        return true;
    case 10:
        *cursor = resizeSECursor();
        return true;
    default:
        return false;
    }
}

void QBTLayerUIController_Clip::_updateCursorForClipDragEdge(QBTClipDragEdge edge)
{
    ZWCursor cursor;
    if (!cursorForClipDragEdge(edge, &cursor))
        return;
    // The cursor changes only while the stored tracking view still exists and is an OpenGL view.
    if (auto* view = dynamic_cast<ZWOpenGLVendrilView*>(m_trackingView.data()))
        view->cursorStack().set(cursor);
}

void QBTLayerUIController_Clip::cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event)
{
    // Edge areas carry an edge code; every other user info goes to the base class.
    if (userInfo.contains(kClipDragEdgeKey)) {
        _updateCursorForClipDragEdge(userInfo.value(kClipDragEdgeKey).toULongLong());
        return;
    }
    VivuLayerUIController::cursorUpdateWithUserInfo(userInfo, event);
}

void QBTLayerUIController_Clip::mouseMovedInTrackingArea(const ZWEvent& event, QBTCanvasTrackingArea& area)
{
    // Each move inside an edge area applies that piece's cursor again.
    cursorUpdateWithUserInfo(area.userInfo(), &event);
}

// --- drawing

void QBTLayerUIController_Clip::drawOSCWireframeStyleVertices(const double* vertices, int64_t count,
                                                              KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    // With no vertices, or fewer than four, nothing is drawn, not even the rule markers.
    if (!vertices || count < 4)
        return;
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    const KMRGBA selected = selectedWireframeRGBA();
    // When the host's display mode for triggered elements is non-zero, an element with visual
    // triggers gets a translucent fill, a dark outline shifted by one unit as a shadow, and an
    // outline in the selection colour. Otherwise the base wireframe is drawn.
    if (clip && clip->hasVisualTriggers() && controller.oscDisplayModeForTriggeredClips() != 0) {
        ColourContext context(withAlpha(selected, 0.4), imageToView);
        // Copies only each corner's x and y and zeroes the other two components.
        double quad[16];
        for (int i = 0; i < 4; ++i) {
            quad[4 * i] = vertices[4 * i];
            quad[4 * i + 1] = vertices[4 * i + 1];
            quad[4 * i + 2] = 0;
            quad[4 * i + 3] = 0;
        }
        KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, quad, 4, 1, context.ref());
        // Uses an identity transform when there is no image-to-view transform, so the shadow
        // offset still applies.
        KMTransform3DRef shadow = imageToView ? KMTransform3DCopy(imageToView) : KMTransform3DCreateIdentity();
        KMTransform3DTranslate(shadow, 1, 1, 0);
        context.setColour(KMRGBAMake(0, 0, 0, 0.8));
        context.setTransform(shadow);
        KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineLoop, vertices, uint32_t(count), 1, context.ref());
        KMTransform3DRelease(shadow);
        context.setColour(selected);
        context.setTransform(imageToView);
        KMSurfaceDrawPrimitive(surface, kKMPrimitive_LineLoop, vertices, uint32_t(count), 1, context.ref());
    } else {
        VivuLayerUIController::drawOSCWireframeStyleVertices(vertices, count, surface, controller);
    }
    // The rule markers need an element; the wireframe above is drawn either way.
    if (!clip)
        return;

    // The rule markers: a band where each pinned edge's constrainer lies, joined to the edge's middle.
    double ux = 0, u = 1, uz = 0;
    // u is one view pixel expressed in image pixels: the y part of the view-to-image distance (0,
    // 1). Example: if view-to-image halves distances, u is 0.5.
    KMTransform3DTransformDistance(controller.viewToImageKMTransform(), &ux, &u, &uz);
    u = std::fabs(u);
    // Left and top come from corner 0, right from corner 1's x, and bottom from corner 2's y.
    const double L = vertices[0], T = vertices[1], R = vertices[4], B = vertices[9];
    QBTFragment* screen = fragment();
    // Uses format 0 when there is no screen; overrides are then not read.
    const QBTMobileScreenFormat format = screen ? screen->screenFormatInEditing() : 0;
    ColourContext band(withAlpha(selected, 0.8), imageToView);
    ColourContext connector(withAlpha(selected, 0.28), imageToView);
    for (const quint64 edge : {quint64(QBTLayoutEdgeTop), quint64(QBTLayoutEdgeBottom), quint64(QBTLayoutEdgeLeft),
                               quint64(QBTLayoutEdgeRight)}) {
        // Only edges that have a priority rule get a marker.
        const QBTLayoutRulePtr rule = clip->priorityRuleForEdge(edge);
        if (!rule)
            continue;
        double points = rule->pointOffsetFromConstrainer();
        // A per-format override replaces the base offset for the editing format, and it is read
        // only when a screen is known.
        if (screen && rule->pointOffsetFromConstrainerOverride())
            rule->pointOffsetFromConstrainerOverride()->getDouble(&points, format);
        // Converts the offset from points to image pixels with the cached scale. The band is 3u
        // thick for offsets under 3u and 2u otherwise. Example: 10 points at 2 px/pt gives p = 20,
        // and with u = 1 the thickness is t = 2.
        const double p = points * m_pxPerPt;
        const double t = std::fabs(p) < 3 * u ? 3 * u : 2 * u;
        switch (edge) {
        case QBTLayoutEdgeTop: {
            // The constrainer lies p above the top edge. The band starts 2u above that line, and a
            // faint connector joins the middle of the top edge to the band.
            const double c = T - p;
            fillRect(surface, band.ref(), L - u, c - 2 * u, R + u, c - 2 * u + t);
            drawLine(surface, connector.ref(), (L + R) / 2, T, (L + R) / 2, c - 2 * u);
            break;
        }
        case QBTLayoutEdgeBottom: {
            // Mirrors the top case: the band ends 2u below c = B - p, and the connector joins the
            // bottom edge to the band's near side.
            const double c = B - p;
            fillRect(surface, band.ref(), L - u, c + 2 * u - t, R + u, c + 2 * u);
            drawLine(surface, connector.ref(), (L + R) / 2, B, (L + R) / 2, c + 2 * u - t);
            break;
        }
        case QBTLayoutEdgeLeft: {
            const double c = L - p;
            fillRect(surface, band.ref(), c - 2 * u, T - u, c - 2 * u + t, B + u);
            drawLine(surface, connector.ref(), L, (T + B) / 2, c - 2 * u + t, (T + B) / 2);
            break;
        }
        // Any other code is drawn as the right edge; the loop passes only the four edges.
        default: {
            const double c = R - p;
            fillRect(surface, band.ref(), c + 2 * u - t, T - u, c + 2 * u, B + u);
            drawLine(surface, connector.ref(), R, (T + B) / 2, c + 2 * u, (T + B) / 2);
            break;
        }
        }
    }
}

// --- presses

bool QBTLayerUIController_Clip::interpretClickAtImagePosition(QPointF position, const QString& toolName,
                                                              const ZWEvent* event, VivuCanvasOSCHost& controller)
{
    // Refreshes the pixel scale from the document's screen in editing at every press, before the
    // tool check.
    QBTDocument* document = controller.oscActiveDocument();
    if (QBTFragment* screen = document ? document->fragmentInEditing() : nullptr)
        m_pxPerPt = QBTMobileScreenFormatPixelsPerPoint(screen->screenFormatInEditing());
    // Records the click start for any tool.
    m_clickStartPoint = position;
    if (toolName != kSelectTool)
        return false;
    // Resize handles are checked first, then a double click, then a move. Without an event, only
    // the move check runs.
    if (event && checkForResizeDragStartAtImagePosition(position, event, controller))
        return true;
    if (event && event->clickCount() == 2) {
        doubleClickWithSelectToolAtPosition(position, event, controller);
        return true;
    }
    return checkForTranslateDragStartAtImagePosition(position, event, controller);
}

void QBTLayerUIController_Clip::doubleClickWithSelectToolAtPosition(QPointF, const ZWEvent*,
                                                                    VivuCanvasOSCHost& controller)
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    QBTDocument* document = controller.oscActiveDocument();
    // Only an element that allows content editing takes focus; any other element ignores the
    // double click.
    if (!clip || !document || !clip->allowsContentEditing())
        return;
    document->setClipInFocus(clip.get());
    // The focus is set on the document before the notification, so observers read the new focus.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(document));
}

// --- the layout step and the capture

void QBTLayerUIController_Clip::_performClipLayoutAndNotify(VivuCanvasOSCHost* controller)
{
    QBTFragment* screen = fragment();
    // Falls back to the active document's screen in editing when no screen is set or the set one
    // is gone.
    if (!screen && controller && controller->oscActiveDocument())
        screen = controller->oscActiveDocument()->fragmentInEditing();
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    if (!screen || !clip)
        return;
    // Goes through the batch, so while a batch is open this layout is held and merged with the
    // requests of other controls.
    QBTClipLayoutBatch::performClipLayoutAndNotify(*screen, ZWVariant(shared_from_this()),
                                                   QVariantList{ZWVariant(clip)});
}

void QBTLayerUIController_Clip::_captureOriginalLayoutRules()
{
    const std::shared_ptr<QBTClipBaseElement> clip = element();
    // Stores each rule as the object returned by copyObject, or null when the edge has no rule.
    const auto copyOf = [](const QBTLayoutRulePtr& rule) -> QBTLayoutRulePtr {
        return rule ? std::dynamic_pointer_cast<QBTLayoutRule>(rule->copyObject()) : nullptr;
    };
    // Without an element, all four captured rules become null, while the captured size, override
    // and paddings keep their earlier values.
    m_origRule_L = clip ? copyOf(clip->priorityRuleForEdge(QBTLayoutEdgeLeft)) : nullptr;
    m_origRule_R = clip ? copyOf(clip->priorityRuleForEdge(QBTLayoutEdgeRight)) : nullptr;
    m_origRule_T = clip ? copyOf(clip->priorityRuleForEdge(QBTLayoutEdgeTop)) : nullptr;
    m_origRule_B = clip ? copyOf(clip->priorityRuleForEdge(QBTLayoutEdgeBottom)) : nullptr;
    if (!clip)
        return;
    m_origContentSize = clip->contentSizeInPoints();
    const QBTScreenFormatPropertyOverridePtr sizeOverride = clip->contentSizeInPointsOverride();
    // The size override is stored the same way, or null when there is none.
    m_origContentSizeOverride =
        sizeOverride ? std::dynamic_pointer_cast<QBTScreenFormatPropertyOverride>(sizeOverride->copyObject()) : nullptr;
    // A box element's paddings: left, top, right, bottom.
    if (const auto* box = dynamic_cast<const QBTExpandingBoxClip*>(clip.get())) {
        // Paddings are captured only for box elements; for any other element the earlier value
        // stays.
        m_origBoxPaddings = QRectF(box->leftPaddingInPoints(), box->topPaddingInPoints(), box->rightPaddingInPoints(),
                                   box->bottomPaddingInPoints());
    }
}

QBTOSCPositioningHelperWindowController&
QBTLayerUIController_Clip::_setupPositioningFloaterWithEvent(const ZWEvent* event)
{
    // One shared floater window serves every control.
    QBTOSCPositioningHelperWindowController& floater = QBTOSCPositioningHelperWindowController::sharedController();
    // Without an event, the last recorded global drag start is reused to place the floater.
    if (event)
        m_dragStartGlobal = event->globalLocation();
    floater.placeForDragAtGlobalPosition(m_dragStartGlobal);
    return floater;
}
