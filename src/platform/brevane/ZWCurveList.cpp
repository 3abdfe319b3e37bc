/*
 * Keeps an ordered list of curve segments, each with a type, a start, an end, two control points
 * and a fourth point, plus a closed flag and a separate closing segment that runs from the last
 * end back to the first start. Editing methods check indices through checkIndex and go through
 * insertSegments and setNumberOfSegments, and several of them check the count afterwards in case
 * an insertion did not happen. Segments whose start equals the previous end count as continuous;
 * that test drives automatic control points, splitting at breaks and vertex sampling. The list is
 * serialised three ways: a property-list map, script text, and fixed-size little-endian binary
 * records written through ZWCoder.
 */
#include "ZWCurveList.h"

#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

ZW_DEFINE_CLASS(ZWCurveList, ZWObject)

namespace {
// Keys for binary archiving through ZWCoder.
const QString kCountKey = QStringLiteral("ZWCurveList::numberOfSegments");
const QString kSegmentsKey = QStringLiteral("ZWCurveList::segments");
const QString kClosedKey = QStringLiteral("ZWCurveList::isClosed");
const QString kClosingKey = QStringLiteral("ZWCurveList::closingSegment");

// Keys for the property-list dictionary; each segment is a nested map that uses the point keys
// below.
const QString kPlistSegments = QStringLiteral("segments");
const QString kPlistCount = QStringLiteral("numberOfSegments");
const QString kPlistClosed = QStringLiteral("isClosed");
const QString kPlistClosing = QStringLiteral("closingSegment");
const QString kPlistType = QStringLiteral("type");
const QString kPlistStart = QStringLiteral("start");
const QString kPlistControl1 = QStringLiteral("controlPoint1");
const QString kPlistControl2 = QStringLiteral("controlPoint2");
const QString kPlistPoint4 = QStringLiteral("point4");
const QString kPlistEnd = QStringLiteral("end");

// Archived segment record: the type and ten doubles, little-endian.
constexpr qsizetype kRecordSize = 8 + 10 * 8;

// Every continuity test in this file goes through this one comparison.
bool same(const QPointF& a, const QPointF& b)
{
    return ZWSamePoint(a, b);
}

// t = 0 gives a and t = 1 gives b; for (0,0) to (10,4) at t = 0.25 it gives (2.5,1).
QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

// The bits are moved with memcpy and stored little-endian, so archives hold the same bytes on any
// host.
void appendDouble(QByteArray& out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = qToLittleEndian(bits);
    out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// Reads eight bytes at p, which need not be aligned; the caller guarantees they are there.
double readDouble(const char* p)
{
    quint64 bits;
    std::memcpy(&bits, p, sizeof bits);
    bits = qFromLittleEndian(bits);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Eight bytes of type followed by x then y of each point; with five points that is 88 bytes, which
// is kRecordSize.
void appendRecord(QByteArray& out, const KMCurveSegment& s)
{
    const quint64 type = qToLittleEndian(quint64(s.type));
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    for (const KMPoint& p : s.pts) { // end, control 1, control 2, fourth, start
        appendDouble(out, p.x);
        appendDouble(out, p.y);
    }
}

// Reads exactly kRecordSize bytes starting at p, in the order appendRecord writes them.
KMCurveSegment readRecord(const char* p)
{
    KMCurveSegment s{};
    quint64 type;
    std::memcpy(&type, p, sizeof type);
    s.type = qFromLittleEndian(type);
    p += 8;
    for (KMPoint& q : s.pts) {
        q.x = readDouble(p);
        q.y = readDouble(p + 8);
        p += 16;
    }
    return s;
}


QVariantMap plistSegment(const KMCurveSegment& s)
{
    return QVariantMap{{kPlistType, QVariant::fromValue<qulonglong>(s.type)},
                       {kPlistStart, ZWPropertyListFromPoint(ZWSegmentStart(s))},
                       {kPlistControl1, ZWPropertyListFromPoint(ZWSegmentControl1(s))},
                       {kPlistControl2, ZWPropertyListFromPoint(ZWSegmentControl2(s))},
                       {kPlistPoint4, ZWPropertyListFromPoint(ZWSegmentFourth(s))},
                       {kPlistEnd, ZWPropertyListFromPoint(ZWSegmentEnd(s))}};
}

// A missing type key reads as 0; each point is read through ZWPointFromPropertyList from whatever
// its key holds.
KMCurveSegment segmentFromPlist(const QVariantMap& m)
{
    KMCurveSegment s{};
    s.type = m.value(kPlistType).toULongLong();
    ZWSetSegmentStart(s, ZWPointFromPropertyList(m.value(kPlistStart)));
    ZWSetSegmentControl1(s, ZWPointFromPropertyList(m.value(kPlistControl1)));
    ZWSetSegmentControl2(s, ZWPointFromPropertyList(m.value(kPlistControl2)));
    ZWSetSegmentFourth(s, ZWPointFromPropertyList(m.value(kPlistPoint4)));
    ZWSetSegmentEnd(s, ZWPointFromPropertyList(m.value(kPlistEnd)));
    return s;
}

// Non-finite values are written as the script names NaN, Infinity and -Infinity; finite ones go to
// ZWDescriptionOfDouble.
QString scriptNumber(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return ZWDescriptionOfDouble(v);
}

QString scriptPoint(const QPointF& p)
{
    return QStringLiteral("[%1, %2]").arg(scriptNumber(p.x()), scriptNumber(p.y()));
}

// The fourth point is not written; `extra` is inserted verbatim after a comma, just before the
// closing brace.
QString scriptSegment(const KMCurveSegment& s, const QString& extra)
{
    QString text = QStringLiteral("{'type': %1, 'start': %2, 'cp1': %3, 'cp2': %4, 'end': %5")
                       .arg(QString::number(s.type), scriptPoint(ZWSegmentStart(s)), scriptPoint(ZWSegmentControl1(s)),
                            scriptPoint(ZWSegmentControl2(s)), scriptPoint(ZWSegmentEnd(s)));
    if (!extra.isEmpty())
        text += QStringLiteral(", ") + extra;
    return text + QLatin1Char('}');
}
} // namespace

// Accepts the half-open range [0, limit); insertions pass the count plus one so that the append
// position is allowed. The log shows the segment count, not the limit.
bool ZWCurveList::checkIndex(qint64 index, qint64 limit, const QString& method) const
{
    if (index >= 0 && index < limit)
        return true;
    ZWLog(QStringLiteral("** %@: index out of bounds (%ld, %ld)"), method, index, numberOfSegments());
    return false;
}

// A negative count, or a positive count with no array, is logged and leaves the list as it was.
void ZWCurveList::initWithSegmentCount(qint64 count, const KMCurveSegment* segments)
{
    if (count < 0 || (count > 0 && !segments)) {
        ZWLog(QStringLiteral("** %@: no segments to take (%ld)"), ZW_METHOD_NAME, count);
        return;
    }
    setNumberOfSegments(count);
    // The loop also stops at numberOfSegments(), so it never writes past the storage if the resize
    // left fewer entries.
    for (qint64 i = 0; i < count && i < numberOfSegments(); ++i)
        m_segments[i] = segments[i];
}

void ZWCurveList::setNumberOfSegments(qint64 count)
{
    if (count < 0) {
        ZWLog(QStringLiteral("** %@: invalid segment count %ld"), ZW_METHOD_NAME, count);
        return;
    }
    // Growing appends value-initialised segments, with zero type and zero points; shrinking drops
    // segments from the end.
    m_segments.resize(static_cast<size_t>(count));
}

// An out-of-range index is logged and gives a value-initialised segment.
KMCurveSegment ZWCurveList::segmentAtIndex(qint64 index) const
{
    if (!checkIndex(index, numberOfSegments(), ZW_METHOD_NAME))
        return KMCurveSegment();
    return m_segments[index];
}

void ZWCurveList::setSegment(const KMCurveSegment& segment, qint64 index)
{
    if (checkIndex(index, numberOfSegments(), ZW_METHOD_NAME))
        m_segments[index] = segment;
}

// An empty list gives a value-initialised segment, without logging.
KMCurveSegment ZWCurveList::lastSegment() const
{
    return m_segments.empty() ? KMCurveSegment() : m_segments.back();
}

// A null array or a count of zero or less is a silent no-op; an index equal to the count appends.
void ZWCurveList::insertSegments(const KMCurveSegment* segments, qint64 count, qint64 index)
{
    if (count <= 0 || !segments)
        return;
    if (!checkIndex(index, numberOfSegments() + 1, ZW_METHOD_NAME))
        return;
    m_segments.insert(m_segments.begin() + index, segments, segments + count);
}

void ZWCurveList::deleteSegmentAtIndex(qint64 index)
{
    if (checkIndex(index, numberOfSegments(), ZW_METHOD_NAME))
        m_segments.erase(m_segments.begin() + index);
}

// Closing updates only the closing segment's endpoints; its type and control points stay as they
// were.
void ZWCurveList::close()
{
    m_closed = true;
    refreshClosingSegment();
}

// The closing segment stays stored, so closing again brings back its type and control points.
void ZWCurveList::open()
{
    m_closed = false;
}

// Const because callers read through it; only the two endpoints are rewritten. With (0,0)→(5,0)
// then (5,0)→(5,5), the closing segment runs from (5,5) to (0,0). An empty list leaves it
// untouched.
void ZWCurveList::refreshClosingSegment() const
{
    if (m_segments.empty())
        return;
    ZWSetSegmentStart(m_closingSegment, ZWSegmentEnd(m_segments.back()));
    ZWSetSegmentEnd(m_closingSegment, ZWSegmentStart(m_segments.front()));
}

// The endpoints are refreshed even while the list is open.
KMCurveSegment ZWCurveList::closingSegment() const
{
    refreshClosingSegment();
    return m_closingSegment;
}

// On a non-empty list the given endpoints are replaced at once; only the type and control points
// are kept.
void ZWCurveList::setClosingSegment(const KMCurveSegment& segment)
{
    m_closingSegment = segment;
    refreshClosingSegment();
}

void ZWCurveList::appendLinearSegmentToPoint(const QPointF& point)
{
    appendCurveSegmentToPoint(point, SegmentStraight, QPointF(), QPointF());
}

// Leaves the fourth point zero and appends through insertSegments at the end position.
void ZWCurveList::appendCurveSegmentToPoint(const QPointF& point, quint64 type, const QPointF& controlPoint1,
                                            const QPointF& controlPoint2)
{
    KMCurveSegment s{};
    s.type = type;
    // The first segment of an empty list starts and ends at `point`; later ones start at the
    // previous end, which keeps the list continuous.
    ZWSetSegmentStart(s, m_segments.empty() ? point : ZWSegmentEnd(m_segments.back()));
    ZWSetSegmentEnd(s, point);
    ZWSetSegmentControl1(s, controlPoint1);
    ZWSetSegmentControl2(s, controlPoint2);
    insertSegments(&s, 1, numberOfSegments());
}

// Moves the neighbours' endpoints, not their control points, to meet the new segment. For example,
// inserting (2,0)→(3,0) at index 1 between (0,0)→(1,0) and (1,0)→(4,0) makes the first end at
// (2,0) and the other start at (3,0).
void ZWCurveList::insertContinuousSegment(const KMCurveSegment& segment, qint64 index)
{
    if (!checkIndex(index, numberOfSegments() + 1, ZW_METHOD_NAME))
        return;
    insertSegments(&segment, 1, index);
    if (numberOfSegments() <= index)
        return; // a subclass refused the insertion
    if (index > 0)
        ZWSetSegmentEnd(m_segments[index - 1], ZWSegmentStart(segment));
    if (index + 1 < numberOfSegments())
        ZWSetSegmentStart(m_segments[index + 1], ZWSegmentEnd(segment));
}

// Splits one segment in two at parameter t, keeping the type and fourth point in both halves.
void ZWCurveList::subdivideSegmentAtIndex(qint64 index, double splitPosition)
{
    if (!checkIndex(index, numberOfSegments(), ZW_METHOD_NAME))
        return;
    // NaN or infinite positions split in the middle, and others are clamped, so 1.7 splits at the
    // end.
    const double t = std::isfinite(splitPosition) ? std::clamp(splitPosition, 0.0, 1.0) : 0.5;
    const KMCurveSegment s = m_segments[index];
    KMCurveSegment first = s, second = s;
    // Only the straight type is split on the chord; every other type is treated as a cubic Bézier.
    if (s.type == SegmentStraight) {
        const QPointF p = lerp(ZWSegmentStart(s), ZWSegmentEnd(s), t);
        ZWSetSegmentEnd(first, p);
        ZWSetSegmentStart(second, p);
    } else {
        // De Casteljau steps: with start (0,0), control points (0,1) and (1,1), end (1,0) and t =
        // 0.5, these give (0,.5), (.5,1), (1,.5), then (.25,.75), (.75,.75), and the split point
        // (.5,.75).
        const QPointF p01 = lerp(ZWSegmentStart(s), ZWSegmentControl1(s), t);
        const QPointF p12 = lerp(ZWSegmentControl1(s), ZWSegmentControl2(s), t);
        const QPointF p23 = lerp(ZWSegmentControl2(s), ZWSegmentEnd(s), t);
        const QPointF p012 = lerp(p01, p12, t);
        const QPointF p123 = lerp(p12, p23, t);
        const QPointF p = lerp(p012, p123, t);
        ZWSetSegmentControl1(first, p01);
        ZWSetSegmentControl2(first, p012);
        ZWSetSegmentEnd(first, p);
        ZWSetSegmentStart(second, p);
        ZWSetSegmentControl1(second, p123);
        ZWSetSegmentControl2(second, p23);
    }
    // The second half is inserted first, and the original is overwritten only if that insertion
    // took, so a refused insertion leaves the segment whole.
    insertSegments(&second, 1, index + 1);
    if (numberOfSegments() > index + 1)
        m_segments[index] = first;
}

// Computes Catmull–Rom-like handles: each end's tangent is half the chord between its two
// neighbours, and each handle sits a third of the tangent away from its point. Index n means the
// closing segment, which needs at least one segment in the list.
void ZWCurveList::automaticControlPoints(qint64 index, QPointF* controlPoint1, QPointF* controlPoint2) const
{
    const qint64 n = numberOfSegments();
    const bool hasClosing = isClosed() && n > 1;
    // Indices below n read the list, and index n reads the refreshed closing segment.
    KMCurveSegment s = index < n ? m_segments[index] : closingSegment();
    const QPointF a = ZWSegmentStart(s), b = ZWSegmentEnd(s);

    // The neighbour before the start and after the end, following the list (and the closing segment).
    bool hasPrev = false, hasNext = false;
    QPointF prev, next;
    // For the closing segment, the neighbours are the start of the last segment and the end of the
    // first segment.
    if (index == n) {
        hasPrev = hasNext = true;
        prev = ZWSegmentStart(m_segments[n - 1]);
        next = ZWSegmentEnd(m_segments[0]);
    } else {
        if (index > 0 && same(ZWSegmentEnd(m_segments[index - 1]), a)) {
            hasPrev = true;
            prev = ZWSegmentStart(m_segments[index - 1]);
        } else if (index == 0 && hasClosing) {
            const QPointF last = ZWSegmentEnd(m_segments[n - 1]);
            hasPrev = true;
            prev = same(last, a) ? ZWSegmentStart(m_segments[n - 1]) : last;
        }
        if (index + 1 < n && same(ZWSegmentStart(m_segments[index + 1]), b)) {
            hasNext = true;
            next = ZWSegmentEnd(m_segments[index + 1]);
        } else if (index == n - 1 && hasClosing) {
            const QPointF first = ZWSegmentStart(m_segments[0]);
            hasNext = true;
            next = same(first, b) ? ZWSegmentEnd(m_segments[0]) : first;
        }
    }
    // Without a neighbour the tangent is the chord, which puts the handle a third of the way along
    // it. With prev (-1,0), a (0,0), b (1,0) and no next, the handles are (1/3,0) and (2/3,0).
    const QPointF tangentA = hasPrev ? (b - prev) / 2.0 : (b - a);
    const QPointF tangentB = hasNext ? (next - a) / 2.0 : (b - a);
    *controlPoint1 = a + tangentA / 3.0;
    *controlPoint2 = b - tangentB / 3.0;
}

void ZWCurveList::setAutomaticControlPointsForCardinalSegments()
{
    const qint64 n = numberOfSegments();
    // Compute every handle from the unchanged points first, then store.
    std::vector<std::pair<QPointF, QPointF>> handles(n);
    for (qint64 i = 0; i < n; ++i) {
        if (isAutomaticSegmentType(m_segments[i].type))
            automaticControlPoints(i, &handles[i].first, &handles[i].second);
    }
    for (qint64 i = 0; i < n; ++i) {
        if (isAutomaticSegmentType(m_segments[i].type)) {
            ZWSetSegmentControl1(m_segments[i], handles[i].first);
            ZWSetSegmentControl2(m_segments[i], handles[i].second);
        }
    }
    // The closing segment gets handles only when it is closed over two or more segments and its
    // own type is automatic; its endpoints are refreshed first so the handles match the list.
    if (isClosed() && n > 1 && isAutomaticSegmentType(m_closingSegment.type)) {
        refreshClosingSegment();
        QPointF control1, control2;
        automaticControlPoints(n, &control1, &control2);
        ZWSetSegmentControl1(m_closingSegment, control1);
        ZWSetSegmentControl2(m_closingSegment, control2);
    }
}

// This implementation always builds a plain ZWCurveList through the WithoutSegments constructor;
// curveListsForContinuityBreaks compares its dynamic type with the receiver's.
ZWCurveListPtr ZWCurveList::_copyWithoutSegments() const
{
    return std::shared_ptr<ZWCurveList>(new ZWCurveList(*this, WithoutSegments{}));
}

// Ranges that fall outside the source are ignored without logging; segments are appended through
// insertSegments.
void ZWCurveList::_appendSegmentRange(const ZWCurveList& source, qint64 first, qint64 count)
{
    if (first < 0 || count <= 0 || first + count > source.numberOfSegments())
        return;
    insertSegments(source.m_segments.data() + first, count, numberOfSegments());
}

// Splits the list at every break in continuity. For (0,0)→(1,0), (1,0)→(2,0), (5,5)→(6,6), the
// starts are {0, 2, 3} and the pieces are segments [0,2) and [2,3). An empty list gives no pieces.
QList<ZWCurveListPtr> ZWCurveList::curveListsForContinuityBreaks() const
{
    QList<ZWCurveListPtr> pieces;
    const qint64 n = numberOfSegments();
    if (n == 0)
        return pieces;
    QList<qint64> starts{0};
    for (qint64 i = 1; i < n; ++i) {
        if (!same(ZWSegmentStart(m_segments[i]), ZWSegmentEnd(m_segments[i - 1])))
            starts.append(i);
    }
    starts.append(n);
    // Falls back to the copy constructor when copyObject gives nothing that is a ZWCurveList.
    auto wholeCopy = [this] {
        auto copy = std::dynamic_pointer_cast<ZWCurveList>(copyObject());
        return copy ? copy : std::make_shared<ZWCurveList>(*this);
    };
    // Only the sentinels 0 and n mean there are no breaks, so a single whole copy is returned.
    if (starts.size() == 2) {
        pieces.append(wholeCopy());
        return pieces;
    }
    // Pieces start empty and take only their own segments; a class without an empty copy of its own
    // gets each piece cut from a whole copy.
    const ZWCurveListPtr probe = _copyWithoutSegments();
    // The empty-copy path is taken only when the probe has exactly the receiver's dynamic type;
    // the probe is then reused as the first piece.
    const bool fromEmpty = probe && typeid(*probe) == typeid(*this);
    for (qint64 k = 0; k + 1 < starts.size(); ++k) {
        if (fromEmpty) {
            ZWCurveListPtr piece = k == 0 ? probe : _copyWithoutSegments();
            piece->_appendSegmentRange(*this, starts[k], starts[k + 1] - starts[k]);
            pieces.append(piece);
            continue;
        }
        ZWCurveListPtr piece = wholeCopy();
        // Cut the tail first, then the head, so that subclasses drop the matching vertex records.
        piece->setNumberOfSegments(starts[k + 1]);
        // After truncating to starts[k+1] segments, deleting the front starts[k] times leaves
        // [starts[k], starts[k+1]); for piece [2,3) of three segments that is truncating to 3 and
        // then two deletions.
        for (qint64 i = 0; i < starts[k]; ++i)
            piece->deleteSegmentAtIndex(0);
        pieces.append(piece);
    }
    return pieces;
}

// u runs from 0 at the start to 1 at the end; sampleVertices uses the values k/(samples−1).
QPointF ZWCurveList::pointOnSegment(const KMCurveSegment& s, double u)
{
    const KMPoint p = KMCalcCurvePointAtU(&s, u);
    return QPointF(p.x, p.y);
}

bool ZWCurveList::getXYZWVertices(double* vertices, qint64 arraySize, qint64 maxSamplesPerSegment,
                                  qint64* outVertexCount) const
{
    return sampleVertices(vertices, arraySize, maxSamplesPerSegment, outVertexCount, nullptr);
}

// arraySize counts vertices of four doubles each, so `vertices` must hold 4 × arraySize doubles.
// Null arguments or a size below 1 return false and leave the count untouched.
bool ZWCurveList::sampleVertices(double* vertices, qint64 arraySize, qint64 maxSamplesPerSegment,
                                 qint64* outVertexCount, const SegmentSampled& sampled) const
{
    if (!vertices || arraySize < 1 || !outVertexCount)
        return false;
    // More samples than the array holds cannot fit anyway; the bound keeps the counts from overflowing.
    const qint64 samples = std::clamp<qint64>(maxSamplesPerSegment, 2, std::max<qint64>(arraySize, 2) + 2);
    // maxSamplesPerSegment is clamped to between 2 and arraySize + 2; two means just the
    // endpoints.
    const qint64 n = numberOfSegments();
    const bool withClosing = isClosed() && n > 1;
    if (withClosing)
        refreshClosingSegment();

    qint64 written = 0;
    auto put = [&](const QPointF& p) {
        double* v = vertices + 4 * written++;
        v[0] = p.x();
        v[1] = p.y();
        v[2] = 0;
        v[3] = 1;
    };
    bool havePrevious = false;
    QPointF previousEnd;
    // The closing segment, when present, is sampled last with index n.
    for (qint64 i = 0; i < n + (withClosing ? 1 : 0); ++i) {
        const KMCurveSegment& s = i < n ? m_segments[i] : m_closingSegment;
        // A start that meets the previous end reuses that vertex: two connected straight segments
        // give 3 vertices, not 4.
        const bool shared = havePrevious && same(ZWSegmentStart(s), previousEnd);
        const bool curve = s.type != SegmentStraight;
        // Straight segments always take two vertices. A curve with samples = 5 writes its start, u
        // = 0.25, 0.5, 0.75 and its end.
        const qint64 count = (curve ? samples : 2) - (shared ? 1 : 0);
        // The check comes before any write, so on overflow the array and the count returned hold
        // only whole segments.
        if (written + count > arraySize) {
            *outVertexCount = written;
            return false;
        }
        const qint64 first = written;
        if (!shared)
            put(ZWSegmentStart(s));
        if (curve) {
            for (qint64 k = 1; k < samples - 1; ++k)
                put(pointOnSegment(s, double(k) / double(samples - 1)));
        }
        put(ZWSegmentEnd(s));
        // The callback gets the segment index, the first vertex that segment wrote (after any
        // shared vertex) and how many it wrote.
        if (sampled)
            sampled(i, first, count);
        havePrevious = true;
        previousEnd = ZWSegmentEnd(s);
    }
    *outVertexCount = written;
    return true;
}

// The count is stored alongside the array, and the closing segment is written even when the list
// is open.
QVariantMap ZWCurveList::plistRepresentation() const
{
    QVariantList segments;
    for (const KMCurveSegment& s : m_segments)
        segments.append(plistSegment(s));
    QVariantMap plist{{kPlistSegments, segments},
                      {kPlistCount, numberOfSegments()},
                      {kPlistClosed, isClosed()}};
    plist.insert(kPlistClosing, plistSegment(closingSegment()));
    return plist;
}

bool ZWCurveList::initWithPlistDictionary(const QVariantMap& plist)
{
    std::vector<KMCurveSegment> segments;
    const QVariantList list = plist.value(kPlistSegments).toList();
    segments.reserve(list.size());
    // Entries that are not maps are skipped, and the stored count is ignored; the array alone
    // decides the segments.
    for (const QVariant& entry : list) {
        if (entry.typeId() == QMetaType::QVariantMap)
            segments.push_back(segmentFromPlist(entry.toMap()));
    }
    initWithSegmentCount(static_cast<qint64>(segments.size()), segments.data());
    if (plist.value(kPlistClosing).typeId() == QMetaType::QVariantMap)
        m_closingSegment = segmentFromPlist(plist.value(kPlistClosing).toMap());
    setClosedFlag(plist.value(kPlistClosed).toBool());
    // Re-derives the closing endpoints from the segments, overriding those read from the
    // dictionary when the list is not empty.
    refreshClosingSegment();
    return true;
}

// Keys are written in single quotes; each segment can carry extra text from
// _additionalJSONPropertiesForSegmentAtIndex.
QString ZWCurveList::jsonRepresentation() const
{
    QStringList segments;
    for (qint64 i = 0; i < numberOfSegments(); ++i)
        segments.append(scriptSegment(m_segments[i], _additionalJSONPropertiesForSegmentAtIndex(i)));
    QString text = QStringLiteral("{'closed': %1, 'segments': [%2]")
                       .arg(isClosed() ? QStringLiteral("true") : QStringLiteral("false"),
                            segments.join(QStringLiteral(", ")));
    // The closing segment is written only when the list is closed and has segments.
    if (isClosed() && numberOfSegments() > 0)
        text += QStringLiteral(", 'closingSegment': ") + scriptSegment(closingSegment(), QString());
    return text + QLatin1Char('}');
}

QString ZWCurveList::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p, %ld segments%@>"), className(), static_cast<const void*>(this),
                    numberOfSegments(), isClosed() ? QStringLiteral(", closed") : QString());
}

// Lists of different class names are never equal, even when their segments match; coordinates are
// compared exactly.
bool ZWCurveList::isEqual(const ZWObject& other) const
{
    const auto* o = dynamic_cast<const ZWCurveList*>(&other);
    if (!o || o->className() != className() || o->isClosed() != isClosed() || o->m_segments.size() != m_segments.size())
        return false;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (!ZWCurveSegmentsEqual(o->m_segments[i], m_segments[i]))
            return false;
    }
    // The closing segment counts only when closed; both sides are refreshed through
    // closingSegment() first.
    return !isClosed() || ZWCurveSegmentsEqual(o->closingSegment(), closingSegment());
}

// All segments go into one blob of count × 88 bytes next to the count, and the closing segment is
// always written as one record.
void ZWCurveList::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    QByteArray data;
    data.reserve(kRecordSize * numberOfSegments());
    for (const KMCurveSegment& s : m_segments)
        appendRecord(data, s);
    coder.encodeInt64(numberOfSegments(), kCountKey);
    coder.encodeData(data, kSegmentsKey);
    coder.encodeBool(m_closed, kClosedKey);
    QByteArray closing;
    appendRecord(closing, closingSegment());
    coder.encodeData(closing, kClosingKey);
}

bool ZWCurveList::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    const qint64 count = coder.decodeInt64(kCountKey);
    const QByteArray data = coder.decodeData(kSegmentsKey);
    // The division test comes before the product, so a huge count is rejected before count ×
    // kRecordSize could overflow; two segments need exactly 176 bytes.
    if (count < 0 || count > data.size() / kRecordSize || data.size() != count * kRecordSize) {
        coder.failWithError(ZWError(kZWFoundationErrorDomain, 4,
                                    ZWFormat(QStringLiteral("damaged curve data: %ld segments in %ld bytes"), count,
                                             static_cast<qint64>(data.size()))));
        return false;
    }
    setNumberOfSegments(count);
    for (qint64 i = 0; i < count && i < numberOfSegments(); ++i)
        m_segments[i] = readRecord(data.constData() + i * kRecordSize);
    const QByteArray closing = coder.decodeData(kClosingKey);
    // A closing record of any other size leaves the current closing segment as it is.
    if (closing.size() == kRecordSize)
        m_closingSegment = readRecord(closing.constData());
    setClosedFlag(coder.decodeBool(kClosedKey));
    refreshClosingSegment();
    return true;
}

// The fourth point is left zero.
KMCurveSegment ZWCurveSegmentMake(quint64 type, const QPointF& start, const QPointF& end, const QPointF& control1,
                                  const QPointF& control2)
{
    KMCurveSegment s{};
    s.type = type;
    ZWSetSegmentStart(s, start);
    ZWSetSegmentEnd(s, end);
    ZWSetSegmentControl1(s, control1);
    ZWSetSegmentControl2(s, control2);
    return s;
}

// An exact comparison of type and all five points: NaN coordinates never match, and -0 equals 0.
bool ZWCurveSegmentsEqual(const KMCurveSegment& a, const KMCurveSegment& b)
{
    if (a.type != b.type)
        return false;
    for (int i = 0; i < 5; ++i) {
        if (a.pts[i].x != b.pts[i].x || a.pts[i].y != b.pts[i].y)
            return false;
    }
    return true;
}

// The points are mapped before the path is built, so the transform does not scale the pen width.
void ZWNSStrokeCurveSegmentWithTransform(QPainter& painter, const KMCurveSegment& segment, const QTransform& transform)
{
    QPainterPath path(transform.map(ZWSegmentStart(segment)));
    if (segment.type == ZWCurveList::SegmentStraight)
        path.lineTo(transform.map(ZWSegmentEnd(segment)));
    else
        path.cubicTo(transform.map(ZWSegmentControl1(segment)), transform.map(ZWSegmentControl2(segment)),
                     transform.map(ZWSegmentEnd(segment)));
    painter.save();
    // The pen is rebuilt from just the colour and width, so other pen settings give way to Qt's
    // QPen defaults; without a brush the path is outlined, not filled.
    painter.setPen(QPen(painter.pen().color(), painter.pen().widthF()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
