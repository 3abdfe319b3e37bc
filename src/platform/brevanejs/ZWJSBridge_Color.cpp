/*
 * Gives scripts a colour that does not change. The constructor stores an invalid ZWColor as clear.
 * initWithScriptArguments parses either one colour text or three or four numeric components.
 * withAlpha answers a new Color rather than changing this one. The property getters read the sRGB
 * components of m_color, and sRGBAFromArgument lets other bridge classes accept either a colour
 * text or a Color object in one call.
 */
#include "ZWJSBridge_Color.h"

#include "ZWCSSColor.h"
#include "ZWJSContext.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_Color, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_Color,
    {"withAlpha", &ZWJSBridge_Color::zwjsCallWithAlpha},
)

void ZWJSBridge_Color::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("red"), &ZWJSBridge_Color::red);
    info.addProperty(QStringLiteral("green"), &ZWJSBridge_Color::green);
    info.addProperty(QStringLiteral("blue"), &ZWJSBridge_Color::blue);
    info.addProperty(QStringLiteral("alpha"), &ZWJSBridge_Color::alpha);
    info.addProperty(QStringLiteral("htmlString"), &ZWJSBridge_Color::htmlString);
}

ZWJSBridge_Color::ZWJSBridge_Color(ZWJSContext* context, ZWObject* owner, ZWColor color)
    : ZWJSBridgeObject(context, owner), m_color(color.isValid() ? color : ZWColor::clear())
{
}

namespace {

bool component(const ZWJSArguments& arguments, int index, double fallback, double* value)
{
    // A missing argument takes the fallback, so an omitted alpha is 1. NaN fails, and other values
    // are clamped, e.g. 1.7 becomes 1 and -0.2 becomes 0.
    const double v = arguments.count() > index ? arguments.numberAt(index) : fallback;
    if (std::isnan(v))
        return false;
    *value = std::clamp(v, 0.0, 1.0);
    return true;
}

} // namespace

bool ZWJSBridge_Color::initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Only a lone string argument is parsed as text; a string passed among other arguments goes
    // down the numeric path.
    if (arguments.count() == 1 && arguments.isStringAt(0)) {
        const ZWColor color = ZWColor::colorWithHTMLFormattedSRGBString(arguments.textAt(0));
        if (!color.isValid()) {
            context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("'%1' is not a colour").arg(arguments.textAt(0)));
            return false;
        }
        m_color = color;
        return true;
    }
    double r, g, b, a;
    // Fewer than three arguments, or NaN in any of the first four, throws a TypeError.
    if (arguments.count() < 3 || !component(arguments, 0, 0, &r) || !component(arguments, 1, 0, &g) ||
        !component(arguments, 2, 0, &b) || !component(arguments, 3, 1, &a)) {
        context.throwError(ZWJSErrorKind::TypeError,
                           QStringLiteral("new Color() takes red, green, blue and alpha from 0 to 1, or a colour text"));
        return false;
    }
    m_color = ZWColor::colorWithRGBA_sRGB(r, g, b, a);
    return true;
}

QVariant ZWJSBridge_Color::zwjsCallWithAlpha(const ZWJSArguments& arguments, ZWJSContext& context)
{
    double a;
    if (!component(arguments, 0, 1, &a)) {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("withAlpha() takes a number from 0 to 1"));
        return {};
    }
    // The new colour gets no owner, and this one is left unchanged.
    return ZWVariant(std::make_shared<ZWJSBridge_Color>(&context, nullptr, m_color.colorWithAlpha(a)));
}

std::optional<std::array<double, 4>> ZWJSBridge_Color::sRGBAFromArgument(const ZWJSArguments& arguments, int index)
{
    // Strings go to the CSS parser, which may itself answer none. A value that is neither a string
    // nor a Color also answers none.
    if (arguments.isStringAt(index))
        return ZWCSSColorFromString(arguments.textAt(index));
    if (auto color = arguments.bridgeObjectAt<ZWJSBridge_Color>(index))
        return color->color().rgba_sRGB();
    return std::nullopt;
}
