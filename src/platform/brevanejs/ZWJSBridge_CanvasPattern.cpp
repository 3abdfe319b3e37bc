/*
 * Keeps a referenced cairo surface and a repetition mode, releasing the reference on destruction,
 * and builds a new cairo pattern from them for each use. Width and height read the surface as an
 * image surface and are 0 when there is none.
 */
#include "ZWJSBridge_CanvasPattern.h"

#include <cairo.h>

ZW_DEFINE_CLASS(ZWJSBridge_CanvasPattern, ZWJSBridgeObject)

ZWJSBridge_CanvasPattern::ZWJSBridge_CanvasPattern(ZWJSContext* context, ZWObject* owner, cairo_surface_t* surface,
                                                   Repetition repetition)
    : ZWJSBridgeObject(context, owner), m_surface(surface ? cairo_surface_reference(surface) : nullptr),
      m_repetition(repetition)
{
}

ZWJSBridge_CanvasPattern::~ZWJSBridge_CanvasPattern()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::optional<ZWJSBridge_CanvasPattern::Repetition> ZWJSBridge_CanvasPattern::repetitionFromString(const QString& text)
{
    // An empty text, "repeat" and the text "null" all repeat in both directions.
    if (text.isEmpty() || text == QLatin1String("repeat") || text == QLatin1String("null"))
        return Repetition::Both;
    if (text == QLatin1String("repeat-x"))
        return Repetition::X;
    if (text == QLatin1String("repeat-y"))
        return Repetition::Y;
    if (text == QLatin1String("no-repeat"))
        return Repetition::None;
    return std::nullopt;
}

int ZWJSBridge_CanvasPattern::width() const
{
    return m_surface ? cairo_image_surface_get_width(m_surface) : 0;
}

int ZWJSBridge_CanvasPattern::height() const
{
    return m_surface ? cairo_image_surface_get_height(m_surface) : 0;
}

cairo_pattern_t* ZWJSBridge_CanvasPattern::createCairoPattern(bool smooth) const
{
    if (!m_surface)
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(m_surface);
    // X and Y repeat in both directions here as well; limiting them to a band is left to the
    // caller.
    cairo_pattern_set_extend(pattern, m_repetition == Repetition::None ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_REPEAT);
    // A smooth pattern asks cairo for good-quality filtering; otherwise each pixel is taken from
    // the nearest source pixel.
    cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    return pattern;
}
