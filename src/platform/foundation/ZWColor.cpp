/*
 * Holds a colour as a space plus four components and converts it to and from HTML colour text. The
 * factory functions set the validity flag. Grey spaces keep only the white level in the first
 * component, and rgba expands it back to three equal channels. Equality and description work on
 * those stored components.
 */
#include "ZWColor.h"

#include "ZWStringFormat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

ZWColor ZWColor::colorWithRGBA(double r, double g, double b, double a, Space space)
{
    ZWColor c;
    c.m_valid = true;
    c.m_space = space;
    c.m_c = {r, g, b, a};
    // Grey spaces store the mean of r, g and b. For example, (0.2, 0.4, 0.6) becomes white 0.4,
    // which keeps the layout used by colorWithWhite.
    if (c.isGrey())
        c.m_c = {(r + g + b) / 3.0, 0, 0, a};
    return c;
}

ZWColor ZWColor::colorWithRGBA_sRGB(double r, double g, double b, double a)
{
    return colorWithRGBA(r, g, b, a, Space::SRGB);
}

ZWColor ZWColor::colorWithWhite(double white, double alpha, Space space)
{
    ZWColor c;
    c.m_valid = true;
    // Any space other than DeviceWhite, including the RGB spaces, is coerced to CalibratedWhite.
    c.m_space = (space == Space::DeviceWhite) ? Space::DeviceWhite : Space::CalibratedWhite;
    c.m_c = {white, 0, 0, alpha};
    return c;
}

std::array<double, 4> ZWColor::rgba() const
{
    if (!m_valid)
        return {0, 0, 0, 0};
    if (isGrey())
        return {m_c[0], m_c[0], m_c[0], m_c[3]};
    return m_c;
}

std::array<double, 4> ZWColor::rgba_sRGB() const
{
    return rgba();
}

double ZWColor::whiteComponent() const
{
    if (!m_valid)
        return 0;
    if (isGrey())
        return m_c[0];
    return (m_c[0] + m_c[1] + m_c[2]) / 3.0;
}

ZWColor ZWColor::colorWithAlpha(double alpha) const
{
    ZWColor c = *this;
    // No colour stays no colour; an alpha is never attached to it.
    if (!c.m_valid)
        return c;
    c.m_c[3] = alpha;
    return c;
}

namespace {

int to255(double v)
{
    // Clamped first, then rounded to nearest: 0.5 gives 127.5, which rounds to 128.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

} // namespace

QString ZWColor::htmlFormattedSRGBString() const
{
    const auto c = rgba_sRGB();
    // Alpha at or above 1 counts as opaque and uses hex. Otherwise alpha is rounded to three
    // decimals, so 0.12345 prints as 0.123.
    if (c[3] >= 1.0)
        return ZWFormat(QStringLiteral("#%02x%02x%02x"), to255(c[0]), to255(c[1]), to255(c[2]));
    return ZWFormat(QStringLiteral("rgba(%d, %d, %d, %@)"), to255(c[0]), to255(c[1]), to255(c[2]),
                    ZWDescriptionOfDouble(std::round(std::clamp(c[3], 0.0, 1.0) * 1000.0) / 1000.0));
}

ZWColor ZWColor::colorWithHTMLFormattedSRGBString(const QString& input)
{
    const QString text = input.trimmed();
    if (text.startsWith(QLatin1Char('#'))) {
        const QString hex = text.mid(1);
        bool ok = false;
        // A hex string that fails to parse gives no colour. Eight digits still fit in a 32-bit
        // uint.
        const uint v = hex.toUInt(&ok, 16);
        if (!ok)
            return {};
        if (hex.size() == 3)
            return colorWithRGBA_sRGB(((v >> 8) & 0xf) * 17 / 255.0, ((v >> 4) & 0xf) * 17 / 255.0,
                                      (v & 0xf) * 17 / 255.0, 1.0);
        if (hex.size() == 6)
            return colorWithRGBA_sRGB(((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0, 1.0);
        if (hex.size() == 8)
            return colorWithRGBA_sRGB(((v >> 24) & 0xff) / 255.0, ((v >> 16) & 0xff) / 255.0,
                                      ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0);
        return {};
    }
    static const QRegularExpression fn(
        QStringLiteral("^rgba?\\s*\\(\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*(?:,\\s*([-+0-9.eE]+)\\s*)?\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = fn.match(text);
    if (!m.hasMatch())
        return {};
    bool ok[4] = {true, true, true, true};
    const double r = m.captured(1).toDouble(&ok[0]);
    const double g = m.captured(2).toDouble(&ok[1]);
    const double b = m.captured(3).toDouble(&ok[2]);
    // A missing fourth group means opaque. The colour channels are 0–255 and are divided by 255
    // below, while alpha is a 0–1 fraction.
    const double a = m.captured(4).isEmpty() ? 1.0 : m.captured(4).toDouble(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return {};
    // Out-of-range numbers are clamped, not rejected, so "rgb(300, -5, 0)" reads as (1, 0, 0).
    return colorWithRGBA_sRGB(std::clamp(r, 0.0, 255.0) / 255.0, std::clamp(g, 0.0, 255.0) / 255.0,
                              std::clamp(b, 0.0, 255.0) / 255.0, std::clamp(a, 0.0, 1.0));
}

bool ZWColor::operator==(const ZWColor& other) const
{
    // Two invalid colours are equal, and an invalid colour never equals a valid one.
    if (!m_valid || !other.m_valid)
        return m_valid == other.m_valid;
    // Grey colours compare by their stored white level, so a grey and an RGB colour with the same
    // look are unequal.
    return m_space == other.m_space && m_c == other.m_c;
}

QString ZWColor::description() const
{
    if (!m_valid)
        return QStringLiteral("(no colour)");
    const auto c = rgba();
    return ZWFormat(QStringLiteral("RGBA(%@, %@, %@, %@)"), ZWDescriptionOfDouble(c[0]), ZWDescriptionOfDouble(c[1]),
                    ZWDescriptionOfDouble(c[2]), ZWDescriptionOfDouble(c[3]));
}
