#pragma once

#include <QString>
#include <array>
#include <optional>

// Colour texts as web pages write them, for the scripts' 2D canvas. Components are sRGB, straight
// (not premultiplied), each from 0 to 1.
//
// Reads "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", the named colours and "transparent", rgb()/rgba() and
// hsl()/hsla() with comma or space separated arguments (numbers or percentages, an alpha after "/" in
// the space form), case-insensitively. Anything else answers none.
std::optional<std::array<double, 4>> ZWCSSColorFromString(const QString& text);

// The text a canvas answers for a colour it holds: "#rrggbb" when opaque, "rgba(r, g, b, a)" otherwise.
QString ZWCSSStringFromColor(const std::array<double, 4>& rgba);
