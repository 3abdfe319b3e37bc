#pragma once

#include "KMTypes.h"
#include "ZWStyledShape.h"

class ZWStyledRect;
using ZWStyledRectPtr = std::shared_ptr<ZWStyledRect>;

// A rectangle with optional rounded corners. Its segments are always rebuilt from the rectangle and
// the corner radius: 3 straight segments and a straight closing segment for square corners, or 4
// sides and 4 cubic corners (the last one the closing segment) when rounded. It is always closed and
// refuses point-level edits (insertion, opening, closing). It has no segments until its rectangle or
// radius is first set or it is read back.
class ZWStyledRect : public ZWStyledShape {
    ZW_OBJECT(ZWStyledRect, ZWStyledShape)
public:
    ZWStyledRect();
    static void defineProperties(ZWClassInfo& info);

    KMRect kmRect() const { return m_rect; }
    // A negative width or height is normalised (the origin moves by it), then the segments are rebuilt.
    void setKMRect(const KMRect& rect);
    virtual double cornerRadius() const { return m_rounding; }
    // A negative radius is stored as 0; the segments are rebuilt.
    virtual void setCornerRadius(double radius);

    // Refused with a log line: the segments come from the rectangle.
    void initWithSegmentCount(qint64 count, const KMCurveSegment* segments) override;
    void insertSegments(const KMCurveSegment* segments, qint64 count, qint64 index) override;
    void close() override;
    void open() override;
    bool isClosed() const override { return true; }

    bool allowsPointLevelModification() const override { return false; }
    // The corners (x, y), (x + w, y), (x + w, y + h), (x, y + h).
    qint64 numberOfHandles() const override { return 4; }
    void getHandlePointsInArray(QPointF* points, qint64 length) const override;
    // Opposite corners or more than two handles move the rectangle; otherwise the first dragged
    // corner moves to its point from before the drag plus the offset.
    void didDragHandles(const QList<qint64>& handleIndexes, const QPointF& offset, const QPointF* originalHandlePoints,
                        qint64 count) override;
    // The origin through the transform, the size through its linear part; the radius stays.
    void transformUsingAffineTransform(const QTransform* transform) override;

    static QString formTemplateName() { return QStringLiteral("rectangle"); }
    QString formTemplate() const override { return formTemplateName(); }
    std::optional<QString> writeCanvasJavaScriptCode() const override;
    std::optional<QString> writeIOSQuartzCode() const override;

    QVariantMap plistRepresentation() const override;
    bool initWithPlistDictionary(const QVariantMap& plist) override;

    // A new rectangle of the same class given this one's rectangle and radius (its segments are
    // rebuilt, not copied) and every style.
    ZWObjectPtr copyObject() const override;
    bool isEqual(const ZWObject& other) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    virtual void _createSegmentsForRect();
    // Sets the segment count (when it differs), the segments and the closing segment.
    void setRectSegments(const std::vector<KMCurveSegment>& segments, const KMCurveSegment& closing);
    // The segments of a rounded rectangle as path text: `move`, `line` and `curve` are formats taking
    // (x, y), (x, y) and (c1x, c1y, c2x, c2y, x, y).
    QString pathText(const QString& move, const QString& line, const QString& curve, const QString& close) const;

    KMRect m_rect{0, 0, 0, 0};
    double m_rounding = 0;

private:
    bool m_readingSegments = false;
};
