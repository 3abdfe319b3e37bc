/*
 * Holds a gradient's kind, its six geometry numbers and a list of colour stops, and turns them
 * into a cairo pattern on demand. Scripts fill the stop list through zwjsCallAddColorStop, which
 * checks the offset and parses the colour before handing the stop to the C++ addColorStop.
 * createCairoPattern builds a fresh pattern from the current stops on each call, so stops added
 * later show up in later draws.
 */
#include "ZWJSBridge_CanvasGradient.h"

#include "ZWCSSColor.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSContext.h"

#include <cairo.h>
#include <cmath>

ZW_DEFINE_CLASS(ZWJSBridge_CanvasGradient, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_CanvasGradient,
    {"addColorStop", &ZWJSBridge_CanvasGradient::zwjsCallAddColorStop},
)

namespace {

// Stops beyond this many are refused: each one costs memory and time in every draw.
constexpr size_t kMaxStops = 4096;

} // namespace

ZWJSBridge_CanvasGradient::ZWJSBridge_CanvasGradient(ZWJSContext* context, ZWObject* owner, Kind kind, Geometry geometry)
    : ZWJSBridgeObject(context, owner), m_kind(kind), m_geometry(geometry)
{
}

void ZWJSBridge_CanvasGradient::addColorStop(double offset, const std::array<double, 4>& rgba)
{
    // Once kMaxStops is reached, further stops are dropped without any error reaching the script.
    if (m_stops.size() < kMaxStops)
        m_stops.push_back({offset, rgba});
}

QVariant ZWJSBridge_CanvasGradient::zwjsCallAddColorStop(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (arguments.count() < 2) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("addColorStop() takes an offset and a colour"));
        return {};
    }
    const double offset = arguments.numberAt(0);
    // The test is written as a negated range so that NaN also fails and throws.
    if (!(offset >= 0 && offset <= 1)) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("addColorStop(): the offset must lie from 0 to 1"));
        return {};
    }
    std::optional<std::array<double, 4>> rgba;
    // A Color object is used as it is; any other value is read as text and parsed as a CSS colour.
    if (auto color = arguments.bridgeObjectAt<ZWJSBridge_Color>(1))
        rgba = color->color().rgba_sRGB();
    else
        rgba = ZWCSSColorFromString(arguments.textAt(1));
    if (!rgba) {
        context.throwError(ZWJSErrorKind::SyntaxError,
                           QStringLiteral("addColorStop(): '%1' is not a colour").arg(arguments.textAt(1)));
        return {};
    }
    addColorStop(offset, *rgba);
    return {};
}

cairo_pattern_t* ZWJSBridge_CanvasGradient::createCairoPattern() const
{
    const auto& [x0, y0, r0, x1, y1, r1] = m_geometry;
    cairo_pattern_t* pattern = nullptr;
    if (m_kind == Kind::Linear) {
        // Coincident ends give no direction, so null tells the caller that nothing is painted.
        if (x0 == x1 && y0 == y1)
            return nullptr;
        pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    } else {
        if (x0 == x1 && y0 == y1 && r0 == r1)
            return nullptr;
        pattern = cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1);
    }
    // cairo keeps stops of one offset in the order they were added, as scripts expect.
    for (const Stop& stop : m_stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.rgba[0], stop.rgba[1], stop.rgba[2], stop.rgba[3]);
    // PAD continues the first and last stop colours beyond the gradient's ends.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // A pattern in an error state is destroyed here, so callers get either a usable pattern or
    // null.
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    return pattern;
}
