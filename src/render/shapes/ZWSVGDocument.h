#pragma once

#include "ZWError.h"
#include "ZWSVGElement.h"
#include "ZWSVGPath.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <limits>
#include <memory>
#include <optional>

// A parsed SVG document: the element tree, ids, style sheets and what shape import asks of it.
//
// Styles cascade as in a browser: for every element and property the important declarations of its
// style attribute win, then the important declarations of the style sheets, then its style
// attribute, then the style sheets (by selector specificity, then order; see ZWSVGStyleSheet), then
// its presentation attribute; inherited properties (and "inherit") continue with the parent.
//
// Files are untrusted. The XML reader (QXmlStreamReader) never loads external entities or DTDs and
// has no network access; entities declared inside the document are expanded, within bounds we check
// ourselves before any is expanded: parameter entities are refused, and the text all references to
// declared entities expand to (counted over the whole document, nested references included) must
// stay within kMaxEntityExpansion characters. Files, nesting depth, element and attribute counts
// and the document type declaration are bounded too, and so is the work of applying the style
// sheets (kMaxStyleMatchingSteps tests of a compound selector against an element).
class ZWSVGDocument {
public:
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    static constexpr qint64 kMaxEntityExpansion = 1000000;
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxElements = 1000000;
    static constexpr qint64 kMaxStyleMatchingSteps = 50000000;
    // The XML reader checks every attribute of an element against the ones before it, and copies
    // the attribute defaults of the document type into every element: markup beyond these bounds is
    // refused before it is read.
    static constexpr int kMaxAttributes = 256;
    static constexpr int kMaxDeclarationLength = 65536;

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

    // The value an element itself gives a property: its declared value (ZWSVGElement::declaredValues),
    // else its presentation attribute; none when it gives none. "inherit" is answered as it stands.
    std::optional<QString> specifiedValue(const ZWSVGElement* element, const QString& property) const;

    // The cascaded value of a style property: the element's specified value; for inherited
    // properties (and "inherit") the parent's value when it specifies none. None when nothing gives a
    // value. Walks up the ancestors: walks over the tree carry InheritedValues down instead.
    std::optional<QString> cascadedValue(const ZWSVGElement* element, const QString& property) const;

    // The values of the inherited properties at an element, carried down the tree by a walk.
    using InheritedValues = QHash<QString, QString>;
    // The values at `element`, given those at its parent (empty for the root).
    InheritedValues inheritedValuesAt(const ZWSVGElement* element, const InheritedValues& parentValues) const;
    // The cascaded value of `property` at `element`, given the inherited values at its parent.
    std::optional<QString> cascadedValue(const ZWSVGElement* element, const QString& property,
                                         const InheritedValues& parentValues) const;
    static bool isInheritedProperty(const QString& property);

    // path, rect, circle, ellipse, line, polyline and polygon.
    static bool isShapeElement(const ZWSVGElement* element);
    // The element's path in its own coordinates (no transform applied); empty for elements without one.
    // Path data is read up to `maxElements` path elements.
    ZWSVGPath pathOfElement(const ZWSVGElement* element,
                            qint64 maxElements = std::numeric_limits<qint64>::max()) const;
    // The element's own transform (identity when it has none).
    static QTransform ownTransform(const ZWSVGElement* element);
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
