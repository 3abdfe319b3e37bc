/*
 * Parses SVG bytes into an element tree with resolved style declarations, under limits on file
 * size, entity expansion, markup size, nesting depth, element count, attributes and kept text. The
 * bytes are first decoded to text, and entity declarations are measured before any of their markup
 * is used. A stream reader then builds ZWSVGElement nodes, keeping every attribute but only the
 * text of style elements. After parsing, read computes the viewport, indexes ids, gathers classes
 * and style sheets in document order, and stores each element's declared properties. The query
 * methods answer specified, cascaded and inherited values, shape paths, combined transforms and
 * lengths scaled by the viewport.
 */
#include "ZWSVGDocument.h"

#include "ZWSVGStyleSheet.h"
#include "ZWSVGValueReader.h"
#include "ZWStringFormat.h"
#include "ZWXMLMarkup.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>

namespace {

// Fills the error, and every check here returns its result directly as the refusal.
bool fail(ZWError* error, int code, const QString& description)
{
    return ZWError::set(error, kVivuErrorDomain, code, description);
}

// Letters, digits and '_', ':', '-', '.'. '#' is not among them, so character references never
// form a name.
bool isEntityNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

// Calls `reference` for every "&name;" in `text` (character references "&#…;" are not names).
template <class F> void forEachEntityReference(QStringView text, F&& reference)
{
    // After each '&' the scan runs over name characters, and only a non-empty run ending at ';' is
    // reported. For example, in "a&b;c&#38;" only "b" is reported.
    qsizetype i = text.indexOf(QLatin1Char('&'));
    while (i >= 0) {
        qsizetype j = i + 1;
        while (j < text.size() && isEntityNameChar(text[j]))
            ++j;
        if (j > i + 1 && j < text.size() && text[j] == QLatin1Char(';'))
            reference(text.mid(i + 1, j - i - 1));
        // The search resumes at j, so an '&' that ended an invalid run is still examined.
        i = text.indexOf(QLatin1Char('&'), j);
    }
}

// Decodes the file's bytes: a byte-order mark or the encoding of the first character '<', else the
// XML declaration's encoding, else UTF-8.
std::optional<QString> decodeText(const QByteArray& data, ZWError* error)
{
    // encodingForData detects a byte-order mark, or infers a UTF-16 or UTF-32 form from how the
    // leading '<' is encoded.
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data, u'<');
    QStringDecoder decoder;
    if (encoding) {
        decoder = QStringDecoder(*encoding);
    } else {
        static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
        // Only the first 256 bytes, read as Latin-1, are searched for a declared encoding.
        const auto m = declaration.match(QString::fromLatin1(data.left(256)));
        if (m.hasMatch()) {
            decoder = QStringDecoder(m.captured(1).toLatin1().constData());
            // A declared encoding name that Qt does not know is refused rather than replaced by
            // UTF-8.
            if (!decoder.isValid()) {
                fail(error, ZWSVGDocument::NotWellFormedError,
                     ZWFormat(QStringLiteral("The SVG file uses the unsupported text encoding “%@”."), m.captured(1)));
                return std::nullopt;
            }
        } else {
            decoder = QStringDecoder(QStringConverter::Utf8);
        }
    }
    QString text = decoder(data);
    // Byte sequences that are invalid in the chosen encoding refuse the file rather than being
    // replaced.
    if (decoder.hasError()) {
        fail(error, ZWSVGDocument::NotWellFormedError,
             QStringLiteral("The SVG file is not valid text in its encoding."));
        return std::nullopt;
    }
    return text;
}

// Refuses documents whose declared entities would expand beyond the limit: every internal entity's
// full expansion (nested references included) is measured, then every reference in the document.
bool checkEntityExpansion(const QXmlStreamEntityDeclarations& declarations, QStringView text, ZWError* error)
{
    const qint64 limit = ZWSVGDocument::kMaxEntityExpansion;
    QHash<QString, QString> values;
    for (const QXmlStreamEntityDeclaration& d : declarations) {
        const QString name = d.name().toString();
        // Only the first declaration of a name counts. Entities with a system or public id are not
        // measured.
        if (!values.contains(name) && d.systemId().isEmpty() && d.publicId().isEmpty())
            values.insert(name, d.value().toString());
    }
    if (values.isEmpty())
        return true;
    // More than 1000 internal entities are refused before any expansion is measured.
    if (values.size() > 1000)
        return fail(error, ZWSVGDocument::EntityExpansionError,
                    QStringLiteral("The SVG file was refused: it declares too many entities."));

    QHash<QString, qint64> lengths;
    QSet<QString> visiting;
    bool recursive = false;
    // Memoised depth-first length of an entity's full expansion, capped at limit + 1. Meeting a
    // name again while it is still being expanded marks recursion, and that name counts as over
    // the limit.
    std::function<qint64(const QString&)> expandedLength = [&](const QString& name) -> qint64 {
        if (auto it = lengths.constFind(name); it != lengths.constEnd())
            return *it;
        if (visiting.contains(name)) {
            recursive = true;
            return limit + 1;
        }
        visiting.insert(name);
        const QString& value = values[name];
        qint64 length = value.size();
        forEachEntityReference(value, [&](QStringView ref) {
            const QString refName = ref.toString();
            // Each known reference swaps its own text "&name;" (name length plus two) for the
            // entity's expanded length. For example, "ab&x;" (5 characters) with x expanding to 10
            // gives 5 + 10 - 3 = 12. Once the running length passes the limit, no more references
            // are expanded.
            if (length <= limit && values.contains(refName))
                length += expandedLength(refName) - (ref.size() + 2);
        });
        visiting.remove(name);
        // The cap keeps nested expansions from growing without bound: no stored length exceeds
        // limit + 1.
        length = std::min(length, limit + 1);
        lengths.insert(name, length);
        return length;
    };
    qint64 total = 0;
    // First pass takes the longest single entity, and stops as soon as any entity is over the
    // limit.
    for (auto it = values.constBegin(); it != values.constEnd() && total <= limit; ++it)
        total = std::max(total, expandedLength(it.key()));
    // Recursion is reported ahead of the size message, even when the total is also over.
    if (recursive)
        return fail(error, ZWSVGDocument::EntityExpansionError,
                    QStringLiteral("The SVG file was refused: an entity refers to itself."));
    if (total <= limit) {
        total = 0;
        // Second pass: every reference in the whole text adds its entity's expanded length, and
        // unknown names add nothing. This catches many references to an entity that is moderate on
        // its own.
        forEachEntityReference(text, [&](QStringView ref) {
            if (total <= limit)
                total += lengths.value(ref.toString(), 0);
        });
    }
    if (total > limit)
        return fail(error, ZWSVGDocument::EntityExpansionError,
                    ZWFormat(QStringLiteral("The SVG file was refused: its entities expand to more than %ld characters."),
                             limit));
    return true;
}

bool checkMarkupSize(QStringView text, ZWError* error)
{
    // Measured on the raw text, so oversize markup is refused before the stream reader runs on it.
    const ZWXMLMarkupSize size = ZWMeasureXMLMarkup(text);
    if (size.mostAttributes > ZWSVGDocument::kMaxAttributes)
        return fail(error, ZWSVGDocument::TooLargeError,
                    ZWFormat(QStringLiteral("The SVG file has an element with more than %d attributes."),
                             ZWSVGDocument::kMaxAttributes));
    if (size.longestDeclaration > ZWSVGDocument::kMaxDeclarationLength)
        return fail(error, ZWSVGDocument::TooLargeError,
                    ZWFormat(QStringLiteral("The SVG file's document type declaration is longer than %d characters."),
                             ZWSVGDocument::kMaxDeclarationLength));
    return true;
}

double attributeLength(const ZWSVGDocument& doc, const ZWSVGElement* e, const char* name, ZWSVGDocument::Axis axis)
{
    return doc.lengthInPixels(e->attribute(QString::fromLatin1(name)), axis);
}

const QSet<QString>& inheritedProperties()
{
    // Properties an element takes from its parent when it does not set them. Any other property
    // falls back to the parent only on an explicit "inherit".
    static const QSet<QString> names{
        QStringLiteral("fill"),           QStringLiteral("fill-opacity"),   QStringLiteral("fill-rule"),
        QStringLiteral("stroke"),         QStringLiteral("stroke-width"),   QStringLiteral("stroke-opacity"),
        QStringLiteral("stroke-linecap"), QStringLiteral("stroke-linejoin"), QStringLiteral("stroke-dasharray"),
        QStringLiteral("stroke-miterlimit"), QStringLiteral("color"),     QStringLiteral("visibility"),
    };
    return names;
}

} // namespace

// The size is checked before reading, and the read stops one byte past the limit so
// documentWithData refuses a file that grew in between.
std::unique_ptr<ZWSVGDocument> ZWSVGDocument::documentWithContentsOfFile(const QString& path, ZWError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, CannotReadError,
             ZWFormat(QStringLiteral("The SVG file “%@” could not be read: %@"), path, file.errorString()));
        return nullptr;
    }
    if (file.size() > kMaxFileSize) {
        fail(error, TooLargeError,
             ZWFormat(QStringLiteral("The SVG file “%@” is too large (%ld bytes, at most %ld)."), path,
                      qint64(file.size()), kMaxFileSize));
        return nullptr;
    }
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        fail(error, CannotReadError,
             ZWFormat(QStringLiteral("The SVG file “%@” could not be read: %@"), path, file.errorString()));
        return nullptr;
    }
    return documentWithData(data, error);
}

std::unique_ptr<ZWSVGDocument> ZWSVGDocument::documentWithData(const QByteArray& data, ZWError* error)
{
    // Also covers callers that hand data over directly, without a file.
    if (data.size() > kMaxFileSize) {
        fail(error, TooLargeError,
             ZWFormat(QStringLiteral("The SVG data is too large (%ld bytes, at most %ld)."), qint64(data.size()),
                      kMaxFileSize));
        return nullptr;
    }
    const std::optional<QString> text = decodeText(data, error);
    if (!text)
        return nullptr;
    std::unique_ptr<ZWSVGDocument> document(new ZWSVGDocument);
    if (!document->read(*text, error))
        return nullptr;
    return document;
}

bool ZWSVGDocument::read(const QString& text, ZWError* error)
{
    // Any "<!ENTITY %" in the text refuses the file, even one inside a comment or character data.
    static const QRegularExpression parameterEntity(QStringLiteral("<!ENTITY\\s+%"));
    if (text.contains(parameterEntity))
        return fail(error, EntityExpansionError,
                    QStringLiteral("The SVG file was refused: it declares parameter entities."));
    if (!checkMarkupSize(text, error))
        return false;

    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(true);
    // The reader's own expansion limit backs up the measured check made when the DTD token
    // arrives.
    reader.setEntityExpansionLimit(int(kMaxEntityExpansion));
    ZWSVGElement* current = nullptr;
    int depth = 0;
    qint64 count = 0;
    // Attribute defaults declared in the document are copied into every element they apply to, so
    // the text kept may outgrow the file; it may not outgrow it by more than entities may expand.
    qint64 keptCharacters = 0;
    // For example, a 1000-character file may keep at most 1000 + kMaxEntityExpansion characters of
    // attributes and style text.
    const qint64 maxKeptCharacters = text.size() + kMaxEntityExpansion;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The DTD token comes before the root element, so entities are measured before any
            // reference to them is expanded.
            if (!checkEntityExpansion(reader.entityDeclarations(), text, error))
                return false;
            // Markup inside entities is read where they are referenced.
            for (const QXmlStreamEntityDeclaration& d : reader.entityDeclarations()) {
                if (!checkMarkupSize(d.value(), error))
                    return false;
            }
            break;
        case QXmlStreamReader::StartElement: {
            // depth counts open elements and is decremented at each end tag; count never
            // decreases.
            if (++depth > kMaxDepth)
                return fail(error, TooLargeError,
                            ZWFormat(QStringLiteral("The SVG file nests its elements deeper than %d levels."), kMaxDepth));
            if (++count > kMaxElements)
                return fail(error, TooLargeError,
                            ZWFormat(QStringLiteral("The SVG file has more than %ld elements."), kMaxElements));
            if (reader.attributes().size() > kMaxAttributes) // attribute defaults of the document type
                return fail(error, TooLargeError,
                            ZWFormat(QStringLiteral("The SVG file has an element with more than %d attributes."),
                                     kMaxAttributes));
            auto element = std::make_unique<ZWSVGElement>();
            element->m_localName = reader.name().toString();
            element->m_namespaceUri = reader.namespaceUri().toString();
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                // Each attribute counts its qualified name, its value and one more character.
                keptCharacters += 1 + a.qualifiedName().size() + a.value().size();
                element->m_attributes.append({a.namespaceUri().toString(), a.name().toString(), a.value().toString()});
            }
            if (keptCharacters > maxKeptCharacters)
                return fail(error, EntityExpansionError,
                            QStringLiteral("The SVG file was refused: its declarations expand to far more text than it holds."));
            // The raw pointer stays valid after the move, because only ownership passes to the
            // parent's child list or to m_root.
            ZWSVGElement* raw = element.get();
            if (current) {
                raw->m_parent = current;
                // m_index is the child's position among its siblings, taken before it is appended.
                raw->m_index = current->childCount();
                current->m_children.push_back(std::move(element));
            } else {
                // The first element has no parent and becomes the root.
                m_root = std::move(element);
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Moving to the parent at each end tag keeps `current` at the innermost open element.
            current = current ? current->m_parent : nullptr;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Only style sheets need their text.
            if (current && current->m_localName == QLatin1String("style")) {
                // Style text counts against the same kept-character budget as attributes.
                keptCharacters += reader.text().size();
                if (keptCharacters > maxKeptCharacters)
                    return fail(error, EntityExpansionError,
                                QStringLiteral("The SVG file was refused: its declarations expand to far more text than it holds."));
                current->m_text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    // Parse errors are reported only after the loop, with the reader's line and column.
    if (reader.hasError())
        return fail(error, NotWellFormedError,
                    ZWFormat(QStringLiteral("The SVG file could not be parsed: %@ (line %ld, column %ld)."),
                             reader.errorString(), qint64(reader.lineNumber()), qint64(reader.columnNumber())));
    if (!m_root)
        return fail(error, NotWellFormedError, QStringLiteral("The SVG file has no root element."));
    if (m_root->localName() != QLatin1String("svg") || !m_root->isSVG())
        return fail(error, NotSVGError,
                    ZWFormat(QStringLiteral("The file is not an SVG document (its root element is “%@”)."),
                             m_root->localName()));

    // Viewport: the root's width and height, else its view box.
    const QList<double> viewBox = ZWSVGValueReader::numberList(m_root->attribute(QStringLiteral("viewBox")));
    // A view box counts only with exactly four numbers; a missing or non-positive width or height
    // falls back to 100.
    const double boxW = viewBox.size() == 4 && viewBox[2] > 0 ? viewBox[2] : 100;
    const double boxH = viewBox.size() == 4 && viewBox[3] > 0 ? viewBox[3] : 100;
    auto side = [&](const QString& name, double fallback) {
        const QString t = m_root->attribute(name).trimmed();
        // Missing and percent sizes take the view box side. For example, width="50%" with
        // viewBox="0 0 300 200" gives a width of 300.
        if (t.isEmpty() || t.endsWith(QLatin1Char('%')))
            return fallback;
        const double v = ZWSVGValueReader::length(t, fallback, fallback);
        // Zero, negative or unreadable lengths also fall back to the view box side.
        return v > 0 ? v : fallback;
    };
    m_viewport = QSizeF(side(QStringLiteral("width"), boxW), side(QStringLiteral("height"), boxH));

    // Ids, classes and style sheets, in document order.
    ZWSVGStyleSheet sheet;
    QList<ZWSVGElement*> all;
    // Children are pushed in reverse so they pop first to last. The walk therefore visits elements
    // in document order, and style sheets are added in the order they appear.
    QList<ZWSVGElement*> stack{m_root.get()};
    while (!stack.isEmpty()) {
        ZWSVGElement* e = stack.takeLast();
        all.append(e);
        const QString id = e->attribute(QStringLiteral("id"));
        // The first element with an id keeps it; later elements with the same id are not indexed.
        if (!id.isEmpty() && !m_ids.contains(id))
            m_ids.insert(id, e);
        static const QRegularExpression space(QStringLiteral("\\s+"));
        for (const QString& name : e->attribute(QStringLiteral("class")).split(space, Qt::SkipEmptyParts)) {
            // Repeated class names are dropped, and the first-seen order is kept.
            if (!e->m_classSet.contains(name)) {
                e->m_classSet.insert(name);
                e->m_classes.append(name);
            }
        }
        if (e->m_localName == QLatin1String("style") && e->isSVG()) {
            const QString type = e->attribute(QStringLiteral("type")).trimmed();
            // A style element with no type, or with text/css in any case, contributes its sheet;
            // any other type is ignored.
            if (type.isEmpty() || type.compare(QLatin1String("text/css"), Qt::CaseInsensitive) == 0)
                sheet.addSheet(e->m_text);
        }
        for (auto it = e->m_children.rbegin(); it != e->m_children.rend(); ++it)
            stack.append(it->get());
    }

    // The cascade of the style attribute and the sheets, for every element.
    qint64 budget = kMaxStyleMatchingSteps;
    for (ZWSVGElement* e : all) {
        ZWSVGStyleSheet::Declarations normal, important;
        // declarationsFor splits matches into normal and important layers. A false answer is
        // reported as the budget running out.
        if (!sheet.isEmpty() && !sheet.declarationsFor(e, &normal, &important, &budget))
            return fail(error, TooLargeError,
                        ZWFormat(QStringLiteral("The SVG file's style sheets take more than %ld selector tests to apply."),
                                 kMaxStyleMatchingSteps));
        if (e->hasAttribute(QStringLiteral("style"))) {
            const ZWSVGStyleSheet::Declarations inlineStyle =
                ZWSVGStyleSheet::parseDeclarations(e->attribute(QStringLiteral("style")));
            // Inline declarations are inserted after the sheet's, so within the same importance
            // layer they replace a sheet declaration of the same name.
            for (auto it = inlineStyle.cbegin(); it != inlineStyle.cend(); ++it)
                (it->important ? important : normal).insert(it.key(), *it);
        }
        // Important declarations are written last and override normal ones for the same property,
        // whatever their source. For example, a sheet's "fill: red !important" beats an inline
        // "fill: blue".
        for (const ZWSVGStyleSheet::Declarations* layer : {&normal, &important}) {
            for (auto it = layer->cbegin(); it != layer->cend(); ++it)
                e->m_declared.insert(it.key(), it->value);
        }
    }
    return true;
}

std::optional<QString> ZWSVGDocument::specifiedValue(const ZWSVGElement* element, const QString& property) const
{
    // A cascaded declaration wins over a presentation attribute of the same name. Attribute values
    // are trimmed; declared values are returned as stored.
    if (auto it = element->m_declared.constFind(property); it != element->m_declared.constEnd())
        return *it;
    if (element->hasAttribute(property))
        return element->attribute(property).trimmed();
    return std::nullopt;
}

bool ZWSVGDocument::isInheritedProperty(const QString& property)
{
    return inheritedProperties().contains(property);
}

namespace {

bool isInherit(const QString& value)
{
    return value.compare(QLatin1String("inherit"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> ZWSVGDocument::cascadedValue(const ZWSVGElement* element, const QString& property) const
{
    const bool inherited = isInheritedProperty(property);
    // Walks up the ancestors. A value other than "inherit" is answered; "inherit" always moves to
    // the parent; a missing value moves up only for inherited properties. For example, a path
    // without stroke inside a g with stroke="red" answers red, while a missing opacity answers
    // none.
    for (const ZWSVGElement* e = element; e; e = e->parent()) {
        const std::optional<QString> value = specifiedValue(e, property);
        if (value && !isInherit(*value))
            return value;
        if (!value && !inherited)
            return std::nullopt;
    }
    return std::nullopt;
}

ZWSVGDocument::InheritedValues ZWSVGDocument::inheritedValuesAt(const ZWSVGElement* element,
                                                                const InheritedValues& parentValues) const
{
    // Starts from the parent's map and overwrites each inherited property the element sets to
    // something other than "inherit". Threaded down a tree walk, this spares climbing the
    // ancestors for each query.
    InheritedValues values = parentValues;
    for (const QString& property : inheritedProperties()) {
        const std::optional<QString> value = specifiedValue(element, property);
        if (value && !isInherit(*value))
            values.insert(property, *value);
    }
    return values;
}

std::optional<QString> ZWSVGDocument::cascadedValue(const ZWSVGElement* element, const QString& property,
                                                    const InheritedValues& parentValues) const
{
    // Given parentValues built by inheritedValuesAt along the ancestors, this takes the parent's
    // value on "inherit" for any property, but for a missing value only when the property is
    // inherited.
    const std::optional<QString> value = specifiedValue(element, property);
    if (value && !isInherit(*value))
        return value;
    if (value || isInheritedProperty(property)) {
        if (auto it = parentValues.constFind(property); it != parentValues.constEnd())
            return *it;
    }
    return std::nullopt;
}

bool ZWSVGDocument::isShapeElement(const ZWSVGElement* element)
{
    static const QSet<QString> shapes{QStringLiteral("path"),    QStringLiteral("rect"),     QStringLiteral("circle"),
                                      QStringLiteral("ellipse"), QStringLiteral("line"),     QStringLiteral("polyline"),
                                      QStringLiteral("polygon")};
    // A null element is not a shape.
    return element && element->isSVG() && shapes.contains(element->localName());
}

ZWSVGPath ZWSVGDocument::pathOfElement(const ZWSVGElement* e, qint64 maxElements) const
{
    if (!isShapeElement(e))
        return {};
    const QString& name = e->localName();
    if (name == QLatin1String("path"))
        return ZWSVGPath::fromPathData(e->attribute(QStringLiteral("d")), nullptr, maxElements);
    if (name == QLatin1String("rect")) {
        // When only one corner radius is given, the other copies it. For example, rx="5" alone
        // gives 5 by 5 corners; with neither, both read as 0.
        const bool hasRx = e->hasAttribute(QStringLiteral("rx")), hasRy = e->hasAttribute(QStringLiteral("ry"));
        double rx = attributeLength(*this, e, "rx", Axis::X), ry = attributeLength(*this, e, "ry", Axis::Y);
        if (hasRx && !hasRy)
            ry = rx;
        else if (hasRy && !hasRx)
            rx = ry;
        return ZWSVGPath::fromRect(attributeLength(*this, e, "x", Axis::X), attributeLength(*this, e, "y", Axis::Y),
                                   attributeLength(*this, e, "width", Axis::X),
                                   attributeLength(*this, e, "height", Axis::Y), rx, ry);
    }
    if (name == QLatin1String("circle")) {
        // A circle's radius is measured on the Other axis, so its base is the viewport's
        // normalised diagonal.
        const double r = attributeLength(*this, e, "r", Axis::Other);
        return ZWSVGPath::fromEllipse(attributeLength(*this, e, "cx", Axis::X), attributeLength(*this, e, "cy", Axis::Y),
                                      r, r);
    }
    if (name == QLatin1String("ellipse"))
        return ZWSVGPath::fromEllipse(attributeLength(*this, e, "cx", Axis::X), attributeLength(*this, e, "cy", Axis::Y),
                                      attributeLength(*this, e, "rx", Axis::X), attributeLength(*this, e, "ry", Axis::Y));
    if (name == QLatin1String("line"))
        return ZWSVGPath::fromLine(
            {attributeLength(*this, e, "x1", Axis::X), attributeLength(*this, e, "y1", Axis::Y)},
            {attributeLength(*this, e, "x2", Axis::X), attributeLength(*this, e, "y2", Axis::Y)});
    // Only polyline and polygon remain here, and only polygon closes its path.
    return ZWSVGPath::fromPoints(ZWSVGValueReader::numberList(e->attribute(QStringLiteral("points"))),
                                 name == QLatin1String("polygon"));
}

QTransform ZWSVGDocument::ownTransform(const ZWSVGElement* element)
{
    // Without a transform attribute the identity transform is used.
    return element->hasAttribute(QStringLiteral("transform"))
               ? ZWSVGValueReader::transform(element->attribute(QStringLiteral("transform")))
               : QTransform();
}

QTransform ZWSVGDocument::transformOfElement(const ZWSVGElement* element) const
{
    QTransform transform;
    // Each element's own transform is multiplied on the right as the walk goes up. With QTransform
    // mapping points as row vectors, the element's own transform applies first, then each
    // ancestor's outward.
    for (const ZWSVGElement* e = element; e; e = e->parent())
        transform = transform * ownTransform(e);
    return transform;
}

double ZWSVGDocument::lengthInPixels(const QString& text, Axis axis) const
{
    // The base handed to the length reader is the viewport width, the height, or sqrt((w² + h²) /
    // 2) for other lengths. For example, a 300 by 400 viewport gives about 353.6.
    const double base = axis == Axis::X   ? m_viewport.width()
                        : axis == Axis::Y ? m_viewport.height()
                                          : std::sqrt((m_viewport.width() * m_viewport.width() +
                                                       m_viewport.height() * m_viewport.height()) / 2.0);
    return ZWSVGValueReader::length(text, base, 0.0);
}
