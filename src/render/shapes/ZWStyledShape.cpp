/*
 * Extends the curve list with fill and stroke styles and with one vertex record per vertex, held
 * in m_vertexInfos. Each segment-editing override calls the base class first and then grows,
 * shrinks or rebuilds the record array so it holds segment count plus one records, or none when
 * there are no segments. m_hasVertexInfos marks whether the array has been sized at all, and
 * ensureVertexInfos sizes it lazily. Styles and records travel through three paths: the
 * property-list form (also used by the JSON encode and decode), coder archives, and the copy
 * constructors through _copyAllStylesTo. Sampling turns the per-vertex stroke weights into weights
 * for each sampled point.
 */
#include "ZWStyledShape.h"

#include "VivuFillPattern.h"
#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWStyledShape, ZWCurveList)

namespace {

// Property-list keys.
const QString kPlistClass = QStringLiteral("__class");
const QString kPlistVertexInfo = QStringLiteral("styledShapeVertexInfo");
const QString kPlistStyle = QStringLiteral("styleAttributes");
// Keys inside each per-vertex entry. The same names appear in the single-quoted text built by
// _additionalJSONPropertiesForSegmentAtIndex.
const QString kPlistFlags = QStringLiteral("viflags");
const QString kPlistWeight = QStringLiteral("sweight");
const QString kPlistAttributes = QStringLiteral("attributes");
const QString kStyleFillColor = QStringLiteral("fillColor");
const QString kStyleStrokeColor = QStringLiteral("strokeColor");
const QString kStyleStrokeStyle = QStringLiteral("strokeStyle");
const QString kStyleStrokeWidth = QStringLiteral("strokeWidth");
const QString kStyleCapStyle = QStringLiteral("strokeCapStyle");
const QString kStylePatternName = QStringLiteral("fillPatternTemplateName");
const QString kStyleFillStyle = QStringLiteral("fillStyle");
const QString kStyleGradient = QStringLiteral("fillGradientStyle");
// Only these two stroke-style strings are written. On reading, any string other than the dashed
// one becomes solid.
const QString kStrokeSolid = QStringLiteral("solid");
const QString kStrokeDashed = QStringLiteral("dashed-2-1");

// Archive keys.
const QString kFillStyleKey = QStringLiteral("styledShape::fillStyle");
const QString kFillColorKey = QStringLiteral("styledShape::fillColor");
const QString kFillPatternKey = QStringLiteral("styledShape::fillPattern");
const QString kFillGradientKey = QStringLiteral("styledShape::fillGradientStyle");
const QString kStrokeColorKey = QStringLiteral("styledShape::strokeColor");
const QString kStrokeStyleKey = QStringLiteral("styledShape::strokeStyle");
const QString kCapStyleKey = QStringLiteral("styledShape::strokeCapStyle");
const QString kStrokeWidthKey = QStringLiteral("styledShape::strokeWidth");
// Vertex records are archived as the plain list that vertexInfoPlist builds, not as a coded
// object.
const QString kVertexInfoKey = QStringLiteral("styledShape::vertexInfoPlist");

double sanitizedWidth(double width)
{
    return std::isfinite(width) && width > 0 ? width : 0.0;
}

// A value that is not a string is first turned into text with ZWDescriptionOfVariant, then parsed
// as an HTML sRGB colour string.
ZWColor colorFromPlistValue(const QVariant& value)
{
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : ZWDescriptionOfVariant(value);
    return ZWColor::colorWithHTMLFormattedSRGBString(text);
}

// Two invalid variants count as equal, and one invalid against one valid counts as unequal.
// Otherwise plain QVariant equality decides.
bool sameAttributes(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

// Text of older shapes documents quoted strings with single quotes; turns them into JSON strings.
// Text inside double-quoted strings is left alone.
QString jsonFromSingleQuotedText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    // A three-state scan. For example, {'a': 'it\'s "x"'} becomes {"a": "it's \"x\""}. If a
    // single-quoted string never closes, the output also ends without a closing quote.
    enum { Outside, Double, Single } state = Outside;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (state) {
        case Outside:
            if (c == QLatin1Char('\'')) {
                state = Single;
                out += QLatin1Char('"');
                continue;
            }
            if (c == QLatin1Char('"'))
                state = Double;
            out += c;
            break;
        case Double:
            out += c;
            // The escaped character is copied along with its backslash, so an escaped quote does
            // not end the double-quoted string.
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                out += text.at(++i);
            else if (c == QLatin1Char('"'))
                state = Outside;
            break;
        case Single:
            // Inside single quotes, an escaped single quote becomes a bare one. Any other escape,
            // such as \n, is kept as its two characters.
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar next = text.at(++i);
                if (next == QLatin1Char('\''))
                    out += next; // \' needs no escape inside double quotes
                else {
                    out += c;
                    out += next;
                }
            } else if (c == QLatin1Char('\'')) {
                state = Outside;
                out += QLatin1Char('"');
            } else if (c == QLatin1Char('"')) {
                out += QStringLiteral("\\\"");
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

} // namespace

ZWStyledShape::ZWStyledShape() = default;

// The base constructor copies the segments first. _copyAllStylesTo must run after it, because
// _copyVertexInfos sizes this object's records from the segment count it finds.
ZWStyledShape::ZWStyledShape(const ZWStyledShape& other) : ZWCurveList(other)
{
    other._copyAllStylesTo(*this);
}

// The records are sized from whatever segment count the base constructor leaves here. When that
// count is zero, no records are copied.
ZWStyledShape::ZWStyledShape(const ZWStyledShape& other, WithoutSegments tag) : ZWCurveList(other, tag)
{
    other._copyAllStylesTo(*this);
}

// The result is always a plain ZWStyledShape carrying this shape's styles, whatever the class of
// this object.
ZWCurveListPtr ZWStyledShape::_copyWithoutSegments() const
{
    return std::shared_ptr<ZWStyledShape>(new ZWStyledShape(*this, WithoutSegments{}));
}

// After the base class appends, the source's records are copied over the appended vertices. This
// happens only when the base added exactly count segments and both shapes already have record
// arrays.
void ZWStyledShape::_appendSegmentRange(const ZWCurveList& source, qint64 first, qint64 count)
{
    const qint64 before = numberOfSegments();
    ZWCurveList::_appendSegmentRange(source, first, count);
    if (numberOfSegments() != before + count || !m_hasVertexInfos)
        return;
    const auto* shape = dynamic_cast<const ZWStyledShape*>(&source);
    if (!shape || !shape->m_hasVertexInfos)
        return;
    // The range's vertices are first … first + count; its first vertex is this list's last one.
    for (qint64 v = 0; v <= count; ++v) {
        // count segments have count + 1 vertices, so the first one overwrites this list's old last
        // record. For example, with 3 segments here and first = 2, count = 2, source records 2, 3
        // and 4 land on 3, 4 and 5. Any index that either array lacks is skipped.
        const qint64 from = first + v, to = before + v;
        if (from < qint64(shape->m_vertexInfos.size()) && to < qint64(m_vertexInfos.size()))
            m_vertexInfos[size_t(to)] = shape->m_vertexInfos[size_t(from)];
    }
}

// Registers the eight style properties by name. strokeWidth goes through setStrokeWidth, so widths
// set by name are sanitized too.
void ZWStyledShape::defineProperties(ZWClassInfo& info)
{
    info.addProperty("fillStyle", &ZWStyledShape::fillStyle, &ZWStyledShape::setFillStyle);
    info.addProperty("fillColor", &ZWStyledShape::fillColor, &ZWStyledShape::setFillColor);
    info.addProperty("fillPattern", &ZWStyledShape::fillPattern, &ZWStyledShape::setFillPattern);
    info.addProperty("fillGradientStyle", &ZWStyledShape::fillGradientStyle, &ZWStyledShape::setFillGradientStyle);
    info.addProperty("strokeStyle", &ZWStyledShape::strokeStyle, &ZWStyledShape::setStrokeStyle);
    info.addProperty("strokeColor", &ZWStyledShape::strokeColor, &ZWStyledShape::setStrokeColor);
    info.addProperty("strokeCapStyle", &ZWStyledShape::strokeCapStyle, &ZWStyledShape::setStrokeCapStyle);
    info.addProperty("strokeWidth", &ZWStyledShape::strokeWidth, &ZWStyledShape::setStrokeWidth);
}

// --- segments and vertex records

void ZWStyledShape::ensureVertexInfos()
{
    // Re-setting the current count goes through the override below, which sizes the array to n + 1
    // records and sets the flag.
    if (!m_hasVertexInfos)
        setNumberOfSegments(numberOfSegments());
}

void ZWStyledShape::setNumberOfSegments(qint64 count)
{
    // The base class runs first. If it did not end at the requested count, the records are left
    // untouched.
    ZWCurveList::setNumberOfSegments(count);
    if (numberOfSegments() != count)
        return; // refused
    // For example, 4 segments need 5 records, while 0 segments need none rather than 1.
    const size_t vertices = count > 0 ? size_t(count) + 1 : 0;
    if (!m_hasVertexInfos) {
        m_vertexInfos.assign(vertices, ZWStyledVertexInfo());
        m_hasVertexInfos = true;
    } else {
        m_vertexInfos.resize(vertices); // new records are zero, records past the end go
    }
}

void ZWStyledShape::insertSegments(const KMCurveSegment* segments, qint64 count, qint64 index)
{
    // inserted is measured from the actual change in count, so a refused insertion leaves the
    // records alone.
    const qint64 before = numberOfSegments();
    ZWCurveList::insertSegments(segments, count, index);
    const qint64 after = numberOfSegments();
    const qint64 inserted = after - before;
    if (inserted <= 0)
        return;
    const size_t vertices = size_t(after) + 1;
    // When the array is missing, was empty, or no longer matches the old count, it is rebuilt with
    // all records blank, and any existing records are lost.
    if (!m_hasVertexInfos || before == 0 || m_vertexInfos.size() != size_t(before) + 1) {
        m_vertexInfos.assign(vertices, ZWStyledVertexInfo());
        m_hasVertexInfos = true;
        return;
    }
    // In the appending case, the old last record stays at index before, since that vertex is still
    // the start of the first new segment.
    if (index == before) {
        // Appending: the old last vertex keeps its record, the new vertices start empty.
        m_vertexInfos.resize(vertices);
    } else {
        // For example, 3 segments (records 0 to 3) with 2 inserted at index 1 give records 0,
        // blank, blank, then old 1 to 3: six records for five segments.
        m_vertexInfos.insert(m_vertexInfos.begin() + index, size_t(inserted), ZWStyledVertexInfo());
    }
}

void ZWStyledShape::deleteSegmentAtIndex(qint64 index)
{
    // The index is checked before the base call, so an out-of-range index changes neither the
    // segments nor the records.
    if (!checkIndex(index, numberOfSegments(), ZW_METHOD_NAME))
        return;
    ZWCurveList::deleteSegmentAtIndex(index);
    if (!m_hasVertexInfos)
        return;
    // Zero segments means zero records, so the last two records go together. Otherwise one record
    // is erased, for example 4 records become 3 when one of 3 segments goes.
    if (numberOfSegments() == 0)
        m_vertexInfos.clear();
    else if (index < qint64(m_vertexInfos.size()))
        m_vertexInfos.erase(m_vertexInfos.begin() + index);
}

void ZWStyledShape::setVertexInfo(const ZWStyledVertexInfo& info, qint64 index)
{
    const qint64 n = numberOfSegments();
    // Valid vertex indices run from 0 to n inclusive. With no segments, no index is valid.
    if (!checkIndex(index, n > 0 ? n + 1 : 0, ZW_METHOD_NAME))
        return;
    ensureVertexInfos();
    m_vertexInfos[size_t(index)] = info;
}

ZWStyledVertexInfo ZWStyledShape::vertexInfoForIndex(qint64 index) const
{
    const qint64 n = numberOfSegments();
    if (!checkIndex(index, n > 0 ? n + 1 : 0, ZW_METHOD_NAME))
        return {};
    // Records without the present flag read as a default record, even if their fields hold values.
    if (!m_hasVertexInfos || index >= qint64(m_vertexInfos.size()) || !m_vertexInfos[size_t(index)].isPresent())
        return {};
    return m_vertexInfos[size_t(index)];
}

bool ZWStyledShape::hasPerVertexStrokeWeights() const
{
    return std::any_of(m_vertexInfos.begin(), m_vertexInfos.end(),
                       [](const ZWStyledVertexInfo& info) { return info.hasStrokeWeight(); });
}

double ZWStyledShape::strokeWeightOfVertex(qint64 index) const
{
    // Only the array size bounds the index, and the present flag is not consulted. A missing
    // record or weight gives 1.0.
    if (index < 0 || index >= qint64(m_vertexInfos.size()))
        return 1.0;
    const ZWStyledVertexInfo& info = m_vertexInfos[size_t(index)];
    return info.hasStrokeWeight() ? info.strokeWeight : 1.0;
}

// --- styles

ZWColor ZWStyledShape::fillColor() const
{
    // An unset colour reads as white, but the member stays invalid. So the property-list form
    // omits it, and isEqual still tells it apart from an explicit white.
    return m_fillColor.isValid() ? m_fillColor : ZWColor::white();
}

ZWColor ZWStyledShape::strokeColor() const
{
    return m_strokeColor.isValid() ? m_strokeColor : ZWColor::white();
}

void ZWStyledShape::setStrokeWidth(double width)
{
    m_strokeWidth = sanitizedWidth(width);
}

// --- handles and transforms

qint64 ZWStyledShape::numberOfHandles() const
{
    const qint64 n = numberOfSegments();
    return n > 0 ? n + 1 : 0;
}

void ZWStyledShape::getHandlePointsInArray(QPointF* points, qint64 length) const
{
    const qint64 n = std::min(length, numberOfHandles());
    // Fewer than two points would not hold even one segment's start and end, so nothing is written
    // then.
    if (!points || n < 2)
        return;
    const KMCurveSegment* segments = curveSegmentsArray();
    for (qint64 k = 0; k < n - 1; ++k)
        points[k] = ZWSegmentStart(segments[k]);
    // The final point is the end of the last segment handled. For example, 3 segments with length
    // 3 give the starts of segments 0 and 1 and then the end of segment 1.
    points[n - 1] = ZWSegmentEnd(segments[n - 2]);
}

void ZWStyledShape::didDragHandles(const QList<qint64>& handleIndexes, const QPointF& offset,
                                   const QPointF* originalHandlePoints, qint64 count)
{
    // The arguments are ignored here. Only the automatic control points are recomputed; no point
    // is moved by this method.
    setAutomaticControlPointsForCardinalSegments();
}

void ZWStyledShape::transformUsingAffineTransform(const QTransform* transform)
{
    if (!transform)
        return;
    // All five stored points of a segment go through the full transform, control points included.
    auto mapAll = [transform](KMCurveSegment& s) {
        for (int p = 0; p < 5; ++p)
            ZWSetSegmentPoint(s, p, transform->map(ZWSegmentPoint(s, p)));
    };
    for (qint64 i = 0; i < numberOfSegments(); ++i) {
        KMCurveSegment s = curveSegmentsArray()[i];
        mapAll(s);
        setSegment(s, i);
    }
    // The closing segment is mapped only when segments exist. The control points are then
    // recomputed from the moved points.
    if (numberOfSegments() > 0) {
        KMCurveSegment closing = closingSegment();
        mapAll(closing);
        setClosingSegment(closing);
    }
    setAutomaticControlPointsForCardinalSegments();
}

// --- sampling

bool ZWStyledShape::getXYZWVertices(double* vertices, qint64 arraySize, ZWStyledVertexInfo* vertexStyles,
                                    qint64 maxSamplesPerSegment, qint64* outVertexCount) const
{
    // Without an output array for styles, plain sampling is used. Otherwise the callback gets each
    // segment's index, its first output slot and its sample count.
    if (!vertexStyles)
        return sampleVertices(vertices, arraySize, maxSamplesPerSegment, outVertexCount, nullptr);
    const qint64 n = numberOfSegments();
    return sampleVertices(vertices, arraySize, maxSamplesPerSegment, outVertexCount,
                          [&](qint64 segment, qint64 first, qint64 count) {
                              // The closing segment (index n) runs from the last vertex back to vertex 0.
                              const double w0 = strokeWeightOfVertex(segment < n ? segment : n);
                              const double w1 = strokeWeightOfVertex(segment < n ? segment + 1 : 0);
                              for (qint64 k = 0; k < count; ++k) {
                                  // The weight runs linearly from the start vertex to the end
                                  // vertex. For example, w0 = 1, w1 = 3 and count = 3 give 1, 2
                                  // and 3. A single sample takes w1.
                                  const double t = count == 1 ? 1.0 : double(k) / double(count - 1);
                                  vertexStyles[first + k].strokeWeight = (1.0 - t) * w0 + t * w1;
                              }
                          });
}

// --- property-list form

QVariantList ZWStyledShape::vertexInfoPlist() const
{
    const qint64 n = numberOfSegments();
    // An empty list means there are no records worth writing. Otherwise there are exactly n + 1
    // entries, with empty maps for absent records, so that list positions match vertex indices.
    if (n == 0 || !m_hasVertexInfos ||
        std::none_of(m_vertexInfos.begin(), m_vertexInfos.end(),
                     [](const ZWStyledVertexInfo& info) { return info.isPresent(); }))
        return {};
    QVariantList entries;
    for (qint64 i = 0; i <= n; ++i) {
        const ZWStyledVertexInfo info = i < qint64(m_vertexInfos.size()) ? m_vertexInfos[size_t(i)] : ZWStyledVertexInfo();
        if (!info.isPresent()) {
            entries.append(QVariantMap());
            continue;
        }
        // Flags are cut to 32 bits before widening. Attributes are written only when they are a
        // map.
        QVariantMap entry{{kPlistFlags, qint64(quint32(info.flags))}, {kPlistWeight, info.strokeWeight}};
        if (info.attributes.typeId() == QMetaType::QVariantMap)
            entry.insert(kPlistAttributes, info.attributes);
        entries.append(entry);
    }
    return entries;
}

void ZWStyledShape::applyVertexInfoPlist(const QVariant& plist)
{
    const qint64 n = numberOfSegments();
    // Without segments there are no vertex slots, so the list is ignored. A value that is not a
    // list is ignored too.
    if (n == 0 || plist.typeId() != QMetaType::QVariantList)
        return;
    ensureVertexInfos();
    const QVariantList entries = plist.toList();
    // Entries past vertex n are ignored. A shorter list leaves the later records as they were, and
    // a non-map entry keeps its record.
    const qint64 limit = std::min<qint64>(n + 1, entries.size());
    for (qint64 i = 0; i < limit; ++i) {
        const QVariant& entry = entries.at(i);
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = entry.toMap();
        ZWStyledVertexInfo& info = m_vertexInfos[size_t(i)];
        info.flags = map.value(kPlistFlags).toULongLong();
        info.strokeWeight = map.value(kPlistWeight).toDouble();
        const QVariant attributes = map.value(kPlistAttributes);
        info.attributes = ZWIsNullValue(attributes) ? QVariant() : attributes;
        // A written record carries the present flag in its flags and so reads back present. An
        // empty map resets its record to zero flags and weight without the flag.
        if (info.flags != 0 || info.attributes.isValid())
            info.flags |= kZWStyledVertexInfoPresent;
    }
}

QVariantMap ZWStyledShape::styleAttributesPlist() const
{
    QVariantMap attributes;
    if (m_fillColor.isValid())
        attributes.insert(kStyleFillColor, m_fillColor.htmlFormattedSRGBString());
    if (m_strokeColor.isValid())
        attributes.insert(kStyleStrokeColor, m_strokeColor.htmlFormattedSRGBString());
    // Any stored stroke style other than solid or dashed is left out, and on reading its absence
    // leaves the current value.
    if (m_strokeStyle == StrokeSolid)
        attributes.insert(kStyleStrokeStyle, kStrokeSolid);
    else if (m_strokeStyle == StrokeDashed)
        attributes.insert(kStyleStrokeStyle, kStrokeDashed);
    attributes.insert(kStyleStrokeWidth, m_strokeWidth);
    if (m_strokeCapStyle != 0)
        attributes.insert(kStyleCapStyle, qint64(m_strokeCapStyle));
    // Only the pattern's template name is written, and only for a VivuFillPattern with a non-empty
    // name. The pattern object itself is not restored from this form.
    if (const VivuFillPattern* pattern = VivuFillPatternOf(m_fillPattern)) {
        const QString name = pattern->templateName();
        if (!name.isEmpty())
            attributes.insert(kStylePatternName, name);
    }
    attributes.insert(kStyleFillStyle, qint64(m_fillStyle));
    if (m_fillGradientStyle)
        attributes.insert(kStyleGradient, m_fillGradientStyle->plistRepresentation());
    return attributes;
}

void ZWStyledShape::applyStyleAttributesPlist(const QVariantMap& attributes)
{
    // Only keys that are present change a field, so missing keys keep the current values.
    if (attributes.contains(kStyleFillColor))
        m_fillColor = colorFromPlistValue(attributes.value(kStyleFillColor));
    if (attributes.contains(kStyleStrokeColor))
        m_strokeColor = colorFromPlistValue(attributes.value(kStyleStrokeColor));
    if (attributes.contains(kStyleStrokeStyle))
        m_strokeStyle = attributes.value(kStyleStrokeStyle).toString() == kStrokeDashed ? StrokeDashed : StrokeSolid;
    if (attributes.contains(kStyleStrokeWidth))
        m_strokeWidth = sanitizedWidth(attributes.value(kStyleStrokeWidth).toDouble());
    if (attributes.contains(kStyleCapStyle))
        m_strokeCapStyle = quint64(attributes.value(kStyleCapStyle).toLongLong());
    if (attributes.contains(kStyleFillStyle)) {
        bool ok = false;
        const qint64 style = attributes.value(kStyleFillStyle).toLongLong(&ok);
        if (ok && style >= 0)
            m_fillStyle = quint64(style);
    }
    // The gradient is replaced only by a map value. A missing or malformed gradient leaves the
    // current one.
    if (attributes.value(kStyleGradient).typeId() == QMetaType::QVariantMap)
        m_fillGradientStyle = ZWGradientStyle::gradientStyleWithPlist(attributes.value(kStyleGradient).toMap());
}

QVariantMap ZWStyledShape::plistRepresentation() const
{
    // The class name written here is what decodeShapesFromJSON uses to choose which class to
    // create.
    QVariantMap plist = ZWCurveList::plistRepresentation();
    plist.insert(kPlistClass, className());
    plist.insert(kPlistVertexInfo, vertexInfoPlist());
    plist.insert(kPlistStyle, styleAttributesPlist());
    return plist;
}

bool ZWStyledShape::initWithPlistDictionary(const QVariantMap& plist)
{
    if (!ZWCurveList::initWithPlistDictionary(plist))
        return false;
    // This runs after the base class has read the segments, because applying the records needs the
    // decoded segment count.
    applyVertexInfoPlist(plist.value(kPlistVertexInfo));
    if (plist.value(kPlistStyle).typeId() == QMetaType::QVariantMap)
        applyStyleAttributesPlist(plist.value(kPlistStyle).toMap());
    return true;
}

QList<ZWStyledShapePtr> ZWStyledShape::decodeShapesFromJSON(const QString& json, QVariantList* templateMapping,
                                                             ZWError* error)
{
    ZWError parseError;
    std::optional<QVariantList> array = arrayFromJSON(json, &parseError);
    // The retry converts single-quoted strings. If both parses fail, the error reported is the one
    // from the first parse.
    if (!array)
        array = arrayFromJSON(jsonFromSingleQuotedText(json));
    if (!array) {
        ZWError::set(error, parseError);
        if (templateMapping)
            templateMapping->clear();
        return {};
    }
    QList<ZWStyledShapePtr> shapes;
    QVariantList mapping;
    for (const QVariant& element : *array) {
        // Elements that are not maps produce no shape and no mapping entry.
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap plist = element.toMap();
        const QString className =
            plist.contains(kPlistClass) ? ZWDescriptionOfVariant(plist.value(kPlistClass)) : QString();
        ZWStyledShapePtr shape;
        // The name must equal the className() written by plistRepresentation. Any other or missing
        // name yields a plain ZWStyledShape.
        if (className == ZWStyledRect::staticClassInfo().name())
            shape = std::make_shared<ZWStyledRect>();
        else if (className == ZWStyledOval::staticClassInfo().name())
            shape = std::make_shared<ZWStyledOval>();
        else
            shape = std::make_shared<ZWStyledShape>();
        // Shapes that fail to initialize or have no segments are dropped. Since their mapping
        // entry is skipped too, mapping entry i always belongs to shape i.
        if (!shape->initWithPlistDictionary(plist) || shape->numberOfSegments() == 0)
            continue;
        shapes.append(shape);
        // The mapping entry holds only the pattern template name when one was stored, otherwise an
        // empty map. This is how the pattern name reaches the caller.
        const QVariantMap style = plist.value(kPlistStyle).toMap();
        QVariantMap entry;
        if (style.contains(kStylePatternName))
            entry.insert(kStylePatternName, style.value(kStylePatternName));
        mapping.append(entry);
    }
    // On success the error is cleared, even if some elements were dropped.
    if (error)
        *error = ZWError();
    if (templateMapping)
        *templateMapping = mapping;
    return shapes;
}

QString ZWStyledShape::encodeShapesToJSON(const QList<ZWStyledShapePtr>& shapes)
{
    QVariantList list;
    for (const ZWStyledShapePtr& shape : shapes) {
        // Null pointers are skipped. The output is the list that decodeShapesFromJSON reads back.
        if (shape)
            list.append(shape->plistRepresentation());
    }
    ZWJSON writer;
    writer.setHumanReadable(true);
    return writer.stringWithObject(list);
}

QString ZWStyledShape::_additionalJSONPropertiesForSegmentAtIndex(qint64 index) const
{
    const qint64 n = numberOfSegments();
    // Records are read directly, without the present flag check, and missing ones appear as zeros.
    // The keys are single-quoted, as in the text that jsonFromSingleQuotedText converts.
    if (n == 0)
        return QString();
    auto recordText = [this](qint64 i) {
        const ZWStyledVertexInfo info =
            i >= 0 && i < qint64(m_vertexInfos.size()) ? m_vertexInfos[size_t(i)] : ZWStyledVertexInfo();
        return ZWFormat(QStringLiteral("'viflags': %lu, 'sweight': %.3f"), info.flags, info.strokeWeight);
    };
    QString text = recordText(index);
    // n segments have n + 1 records, so the last segment also carries vertex n's record. For
    // example, n = 3 and index 2 add record 3.
    if (index == n - 1)
        text += ZWFormat(QStringLiteral(", 'lastVertex': { %@ }"), recordText(n));
    return text;
}

// --- copying and archiving

void ZWStyledShape::_copyAllStylesTo(ZWStyledShape& target) const
{
    target.m_strokeStyle = m_strokeStyle;
    target.m_strokeColor = m_strokeColor;
    target.setStrokeWidth(m_strokeWidth);
    target.m_strokeCapStyle = m_strokeCapStyle;
    target.m_fillStyle = m_fillStyle;
    target.m_fillColor = m_fillColor;
    // The pattern and gradient are copied with copyObject, so the two shapes never share these
    // objects.
    target.m_fillPattern = m_fillPattern ? m_fillPattern->copyObject() : nullptr;
    target.m_fillGradientStyle =
        m_fillGradientStyle ? std::static_pointer_cast<ZWGradientStyle>(m_fillGradientStyle->copyObject()) : nullptr;
    // Records are copied last, into an array sized from the target's own segment count.
    target._copyVertexInfos(m_vertexInfos);
}

void ZWStyledShape::_copyVertexInfos(const std::vector<ZWStyledVertexInfo>& source)
{
    if (!m_hasVertexInfos) {
        // A copy under construction has its base's segments but no records of its own yet.
        const qint64 n = numberOfSegments();
        m_vertexInfos.assign(n > 0 ? size_t(n) + 1 : 0, ZWStyledVertexInfo());
        m_hasVertexInfos = true;
    }
    // Only the overlap is copied. For example, a 5-record source into 3 target records copies the
    // first 3, while extra target records keep their values.
    const size_t count = std::min(source.size(), m_vertexInfos.size());
    std::copy(source.begin(), source.begin() + qint64(count), m_vertexInfos.begin());
}

QString ZWStyledShape::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p, %ld segments%@, fill %lu, stroke %lu, width %g>"), className(),
                    static_cast<const void*>(this), numberOfSegments(), isClosed() ? QStringLiteral(", closed") : QString(),
                    m_fillStyle, m_strokeStyle, m_strokeWidth);
}

bool ZWStyledShape::isEqual(const ZWObject& other) const
{
    if (!ZWCurveList::isEqual(other))
        return false;
    const auto& o = static_cast<const ZWStyledShape&>(other);
    // Colours are compared as stored, so an unset colour differs from an explicit white even
    // though both read as white.
    if (o.m_fillStyle != m_fillStyle || o.m_fillColor != m_fillColor || o.m_strokeStyle != m_strokeStyle ||
        o.m_strokeColor != m_strokeColor || o.m_strokeCapStyle != m_strokeCapStyle ||
        o.m_strokeWidth != m_strokeWidth)
        return false;
    if (bool(o.m_fillGradientStyle) != bool(m_fillGradientStyle) ||
        (m_fillGradientStyle && !m_fillGradientStyle->isEqual(*o.m_fillGradientStyle)))
        return false;
    if (bool(o.m_fillPattern) != bool(m_fillPattern) || (m_fillPattern && !m_fillPattern->isEqual(*o.m_fillPattern)))
        return false;
    // Records are compared through vertexInfoForIndex, so records without the present flag compare
    // as defaults.
    for (qint64 i = 0; i < numberOfHandles(); ++i) {
        const ZWStyledVertexInfo a = vertexInfoForIndex(i), b = o.vertexInfoForIndex(i);
        if (a.flags != b.flags || a.strokeWeight != b.strokeWeight || !sameAttributes(a.attributes, b.attributes))
            return false;
    }
    return true;
}

void ZWStyledShape::encodeWithCoder(ZWCoder& coder) const
{
    ZWCurveList::encodeWithCoder(coder);
    // Fill style, stroke style and cap style are archived as 32-bit integers.
    coder.encodeInt32(qint32(m_fillStyle), kFillStyleKey);
    coder.encodeColor(m_fillColor, kFillColorKey);
    if (m_fillPattern)
        coder.encodeObject(m_fillPattern, kFillPatternKey);
    if (m_fillGradientStyle)
        coder.encodeObject(m_fillGradientStyle, kFillGradientKey);
    coder.encodeColor(m_strokeColor, kStrokeColorKey);
    coder.encodeInt32(qint32(m_strokeStyle), kStrokeStyleKey);
    coder.encodeInt32(qint32(m_strokeCapStyle), kCapStyleKey);
    coder.encodeDouble(m_strokeWidth, kStrokeWidthKey);
    // Records are archived only when segments exist, matching the slots that applyVertexInfoPlist
    // will accept.
    if (numberOfSegments() > 0)
        coder.encodeValue(vertexInfoPlist(), kVertexInfoKey);
}

bool ZWStyledShape::initWithCoder(ZWCoder& coder)
{
    if (!ZWCurveList::initWithCoder(coder))
        return false;
    // A missing fill-style key means the archive predates gradient fills.
    if (coder.containsValueForKey(kFillStyleKey)) {
        // The quint32 step means a stored -1 reads back as 4294967295 rather than a 64-bit
        // all-ones value.
        m_fillStyle = quint64(quint32(coder.decodeInt32(kFillStyleKey)));
        m_fillGradientStyle =
            coder.containsValueForKey(kFillGradientKey) ? coder.decodeObjectOfClass<ZWGradientStyle>(kFillGradientKey) : nullptr;
    } else {
        // Archives from before gradient fills: a colour fill; a stored gradient style is not read.
        m_fillStyle = FillColor;
        m_fillGradientStyle = nullptr;
    }
    m_fillColor = ZWDecodeFiniteColor(coder, kFillColorKey, m_fillColor);
    // The pattern is cleared first. A decoded object that is not a fill pattern is logged and
    // leaves the pattern empty.
    m_fillPattern = nullptr;
    if (coder.containsValueForKey(kFillPatternKey)) {
        ZWObjectPtr pattern = coder.decodeObject(kFillPatternKey);
        if (pattern && !VivuFillPatternOf(pattern))
            ZWCoderLogWrongKind(kFillPatternKey, QStringLiteral("fill pattern"), pattern->className());
        else
            m_fillPattern = pattern;
    }
    m_strokeColor = ZWDecodeFiniteColor(coder, kStrokeColorKey, m_strokeColor);
    m_strokeStyle = quint64(quint32(coder.decodeInt32(kStrokeStyleKey)));
    m_strokeCapStyle = quint64(quint32(coder.decodeInt32(kCapStyleKey)));
    // A missing or non-finite width falls back to 0, which sanitizedWidth keeps.
    m_strokeWidth = sanitizedWidth(ZWDecodeFiniteDouble(coder, kStrokeWidthKey, 0.0));
    // The records are sized to the decoded segment count before any are applied, so a shape with
    // no records key still gets blank ones.
    ensureVertexInfos();
    if (coder.containsValueForKey(kVertexInfoKey))
        applyVertexInfoPlist(coder.decodeValue(kVertexInfoKey));
    return true;
}
