#pragma once

#include "KMCurves.h"
#include "ZWObject.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTransform;
class ZWCurveList;
using ZWCurveListPtr = std::shared_ptr<ZWCurveList>;

// The points of a segment record (KMCurveSegment of the rendering layer) as QPointF.
inline QPointF ZWSegmentPoint(const KMCurveSegment& s, int index) { return QPointF(s.pts[index].x, s.pts[index].y); }
inline void ZWSetSegmentPoint(KMCurveSegment& s, int index, const QPointF& p) { s.pts[index] = KMPoint{p.x(), p.y()}; }
inline QPointF ZWSegmentStart(const KMCurveSegment& s) { return ZWSegmentPoint(s, kKMCurveSegmentStart); }
inline QPointF ZWSegmentEnd(const KMCurveSegment& s) { return ZWSegmentPoint(s, kKMCurveSegmentEnd); }
inline QPointF ZWSegmentControl1(const KMCurveSegment& s) { return ZWSegmentPoint(s, kKMCurveSegmentControl1); }
inline QPointF ZWSegmentControl2(const KMCurveSegment& s) { return ZWSegmentPoint(s, kKMCurveSegmentControl2); }
inline QPointF ZWSegmentFourth(const KMCurveSegment& s) { return ZWSegmentPoint(s, 3); }
inline void ZWSetSegmentStart(KMCurveSegment& s, const QPointF& p) { ZWSetSegmentPoint(s, kKMCurveSegmentStart, p); }
inline void ZWSetSegmentEnd(KMCurveSegment& s, const QPointF& p) { ZWSetSegmentPoint(s, kKMCurveSegmentEnd, p); }
inline void ZWSetSegmentControl1(KMCurveSegment& s, const QPointF& p) { ZWSetSegmentPoint(s, kKMCurveSegmentControl1, p); }
inline void ZWSetSegmentControl2(KMCurveSegment& s, const QPointF& p) { ZWSetSegmentPoint(s, kKMCurveSegmentControl2, p); }
inline void ZWSetSegmentFourth(KMCurveSegment& s, const QPointF& p) { ZWSetSegmentPoint(s, 3, p); }
// A segment record of `type` from `start` to `end`; the other points zero.
KMCurveSegment ZWCurveSegmentMake(quint64 type, const QPointF& start, const QPointF& end, const QPointF& control1 = {},
                                  const QPointF& control2 = {});
// Exact comparisons (QPointF's own == is fuzzy).
inline bool ZWSamePoint(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }
bool ZWCurveSegmentsEqual(const KMCurveSegment& a, const KMCurveSegment& b);

// A list of curve segments (KMCurveSegment), open or closed. A closed list has one extra segment, the
// closing segment, that runs from the end of the last segment back to the start of the first; its own
// type and control points are kept, its two ends follow the list.
//
// Every operation that changes the number of segments goes through setNumberOfSegments or
// insertSegments / deleteSegmentAtIndex, so that subclasses can keep records per vertex in step.
class ZWCurveList : public ZWObject {
    ZW_OBJECT(ZWCurveList, ZWObject)
public:
    enum : quint64 {
        SegmentStraight = kKMCurveSegment_Straight,
        SegmentBezier = kKMCurveSegment_CubicBezier,
        SegmentHermite = kKMCurveSegment_Hermite,
        SegmentCardinal = kKMCurveSegment_Smooth,
    };
    // The kinds whose control points setAutomaticControlPointsForCardinalSegments computes.
    static bool isAutomaticSegmentType(quint64 type) { return type == SegmentHermite || type == SegmentCardinal; }

    ZWCurveList() = default;

    // Replaces the whole list with `count` segments copied from `segments`.
    virtual void initWithSegmentCount(qint64 count, const KMCurveSegment* segments);

    qint64 numberOfSegments() const { return static_cast<qint64>(m_segments.size()); }
    // New segments are all zero; a negative count is refused with a log line.
    virtual void setNumberOfSegments(qint64 count);
    // The segments as one contiguous array (numberOfSegments long); valid until the list changes.
    const KMCurveSegment* curveSegmentsArray() const { return m_segments.data(); }
    // A zero segment (and a log line) for an index out of range.
    KMCurveSegment segmentAtIndex(qint64 index) const;
    void setSegment(const KMCurveSegment& segment, qint64 index);
    // The last segment, or a zero segment for an empty list.
    KMCurveSegment lastSegment() const;
    // Inserts `count` segments before `index` (0 … numberOfSegments).
    virtual void insertSegments(const KMCurveSegment* segments, qint64 count, qint64 index);
    virtual void deleteSegmentAtIndex(qint64 index);

    virtual bool isClosed() const { return m_closed; }
    virtual void close();
    virtual void open();
    // The closing segment with its ends brought up to date (start = last end, end = first start).
    KMCurveSegment closingSegment() const;
    // Sets the closing segment's type and control points (its ends follow the list).
    void setClosingSegment(const KMCurveSegment& segment);

    // Append a segment from the current end (the last segment's end; for an empty list the point itself).
    void appendLinearSegmentToPoint(const QPointF& point);
    void appendCurveSegmentToPoint(const QPointF& point, quint64 type, const QPointF& controlPoint1,
                                   const QPointF& controlPoint2);
    // Inserts the segment at `index` and joins its neighbours to it: the segment before ends at its
    // start, the segment after starts at its end.
    void insertContinuousSegment(const KMCurveSegment& segment, qint64 index);
    // Splits segment `index` at the curve parameter `splitPosition` (0 … 1) into two of its type.
    void subdivideSegmentAtIndex(qint64 index, double splitPosition);
    // Recomputes the control points of the automatic kinds (4 and 6) as a cardinal spline through the
    // points, following the list around a closed list.
    virtual void setAutomaticControlPointsForCardinalSegments();

    // The list cut where a segment does not start at the end of the one before; each piece keeps the
    // class, the attributes and the closed flag of the list. An empty list gives no piece. Each piece
    // is built from an empty copy plus its own segments, so the work grows with the list's length.
    QList<ZWCurveListPtr> curveListsForContinuityBreaks() const;

    // The list sampled into a polyline of (x, y, 0, 1) vertices: straight segments give their two
    // ends, other segments max(maxSamplesPerSegment, 2) points; a start equal to the previous end is
    // written once; a closed list of more than one segment ends with its closing segment. Answers NO
    // (with the count of vertices written so far) when the array is too small, and NO without writing
    // for a missing array, a capacity below 1 or a missing count.
    bool getXYZWVertices(double* vertices, qint64 arraySize, qint64 maxSamplesPerSegment, qint64* outVertexCount) const;

    // The point at curve parameter u (0 … 1, clamped) of a segment: straight segments interpolate,
    // every other type is the cubic through its control points (KMCalcCurvePointAtU).
    static QPointF pointOnSegment(const KMCurveSegment& segment, double u);

    // Property-list form: {"segments": [{"type", "start", "controlPoint1", "controlPoint2", "point4",
    // "end"}…], "numberOfSegments", "isClosed", "closingSegment"}; points are lists of two numbers.
    virtual QVariantMap plistRepresentation() const;
    // Reads that form (points may also be "{x, y}" strings or {"x", "y"} maps); entries that are not
    // dictionaries are skipped.
    virtual bool initWithPlistDictionary(const QVariantMap& plist);
    // The list as script object text (single-quoted keys); each segment object ends with what
    // _additionalJSONPropertiesForSegmentAtIndex adds.
    QString jsonRepresentation() const;

    QString description() const override;
    ZWObjectPtr copyObject() const override { return std::make_shared<ZWCurveList>(*this); }
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    struct WithoutSegments {};
    // A copy of everything but the segments (the closed flag and the closing segment included).
    ZWCurveList(const ZWCurveList& other, WithoutSegments)
        : ZWObject(other), m_closed(other.m_closed), m_closingSegment(other.m_closingSegment)
    {
    }
    // An object of this list's class with its attributes and no segments, the start of a piece in
    // curveListsForContinuityBreaks. A class that answers null, or an object of another class (a
    // subclass that does not override this), has its pieces cut from whole copies instead.
    virtual ZWCurveListPtr _copyWithoutSegments() const;
    // Appends segments first … first + count − 1 of `source` (an object of this class); subclasses
    // that keep records per vertex copy the records of that range too.
    virtual void _appendSegmentRange(const ZWCurveList& source, qint64 first, qint64 count);
    // Extra "'key': value" text for the segment's object in jsonRepresentation; empty for none.
    virtual QString _additionalJSONPropertiesForSegmentAtIndex(qint64 index) const { return QString(); }
    // Sets the closed flag without the close/open hooks (decoding).
    void setClosedFlag(bool closed) { m_closed = closed; }
    // Sampling for subclasses that add data per vertex: `sampled` is called after each segment with
    // the segment's index (numberOfSegments for the closing segment), the index of its first vertex in
    // the array and the number of vertices it wrote.
    using SegmentSampled = std::function<void(qint64 segmentIndex, qint64 firstVertex, qint64 vertexCount)>;
    bool sampleVertices(double* vertices, qint64 arraySize, qint64 maxSamplesPerSegment, qint64* outVertexCount,
                        const SegmentSampled& sampled) const;
    bool checkIndex(qint64 index, qint64 limit, const QString& method) const;
    // The automatic control points of segment `index` (numberOfSegments: the closing segment).
    void automaticControlPoints(qint64 index, QPointF* controlPoint1, QPointF* controlPoint2) const;

private:
    void refreshClosingSegment() const;

    std::vector<KMCurveSegment> m_segments;
    bool m_closed = false;
    mutable KMCurveSegment m_closingSegment{};
};

// Strokes one segment, its points carried through `transform`, solid, with the painter's current pen
// colour and width (the default line width: 1 unless the caller set another).
void ZWNSStrokeCurveSegmentWithTransform(QPainter& painter, const KMCurveSegment& segment, const QTransform& transform);
