#pragma once

#include "ZWColor.h"
#include "ZWJSBridgeObject.h"

#include <array>
#include <optional>

// A colour shown to scripts; colours reach scripts as these and come back as ZWColor. Scripts make
// one with
//
//   new Color(r, g, b[, a])   sRGB components from 0 to 1 (alpha 1 when left out)
//   new Color(text)           "#rgb", "#rrggbb", "#rrggbbaa", "rgb(…)" or "rgba(…)"
//
// and read red, green, blue, alpha (0–1, sRGB) and htmlString; withAlpha(a) answers a copy with
// another alpha. A colour does not change once made.
class ZWJSBridge_Color : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_Color, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_Color)
public:
    explicit ZWJSBridge_Color(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                              ZWColor color = ZWColor::black());

    static QString staticConstructorName() { return QStringLiteral("Color"); }
    QString constructorName() const override { return staticConstructorName(); }

    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    ZWColor color() const { return m_color; }
    double red() const { return m_color.rgba_sRGB()[0]; }
    double green() const { return m_color.rgba_sRGB()[1]; }
    double blue() const { return m_color.rgba_sRGB()[2]; }
    double alpha() const { return m_color.rgba_sRGB()[3]; }
    QString htmlString() const { return m_color.htmlFormattedSRGBString(); }

    // The colour an argument names: a Color object or a CSS colour text; sRGB, straight, 0 to 1.
    static std::optional<std::array<double, 4>> sRGBAFromArgument(const ZWJSArguments& arguments, int index);

    QVariant zwjsCallWithAlpha(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    ZWColor m_color;
};
