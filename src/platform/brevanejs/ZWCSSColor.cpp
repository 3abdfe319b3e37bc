/*
 * Parses CSS colour text into red, green, blue and alpha doubles in 0…1, and writes such a colour
 * back as CSS. ZWCSSColorFromString trims and lower-cases the text. It then tries, in order, hex
 * after '#', rgb()/rgba()/hsl()/hsla() bodies, two names it handles itself, and letter-only names
 * through QColor. Text that fails any of these gives no value. ZWCSSStringFromColor writes opaque
 * colours as #rrggbb and others as rgba() with byte channels.
 */
#include "ZWCSSColor.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using RGBA = std::array<double, 4>;

std::optional<RGBA> fromHex(const QString& hex)
{
    for (QChar c : hex) // the text is lower case
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    // Every character was checked as a hex digit above, so these conversions cannot fail.
    auto digit = [&](int i) { return QString(hex.at(i)).toInt(nullptr, 16); };
    auto pair = [&](int i) { return hex.mid(i, 2).toInt(nullptr, 16); };
    switch (hex.size()) {
    case 3:
    case 4: {
        // A shorthand digit is doubled by multiplying by 17: in "#abc", a = 10 gives 170 (0xaa),
        // so red is 170/255.
        RGBA c{digit(0) * 17 / 255.0, digit(1) * 17 / 255.0, digit(2) * 17 / 255.0, 1.0};
        if (hex.size() == 4)
            c[3] = digit(3) * 17 / 255.0;
        return c;
    }
    case 6:
    case 8: {
        RGBA c{pair(0) / 255.0, pair(2) / 255.0, pair(4) / 255.0, 1.0};
        if (hex.size() == 8)
            c[3] = pair(6) / 255.0;
        return c;
    }
    default:
        return std::nullopt;
    }
}

// One argument of rgb() or hsl(): a number, or a percentage of `percentScale`.
std::optional<double> numberOrPercent(QString text, double percentScale)
{
    bool percent = false;
    if (text.endsWith(QLatin1Char('%'))) {
        percent = true;
        text.chop(1);
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // For example "50%" with scale 255 gives 127.5 and with scale 1 gives 0.5; a plain number is
    // returned as is.
    return percent ? v / 100.0 * percentScale : v;
}

// An angle of hsl() in degrees ("deg", "rad", "grad", "turn" or a plain number).
std::optional<double> hue(QString text)
{
    struct Unit {
        const char* suffix;
        double degrees;
    };
    // "grad" is tried before "rad" because "grad" also ends in "rad". For example "0.5turn" gives
    // 180 and "100grad" gives 90.
    static const Unit units[] = {{"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / M_PI}, {"turn", 360.0}};
    double scale = 1.0;
    for (const Unit& unit : units)
        if (text.endsWith(QLatin1String(unit.suffix))) {
            text.chop(int(std::strlen(unit.suffix)));
            scale = unit.degrees;
            break;
        }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v * scale;
}

// h is a hue in turns, wrapped once into 0…1. The channel rises from m1 to m2 over the first
// sixth, stays at m2 up to one half, falls back by two thirds and stays at m1 after that.
double hueToRGB(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (h * 6 < 1)
        return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1)
        return m2;
    if (h * 3 < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

std::optional<RGBA> fromFunction(const QString& name, const QString& body)
{
    // "a, b, c[, d]" or "a b c[ / d]".
    QStringList parts;
    QString alphaText;
    if (body.contains(QLatin1Char(','))) {
        parts = body.split(QLatin1Char(','));
        for (QString& part : parts)
            part = part.trimmed();
        // With commas, a fourth part is the alpha; five or more parts fail the count check below.
        if (parts.size() == 4)
            alphaText = parts.takeLast();
    } else {
        QString colours = body;
        // Without commas, the alpha follows a slash, and a slash with nothing after it fails.
        const int slash = int(body.indexOf(QLatin1Char('/')));
        if (slash >= 0) {
            colours = body.left(slash);
            alphaText = body.mid(slash + 1).trimmed();
            if (alphaText.isEmpty())
                return std::nullopt;
        }
        static const QRegularExpression space(QStringLiteral("\\s+"));
        parts = colours.trimmed().split(space, Qt::SkipEmptyParts);
    }
    if (parts.size() != 3)
        return std::nullopt;
    double alpha = 1.0;
    if (!alphaText.isEmpty()) {
        const auto a = numberOrPercent(alphaText, 1.0);
        if (!a)
            return std::nullopt;
        alpha = std::clamp(*a, 0.0, 1.0);
    }
    if (name == QLatin1String("rgb") || name == QLatin1String("rgba")) {
        RGBA c{0, 0, 0, alpha};
        for (int i = 0; i < 3; ++i) {
            const auto v = numberOrPercent(parts.at(i), 255.0);
            if (!v)
                return std::nullopt;
            // Channels may be numbers or percentages of 255 and are clamped: "120%" is 306,
            // clamped to 255, giving 1.0.
            c[size_t(i)] = std::clamp(*v, 0.0, 255.0) / 255.0;
        }
        return c;
    }
    const auto h = hue(parts.at(0));
    // hsl() requires saturation and lightness to be written as percentages.
    if (!h || !parts.at(1).endsWith(QLatin1Char('%')) || !parts.at(2).endsWith(QLatin1Char('%')))
        return std::nullopt;
    const auto s = numberOrPercent(parts.at(1), 1.0);
    const auto l = numberOrPercent(parts.at(2), 1.0);
    if (!s || !l)
        return std::nullopt;
    // The hue is wrapped into one turn: -90 gives 270, which is 0.75.
    const double hh = std::fmod(std::fmod(*h, 360.0) + 360.0, 360.0) / 360.0;
    const double ss = std::clamp(*s, 0.0, 1.0);
    const double ll = std::clamp(*l, 0.0, 1.0);
    // For hsl(0, 100%, 50%): m2 = 0.5 × 2 = 1 and m1 = 0, and hueToRGB gives red 1, green 0 and
    // blue 0.
    const double m2 = ll <= 0.5 ? ll * (ss + 1) : ll + ss - ll * ss;
    const double m1 = ll * 2 - m2;
    return RGBA{hueToRGB(m1, m2, hh + 1.0 / 3.0), hueToRGB(m1, m2, hh), hueToRGB(m1, m2, hh - 1.0 / 3.0), alpha};
}

} // namespace

std::optional<std::array<double, 4>> ZWCSSColorFromString(const QString& input)
{
    const QString text = input.trimmed().toLower();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1Char('#')))
        return fromHex(text.mid(1));
    static const QRegularExpression function(QStringLiteral("^(rgba?|hsla?)\\s*\\((.*)\\)$"));
    const auto match = function.match(text);
    if (match.hasMatch())
        return fromFunction(match.captured(1), match.captured(2));
    if (text == QLatin1String("transparent"))
        return RGBA{0, 0, 0, 0};
    if (text == QLatin1String("rebeccapurple"))
        return RGBA{0x66 / 255.0, 0x33 / 255.0, 0x99 / 255.0, 1.0};
    // Named colours only: the platform's parser also reads hex forms of its own (#aarrggbb).
    for (QChar c : text)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return std::nullopt;
    // Only letter-only text reaches QColor, which answers invalid for an unknown name; the alpha
    // is taken from QColor as well.
    const QColor named = QColor::fromString(text);
    if (!named.isValid())
        return std::nullopt;
    return RGBA{named.redF(), named.greenF(), named.blueF(), named.alphaF()};
}

QString ZWCSSStringFromColor(const std::array<double, 4>& rgba)
{
    // Each channel is clamped and rounded to 0…255, so 0.5 becomes 128.
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    if (rgba[3] >= 1.0)
        return QStringLiteral("#%1%2%3")
            .arg(byte(rgba[0]), 2, 16, QLatin1Char('0'))
            .arg(byte(rgba[1]), 2, 16, QLatin1Char('0'))
            .arg(byte(rgba[2]), 2, 16, QLatin1Char('0'));
    // A translucent colour keeps its alpha to three significant digits: 0.3333 is written as
    // "0.333".
    QString alpha = QString::number(std::clamp(rgba[3], 0.0, 1.0), 'g', 3);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(byte(rgba[0])).arg(byte(rgba[1])).arg(byte(rgba[2])).arg(alpha);
}
