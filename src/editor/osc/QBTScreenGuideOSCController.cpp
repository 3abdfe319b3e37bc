/*
 * Draws and drags one screen guide. Rendering computes the handle and label rectangles in image
 * pixels, and the next press hit-tests those stored rectangles; a press before any render
 * therefore misses. The press converts the stored position, either the base position or the edited
 * format's override, into image pixels. Each drag step rounds the new position and converts it
 * back into stored units. The first step that changes the guide registers one undo with the record
 * taken at the press. Undo replays records and registers the reverse. The fragment is held weakly
 * and every path checks for it.
 */
#include "QBTScreenGuideOSCController.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTScreenGuide.h"
#include "QBTScrollTriggerGuide.h"
#include "VivuCanvasOSCHost.h"
#include "VivuDocumentServices.h"
#include "VivuLayerUILabels.h"
#include "ZWCGBitmap.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QColor>
#include <cmath>

ZW_DEFINE_CLASS(QBTScreenGuideOSCController, VivuCanvasEditingOSC)

namespace {

// Keys of the position record used for undo and to detect change.
const QString kBasePositionKey = QStringLiteral("basePosition");
const QString kPositionOverrideKey = QStringLiteral("positionOverride");

// Creates and releases a context and shader per call; each point becomes four doubles (x, y, 0,
// 0).
void drawStrip(KMSurfaceRef surface, uint32_t kind, const QList<QPointF>& points, KMRGBA colour,
               KMTransform3DRef transform)
{
    KMDrawContextRef context = KMDrawContextCreate();
    KMShaderRef shader = KMCreateShader_SolidColor(colour);
    KMDrawContextSetShader(context, shader);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOver);
    KMDrawContextSetModelViewTransform(context, transform);
    std::vector<double> vertices;
    for (const QPointF& p : points)
        vertices.insert(vertices.end(), {p.x(), p.y(), 0, 0});
    KMSurfaceDrawPrimitive(surface, kind, vertices.data(), uint32_t(points.size()), 1, context);
    KMDrawContextRelease(context);
    KMShaderRelease(shader);
}

} // namespace

QBTScreenGuideOSCController::QBTScreenGuideOSCController() = default;
QBTScreenGuideOSCController::~QBTScreenGuideOSCController() = default;

void QBTScreenGuideOSCController::setFragment(QBTFragment* screen)
{
    // A weak reference: the controller does not keep the fragment alive, and fragment() returns
    // null once it is gone.
    m_fragment = screen ? screen->weak_from_this() : std::weak_ptr<ZWObject>();
}

QBTFragment* QBTScreenGuideOSCController::fragment() const
{
    return dynamic_cast<QBTFragment*>(m_fragment.lock().get());
}

std::shared_ptr<QBTScreenGuide> QBTScreenGuideOSCController::guide() const
{
    return std::dynamic_pointer_cast<QBTScreenGuide>(representedObject());
}

bool QBTScreenGuideOSCController::isHorizontal() const
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    if (!g)
        return false;
    QBTFragment* screen = fragment();
    // A scroll-trigger guide crosses the layout direction: a horizontal layout gives a vertical
    // guide.
    if (screen && dynamic_cast<QBTScrollTriggerGuide*>(g.get()))
        return !screen->layoutIsHorizontal();
    return g->isParallelToXAxis();
}

// The format's pixel resolution along the axis divided by the layout extent; e.g. 750 pixels over
// a layout from 0 to 375 gives 2.0.
double QBTScreenGuideOSCController::_conversionToScreenFormat(QBTMobileScreenFormat format) const
{
    const bool horizontal = isHorizontal();
    const QSizeF pixels = QBTMobileScreenFormatResolutionInPixels(format);
    const double size = horizontal ? pixels.height() : pixels.width();
    double extent = size;
    QBTFragment* screen = fragment();
    double top = 0, bottom = 0, left = 0, right = 0;
    // The layout rectangle takes precedence, then the render size, then the resolution itself,
    // which gives 1.
    if (screen && screen->getLayoutTop(&top, &bottom, &left, &right, format))
        extent = horizontal ? bottom - top : right - left;
    else if (const std::optional<QSizeF> render = screen ? screen->renderSizeForFormat(format) : std::nullopt)
        extent = horizontal ? render->height() : render->width();
    // An extent of zero or less yields 1 instead of dividing by it.
    return extent > 0 ? size / extent : 1.0;
}

double QBTScreenGuideOSCController::_conversionToBaseFormat(QBTMobileScreenFormat format) const
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    if (!g)
        return 1.0;
    // The base position is stored in pixels of the guide's base format: c scaled by the ratio of the two
    // formats' sizes along the axis.
    const bool horizontal = isHorizontal();
    const QSizeF base = QBTMobileScreenFormatResolutionInPixels(g->baseFormat());
    const QSizeF edited = QBTMobileScreenFormatResolutionInPixels(format);
    const double baseExtent = horizontal ? base.height() : base.width();
    const double editedExtent = horizontal ? edited.height() : edited.width();
    const double c = _conversionToScreenFormat(format);
    // E.g. c 2, base width 1080, edited 750: 2 × 1080 / 750 = 2.88. If either extent is zero, c is
    // used unscaled.
    return baseExtent > 0 && editedExtent > 0 ? c * baseExtent / editedExtent : c;
}

bool QBTScreenGuideOSCController::interpretClickAtImagePosition(QPointF position, const QString&, const ZWEvent*,
                                                                VivuCanvasOSCHost&)
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    QBTFragment* screen = fragment();
    // A one-pixel slop around each rectangle; a null rectangle, such as the label of a nameless
    // guide, never hits.
    const auto hits = [&](const QRectF& r) { return !r.isNull() && r.adjusted(-1, -1, 1, 1).contains(position); };
    if (!g || !screen || !(hits(m_handleRect) || hits(m_labelRect)))
        return false;
    setSelected(true);
    m_inDrag = true;
    m_didRegisterUndo = false;
    m_dragStartPos = position;
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    double overridden = 0;
    // The base position is stored in pixels of the guide's base format, an override in those of its own.
    const bool fromBase = !(format != screen->defaultScreenFormat() && g->getOverridePosition(&overridden, format));
    // Dividing by the conversion turns stored units into image pixels, the units the pointer moves
    // in.
    m_origPos = fromBase ? g->basePosition() / _conversionToBaseFormat(format)
                         : overridden / _conversionToScreenFormat(format);
    // Snapshot for the drag's single undo step.
    m_dragStartRecord = positionRecord();
    return true;
}

void QBTScreenGuideOSCController::mouseDraggedAtImagePosition(QPointF position, const ZWEvent*,
                                                              VivuCanvasOSCHost& controller)
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    QBTFragment* screen = fragment();
    if (!m_inDrag || !g || !screen)
        return;
    const QBTMobileScreenFormat format = screen->screenFormatInEditing();
    // Only movement across the guide counts: y for a horizontal guide, x otherwise.
    const double movement = isHorizontal() ? position.y() - m_dragStartPos.y() : position.x() - m_dragStartPos.x();
    // Rounded to whole image pixels from the press position, so rounding does not accumulate over
    // steps.
    const double moved = std::round(m_origPos + movement);
    double overridden = 0;
    // On a non-default format the override is written when overrides are auto-created or one
    // already exists; otherwise the base moves.
    const bool toOverride = format != screen->defaultScreenFormat()
                            && (m_autocreateLayoutOverrides || g->getOverridePosition(&overridden, format));
    const QVariantMap before = positionRecord();
    if (toOverride) {
        g->setOverridePosition(moved * _conversionToScreenFormat(format), format);
    } else {
        // Into the guide's own base format, so that the guide stays under the pointer on any format.
        const double value = moved * _conversionToBaseFormat(format);
        if (g->basePosition() != value)
            g->setBasePosition(value);
    }
    // The first step that changes something registers the drag's undo step.
    if (!m_didRegisterUndo && positionRecord() != before) {
        QBTDocument* document = controller.oscActiveDocument();
        if (ZWUndoManager* manager = document ? document->undoManager() : nullptr) {
            manager->registerUndo(this, &QBTScreenGuideOSCController::setGuidePositionFromUndo,
                                  QVariant(m_dragStartRecord));
            manager->setActionName(QStringLiteral("Move Guide"));
            // Kept so the undo replay can register its reverse with the same manager.
            setUndoManager(manager);
            m_didRegisterUndo = true;
        }
    }
    // The layout is redone on every step, so elements tied to the guide follow it live.
    _performClipLayoutAndNotify();
}

void QBTScreenGuideOSCController::mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&)
{
    // Only ends the drag; the undo was registered during the drag, if at all.
    m_inDrag = false;
}

QVariantMap QBTScreenGuideOSCController::positionRecord() const
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    if (!g)
        return {};
    QVariantMap overrides;
    // Formats become string keys because QVariantMap keys are strings; replay parses them back.
    for (const QBTMobileScreenFormat format : g->overriddenScreenFormats()) {
        double value = 0;
        if (g->getOverridePosition(&value, format))
            overrides.insert(QString::number(format), value);
    }
    return {{kBasePositionKey, g->basePosition()}, {kPositionOverrideKey, overrides}};
}

void QBTScreenGuideOSCController::setGuidePositionFromUndo(const QVariantMap& record)
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    if (!g)
        return;
    // The current state is captured before it is changed, so that it can be registered as the
    // reverse step.
    const QVariantMap reverse = positionRecord();
    g->setBasePosition(record.value(kBasePositionKey).toDouble());
    // All overrides are cleared first, so overrides missing from the record are removed.
    for (const QBTMobileScreenFormat format : g->overriddenScreenFormats())
        g->clearOverridePositionForScreenFormat(format);
    const QVariantMap overrides = record.value(kPositionOverrideKey).toMap();
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
        g->setOverridePosition(it.value().toDouble(), QBTMobileScreenFormat(it.key().toLongLong()));
    _performClipLayoutAndNotify();
    if (ZWUndoManager* manager = undoManager())
        manager->registerUndo(this, &QBTScreenGuideOSCController::setGuidePositionFromUndo, QVariant(reverse));
}

void QBTScreenGuideOSCController::_performClipLayoutAndNotify()
{
    QBTFragment* screen = fragment();
    if (!screen) {
        // Without a fragment nothing is laid out or posted.
        ZWLog(QStringLiteral("** %s: fragment not set"), ZW_METHOD_NAME);
        return;
    }
    screen->performClipLayoutForFormat(screen->screenFormatInEditing());
    QVariantMap info{{QStringLiteral("sender"), ZWVariant(shared_from_this())}};
    if (const std::shared_ptr<QBTScreenGuide> g = guide())
        info.insert(QStringLiteral("layoutModifiedForScreenGuides"), QVariantList{ZWVariant(g)});
    // Posted against the fragment's tiled patch, with this controller as sender and the guide
    // listed as modified.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(screen->tiledPatch().get()), info);
}

bool QBTScreenGuideOSCController::getSnapPosition(double* position, quint64 edge, VivuCanvasOSCHost&)
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    QBTFragment* screen = fragment();
    if (!g || !screen)
        return false;
    // Vertical guides answer for any edge number.
    if (isHorizontal() && edge != 3 && edge != 4)
        return false;
    *position = g->computedPositionForScreenFormat(screen->screenFormatInEditing());
    return true;
}

void QBTScreenGuideOSCController::renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    const std::shared_ptr<QBTScreenGuide> g = guide();
    QBTFragment* screen = fragment();
    if (!g || !screen)
        return;
    // Lines are fully opaque at a backing scale above 1, and 0.68 otherwise.
    const double b = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    const double a = b > 1 ? 1.0 : 0.68;
    KMTransform3DRef viewToImage = controller.viewToImageKMTransform();
    // The view's size in backing pixels, converted into image units as a vector.
    double W = controller.viewKMSize().width() * b, H = controller.viewKMSize().height() * b, z = 0;
    KMTransform3DTransformVector(viewToImage, &W, &H, &z);
    // 15 and 10 backing pixels converted into image distances: the margin beyond the canvas edge
    // and the handle size.
    double mx = 15 * b, my = 15 * b, m = 10 * b, unused = 0;
    KMTransform3DTransformDistance(viewToImage, &mx, &unused, &z);
    KMTransform3DTransformDistance(viewToImage, &unused, &my, &z);
    KMTransform3DTransformDistance(viewToImage, &m, &unused, &z);
    const bool scrollTrigger = dynamic_cast<QBTScrollTriggerGuide*>(g.get()) != nullptr;
    // A scroll-trigger guide's handle sits 24 image pixels further out.
    if (scrollTrigger)
        mx += 24.0;
    const bool horizontal = isHorizontal();
    double p = 0;
    // Edge 3 passes the horizontal check and 1 is used for vertical guides; both get the computed
    // position.
    getSnapPosition(&p, horizontal ? 3 : 1, controller);
    QPointF from, to;
    if (horizontal) {
        from = QPointF(-mx, p);
        to = QPointF(W, p);
        // A square of side m just outside the line's start, centred on the line.
        m_handleRect = QRectF(-mx - m, p - m / 2, m, m);
    } else {
        from = QPointF(p, -my);
        to = QPointF(p, H);
        m_handleRect = QRectF(p - m / 2, -my - m, m, m);
    }
    const QRectF& r = m_handleRect;
    // The diamond's corners are the midpoints of the handle square's sides.
    const QList<QPointF> diamond = {QPointF(r.x() + r.width() / 2, r.y()), QPointF(r.right(), r.y() + r.height() / 2),
                                    QPointF(r.x() + r.width() / 2, r.bottom()), QPointF(r.x(), r.y() + r.height() / 2)};
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    // A copy offset by (1, 1) draws the shadow under the line and handle.
    KMTransform3DRef shadow = KMTransform3DCopy(imageToView);
    KMTransform3DTranslate(shadow, 1, 1, 0);
    // The shadow's alpha is 0.3 at backing scale above 1 and 0.236 otherwise.
    const KMRGBA shadowColour = {0, 0, 0, 0.1 + 0.2 * a};
    drawStrip(surface, kKMPrimitive_LineStrip, {from, to}, shadowColour, shadow);
    drawStrip(surface, kKMPrimitive_LineLoop, diamond, shadowColour, shadow);
    KMTransform3DRelease(shadow);
    const KMRGBA colour = scrollTrigger ? KMRGBA{0.2, 0.82, 0.95, a}
                          : isSelected() ? KMRGBA{1.0, 0.86, 0.06, 1.0}
                                         : KMRGBA{1.0, 0.7, 0.25, a};
    drawStrip(surface, kKMPrimitive_LineStrip, {from, to}, colour, imageToView);
    if (isSelected()) {
        // Filled: one quadrilateral through the square's side midpoints.
        drawStrip(surface, kKMPrimitive_Quad, diamond, colour, imageToView);
    } else {
        drawStrip(surface, kKMPrimitive_LineLoop, diamond, colour, imageToView);
    }
    // Cleared before the header so a guide with no name or no bitmap leaves no label to hit.
    m_labelRect = QRectF();
    _drawScreenGuideHeader(g->name(), from, horizontal, surface, controller);
}

void QBTScreenGuideOSCController::_drawScreenGuideHeader(const QString& name, QPointF origin, bool horizontal,
                                                         KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    if (name.isEmpty())
        return;
    const double b = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    // Keyed by the backing scale too: a window moved to a screen of another scale draws its labels anew.
    const QString key = QString::number(b) + QStringLiteral("::") + name;
    // Cached bitmaps are reused; a new one is made only for an unseen scale and name pair.
    std::shared_ptr<ZWCGBitmap> bitmap = m_labelBitmaps.value(key);
    if (!bitmap) {
        bitmap = VivuLayerUIMakeLabelBitmap(name, b, QColor::fromRgbF(1.0f, 0.7f, 0.25f, 0.9f),
                                            QColor::fromRgbF(0, 0, 0, 0.25f), 4.0);
        if (!bitmap)
            return;
        // Past two entries the whole cache is emptied before inserting, so it never holds more
        // than three.
        if (m_labelBitmaps.size() > 2)
            m_labelBitmaps.clear();
        m_labelBitmaps.insert(key, bitmap);
    }
    // The line's start point is converted from image to view coordinates.
    double vx = origin.x(), vy = origin.y(), z = 0;
    KMTransform3DTransformVector(controller.imageToViewKMTransform(), &vx, &vy, &z);
    const double w = double(bitmap->pixelsWide()), h = double(bitmap->pixelsHigh());
    // A horizontal guide's label ends 11 backing pixels before the line's start; a vertical
    // guide's label sits above it.
    const QRectF view = horizontal ? QRectF(std::round(vx - (w + 11 * b)), std::round(vy - 6 * b), w, h)
                                   : QRectF(std::round(vx - 10 * b), std::round(vy - 25 * b), w, h);
    VivuLayerUIDrawLabelBitmap(surface, *bitmap, view);
    KMTransform3DRef viewToImage = controller.viewToImageKMTransform();
    double x = view.x(), y = view.y(), dw = view.width(), dh = view.height();
    KMTransform3DTransformVector(viewToImage, &x, &y, &z);
    KMTransform3DTransformDistance(viewToImage, &dw, &dh, &z);
    // Stored back in image coordinates for the press hit test.
    m_labelRect = QRectF(x, y, dw, dh);
}
