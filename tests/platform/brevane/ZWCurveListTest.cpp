/*
 * Tests ZWCurveList: sampling into XYZW vertices, which primitive edit each higher-level operation
 * goes through, subdivision, automatic control points, splitting at continuity breaks, plist, copy
 * and script forms, out-of-range indexes, and stroking. seg and list build lists straight from
 * segment arrays. CountingList overrides the count, insert and delete operations to record each
 * call before forwarding it to the base class, so tests can see which operations an edit uses
 * without changing its result. sample calls getXYZWVertices and turns the written vertices back
 * into points.
 */
#include "ZWBrevaneRegisterTypes.h"
#include "ZWCurveList.h"
#include "ZWFcurve.h"
#include "ZWLog.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>
#include <cmath>

namespace {

KMCurveSegment seg(quint64 type, QPointF start, QPointF end, QPointF c1 = {}, QPointF c2 = {})
{
    // Control points default to (0, 0) when the caller gives none.
    return ZWCurveSegmentMake(type, start, end, c1, c2);
}

std::shared_ptr<ZWCurveList> list(const QList<KMCurveSegment>& segments, bool closed = false)
{
    auto l = std::make_shared<ZWCurveList>();
    // Segments are copied in as they are, with no joining; close is applied afterwards only when
    // asked.
    l->initWithSegmentCount(segments.size(), segments.constData());
    if (closed)
        l->close();
    return l;
}

// Counts the calls that change the number of segments and adds a per-segment text to the script form.
class CountingList : public ZWCurveList {
    ZW_OBJECT(CountingList, ZWCurveList)
public:
    void setNumberOfSegments(qint64 count) override
    {
        calls.append(QStringLiteral("count %1").arg(count));
        // Each override records the call first and then forwards it, so the list behaves exactly
        // like a plain ZWCurveList.
        ZWCurveList::setNumberOfSegments(count);
    }
    void insertSegments(const KMCurveSegment* s, qint64 count, qint64 index) override
    {
        calls.append(QStringLiteral("insert %1 at %2").arg(count).arg(index));
        ZWCurveList::insertSegments(s, count, index);
    }
    void deleteSegmentAtIndex(qint64 index) override
    {
        calls.append(QStringLiteral("delete %1").arg(index));
        ZWCurveList::deleteSegmentAtIndex(index);
    }
    // Copying keeps the subclass, which lets the split test check that pieces are still
    // CountingList objects.
    ZWObjectPtr copyObject() const override { return std::make_shared<CountingList>(*this); }
    QStringList calls;

protected:
    QString _additionalJSONPropertiesForSegmentAtIndex(qint64 index) const override
    {
        // Appended after each segment's own fields in the script text, as the
        // ScriptTextCarriesTheSubclassProperties test expects.
        return QStringLiteral("'n': %1").arg(index);
    }
};
ZW_DEFINE_CLASS(CountingList, ZWCurveList)

QList<QPointF> sample(const ZWCurveList& l, qint64 samples, qint64 capacity = 64, bool* ok = nullptr)
{
    // Capacity counts vertices of four doubles each. The buffer is filled with -1 and count starts
    // at -1, so unwritten slots or an unset count show up in the checks.
    std::vector<double> v(4 * capacity, -1);
    qint64 count = -1;
    const bool answer = l.getXYZWVertices(v.data(), capacity, samples, &count);
    if (ok)
        *ok = answer;
    QList<QPointF> points;
    // Only the count vertices reported are read, even when the call answers false. Each must have
    // z = 0 and w = 1.
    for (qint64 i = 0; i < count; ++i) {
        EXPECT_EQ(v[4 * i + 2], 0.0);
        EXPECT_EQ(v[4 * i + 3], 1.0);
        points.append({v[4 * i], v[4 * i + 1]});
    }
    return points;
}

} // namespace

TEST(ZWCurveList, SamplesIntoAPolyline)
{
    bool ok = false;
    // Two straight segments sharing a point give the shared point once.
    auto open = list({seg(0, {0, 0}, {10, 0}), seg(0, {10, 0}, {10, 10})});
    // Straight segments give only their endpoints whatever the sample count, and a shared point is
    // written once.
    EXPECT_EQ(sample(*open, 8, 64, &ok), (QList<QPointF>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_TRUE(ok);

    // A curve gives max(samples, 2) points from start to end.
    auto curve = list({seg(3, {0, 0}, {30, 0}, {10, 10}, {20, 10})});
    const QList<QPointF> eight = sample(*curve, 8);
    ASSERT_EQ(eight.size(), 8);
    EXPECT_EQ(eight.first(), QPointF(0, 0));
    EXPECT_EQ(eight.last(), QPointF(30, 0));
    EXPECT_EQ(sample(*curve, 1).size(), 2);

    // A closed triangle ends with its closing segment back at the start.
    auto triangle = list({seg(0, {0, 0}, {10, 0}), seg(0, {10, 0}, {10, 10}), seg(0, {10, 10}, {0, 0})}, true);
    const QList<QPointF> closed = sample(*triangle, 8);
    // Trace: (0,0), (10,0), (10,10), (0,0) from the three segments, then the closing segment adds
    // (0,0) again, for 5 points.
    ASSERT_EQ(closed.size(), 5);
    EXPECT_EQ(closed.last(), closed.first());
    // One closed segment has no closing segment.
    EXPECT_EQ(sample(*list({seg(0, {0, 0}, {5, 5})}, true), 8).size(), 2);

    // A segment that does not fit is not written, and the answer is NO.
    auto twoCurves = list({seg(3, {0, 0}, {1, 1}), seg(3, {1, 1}, {2, 2})});
    // Capacity 4 cannot hold the first curve's 8 samples, so nothing is written.
    EXPECT_TRUE(sample(*twoCurves, 8, 4, &ok).isEmpty());
    EXPECT_FALSE(ok);
    // With capacity 10, the first curve's 8 points fit but the second curve's do not fit in the
    // remaining 2 slots, so only 8 points come back and the answer is still false.
    EXPECT_EQ(sample(*twoCurves, 8, 10, &ok).size(), 8);
    EXPECT_FALSE(ok);

    double buffer[4];
    qint64 count = 7;
    // A null buffer, zero capacity or null count pointer all return false; count keeps its old
    // value of 7.
    EXPECT_FALSE(twoCurves->getXYZWVertices(nullptr, 4, 8, &count));
    EXPECT_FALSE(twoCurves->getXYZWVertices(buffer, 0, 8, &count));
    EXPECT_FALSE(twoCurves->getXYZWVertices(buffer, 1, 8, nullptr));
    EXPECT_EQ(count, 7);
}

TEST(ZWCurveList, AppendingGoesThroughTheCountingOperations)
{
    CountingList l;
    // Trace: (5,5)-(5,5), then a curve from (5,5) to (10,0). The continuous insertion at index 1
    // moves s[0]'s end to (2,2) and the curve's start to (3,3). Halving s[0] then gives four
    // segments.
    l.appendLinearSegmentToPoint({5, 5}); // an empty list starts at the point itself
    l.appendCurveSegmentToPoint({10, 0}, 3, {6, 6}, {9, 1});
    l.insertContinuousSegment(seg(6, {2, 2}, {3, 3}), 1);
    l.subdivideSegmentAtIndex(0, 0.5);
    // Every edit goes through insertSegments with one segment, and none goes through
    // setNumberOfSegments or deleteSegmentAtIndex.
    EXPECT_EQ(l.calls, (QStringList{"insert 1 at 0", "insert 1 at 1", "insert 1 at 1", "insert 1 at 1"}));
    ASSERT_EQ(l.numberOfSegments(), 4);
    const KMCurveSegment* s = l.curveSegmentsArray();
    EXPECT_EQ(ZWSegmentStart(s[0]), QPointF(5, 5));
    // The continuous insertion joined its neighbours to it.
    EXPECT_EQ(ZWSegmentEnd(s[1]), QPointF(2, 2));
    EXPECT_EQ(ZWSegmentStart(s[2]), QPointF(2, 2));
    EXPECT_EQ(ZWSegmentEnd(s[2]), QPointF(3, 3));
    EXPECT_EQ(ZWSegmentStart(s[3]), QPointF(3, 3));
    EXPECT_EQ(ZWSegmentEnd(s[3]), QPointF(10, 0));
    // The last segment is still the appended curve, keeping its type 3.
    EXPECT_EQ(l.lastSegment().type, 3u);
}

TEST(ZWCurveList, SubdividingKeepsTheCurve)
{
    const KMCurveSegment original = seg(3, {0, 0}, {30, 0}, {0, 30}, {30, 30});
    auto l = list({original});
    l->subdivideSegmentAtIndex(0, 0.25);
    ASSERT_EQ(l->numberOfSegments(), 2);
    const KMCurveSegment a = l->segmentAtIndex(0), b = l->segmentAtIndex(1);
    const QPointF split = ZWCurveList::pointOnSegment(original, 0.25);
    EXPECT_EQ(ZWSegmentEnd(a), split);
    EXPECT_EQ(ZWSegmentStart(b), split);
    EXPECT_EQ(a.type, 3u);
    for (double u : {0.1, 0.5, 0.9}) {
        const QPointF onA = ZWCurveList::pointOnSegment(a, u), onB = ZWCurveList::pointOnSegment(b, u);
        // The first half reproduces the original at 0.25·u and the second at 0.25 + 0.75·u, to
        // within 1e-9.
        EXPECT_NEAR((onA - ZWCurveList::pointOnSegment(original, 0.25 * u)).manhattanLength(), 0, 1e-9);
        EXPECT_NEAR((onB - ZWCurveList::pointOnSegment(original, 0.25 + 0.75 * u)).manhattanLength(), 0, 1e-9);
    }
    auto straight = list({seg(0, {0, 0}, {10, 20})});
    straight->subdivideSegmentAtIndex(0, 0.5);
    // A straight segment splits at its midpoint, (5, 10), and both halves stay type 0.
    EXPECT_EQ(ZWSegmentEnd(straight->segmentAtIndex(0)), QPointF(5, 10));
    EXPECT_EQ(straight->segmentAtIndex(1).type, 0u);
}

TEST(ZWCurveList, AutomaticControlPointsAreSmoothAcrossPoints)
{
    // An open run and a closed loop of cardinal segments: at every shared point the incoming and the
    // outgoing handle lie on one line through the point.
    for (bool closed : {false, true}) {
        auto l = list({seg(6, {0, 0}, {10, 0}), seg(6, {10, 0}, {20, 10}), seg(3, {20, 10}, {0, 20}, {1, 2}, {3, 4}),
                       seg(6, {0, 20}, {0, 0})},
                      closed);
        l->setAutomaticControlPointsForCardinalSegments();
        const KMCurveSegment* s = l->curveSegmentsArray();
        const QPointF in = ZWSegmentControl2(s[0]) - ZWSegmentEnd(s[0]), out = ZWSegmentControl1(s[1]) - ZWSegmentStart(s[1]);
        // A zero cross product means the two handles are on one line. A negative dot product means
        // they point in opposite directions, so the curve has no kink.
        EXPECT_NEAR(in.x() * out.y() - in.y() * out.x(), 0, 1e-9);
        EXPECT_LT(QPointF::dotProduct(in, out), 0);
        EXPECT_EQ(ZWSegmentControl1(s[2]), QPointF(1, 2)); // not an automatic kind
        EXPECT_EQ(ZWSegmentControl2(s[2]), QPointF(3, 4));
        if (closed) {
            // The loop closes at (0, 0): the last segment's handle lines up with the first one's.
            const QPointF last = ZWSegmentControl2(s[3]), first = ZWSegmentControl1(s[0]);
            EXPECT_NEAR(last.x() * first.y() - last.y() * first.x(), 0, 1e-9);
        } else {
            // (10/3, 0) is one third of the way from (0,0) to the neighbouring point (10,0).
            EXPECT_EQ(ZWSegmentControl1(s[0]), QPointF(10.0 / 3, 0)); // an open end points at its neighbour
        }
    }
}

TEST(ZWCurveList, SplitsAtContinuityBreaks)
{
    CountingList l;
    // Breaks fall where a segment does not start at the previous end: (5,5) follows (1,1) and
    // (7,7) follows (6,6), which gives pieces of 2, 1 and 1 segments.
    const QList<KMCurveSegment> segments{seg(0, {0, 0}, {1, 0}), seg(0, {1, 0}, {1, 1}), seg(3, {5, 5}, {6, 6}),
                                         seg(0, {7, 7}, {8, 8})};
    l.initWithSegmentCount(segments.size(), segments.constData());
    l.close();
    const QList<ZWCurveListPtr> pieces = l.curveListsForContinuityBreaks();
    ASSERT_EQ(pieces.size(), 3);
    const QList<qint64> counts{2, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->numberOfSegments(), counts[i]);
        EXPECT_TRUE(pieces[i]->isClosed());
        // Each piece keeps the closed flag and the subclass of the list it was cut from.
        EXPECT_TRUE(std::dynamic_pointer_cast<CountingList>(pieces[i]));
    }
    EXPECT_TRUE(ZWCurveSegmentsEqual(pieces[1]->segmentAtIndex(0), segments[2]));
    EXPECT_TRUE(ZWCurveSegmentsEqual(pieces[2]->segmentAtIndex(0), segments[3]));
    EXPECT_TRUE(ZWCurveList().curveListsForContinuityBreaks().isEmpty());
}

TEST(ZWCurveList, PropertyListAndCopiesKeepEverySegmentField)
{
    ZWBrevaneRegisterTypes();
    QList<KMCurveSegment> segments;
    quint64 type = 0;
    for (quint64 t : {0, 3, 4, 6, 99}) {
        // Every field gets a distinct value, including the fourth point, for each type from 0 to
        // 99, so a field dropped by the plist or the copy would show.
        KMCurveSegment s = seg(t, {t + 0.5, -1.25}, {t + 1.0, 2.0}, {0.1, 0.2}, {0.3, 0.4});
        ZWSetSegmentFourth(s, {7, 8});
        segments.append(s);
        type = t;
    }
    EXPECT_EQ(type, 99u);
    auto l = list(segments, true);
    KMCurveSegment closing = seg(6, {}, {}, {1, 1}, {2, 2});
    // The closing segment is given only a type and controls, with zero end points.
    l->setClosingSegment(closing);

    auto read = std::make_shared<ZWCurveList>();
    ASSERT_TRUE(read->initWithPlistDictionary(l->plistRepresentation()));
    EXPECT_TRUE(read->isEqual(*l));
    EXPECT_EQ(read->closingSegment().type, 6u);
    // The read-back closing segment runs from the last segment's end to the first segment's start,
    // though it was set with zero points.
    EXPECT_EQ(ZWSegmentStart(read->closingSegment()), ZWSegmentEnd(segments.last()));
    EXPECT_EQ(ZWSegmentEnd(read->closingSegment()), ZWSegmentStart(segments.first()));

    auto copy = std::dynamic_pointer_cast<ZWCurveList>(l->copyObject());
    ASSERT_TRUE(copy && copy->isEqual(*l));
    // Deleting from the copy must leave the original's 5 segments in place.
    copy->deleteSegmentAtIndex(0);
    EXPECT_EQ(l->numberOfSegments(), 5);

    // Lenient reading: entries that are not dictionaries are skipped, points may be written as text.
    const QVariantMap plist{
        {"segments", QVariantList{1, QVariantMap{{"type", 0}, {"start", "{1, 2}"}, {"end", QVariantMap{{"x", 3}, {"y", 4}}}}}},
        {"isClosed", false}};
    ASSERT_TRUE(read->initWithPlistDictionary(plist));
    ASSERT_EQ(read->numberOfSegments(), 1);
    EXPECT_TRUE(ZWCurveSegmentsEqual(read->segmentAtIndex(0), seg(0, {1, 2}, {3, 4})));
    EXPECT_FALSE(read->isClosed());
}

TEST(ZWCurveList, ScriptTextCarriesTheSubclassProperties)
{
    CountingList l;
    l.appendLinearSegmentToPoint({0, 0});
    l.appendCurveSegmentToPoint({1.5, 2}, 3, {0.5, 0}, {1, 2});
    // The empty list's first segment starts and ends at its own point, (0, 0). The subclass's 'n'
    // entry comes after 'end'.
    EXPECT_EQ(l.jsonRepresentation(),
              QStringLiteral("{'closed': false, 'segments': [{'type': 0, 'start': [0, 0], 'cp1': [0, 0], 'cp2': [0, 0], "
                             "'end': [0, 0], 'n': 0}, {'type': 3, 'start': [0, 0], 'cp1': [0.5, 0], 'cp2': [1, 2], "
                             "'end': [1.5, 2], 'n': 1}]}"));
}

TEST(ZWCurveList, BadIndexesChangeNothing)
{
    ZWLogCapture log;
    auto l = list({seg(0, {0, 0}, {1, 1})});
    // Each of these five calls uses an index or count outside the one-segment list; each must
    // leave the list unchanged and add an "index out of bounds" message.
    l->deleteSegmentAtIndex(5);
    l->setSegment(seg(3, {9, 9}, {9, 9}), -1);
    l->insertSegments(&l->curveSegmentsArray()[0], 1, 3);
    l->subdivideSegmentAtIndex(1, 0.5);
    l->setNumberOfSegments(-2);
    // Reading past the end gives a default-constructed segment.
    EXPECT_TRUE(ZWCurveSegmentsEqual(l->segmentAtIndex(4), KMCurveSegment()));
    EXPECT_EQ(l->numberOfSegments(), 1);
    EXPECT_TRUE(ZWCurveSegmentsEqual(l->segmentAtIndex(0), seg(0, {0, 0}, {1, 1})));
    EXPECT_EQ(log.count(QStringLiteral("index out of bounds")), 5);
}

TEST(ZWCurveList, StrokesOneSegmentThroughATransform)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::red);
    // Scaling by 2 maps the line (1,5)-(15,5) to (2,10)-(30,10). Pixel (20,10) is on it, (20,20)
    // is off it, and (35,10) lies past x = 30.
    ZWNSStrokeCurveSegmentWithTransform(painter, seg(0, {1, 5}, {15, 5}), QTransform::fromScale(2, 2));
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(20, 10)), 0); // on the scaled line
    EXPECT_GT(qRed(image.pixel(20, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(35, 10)), 0); // beyond its end
}

namespace curvelist_pieces_test {

KMCurveSegment straight(QPointF a, QPointF b)
{
    return ZWCurveSegmentMake(ZWCurveList::SegmentStraight, a, b);
}

// The pieces as whole copies cut down to their range: the result the splitting must keep.
QList<ZWCurveListPtr> piecesCutFromCopies(const ZWCurveList& l, const QList<qint64>& starts)
{
    QList<ZWCurveListPtr> pieces;
    // starts holds cumulative segment counts; for case a,b,c,d,e it is {0, 2, 4, 5}. Piece k is
    // the whole list cut to starts[k+1] segments, with starts[k] segments then removed from the
    // front.
    for (qsizetype k = 0; k + 1 < starts.size(); ++k) {
        auto piece = std::dynamic_pointer_cast<ZWCurveList>(l.copyObject());
        piece->setNumberOfSegments(starts[k + 1]);
        for (qint64 i = 0; i < starts[k]; ++i)
            piece->deleteSegmentAtIndex(0);
        pieces.append(piece);
    }
    return pieces;
}

} // namespace curvelist_pieces_test

TEST(ZWCurveList, PiecesHoldExactlyTheirOwnSegments)
{
    using curvelist_pieces_test::straight;
    const KMCurveSegment a = straight({0, 0}, {1, 0}), b = straight({1, 0}, {1, 1});
    const KMCurveSegment c = seg(3, {5, 5}, {6, 6}, {5, 6}, {6, 5}), d = straight({6, 6}, {7, 6});
    // f starts at (0,0), but b ends at (1,1), so f still opens a new piece.
    const KMCurveSegment e = straight({9, 9}, {9, 8}), f = straight({0, 0}, {1, 0}); // f starts where a did
    struct Case {
        QList<KMCurveSegment> segments;
        bool closed;
        QList<QList<KMCurveSegment>> pieces; // written out by hand
    };
    const QList<Case> cases{
        {{a}, false, {{a}}},
        {{a, b}, true, {{a, b}}},
        {{a, c}, false, {{a}, {c}}},
        {{a, b, c, d, e}, true, {{a, b}, {c, d}, {e}}},
        {{e, a, b, f}, false, {{e}, {a, b}, {f}}},
        {{c, c, c}, false, {{c}, {c}, {c}}}, // a segment that does not end where it starts, repeated
    };
    for (qsizetype n = 0; n < cases.size(); ++n) {
        const Case& t = cases[n];
        ZWCurveList l;
        l.initWithSegmentCount(t.segments.size(), t.segments.constData());
        // A Bezier closing segment with control (3,4) is set even on open lists; every piece must
        // carry it unchanged.
        KMCurveSegment closing{};
        closing.type = ZWCurveList::SegmentBezier;
        ZWSetSegmentControl1(closing, {3, 4});
        l.setClosingSegment(closing);
        if (t.closed)
            l.close();
        const QList<ZWCurveListPtr> pieces = l.curveListsForContinuityBreaks();
        ASSERT_EQ(pieces.size(), t.pieces.size()) << "case " << n;
        QList<qint64> starts{0};
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const ZWCurveListPtr& piece = pieces[k];
            EXPECT_EQ(piece->isClosed(), t.closed) << "case " << n;
            EXPECT_EQ(piece->closingSegment().type, quint64(ZWCurveList::SegmentBezier)) << "case " << n;
            EXPECT_EQ(ZWSegmentControl1(piece->closingSegment()), QPointF(3, 4)) << "case " << n;
            ASSERT_EQ(piece->numberOfSegments(), t.pieces[k].size()) << "case " << n << " piece " << k;
            for (qint64 i = 0; i < piece->numberOfSegments(); ++i)
                EXPECT_TRUE(ZWCurveSegmentsEqual(piece->segmentAtIndex(i), t.pieces[k][i])) << "case " << n;
            // Extends the cumulative starts used to cut the reference pieces.
            starts.append(starts.last() + t.pieces[k].size());
        }
        const QList<ZWCurveListPtr> reference = curvelist_pieces_test::piecesCutFromCopies(l, starts);
        for (qsizetype k = 0; k < pieces.size(); ++k)
            EXPECT_TRUE(pieces[k]->isEqual(*reference[k])) << "case " << n << " piece " << k;
        // The pieces are copies: changing one leaves the list alone.
        pieces[0]->setSegment(e, 0);
        EXPECT_TRUE(ZWCurveSegmentsEqual(l.segmentAtIndex(0), t.segments[0])) << "case " << n;
    }
}

TEST(ZWCurveList, SplitsAPathOfFiveThousandSubpaths)
{
    // Triangles side by side, each its own subpath: 15,000 segments in 5,000 pieces.
    constexpr qint64 subpaths = 5000;
    std::vector<KMCurveSegment> segments;
    // Each triangle ends back at x, while the next one starts at x + 3, so there is a break after
    // every third segment.
    for (qint64 i = 0; i < subpaths; ++i) {
        const double x = 3.0 * double(i);
        segments.push_back(curvelist_pieces_test::straight({x, 0}, {x + 1, 1}));
        segments.push_back(curvelist_pieces_test::straight({x + 1, 1}, {x + 2, 0}));
        segments.push_back(curvelist_pieces_test::straight({x + 2, 0}, {x, 0}));
    }
    ZWFcurve curve(QStringLiteral("triangles"));
    curve.initWithSegmentCount(qint64(segments.size()), segments.data());
    const QList<ZWCurveListPtr> pieces = curve.curveListsForContinuityBreaks();
    ASSERT_EQ(pieces.size(), subpaths);
    for (qint64 i : {qint64(0), qint64(2500), subpaths - 1}) {
        // Pieces keep the ZWFcurve class and its name; the first, a middle and the last piece are
        // checked segment by segment.
        auto piece = std::dynamic_pointer_cast<ZWFcurve>(pieces[i]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->name(), QStringLiteral("triangles"));
        ASSERT_EQ(piece->numberOfSegments(), 3);
        for (qint64 s = 0; s < 3; ++s)
            EXPECT_TRUE(ZWCurveSegmentsEqual(piece->segmentAtIndex(s), segments[size_t(3 * i + s)]));
    }
}
