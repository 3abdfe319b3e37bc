#pragma once

#include "ZWJSBridgeObject.h"

#include <array>
#include <vector>

typedef struct _cairo_pattern cairo_pattern_t;

// A gradient of the scripts' 2D canvas, made by createLinearGradient(x0, y0, x1, y1) or
// createRadialGradient(x0, y0, r0, x1, y1, r1) of a canvas context and used as a fill or stroke style.
// Scripts add colours with addColorStop(offset, colour): an offset from 0 to 1 (RangeError otherwise)
// and a colour text or Color object (SyntaxError when it is not a colour). Coordinates are those of
// the user space in effect when the gradient is drawn with; beyond its ends the end colours continue.
class ZWJSBridge_CanvasGradient : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_CanvasGradient, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_CanvasGradient)
public:
    enum class Kind { Linear, Radial };
    // x0, y0, r0, x1, y1, r1 (the radii are 0 for a linear gradient).
    using Geometry = std::array<double, 6>;

    explicit ZWJSBridge_CanvasGradient(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                                       Kind kind = Kind::Linear, Geometry geometry = {});

    static QString staticConstructorName() { return QStringLiteral("CanvasGradient"); }
    QString constructorName() const override { return staticConstructorName(); }

    Kind kind() const { return m_kind; }
    struct Stop {
        double offset;
        std::array<double, 4> rgba; // straight sRGB
    };
    const std::vector<Stop>& stops() const { return m_stops; }
    void addColorStop(double offset, const std::array<double, 4>& rgba);

    // A new cairo pattern of the gradient (the caller destroys it); null when the gradient paints
    // nothing (both ends at one point, or both circles the same).
    cairo_pattern_t* createCairoPattern() const;

    QVariant zwjsCallAddColorStop(const ZWJSArguments& arguments, ZWJSContext& context);

protected:

private:
    Kind m_kind;
    Geometry m_geometry;
    std::vector<Stop> m_stops;
};
