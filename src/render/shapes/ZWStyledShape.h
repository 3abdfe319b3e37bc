#pragma once

#include "ZWColor.h"
#include "ZWCurveList.h"
#include "ZWGradientStyle.h"

#include <QList>
#include <QPointF>
#include <QVariant>
#include <optional>
#include <vector>

class QTransform;
class ZWStyledShape;
using ZWStyledShapePtr = std::shared_ptr<ZWStyledShape>;

// Flags of a vertex record.
enum : quint64 {
    kZWStyledVertexHasStrokeWeight = 1,      // the vertex has its own stroke weight
    kZWStyledVertexInfoPresent = 0x40000000, // the record is in use; without it the record counts as empty
};

// The style record of one vertex: a stroke weight (a factor on the stroke width, used when the
// vertex has the stroke-weight flag) and free attributes of the editors.
struct ZWStyledVertexInfo {
    quint64 flags = 0;
    double strokeWeight = 0;
    double extra[2] = {0, 0}; // carried along in copies, never archived
    QVariant attributes;      // usually a dictionary; invalid for none

    bool isPresent() const { return flags & kZWStyledVertexInfoPresent; }
    bool hasStrokeWeight() const { return isPresent() && (flags & kZWStyledVertexHasStrokeWeight); }
};

// One vector shape of a shape layer: curve segments with a fill (colour, gradient or pattern), a
// stroke (colour, width, dash style, cap) and a style record per vertex.
//
// A shape of N segments has N + 1 vertices (none for N = 0): vertex 0 is segment 0's start, vertex i
// the end of segment i − 1. Once allocated, the vertex records always number exactly N + 1; every
// change of the segment count keeps them in step.
class ZWStyledShape : public ZWCurveList {
    ZW_OBJECT(ZWStyledShape, ZWCurveList)
public:
    enum : quint64 { FillNone = 0, FillColor = 1, FillGradient = 2, FillPattern = 3 };
    enum : quint64 { StrokeNone = 0, StrokeSolid = 1, StrokeDashed = 2 }; // dashed: two widths on, one off
    enum : quint64 { CapButt = 0, CapRound = 1 };

    // Fill style 1, stroke style 0, stroke width 1, no colours (both read as white).
    ZWStyledShape();
    // Segments, closed state, every style (pattern and gradient style copied) and the vertex records.
    ZWStyledShape(const ZWStyledShape& other);
    ZWStyledShape& operator=(const ZWStyledShape&) = delete;
    static void defineProperties(ZWClassInfo& info);

    // --- segments (the vertex records follow)
    void setNumberOfSegments(qint64 count) override;
    void insertSegments(const KMCurveSegment* segments, qint64 count, qint64 index) override;
    void deleteSegmentAtIndex(qint64 index) override;

    // --- vertex records
    // Stores a copy of `info` for vertex `index` (0 … N); the caller sets the flags.
    void setVertexInfo(const ZWStyledVertexInfo& info, qint64 index);
    // The record when it is present; otherwise an all-zero record.
    ZWStyledVertexInfo vertexInfoForIndex(qint64 index) const;
    bool hasPerVertexStrokeWeights() const;
    // Whether the records have been allocated (they are made when first needed).
    bool hasVertexInfoRecords() const { return m_hasVertexInfos; }

    // --- styles
    quint64 fillStyle() const { return m_fillStyle; }
    void setFillStyle(quint64 style) { m_fillStyle = style; }
    // White while no colour is set.
    ZWColor fillColor() const;
    bool hasFillColor() const { return m_fillColor.isValid(); }
    void setFillColor(const ZWColor& color) { m_fillColor = color; }
    // The fill pattern: an object that implements VivuFillPattern, or none.
    const ZWObjectPtr& fillPattern() const { return m_fillPattern; }
    void setFillPattern(const ZWObjectPtr& pattern) { m_fillPattern = pattern; }
    const ZWGradientStylePtr& fillGradientStyle() const { return m_fillGradientStyle; }
    void setFillGradientStyle(const ZWGradientStylePtr& style) { m_fillGradientStyle = style; }
    quint64 strokeStyle() const { return m_strokeStyle; }
    void setStrokeStyle(quint64 style) { m_strokeStyle = style; }
    // White while no colour is set.
    ZWColor strokeColor() const;
    bool hasStrokeColor() const { return m_strokeColor.isValid(); }
    void setStrokeColor(const ZWColor& color) { m_strokeColor = color; }
    quint64 strokeCapStyle() const { return m_strokeCapStyle; }
    void setStrokeCapStyle(quint64 style) { m_strokeCapStyle = style; }
    double strokeWidth() const { return m_strokeWidth; }
    // A negative (or not finite) width is stored as 0.
    void setStrokeWidth(double width);

    // --- editing handles
    virtual bool allowsPointLevelModification() const { return true; }
    // N + 1 (0 for a shape without segments).
    virtual qint64 numberOfHandles() const;
    // Writes min(length, N + 1) points: the starts of the segments and the end of the last one
    // written; nothing when `points` is null or fewer than two would be written.
    virtual void getHandlePointsInArray(QPointF* points, qint64 length) const;
    // The editor has moved the points itself: only the automatic control points are recomputed.
    // `handleIndexes` lists the dragged handles; `originalHandlePoints` holds `count` handle points
    // from before the drag.
    virtual void didDragHandles(const QList<qint64>& handleIndexes, const QPointF& offset,
                                const QPointF* originalHandlePoints, qint64 count);
    // Every point of every segment through `transform` (none does nothing); stroke width, gradient
    // points and pattern stay.
    virtual void transformUsingAffineTransform(const QTransform* transform);

    // --- sampling
    using ZWCurveList::getXYZWVertices;
    // The sampled polyline of the curve list; with `vertexStyles` (as many entries as `arraySize`),
    // each vertex's stroke weight is written into the entry at its position (only that field),
    // interpolated along each segment between the weights of its two end vertices (1 for vertices
    // without a weight).
    bool getXYZWVertices(double* vertices, qint64 arraySize, ZWStyledVertexInfo* vertexStyles,
                         qint64 maxSamplesPerSegment, qint64* outVertexCount) const;

    // --- property-list form
    QVariantList vertexInfoPlist() const;
    void applyVertexInfoPlist(const QVariant& plist);
    QVariantMap styleAttributesPlist() const;
    void applyStyleAttributesPlist(const QVariantMap& attributes);
    QVariantMap plistRepresentation() const override;
    bool initWithPlistDictionary(const QVariantMap& plist) override;

    // A shapes document: JSON text of an array of property-list dictionaries. Decoding answers the
    // shapes in order (none on a parse error, which fills `error`); `templateMapping` receives one
    // dictionary per shape, holding "fillPatternTemplateName" when the shape named a pattern template.
    // Text written by older versions (single-quoted strings) is read too.
    static QList<ZWStyledShapePtr> decodeShapesFromJSON(const QString& json, QVariantList* templateMapping,
                                                        ZWError* error);
    // The shapes as a strict, human-readable shapes document.
    static QString encodeShapesToJSON(const QList<ZWStyledShapePtr>& shapes);

    // --- drawing code of the shape as a whole (rectangles and ovals); none when the shape has none
    virtual std::optional<QString> writeIOSQuartzCode() const { return std::nullopt; }
    virtual std::optional<QString> writeCanvasJavaScriptCode() const { return std::nullopt; }
    // The form template of rectangles and ovals ("rectangle", "oval"); empty for free shapes.
    virtual QString formTemplate() const { return {}; }

    QString description() const override;
    ZWObjectPtr copyObject() const override { return std::make_shared<ZWStyledShape>(*this); }
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Styles without segments or vertex records (see ZWCurveList::_copyWithoutSegments).
    ZWStyledShape(const ZWStyledShape& other, WithoutSegments tag);
    ZWCurveListPtr _copyWithoutSegments() const override;
    // The segments and the records of their vertices (first … first + count) of `source`.
    void _appendSegmentRange(const ZWCurveList& source, qint64 first, qint64 count) override;
    QString _additionalJSONPropertiesForSegmentAtIndex(qint64 index) const override;
    // Every style and the vertex records onto `target`.
    void _copyAllStylesTo(ZWStyledShape& target) const;
    // The records of `source` (the first min(its count, N + 1)) over this shape's.
    void _copyVertexInfos(const std::vector<ZWStyledVertexInfo>& source);

private:
    void ensureVertexInfos();
    double strokeWeightOfVertex(qint64 index) const;

    quint64 m_fillStyle = FillColor;
    ZWColor m_fillColor;
    ZWObjectPtr m_fillPattern;
    ZWGradientStylePtr m_fillGradientStyle;
    quint64 m_strokeStyle = StrokeNone;
    quint64 m_strokeCapStyle = CapButt;
    ZWColor m_strokeColor;
    double m_strokeWidth = 1.0;
    bool m_hasVertexInfos = false;
    std::vector<ZWStyledVertexInfo> m_vertexInfos;
};
