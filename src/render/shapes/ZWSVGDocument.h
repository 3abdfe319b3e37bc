#pragma once

#include "ZWError.h"
#include "ZWSVGElement.h"
#include "ZWSVGPath.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

// A parsed SVG document: the element tree, ids, style sheets and what shape import asks of it.
//
// Files are untrusted. The XML reader (QXmlStreamReader) never loads external entities or DTDs and
// has no network access; entities declared inside the document are expanded, within bounds we check
// ourselves before any is expanded: parameter entities are refused, and the text all references to
// declared entities expand to (counted over the whole document, nested references included) must
// stay within kMaxEntityExpansion characters. Files, nesting depth and element counts are bounded too.
class ZWSVGDocument {
public:
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    static constexpr qint64 kMaxEntityExpansion = 1000000;
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxElements = 1000000;

    // Error codes (domain kVivuErrorDomain).
    enum Error {
        CannotReadError = 601,
        NotWellFormedError = 602,
        EntityExpansionError = 603,
        NotSVGError = 604,
        TooLargeError = 605,
    };

    static std::unique_ptr<ZWSVGDocument> documentWithContentsOfFile(const QString& path, ZWError* error);
    static std::unique_ptr<ZWSVGDocument> documentWithData(const QByteArray& data, ZWError* error);

    const ZWSVGElement* rootElement() const { return m_root.get(); }
    // The first element with this id, or null.
    const ZWSVGElement* elementWithId(const QString& id) const { return m_ids.value(id, nullptr); }

    // The cascaded value of a style property: the element's style attribute, then the style sheets'
    // rules, then its presentation attribute; inherited properties (and "inherit") continue with the
    // parent. None when nothing gives a value.
    std::optional<QString> cascadedValue(const ZWSVGElement* element, const QString& property) const;

    // path, rect, circle, ellipse, line, polyline and polygon.
    static bool isShapeElement(const ZWSVGElement* element);
    // The element's path in its own coordinates (no transform applied); empty for elements without one.
    ZWSVGPath pathOfElement(const ZWSVGElement* element) const;
    // The element's own transform followed by those of its ancestors: its coordinates → the document's.
    QTransform transformOfElement(const ZWSVGElement* element) const;

    // Lengths in pixels; percentages are of the document's viewport width, height, or its diagonal
    // divided by √2 (for lengths in no particular direction).
    enum class Axis { X, Y, Other };
    double lengthInPixels(const QString& text, Axis axis) const;
    QSizeF viewportSize() const { return m_viewport; }

private:
    ZWSVGDocument() = default;
    bool read(const QString& text, ZWError* error);
    void finishElement(ZWSVGElement* element);

    std::unique_ptr<ZWSVGElement> m_root;
    QHash<QString, const ZWSVGElement*> m_ids;
    QSizeF m_viewport{100, 100};
};
