#pragma once

#include "ZWColor.h"
#include "ZWError.h"
#include "ZWStyledShape.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

class ZWSVGDocument;
class ZWSVGElement;
struct ZWSVGPathElement;

// Turns the shape elements of an SVG file into styled shapes, one shape per element in document
// order: its path (with its own and its ancestors' transforms applied) as curve segments, its stroke
// and fill from the cascaded style, and a gradient fill that refers to a gradient element as a linear
// gradient style. Every coordinate and the stroke width are multiplied by the scale factor (SVG user
// units are taken as points; callers give the pixels per point).
class ZWSVGToShapesTranslator {
public:
    ZWSVGToShapesTranslator() = default;

    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double scaleFactor) { m_scaleFactor = scaleFactor; }

    // The shapes of the file; empty, with `error` filled, when it cannot be read, is not a well-formed
    // SVG document or is refused (entity expansion, size).
    QList<ZWStyledShapePtr> styledShapesFromSVGFileAtPath(const QString& path, ZWError* error);
    QList<ZWStyledShapePtr> styledShapesFromSVGData(const QByteArray& data, ZWError* error);
    QList<ZWStyledShapePtr> styledShapesFromSVGDocument(const ZWSVGDocument& document);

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
    ZWStyledShapePtr shapeForElement(const ZWSVGDocument& document, const ZWSVGElement* element);
    void applyGradientFill(const ZWSVGDocument& document, const ZWSVGElement* element, const QString& fill,
                           const QRectF& pathBounds, ZWStyledShape& shape) const;
    QPointF mapped(const QPointF& p) const { return m_transform.map(p) * m_scaleFactor; }

    ZWStyledShape* m_currentShape = nullptr;
    QPointF m_currentPoint;
    bool m_newSubpath = true;
    double m_scaleFactor = 1.0;
    QTransform m_transform; // the element's transform to the document
};
