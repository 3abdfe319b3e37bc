/*
 * Implements the script-facing 2D drawing context over a cairo surface of its own that wraps the
 * bitmap's pixels. create attaches the bitmap and builds one cairo context kept for the object's
 * life, so transform, clip and path persist from one script call to the next, while m_state
 * mirrors the script-visible state and m_savedStates stacks it for save and restore. Each drawing
 * operation opens a DrawingScope that locks the bitmap and flushes afterwards, keeps the script's
 * path with a PathKeeper when it builds a shape of its own, and paints through paintWithStyle and
 * composite, which pick the source and decide whether to go through a group. Path-building calls
 * add to cairo's current path directly and add nothing while the transform is singular.
 */
#include "ZWJSBridge_2DCanvasContext.h"

#include "KMPixelBuffer.h"
#include "ZWCSSColor.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_CanvasGradient.h"
#include "ZWJSBridge_CanvasPattern.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSContext.h"
#include "ZWLog.h"
#include "ZWVariantKinds.h"

#include <cmath>
#include <pango/pangocairo.h>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_2DCanvasContext, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_2DCanvasContext,
    {"save", &ZWJSBridge_2DCanvasContext::zwjsCallSave},
    {"restore", &ZWJSBridge_2DCanvasContext::zwjsCallRestore},
    {"scale", &ZWJSBridge_2DCanvasContext::zwjsCallScale},
    {"rotate", &ZWJSBridge_2DCanvasContext::zwjsCallRotate},
    {"translate", &ZWJSBridge_2DCanvasContext::zwjsCallTranslate},
    {"transform", &ZWJSBridge_2DCanvasContext::zwjsCallTransform},
    {"setTransform", &ZWJSBridge_2DCanvasContext::zwjsCallSetTransform},
    {"resetTransform", &ZWJSBridge_2DCanvasContext::zwjsCallResetTransform},
    {"getTransform", &ZWJSBridge_2DCanvasContext::zwjsCallGetTransform},
    {"createLinearGradient", &ZWJSBridge_2DCanvasContext::zwjsCallCreateLinearGradient},
    {"createRadialGradient", &ZWJSBridge_2DCanvasContext::zwjsCallCreateRadialGradient},
    {"createPattern", &ZWJSBridge_2DCanvasContext::zwjsCallCreatePattern},
    {"setLineDash", &ZWJSBridge_2DCanvasContext::zwjsCallSetLineDash},
    {"getLineDash", &ZWJSBridge_2DCanvasContext::zwjsCallGetLineDash},
    {"clearRect", &ZWJSBridge_2DCanvasContext::zwjsCallClearRect},
    {"fillRect", &ZWJSBridge_2DCanvasContext::zwjsCallFillRect},
    {"strokeRect", &ZWJSBridge_2DCanvasContext::zwjsCallStrokeRect},
    {"beginPath", &ZWJSBridge_2DCanvasContext::zwjsCallBeginPath},
    {"closePath", &ZWJSBridge_2DCanvasContext::zwjsCallClosePath},
    {"moveTo", &ZWJSBridge_2DCanvasContext::zwjsCallMoveTo},
    {"lineTo", &ZWJSBridge_2DCanvasContext::zwjsCallLineTo},
    {"quadraticCurveTo", &ZWJSBridge_2DCanvasContext::zwjsCallQuadraticCurveTo},
    {"bezierCurveTo", &ZWJSBridge_2DCanvasContext::zwjsCallBezierCurveTo},
    {"arcTo", &ZWJSBridge_2DCanvasContext::zwjsCallArcTo},
    {"arc", &ZWJSBridge_2DCanvasContext::zwjsCallArc},
    {"ellipse", &ZWJSBridge_2DCanvasContext::zwjsCallEllipse},
    {"rect", &ZWJSBridge_2DCanvasContext::zwjsCallRect},
    {"fill", &ZWJSBridge_2DCanvasContext::zwjsCallFill},
    {"stroke", &ZWJSBridge_2DCanvasContext::zwjsCallStroke},
    {"clip", &ZWJSBridge_2DCanvasContext::zwjsCallClip},
    {"isPointInPath", &ZWJSBridge_2DCanvasContext::zwjsCallIsPointInPath},
    {"isPointInStroke", &ZWJSBridge_2DCanvasContext::zwjsCallIsPointInStroke},
    {"fillText", &ZWJSBridge_2DCanvasContext::zwjsCallFillText},
    {"strokeText", &ZWJSBridge_2DCanvasContext::zwjsCallStrokeText},
    {"measureText", &ZWJSBridge_2DCanvasContext::zwjsCallMeasureText},
    {"drawImage", &ZWJSBridge_2DCanvasContext::zwjsCallDrawImage},
)

namespace {

constexpr double kTwoPi = 2 * M_PI;
// Deeper saves are ignored (and their restores with them): every saved state costs memory.
constexpr size_t kMaxSaveDepth = 4096;
// Longer dash lists are refused.
constexpr int kMaxDashCount = 1024;
// Beyond these sizes on the canvas (in pixels) cairo's effort grows without bound: it splits arcs
// and round pens into pieces by their radius. Wider shapes cover any canvas anyway.
constexpr double kMaxCairoArcRadius = 1e6;
constexpr double kMaxDeviceLineWidth = 1e6;

// How much the transform enlarges lengths at most.
double largestScale(const cairo_matrix_t& m)
{
    // The length of each transformed unit axis, whichever is larger: scale(3, 2) gives 3, and a
    // pure rotation gives 1.
    return std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

// Appends an arc as cairo_arc (or cairo_arc_negative) does. An arc that is huge on the canvas is made
// of curves of a quarter turn at most.
void appendArc(cairo_t* cr, double cx, double cy, double r, double from, double to, bool negative)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // r is in user space; multiplied by the largest scale it bounds the radius in device pixels,
    // e.g. r 10 under scale 1e6 gives 1e7 and takes the piecewise path below.
    if (r * largestScale(m) <= kMaxCairoArcRadius) {
        if (negative)
            cairo_arc_negative(cr, cx, cy, r, from, to);
        else
            cairo_arc(cr, cx, cy, r, from, to);
        return;
    }
    const double sweep = to - from;
    // One Bezier piece per quarter turn or less: a sweep of 3π/2 gives 3 pieces of π/2, and a
    // sweep of 0 still gives one piece.
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2))));
    const double step = sweep / pieces;
    // The usual control-point distance, as a fraction of the radius, for a circular arc of angle
    // step: for a quarter turn 4/3·tan(π/8), about 0.552.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const double x0 = cx + r * std::cos(from), y0 = cy + r * std::sin(from);
    // As cairo_arc does, the arc is joined to an existing current point by a straight line.
    if (cairo_has_current_point(cr))
        cairo_line_to(cr, x0, y0);
    else
        cairo_move_to(cr, x0, y0);
    for (int i = 0; i < pieces; ++i) {
        const double a = from + i * step, b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        // The control points sit k·r along the tangents at a and b; for an anticlockwise arc step
        // and k are negative, which turns both tangents round with the direction.
        cairo_curve_to(cr, cx + r * (ca - k * sa), cy + r * (sa + k * ca), cx + r * (cb + k * sb),
                       cy + r * (sb - k * cb), cx + r * cb, cy + r * sb);
    }
}

// Pairs a script composite name with the cairo operator it selects.
struct CompositeOperation {
    const char* name;
    cairo_operator_t op;
};

// Searched by exact, case-sensitive name in compositeOperatorNamed, so "Multiply" matches nothing.
const CompositeOperation kCompositeOperations[] = {
    {"source-over", CAIRO_OPERATOR_OVER},
    {"source-in", CAIRO_OPERATOR_IN},
    {"source-out", CAIRO_OPERATOR_OUT},
    {"source-atop", CAIRO_OPERATOR_ATOP},
    {"destination-over", CAIRO_OPERATOR_DEST_OVER},
    {"destination-in", CAIRO_OPERATOR_DEST_IN},
    {"destination-out", CAIRO_OPERATOR_DEST_OUT},
    {"destination-atop", CAIRO_OPERATOR_DEST_ATOP},
    {"lighter", CAIRO_OPERATOR_ADD},
    {"copy", CAIRO_OPERATOR_SOURCE},
    {"xor", CAIRO_OPERATOR_XOR},
    {"multiply", CAIRO_OPERATOR_MULTIPLY},
    {"screen", CAIRO_OPERATOR_SCREEN},
    {"overlay", CAIRO_OPERATOR_OVERLAY},
    {"darken", CAIRO_OPERATOR_DARKEN},
    {"lighten", CAIRO_OPERATOR_LIGHTEN},
    {"color-dodge", CAIRO_OPERATOR_COLOR_DODGE},
    {"color-burn", CAIRO_OPERATOR_COLOR_BURN},
    {"hard-light", CAIRO_OPERATOR_HARD_LIGHT},
    {"soft-light", CAIRO_OPERATOR_SOFT_LIGHT},
    {"difference", CAIRO_OPERATOR_DIFFERENCE},
    {"exclusion", CAIRO_OPERATOR_EXCLUSION},
    {"hue", CAIRO_OPERATOR_HSL_HUE},
    {"saturation", CAIRO_OPERATOR_HSL_SATURATION},
    {"color", CAIRO_OPERATOR_HSL_COLOR},
    {"luminosity", CAIRO_OPERATOR_HSL_LUMINOSITY},
};

// Operations that the web applies to the whole canvas: outside the shape drawn the destination is
// combined with transparency (and so cleared or kept as the operation says).
bool affectsWholeCanvas(cairo_operator_t op)
{
    // composite sends shapes drawn with these operators through a group and then paints the whole
    // clip area, so cairo also clears or keeps the pixels outside the shape.
    return op == CAIRO_OPERATOR_SOURCE || op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT ||
           op == CAIRO_OPERATOR_DEST_IN || op == CAIRO_OPERATOR_DEST_ATOP;
}

// Reads the first `count` arguments as numbers. False when the call must do nothing: too few
// arguments (a TypeError is thrown) or a number that is not finite.
bool readNumbers(const ZWJSArguments& arguments, int count, double* out, ZWJSContext& context, const char* function)
{
    // Only too few arguments raise the TypeError; extra arguments are ignored.
    if (arguments.count() < count) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("%1() takes %2 arguments, not %3")
                                                         .arg(QLatin1String(function))
                                                         .arg(count)
                                                         .arg(arguments.count()));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // NaN or ±Infinity ends the read without an error, and the caller then does nothing;
        // entries before the bad one are already written to out.
        out[i] = arguments.numberAt(i);
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// A property value read as a script number: numbers and booleans, and text that holds one.
std::optional<double> numberOf(const QVariant& value)
{
    if (ZWVariantIsNumber(value))
        return value.toDouble();
    if (ZWVariantKind(value) == ZWValueKind::Text) {
        bool ok = false;
        // Text is trimmed before parsing, so " 0.5 " reads as 0.5, while text such as "1px" is not
        // a number and gives none.
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> finiteNumberOf(const QVariant& value)
{
    const std::optional<double> number = numberOf(value);
    // Keeps the number only when it is finite, so Infinity and NaN read as none.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

QString textOf(const QVariant& value)
{
    // Numbers and all other non-text values read as an empty string, which matches none of the
    // names the setters accept.
    return ZWVariantKind(value) == ZWValueKind::Text ? value.toString() : QString();
}

// A property value read as a script truth value: numbers other than 0 and NaN, text that is not empty,
// any other value but null and undefined.
bool truthOf(const QVariant& value)
{
    switch (ZWVariantKind(value)) {
    case ZWValueKind::None:
    case ZWValueKind::Null:
        return false;
    case ZWValueKind::Bool:
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
    case ZWValueKind::Double: {
        const double d = value.toDouble();
        // d == d is false only for NaN, so NaN counts as false like 0.
        return d == d && d != 0;
    }
    case ZWValueKind::Text:
        return !value.toString().isEmpty();
    default:
        return true;
    }
}

// Fill rules by name; none (after a TypeError) for an unknown one.
std::optional<cairo_fill_rule_t> fillRuleAt(const ZWJSArguments& arguments, int index, ZWJSContext& context)
{
    // An absent or undefined argument selects nonzero, cairo's winding rule.
    if (arguments.count() <= index || arguments.jsValueAt(index).isUndefined())
        return CAIRO_FILL_RULE_WINDING;
    const QString rule = arguments.textAt(index);
    if (rule == QLatin1String("nonzero"))
        return CAIRO_FILL_RULE_WINDING;
    if (rule == QLatin1String("evenodd"))
        return CAIRO_FILL_RULE_EVEN_ODD;
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("'%1' is not a fill rule").arg(rule));
    return std::nullopt;
}

// The sweep of an arc from `start` to `end` in the given direction: a full turn when the angles lie
// a turn or more apart in that direction, else the distance going that way (0 up to a turn).
double arcSweep(double start, double end, bool anticlockwise)
{
    // Example: from 0 to 3π clockwise delta is 3π, at least a turn, so the sweep is 2π; from 0 to
    // -π/2 clockwise fmod keeps -π/2 and adding 2π gives 3π/2.
    double delta = anticlockwise ? start - end : end - start;
    if (delta >= kTwoPi)
        return kTwoPi;
    // fmod keeps the sign of delta, so a negative remainder is moved into [0, 2π) by the line
    // below.
    delta = std::fmod(delta, kTwoPi);
    if (delta < 0)
        delta += kTwoPi;
    return delta;
}

// A copy of a surface's pixels (a new image surface the caller destroys).
cairo_surface_t* copyOfSurface(cairo_surface_t* source)
{
    // The size is read as an image surface's; the copy is ARGB32 whatever format the source has.
    const int w = cairo_image_surface_get_width(source);
    const int h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    // SOURCE replaces instead of blending, so the copy holds the source pixels exactly,
    // transparent ones included.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // A failed creation or paint shows only in the surface's status; the caller then gets null.
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    return copy;
}

// Holds one surface reference and releases it when the holder leaves scope, on each return path of
// the calls that use it.
struct SurfaceReference {
    cairo_surface_t* surface = nullptr;
    ~SurfaceReference()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

} // namespace

bool ZWJSBridge_2DCanvasContext::compositeOperatorNamed(const QString& name, cairo_operator_t* op)
{
    // A linear search of the table; op may be null, so a caller can just test whether a name is
    // known.
    for (const CompositeOperation& operation : kCompositeOperations) {
        if (name == QLatin1String(operation.name)) {
            if (op)
                *op = operation.op;
            return true;
        }
    }
    return false;
}

// Brackets a drawing call: takes the bitmap's lock, tells cairo that the pixels may have changed
// under it, and afterwards flushes the drawing into the bitmap. Converts to false (nothing may be
// drawn) without a usable bitmap, under a transform that cannot be inverted, or when another thread
// holds the bitmap too long.
class ZWJSBridge_2DCanvasContext::DrawingScope {
public:
    explicit DrawingScope(ZWJSBridge_2DCanvasContext& owner) : m_owner(owner)
    {
        // Without a cairo context (attach failed) or under a singular transform nothing is
        // granted, and the destructor then does nothing either.
        if (!owner.m_cr || owner.m_state.singular)
            return;
        if (!owner.m_bitmap->lockAndSaveCairoContext()) {
            ZWLog(QStringLiteral("** canvas: the bitmap is busy; drawing skipped"));
            return;
        }
        // Ordered before any drawing: the bitmap is told of the coming change and cairo drops what
        // it cached of the pixels, so changes made outside this surface are kept.
        owner.m_bitmap->willModifyFrameBuffer();
        cairo_surface_mark_dirty(owner.m_surface);
        m_granted = true;
    }
    ~DrawingScope()
    {
        if (!m_granted)
            return;
        // The reverse of the constructor: cairo's pending drawing reaches the pixels first, then
        // the bitmap hears of the change, and only then is the lock released.
        cairo_surface_flush(m_owner.m_surface);
        m_owner.m_bitmap->didModifyFrameBuffer();
        m_owner.m_bitmap->unlockAndRestoreCairoContext();
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;
    explicit operator bool() const { return m_granted; }

private:
    ZWJSBridge_2DCanvasContext& m_owner;
    bool m_granted = false;
};

// Keeps the script's current path while a call draws a path of its own (rectangles, text, clip
// bands): the path is taken out and put back unchanged, in device space.
class ZWJSBridge_2DCanvasContext::PathKeeper {
public:
    // The path is copied under the identity matrix, so its points are device coordinates;
    // appending them back under identity later puts them in the same place even if the call
    // changed the transform meanwhile.
    explicit PathKeeper(cairo_t* cr) : m_cr(cr)
    {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        cairo_identity_matrix(cr);
        m_path = cairo_copy_path(cr);
        cairo_set_matrix(cr, &matrix);
        // Leaves an empty path for the call to build its own shape in.
        cairo_new_path(cr);
    }
    ~PathKeeper()
    {
        // Drops whatever the call left in the path before the kept path comes back.
        cairo_new_path(m_cr);
        cairo_matrix_t matrix;
        cairo_get_matrix(m_cr, &matrix);
        cairo_identity_matrix(m_cr);
        // A copy that failed is not appended, which leaves the path empty.
        if (m_path->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(m_cr, m_path);
        cairo_set_matrix(m_cr, &matrix);
        cairo_path_destroy(m_path);
    }
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* m_cr;
    cairo_path_t* m_path;
};

// --- life ----------------------------------------------------------------------------------------

std::shared_ptr<ZWJSBridge_2DCanvasContext> ZWJSBridge_2DCanvasContext::create(
    ZWJSContext* context, ZWObject* owner, std::shared_ptr<ZWCairoBitmap> bitmap,
    const std::shared_ptr<ZWJSBridge_2DCanvas>& canvas)
{
    // The canvas is stored only after attach succeeds; the link is weak, since the canvas itself
    // holds the context strongly.
    auto result = std::make_shared<ZWJSBridge_2DCanvasContext>(context, owner);
    // Without a valid bitmap or a working cairo context no object is returned, so callers get null
    // instead of a context that cannot draw.
    if (!result->attach(std::move(bitmap)))
        return nullptr;
    result->m_canvas = canvas;
    return result;
}

ZWJSBridge_2DCanvasContext::ZWJSBridge_2DCanvasContext(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridgeObject(context, owner)
{
}

ZWJSBridge_2DCanvasContext::~ZWJSBridge_2DCanvasContext()
{
    // Flushes first, then destroys the cairo context before the surface it was created on.
    flush();
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

bool ZWJSBridge_2DCanvasContext::attach(std::shared_ptr<ZWCairoBitmap> bitmap)
{
    if (!bitmap || !bitmap->isValid())
        return false;
    // A surface of our own over the bitmap's pixels: the context's state (transform, clip) lives in
    // it from one script call to the next, apart from what the host does with the bitmap's context.
    m_surface = KMPixelBufferWrapIntoCairoSurface(bitmap->kmPixelBuffer(), nullptr);
    if (!m_surface)
        return false;
    m_cr = cairo_create(m_surface);
    // On failure both are torn down and m_bitmap is left unset, so m_cr, m_surface and m_bitmap
    // are either all set or all empty.
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return false;
    }
    m_bitmap = std::move(bitmap);
    return true;
}

void ZWJSBridge_2DCanvasContext::recoverFromCairoError()
{
    // Returns at once while cairo reports success, or when there is no context at all.
    if (!m_cr || cairo_status(m_cr) == CAIRO_STATUS_SUCCESS)
        return;
    // cairo stops drawing for good once its context has failed; start a fresh one so that the
    // canvas stays usable. The clip and the path are lost.
    ZWLog(QStringLiteral("** canvas: drawing failed (%s); the clip and the path were reset"),
          cairo_status_to_string(cairo_status(m_cr)));
    cairo_destroy(m_cr);
    m_cr = cairo_create(m_surface);
    // Rebuilds as many cairo save levels as m_savedStates holds, so later restore calls still pair
    // with a cairo_restore; those levels hold fresh cairo state, not the clips saved before.
    for (size_t i = 0; i < m_savedStates.size(); ++i)
        cairo_save(m_cr);
    // Only an invertible transform is handed to cairo; under a singular one DrawingScope refuses
    // drawing anyway.
    if (!m_state.singular)
        cairo_set_matrix(m_cr, &m_state.transform);
}

void ZWJSBridge_2DCanvasContext::flush()
{
    if (!m_surface)
        return;
    // Without a surface (attach failed) there is nothing to flush; otherwise cairo's pending
    // drawing reaches the pixels before the bitmap is told they changed.
    cairo_surface_flush(m_surface);
    m_bitmap->didModifyFrameBuffer();
}

cairo_surface_t* ZWJSBridge_2DCanvasContext::referenceSurfaceForReading()
{
    if (!m_surface)
        return nullptr;
    // Another context is about to read these pixels: changes made outside cairo are announced and
    // cairo's cached view dropped first, and the caller gets a reference of its own to destroy.
    m_bitmap->willModifyFrameBuffer();
    cairo_surface_mark_dirty(m_surface);
    return cairo_surface_reference(m_surface);
}

// --- names and properties ------------------------------------------------------------------------

QVariant ZWJSBridge_2DCanvasContext::styleValue(const Style& style) const
{
    // setStyle stores at most one of gradient and pattern, so at most one of these branches
    // applies; a plain colour is given back as CSS text.
    if (style.gradient)
        return ZWVariant(style.gradient);
    if (style.pattern)
        return ZWVariant(style.pattern);
    return ZWCSSStringFromColor(style.color);
}

bool ZWJSBridge_2DCanvasContext::setStyle(Style& style, const QVariant& value)
{
    // Only a real string is parsed as a CSS colour; a string that does not parse leaves the style
    // as it was.
    if (value.typeId() == QMetaType::QString) {
        const auto color = ZWCSSColorFromString(value.toString());
        if (!color)
            return false;
        // A new style replaces the whole record, dropping any gradient or pattern set before.
        style = Style{*color, nullptr, nullptr};
        return true;
    }
    const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(value);
    if (auto gradient = std::dynamic_pointer_cast<ZWJSBridge_CanvasGradient>(object)) {
        // The colour part of a gradient or pattern style is opaque black; styleValue does not
        // report it while the object is set.
        style = Style{{0, 0, 0, 1}, gradient, nullptr};
        return true;
    }
    if (auto pattern = std::dynamic_pointer_cast<ZWJSBridge_CanvasPattern>(object)) {
        style = Style{{0, 0, 0, 1}, nullptr, pattern};
        return true;
    }
    if (auto color = std::dynamic_pointer_cast<ZWJSBridge_Color>(object)) {
        // A Color object sets the style to its sRGB components.
        style = Style{color->color().rgba_sRGB(), nullptr, nullptr};
        return true;
    }
    // Any other value leaves the style untouched and answers false; the property setters ignore
    // that answer.
    return false;
}

void ZWJSBridge_2DCanvasContext::defineProperties(ZWClassInfo& info)
{
    // Each property reads and writes the current drawing state. As on the web, a value a property
    // cannot take is ignored without an error: the setters answer true and leave the state alone.
    using C = ZWJSBridge_2DCanvasContext;
    using Getter = QVariant (*)(const C&);
    using Setter = void (*)(C&, const QVariant&);
    // Wraps plain function pointers into accessors; each one casts the object back to this class,
    // so they must only be installed on instances of it.
    auto add = [&info](const char* key, Getter get, Setter set) {
        ZWPropertyAccessor& p = info.addProperty(
            QString::fromLatin1(key), [get](const ZWObject& o) { return get(static_cast<const C&>(o)); });
        // A null setter leaves the property read-only, as for canvas.
        if (set) {
            p.set = [set](ZWObject& o, const QVariant& v) {
                set(static_cast<C&>(o), v);
                return true;
            };
        }
    };
    add(
        "canvas",
        [](const C& c) -> QVariant {
            // Null once the canvas is gone, or for a context made without one.
            auto canvas = c.m_canvas.lock();
            return canvas ? ZWVariant(canvas) : ZWNullValue();
        },
        nullptr);
    add(
        "fillStyle", [](const C& c) { return c.styleValue(c.m_state.fill); },
        [](C& c, const QVariant& v) { c.setStyle(c.m_state.fill, v); });
    add(
        "strokeStyle", [](const C& c) { return c.styleValue(c.m_state.stroke); },
        [](C& c, const QVariant& v) { c.setStyle(c.m_state.stroke, v); });
    add(
        "globalAlpha", [](const C& c) -> QVariant { return c.m_state.globalAlpha; },
        [](C& c, const QVariant& v) {
            // The range check is inclusive: 0 and 1 are taken, while 1.5 or -0.1 leave the alpha
            // as it was.
            if (const auto n = finiteNumberOf(v); n && *n >= 0 && *n <= 1)
                c.m_state.globalAlpha = *n;
        });
    add(
        "globalCompositeOperation", [](const C& c) -> QVariant { return c.m_state.compositeName; },
        [](C& c, const QVariant& v) {
            // compositeName and compositeOperator change together, so the name read back always
            // names the operator in use.
            const QString text = textOf(v);
            cairo_operator_t op = CAIRO_OPERATOR_OVER;
            if (compositeOperatorNamed(text, &op)) {
                c.m_state.compositeName = text;
                c.m_state.compositeOperator = op;
            }
        });
    add(
        "lineWidth", [](const C& c) -> QVariant { return c.m_state.lineWidth; },
        [](C& c, const QVariant& v) {
            // Zero, negative and non-finite widths are ignored; text such as "3" is taken through
            // numberOf.
            if (const auto n = finiteNumberOf(v); n && *n > 0)
                c.m_state.lineWidth = *n;
        });
    add(
        "lineCap",
        [](const C& c) -> QVariant {
            // Any other stored cap reads back as butt.
            return c.m_state.lineCap == CAIRO_LINE_CAP_ROUND    ? QStringLiteral("round")
                   : c.m_state.lineCap == CAIRO_LINE_CAP_SQUARE ? QStringLiteral("square")
                                                                : QStringLiteral("butt");
        },
        [](C& c, const QVariant& v) {
            const QString text = textOf(v);
            if (text == QLatin1String("butt"))
                c.m_state.lineCap = CAIRO_LINE_CAP_BUTT;
            else if (text == QLatin1String("round"))
                c.m_state.lineCap = CAIRO_LINE_CAP_ROUND;
            else if (text == QLatin1String("square"))
                c.m_state.lineCap = CAIRO_LINE_CAP_SQUARE;
        });
    add(
        "lineJoin",
        [](const C& c) -> QVariant {
            // Any other stored join reads back as miter.
            return c.m_state.lineJoin == CAIRO_LINE_JOIN_ROUND   ? QStringLiteral("round")
                   : c.m_state.lineJoin == CAIRO_LINE_JOIN_BEVEL ? QStringLiteral("bevel")
                                                                 : QStringLiteral("miter");
        },
        [](C& c, const QVariant& v) {
            const QString text = textOf(v);
            if (text == QLatin1String("miter"))
                c.m_state.lineJoin = CAIRO_LINE_JOIN_MITER;
            else if (text == QLatin1String("round"))
                c.m_state.lineJoin = CAIRO_LINE_JOIN_ROUND;
            else if (text == QLatin1String("bevel"))
                c.m_state.lineJoin = CAIRO_LINE_JOIN_BEVEL;
        });
    add(
        "miterLimit", [](const C& c) -> QVariant { return c.m_state.miterLimit; },
        [](C& c, const QVariant& v) {
            // Like lineWidth, only a finite value above 0 replaces the limit.
            if (const auto n = finiteNumberOf(v); n && *n > 0)
                c.m_state.miterLimit = *n;
        });
    add(
        "lineDashOffset", [](const C& c) -> QVariant { return c.m_state.lineDashOffset; },
        [](C& c, const QVariant& v) {
            // Any finite offset, negative ones included, is taken.
            if (const auto n = finiteNumberOf(v))
                c.m_state.lineDashOffset = *n;
        });
    add(
        "font", [](const C& c) -> QVariant { return c.m_state.font.text(); },
        [](C& c, const QVariant& v) {
            // Unlike the other setters, v.toString() also turns non-text values into text for the
            // font parser; a font that does not parse keeps the current one.
            if (auto font = ZWCanvasFont::fromString(v.toString()))
                c.m_state.font = *font;
        });
    add(
        "textAlign", [](const C& c) -> QVariant { return c.m_state.textAlign; },
        [](C& c, const QVariant& v) {
            static const QStringList values{QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("left"),
                                            QStringLiteral("right"), QStringLiteral("center")};
            // An exact, case-sensitive match against the five names; "Center" is ignored.
            if (const QString text = textOf(v); values.contains(text))
                c.m_state.textAlign = text;
        });
    add(
        "textBaseline", [](const C& c) -> QVariant { return c.m_state.textBaseline; },
        [](C& c, const QVariant& v) {
            static const QStringList values{QStringLiteral("top"),         QStringLiteral("hanging"),
                                            QStringLiteral("middle"),      QStringLiteral("alphabetic"),
                                            QStringLiteral("ideographic"), QStringLiteral("bottom")};
            // Exact match against the six baseline names; anything else keeps the current
            // baseline.
            if (const QString text = textOf(v); values.contains(text))
                c.m_state.textBaseline = text;
        });
    add(
        "imageSmoothingEnabled", [](const C& c) -> QVariant { return c.m_state.imageSmoothing; },
        [](C& c, const QVariant& v) { c.m_state.imageSmoothing = truthOf(v); });
}

// --- functions -----------------------------------------------------------------------------------

// --- state ---------------------------------------------------------------------------------------

QVariant ZWJSBridge_2DCanvasContext::zwjsCallSave(const ZWJSArguments&, ZWJSContext&)
{
    // Past kMaxSaveDepth, saves are counted in m_ignoredSaves instead of stored, and only the
    // first of them logs.
    if (m_savedStates.size() >= kMaxSaveDepth) {
        if (m_ignoredSaves++ == 0)
            ZWLog(QStringLiteral("** canvas: more than %ld nested save() calls; the deeper ones are ignored"),
                  qint64(kMaxSaveDepth));
        return {};
    }
    m_savedStates.push_back(m_state);
    cairo_save(m_cr);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallRestore(const ZWJSArguments&, ZWJSContext&)
{
    // Restores cancel ignored saves first, so pairs beyond the limit stay balanced: with 4096
    // states stored and two more saves, the next two restores do nothing and the third pops a
    // state.
    if (m_ignoredSaves > 0) {
        --m_ignoredSaves;
        return {};
    }
    // A restore with nothing saved does nothing.
    if (m_savedStates.empty())
        return {};
    m_state = m_savedStates.back();
    m_savedStates.pop_back();
    cairo_restore(m_cr);
    // A singular transform is never handed to cairo, so cairo keeps the matrix it restored;
    // drawing is refused while that state lasts.
    if (!m_state.singular)
        cairo_set_matrix(m_cr, &m_state.transform);
    return {};
}

// --- transforms ----------------------------------------------------------------------------------

void ZWJSBridge_2DCanvasContext::setTransform(const cairo_matrix_t& matrix)
{
    // The state records the matrix even when singular, so getTransform reports it and later steps
    // multiply onto it.
    m_state.transform = matrix;
    cairo_matrix_t inverse = matrix;
    // Tested on a copy because cairo_matrix_invert overwrites its argument; scale(0, 1), for
    // example, has determinant 0 and is marked singular.
    m_state.singular = cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS;
    // cairo is never given a singular matrix, which would put its context into an error state.
    if (!m_state.singular)
        cairo_set_matrix(m_cr, &matrix);
}

void ZWJSBridge_2DCanvasContext::concatTransform(const cairo_matrix_t& matrix)
{
    // The new step applies to coordinates before the steps already in place.
    cairo_matrix_t result;
    // Example: after translate(10, 0), scale(2, 2) takes the user point (1, 0) to (2, 0) and then
    // to (12, 0).
    cairo_matrix_multiply(&result, &matrix, &m_state.transform);
    // A product that overflows to infinity or NaN is dropped and the transform stays as it was,
    // e.g. scale(1e200, 1e200) applied twice.
    if (!std::isfinite(result.xx) || !std::isfinite(result.yx) || !std::isfinite(result.xy) ||
        !std::isfinite(result.yy) || !std::isfinite(result.x0) || !std::isfinite(result.y0))
        return;
    setTransform(result);
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallScale(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[2];
    if (readNumbers(arguments, 2, v, context, "scale")) {
        cairo_matrix_t m;
        // Non-finite arguments skip the call silently; scale(0, 0) still goes through and makes
        // the state singular.
        cairo_matrix_init_scale(&m, v[0], v[1]);
        concatTransform(m);
    }
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallRotate(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[1];
    if (readNumbers(arguments, 1, v, context, "rotate")) {
        cairo_matrix_t m;
        // The angle is in radians, as both cairo and scripts use.
        cairo_matrix_init_rotate(&m, v[0]);
        concatTransform(m);
    }
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallTranslate(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[2];
    if (readNumbers(arguments, 2, v, context, "translate")) {
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, v[0], v[1]);
        concatTransform(m);
    }
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallTransform(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[6];
    if (readNumbers(arguments, 6, v, context, "transform")) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, v[0], v[1], v[2], v[3], v[4], v[5]);
        concatTransform(m);
    }
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallSetTransform(const ZWJSArguments& arguments, ZWJSContext& context)
{
    cairo_matrix_t m;
    // With no arguments the transform resets to identity; with one to five, readNumbers throws its
    // TypeError.
    if (arguments.isEmpty()) {
        cairo_matrix_init_identity(&m);
        setTransform(m);
        return {};
    }
    double v[6];
    if (readNumbers(arguments, 6, v, context, "setTransform")) {
        cairo_matrix_init(&m, v[0], v[1], v[2], v[3], v[4], v[5]);
        setTransform(m);
    }
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallResetTransform(const ZWJSArguments&, ZWJSContext&)
{
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    setTransform(m);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallGetTransform(const ZWJSArguments&, ZWJSContext&)
{
    // Maps cairo's fields to the web's letters (a xx, b yx, c xy, d yy, e x0, f y0), so a point
    // maps as x' = a·x + c·y + e and y' = b·x + d·y + f.
    const cairo_matrix_t& m = m_state.transform;
    return QVariantMap{{QStringLiteral("a"), m.xx}, {QStringLiteral("b"), m.yx}, {QStringLiteral("c"), m.xy},
                       {QStringLiteral("d"), m.yy}, {QStringLiteral("e"), m.x0}, {QStringLiteral("f"), m.y0}};
}

// --- styles --------------------------------------------------------------------------------------

QVariant ZWJSBridge_2DCanvasContext::zwjsCallCreateLinearGradient(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[4];
    // With too few arguments readNumbers is called only for its TypeError; its result is not
    // needed.
    if (arguments.count() < 4) {
        readNumbers(arguments, 4, v, context, "createLinearGradient");
        return {};
    }
    // Unlike the transform and path calls, a non-finite value here throws instead of being
    // ignored.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(v[i] = arguments.numberAt(i))) {
            context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("createLinearGradient() takes finite numbers"));
            return {};
        }
    // Linear geometry puts 0 where the radial form holds radii, so both kinds share one Geometry
    // layout of (x0, y0, r0, x1, y1, r1).
    return ZWVariant(std::make_shared<ZWJSBridge_CanvasGradient>(&context, owner(), ZWJSBridge_CanvasGradient::Kind::Linear,
                                                                 ZWJSBridge_CanvasGradient::Geometry{v[0], v[1], 0, v[2], v[3], 0}));
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallCreateRadialGradient(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[6];
    if (arguments.count() < 6) {
        readNumbers(arguments, 6, v, context, "createRadialGradient");
        return {};
    }
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(v[i] = arguments.numberAt(i))) {
            context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("createRadialGradient() takes finite numbers"));
            return {};
        }
    // Only negative radii throw; a radius of exactly 0 is allowed.
    if (v[2] < 0 || v[5] < 0) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("createRadialGradient(): a radius is negative"));
        return {};
    }
    return ZWVariant(std::make_shared<ZWJSBridge_CanvasGradient>(&context, owner(), ZWJSBridge_CanvasGradient::Kind::Radial,
                                                                 ZWJSBridge_CanvasGradient::Geometry{v[0], v[1], v[2], v[3], v[4], v[5]}));
}

namespace {

// The pixels of an Image or Canvas argument (a new reference), or null after a TypeError. A canvas
// is read as it is now; `snapshot` copies it (patterns keep the pixels they were made from, and a
// canvas drawn into itself must not read what it writes).
cairo_surface_t* surfaceOfPictureArgument(const ZWJSArguments& arguments, ZWJSContext& context, const char* function,
                                          const ZWJSBridge_2DCanvasContext* self, bool snapshot, bool* empty)
{
    *empty = false;
    // An Image that yields no surface is reported as empty instead of as an error.
    if (auto image = arguments.bridgeObjectAt<ZWJSBridge_Image>(0)) {
        cairo_surface_t* surface = image->createCairoSurface();
        *empty = surface == nullptr;
        return surface;
    }
    if (auto canvas = arguments.bridgeObjectAt<ZWJSBridge_2DCanvas>(0)) {
        // Asking for the context makes one if the canvas had none yet; a canvas without a usable
        // bitmap is reported as empty.
        auto canvasContext = canvas->context2D();
        cairo_surface_t* surface = canvasContext ? canvasContext->referenceSurfaceForReading() : nullptr;
        // The reference taken for reading is released once copied; a copy that failed leaves null,
        // which counts as empty.
        if (surface && (snapshot || canvasContext.get() == self)) {
            cairo_surface_t* copy = copyOfSurface(surface);
            cairo_surface_destroy(surface);
            surface = copy;
        }
        *empty = surface == nullptr;
        return surface;
    }
    // Any other first argument, or none, throws, and *empty stays false, so callers can tell the
    // two kinds of null apart.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("%1() takes an Image or a Canvas").arg(QLatin1String(function)));
    return nullptr;
}

} // namespace

QVariant ZWJSBridge_2DCanvasContext::zwjsCallCreatePattern(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Both arguments must be present, though the repetition may be null or undefined.
    if (arguments.count() < 2) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("createPattern() takes a picture and a repetition"));
        return {};
    }
    const auto repetition =
        ZWJSBridge_CanvasPattern::repetitionFromString(arguments.isNullOrUndefinedAt(1) ? QString() : arguments.textAt(1));
    if (!repetition) {
        // The repetition is checked before the picture, so a bad repetition throws even when the
        // picture is wrong as well.
        context.throwError(ZWJSErrorKind::SyntaxError,
                           QStringLiteral("createPattern(): '%1' is not a repetition").arg(arguments.textAt(1)));
        return {};
    }
    bool empty = false;
    SurfaceReference source{surfaceOfPictureArgument(arguments, context, "createPattern", this, true, &empty)};
    // An empty picture gives the script null; after a thrown TypeError the answer is undefined.
    if (!source.surface)
        return empty ? ZWNullValue() : QVariant();
    return ZWVariant(std::make_shared<ZWJSBridge_CanvasPattern>(&context, owner(), source.surface, *repetition));
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallSetLineDash(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const QVariant list = arguments.at(0);
    // Only a real list is accepted; a single number or an object is a TypeError.
    if (list.typeId() != QMetaType::QVariantList) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("setLineDash() takes a list of numbers"));
        return {};
    }
    const QVariantList values = list.toList();
    // More than kMaxDashCount entries, or any entry that is negative, non-finite or not a number,
    // leaves the dash unchanged without an error.
    if (values.size() > kMaxDashCount)
        return {};
    std::vector<double> dash;
    for (const QVariant& value : values) {
        const auto number = numberOf(value);
        if (!number || !std::isfinite(*number) || *number < 0)
            return {};
        dash.push_back(*number);
    }
    // An odd list is repeated to make it even, e.g. [5, 10, 15] becomes [5, 10, 15, 5, 10, 15], so
    // each entry serves as a dash in one round and a gap in the next.
    if (dash.size() % 2)
        dash.insert(dash.end(), dash.begin(), dash.end());
    m_state.lineDash = std::move(dash);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallGetLineDash(const ZWJSArguments&, ZWJSContext&)
{
    QVariantList list;
    // The stored list is returned, so an odd list set earlier comes back doubled.
    for (double d : m_state.lineDash)
        list << d;
    return list;
}

void ZWJSBridge_2DCanvasContext::applyLineStyle()
{
    const State& s = m_state;
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    const double scale = largestScale(m);
    // Caps the width in device pixels: lineWidth 10 under scale 1e6 would be 1e7 pixels, above
    // kMaxDeviceLineWidth, so the user width becomes 1e6 / 1e6 = 1.
    cairo_set_line_width(m_cr, s.lineWidth * scale > kMaxDeviceLineWidth ? kMaxDeviceLineWidth / scale : s.lineWidth);
    cairo_set_line_cap(m_cr, s.lineCap);
    cairo_set_line_join(m_cr, s.lineJoin);
    cairo_set_miter_limit(m_cr, s.miterLimit);
    // The sum of the dash entries; it cannot be negative, since setLineDash refuses negative
    // entries.
    double total = 0;
    for (double d : s.lineDash)
        total += d;
    // A pattern of zeros draws a solid line (cairo refuses it).
    if (total > 0)
        cairo_set_dash(m_cr, s.lineDash.data(), int(s.lineDash.size()), s.lineDashOffset);
    else
        cairo_set_dash(m_cr, nullptr, 0, 0);
}

template <class SetSource, class Draw>
void ZWJSBridge_2DCanvasContext::composite(bool solid, SetSource&& setSource, Draw&& draw)
{
    const cairo_operator_t op = m_state.compositeOperator;
    const double alpha = m_state.globalAlpha;
    // The shape goes through a group (drawn alone, then composited) when the operation works on the
    // whole canvas, or when a source that is not a plain colour is drawn with a global alpha below 1.
    const bool group = affectsWholeCanvas(op) || (!solid && alpha < 1);
    // The save and restore around everything undo the operator, the source and any clip the source
    // callback adds, such as the band for patterns repeated along one axis.
    cairo_save(m_cr);
    if (group) {
        cairo_push_group(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    } else {
        cairo_set_operator(m_cr, op);
    }
    // Inside a group the shape is drawn at full strength and the alpha is applied once when the
    // group is painted; otherwise the alpha goes straight into the source.
    setSource(group ? 1.0 : alpha);
    draw();
    if (group) {
        // The group becomes the source, and painting it with the script's operator covers the
        // whole clip area, so the whole-canvas operators also act outside the shape.
        cairo_pop_group_to_source(m_cr);
        cairo_set_operator(m_cr, op);
        cairo_paint_with_alpha(m_cr, alpha);
    }
    cairo_restore(m_cr);
}

template <class Draw> void ZWJSBridge_2DCanvasContext::paintWithStyle(Paint paint, Draw&& draw)
{
    const Style& style = paint == Paint::Fill ? m_state.fill : m_state.stroke;
    // A plain colour's own alpha is multiplied by the alpha composite passes, e.g. a colour with
    // alpha 0.5 under globalAlpha 0.5 paints at 0.25.
    if (!style.gradient && !style.pattern) {
        composite(
            true,
            [&](double alpha) {
                cairo_set_source_rgba(m_cr, style.color[0], style.color[1], style.color[2], style.color[3] * alpha);
            },
            draw);
        return;
    }
    // A fresh cairo pattern for each paint, destroyed at the end; a canvas pattern's filter
    // follows the smoothing setting.
    cairo_pattern_t* source = style.gradient ? style.gradient->createCairoPattern()
                                             : style.pattern->createCairoPattern(m_state.imageSmoothing);
    if (!source)
        return; // a gradient or pattern that paints nothing
    // Gradients are treated as repeating both ways, so they never get the band clip.
    const auto repetition = style.pattern ? style.pattern->repetition() : ZWJSBridge_CanvasPattern::Repetition::Both;
    composite(
        false,
        [&](double) {
            cairo_set_source(m_cr, source);
            // Only X and Y get the band clip below; for any other repetition the source alone is
            // set.
            if (repetition != ZWJSBridge_CanvasPattern::Repetition::X && repetition != ZWJSBridge_CanvasPattern::Repetition::Y)
                return;
            // Repeated along one axis: clip to the band the picture covers, across the whole canvas.
            double xs[4] = {0, double(m_bitmap->pixelsWide()), double(m_bitmap->pixelsWide()), 0};
            double ys[4] = {0, 0, double(m_bitmap->pixelsHigh()), double(m_bitmap->pixelsHigh())};
            // The canvas corners are taken back to user space, and their bounding box gives the
            // band's extent along the repeating axis, while across it the band covers one picture
            // from 0.
            double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
            for (int i = 0; i < 4; ++i) {
                cairo_device_to_user(m_cr, &xs[i], &ys[i]);
                minX = std::min(minX, xs[i]);
                maxX = std::max(maxX, xs[i]);
                minY = std::min(minY, ys[i]);
                maxY = std::max(maxY, ys[i]);
            }
            // The band is built as a new path, so the script's path is kept and comes back after
            // the clip; composite's restore later removes the clip itself.
            PathKeeper keep(m_cr);
            if (repetition == ZWJSBridge_CanvasPattern::Repetition::X)
                cairo_rectangle(m_cr, minX, 0, maxX - minX, style.pattern->height());
            else
                cairo_rectangle(m_cr, 0, minY, style.pattern->width(), maxY - minY);
            cairo_clip(m_cr);
        },
        draw);
    cairo_pattern_destroy(source);
}

// --- rectangles ----------------------------------------------------------------------------------

QVariant ZWJSBridge_2DCanvasContext::zwjsCallClearRect(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[4];
    // A zero width or height clears nothing; negative sides are accepted, since cairo_rectangle
    // then runs from the other corner.
    if (!readNumbers(arguments, 4, v, context, "clearRect") || v[2] == 0 || v[3] == 0)
        return {};
    DrawingScope scope(*this);
    if (!scope)
        return {};
    // PathKeeper keeps the script's path, and the save and restore undo the operator change.
    PathKeeper keep(m_cr);
    cairo_save(m_cr);
    // CLEAR makes covered pixels transparent whatever the style, globalAlpha or composite
    // operation; only the transform and the clip apply.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(m_cr, v[0], v[1], v[2], v[3]);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallFillRect(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[4];
    if (!readNumbers(arguments, 4, v, context, "fillRect") || v[2] == 0 || v[3] == 0)
        return {};
    DrawingScope scope(*this);
    if (!scope)
        return {};
    PathKeeper keep(m_cr);
    cairo_rectangle(m_cr, v[0], v[1], v[2], v[3]);
    paintWithStyle(Paint::Fill, [&] {
        // fillRect always fills with nonzero, whatever rule the last fill() or clip() left on the
        // cairo context.
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(m_cr);
    });
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallStrokeRect(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[4];
    // Only both sides zero draws nothing; one zero side draws a line, so strokeRect(0, 0, 10, 0)
    // strokes a 10-unit segment.
    if (!readNumbers(arguments, 4, v, context, "strokeRect") || (v[2] == 0 && v[3] == 0))
        return {};
    DrawingScope scope(*this);
    if (!scope)
        return {};
    PathKeeper keep(m_cr);
    if (v[2] == 0 || v[3] == 0) {
        cairo_move_to(m_cr, v[0], v[1]);
        cairo_line_to(m_cr, v[0] + v[2], v[1] + v[3]);
    } else {
        cairo_rectangle(m_cr, v[0], v[1], v[2], v[3]);
    }
    // The line style is set on m_cr outside composite's save and restore, so it stays set after
    // the call.
    applyLineStyle();
    paintWithStyle(Paint::Stroke, [&] { cairo_stroke(m_cr); });
    return {};
}

// --- paths ---------------------------------------------------------------------------------------

QVariant ZWJSBridge_2DCanvasContext::zwjsCallBeginPath(const ZWJSArguments&, ZWJSContext&)
{
    // The script's path is cairo's current path in m_cr, so it persists between calls until
    // cleared here.
    cairo_new_path(m_cr);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallClosePath(const ZWJSArguments&, ZWJSContext&)
{
    cairo_close_path(m_cr);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallMoveTo(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[2];
    // Under a singular transform path calls add nothing; non-finite coordinates are ignored too.
    if (readNumbers(arguments, 2, v, context, "moveTo") && !m_state.singular)
        cairo_move_to(m_cr, v[0], v[1]);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallLineTo(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[2];
    if (readNumbers(arguments, 2, v, context, "lineTo") && !m_state.singular)
        cairo_line_to(m_cr, v[0], v[1]);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallQuadraticCurveTo(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[4];
    if (!readNumbers(arguments, 4, v, context, "quadraticCurveTo") || m_state.singular)
        return {};
    // Without a current point the control point becomes the start, as on the web.
    if (!cairo_has_current_point(m_cr))
        cairo_move_to(m_cr, v[0], v[1]);
    double x0, y0;
    // cairo reports the current point in user space under the present matrix, the same space as
    // the script's coordinates.
    cairo_get_current_point(m_cr, &x0, &y0);
    // The same curve as a cubic: control points two thirds of the way to the quadratic's.
    cairo_curve_to(m_cr, x0 + 2.0 / 3.0 * (v[0] - x0), y0 + 2.0 / 3.0 * (v[1] - y0), v[2] + 2.0 / 3.0 * (v[0] - v[2]),
                   v[3] + 2.0 / 3.0 * (v[1] - v[3]), v[2], v[3]);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallBezierCurveTo(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[6];
    if (readNumbers(arguments, 6, v, context, "bezierCurveTo") && !m_state.singular)
        cairo_curve_to(m_cr, v[0], v[1], v[2], v[3], v[4], v[5]);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallArcTo(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[5];
    if (!readNumbers(arguments, 5, v, context, "arcTo"))
        return {};
    const double x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], r = v[4];
    // A negative radius throws before the singular check, so it throws under any transform.
    if (r < 0) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("arcTo(): the radius is negative"));
        return {};
    }
    if (m_state.singular)
        return {};
    // Without a current point (x1, y1) becomes the start, which makes la 0, so only a line to (x1,
    // y1) is added.
    if (!cairo_has_current_point(m_cr))
        cairo_move_to(m_cr, x1, y1);
    double x0, y0;
    cairo_get_current_point(m_cr, &x0, &y0);
    // From the current point towards (x1, y1), turning along a circle of radius r that touches both
    // lines, towards (x2, y2). Degenerate corners become a straight line to (x1, y1).
    const double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    const double cross = ax * by - ay * bx;
    // Points on one line also count as degenerate, with a tolerance relative to both lengths: (0,
    // 0), (10, 0), (20, 0) give cross 0 and a line to (10, 0).
    if (la == 0 || lb == 0 || r == 0 || std::abs(cross) <= 1e-9 * la * lb) {
        cairo_line_to(m_cr, x1, y1);
        return {};
    }
    const double ux = ax / la, uy = ay / la, wx = bx / lb, wy = by / lb;
    const double cosTheta = std::clamp(ux * wx + uy * wy, -1.0, 1.0);
    const double theta = std::acos(cosTheta); // the angle at (x1, y1)
    // The tangent points lie r / tan(θ/2) from the corner along each line; for a right angle that
    // is r.
    const double tangent = r / std::tan(theta / 2);
    const double t1x = x1 + ux * tangent, t1y = y1 + uy * tangent;
    const double t2x = x1 + wx * tangent, t2y = y1 + wy * tangent;
    // u and w point from the corner to the two ends, so their sum points into the angle, where the
    // centre lies.
    double bisectX = ux + wx, bisectY = uy + wy;
    const double bisectLength = std::hypot(bisectX, bisectY);
    bisectX /= bisectLength;
    bisectY /= bisectLength;
    // The centre lies on the bisector r / sin(θ/2) from the corner; for a right angle that is
    // r·√2.
    const double centreDistance = r / std::sin(theta / 2);
    const double cx = x1 + bisectX * centreDistance, cy = y1 + bisectY * centreDistance;
    const double startAngle = std::atan2(t1y - cy, t1x - cx);
    const double endAngle = std::atan2(t2y - cy, t2x - cx);
    cairo_line_to(m_cr, t1x, t1y);
    // The incoming direction (x1 - x0) turning towards the outgoing one (x2 - x1): a positive cross
    // product of the two turns the way angles grow.
    const double turn = (x1 - x0) * (y2 - y1) - (y1 - y0) * (x2 - x1);
    // Example: from (0, 0) via (10, 0) towards (10, 10) with r 5, the centre is (5, 5), the angles
    // run from -π/2 to 0, and turn is 100 > 0, so a quarter turn with growing angle goes from (5,
    // 0) to (10, 5).
    if (turn > 0)
        appendArc(m_cr, cx, cy, r, startAngle, startAngle + arcSweep(startAngle, endAngle, false), false);
    else
        appendArc(m_cr, cx, cy, r, startAngle, startAngle - arcSweep(startAngle, endAngle, true), true);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallArc(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[5];
    if (!readNumbers(arguments, 5, v, context, "arc"))
        return {};
    if (v[2] < 0) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("arc(): the radius is negative"));
        return {};
    }
    if (m_state.singular)
        return {};
    // The sixth argument picks the direction; the sweep is measured that way, so arc(x, y, r, 0,
    // 2π) is a full circle and equal angles add an arc of zero length.
    const bool anticlockwise = arguments.boolAt(5);
    const double sweep = arcSweep(v[3], v[4], anticlockwise);
    appendArc(m_cr, v[0], v[1], v[2], v[3], anticlockwise ? v[3] - sweep : v[3] + sweep, anticlockwise);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallEllipse(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[7];
    if (!readNumbers(arguments, 7, v, context, "ellipse"))
        return {};
    const double x = v[0], y = v[1], rx = v[2], ry = v[3], rotation = v[4], start = v[5], end = v[6];
    if (rx < 0 || ry < 0) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("ellipse(): a radius is negative"));
        return {};
    }
    if (m_state.singular)
        return {};
    const bool anticlockwise = arguments.boolAt(7);
    const double sweep = arcSweep(start, end, anticlockwise);
    if (rx == 0 || ry == 0) {
        // A flat ellipse is a line: follow it in steps (a scale of 0 would stop cairo).
        const int steps = 64;
        const double c = std::cos(rotation), s = std::sin(rotation);
        for (int i = 0; i <= steps; ++i) {
            // i / steps runs from 0 to 1, so the points go from start to start ± sweep.
            const double a = start + (anticlockwise ? -sweep : sweep) * i / steps;
            const double ex = rx * std::cos(a), ey = ry * std::sin(a);
            cairo_line_to(m_cr, x + ex * c - ey * s, y + ex * s + ey * c);
        }
        return {};
    }
    // The ellipse is drawn as a unit circle under translate, rotate and scale; restoring the
    // matrix afterwards keeps the shape, since cairo stores path points in device space.
    cairo_matrix_t saved;
    cairo_get_matrix(m_cr, &saved);
    cairo_translate(m_cr, x, y);
    cairo_rotate(m_cr, rotation);
    cairo_scale(m_cr, rx, ry);
    // largestScale now includes rx and ry, so a huge ellipse also falls back to quarter-turn
    // curves.
    appendArc(m_cr, 0, 0, 1, start, anticlockwise ? start - sweep : start + sweep, anticlockwise);
    cairo_set_matrix(m_cr, &saved);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallRect(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[4];
    if (readNumbers(arguments, 4, v, context, "rect") && !m_state.singular)
        cairo_rectangle(m_cr, v[0], v[1], v[2], v[3]);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallFill(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // An unknown rule throws and nothing is filled.
    const auto rule = fillRuleAt(arguments, 0, context);
    if (!rule)
        return {};
    DrawingScope scope(*this);
    if (!scope)
        return {};
    // The rule is set on m_cr outside composite's save, so it stays for later calls; fillRect sets
    // its own.
    cairo_set_fill_rule(m_cr, *rule);
    // fill_preserve leaves the path in place, so a later stroke() uses the same shape.
    paintWithStyle(Paint::Fill, [&] { cairo_fill_preserve(m_cr); });
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallStroke(const ZWJSArguments&, ZWJSContext&)
{
    DrawingScope scope(*this);
    if (!scope)
        return {};
    applyLineStyle();
    // stroke_preserve keeps the path, which lives on until beginPath.
    paintWithStyle(Paint::Stroke, [&] { cairo_stroke_preserve(m_cr); });
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallClip(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const auto rule = fillRuleAt(arguments, 0, context);
    if (!rule)
        return {};
    // Clipping touches no pixels, so no DrawingScope is taken; the clip lives in m_cr until a
    // restore() or recoverFromCairoError drops it, and the path is kept.
    cairo_set_fill_rule(m_cr, *rule);
    cairo_clip_preserve(m_cr);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallIsPointInPath(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[2];
    // With fewer than two arguments readNumbers throws and the answer is undefined; later failures
    // answer false.
    if (arguments.count() < 2) {
        readNumbers(arguments, 2, v, context, "isPointInPath");
        return {};
    }
    const auto rule = fillRuleAt(arguments, 2, context);
    if (!rule || !readNumbers(arguments, 2, v, context, "isPointInPath") || m_state.singular)
        return false;
    // The point is in canvas pixels, whatever the transform.
    cairo_device_to_user(m_cr, &v[0], &v[1]);
    cairo_set_fill_rule(m_cr, *rule);
    // cairo_in_fill tests in user space: under scale(2, 2) the pixel (10, 10) has become the user
    // point (5, 5) by now.
    return bool(cairo_in_fill(m_cr, v[0], v[1]));
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallIsPointInStroke(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double v[2];
    if (arguments.count() < 2) {
        readNumbers(arguments, 2, v, context, "isPointInStroke");
        return {};
    }
    if (!readNumbers(arguments, 2, v, context, "isPointInStroke") || m_state.singular)
        return false;
    cairo_device_to_user(m_cr, &v[0], &v[1]);
    // The current lineWidth, caps, joins and dashes decide the stroke tested; they stay set on
    // m_cr afterwards.
    applyLineStyle();
    return bool(cairo_in_stroke(m_cr, v[0], v[1]));
}

// --- text ----------------------------------------------------------------------------------------

namespace {

// One line of text laid out with the context's font, placed for its alignment and baseline: the
// layout's top left lies at (xOffset, yOffset) from the anchor point.
struct TextLine {
    PangoLayout* layout = nullptr;
    double width = 0, xOffset = 0, yOffset = 0;
    PangoRectangle ink{}, logical{}; // in Pango units, relative to the layout's top left

    TextLine(cairo_t* cr, const QString& text, const ZWCanvasFont& font, const QString& align, const QString& baseline)
    {
        // Made from the canvas's cairo context, then given the matrix and font options below.
        layout = pango_cairo_create_layout(cr);
        // Laid out in user space, without hinting: text measures the same under every transform,
        // and cairo draws the glyphs through the transform (also one that scales unevenly).
        PangoContext* pangoContext = pango_layout_get_context(layout);
        pango_context_set_matrix(pangoContext, nullptr);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(pangoContext, options);
        cairo_font_options_destroy(options);
        // Tells the layout that its context's matrix and options changed, so it measures afresh.
        pango_layout_context_changed(layout);
        pango_layout_set_font_description(layout, font.description());
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        // Line breaks and tabs are spaces on a canvas.
        QString line = text;
        for (QChar& c : line)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QLatin1Char('\f'))
                c = QLatin1Char(' ');
        const QByteArray utf8 = line.toUtf8();
        pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
        pango_layout_get_extents(layout, &ink, &logical);
        // Pango measures in units of 1 / PANGO_SCALE; the logical width is the advance used for
        // alignment and maxWidth.
        width = double(logical.width) / PANGO_SCALE;
        const double ascent = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        const double height = double(logical.height) / PANGO_SCALE;
        // The descent is the part of the logical box below the baseline.
        const double descent = height - ascent;
        // left, start and any other value keep xOffset 0; right and end are treated alike,
        // whatever the text's direction.
        if (align == QLatin1String("right") || align == QLatin1String("end"))
            xOffset = -width;
        else if (align == QLatin1String("center"))
            xOffset = -width / 2;
        // Example: with ascent 16 and height 20, top gives 0, hanging -3.2, middle -10, bottom and
        // ideographic -20, and alphabetic or any other value -16.
        if (baseline == QLatin1String("top"))
            yOffset = 0;
        else if (baseline == QLatin1String("hanging"))
            yOffset = -0.2 * ascent;
        else if (baseline == QLatin1String("middle"))
            yOffset = -(ascent + descent) / 2;
        else if (baseline == QLatin1String("ideographic") || baseline == QLatin1String("bottom"))
            yOffset = -height;
        else
            yOffset = -ascent;
    }
    // Releases the one reference taken when the layout was created.
    ~TextLine() { g_object_unref(layout); }
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;
};

} // namespace

bool ZWJSBridge_2DCanvasContext::drawText(const ZWJSArguments& arguments, ZWJSContext& context, Paint paint)
{
    const char* function = paint == Paint::Fill ? "fillText" : "strokeText";
    // Fewer than three arguments: readNumbers throws its TypeError and nothing is drawn.
    if (arguments.count() < 3) {
        double unused[3];
        readNumbers(arguments, 3, unused, context, function);
        return false;
    }
    const double x = arguments.numberAt(1), y = arguments.numberAt(2);
    // A non-finite position draws nothing, without an error.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    std::optional<double> maxWidth;
    if (arguments.count() > 3 && !arguments.jsValueAt(3).isUndefined()) {
        maxWidth = arguments.numberAt(3);
        // maxWidth must be finite and above 0; NaN fails the first test, since comparisons with it
        // are false.
        if (!(*maxWidth > 0) || !std::isfinite(*maxWidth))
            return false;
    }
    const QString text = arguments.textAt(0);
    // Empty text is done without touching the bitmap.
    if (text.isEmpty())
        return true;
    DrawingScope scope(*this);
    if (!scope)
        return false;
    PathKeeper keep(m_cr);
    TextLine line(m_cr, text, m_state.font, m_state.textAlign, m_state.textBaseline);
    // Text with no logical width draws nothing.
    if (line.width <= 0)
        return true;
    // Gradients and patterns keep the canvas's user space; the text is placed in a space of its own.
    cairo_matrix_t textSpace;
    cairo_get_matrix(m_cr, &textSpace);
    cairo_translate(m_cr, x, y);
    // Text wider than maxWidth is squeezed only horizontally, about the anchor: width 200 with
    // maxWidth 100 scales x by 0.5.
    if (maxWidth && line.width > *maxWidth)
        cairo_scale(m_cr, *maxWidth / line.width, 1);
    cairo_move_to(m_cr, line.xOffset, line.yOffset);
    // placed holds anchor, squeeze and offset; the matrix goes back to textSpace so the source is
    // set in the canvas's user space, and only the draw callback switches to placed.
    cairo_matrix_t placed;
    cairo_get_matrix(m_cr, &placed);
    cairo_set_matrix(m_cr, &textSpace);
    // The line style is set under the script's transform, so lineWidth counts in canvas units, not
    // squeezed ones.
    if (paint == Paint::Stroke)
        applyLineStyle();
    paintWithStyle(paint, [&] {
        cairo_set_matrix(m_cr, &placed);
        if (paint == Paint::Fill) {
            // show_layout draws from the current point, which the move_to above put at the
            // layout's top left.
            pango_cairo_show_layout(m_cr, line.layout);
        } else {
            pango_cairo_layout_path(m_cr, line.layout);
            cairo_stroke(m_cr);
        }
    });
    cairo_set_matrix(m_cr, &textSpace);
    return true;
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallFillText(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // drawText's answer is not passed on; both calls answer undefined.
    drawText(arguments, context, Paint::Fill);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallStrokeText(const ZWJSArguments& arguments, ZWJSContext& context)
{
    drawText(arguments, context, Paint::Stroke);
    return {};
}

QVariant ZWJSBridge_2DCanvasContext::zwjsCallMeasureText(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (arguments.isEmpty()) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("measureText() takes a text"));
        return {};
    }
    // Measuring draws nothing, so no DrawingScope is taken; the current font, alignment and
    // baseline decide the offsets.
    TextLine line(m_cr, arguments.textAt(0), m_state.font, m_state.textAlign, m_state.textBaseline);
    auto px = [](int units) { return double(units) / PANGO_SCALE; };
    // Distances from the anchor point: left and ascent count leftwards and upwards.
    const double inkLeft = line.xOffset + px(line.ink.x), inkTop = line.yOffset + px(line.ink.y);
    return QVariantMap{
        {QStringLiteral("width"), line.width},
        {QStringLiteral("actualBoundingBoxLeft"), -inkLeft},
        {QStringLiteral("actualBoundingBoxRight"), inkLeft + px(line.ink.width)},
        {QStringLiteral("actualBoundingBoxAscent"), -inkTop},
        {QStringLiteral("actualBoundingBoxDescent"), inkTop + px(line.ink.height)},
        {QStringLiteral("fontBoundingBoxAscent"), -line.yOffset},
        {QStringLiteral("fontBoundingBoxDescent"), line.yOffset + px(line.logical.height)},
    };
}

// --- pictures ------------------------------------------------------------------------------------

QVariant ZWJSBridge_2DCanvasContext::zwjsCallDrawImage(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const int n = arguments.count();
    // Only the web's three forms: (picture, dx, dy), (picture, dx, dy, dw, dh) and (picture, sx,
    // sy, sw, sh, dx, dy, dw, dh).
    if (n != 3 && n != 5 && n != 9) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("drawImage() takes 3, 5 or 9 arguments, not %1").arg(n));
        return {};
    }
    bool empty = false;
    // Not a snapshot: an Image or another canvas is read directly; only a canvas drawn into itself
    // gets a copy.
    SurfaceReference source{surfaceOfPictureArgument(arguments, context, "drawImage", this, false, &empty)};
    // An empty picture and a thrown error both draw nothing.
    if (!source.surface)
        return {};
    const double w = cairo_image_surface_get_width(source.surface);
    const double h = cairo_image_surface_get_height(source.surface);
    double v[8] = {};
    // The numbers start at argument 1; any non-finite one cancels the draw.
    for (int i = 1; i < n; ++i)
        if (!std::isfinite(v[i - 1] = arguments.numberAt(i)))
            return {};
    double sx = 0, sy = 0, sw = w, sh = h, dx, dy, dw, dh;
    if (n == 9) {
        sx = v[0], sy = v[1], sw = v[2], sh = v[3], dx = v[4], dy = v[5], dw = v[6], dh = v[7];
    } else {
        dx = v[0], dy = v[1];
        // Without a size the picture is drawn at its own pixel size.
        dw = n == 5 ? v[2] : w;
        dh = n == 5 ? v[3] : h;
    }
    // Rectangles with negative sides are the same rectangles from their other corner.
    auto normalize = [](double& origin, double& size) {
        if (size < 0) {
            origin += size;
            size = -size;
        }
    };
    normalize(sx, sw);
    normalize(sy, sh);
    normalize(dx, dw);
    normalize(dy, dh);
    // A zero side in either rectangle draws nothing.
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0)
        return {};
    // Only the part of the source rectangle inside the picture is drawn, at the place it would have
    // had in the destination.
    const double scaleX = dw / sw, scaleY = dh / sh;
    // Example: sx -10, sw 50, scale 2 and dx 0 give dx 20, sw 40 and sx 0; with a 30-pixel picture
    // sw then becomes 30 and dw 60.
    auto clipAxis = [](double& s, double& sSize, double& d, double& dSize, double limit, double scale) {
        if (s < 0) {
            d -= s * scale;
            sSize += s;
            s = 0;
        }
        if (s + sSize > limit)
            sSize = limit - s;
        dSize = sSize * scale;
    };
    clipAxis(sx, sw, dx, dw, w, scaleX);
    clipAxis(sy, sh, dy, dh, h, scaleY);
    // Nothing is left when the source rectangle lies wholly outside the picture, e.g. sx beyond
    // its width, so nothing is drawn.
    if (!(sw > 0 && sh > 0))
        return {};
    DrawingScope scope(*this);
    if (!scope)
        return {};
    PathKeeper keep(m_cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source.surface);
    cairo_matrix_t matrix;
    // The pattern matrix maps destination user space to source pixels as sx + (x - dx) / scaleX:
    // with scale 2, dx 20 and sx 0, user x 40 reads source x 10.
    cairo_matrix_init_translate(&matrix, sx, sy);
    cairo_matrix_scale(&matrix, 1 / scaleX, 1 / scaleY);
    cairo_matrix_translate(&matrix, -dx, -dy);
    cairo_pattern_set_matrix(pattern, &matrix);
    // The picture's edge pixels continue to the edge of the rectangle instead of fading out.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Smoothing picks cairo's GOOD filter; without it NEAREST keeps hard pixel edges when
    // enlarging.
    cairo_pattern_set_filter(pattern, m_state.imageSmoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_rectangle(m_cr, dx, dy, dw, dh);
    // The destination rectangle is the only shape, drawn with the usual operator, alpha and clip;
    // solid is false, so a global alpha below 1 goes through a group.
    composite(
        false, [&](double) { cairo_set_source(m_cr, pattern); }, [&] { cairo_fill(m_cr); });
    cairo_pattern_destroy(pattern);
    return {};
}
