#pragma once

#include "ZWColor.h"
#include "ZWError.h"
#include "ZWStyledShape.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QHash>
#include <QTransform>
#include <functional>
#include <memory>

class ZWSVGDocument;
class ZWSVGElement;
struct ZWSVGPathElement;

// Turns the shape elements of an SVG file into styled shapes, one shape per element in document
// order: its path (with its own and its ancestors' transforms applied) as curve segments, its stroke
// and fill from the cascaded style, and a gradient fill that refers to a gradient element as a linear
// gradient style. Every coordinate and the stroke width are multiplied by the scale factor (SVG user
// units are taken as points; callers give the pixels per point).
//
// What a browser would not draw is left out: elements with "display: none" and everything inside
// them, and shapes whose "visibility" is "hidden" or "collapse". The tree is walked once from the
// root, carrying each element's transform and inherited style down to its children, so every
// element's transform and style are worked out once. A file whose shapes hold more than
// a bound of path elements in all is refused (the shapes would take memory far beyond the
// file's size; see maxPathElements).
class ZWSVGToShapesTranslator {
public:
    static constexpr qint64 kMaxPathElements = 2000000;

    ZWSVGToShapesTranslator() = default;

    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double scaleFactor) { m_scaleFactor = scaleFactor; }
    // The most path elements a file's shapes may hold in all (kMaxPathElements unless set).
    qint64 maxPathElements() const { return m_maxPathElements; }
    void setMaxPathElements(qint64 count) { m_maxPathElements = count; }

    // The shapes of the file; empty, with `error` filled, when it cannot be read, is not a well-formed
    // SVG document or is refused (entity expansion, size).
    QList<ZWStyledShapePtr> styledShapesFromSVGFileAtPath(const QString& path, ZWError* error);
    QList<ZWStyledShapePtr> styledShapesFromSVGData(const QByteArray& data, ZWError* error);
    QList<ZWStyledShapePtr> styledShapesFromSVGDocument(const ZWSVGDocument& document, ZWError* error = nullptr);

    // A colour from SVG's colour and opacity texts: none for a colour beginning with "none"; opaque
    // black when both texts are empty; otherwise the colour read (transparent black when the colour
    // text is empty or unreadable) with its alpha replaced by the opacity when one is given.
    static ZWColor CGColorFromColorStr(const QString& colorStr, const QString& opacityStr);

    // Appends the shape elements below `node` (and `node` itself) in document order, leaving out
    // those inside elements that are never drawn directly ("defs", clip paths, masks, patterns,
    // markers, symbols).
    static void _collectShapeNodesRecursively(const ZWSVGElement* node, QList<const ZWSVGElement*>& shapes);

    // Adds one path element to the shape being converted.
    void _addCGPathElement(const ZWSVGPathElement& element);

private:
    struct Gradient; // the stops and attributes of a gradient element, worked out once per file
    // A shape element with what its ancestors give it.
    struct Placed {
        const ZWSVGElement* element;
        QTransform transform;
        QHash<QString, QString> inherited; // the inherited values at its parent
    };
    // Calls `visit` for the shape elements below `root` in document order that are drawn where they
    // stand; with a document, leaves out what its styles hide.
    static void forEachDrawnShape(const ZWSVGElement* root, const ZWSVGDocument* document,
                                  const std::function<void(Placed&&)>& visit);

    ZWStyledShapePtr shapeForElement(const ZWSVGDocument& document, const Placed& placed, qint64* pathBudget);
    void applyGradientFill(const ZWSVGDocument& document, const QString& fill, const QRectF& pathBounds,
                           ZWStyledShape& shape);
    const Gradient& gradientOf(const ZWSVGDocument& document, const ZWSVGElement* element);
    QPointF mapped(const QPointF& p) const { return m_transform.map(p) * m_scaleFactor; }

    QHash<const ZWSVGElement*, std::shared_ptr<const Gradient>> m_gradients;

    ZWStyledShape* m_currentShape = nullptr;
    QPointF m_currentPoint;
    bool m_newSubpath = true;
    double m_scaleFactor = 1.0;
    qint64 m_maxPathElements = kMaxPathElements;
    QTransform m_transform; // the element's transform to the document
};
