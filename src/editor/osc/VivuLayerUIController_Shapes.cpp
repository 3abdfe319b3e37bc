// The shape control's state, drawing, picking, whole-shape operations and undo handlers; the tools'
// presses are in VivuLayerUIController_ShapesTools.cpp.

#include "VivuLayerUIController_Shapes.h"

#include "KMDrawing.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "QBTDocument.h"
#include "VivuCanvasOSCHost.h"
#include "VivuContentLayer.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapesNode.h"
#include "ZWCairoBitmap.h"
#include "ZWCursor.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWOpenGLVendrilView.h"
#include "ZWPrompter.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"

#include <QTransform>
#include <cairo.h>
#include <cmath>
#include <vector>

ZW_DEFINE_CLASS(VivuLayerUIController_Shapes, VivuLayerUIController)

namespace {

// Keys of the QVariantMap records handed to the undo handlers below. Each handler reads its record
// and registers the reverse step under the same keys, so a key name must stay the same across all
// of them.
const QString kShapeIndexKey = QStringLiteral("shapeIndex");
const QString kShapeKey = QStringLiteral("shape");
const QString kSelectedPointsKey = QStringLiteral("selectedShapePoints");
const QString kShapeIndexesKey = QStringLiteral("shapeIndexes");
const QString kShapesKey = QStringLiteral("shapes");

// A draw context of one colour, released with the scope.
class SolidContext {
public:
    // The shader's colour and the flags are set once here. Callers change only the colour and the
    // model-view transform between draws, so one context serves a whole pass of outlines and
    // handles.
    SolidContext(KMRGBA colour, KMTransform3DRef transform, uint32_t flags)
        : m_context(KMDrawContextCreate()), m_shader(KMCreateShader_SolidColor(colour))
    {
        KMDrawContextSetShader(m_context, m_shader);
        KMDrawContextSetFlags(m_context, flags);
        KMDrawContextSetModelViewTransform(m_context, transform);
    }
    // Releases the context and the shader it created. Copying is deleted so that each one is
    // released exactly once.
    ~SolidContext()
    {
        KMDrawContextRelease(m_context);
        KMShaderRelease(m_shader);
    }
    SolidContext(const SolidContext&) = delete;
    SolidContext& operator=(const SolidContext&) = delete;
    void setColour(KMRGBA colour) { KMShaderSetParameterRGBA(m_shader, 0, colour); }
    void setTransform(KMTransform3DRef transform) { KMDrawContextSetModelViewTransform(m_context, transform); }
    KMDrawContextRef ref() const { return m_context; }

private:
    KMDrawContextRef m_context;
    KMShaderRef m_shader;
};

// Takes a transform that the caller created and releases it when the scope ends. Because of this,
// the early returns in picking and drawing do not need their own release calls.
struct OwnedTransform {
    explicit OwnedTransform(KMTransform3DRef transform) : ref(transform) {}
    ~OwnedTransform() { KMTransform3DRelease(ref); }
    OwnedTransform(const OwnedTransform&) = delete;
    OwnedTransform& operator=(const OwnedTransform&) = delete;
    KMTransform3DRef ref;
};

// Maps a 2D point as a vector with z set to 0 through a 3D transform, then drops the resulting z.
QPointF carried(KMTransform3DRef transform, QPointF point)
{
    double x = point.x(), y = point.y(), z = 0;
    KMTransform3DTransformVector(transform, &x, &y, &z);
    return QPointF(x, y);
}

// Multiplies all four channels, alpha included, which matches the premultiplied blending the draw
// contexts use. For example, o = 0.5 turns (1, 1, 0.5, 1) into (0.5, 0.5, 0.25, 0.5).
KMRGBA scaled(KMRGBA c, double o)
{
    return KMRGBAMake(c.r * o, c.g * o, c.b * o, c.a * o);
}

// The shape sampled into (x, y, z, w) vertices, at most `samples` a segment.
std::vector<double> sampled(const ZWStyledShape& shape, qint64 samples, qint64* count)
{
    // Room is (segments + 2) × samples + 256 vertices of four doubles each. For example, 3
    // segments at 16 samples give 5 × 16 + 256 = 336 vertices, which is 1344 doubles. If sampling
    // fails, the count is reset to 0, so callers skip the shape through their count < 2 test.
    const qint64 room = (shape.numberOfSegments() + 2) * samples + 256;
    std::vector<double> vertices(size_t(room) * 4);
    *count = 0;
    if (!shape.getXYZWVertices(vertices.data(), room, samples, count))
        *count = 0;
    return vertices;
}

// Builds a run of consecutive indexes. For example, first 5 and count 2 give [5, 6], and count 0
// gives an empty list. The undo handlers read only the first and last entries of such a list.
QVariantList indexesVariant(qint64 first, qint64 count)
{
    QVariantList list;
    for (qint64 i = 0; i < count; ++i)
        list.append(first + i);
    return list;
}

// Duplicate entries collapse into one, and the set keeps the point indexes in ascending order.
std::set<qint64> pointsFromVariant(const QVariant& value)
{
    std::set<qint64> points;
    for (const QVariant& v : value.toList())
        points.insert(v.toLongLong());
    return points;
}

// Only used for the undo log lines; [3, 4] is printed as "[3, 4]".
QString describeIndexes(const QVariantList& indexes)
{
    QStringList parts;
    for (const QVariant& v : indexes)
        parts.append(QString::number(v.toLongLong()));
    return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
}

// Header hints. The empty-layer hint takes precedence whenever the layer has no shapes.
const QString kLayerHeaderHint = QStringLiteral("Double-click to select shapes");
const QString kEmptyLayerHint = QStringLiteral("Empty layer. Draw with a tool to create shapes");

} // namespace

// Stores index + 1 in 24 bits: red holds the low byte, green the middle byte and blue the high
// byte. Transparent black therefore means "no shape", which is what an untouched bitmap pixel
// holds. For example, index 300 becomes v = 301, giving red 45/255, green 1/255 and blue 0.
KMRGBA oscObjectSelectionMap_pixelRGBAForShapeIndex(qint64 index)
{
    if (index == kVivuShapeNotFound || index < 0)
        return KMRGBAMake(0, 0, 0, 0);
    const quint64 v = quint64(index) + 1;
    return KMRGBAMake(double(v & 0xff) / 255.0, double((v >> 8) & 0xff) / 255.0, double((v >> 16) & 0xff) / 255.0, 1.0);
}

// Reverses the colour encoding from a 4-byte BGRA pixel and ignores alpha. The caller must pass x
// and y inside the buffer, because only negative values are rejected here. For example, red 45,
// green 1, blue 0 gives 45 + 256 − 1 = 300.
qint64 oscObjectSelectionMap_shapeIndexForPixel_BGRA(const uint8_t* pixels, size_t rowBytes, qint64 x, qint64 y)
{
    if (!pixels || x < 0 || y < 0)
        return kVivuShapeNotFound;
    const uint8_t* p = pixels + size_t(y) * rowBytes + size_t(x) * 4;
    const qint64 blue = p[0], green = p[1], red = p[2];
    if (red == 0 && green == 0 && blue == 0)
        return kVivuShapeNotFound;
    return red + green * 256 + blue * 65536 - 1;
}

// Rounds each coordinate to the nearest multiple of the step and then moves it back by half a
// step. For example, x = 7 with step 4 gives round(1.75) × 4 − 2 = 6, and x = 6 gives round(1.5) ×
// 4 − 2 = 6 as well.
QPointF snapPoint(double x, double y, double stepX, double stepY)
{
    // std::round takes halves away from zero.
    return QPointF(std::round(x / stepX) * stepX - stepX * 0.5, std::round(y / stepY) * stepY - stepY * 0.5);
}

VivuLayerUIController_Shapes::VivuLayerUIController_Shapes()
    : m_newShapeFillC(ZWColor::white()), m_newShapeStrokeC(ZWColor::black())
{
}

VivuLayerUIController_Shapes::~VivuLayerUIController_Shapes() = default;

// --- the layer's shapes

std::shared_ptr<VivuShapesNode> VivuLayerUIController_Shapes::shapesNode() const
{
    // Returns null when there is no layer or when the layer's source node is not a shapes node.
    // Every shape operation below bails out in that case.
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    return layer ? std::dynamic_pointer_cast<VivuShapesNode>(layer->sourceNode()) : nullptr;
}

QList<ZWStyledShapePtr> VivuLayerUIController_Shapes::shapesArray() const
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    // An empty list stands in for a missing node, so range checks against its size simply fail.
    return node ? node->shapes() : QList<ZWStyledShapePtr>();
}

void VivuLayerUIController_Shapes::setRepresentedObject(const ZWObjectPtr& object)
{
    VivuLayerUIController::setRepresentedObject(object);
    // The selected index referred to the previous object's shapes, so it is cleared whenever the
    // represented object changes.
    m_selShape = kVivuShapeNotFound;
}

void VivuLayerUIController_Shapes::setSelected(bool selected)
{
    // Only gaining selection with a shape already selected re-announces that shape. Deselecting
    // posts nothing.
    if (selected && m_selShape != kVivuShapeNotFound)
        _notifyOfSubobjectSelectionChange();
}

bool VivuLayerUIController_Shapes::hasValidSelection() const
{
    // True only when the index lies inside the current shape list; the "not found" marker never
    // passes.
    return m_selShape >= 0 && m_selShape < shapesArray().size();
}

void VivuLayerUIController_Shapes::replaceShapeAt(qint64 index, const ZWStyledShapePtr& shape)
{
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    // An out-of-range index or a missing node is ignored without any log. The edited list is
    // handed back to the node as a whole through setShapes.
    if (!node || index < 0 || index >= node->shapes().size())
        return;
    QList<ZWStyledShapePtr> list = node->shapes();
    list[index] = shape;
    node->setShapes(list);
}

KMTransform3DRef VivuLayerUIController_Shapes::layerTransform() const
{
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    // Returns null when the layer has no transform node. Picking and drawing skip the
    // concatenation in that case.
    return trs ? trs->transform3D() : nullptr;
}

KMTransform3DRef VivuLayerUIController_Shapes::layerInverseTransform() const
{
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    return trs ? trs->inverseTransform3D() : nullptr;
}

QPointF VivuLayerUIController_Shapes::toLayer(QPointF imagePoint) const
{
    return carried(layerInverseTransform(), imagePoint);
}

void VivuLayerUIController_Shapes::redraw()
{
    // When the controller is a QObject, the guarded pointer must still be alive before it is
    // called. Controllers that are not QObjects are called unconditionally.
    if (m_oscController && (!m_oscControllerObject.isNull() || !dynamic_cast<QObject*>(m_oscController)))
        m_oscController->oscSetNeedsDisplay(true);
}

void VivuLayerUIController_Shapes::registerUndo(void (VivuLayerUIController_Shapes::*handler)(const QVariantMap&),
                                                const QVariantMap& record, const QString& actionName)
{
    // Without an undo manager, nothing is recorded.
    ZWUndoManager* manager = undoManager();
    if (!manager)
        return;
    manager->registerUndo(this, handler, QVariant(record));
    // The action name is set only for the first step of a user action. The handlers' reverse
    // registrations happen while undoing or redoing and pass an empty name, so the menu title set
    // by the original action is kept.
    if (!actionName.isEmpty() && !manager->isUndoing() && !manager->isRedoing())
        manager->setActionName(actionName);
}

void VivuLayerUIController_Shapes::showAlert(const QString& message, const QString& informative)
{
    // A one-button informational alert.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, message, informative, {QStringLiteral("Ok")});
}

// --- notifications and the model update

void VivuLayerUIController_Shapes::_notifyOfSubobjectSelectionChange()
{
    // The selection is described by dynamic properties on a stack QObject: zero or one shape, plus
    // the layer and the node. That object lives only during the post call.
    const QList<ZWStyledShapePtr> selected = _selectedShapes();
    QObject selection;
    QVariantList objects;
    for (const ZWStyledShapePtr& shape : selected)
        objects.append(ZWVariant(std::static_pointer_cast<ZWObject>(shape)));
    selection.setProperty("selectedObjects", objects);
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    selection.setProperty("layer", layer ? ZWVariant(std::static_pointer_cast<ZWObject>(layer)) : QVariant());
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    selection.setProperty("node", node ? ZWVariant(std::static_pointer_cast<ZWObject>(node)) : QVariant());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentSubObjectSelectionDidChangeNotification,
                                               ZWObjectRef(&selection),
                                               {{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
}

void VivuLayerUIController_Shapes::_didModifyShapes()
{
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (!layer || !node)
        return;
    // The document's current frame is converted into the layer's own frame through the tiled
    // patch. Without a document the frame stays 0 and the problem is logged.
    VivuCanvasOSCHost* controller = m_oscController;
    QBTDocument* document = controller ? controller->oscActiveDocument() : nullptr;
    qint64 frame = 0;
    if (document) {
        frame = document->currentFrame();
        if (VivuPatch* patch = document->tiledPatch())
            frame = patch->convertFrameToLayer(frame, layer.get(), nullptr);
    } else {
        ZWLog(QStringLiteral("%s: no oscController, can't get document"), ZW_METHOD_NAME);
    }
    bool didModifyTimeline = false;
    // A content layer records the change at that frame and may report that its timeline changed.
    // Any other layer only tells the node that its shapes were updated.
    if (auto* content = dynamic_cast<VivuContentLayer*>(layer.get()))
        content->contentWasUpdatedInUIActionAtFrame(frame, undoManager(), &didModifyTimeline);
    else
        node->shapesWereUpdated();
    // The timeline flag is passed on as a marker key so that observers can refresh the timeline as
    // well as the node.
    notifyOfModifiedNode(node, controller,
                         didModifyTimeline ? QStringList{QStringLiteral("__didModifyTimeline")} : QStringList());
    redraw();
}

// --- the shapes panel

std::optional<qint64> VivuLayerUIController_Shapes::selectedShapeIndex() const
{
    // Any index other than the "not found" marker is returned as-is, without a range check.
    if (m_selShape == kVivuShapeNotFound)
        return std::nullopt;
    return m_selShape;
}

void VivuLayerUIController_Shapes::setSelectedShapeIndexesFromInspector(const QList<qint64>& indexes)
{
    // The controller tracks only one shape. For example, [2] selects shape 2, while [] or [2, 5]
    // clear the selection.
    m_selShape = indexes.size() == 1 ? indexes.first() : kVivuShapeNotFound;
    redraw();
}

// --- picking

QSizeF VivuLayerUIController_Shapes::_pixelSizeForOSC() const
{
    // Maps a distance of one view pixel through the view-to-image transform to get the size of a
    // view pixel in image units. fabs keeps the result positive on flipped axes. Without a
    // controller the size is 1 × 1.
    if (!m_oscController)
        return QSizeF(1, 1);
    double w = 1, h = 1, z = 0;
    KMTransform3DTransformDistance(m_oscController->viewToImageKMTransform(), &w, &h, &z);
    return QSizeF(std::fabs(w), std::fabs(h));
}

// Each handle is shifted 2 pixel-sizes right and down, then tested against a box of ±6 pixel-sizes
// around the point; the first handle that fits wins. For example, with a pixel size of 0.5 a
// handle at (10, 10) is tested at (11, 11) and is hit for any point x in [8, 14]. Shapes with
// fewer than two handles never match.
qint64 VivuLayerUIController_Shapes::_indexOfHandleInShape(const ZWStyledShape* shape, QPointF point, QSizeF pixelSize)
{
    if (!shape)
        return kVivuShapeNotFound;
    const qint64 count = shape->numberOfHandles();
    if (count < 2)
        return kVivuShapeNotFound;
    std::vector<QPointF> handles(static_cast<size_t>(count));
    shape->getHandlePointsInArray(handles.data(), count);
    const double w = pixelSize.width(), h = pixelSize.height();
    for (qint64 i = 0; i < count; ++i) {
        const QPointF p = handles[size_t(i)] + QPointF(2 * w, 2 * h);
        if (p.x() >= point.x() - 6 * w && p.x() <= point.x() + 6 * w && p.y() >= point.y() - 6 * h &&
            p.y() <= point.y() + 6 * h)
            return i;
    }
    return kVivuShapeNotFound;
}

QPointF VivuLayerUIController_Shapes::_snapPoint(QPointF point, VivuCanvasOSCHost& controller,
                                                 KMTransform3DRef inverseTransform)
{
    // The snap distance is given in image pixels and is converted into a step through the inverse
    // transform. Snapping is skipped when the distance is not positive or when either converted
    // step comes out as zero, since that would divide by zero.
    const double d = controller.oscSnapDistanceInImagePixels();
    double sx = d, sy = d, z = 0;
    KMTransform3DTransformDistance(inverseTransform, &sx, &sy, &z);
    if (d > 0 && sx != 0 && sy != 0)
        return snapPoint(point.x(), point.y(), sx, sy);
    return point;
}

void VivuLayerUIController_Shapes::_doPickingSelectionAtImagePosition(QPointF position, VivuCanvasOSCHost* controller)
{
    // Without a canvas to draw the picture for, nothing can be picked.
    if (!controller) {
        ZWLog(QStringLiteral("** %s: oscController is nil"), ZW_METHOD_NAME);
        return;
    }
    // A view of zero width has no pixels to pick from, so the current selection is left untouched.
    if (!(controller->viewKMSize().width() > 0)) {
        ZWLog(QStringLiteral("** %s: oscController view size w is zero"), ZW_METHOD_NAME);
        return;
    }
    qint64 index = _pickFilledShapeIndexAtImagePosition(position, *controller);
    // An index outside the layer's shapes becomes "not found". This covers a pixel colour that
    // matches no current shape, such as the edit shape appended after the layer's shapes.
    if (index != kVivuShapeNotFound && (index < 0 || index >= shapesArray().size())) {
        ZWLog(QStringLiteral("*** shapes OSC: invalid shape index picked from view: %ld"), index);
        index = kVivuShapeNotFound;
    }
    // The notify and redraw run even when nothing was hit, so clicking empty space clears the
    // selection.
    m_selShape = index;
    _notifyOfSubobjectSelectionChange();
    controller->oscSetNeedsDisplay(true);
}

qint64 VivuLayerUIController_Shapes::_pickFilledShapeIndexAtImagePosition(QPointF position,
                                                                         VivuCanvasOSCHost& controller, bool smallPicture)
{
    // A backing scale of zero or less is treated as 1. The picture is drawn in backing pixels, not
    // in view points.
    const double b = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    const QSizeF viewPixels = controller.viewKMSize() * b;
    const QPointF pick = carried(controller.imageToViewKMTransform(), position);
    const double width = std::trunc(viewPixels.width()), height = std::trunc(viewPixels.height());
    // A point outside the view is rejected before any bitmap is allocated.
    if (!(pick.x() >= 0 && pick.x() < width && pick.y() >= 0 && pick.y() < height))
        return kVivuShapeNotFound;
    // The picture: the whole view, or a square around the pick point with the shapes moved accordingly.
    QPointF origin(0, 0);
    QSizeF size(width, height);
    // The small picture is a 16 × 16 square centred on the floored pick point. For example, a pick
    // at (100.7, 40.2) gives origin (92, 32), and the pixel read later is (trunc 8.7, trunc 8.2) =
    // (8, 8).
    if (smallPicture) {
        constexpr double kSide = 16;
        origin = QPointF(std::floor(pick.x()) - kSide / 2, std::floor(pick.y()) - kSide / 2);
        size = QSizeF(kSide, kSide);
    }
    const std::shared_ptr<ZWCairoBitmap> bitmap = ZWCairoBitmap::create(size);
    if (!bitmap)
        return kVivuShapeNotFound;

    // The picking transform is the same chain the outlines use: the layer transform, then
    // image-to-view, plus a shift by the picture's origin. That shift moves the square's corner to
    // the bitmap's (0, 0).
    const OwnedTransform t(KMTransform3DCreateIdentity());
    if (KMTransform3DRef layer = layerTransform())
        KMTransform3DConcat(t.ref, layer);
    KMTransform3DConcat(t.ref, controller.imageToViewKMTransform());
    KMTransform3DTranslate(t.ref, -origin.x(), -origin.y(), 0);

    QList<ZWStyledShapePtr> shapes = shapesArray();
    // The shape being edited can be picked too. It takes the index one past the layer's shapes.
    if (m_editShape)
        shapes.append(m_editShape);
    cairo_t* cr = bitmap->lockAndSaveCairoContext();
    if (!cr)
        return kVivuShapeNotFound;
    // Without antialiasing, an edge pixel can never blend two index colours into a third colour
    // that would decode as some other shape.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Shapes are painted in list order, so where they overlap the later (topmost) shape owns the
    // pixel.
    for (qint64 k = 0; k < shapes.size(); ++k) {
        const ZWStyledShapePtr& shape = shapes.at(k);
        if (!shape)
            continue;
        qint64 count = 0;
        // Eight samples per segment are used here, which is coarser than the sixteen used for
        // drawing outlines.
        std::vector<double> v = sampled(*shape, 8, &count);
        if (count < 2)
            continue;
        for (qint64 i = 0; i < count; ++i)
            KMTransform3DTransformVector(t.ref, &v[size_t(4 * i)], &v[size_t(4 * i + 1)], &v[size_t(4 * i + 2)]);
        const bool closed = shape->isClosed();
        // A closed shape leaves out its last sampled vertex and is closed with cairo_close_path,
        // then filled. An open shape is stroked instead.
        const qint64 used = closed ? count - 1 : count;
        cairo_new_path(cr);
        cairo_move_to(cr, v[0], v[1]);
        for (qint64 i = 1; i < used; ++i)
            cairo_line_to(cr, v[size_t(4 * i)], v[size_t(4 * i + 1)]);
        const KMRGBA c = oscObjectSelectionMap_pixelRGBAForShapeIndex(k);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1.0);
        if (closed) {
            cairo_close_path(cr);
            cairo_fill(cr);
        } else {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            // Open shapes use square caps so their ends can also be picked. Shapes with per-vertex
            // weights get a fixed 6-pixel line, because a single width cannot describe them.
            cairo_set_line_width(cr, shape->hasPerVertexStrokeWeights() ? 6.0 : shape->strokeWidth());
            cairo_stroke(cr);
        }
    }
    bitmap->unlockAndRestoreCairoContext();
    bitmap->willModifyFrameBuffer();
    size_t rowBytes = 0, bytesPerPixel = 0;
    auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &rowBytes, &bytesPerPixel));
    // The pick point is converted into the picture's own pixel coordinates before its colour is
    // decoded.
    const qint64 x = qint64(std::trunc(pick.x() - origin.x())), y = qint64(std::trunc(pick.y() - origin.y()));
    const qint64 picked = pixels ? oscObjectSelectionMap_shapeIndexForPixel_BGRA(pixels, rowBytes, x, y) : kVivuShapeNotFound;
    if (pixels)
        KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
    return picked;
}

// --- drawing

void VivuLayerUIController_Shapes::renderOSCInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    const QString tool = controller.oscActiveToolName();
    // The subobject override makes the controller behave as if a point tool were active, whatever
    // tool is actually chosen.
    const bool s = m_overrideToSubobjectSel;
    bool handles = true;
    const std::shared_ptr<VivuLayer> layer = representedLayer();
    // The box and header appear with the plain select tool, or in override mode while no points
    // are selected.
    if ((!s && tool == QStringLiteral("select")) || (s && m_selPoints.empty())) {
        drawBoundingBoxOSCInSurface(surface, controller, false);
        double vertices[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        // If the bounding box cannot be computed, the header is given all-zero corners.
        if (!getBoundingBoxVertices(vertices))
            std::fill(std::begin(vertices), std::end(vertices), 0.0);
        // The double-click hint is not shown in override mode, because point editing is already
        // active there.
        QString detail = s ? QString() : kLayerHeaderHint;
        if (shapesArray().isEmpty())
            detail = kEmptyLayerHint;
        drawLayerHeader(layer ? layer->name() : QString(), detail, vertices, surface, controller);
    }
    if (tool == QStringLiteral("gradient")) {
        // The gradient tool draws the box in its second style and hides the shape handles.
        drawBoundingBoxOSCInSurface(surface, controller, true);
        handles = false;
    }
    if (!shapesNode())
        return;
    static const QStringList kOutlineTools = {
        QStringLiteral("shapeComponentSelect"), QStringLiteral("drawShape"), QStringLiteral("drawRect"),
        QStringLiteral("drawOval"), QStringLiteral("drawLine"), QStringLiteral("gradient"),
        QStringLiteral("shapeComponentDelete"), QStringLiteral("shapeComponentSubdivide")};
    // Point tools and drawing tools show outlines with handles. The brush tool instead shows its
    // temporary bitmap, plus outlines only when onion skin is on.
    if (s || kOutlineTools.contains(tool)) {
        _drawOSCShapesInSurface(surface, handles, controller);
    } else if (tool == QStringLiteral("drawBrushStroke")) {
        if (m_editShape)
            _drawBrushEditLayerInSurface(surface, controller);
        if (m_onionSkinEnabled)
            _drawOSCShapesInSurface(surface, true, controller);
    }
    // The rubber band is drawn last so it stays on top of the shapes and handles.
    drawRubberbandSelectionInSurface(surface, controller, nullptr, KMRGBAMake(1, 1, 1, 0.8));
}

void VivuLayerUIController_Shapes::_drawOSCShapesInSurface(KMSurfaceRef surface, bool drawHandles,
                                                           VivuCanvasOSCHost& controller)
{
    QList<ZWStyledShapePtr> shapes = shapesArray();
    // Kept so that the appended edit shape is never coloured as the selected shape.
    const qint64 layerShapeCount = shapes.size();
    if (m_editShape)
        shapes.append(m_editShape);
    const OwnedTransform mv(KMTransform3DCreateIdentity());
    if (KMTransform3DRef layer = layerTransform())
        KMTransform3DConcat(mv.ref, layer);
    KMTransform3DConcat(mv.ref, controller.imageToViewKMTransform());
    // The shadow pass uses the same transform moved 1 unit right and down.
    const OwnedTransform offset(KMTransform3DCopy(mv.ref));
    KMTransform3DTranslate(offset.ref, 1, 1, 0);
    const bool hasSelection = m_selShape != kVivuShapeNotFound;
    const double o = 1.0;

    KMRGBA wire = wireframeRGBA();
    const KMRGBA selected = selectedWireframeRGBA();
    if (hasSelection)
        wire.a *= 0.5;
    SolidContext context(KMRGBAMake(0, 0, 0, 0.8 * o * o), mv.ref,
                         kKMDrawFlag_Reserved10000 | kKMDrawFlag_BlendOverPremultiplied);
    // Each shape is drawn twice: first a dark shadow through the offset transform, then its
    // wireframe colour through the plain transform.
    for (qint64 k = 0; k < shapes.size(); ++k) {
        const ZWStyledShapePtr& shape = shapes.at(k);
        if (!shape)
            continue;
        qint64 count = 0;
        const std::vector<double> v = sampled(*shape, 16, &count);
        if (count < 2)
            continue;
        const uint32_t kind = shape->isClosed() ? kKMPrimitive_LineLoop : kKMPrimitive_LineStrip;
        // Closed shapes drop their last sampled vertex, because the line loop joins the ends
        // itself.
        const qint64 used = shape->isClosed() ? count - 1 : count;
        context.setColour(KMRGBAMake(0, 0, 0, 0.8 * o * o));
        context.setTransform(offset.ref);
        KMSurfaceDrawPrimitive(surface, kind, v.data(), uint32_t(used), 1, context.ref());
        context.setColour(scaled(hasSelection && k == m_selShape && k < layerShapeCount ? selected : wire, o));
        context.setTransform(mv.ref);
        KMSurfaceDrawPrimitive(surface, kind, v.data(), uint32_t(used), 1, context.ref());
    }
    if (!drawHandles)
        return;

    std::vector<QPointF> handles;
    // Handles of the selected shape are shown for every tool except the pen. Shapes with fewer
    // than two handles show none.
    if (hasSelection && m_selTool != kVivuShapeToolPen && m_selShape < shapes.size()) {
        const ZWStyledShapePtr& shape = shapes.at(m_selShape);
        handles.resize(size_t(std::max<qint64>(shape->numberOfHandles(), 0)));
        if (handles.size() >= 2)
            shape->getHandlePointsInArray(handles.data(), qint64(handles.size()));
        else
            handles.clear();
    } else if (m_selTool == kVivuShapeToolPen && m_editShape) {
        // A pen shape with no segments yet shows only its start point.
        if (m_editShape->numberOfSegments() == 0) {
            handles.push_back(m_editStartPoint);
        } else {
            handles.resize(size_t(m_editShape->numberOfHandles()));
            m_editShape->getHandlePointsInArray(handles.data(), qint64(handles.size()));
        }
    }
    if (handles.empty())
        return;
    const double b = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    // The handle half-size is 2.5 view pixels times the backing scale; for example, 5 on a 2×
    // display.
    const double half = 2.5 * b;
    // Handles are mapped into view space first and drawn without a transform, so their size does
    // not change with zoom.
    context.setTransform(nullptr);
    std::vector<QPointF> inView;
    for (const QPointF& p : handles)
        inView.push_back(carried(mv.ref, p));
    context.setColour(KMRGBAMake(0, 0, 0, 0.9 * o * o));
    // Every handle first gets a dark square offset by one unit. On top of that, selected or
    // rubber-banded points are filled white and the rest are outlined in pale yellow.
    for (const QPointF& p : inView)
        VivuLayerUIDrawDragHandle(surface, context.ref(), kKMPrimitive_Quad, p.x() + 1, p.y() + 1, half);
    for (size_t i = 0; i < inView.size(); ++i) {
        const bool isSelected = m_selPoints.count(qint64(i)) || m_rubberbandSelPoints.count(qint64(i));
        context.setColour(scaled(isSelected ? KMRGBAMake(1, 1, 1, 1) : KMRGBAMake(1, 1, 0.5, 1), o));
        VivuLayerUIDrawDragHandle(surface, context.ref(), isSelected ? kKMPrimitive_Quad : kKMPrimitive_LineLoop,
                                  inView[i].x(), inView[i].y(), half);
    }
}

void VivuLayerUIController_Shapes::_drawBrushEditLayerInSurface(KMSurfaceRef surface, VivuCanvasOSCHost& controller)
{
    // Both the temporary node and its bitmap must exist. A brush edit missing either one is logged
    // and skipped.
    if (!m_brushEditTempNode || !m_brushEditTempBitmap) {
        ZWLog(QStringLiteral("** %s: no temp node"), ZW_METHOD_NAME);
        return;
    }
    KMTextureRef texture = m_brushEditTempBitmap->kmTexture();
    if (!texture) {
        ZWLog(QStringLiteral("** %s: no texture"), ZW_METHOD_NAME);
        return;
    }
    KMDrawContextRef context = KMDrawContextWithTexture(texture);
    const OwnedTransform mv(KMTransform3DCreateIdentity());
    KMTransform3DConcat(mv.ref, controller.imageToViewKMTransform());
    KMDrawContextSetModelViewTransform(context, mv.ref);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOverPremultiplied);
    double vertices[16];
    // The bitmap covers image space from 0 to its pixel size. Only image-to-view is applied, not
    // the layer transform.
    KMSetQuadVerticesXYUV(vertices, KMRectMake(0, 0, m_brushEditTempBitmap->pixelsWide(),
                                              m_brushEditTempBitmap->pixelsHigh()), KMUnitRect);
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, context);
}

// --- whole shapes

QList<ZWStyledShapePtr> VivuLayerUIController_Shapes::_selectedShapes() const
{
    // The controller holds a single index, so the result has zero or one shape. A stale index
    // yields an empty list.
    if (m_selShape == kVivuShapeNotFound)
        return {};
    const QList<ZWStyledShapePtr> shapes = shapesArray();
    if (m_selShape < 0 || m_selShape >= shapes.size())
        return {};
    return {shapes.at(m_selShape)};
}

void VivuLayerUIController_Shapes::duplicateSelected(QObject*)
{
    const QList<ZWStyledShapePtr> selected = _selectedShapes();
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (selected.isEmpty() || !node)
        return;
    QList<ZWStyledShapePtr> list = node->shapes();
    // The copies go to the end of the list, starting at the old count.
    const qint64 first = list.size();
    // Each copy is moved 20 units in x and y so it does not sit exactly on top of its source.
    const QTransform move = QTransform::fromTranslate(20.0, 20.0);
    for (const ZWStyledShapePtr& shape : selected) {
        auto copy = std::static_pointer_cast<ZWStyledShape>(shape->copyObject());
        copy->transformUsingAffineTransform(&move);
        list.append(copy);
    }
    node->setShapes(list);
    // The selection moves to the last copy. For example, with 4 shapes the copy becomes index 4,
    // and the undo record is [4].
    m_selShape = list.size() - 1;
    _notifyOfSubobjectSelectionChange();
    _didModifyShapes();
    registerUndo(&VivuLayerUIController_Shapes::deleteShapesFromUndo,
                 {{kShapeIndexesKey, indexesVariant(first, selected.size())}},
                 QStringLiteral("Duplicate Selected Shape(s)"));
}

bool VivuLayerUIController_Shapes::handleDeleteSelection()
{
    const QList<ZWStyledShapePtr> selected = _selectedShapes();
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (selected.isEmpty() || !node)
        return false;
    QList<ZWStyledShapePtr> list = node->shapes();
    // The shape is found by its shared pointer, not by its contents. A shape that is no longer in
    // the list returns false and nothing is deleted.
    const qint64 index = list.indexOf(selected.first());
    if (index < 0)
        return false;
    list.removeAt(index);
    node->setShapes(list);
    m_selShape = kVivuShapeNotFound;
    _notifyOfSubobjectSelectionChange();
    _didModifyShapes();
    // The undo record holds the removed shape object and its former index, so undo puts the same
    // object back at the same place.
    registerUndo(&VivuLayerUIController_Shapes::addShapesFromUndo,
                 {{kShapeIndexesKey, indexesVariant(index, 1)},
                  {kShapesKey, QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(selected.first()))}}},
                 QStringLiteral("Delete Selected Shape"));
    return true;
}

bool VivuLayerUIController_Shapes::handleNudgeBy(QPointF offset)
{
    const QList<ZWStyledShapePtr> selected = _selectedShapes();
    if (selected.isEmpty())
        return false;
    const ZWStyledShapePtr& shape = selected.first();
    // With a shape selected but no points selected, the nudge is consumed (returns true) without
    // changing anything.
    if (m_selPoints.empty())
        return true;
    // The nudged shape is a copy, so the step's record keeps the shape as it was.
    auto moved = std::static_pointer_cast<ZWStyledShape>(shape->copyObject());
    // When every handle is selected, the whole shape is translated. Otherwise each selected point
    // moves both sides of its joint.
    if (qint64(m_selPoints.size()) == moved->numberOfHandles()) {
        const QTransform move = QTransform::fromTranslate(offset.x(), offset.y());
        moved->transformUsingAffineTransform(&move);
    } else {
        const qint64 n = moved->numberOfSegments();
        // Point i is the start of segment i and the end of segment i − 1. For example, with n = 3,
        // point 1 moves the start of segment 1 and the end of segment 0. Point n moves only the
        // end of the last segment, and indexes above n are skipped.
        for (const qint64 i : m_selPoints) {
            if (i < 0 || i > n || n == 0)
                continue;
            if (i < n) {
                KMCurveSegment s = moved->segmentAtIndex(i);
                ZWSetSegmentStart(s, ZWSegmentStart(s) + offset);
                moved->setSegment(s, i);
            }
            if (i > 0) {
                KMCurveSegment s = moved->segmentAtIndex(i - 1);
                ZWSetSegmentEnd(s, ZWSegmentEnd(s) + offset);
                moved->setSegment(s, i - 1);
            }
        }
        // The control points of cardinal segments are recomputed, so the curves follow the moved
        // points.
        moved->setAutomaticControlPointsForCardinalSegments();
    }
    const qint64 index = m_selShape;
    // The replace, the update and the undo registration are bracketed as one UI action.
    startUIAction();
    replaceShapeAt(index, moved);
    _didModifyShapes();
    registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo,
                 {{kShapeIndexKey, index}, {kShapeKey, ZWVariant(std::static_pointer_cast<ZWObject>(shape))}},
                 QStringLiteral("Nudge Shape"));
    endUIAction();
    return true;
}

// --- undo handlers

void VivuLayerUIController_Shapes::replaceShapeFromUndo(const QVariantMap& record)
{
    const qint64 index = record.value(kShapeIndexKey).toLongLong();
    const QList<ZWStyledShapePtr> shapes = shapesArray();
    const auto shape = ZWObjectFromVariant<ZWStyledShape>(record.value(kShapeKey));
    // An invalid record is logged and registers no reverse step, so the undo chain stops here.
    if (index < 0 || index >= shapes.size() || !shape) {
        ZWLog(QStringLiteral("** %s: invalid index (%ld, %ld)"), ZW_METHOD_NAME, index, qint64(shapes.size()));
        return;
    }
    const ZWStyledShapePtr replaced = shapes.at(index);
    replaceShapeAt(index, shape);
    _didModifyShapes();
    if (record.contains(kSelectedPointsKey))
        m_selPoints = pointsFromVariant(record.value(kSelectedPointsKey));
    // The reverse record carries the shape that was just replaced, so redo swaps it back. Any
    // selected points are kept in the reverse record too.
    QVariantMap reverse = record;
    reverse.insert(kShapeKey, ZWVariant(std::static_pointer_cast<ZWObject>(replaced)));
    registerUndo(&VivuLayerUIController_Shapes::replaceShapeFromUndo, reverse, QString());
}

void VivuLayerUIController_Shapes::addShapesFromUndo(const QVariantMap& record)
{
    const QVariantList indexes = record.value(kShapeIndexesKey).toList();
    ZWLog(QStringLiteral("%s, %s"), ZW_METHOD_NAME, describeIndexes(indexes));
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    const QVariantList shapes = record.value(kShapesKey).toList();
    // The number of shapes must equal the number of indexes, one shape per index.
    if (!node || indexes.isEmpty() || shapes.size() != indexes.size())
        return;
    QList<ZWStyledShapePtr> list = node->shapes();
    const qint64 first = indexes.first().toLongLong(), last = indexes.last().toLongLong();
    // Only the first and last indexes are read, so they must form an ascending run with no gaps.
    // Last may equal the count, which appends. For example, 4 shapes with [4] inserts at 4.
    if (first < 0 || last > list.size()) {
        ZWLog(QStringLiteral("** %s: invalid indexes (last %ld, count is %ld)"), ZW_METHOD_NAME, last, qint64(list.size()));
        return;
    }
    // Inserting in ascending order leaves the restored shapes at consecutive indexes.
    for (qint64 j = first; j <= last; ++j)
        list.insert(j, ZWObjectFromVariant<ZWStyledShape>(shapes.at(j - first)));
    node->setShapes(list);
    m_selShape = first;
    _notifyOfSubobjectSelectionChange();
    _didModifyShapes();
    QVariantMap reverse = record;
    // The shapes are dropped from the reverse record, because the delete step collects them again
    // at the moment it removes them.
    reverse.remove(kShapesKey);
    registerUndo(&VivuLayerUIController_Shapes::deleteShapesFromUndo, reverse, QString());
}

void VivuLayerUIController_Shapes::deleteShapesFromUndo(const QVariantMap& record)
{
    const QVariantList indexes = record.value(kShapeIndexesKey).toList();
    ZWLog(QStringLiteral("%s, %s"), ZW_METHOD_NAME, describeIndexes(indexes));
    const std::shared_ptr<VivuShapesNode> node = shapesNode();
    if (!node || indexes.isEmpty())
        return;
    QList<ZWStyledShapePtr> list = node->shapes();
    const qint64 first = indexes.first().toLongLong(), last = indexes.last().toLongLong();
    // Every index must point at an existing shape. For example, [4, 5] needs at least 6 shapes and
    // removes 2 of them.
    if (first < 0 || last >= list.size()) {
        ZWLog(QStringLiteral("** %s: invalid indexes (last %ld, count is %ld)"), ZW_METHOD_NAME, last, qint64(list.size()));
        return;
    }
    QVariantList removed;
    for (qint64 j = first; j <= last; ++j)
        removed.append(ZWVariant(std::static_pointer_cast<ZWObject>(list.at(j))));
    list.remove(first, last - first + 1);
    node->setShapes(list);
    m_selShape = kVivuShapeNotFound;
    _notifyOfSubobjectSelectionChange();
    _didModifyShapes();
    // The reverse record gains the removed shapes, so redoing the add restores those same objects.
    QVariantMap reverse = record;
    reverse.insert(kShapesKey, removed);
    registerUndo(&VivuLayerUIController_Shapes::addShapesFromUndo, reverse, QString());
}

// --- the point tools' tracking area and cursor

QVariantList VivuLayerUIController_Shapes::recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView* view,
                                                                                  VivuCanvasOSCHost& controller)
{
    const QStringList stack = controller.oscActiveToolStack();
    // If any of the three point tools is anywhere in the tool stack, the layer gets its own
    // tracking area; otherwise the base class's areas are used.
    for (const char* tool : {"shapeComponentSelect", "shapeComponentDelete", "shapeComponentSubdivide"}) {
        if (stack.contains(QLatin1String(tool)))
            return _recreateShapeSelectOSCTrackingAreasForView(view, controller);
    }
    return VivuLayerUIController::recreateCursorTrackingAreasAndAddToView(view, controller);
}

QVariantList VivuLayerUIController_Shapes::_recreateShapeSelectOSCTrackingAreasForView(ZWOpenGLVendrilView* view,
                                                                                      VivuCanvasOSCHost& controller)
{
    m_trackedView.clear();
    QVariantList areas;
    VivuLayerTransformNode* trs = transformNodeOfLayer();
    QRectF region = trs ? trs->regionOfDefinition() : QRectF();
    // A non-empty region is grown by one unit on each side, so the cursor also changes on handles
    // at the edges.
    if (region.width() > 0 && region.height() > 0)
        region.adjust(-1, -1, 1, 1);
    const double b = controller.oscViewBackingScaleFactor() > 0 ? controller.oscViewBackingScaleFactor() : 1.0;
    KMTransform3DRef imageToView = controller.imageToViewKMTransform();
    // The region is mapped into view backing pixels, then divided by the backing scale to get
    // widget points. For example, a width that maps to 200 backing pixels at scale 2 becomes 100
    // points.
    const QPointF origin = carried(imageToView, region.topLeft()) / b;
    double w = region.width(), h = region.height(), d = 0;
    KMTransform3DTransformDistance(imageToView, &w, &h, &d);
    // The origin is floored and the size is rounded up, so the area never falls short of the
    // region.
    const QRectF rect(std::floor(origin.x()), std::floor(origin.y()), std::ceil(std::fabs(w) / b),
                      std::ceil(std::fabs(h) / b));
    auto area = std::make_shared<ZWTrackingArea>(
        rect, kZWTrackingMouseEnteredAndExited | kZWTrackingMouseMoved | kZWTrackingCursorUpdate |
                  kZWTrackingActiveInActiveApp,
        this, QVariantMap{{QStringLiteral("isShapeSelectROD"), true},
                          {QStringLiteral("delegate"), QVariant::fromValue(shared_from_this())}});
    if (view)
        view->addTrackingArea(area);
    areas.append(QVariant::fromValue(area));
    // The view and controller are stored for later cursor updates. The guarded QObject pointer
    // lets redraw notice when the controller has gone.
    m_trackedView = view;
    m_oscController = &controller;
    m_oscControllerObject = dynamic_cast<QObject*>(&controller);
    return areas;
}

void VivuLayerUIController_Shapes::cursorUpdateWithUserInfo(const QVariantMap& userInfo, const ZWEvent* event)
{
    // Only areas carrying the flag use the handle-aware cursor; all others go to the base class.
    if (userInfo.contains(QStringLiteral("isShapeSelectROD")))
        _updateCursorForShapeSelectWithEvent(event);
    else
        VivuLayerUIController::cursorUpdateWithUserInfo(userInfo, event);
}

void VivuLayerUIController_Shapes::mouseMoved(const ZWEvent& event)
{
    // The cursor is re-checked on every move, not just on area entry, because handles lie inside
    // the area.
    _updateCursorForShapeSelectWithEvent(&event);
}

void VivuLayerUIController_Shapes::_updateCursorForShapeSelectWithEvent(const ZWEvent* event)
{
    auto* view = dynamic_cast<ZWOpenGLVendrilView*>(m_trackedView.data());
    // Nothing happens without a tracked view, an event, a controller and an in-range selection.
    if (!view || !event || !m_oscController || !hasValidSelection())
        return;
    const double b = m_oscController->oscViewBackingScaleFactor() > 0 ? m_oscController->oscViewBackingScaleFactor() : 1.0;
    // The widget location in points is scaled to backing pixels, mapped into image space, and then
    // mapped into the layer before the handle test.
    const QPointF image = carried(m_oscController->viewToImageKMTransform(), event->locationInWidget(*view) * b);
    const ZWStyledShapePtr shape = shapesArray().at(m_selShape);
    const bool onHandle = _indexOfHandleInShape(shape.get(), toLayer(image), _pixelSizeForOSC()) != kVivuShapeNotFound;
    // The crosshair shows over a handle of the selected shape, and the arrow shows elsewhere.
    view->cursorStack().set(onHandle ? ZWCursor::crosshairCursor() : ZWCursor::arrowCursor());
}
