/*
 * Turns an SVG document into styled shapes, one for each drawn shape element. forEachDrawnShape
 * walks the tree in document order, skipping containers drawn only by reference and subtrees with
 * display none, and passes each visible shape its accumulated transform and the values its parent
 * hands down. shapeForElement reads the element's path within a budget shared by the whole
 * document and sets stroke and fill from cascaded properties. It then feeds each path element to
 * _addCGPathElement, which maps the points and builds curve segments on m_currentShape. Gradient
 * fills are resolved through gradientOf, whose cache m_gradients is emptied before and after each
 * document.
 */
#include "ZWSVGToShapesTranslator.h"

#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWSVGDocument.h"
#include "ZWSVGElement.h"
#include "ZWSVGPath.h"
#include "ZWSVGValueReader.h"
#include "ZWStringFormat.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stands in where a color string gives no valid color, so the shape still holds a color, with zero
// alpha.
const ZWColor kTransparent = ZWColor::colorWithRGBA_sRGB(0, 0, 0, 0);

// Containers whose content is drawn only through references, never where it stands.
bool isUndrawnContainer(const ZWSVGElement* e)
{
    // Matched by local name only, with no check of the namespace.
    static const QSet<QString> names{QStringLiteral("defs"),    QStringLiteral("clipPath"), QStringLiteral("mask"),
                                     QStringLiteral("pattern"), QStringLiteral("marker"),   QStringLiteral("symbol")};
    return names.contains(e->localName());
}

QString valueOrEmpty(const std::optional<QString>& v)
{
    return v ? *v : QString();
}

// The color is packed as 0xRRGGBBAA: 0xff000080 is red with alpha 128/255.
ZWColor colorFromPacked(quint32 packed)
{
    return ZWColor::colorWithRGBA_sRGB(((packed >> 24) & 0xff) / 255.0, ((packed >> 16) & 0xff) / 255.0,
                                       ((packed >> 8) & 0xff) / 255.0, (packed & 0xff) / 255.0);
}

// The id a "url(#id)" paint refers to; empty when the text holds none.
QString referencedId(const QString& paint)
{
    // Takes the text between the first "(" and the last ")": "url('#grad')", "url(#grad)" and
    // "url(grad)" all give "grad".
    const qsizetype open = paint.indexOf(QLatin1Char('('));
    const qsizetype close = paint.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return QString();
    QString id = paint.mid(open + 1, close - open - 1).trimmed();
    // Quotes are removed only when the same quote character both opens and closes the text.
    if (id.size() >= 2 && (id.startsWith(QLatin1Char('"')) || id.startsWith(QLatin1Char('\''))) &&
        id.endsWith(id.front()))
        id = id.mid(1, id.size() - 2).trimmed();
    if (id.startsWith(QLatin1Char('#')))
        id = id.mid(1);
    return id;
}

bool isCurrentColor(const QString& text)
{
    return text.trimmed().compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0;
}

bool isHidden(const std::optional<QString>& visibility)
{
    // Either value hides the element; an absent visibility does not.
    return visibility && (visibility->compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0 ||
                          visibility->compare(QLatin1String("collapse"), Qt::CaseInsensitive) == 0);
}

} // namespace

ZWColor ZWSVGToShapesTranslator::CGColorFromColorStr(const QString& colorStr, const QString& opacityStr)
{
    const QString color = colorStr.trimmed();
    const QString opacity = opacityStr.trimmed();
    // Any text starting with "none" gives the default color, which callers test with isValid. With
    // neither a color nor an opacity, the result is opaque black.
    if (color.startsWith(QLatin1String("none")))
        return ZWColor();
    if (color.isEmpty() && opacity.isEmpty())
        return ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1);
    // An unreadable color becomes 0, which is black with alpha 0, unless an opacity then sets the
    // alpha byte.
    quint32 packed = color.isEmpty() ? 0u : ZWSVGValueReader::packedColor(color).value_or(0u);
    if (!opacity.isEmpty()) {
        if (const auto value = ZWSVGValueReader::opacity(opacity)) {
            // The opacity replaces the color's own alpha and is truncated: 0.5 gives int(127.5) =
            // 127.
            const int alpha = int(float(*value) * 255.0f);
            packed = (packed & 0xffffff00u) | quint32(std::clamp(alpha, 0, 255));
        }
    }
    return colorFromPacked(packed);
}

struct ZWSVGToShapesTranslator::Gradient {
    QList<const ZWSVGElement*> chain; // the element, then those it refers to for what it does not say
    QList<ZWColor> colors;
    QList<double> positions;
};

void ZWSVGToShapesTranslator::forEachDrawnShape(const ZWSVGElement* root, const ZWSVGDocument* document,
                                                const std::function<void(Placed&&)>& visit)
{
    if (!root)
        return;
    // Depth first without recursion; a frame holds what the element's parent hands down.
    std::vector<Placed> pending{{root, QTransform(), {}}};
    // The stack starts with the root under an identity transform and no inherited values.
    while (!pending.empty()) {
        Placed frame = std::move(pending.back());
        pending.pop_back();
        const ZWSVGElement* e = frame.element;
        if (isUndrawnContainer(e))
            continue; // nothing inside is drawn where it stands
        QTransform transform;
        ZWSVGDocument::InheritedValues inherited;
        if (document) {
            // Display is cascaded against the parent's values in frame.inherited; "none" removes
            // the whole subtree.
            if (valueOrEmpty(document->cascadedValue(e, QStringLiteral("display"), frame.inherited))
                    .compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
                continue; // neither the element nor anything inside it is drawn
            // Qt multiplies row vectors, so the element's own transform is applied first and then
            // its parent's accumulated one.
            transform = ZWSVGDocument::ownTransform(e) * frame.transform;
            inherited = document->inheritedValuesAt(e, frame.inherited);
        }
        // Hidden visibility drops only this element; its children are still visited. The element
        // is sent with its parent's values, which is what cascadedValue expects for it. Without a
        // document no style is read and transforms stay identity.
        if (ZWSVGDocument::isShapeElement(e) &&
            !(document && isHidden(document->cascadedValue(e, QStringLiteral("visibility"), frame.inherited))))
            visit(Placed{e, transform, frame.inherited});
        // Children are pushed last to first so the first child is popped next, keeping document
        // order; each child carries this element's transform and values.
        for (qsizetype i = e->childCount() - 1; i >= 0; --i)
            pending.push_back({e->childAt(i), transform, inherited});
    }
}

void ZWSVGToShapesTranslator::_collectShapeNodesRecursively(const ZWSVGElement* node,
                                                            QList<const ZWSVGElement*>& shapes)
{
    // With no document, display and visibility are not read and transforms are not applied;
    // undrawn containers are still skipped.
    forEachDrawnShape(node, nullptr, [&](Placed&& placed) { shapes.append(placed.element); });
}

QList<ZWStyledShapePtr> ZWSVGToShapesTranslator::styledShapesFromSVGFileAtPath(const QString& path, ZWError* error)
{
    const std::unique_ptr<ZWSVGDocument> document = ZWSVGDocument::documentWithContentsOfFile(path, error);
    return document ? styledShapesFromSVGDocument(*document, error) : QList<ZWStyledShapePtr>();
}

QList<ZWStyledShapePtr> ZWSVGToShapesTranslator::styledShapesFromSVGData(const QByteArray& data, ZWError* error)
{
    const std::unique_ptr<ZWSVGDocument> document = ZWSVGDocument::documentWithData(data, error);
    return document ? styledShapesFromSVGDocument(*document, error) : QList<ZWStyledShapePtr>();
}

QList<ZWStyledShapePtr> ZWSVGToShapesTranslator::styledShapesFromSVGDocument(const ZWSVGDocument& document,
                                                                             ZWError* error)
{
    QList<ZWStyledShapePtr> shapes;
    // One budget covers every shape; once it goes negative, the callback ignores the rest of the
    // walk.
    qint64 pathBudget = m_maxPathElements;
    bool tooLarge = false;
    // The gradient cache is keyed by element pointers, so it is emptied before and after each
    // document.
    m_gradients.clear();
    forEachDrawnShape(document.rootElement(), &document, [&](Placed&& placed) {
        if (tooLarge)
            return;
        if (ZWStyledShapePtr shape = shapeForElement(document, placed, &pathBudget))
            shapes.append(shape);
        tooLarge = pathBudget < 0;
    });
    m_currentShape = nullptr;
    m_gradients.clear();
    // A document over the budget yields no shapes, only the error.
    if (tooLarge) {
        ZWError::set(error, kVivuErrorDomain, ZWSVGDocument::TooLargeError,
                     ZWFormat(QStringLiteral("The SVG file's shapes hold more than %ld path elements."), m_maxPathElements));
        return {};
    }
    return shapes;
}

ZWStyledShapePtr ZWSVGToShapesTranslator::shapeForElement(const ZWSVGDocument& doc, const Placed& placed,
                                                          qint64* pathBudget)
{
    const ZWSVGElement* e = placed.element;
    // Reading up to one element past the budget lets an oversized path show itself. With 10 left,
    // a 50-element path stops at 11 elements (up to 14 with an arc), and the budget falls below
    // zero.
    const ZWSVGPath path = doc.pathOfElement(e, *pathBudget + 1);
    *pathBudget -= path.elements().size();
    // The negative budget is also what the caller checks to stop the walk.
    if (*pathBudget < 0)
        return nullptr;

    // Each property is cascaded with the parent's values that came with the element.
    auto cascaded = [&](const char* property) {
        return doc.cascadedValue(e, QString::fromLatin1(property), placed.inherited);
    };
    // "currentColor" stands for the cascaded "color".
    auto resolved = [&](const QString& text) { return isCurrentColor(text) ? valueOrEmpty(cascaded("color")) : text; };

    auto shape = std::make_shared<ZWStyledShape>();
    m_transform = placed.transform;
    // Stroke widths scale with the transform's mean scale.
    const double transformScale = std::sqrt(std::fabs(m_transform.m11() * m_transform.m22() -
                                                      m_transform.m12() * m_transform.m21()));

    const std::optional<QString> strokeWidth = cascaded("stroke-width");
    // With no stroke-width, the width is 1 before scaling.
    const double width = strokeWidth ? doc.lengthInPixels(*strokeWidth, ZWSVGDocument::Axis::Other) : 1.0;
    shape->setStrokeWidth(width * m_scaleFactor * transformScale);

    const std::optional<QString> stroke = cascaded("stroke");
    const ZWColor strokeColor = CGColorFromColorStr(resolved(valueOrEmpty(stroke)), valueOrEmpty(cascaded("stroke-opacity")));
    shape->setStrokeColor(strokeColor.isValid() ? strokeColor : kTransparent);
    // A stroke is drawn only when stroke or stroke-width is set and the resulting color is valid
    // with some alpha; "none" and fully transparent strokes give StrokeNone.
    shape->setStrokeStyle((strokeWidth || stroke) && strokeColor.isValid() && strokeColor.alpha() > 0
                              ? ZWStyledShape::StrokeSolid
                              : ZWStyledShape::StrokeNone);
    // Only an exact "round" is taken; every other cap, "square" included, becomes butt.
    shape->setStrokeCapStyle(valueOrEmpty(cascaded("stroke-linecap")) == QLatin1String("round") ? ZWStyledShape::CapRound
                                                                                              : ZWStyledShape::CapButt);

    const QString fill = valueOrEmpty(cascaded("fill"));
    std::optional<QString> fillOpacity = cascaded("fill-opacity");
    // When fill-opacity is not set, the element's opacity is used in its place.
    if (!fillOpacity)
        fillOpacity = cascaded("opacity");
    // An absent fill gives an empty string and therefore opaque black.
    const ZWColor fillColor = CGColorFromColorStr(resolved(fill), valueOrEmpty(fillOpacity));

    // A "url(...)" fill takes the gradient path. fillColor is still computed from the fill text
    // and is used below to decide whether to close the outline.
    if (fill.trimmed().startsWith(QLatin1String("url"))) {
        applyGradientFill(doc, fill.trimmed(), path.bounds(), *shape);
    } else {
        shape->setFillColor(fillColor.isValid() ? fillColor : kTransparent);
        shape->setFillStyle(fillColor.isValid() ? ZWStyledShape::FillColor : ZWStyledShape::FillNone);
    }

    // These three members are the state _addCGPathElement works on and are reset for each shape.
    // m_currentShape is cleared afterwards, so later calls do nothing.
    m_currentShape = shape.get();
    m_currentPoint = QPointF();
    m_newSubpath = true;
    for (const ZWSVGPathElement& element : path.elements())
        _addCGPathElement(element);
    m_currentShape = nullptr;

    // A path that is empty or holds only move-tos gives no segments and so no shape.
    if (shape->numberOfSegments() == 0)
        return nullptr;
    // An open outline with a valid fill color is closed so the fill has an edge; a "none" fill
    // gives the default color and leaves the outline open.
    if (fillColor.isValid() && !shape->isClosed())
        shape->close();
    return shape;
}

const ZWSVGToShapesTranslator::Gradient& ZWSVGToShapesTranslator::gradientOf(const ZWSVGDocument& doc,
                                                                            const ZWSVGElement* gradient)
{
    // Each gradient element is resolved once per document. The cache holds shared pointers, so the
    // returned reference stays valid as the hash grows.
    if (const auto known = m_gradients.constFind(gradient); known != m_gradients.constEnd())
        return **known;
    auto g = std::make_shared<Gradient>();
    // Gradients inherit stops and attributes from the gradient they refer to.
    for (const ZWSVGElement* e = gradient; e && g->chain.size() < 32 && !g->chain.contains(e);) {
        g->chain.append(e);
        const QString href = e->href().trimmed();
        e = href.startsWith(QLatin1Char('#')) ? doc.elementWithId(href.mid(1)) : nullptr;
    }
    // Stops come from the first element in the chain that has any, walking from the gradient
    // outwards.
    for (const ZWSVGElement* e : g->chain) {
        double previous = 0;
        for (qsizetype i = 0; i < e->childCount(); ++i) {
            const ZWSVGElement* stop = e->childAt(i);
            if (stop->localName() != QLatin1String("stop") || !stop->isSVG())
                continue;
            QString offsetText = stop->attribute(QStringLiteral("offset")).trimmed();
            double offset = 0;
            // An offset is a number or a percentage: "50%" and "0.5" both give 0.5, and an
            // unreadable offset gives 0.
            if (offsetText.endsWith(QLatin1Char('%'))) {
                offsetText.chop(1);
                offset = ZWSVGValueReader::number(offsetText).value_or(0) / 100.0;
            } else {
                offset = ZWSVGValueReader::number(offsetText).value_or(0);
            }
            // Offsets are clamped to 0 … 1 and never go back.
            offset = std::max(std::clamp(offset, 0.0, 1.0), previous);
            // With offsets 0.6 then 0.3, the second becomes 0.6; an offset of 1.5 becomes 1.
            previous = offset;
            std::optional<QString> colorText = doc.cascadedValue(stop, QStringLiteral("stop-color"));
            // currentColor is replaced by the stop's cascaded color; an absent or unreadable color
            // gives opaque black.
            if (colorText && isCurrentColor(*colorText))
                colorText = valueOrEmpty(doc.cascadedValue(stop, QStringLiteral("color")));
            const quint32 packed =
                ZWSVGValueReader::packedColor(colorText ? *colorText : QStringLiteral("black")).value_or(0x000000ffu);
            // The stop opacity multiplies the color's own alpha and is 1 when not set.
            const double opacity =
                ZWSVGValueReader::opacity(valueOrEmpty(doc.cascadedValue(stop, QStringLiteral("stop-opacity")))).value_or(1.0);
            const ZWColor color = colorFromPacked(packed);
            g->colors.append(color.colorWithAlpha(color.alpha() * opacity));
            g->positions.append(offset);
        }
        if (!g->colors.isEmpty())
            break;
    }
    // The entry is cached even when it has no stops, so the same lookup is not repeated.
    return **m_gradients.insert(gradient, g);
}

void ZWSVGToShapesTranslator::applyGradientFill(const ZWSVGDocument& doc, const QString& fill, const QRectF& pathBounds,
                                                ZWStyledShape& shape)
{
    shape.setFillStyle(ZWStyledShape::FillGradient);
    const ZWSVGElement* element = doc.elementWithId(referencedId(fill));
    if (!element)
        return;
    const Gradient& gradient = gradientOf(doc, element);
    // At least two stops are needed to build a gradient.
    if (gradient.colors.size() < 2)
        return;
    auto style =
        ZWGradientStyle::gradientStyleWithGradient(std::make_shared<ZWGradient>(gradient.colors, gradient.positions));

    // Each attribute comes from the first element in the chain that has it, so a referring
    // gradient overrides the one it refers to.
    auto attribute = [&](const QString& name) -> QString {
        for (const ZWSVGElement* g : gradient.chain) {
            if (g->hasAttribute(name))
                return g->attribute(name);
        }
        return QString();
    };
    const double x1 = doc.lengthInPixels(attribute(QStringLiteral("x1")), ZWSVGDocument::Axis::X);
    const double y1 = doc.lengthInPixels(attribute(QStringLiteral("y1")), ZWSVGDocument::Axis::Y);
    const QString x2Text = attribute(QStringLiteral("x2"));
    // A missing x2 falls back to the right edge of the path's bounds, taken in the element's own
    // coordinates before mapping.
    const double x2 = x2Text.trimmed().isEmpty() ? pathBounds.right()
                                                 : doc.lengthInPixels(x2Text, ZWSVGDocument::Axis::X);
    const double y2 = doc.lengthInPixels(attribute(QStringLiteral("y2")), ZWSVGDocument::Axis::Y);
    // Only x1, y1, x2 and y2 are read, and the two points are mapped the same way as the path's
    // points.
    style->setOriginPoint(mapped(QPointF(x1, y1)));
    style->setEndPoint(mapped(QPointF(x2, y2)));
    shape.setFillGradientStyle(style);
}

void ZWSVGToShapesTranslator::_addCGPathElement(const ZWSVGPathElement& element)
{
    // Does nothing when no shape is being built, as happens between shapes.
    if (!m_currentShape)
        return;
    ZWStyledShape& shape = *m_currentShape;
    // The first segment of a subpath is inserted at the end of the list with its own start point;
    // later ones are appended from the last segment's end.
    auto addSegment = [&](const KMCurveSegment& segment) {
        if (m_newSubpath)
            shape.insertSegments(&segment, 1, shape.numberOfSegments());
        else
            shape.appendCurveSegmentToPoint(ZWSegmentEnd(segment), segment.type, ZWSegmentControl1(segment),
                                            ZWSegmentControl2(segment));
        m_newSubpath = false;
    };
    // Where the next segment starts: the move-to point in a new subpath, else the last segment's end.
    const QPointF start = m_newSubpath ? m_currentPoint : ZWSegmentEnd(shape.lastSegment());
    switch (element.type) {
    case ZWSVGPathElement::MoveTo:
        // A move-to adds no segment and only sets where the next one starts, so of several
        // move-tos in a row only the last counts.
        m_currentPoint = mapped(element.points[0]);
        m_newSubpath = true;
        break;
    case ZWSVGPathElement::LineTo:
        addSegment(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, start, mapped(element.points[0])));
        break;
    case ZWSVGPathElement::CubicTo:
        addSegment(ZWCurveSegmentMake(ZWCurveList::SegmentBezier, start, mapped(element.points[2]),
                                      mapped(element.points[0]), mapped(element.points[1])));
        break;
    case ZWSVGPathElement::QuadTo: {
        // The cubic curve that traces the quadratic one.
        const QPointF c = mapped(element.points[0]);
        const QPointF end = mapped(element.points[1]);
        // Degree elevation puts each cubic control two thirds of the way from an end point to the
        // quadratic control: start (0, 0), control (3, 3) and end (6, 0) give controls (2, 2) and
        // (4, 2).
        addSegment(ZWCurveSegmentMake(ZWCurveList::SegmentBezier, start, end, start + (c - start) * (2.0 / 3.0),
                                      end + (c - end) * (2.0 / 3.0)));
        break;
    }
    case ZWSVGPathElement::Close:
        // Close leaves m_newSubpath unchanged, so a segment that follows it starts at the last
        // segment's end.
        shape.close();
        break;
    }
}
