/*
 * Tests how rectangle and oval styled shapes build a closed outline from a rectangle and a corner
 * radius, and how those shapes behave elsewhere. The helpers make a rectangle and compare its
 * segment list, including the separate closing segment, against expected rows. Each test changes
 * one input (rectangle, rounding, handle drag, transform, refused point edit, copy, plist,
 * archive, drawing export or damaged archive) and checks that the segments and stored values
 * follow.
 */
#include "PlinthMemoryCoder.h"
#include "ShapesTestSupport.h"
#include "ZWLog.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <QTransform>
#include <limits>
#include <gtest/gtest.h>

namespace {

// One expected segment; the control points are compared only for non-straight types, so straight
// rows leave them empty.
struct SegmentRow {
    quint64 type;
    QPointF start, end, control1, control2;
};

// The row count covers only the segment array; the closing segment is checked on its own and
// reported as index -1. ASSERT_EQ returns from this void helper on a count mismatch, so no segment
// is indexed past the end.
void expectSegments(const ZWStyledRect& rect, const QList<SegmentRow>& rows, const SegmentRow& closing,
                    double tolerance = 1e-9)
{
    ASSERT_EQ(rect.numberOfSegments(), rows.size());
    EXPECT_TRUE(rect.isClosed());
    auto check = [&](const KMCurveSegment& s, const SegmentRow& row, int index) {
        EXPECT_EQ(s.type, row.type) << "segment " << index;
        EXPECT_TRUE(ShapesTestNear(ZWSegmentStart(s), row.start, tolerance)) << "segment " << index << " start";
        EXPECT_TRUE(ShapesTestNear(ZWSegmentEnd(s), row.end, tolerance)) << "segment " << index << " end";
        // Straight segments carry no meaningful control points, so comparing them would make the
        // empty {} values in the rows fail.
        if (row.type != ZWCurveList::SegmentStraight) {
            EXPECT_TRUE(ShapesTestNear(ZWSegmentControl1(s), row.control1, tolerance)) << "segment " << index;
            EXPECT_TRUE(ShapesTestNear(ZWSegmentControl2(s), row.control2, tolerance)) << "segment " << index;
        }
    };
    for (int i = 0; i < rows.size(); ++i)
        check(rect.curveSegmentsArray()[i], rows[i], i);
    check(rect.closingSegment(), closing, -1);
}

// A rounding of 0 skips setCornerRadius, so the shape keeps its default radius.
ZWStyledRectPtr rectangle(KMRect r, double rounding = 0)
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(r);
    if (rounding != 0)
        rect->setCornerRadius(rounding);
    return rect;
}

// Exact comparison with no tolerance, which works because every expected value here is a small
// exact number.
bool sameRect(const KMRect& a, const KMRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

} // namespace

TEST(ZWStyledRect, SquareAndRoundedCorners)
{
    const double Z = ZWCurveList::SegmentStraight, B = ZWCurveList::SegmentBezier;
    auto rect = std::make_shared<ZWStyledRect>();
    EXPECT_EQ(rect->numberOfSegments(), 0); // no segments before a rectangle is set
    rect->setKMRect({10, 20, 100, 50});
    // Square corners give three stored edges plus the closing edge, which runs from (10, 70) back
    // to (10, 20).
    expectSegments(*rect, {{quint64(Z), {10, 20}, {110, 20}, {}, {}},
                           {quint64(Z), {110, 20}, {110, 70}, {}, {}},
                           {quint64(Z), {110, 70}, {10, 70}, {}, {}}},
                   {quint64(Z), {10, 70}, {10, 20}, {}, {}});

    // Rounding 10: R = 10, handles of 5.523.
    rect->setCornerRadius(10);
    // Each straight edge is shortened by R at both ends, so the top runs from 10 + 10 = 20 to 110
    // - 10 = 100. Each corner becomes a Bezier whose handles reach 5.523 toward the corner, for
    // example 100 + 5.523 = 105.523. The stored list alternates four straights with three corners,
    // and the closing segment is the top-left corner.
    expectSegments(*rect,
                   {{quint64(Z), {20, 20}, {100, 20}, {}, {}},
                    {quint64(B), {100, 20}, {110, 30}, {105.523, 20}, {110, 24.477}},
                    {quint64(Z), {110, 30}, {110, 60}, {}, {}},
                    {quint64(B), {110, 60}, {100, 70}, {110, 65.523}, {105.523, 70}},
                    {quint64(Z), {100, 70}, {20, 70}, {}, {}},
                    {quint64(B), {20, 70}, {10, 60}, {14.477, 70}, {10, 65.523}},
                    {quint64(Z), {10, 60}, {10, 30}, {}, {}}},
                   {quint64(B), {10, 30}, {20, 20}, {10, 24.477}, {14.477, 20}});

    // Rounding 40 is limited to half the height: the vertical sides have length 0 and stay.
    rect->setCornerRadius(40);
    // The radius is clamped to 50 / 2 = 25. The vertical edges at indices 2 and 6 shrink to zero
    // length but stay in the list, so the count stays 7 and the top edge starts at 10 + 25 = 35.
    ASSERT_EQ(rect->numberOfSegments(), 7);
    for (int i : {2, 6})
        EXPECT_EQ(ZWSegmentStart(rect->curveSegmentsArray()[i]), ZWSegmentEnd(rect->curveSegmentsArray()[i]));
    EXPECT_EQ(ZWSegmentStart(rect->curveSegmentsArray()[0]), QPointF(35, 20));

    // Back to square corners; a tiny rounding counts as none, a negative one is stored as 0.
    rect->setCornerRadius(0.00005);
    // A rounding this small counts as none, so the outline drops back to the three-segment square
    // form.
    EXPECT_EQ(rect->numberOfSegments(), 3);
    rect->setCornerRadius(-5);
    EXPECT_EQ(rect->cornerRadius(), 0.0);

    // A negative size is normalised.
    rect->setKMRect({10, 20, -30, 40});
    // A width of -30 moves the origin to 10 - 30 = -20 and makes the width positive.
    EXPECT_TRUE(sameRect(rect->kmRect(), {-20, 20, 30, 40}));
    rect->setKMRect({0, 0, 5, -5});
    // The same applies to height: y becomes 0 - 5 = -5.
    EXPECT_TRUE(sameRect(rect->kmRect(), {0, -5, 5, 5}));
}

TEST(ZWStyledRect, OvalSegments)
{
    const quint64 B = ZWCurveList::SegmentBezier;
    ZWStyledOval oval;
    oval.setKMRect({0, 0, 200, 100});
    // The handle lengths are the half axes (100 and 50) times 0.5522847498. They are rounded,
    // which is why this check uses a 1e-6 tolerance.
    const double kx = 55.22847498, ky = 27.61423749;
    // The oval starts at the top middle, (100, 0), and passes through the right, bottom and left
    // midpoints. The closing Bezier returns to the start.
    expectSegments(oval,
                   {{B, {100, 0}, {200, 50}, {100 + kx, 0}, {200, 50 - ky}},
                    {B, {200, 50}, {100, 100}, {200, 50 + ky}, {100 + kx, 100}},
                    {B, {100, 100}, {0, 50}, {100 - kx, 100}, {0, 50 + ky}}},
                   {B, {0, 50}, {100, 0}, {0, 50 - ky}, {100 - kx, 0}}, 1e-6);
    // An oval ignores corner rounding and keeps a radius of 0.
    oval.setCornerRadius(12);
    EXPECT_EQ(oval.cornerRadius(), 0.0);
    EXPECT_EQ(oval.formTemplate(), QStringLiteral("oval"));
    EXPECT_EQ(ZWStyledRect().formTemplate(), QStringLiteral("rectangle"));
    EXPECT_EQ(ZWStyledShape().formTemplate(), QString());
}

TEST(ZWStyledRect, HandleDrags)
{
    struct Row {
        QList<qint64> handles;
        QPointF offset;
        KMRect expected;
    };
    // The handles are 0 top-left, 1 top-right, 2 bottom-right and 3 bottom-left. Dragging handle 1
    // by (2, 3) moves (10, 0) to (12, 3), which gives width 12 and y 3. Dragging handle 2 by (-15,
    // -15) gives the corner (-5, -5), and the rectangle from (0, 0) to (-5, -5) is normalised.
    const Row rows[] = {
        {{2}, {-15, -15}, {-5, -5, 5, 5}}, // past the opposite corner: flipped, then normalised
        {{0}, {2, 3}, {2, 3, 8, 7}},
        {{1}, {2, 3}, {0, 3, 12, 7}},
        {{3}, {2, 3}, {2, 0, 8, 13}},
        {{0, 2}, {4, 5}, {4, 5, 10, 10}},    // opposite corners move the rectangle
        {{0, 1, 2}, {-1, 1}, {-1, 1, 10, 10}}, // so do more than two
        {{0, 1}, {2, 3}, {2, 3, 8, 7}},      // adjacent corners: only the first counts
        {{7}, {2, 3}, {0, 0, 10, 10}},       // no such handle
        {{}, {2, 3}, {0, 0, 10, 10}},
    };
    // Each row starts from a fresh 10x10 rectangle. The handle positions are read before the drag
    // because didDragHandles receives them alongside the offset.
    for (const Row& row : rows) {
        auto rect = rectangle({0, 0, 10, 10});
        QPointF handles[4];
        rect->getHandlePointsInArray(handles, 4);
        rect->didDragHandles(row.handles, row.offset, handles, 4);
        const KMRect r = rect->kmRect();
        EXPECT_TRUE(sameRect(r, row.expected))
            << "handles " << row.handles.size() << ": " << r.x << ", " << r.y << ", " << r.w << ", " << r.h;
    }
    auto rect = rectangle({1, 2, 3, 4});
    EXPECT_EQ(rect->numberOfHandles(), 4);
    EXPECT_FALSE(rect->allowsPointLevelModification());
    QPointF two[2];
    // Asking for two handles fills only the first two; handle 1 is (x + w, y) = (1 + 3, 2).
    rect->getHandlePointsInArray(two, 2);
    EXPECT_EQ(two[1], QPointF(4, 2));
}

TEST(ZWStyledRect, TransformsKeepTheRounding)
{
    auto rect = rectangle({10, 10, 20, 10}, 3);
    // In Qt's product order the scale applies first and the translation second.
    const QTransform t = QTransform::fromScale(-2, 1) * QTransform::fromTranslate(100, 0);
    rect->transformUsingAffineTransform(&t);
    EXPECT_TRUE(sameRect(rect->kmRect(), {40, 10, 40, 10})); // origin (80, 10), size (-40, 10), normalised
    // The rounding is not scaled with the shape, so the first edge starts at 40 + 3 = 43.
    EXPECT_EQ(rect->cornerRadius(), 3.0);
    EXPECT_EQ(ZWSegmentStart(rect->curveSegmentsArray()[0]), QPointF(43, 10));
}

TEST(ZWStyledRect, PointLevelEditsAreRefused)
{
    ZWLogCapture log;
    auto rect = rectangle({0, 0, 10, 10});
    const KMCurveSegment s = ZWCurveSegmentMake(0, {0, 0}, {1, 1});
    // Each of these five point-level edits is expected to log the refusal once and leave the
    // three-segment closed outline untouched.
    rect->insertSegments(&s, 1, 0);
    rect->appendLinearSegmentToPoint({5, 5});
    rect->open();
    rect->close();
    rect->initWithSegmentCount(1, &s);
    EXPECT_EQ(log.count(QStringLiteral("should not be called for class ZWStyledRect")), 5);
    EXPECT_EQ(rect->numberOfSegments(), 3);
    EXPECT_TRUE(rect->isClosed());
}

TEST(ZWStyledRect, CopiesRebuildTheirSegments)
{
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect({1, 2, 30, 40});
    oval->setFillColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    ZWStyledVertexInfo info;
    info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
    info.strokeWeight = 2;
    oval->setVertexInfo(info, 3);
    // The copy must match the original, including the vertex info stored at index 3.
    auto copy = std::dynamic_pointer_cast<ZWStyledOval>(oval->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*oval));
    EXPECT_EQ(copy->vertexInfoForIndex(3).strokeWeight, 2.0);
}

TEST(ZWStyledRect, PropertyListAndArchive)
{
    // Registered before the plist and the archive are read back.
    ShapesTestRegisterTypes();
    auto rect = rectangle({10, 20, 100, 50}, 6);
    rect->setStrokeStyle(ZWStyledShape::StrokeSolid);
    const QVariantMap plist = rect->plistRepresentation();
    EXPECT_EQ(plist.value(QStringLiteral("__class")), QStringLiteral("ZWStyledRect"));
    EXPECT_EQ(plist.value(QStringLiteral("formTemplate")), QStringLiteral("rectangle"));
    EXPECT_EQ(plist.value(QStringLiteral("rounding")), 6.0);
    EXPECT_EQ(plist.value(QStringLiteral("rect")).toMap().value(QStringLiteral("width")), 100.0);

    ZWStyledRect read;
    ZWLogCapture log;
    ASSERT_TRUE(read.initWithPlistDictionary(plist));
    // Reading a plist must not go through any of the refused point-level methods.
    EXPECT_FALSE(log.contains(QStringLiteral("should not be called")));
    EXPECT_TRUE(read.isEqual(*rect));

    // The rectangle as JSON text; a missing rectangle leaves the zero one.
    QVariantMap text = plist;
    // The rectangle may also come as JSON text. A width of -3 normalises to x = 1 - 3 = -2 with
    // width 3.
    text.insert(QStringLiteral("rect"), QStringLiteral("{\"x\": 1, \"y\": 2, \"width\": -3, \"height\": 4}"));
    ZWStyledRect fromText;
    fromText.initWithPlistDictionary(text);
    EXPECT_TRUE(sameRect(fromText.kmRect(), {-2, 2, 3, 4}));

    // Archive: segments rebuilt from rectangle and radius, both stored as read.
    QVariantMap encoded = PlinthMemoryCoder::archive(rect);
    EXPECT_EQ(encoded.value(QStringLiteral("styledShape::template")), QStringLiteral("rectangle"));
    auto back = std::dynamic_pointer_cast<ZWStyledRect>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(*rect));
    // Without the rectangle and radius keys the shape reads as a zero rectangle with square
    // corners, which is three segments.
    encoded.remove(QStringLiteral("styledShape::kmRect"));
    encoded.remove(QStringLiteral("styledShape::cornerRadius"));
    back = std::dynamic_pointer_cast<ZWStyledRect>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameRect(back->kmRect(), {0, 0, 0, 0}));
    EXPECT_EQ(back->numberOfSegments(), 3);
}

TEST(ZWStyledRect, DrawingCodeOfTheWholeShape)
{
    auto rect = rectangle({10, 20.5, 100, 50.25});
    // Square corners are exported as a single rectangle call rather than as a path.
    EXPECT_EQ(rect->writeIOSQuartzCode(), QStringLiteral("CGContextAddRect(ctx, CGRectMake(10.0, 20.5, 100.0, 50.250));\n"));
    EXPECT_EQ(rect->writeCanvasJavaScriptCode(), QStringLiteral("ctx.rect(10.0, 20.5, 100.0, 50.250);\n"));

    // Rounded corners are written as drawn, not as a plain rectangle.
    rect = rectangle({0, 0, 40, 20}, 10);
    // For {0, 0, 40, 20} with radius 10, the top edge runs from 10 to 30. The first curve's handle
    // is at 30 + 5.523 = 35.523 and the curve ends at (40, 10). The last curve returns from (0,
    // 10) to the start, (10, 0).
    const QString rounded = *rect->writeIOSQuartzCode();
    EXPECT_TRUE(rounded.startsWith(QStringLiteral("CGContextMoveToPoint(ctx, 10.0, 0.0);\n"
                                                  "CGContextAddLineToPoint(ctx, 30.0, 0.0);\n"
                                                  "CGContextAddCurveToPoint(ctx, 35.523, 0.0, 40.0, 4.477, 40.0, 10.0);\n")))
        << rounded.toStdString();
    EXPECT_TRUE(rounded.endsWith(QStringLiteral("CGContextAddCurveToPoint(ctx, 0.0, 4.477, 4.477, 0.0, 10.0, 0.0);\n"
                                                "CGContextClosePath(ctx);\n")));
    EXPECT_EQ(rounded.count(QStringLiteral("AddCurveToPoint")), 4);
    // The canvas export of a rounded rectangle also closes its path.
    EXPECT_TRUE(rect->writeCanvasJavaScriptCode()->endsWith(QStringLiteral("ctx.closePath();\n")));

    ZWStyledOval oval;
    oval.setKMRect({0, 0, 200, 100});
    // Quartz exports the oval as one ellipse call. The canvas export instead writes four Bezier
    // curves with no closePath, using, for example, 50 - 27.61423749 = 22.38576251.
    EXPECT_EQ(oval.writeIOSQuartzCode(), QStringLiteral("CGContextAddEllipseInRect(ctx, CGRectMake(0.0, 0.0, 200.0, 100.0));\n"));
    EXPECT_EQ(oval.writeCanvasJavaScriptCode(),
              QStringLiteral("ctx.moveTo(100.0, 0.0);\n"
                             "ctx.bezierCurveTo(155.228474980, 0.0, 200.0, 22.385762510, 200.0, 50.0);\n"
                             "ctx.bezierCurveTo(200.0, 77.614237490, 155.228474980, 100.0, 100.0, 100.0);\n"
                             "ctx.bezierCurveTo(44.771525020, 100.0, 0.0, 77.614237490, 0.0, 50.0);\n"
                             "ctx.bezierCurveTo(0.0, 22.385762510, 44.771525020, 0.0, 100.0, 0.0);"));
    // A plain shape has no template, so it yields no Quartz code at all rather than an empty
    // string.
    EXPECT_FALSE(ZWStyledShape().writeIOSQuartzCode().has_value());
}

// A damaged archive's numbers that are not finite (the rectangle, its rounding, the stroke width) read
// as a new rectangle's, each named in the log.
TEST(ZWStyledRect, ArchivedNumbersThatAreNotFiniteAreReplaced)
{
    ShapesTestRegisterTypes();
    auto rect = rectangle({10, 20, 100, 50}, 6);
    QVariantMap encoded = PlinthMemoryCoder::archive(rect);
    // 1e999 overflows to infinity when parsed, so the rectangle text holds a value that is not
    // finite.
    encoded.insert(QStringLiteral("styledShape::kmRect"), QStringLiteral("{{0, 0}, {1e999, 4}}"));
    encoded.insert(QStringLiteral("styledShape::cornerRadius"), std::numeric_limits<double>::quiet_NaN());
    encoded.insert(QStringLiteral("styledShape::strokeWidth"), -std::numeric_limits<double>::infinity());
    ZWLogCapture log;
    const auto back = std::dynamic_pointer_cast<ZWStyledRect>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameRect(back->kmRect(), {0, 0, 0, 0}));
    EXPECT_EQ(back->cornerRadius(), 0.0);
    EXPECT_EQ(back->strokeWidth(), 0.0);
    // Each replaced key is logged exactly once.
    for (const char* key : {"styledShape::kmRect", "styledShape::cornerRadius", "styledShape::strokeWidth"})
        EXPECT_EQ(log.count(QStringLiteral("'%1' is not a finite number").arg(QLatin1String(key))), 1) << key;
}
