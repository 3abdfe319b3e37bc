#pragma once

#include <QMetaType>
#include <QString>
#include <array>

// A colour as the model stores it: four components in a colour space. A default-constructed colour is
// "no colour" (isValid() false); callers that need components of no colour use all zeros.
//
// `rgba()` answers the components in the colour's own space, `rgba_sRGB()` in sRGB. Grey colours answer
// their white level for red, green and blue. The RGB spaces are treated as sRGB (no gamut conversion),
// so both answers agree in value for RGB colours; they stay distinct calls because generated code uses
// one or the other.
class ZWColor {
public:
    enum class Space { SRGB, CalibratedRGB, DeviceRGB, CalibratedWhite, DeviceWhite };

    ZWColor() = default;
    static ZWColor colorWithRGBA(double r, double g, double b, double a, Space space = Space::CalibratedRGB);
    static ZWColor colorWithRGBA_sRGB(double r, double g, double b, double a);
    static ZWColor colorWithRGBA(const std::array<double, 4>& c) { return colorWithRGBA(c[0], c[1], c[2], c[3]); }
    static ZWColor colorWithRGBA_sRGB(const std::array<double, 4>& c)
    {
        return colorWithRGBA_sRGB(c[0], c[1], c[2], c[3]);
    }
    static ZWColor colorWithWhite(double white, double alpha, Space space = Space::CalibratedWhite);

    static ZWColor black() { return colorWithWhite(0, 1); }
    static ZWColor white() { return colorWithWhite(1, 1); }
    static ZWColor clear() { return colorWithWhite(0, 0); }

    bool isValid() const { return m_valid; }
    Space space() const { return m_space; }
    bool isGrey() const { return m_space == Space::CalibratedWhite || m_space == Space::DeviceWhite; }

    std::array<double, 4> rgba() const;
    std::array<double, 4> rgba_sRGB() const;
    double red() const { return rgba()[0]; }
    double green() const { return rgba()[1]; }
    double blue() const { return rgba()[2]; }
    double alpha() const { return m_c[3]; }
    double whiteComponent() const; // grey colours: the white level; RGB colours: their mean

    ZWColor colorWithAlpha(double alpha) const;

    // "#rrggbb" for opaque colours, "rgba(r, g, b, a)" otherwise (r, g, b 0–255; a a fraction).
    QString htmlFormattedSRGBString() const;
    // Reads "#rgb", "#rrggbb", "#rrggbbaa" and "rgba(r, g, b, a)" / "rgb(r, g, b)"; none for anything else.
    static ZWColor colorWithHTMLFormattedSRGBString(const QString& text);
    static ZWColor colorWithHTMLFormattedString(const QString& text) { return colorWithHTMLFormattedSRGBString(text); }

    // Components compared exactly, in the same space. Two invalid colours are equal.
    bool operator==(const ZWColor& other) const;
    bool operator!=(const ZWColor& other) const { return !(*this == other); }

    QString description() const;

private:
    bool m_valid = false;
    Space m_space = Space::SRGB;
    std::array<double, 4> m_c{0, 0, 0, 0};
};

Q_DECLARE_METATYPE(ZWColor)
