#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QTransform>
#include <optional>

// Readers for the value syntaxes of SVG attributes and style properties: numbers and number lists,
// lengths, transform lists and colours. They never throw; text they cannot read gives none (or the
// part read before the error, where SVG says so).
class ZWSVGValueReader {
public:
    // A number in SVG's syntax ("-1.5e3", ".5"); none unless the whole text (spaces around allowed) is one.
    static std::optional<double> number(QStringView text);

    // Numbers separated by spaces and/or commas ("10,20 30 40"); stops at the first character that
    // does not belong to a number list, keeping the numbers read so far.
    static QList<double> numberList(QStringView text);

    // A length in user units (pixels): a number with an optional unit (px, pt, pc, in, cm, mm, em,
    // ex) or a percentage of `percentBase`. Empty or unreadable text gives `fallback`.
    static double length(QStringView text, double percentBase, double fallback = 0.0);

    // An opacity: a number or a percentage, clamped to 0 … 1; none when unreadable.
    static std::optional<double> opacity(QStringView text);

    // A transform list ("translate(10) rotate(45 5 5) matrix(…)"), applied right to left as SVG
    // does; the items before a syntax error are kept (an error makes the whole list identity, as SVG
    // says, only when nothing could be read).
    static QTransform transform(QStringView text, bool* ok = nullptr);

    // A colour as four bytes packed 0xRRGGBBAA, read as CSS reads it (ZWCSSColorFromString): "#rgb",
    // "#rgba", "#rrggbb", "#rrggbbaa", "rgb(…)", "rgba(…)", "hsl(…)", "hsla(…)", "transparent" and
    // the colour keywords. None for text it cannot read ("none", "currentColor" and "inherit" are
    // the caller's to resolve).
    static std::optional<quint32> packedColor(QStringView text);
};

// A cursor over a number list or path data: skips white space and commas between items.
class ZWSVGNumberScanner {
public:
    explicit ZWSVGNumberScanner(QStringView text) : m_text(text) {}

    bool atEnd();
    // Skips white space, and at most one comma when `comma` is set.
    void skipSeparators(bool comma = true);
    // The next number, or none (the position does not move) when the text there is not one.
    std::optional<double> nextNumber();
    // An arc flag: the single character 0 or 1.
    std::optional<bool> nextFlag();
    // The next character after white space, without consuming it (a null QChar at the end).
    QChar peek();
    QChar take();
    qsizetype position() const { return m_pos; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
