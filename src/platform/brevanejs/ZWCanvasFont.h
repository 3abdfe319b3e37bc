#pragma once

#include <QString>
#include <memory>
#include <optional>

typedef struct _PangoFontDescription PangoFontDescription;

// The font of the scripts' 2D canvas, read from the CSS "font" shorthand:
//
//   [style] [variant] [weight] [stretch] size[/line-height] family[, family…]
//
// e.g. "bold 12px sans-serif", "italic 600 1.5em 'Helvetica Neue', Arial". Sizes take px, pt, pc, in,
// cm, mm, em, rem and % (em, rem and % of the default 10 px) or the size keywords; families may be
// quoted; the generic families serif, sans-serif, monospace, cursive, fantasy and system-ui are given
// to fontconfig, which maps them (and platform names) to installed faces.
class ZWCanvasFont {
public:
    // "10px sans-serif", the canvas's initial font.
    ZWCanvasFont();
    // None when the text is not a valid font shorthand (a canvas then keeps its font).
    static std::optional<ZWCanvasFont> fromString(const QString& text);

    // The text it was made from (trimmed).
    QString text() const { return m_text; }
    double pixelSize() const { return m_pixelSize; }
    // The description (owned by this object; shared between copies).
    const PangoFontDescription* description() const { return m_description.get(); }

private:
    struct Raw {};
    explicit ZWCanvasFont(Raw) {}

    QString m_text;
    double m_pixelSize = 10;
    std::shared_ptr<PangoFontDescription> m_description;
};
