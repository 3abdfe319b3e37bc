/*
 * Keeps an axis-aligned rectangle with an optional corner radius and rebuilds the shape's closed
 * curve segments from them. Every setter and both loaders (plist and coder) end in
 * _createSegmentsForRect, which subclasses such as the oval override. The segments are therefore
 * derived from m_rect and m_rounding, and the generic segment edits (insert, open, close) only
 * log. The four corners serve as drag handles, and the same segments feed the canvas and Quartz
 * code writers.
 */
#include "ZWStyledRect.h"

#include "VivuNumberFormatting.h"
#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWStyledRect, ZWStyledShape)

namespace {

// Keys of the plist form; the three below are the keys encodeWithCoder writes.
const QString kPlistFormTemplate = QStringLiteral("formTemplate");
const QString kPlistRect = QStringLiteral("rect");
const QString kPlistRounding = QStringLiteral("rounding");
const QString kTemplateKey = QStringLiteral("styledShape::template");
const QString kRectKey = QStringLiteral("styledShape::kmRect");
const QString kRadiusKey = QStringLiteral("styledShape::cornerRadius");

// Below this radius the corners are square.
constexpr double kMinimumRounding = 0.0001;
// Handle length of a rounded corner, as a fraction of its radius.
constexpr double kCornerHandle = 0.5523;

QString F(double v)
{
    return VivuStringFromKMFloat(v);
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

KMRect normalized(KMRect r)
{
    if (r.w < 0) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    return r;
}

} // namespace

ZWStyledRect::ZWStyledRect()
{
    // Room for the largest geometry, so that rebuilding never allocates.
    ZWCurveList::setNumberOfSegments(8);
    ZWCurveList::setNumberOfSegments(0);
}

void ZWStyledRect::defineProperties(ZWClassInfo& info)
{
    // The rect property is exposed as a QRectF. Its setter refuses any other variant type by
    // returning false; otherwise it goes through setKMRect, so the value is normalized.
    info.addProperty(
        "rect",
        [](const ZWObject& o) {
            const KMRect r = static_cast<const ZWStyledRect&>(o).kmRect();
            return QVariant(QRectF(r.x, r.y, r.w, r.h));
        },
        [](ZWObject& o, const QVariant& v) {
            if (v.typeId() != QMetaType::QRectF)
                return false;
            const QRectF r = v.toRectF();
            static_cast<ZWStyledRect&>(o).setKMRect(KMRect{r.x(), r.y(), r.width(), r.height()});
            return true;
        });
    info.addProperty("cornerRadius", &ZWStyledRect::cornerRadius, &ZWStyledRect::setCornerRadius);
}

void ZWStyledRect::setKMRect(const KMRect& rect)
{
    // Negative sizes are flipped first: {10, 0, -4, 5} becomes {6, 0, 4, 5}.
    m_rect = normalized(rect);
    _createSegmentsForRect();
}

void ZWStyledRect::setCornerRadius(double radius)
{
    // Negative and NaN radii become 0, since the comparison fails for NaN.
    m_rounding = radius > 0 ? radius : 0.0;
    _createSegmentsForRect();
}

void ZWStyledRect::initWithSegmentCount(qint64 count, const KMCurveSegment* segments)
{
    // Segments are accepted only while initWithPlistDictionary runs the base-class load.
    // _createSegmentsForRect replaces them afterwards; at any other time the call is only logged.
    if (m_readingSegments) {
        ZWStyledShape::initWithSegmentCount(count, segments);
        return;
    }
    ZWLog(QStringLiteral("** %@: should not be called for class %@"), ZW_METHOD_NAME, className());
}

void ZWStyledRect::insertSegments(const KMCurveSegment* segments, qint64 count, qint64 index)
{
    ZWLog(QStringLiteral("** %@: should not be called for class %@"), ZW_METHOD_NAME, className());
}

void ZWStyledRect::close()
{
    ZWLog(QStringLiteral("** %@: should not be called for class %@"), ZW_METHOD_NAME, className());
}

void ZWStyledRect::open()
{
    ZWLog(QStringLiteral("** %@: should not be called for class %@"), ZW_METHOD_NAME, className());
}

void ZWStyledRect::setRectSegments(const std::vector<KMCurveSegment>& segments, const KMCurveSegment& closing)
{
    // The segment count is changed only when it differs; the segments are then written in place,
    // followed by the closing one.
    setClosedFlag(true);
    const qint64 count = qint64(segments.size());
    if (numberOfSegments() != count)
        setNumberOfSegments(count);
    for (qint64 i = 0; i < count; ++i)
        setSegment(segments[size_t(i)], i);
    setClosingSegment(closing);
}

void ZWStyledRect::_createSegmentsForRect()
{
    const double x = m_rect.x, y = m_rect.y, w = m_rect.w, h = m_rect.h;
    const double r = m_rounding;
    // Square corners give three straight sides plus a straight closing side, running clockwise on
    // screen from the top-left corner.
    if (std::fabs(r) < kMinimumRounding) {
        setRectSegments({ZWCurveSegmentMake(SegmentStraight, {x, y}, {x + w, y}),
                         ZWCurveSegmentMake(SegmentStraight, {x + w, y}, {x + w, y + h}),
                         ZWCurveSegmentMake(SegmentStraight, {x + w, y + h}, {x, y + h})},
                        ZWCurveSegmentMake(SegmentStraight, {x, y + h}, {x, y}));
        return;
    }
    // The radius is capped at half the shorter side. For r 30 on a 40 × 100 rect, R is 20 and k ≈
    // 11.05; the top and bottom straight segments then have zero length.
    const double R = std::min({r, w / 2, h / 2});
    const double k = kCornerHandle * R;
    // Seven segments plus a curved closing corner, starting just right of the top-left corner and
    // running clockwise.
    setRectSegments(
        {
            ZWCurveSegmentMake(SegmentStraight, {x + R, y}, {x + w - R, y}),
            ZWCurveSegmentMake(SegmentBezier, {x + w - R, y}, {x + w, y + R}, {x + w - R + k, y}, {x + w, y + R - k}),
            ZWCurveSegmentMake(SegmentStraight, {x + w, y + R}, {x + w, y + h - R}),
            ZWCurveSegmentMake(SegmentBezier, {x + w, y + h - R}, {x + w - R, y + h}, {x + w, y + h - R + k},
                               {x + w - R + k, y + h}),
            ZWCurveSegmentMake(SegmentStraight, {x + w - R, y + h}, {x + R, y + h}),
            ZWCurveSegmentMake(SegmentBezier, {x + R, y + h}, {x, y + h - R}, {x + R - k, y + h}, {x, y + h - R + k}),
            ZWCurveSegmentMake(SegmentStraight, {x, y + h - R}, {x, y + R}),
        },
        ZWCurveSegmentMake(SegmentBezier, {x, y + R}, {x + R, y}, {x, y + R - k}, {x + R - k, y}));
}

void ZWStyledRect::getHandlePointsInArray(QPointF* points, qint64 length) const
{
    if (!points)
        return;
    // The handles are ordered top-left, top-right, bottom-right, bottom-left on a y-down screen,
    // and at most `length` of them are written.
    const QPointF corners[4] = {{m_rect.x, m_rect.y},
                                {m_rect.x + m_rect.w, m_rect.y},
                                {m_rect.x + m_rect.w, m_rect.y + m_rect.h},
                                {m_rect.x, m_rect.y + m_rect.h}};
    for (qint64 i = 0; i < std::min<qint64>(length, 4); ++i)
        points[i] = corners[i];
}

void ZWStyledRect::didDragHandles(const QList<qint64>& handleIndexes, const QPointF& offset,
                                  const QPointF* originalHandlePoints, qint64 count)
{
    if (handleIndexes.isEmpty())
        return;
    // Sorting and removing duplicates lets opposite corners be recognised by an index gap of 2.
    QList<qint64> indexes = handleIndexes;
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    const double x = m_rect.x, y = m_rect.y, w = m_rect.w, h = m_rect.h;
    // Three or more handles, or two opposite corners, move the whole rectangle by the offset
    // without resizing it.
    if (indexes.size() > 2 || (indexes.size() == 2 && indexes[1] - indexes[0] == 2)) {
        setKMRect(KMRect{x + offset.x(), y + offset.y(), w, h});
        return;
    }
    // Otherwise only the lowest index is used, so two adjacent corners drag like one.
    const qint64 handle = indexes.first();
    // originalHandlePoints must hold at least `count` points; an out-of-range handle leaves the
    // rectangle as it is.
    if (!originalHandlePoints || handle < 0 || handle >= count)
        return;
    const QPointF p = originalHandlePoints[handle] + offset;
    const double px = p.x(), py = p.y();
    // The dragged corner moves to p while the opposite corner stays put. On (0, 0, 10, 10),
    // dragging handle 2 by (5, -3) gives (0, 0, 15, 7). Dragging past the opposite corner gives a
    // negative size, which setKMRect flips.
    switch (handle) {
    case 0:
        setKMRect(KMRect{px, py, x + w - px, y + h - py});
        break;
    case 1:
        setKMRect(KMRect{x, py, px - x, y + h - py});
        break;
    case 2:
        setKMRect(KMRect{x, y, px - x, py - y});
        break;
    case 3:
        setKMRect(KMRect{px, y, x + w - px, py - y});
        break;
    default:
        break;
    }
}

void ZWStyledRect::transformUsingAffineTransform(const QTransform* transform)
{
    if (!transform)
        return;
    const QPointF origin = transform->map(QPointF(m_rect.x, m_rect.y));
    // The size goes through the linear part only.
    const double w = transform->m11() * m_rect.w + transform->m21() * m_rect.h;
    const double h = transform->m12() * m_rect.w + transform->m22() * m_rect.h;
    setKMRect(KMRect{origin.x(), origin.y(), w, h});
}

// Fills the four format strings, each taking F-formatted numbers for its %@. It moves to the first
// segment's start, adds a line or a curve for each segment by its type, then the closing segment,
// then `close`. It returns empty text when there are no segments.
QString ZWStyledRect::pathText(const QString& move, const QString& line, const QString& curve,
                               const QString& close) const
{
    if (numberOfSegments() == 0)
        return QString();
    const KMCurveSegment* segments = curveSegmentsArray();
    const QPointF start = ZWSegmentStart(segments[0]);
    QString text = ZWFormat(move, F(start.x()), F(start.y()));
    auto add = [&](const KMCurveSegment& s) {
        const QPointF e = ZWSegmentEnd(s);
        if (s.type == SegmentStraight) {
            text += ZWFormat(line, F(e.x()), F(e.y()));
        } else {
            const QPointF c1 = ZWSegmentControl1(s), c2 = ZWSegmentControl2(s);
            text += ZWFormat(curve, F(c1.x()), F(c1.y()), F(c2.x()), F(c2.y()), F(e.x()), F(e.y()));
        }
    };
    for (qint64 i = 0; i < numberOfSegments(); ++i)
        add(segments[i]);
    add(closingSegment());
    return text + close;
}

std::optional<QString> ZWStyledRect::writeCanvasJavaScriptCode() const
{
    if (std::fabs(m_rounding) >= kMinimumRounding) {
        // Rounded corners are drawn as they are rendered, segment by segment.
        return pathText(QStringLiteral("ctx.moveTo(%@, %@);\n"), QStringLiteral("ctx.lineTo(%@, %@);\n"),
                        QStringLiteral("ctx.bezierCurveTo(%@, %@, %@, %@, %@, %@);\n"),
                        QStringLiteral("ctx.closePath();\n"));
    }
    // Square corners reduce to a single rect call built from the rectangle itself.
    return ZWFormat(QStringLiteral("ctx.rect(%@, %@, %@, %@);\n"), F(m_rect.x), F(m_rect.y), F(m_rect.w), F(m_rect.h));
}

std::optional<QString> ZWStyledRect::writeIOSQuartzCode() const
{
    if (std::fabs(m_rounding) >= kMinimumRounding) {
        return pathText(QStringLiteral("CGContextMoveToPoint(ctx, %@, %@);\n"),
                        QStringLiteral("CGContextAddLineToPoint(ctx, %@, %@);\n"),
                        QStringLiteral("CGContextAddCurveToPoint(ctx, %@, %@, %@, %@, %@, %@);\n"),
                        QStringLiteral("CGContextClosePath(ctx);\n"));
    }
    return ZWFormat(QStringLiteral("CGContextAddRect(ctx, CGRectMake(%@, %@, %@, %@));\n"), F(m_rect.x), F(m_rect.y),
                    F(m_rect.w), F(m_rect.h));
}

QVariantMap ZWStyledRect::plistRepresentation() const
{
    QVariantMap plist = ZWStyledShape::plistRepresentation();
    plist.insert(kPlistFormTemplate, formTemplate());
    // The rectangle is stored as a nested map of x, y, width and height. The radius goes through
    // cornerRadius(), so an oval stores 0.
    plist.insert(kPlistRect, QVariantMap{{QStringLiteral("x"), m_rect.x},
                                         {QStringLiteral("y"), m_rect.y},
                                         {QStringLiteral("width"), m_rect.w},
                                         {QStringLiteral("height"), m_rect.h}});
    plist.insert(kPlistRounding, cornerRadius());
    return plist;
}

bool ZWStyledRect::initWithPlistDictionary(const QVariantMap& plist)
{
    // The flag lets initWithSegmentCount accept the base class's segments during this call only.
    m_readingSegments = true;
    const bool ok = ZWStyledShape::initWithPlistDictionary(plist);
    m_readingSegments = false;
    if (!ok)
        return false;
    // A missing or non-finite rounding becomes 0.
    m_rounding = finiteOrZero(plist.value(kPlistRounding).toDouble());
    QVariant rect = plist.value(kPlistRect);
    if (rect.typeId() == QMetaType::QString) {
        // Older documents kept the rectangle as JSON text (sometimes with single quotes).
        QString text = rect.toString();
        // The JSON text is tried as it is, then again with every single quote turned into a double
        // quote.
        auto parsed = dictionaryFromJSON(text);
        if (!parsed)
            parsed = dictionaryFromJSON(text.replace(QLatin1Char('\''), QLatin1Char('"')));
        rect = parsed ? QVariant(*parsed) : QVariant();
    }
    const QVariantMap r = rect.toMap();
    // Without a map holding "x", the rectangle keeps its previous value; a missing y, width or
    // height reads as 0.
    if (rect.typeId() == QMetaType::QVariantMap && r.contains(QStringLiteral("x"))) {
        m_rect = normalized(KMRect{r.value(QStringLiteral("x")).toDouble(), r.value(QStringLiteral("y")).toDouble(),
                                   r.value(QStringLiteral("width")).toDouble(),
                                   r.value(QStringLiteral("height")).toDouble()});
    }
    // The segments read by the base class are replaced by those built from the rectangle and
    // radius.
    _createSegmentsForRect();
    return true;
}

ZWObjectPtr ZWStyledRect::copyObject() const
{
    // Creating through the class info gives a copy of the same subclass, such as an oval; a plain
    // rectangle is the fallback.
    auto copy = std::dynamic_pointer_cast<ZWStyledRect>(classInfo().create());
    if (!copy)
        copy = std::make_shared<ZWStyledRect>();
    copy->setKMRect(m_rect);
    // Each setter rebuilds the segments; on an oval, setCornerRadius does nothing.
    copy->setCornerRadius(m_rounding);
    _copyAllStylesTo(*copy);
    return copy;
}

bool ZWStyledRect::isEqual(const ZWObject& other) const
{
    if (!ZWStyledShape::isEqual(other))
        return false;
    // The comparison is exact on floats. It uses cornerRadius(), so a subclass that reports 0
    // compares by that and not by any stored rounding.
    const auto& o = static_cast<const ZWStyledRect&>(other);
    return o.m_rect.x == m_rect.x && o.m_rect.y == m_rect.y && o.m_rect.w == m_rect.w && o.m_rect.h == m_rect.h &&
           o.cornerRadius() == cornerRadius();
}

void ZWStyledRect::encodeWithCoder(ZWCoder& coder) const
{
    ZWStyledShape::encodeWithCoder(coder);
    coder.encodeString(formTemplate(), kTemplateKey);
    coder.encodeRect(QRectF(m_rect.x, m_rect.y, m_rect.w, m_rect.h), kRectKey);
    // The radius is written through cornerRadius(), so an oval encodes 0.
    coder.encodeDouble(cornerRadius(), kRadiusKey);
}

bool ZWStyledRect::initWithCoder(ZWCoder& coder)
{
    if (!ZWStyledShape::initWithCoder(coder))
        return false;
    // The rectangle and radius are read with an empty rectangle and 0 as fallbacks; the rectangle
    // is taken as decoded, without being normalized.
    const QRectF r = ZWDecodeFiniteRect(coder, kRectKey, {});
    m_rect = KMRect{r.x(), r.y(), r.width(), r.height()};
    m_rounding = ZWDecodeFiniteDouble(coder, kRadiusKey, 0.0);
    _createSegmentsForRect();
    return true;
}
