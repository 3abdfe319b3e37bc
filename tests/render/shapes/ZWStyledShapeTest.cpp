/*
 * Tests a styled shape: a curve list of segments that also holds one vertex record per handle
 * (flags, stroke weight, attributes) and fill and stroke styling. The tests check how the records
 * shift as segments are appended, inserted, deleted or counted, and how sampling turns them into
 * per-sample weights. They also cover handle extraction and affine transforms, and encoding to
 * property lists, strict JSON, script text and keyed archives. Further tests check deep copies and
 * splitting at continuity breaks. The helpers build weighted records and one fully styled closed
 * shape that several tests reuse.
 */
#include "PlinthMemoryCoder.h"
#include "ShapesTestSupport.h"
#include "ZWJSON.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"
#include "ZWStyledShape.h"

#include <QTransform>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Opaque sRGB colours used for fills, strokes and gradient stops; StyleAttributes expects kRed to
// encode as "#ff0000".
const ZWColor kRed = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
const ZWColor kGreen = ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1);

// A record needs both flags to matter: without the present flag it reads back as empty, and
// without the weight flag sampling treats the vertex as weight 1.
ZWStyledVertexInfo weight(double w)
{
    ZWStyledVertexInfo info;
    info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
    info.strokeWeight = w;
    return info;
}

// One entry per handle, so the list length is the vertex count; empty records show up as 0.
QList<double> weightsOf(const ZWStyledShape& shape)
{
    QList<double> out;
    for (qint64 i = 0; i < shape.numberOfHandles(); ++i)
        out.append(shape.vertexInfoForIndex(i).strokeWeight);
    return out;
}

KMCurveSegment line(QPointF a, QPointF b)
{
    return ZWCurveSegmentMake(ZWCurveList::SegmentStraight, a, b);
}

// Every style property is set away from its default so that round trips and copies are checked on
// all of them. Only vertex 1 gets a record, with weight 2 and a pressure attribute.
ZWStyledShapePtr styledExample()
{
    // Three points make two segments; the true argument marks the shape closed without adding a
    // third segment, as the piece counts further down show.
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}}, true);
    shape->setFillStyle(ZWStyledShape::FillGradient);
    shape->setFillColor(kRed);
    shape->setStrokeColor(kGreen.colorWithAlpha(0.5));
    shape->setStrokeStyle(ZWStyledShape::StrokeDashed);
    shape->setStrokeCapStyle(ZWStyledShape::CapRound);
    shape->setStrokeWidth(2.5);
    // Beginning and end colours plus the stop added at 0.4 give the three colour stops that
    // StyleAttributes reads back.
    auto gradient = ZWGradientStyle::gradientStyleWithGradient(
        ZWGradient::gradientWithBeginningColor(kRed, kGreen)->gradientByAddingColorStop(kGreen.colorWithAlpha(0.25), 0.4));
    gradient->setOriginPoint({0, 0});
    gradient->setEndPoint({10, 5});
    shape->setFillGradientStyle(gradient);
    // Encoders write only the pattern's template name, so decoded shapes come back with no pattern
    // object.
    shape->setFillPattern(std::make_shared<ShapesTestPattern>(QStringLiteral("Paper 3")));
    ZWStyledVertexInfo info = weight(2);
    info.attributes = QVariantMap{{QStringLiteral("pressure"), 0.75}};
    shape->setVertexInfo(info, 1);
    return shape;
}

} // namespace

TEST(ZWStyledShape, NewShapeDefaults)
{
    ZWStyledShape shape;
    EXPECT_EQ(shape.fillStyle(), ZWStyledShape::FillColor);
    EXPECT_EQ(shape.strokeStyle(), ZWStyledShape::StrokeNone);
    EXPECT_EQ(shape.strokeCapStyle(), ZWStyledShape::CapButt);
    EXPECT_EQ(shape.strokeWidth(), 1.0);
    EXPECT_EQ(shape.fillColor(), ZWColor::white());
    EXPECT_EQ(shape.strokeColor(), ZWColor::white());
    EXPECT_FALSE(shape.hasFillColor());
    // A new shape writes only its stroke width and its fill style, where 1 is the colour fill;
    // colours and stroke style are left out at their defaults.
    EXPECT_EQ(shape.styleAttributesPlist(),
              (QVariantMap{{QStringLiteral("strokeWidth"), 1.0}, {QStringLiteral("fillStyle"), 1}}));
    EXPECT_TRUE(shape.vertexInfoPlist().isEmpty());
    EXPECT_FALSE(shape.hasVertexInfoRecords());
    EXPECT_TRUE(shape.allowsPointLevelModification());

    // The setter clamps negative widths to 0 instead of keeping or rejecting them.
    shape.setStrokeWidth(-2);
    EXPECT_EQ(shape.strokeWidth(), 0.0);
    // Property lists cannot bring a negative width either.
    shape.applyStyleAttributesPlist({{QStringLiteral("strokeWidth"), -2}});
    EXPECT_EQ(shape.strokeWidth(), 0.0);
    shape.applyStyleAttributesPlist({{QStringLiteral("strokeWidth"), 4}});
    EXPECT_EQ(shape.strokeWidth(), 4.0);
}

TEST(ZWStyledShape, VertexRecordsFollowTheSegments)
{
    ZWLogCapture log;
    // Two segments give three vertices, so indices 0 to 2 below are all in range.
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_TRUE(shape->hasVertexInfoRecords());
    for (int i = 0; i < 3; ++i)
        shape->setVertexInfo(weight(i + 2), i);
    EXPECT_TRUE(shape->hasPerVertexStrokeWeights());

    // Appending keeps the old last vertex's record; the new vertex starts empty.
    shape->appendLinearSegmentToPoint({0, 10});
    EXPECT_EQ(weightsOf(*shape), (QList<double>{2, 3, 4, 0}));

    // Inserting before segment 1 moves the later records up and clears the new ones.
    const KMCurveSegment two[2] = {line({10, 0}, {5, 5}), line({5, 5}, {10, 0})};
    // Two segments go in at index 1, so vertex 0 keeps weight 2, two empty records follow, and the
    // old vertices 1 and 2 move to indices 3 and 4.
    shape->insertSegments(two, 2, 1);
    EXPECT_EQ(weightsOf(*shape), (QList<double>{2, 0, 0, 3, 4, 0}));

    // Deleting a segment removes the record of its start vertex.
    shape->deleteSegmentAtIndex(1);
    EXPECT_EQ(weightsOf(*shape), (QList<double>{2, 0, 3, 4, 0}));

    // Out of range: logged, nothing changes, the getter answers a zero record.
    shape->deleteSegmentAtIndex(5);
    EXPECT_TRUE(log.contains(QStringLiteral("** -[ZWStyledShape deleteSegmentAtIndex]: index out of bounds (5, 4)")));
    shape->setVertexInfo(weight(9), 5);
    EXPECT_EQ(shape->vertexInfoForIndex(-1).flags, 0u);
    EXPECT_EQ(log.count(QStringLiteral("index out of bounds")), 3);
    EXPECT_EQ(weightsOf(*shape), (QList<double>{2, 0, 3, 4, 0}));

    // The count: records beyond the old end start empty, those past the new end go.
    shape->setNumberOfSegments(2);
    EXPECT_EQ(weightsOf(*shape), (QList<double>{2, 0, 3}));
    shape->setNumberOfSegments(3);
    EXPECT_EQ(weightsOf(*shape), (QList<double>{2, 0, 3, 0}));
    // With no segments there are no handles at all, not a single leftover vertex.
    shape->setNumberOfSegments(0);
    EXPECT_EQ(shape->numberOfHandles(), 0);
    EXPECT_FALSE(shape->hasPerVertexStrokeWeights());

    // A record without the present flag counts as empty.
    auto plain = RenderTestPolyline({{0, 0}, {1, 0}});
    ZWStyledVertexInfo absent;
    absent.flags = kZWStyledVertexHasStrokeWeight;
    absent.strokeWeight = 7;
    plain->setVertexInfo(absent, 0);
    EXPECT_EQ(plain->vertexInfoForIndex(0).strokeWeight, 0.0);
    EXPECT_FALSE(plain->hasPerVertexStrokeWeights());
}

TEST(ZWStyledShape, SamplingCountsAndWeights)
{
    // Two straight segments: the shared point once.
    auto open = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}});
    // Straight segments are sampled only at their ends, whatever count is asked for.
    EXPECT_EQ(ShapesTestSample(*open, 32), (QList<QPointF>{{0, 0}, {10, 0}, {10, 10}}));

    // One Bézier segment gives the requested samples, at least 2.
    ZWStyledShape curve;
    const KMCurveSegment bezier =
        ZWCurveSegmentMake(ZWCurveList::SegmentBezier, {0, 0}, {30, 0}, {10, 10}, {20, 10});
    curve.insertSegments(&bezier, 1, 0);
    EXPECT_EQ(ShapesTestSample(curve, 8).size(), 8);
    EXPECT_EQ(ShapesTestSample(curve, 1).size(), 2);

    // A closed triangle of three segments ends on its first point.
    auto triangle = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true);
    const QList<QPointF> t = ShapesTestSample(*triangle, 32);
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t.last(), t.first());

    // Weights: flagged records count, others 1.
    open->setVertexInfo(weight(2), 0);
    ZWStyledVertexInfo unflagged;
    unflagged.flags = kZWStyledVertexInfoPresent;
    unflagged.strokeWeight = 5;
    open->setVertexInfo(unflagged, 1);
    open->setVertexInfo(weight(3), 2);
    QList<double> w;
    ShapesTestSample(*open, 8, &w);
    EXPECT_EQ(w, (QList<double>{2, 1, 3}));

    // Along a curve the weight runs from its start vertex to its end vertex; the closing segment of
    // a closed shape ends at vertex 0.
    auto closed = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}}, true);
    closed->setVertexInfo(weight(3), 0);
    w.clear();
    ShapesTestSample(*closed, 8, &w);
    // The closing segment adds a fourth sample back at vertex 0, so its weight of 3 appears at
    // both ends.
    EXPECT_EQ(w, (QList<double>{3, 1, 1, 3}));
    ZWStyledShape weighted;
    weighted.insertSegments(&bezier, 1, 0);
    weighted.setVertexInfo(weight(1), 0);
    weighted.setVertexInfo(weight(4), 1);
    w.clear();
    // Four samples at t = 0, 1/3, 2/3 and 1 between weights 1 and 4 give 1, 2, 3 and 4 by linear
    // interpolation.
    ShapesTestSample(weighted, 4, &w);
    ASSERT_EQ(w.size(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(w[k], 1.0 + k, 1e-12);

    // Too small an array: NO with the count written before the segment that did not fit.
    ZWStyledShape twoCurves;
    const KMCurveSegment curves[2] = {bezier, ZWCurveSegmentMake(ZWCurveList::SegmentBezier, {30, 0}, {60, 0})};
    twoCurves.insertSegments(curves, 2, 0);
    bool ok = true;
    // Each Bézier needs 8 samples. A capacity of 4 cannot hold the first one, so nothing is
    // written; a capacity of 10 holds the first, and the second fails.
    EXPECT_TRUE(ShapesTestSample(twoCurves, 8, nullptr, 4, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(ShapesTestSample(twoCurves, 8, nullptr, 10, &ok).size(), 8);
    EXPECT_FALSE(ok);
}

TEST(ZWStyledShape, HandlesAndTransforms)
{
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(shape->numberOfHandles(), 3);
    QPointF points[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    // Three handles fill the first three slots; the fourth keeps its -1 sentinel, showing that
    // nothing is written past the handle count.
    shape->getHandlePointsInArray(points, 4);
    EXPECT_EQ(points[0], QPointF(0, 0));
    EXPECT_EQ(points[1], QPointF(10, 0));
    EXPECT_EQ(points[2], QPointF(10, 10));
    EXPECT_EQ(points[3], QPointF(-1, -1));
    shape->getHandlePointsInArray(points, 1); // fewer than two: nothing
    shape->getHandlePointsInArray(nullptr, 4);
    QPointF two[2];
    // With room for two points only the first segment is written, its start and then its end.
    shape->getHandlePointsInArray(two, 2);
    EXPECT_EQ(two[1], QPointF(10, 0)); // the end of the last segment written

    // Every point of every segment goes through the transform; the automatic kinds get new handles.
    ZWStyledShape smooth;
    const KMCurveSegment s[2] = {ZWCurveSegmentMake(ZWCurveList::SegmentCardinal, {0, 0}, {10, 0}, {1, 1}, {2, 2}),
                                 ZWCurveSegmentMake(ZWCurveList::SegmentBezier, {10, 0}, {20, 10}, {12, 0}, {20, 8})};
    smooth.insertSegments(s, 2, 0);
    smooth.setStrokeWidth(3);
    // Qt applies the left factor first, so points are scaled by (2, 3) and then moved by (5, 1);
    // for example (20, 10) becomes (45, 31).
    const QTransform t = QTransform::fromScale(2, 3) * QTransform::fromTranslate(5, 1);
    smooth.transformUsingAffineTransform(&t);
    const KMCurveSegment* out = smooth.curveSegmentsArray();
    EXPECT_EQ(ZWSegmentStart(out[1]), QPointF(25, 1));
    EXPECT_EQ(ZWSegmentControl1(out[1]), QPointF(29, 1));
    EXPECT_EQ(ZWSegmentControl2(out[1]), QPointF(45, 25));
    EXPECT_EQ(ZWSegmentEnd(out[1]), QPointF(45, 31));
    // Simply mapping the cardinal control point (1, 1) would give (2 + 5, 3 + 1) = (7, 4); a
    // different value shows that the automatic handles were computed again.
    EXPECT_NE(ZWSegmentControl1(out[0]), QPointF(7, 4)); // recomputed, not just mapped
    EXPECT_EQ(smooth.strokeWidth(), 3.0);
    smooth.transformUsingAffineTransform(nullptr); // none does nothing
    EXPECT_EQ(ZWSegmentEnd(smooth.curveSegmentsArray()[1]), QPointF(45, 31));
}

TEST(ZWStyledShape, VertexEntriesInPropertyLists)
{
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}});
    // The shape has 2 segments, so only entries 0 to 2 are used. Entry 0 has viflags 0 and so
    // stays absent despite its weight, and the string in slot 2 is skipped, leaving vertex 2
    // empty.
    shape->applyVertexInfoPlist(QVariantList{
        QVariantMap{{QStringLiteral("viflags"), 0}, {QStringLiteral("sweight"), 2}},
        QVariantMap{{QStringLiteral("viflags"), 1}, {QStringLiteral("sweight"), 2}},
        QStringLiteral("not a dictionary"),
        QVariantMap{{QStringLiteral("viflags"), 1}}, // beyond N + 1: ignored
    });
    EXPECT_FALSE(shape->vertexInfoForIndex(0).isPresent());
    // The entry's viflags of 1 is kept and the present flag is added on top.
    EXPECT_EQ(shape->vertexInfoForIndex(1).flags, 0x40000001u);
    EXPECT_EQ(shape->vertexInfoForIndex(1).strokeWeight, 2.0);
    EXPECT_FALSE(shape->vertexInfoForIndex(2).isPresent());

    // Attributes alone make a record present.
    shape->applyVertexInfoPlist(QVariantList{QVariantMap{{QStringLiteral("attributes"), QVariantMap{{QStringLiteral("k"), 1}}}}});
    EXPECT_EQ(shape->vertexInfoForIndex(0).flags, quint64(kZWStyledVertexInfoPresent));

    // One entry per handle; an absent record is written as an empty map, and a present one carries
    // its flags, weight and any attributes.
    const QVariantList entries = shape->vertexInfoPlist();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].toMap(), (QVariantMap{{QStringLiteral("viflags"), 0x40000000},
                                               {QStringLiteral("sweight"), 0.0},
                                               {QStringLiteral("attributes"), QVariantMap{{QStringLiteral("k"), 1}}}}));
    EXPECT_EQ(entries[1].toMap().value(QStringLiteral("viflags")).toLongLong(), 0x40000001);
    EXPECT_EQ(entries[2].toMap(), QVariantMap());

    // Not an array, or a shape without segments: nothing happens.
    ZWStyledShape empty;
    // A shape with no segments has no vertices to take the entries, and a map in place of a list
    // is ignored.
    empty.applyVertexInfoPlist(entries);
    EXPECT_TRUE(empty.vertexInfoPlist().isEmpty());
    shape->applyVertexInfoPlist(QVariantMap());
    EXPECT_EQ(shape->vertexInfoForIndex(1).strokeWeight, 2.0);
}

TEST(ZWStyledShape, StyleAttributes)
{
    const ZWStyledShapePtr shape = styledExample();
    // The opaque fill is written in hex form and the half-transparent stroke in rgba form. The
    // dashed style is written under its dashed-2-1 name, round caps as 1 and the gradient fill
    // style as 2.
    const QVariantMap attributes = shape->styleAttributesPlist();
    EXPECT_EQ(attributes.value(QStringLiteral("fillColor")), QStringLiteral("#ff0000"));
    EXPECT_EQ(attributes.value(QStringLiteral("strokeColor")), QStringLiteral("rgba(0, 255, 0, 0.5)"));
    EXPECT_EQ(attributes.value(QStringLiteral("strokeStyle")), QStringLiteral("dashed-2-1"));
    EXPECT_EQ(attributes.value(QStringLiteral("strokeWidth")), 2.5);
    EXPECT_EQ(attributes.value(QStringLiteral("strokeCapStyle")), 1);
    EXPECT_EQ(attributes.value(QStringLiteral("fillPatternTemplateName")), QStringLiteral("Paper 3"));
    EXPECT_EQ(attributes.value(QStringLiteral("fillStyle")), 2);
    EXPECT_TRUE(attributes.value(QStringLiteral("fillGradientStyle")).toMap().contains(QStringLiteral("colorStops")));

    ZWStyledShape read;
    read.applyStyleAttributesPlist(attributes);
    EXPECT_EQ(read.fillColor(), kRed);
    EXPECT_EQ(read.strokeColor(), kGreen.colorWithAlpha(0.5));
    EXPECT_EQ(read.strokeStyle(), ZWStyledShape::StrokeDashed);
    EXPECT_EQ(read.strokeCapStyle(), ZWStyledShape::CapRound);
    EXPECT_EQ(read.fillStyle(), ZWStyledShape::FillGradient);
    ASSERT_TRUE(read.fillGradientStyle());
    EXPECT_EQ(read.fillGradientStyle()->gradient()->numberOfColorStops(), 3);
    EXPECT_EQ(read.fillGradientStyle()->endPoint(), QPointF(10, 5));
    // The pattern is not rebuilt from its template name here; decoding leaves that to the caller.
    EXPECT_FALSE(read.fillPattern()); // resolved by the caller from the template name

    // Only what is present changes; any stroke style but the dashed one is solid; colours may come
    // in the rgba form.
    read.applyStyleAttributesPlist({{QStringLiteral("strokeStyle"), QStringLiteral("dotted")},
                                    {QStringLiteral("fillColor"), QStringLiteral("rgba(30, 80, 130, 0.8)")}});
    EXPECT_EQ(read.strokeStyle(), ZWStyledShape::StrokeSolid);
    EXPECT_EQ(read.fillColor(), ZWColor::colorWithRGBA_sRGB(30 / 255.0, 80 / 255.0, 130 / 255.0, 0.8));
    EXPECT_EQ(read.strokeCapStyle(), ZWStyledShape::CapRound);
}

TEST(ZWStyledShape, ShapesDocumentsRoundTripAsStrictJSON)
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect({10, 20, 100, 50});
    rect->setCornerRadius(8);
    rect->setFillColor(kGreen);
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect({0, 0, 40, 20});
    const QList<ZWStyledShapePtr> shapes{styledExample(), rect, oval};

    // The output must parse with the strict reader, use no single quotes and be a top-level array
    // with one element per shape.
    const QString json = ZWStyledShape::encodeShapesToJSON(shapes);
    ZWError strictError;
    ASSERT_TRUE(ZWOrderedJSONFromText(json.toUtf8(), &strictError)) << strictError.description.toStdString();
    EXPECT_FALSE(json.contains(QLatin1Char('\'')));
    EXPECT_TRUE(json.trimmed().startsWith(QLatin1Char('[')));

    QVariantList mapping;
    // The error starts filled in, to show that a successful decode clears it.
    ZWError error(QStringLiteral("x"), 1, QStringLiteral("stale"));
    const QList<ZWStyledShapePtr> read = ZWStyledShape::decodeShapesFromJSON(json, &mapping, &error);
    EXPECT_TRUE(error.isNull());
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1]->className(), QStringLiteral("ZWStyledRect"));
    EXPECT_EQ(read[2]->className(), QStringLiteral("ZWStyledOval"));
    EXPECT_TRUE(read[1]->isEqual(*rect));
    EXPECT_TRUE(read[2]->isEqual(*oval));
    // Everything but the pattern, which comes back through the template mapping.
    read[0]->setFillPattern(shapes[0]->fillPattern());
    EXPECT_TRUE(read[0]->isEqual(*shapes[0]));
    // The mapping holds one map per decoded shape, and a map is empty when the shape has no
    // pattern template.
    EXPECT_EQ(mapping, (QVariantList{QVariantMap{{QStringLiteral("fillPatternTemplateName"), QStringLiteral("Paper 3")}},
                                     QVariantMap(), QVariantMap()}));
}

TEST(ZWStyledShape, DecodingEdgeCases)
{
    // The mapping starts non-empty, to show that decoding replaces it instead of appending to it.
    QVariantList mapping{1};
    ZWError error;
    // Not dictionaries, and dictionaries that give no segments, are left out silently.
    EXPECT_TRUE(ZWStyledShape::decodeShapesFromJSON(QStringLiteral("[1, {}]"), &mapping, &error).isEmpty());
    EXPECT_TRUE(mapping.isEmpty());
    EXPECT_TRUE(error.isNull());

    // An unknown class name makes a free shape.
    const QString unknown = QStringLiteral(
        R"([{"__class": "NSObject", "segments": [{"type": 0, "start": [0, 0], "end": [5, 5]}], "isClosed": false}])");
    const auto shapes = ZWStyledShape::decodeShapesFromJSON(unknown, &mapping, &error);
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(shapes[0]->className(), QStringLiteral("ZWStyledShape"));

    // Text that is not JSON: no shapes, the parser's error, an empty mapping.
    mapping = {1};
    EXPECT_TRUE(ZWStyledShape::decodeShapesFromJSON(QStringLiteral("[{"), &mapping, &error).isEmpty());
    EXPECT_EQ(error.code, kZWJSONReadError);
    EXPECT_TRUE(mapping.isEmpty());

    // The older form with single-quoted strings still reads; a rectangle given as JSON text too.
    const QString old = QStringLiteral(
        "[{'__class': 'ZWStyledRect', 'rect': \"{'x': 1, 'y': 2, 'width': 30, 'height': 40}\", 'rounding': 0,"
        " 'styleAttributes': {'fillColor': '#85367d', 'strokeWidth': 3, 'strokeStyle': 'solid',"
        " 'fillPatternTemplateName': 'It\\'s \"dots\"'}}]");
    const auto oldShapes = ZWStyledShape::decodeShapesFromJSON(old, &mapping, &error);
    ASSERT_EQ(oldShapes.size(), 1) << error.description.toStdString();
    auto rect = std::dynamic_pointer_cast<ZWStyledRect>(oldShapes[0]);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->kmRect().w, 30.0);
    EXPECT_EQ(rect->numberOfSegments(), 3);
    EXPECT_EQ(rect->fillColor().htmlFormattedSRGBString(), QStringLiteral("#85367d"));
    EXPECT_EQ(rect->strokeStyle(), ZWStyledShape::StrokeSolid);
    EXPECT_EQ(mapping.value(0).toMap().value(QStringLiteral("fillPatternTemplateName")),
              QStringLiteral("It's \"dots\""));
}

TEST(ZWStyledShape, ScriptTextCarriesTheVertexRecords)
{
    auto shape = RenderTestPolyline({{0, 0}, {1, 0}, {1, 1}});
    shape->setVertexInfo(weight(1.5), 2);
    // In the script text each segment carries the record of its start vertex, with three decimals
    // on the weight. The extra vertex of an open shape appears once as lastVertex, with the flags
    // set by weight().
    const QString text = shape->jsonRepresentation();
    EXPECT_TRUE(text.contains(QStringLiteral("'end': [1, 0], 'viflags': 0, 'sweight': 0.000}")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("'viflags': 0, 'sweight': 0.000, 'lastVertex': { 'viflags': 1073741825, 'sweight': 1.500 }}")));
}

TEST(ZWStyledShape, CopiesAreIndependent)
{
    const ZWStyledShapePtr shape = styledExample();
    // A deep copy: the gradient and the pattern are new objects, and changing a record on the copy
    // leaves the original alone.
    auto copy = std::dynamic_pointer_cast<ZWStyledShape>(shape->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*shape));
    EXPECT_NE(copy->fillGradientStyle(), shape->fillGradientStyle());
    EXPECT_NE(copy->fillPattern(), shape->fillPattern());
    EXPECT_EQ(copy->vertexInfoForIndex(1).attributes, shape->vertexInfoForIndex(1).attributes);
    copy->setVertexInfo(weight(9), 1);
    EXPECT_EQ(shape->vertexInfoForIndex(1).strokeWeight, 2.0);

    // Pieces split at breaks keep their vertex records.
    auto broken = RenderTestPolyline({{0, 0}, {1, 0}});
    const KMCurveSegment apart = line({5, 5}, {6, 5});
    // The inserted segment starts away from (1, 0), which breaks continuity and gives two pieces.
    // Vertex 2, the end of the inserted segment, becomes vertex 1 of the second piece.
    broken->insertSegments(&apart, 1, 1);
    broken->setVertexInfo(weight(4), 2);
    const auto pieces = broken->curveListsForContinuityBreaks();
    ASSERT_EQ(pieces.size(), 2);
    auto second = std::dynamic_pointer_cast<ZWStyledShape>(pieces[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->vertexInfoForIndex(1).strokeWeight, 4.0);
}

TEST(ZWStyledShape, KeyedArchive)
{
    ShapesTestRegisterTypes();
    const ZWStyledShapePtr shape = styledExample();
    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(shape, &error);
    ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
    auto read = std::dynamic_pointer_cast<ZWStyledShape>(ZWKeyedUnarchiver::unarchiveObjectWithData(data, nullptr, &error));
    ASSERT_TRUE(read) << error.description.toStdString();
    EXPECT_TRUE(read->isEqual(*shape));

    // Archives from before gradient fills have no fill style: colour fill, any stored gradient unread.
    QVariantMap encoded = PlinthMemoryCoder::archive(shape);
    EXPECT_TRUE(encoded.contains(QStringLiteral("styledShape::fillGradientStyle")));
    encoded.remove(QStringLiteral("styledShape::fillStyle"));
    // A negative stored width is clamped to 0 on reading, just as the setter clamps it.
    encoded.insert(QStringLiteral("styledShape::strokeWidth"), -3.0);
    auto old = std::dynamic_pointer_cast<ZWStyledShape>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->fillStyle(), ZWStyledShape::FillColor);
    EXPECT_FALSE(old->fillGradientStyle());
    EXPECT_EQ(old->strokeWidth(), 0.0);
    EXPECT_EQ(old->vertexInfoForIndex(1).strokeWeight, 2.0);

    // An object that is not a pattern is not taken as one.
    ZWLogCapture log;
    // The pattern key holds an archived gradient style; reading drops it and logs the key by name.
    encoded.insert(QStringLiteral("styledShape::fillPattern"), PlinthMemoryCoder::archive(std::make_shared<ZWGradientStyle>()));
    old = std::dynamic_pointer_cast<ZWStyledShape>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->fillPattern());
    EXPECT_TRUE(log.contains(QStringLiteral("styledShape::fillPattern")));

    // A shape without segments writes no vertex entries.
    const QVariantMap bare = PlinthMemoryCoder::archive(std::make_shared<ZWStyledShape>());
    EXPECT_FALSE(bare.contains(QStringLiteral("styledShape::vertexInfoPlist")));
    // The default fill colour is not written while the shape has no fill colour of its own.
    EXPECT_FALSE(bare.contains(QStringLiteral("styledShape::fillColor")));
    EXPECT_EQ(bare.value(QStringLiteral("styledShape::fillStyle")), 1);
}

TEST(ZWStyledShape, PiecesTakeTheirOwnVertexRecordsAndEveryStyle)
{
    const ZWStyledShapePtr shape = styledExample(); // (0, 0) → (10, 0) → (10, 10), closed
    const KMCurveSegment apart[] = {line({20, 0}, {21, 0}), line({21, 0}, {22, 0}), line({30, 0}, {31, 0})};
    // This gives segments (0,0)-(10,0), (10,0)-(10,10), (20,0)-(21,0), (21,0)-(22,0) and
    // (30,0)-(31,0). Breaks fall before segments 2 and 4, making the pieces 0–1, 2–3 and 4.
    shape->insertSegments(apart, 3, 2);
    for (qint64 v : {0, 2, 3, 4, 5}) // vertex 1 keeps its weight of 2 and its attributes
        shape->setVertexInfo(weight(double(v + 1)), v);
    const auto pieces = shape->curveListsForContinuityBreaks();
    ASSERT_EQ(pieces.size(), 3);
    // Vertex v of the shape is the end of segment v − 1: a piece of segments i … j takes records i … j + 1.
    const QList<QList<double>> weights{{1, 2, 3}, {3, 4, 5}, {5, 6}};
    // Segment index at which each piece starts, ending with the total of 5, used to cut the same
    // piece out of a full copy.
    const QList<qint64> starts{0, 2, 4, 5};
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        auto piece = std::dynamic_pointer_cast<ZWStyledShape>(pieces[k]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(weightsOf(*piece), weights[k]) << "piece " << k;
        // Each piece keeps the closed flag and every style, with its own gradient and pattern
        // objects.
        EXPECT_TRUE(piece->isClosed());
        EXPECT_EQ(piece->strokeWidth(), 2.5);
        EXPECT_EQ(piece->strokeCapStyle(), quint64(ZWStyledShape::CapRound));
        ASSERT_TRUE(piece->fillGradientStyle());
        EXPECT_NE(piece->fillGradientStyle(), shape->fillGradientStyle());
        EXPECT_TRUE(piece->fillGradientStyle()->isEqual(*shape->fillGradientStyle()));
        EXPECT_NE(piece->fillPattern(), shape->fillPattern());
        // The same piece cut from a whole copy of the shape.
        auto cut = std::dynamic_pointer_cast<ZWStyledShape>(shape->copyObject());
        // Truncating keeps records 0 to starts[k + 1]. Each deletion of segment 0 then drops the
        // current vertex 0, leaving exactly the piece's records.
        cut->setNumberOfSegments(starts[k + 1]);
        for (qint64 i = 0; i < starts[k]; ++i)
            cut->deleteSegmentAtIndex(0);
        EXPECT_TRUE(piece->isEqual(*cut)) << "piece " << k;
    }
    EXPECT_EQ(std::dynamic_pointer_cast<ZWStyledShape>(pieces[0])->vertexInfoForIndex(1).attributes,
              shape->vertexInfoForIndex(1).attributes);

    // A shape without weights gives pieces without weights.
    auto bare = std::make_shared<ZWStyledShape>();
    const KMCurveSegment two[] = {line({0, 0}, {1, 0}), line({5, 5}, {6, 5})};
    // Two disjoint segments with no records at all, to show that splitting adds no weights.
    bare->initWithSegmentCount(2, two);
    const auto barePieces = bare->curveListsForContinuityBreaks();
    ASSERT_EQ(barePieces.size(), 2);
    EXPECT_FALSE(std::dynamic_pointer_cast<ZWStyledShape>(barePieces[1])->hasPerVertexStrokeWeights());
}
