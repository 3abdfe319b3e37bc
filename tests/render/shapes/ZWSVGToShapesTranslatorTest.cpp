/*
 * Tests SVG reading at three levels. The lowest is ZWSVGPath's path-data parser; next come
 * ZWSVGValueReader's transform, colour, length and opacity readers; on top is
 * ZWSVGToShapesTranslator, which turns whole documents into styled shapes. Fixture tests read
 * files under svg/ at a chosen scale factor, and text tests wrap a fragment in a 100 × 100
 * document. describe flattens segments into comparable strings. The later tests pin down limits
 * and error codes for oversized, deeply nested or entity-expanding input and for unreadable or
 * non-SVG documents.
 */
#include "PlinthTestSupport.h"
#include "ShapesTestSupport.h"
#include "ZWSVGDocument.h"
#include "ZWSVGPath.h"
#include "ZWSVGToShapesTranslator.h"
#include "ZWSVGValueReader.h"

#include <gtest/gtest.h>

namespace {

// Without an error pointer the helper itself checks that reading succeeded. With one, the caller
// checks the error, which the failure tests need.
QList<ZWStyledShapePtr> shapesOfFixture(const QString& name, double scale = 1, ZWError* error = nullptr)
{
    ZWSVGToShapesTranslator translator;
    translator.setScaleFactor(scale);
    ZWError local;
    const auto shapes = translator.styledShapesFromSVGFileAtPath(PlinthFixturePath(QStringLiteral("svg/") + name),
                                                                 error ? error : &local);
    if (!error) {
        EXPECT_TRUE(local.isNull()) << local.description.toStdString();
    }
    return shapes;
}

QList<ZWStyledShapePtr> shapesOfText(const QString& svg, ZWError* error = nullptr)
{
    ZWSVGToShapesTranslator translator;
    return translator.styledShapesFromSVGData(svg.toUtf8(), error);
}

QString svg(const QString& body)
{
    // The SVG namespace on the root lets each fragment be read as SVG.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">") + body +
           QStringLiteral("</svg>");
}

// The segments as "type: start -> end" lines, with control points for curves.
QStringList describe(const ZWStyledShape& shape)
{
    QStringList out;
    for (qint64 i = 0; i < shape.numberOfSegments(); ++i) {
        const KMCurveSegment& s = shape.curveSegmentsArray()[i];
        auto p = [](const QPointF& q) {
            // Rounded to thousandths, without a negative zero.
            return QStringLiteral("(%1, %2)").arg(std::round(q.x() * 1000) / 1000 + 0.0).arg(std::round(q.y() * 1000) / 1000 + 0.0);
        };
        // The segment type prints as a number: 0 for the straight segments and 3 for the cubic
        // ones these tests meet.
        QString line = QStringLiteral("%1: %2 -> %3").arg(s.type).arg(p(ZWSegmentStart(s)), p(ZWSegmentEnd(s)));
        if (s.type != ZWCurveList::SegmentStraight)
            line += QStringLiteral(" via %1 %2").arg(p(ZWSegmentControl1(s)), p(ZWSegmentControl2(s)));
        out.append(line);
    }
    return out;
}

ZWColor rgba255(int r, int g, int b, int a = 255)
{
    // Channels are divided by 255, so a = 127 gives alpha 127/255, just under one half.
    return ZWColor::colorWithRGBA_sRGB(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

} // namespace

TEST(ZWSVGValueReader, PathData)
{
    struct Row {
        const char* data;
        QStringList expected; // elements: "M x y", "L x y", "Q cx cy x y", "C …", "Z"
        bool complete;
    };
    auto text = [](const ZWSVGPath& path) {
        QStringList out;
        for (const ZWSVGPathElement& e : path.elements()) {
            auto n = [](double v) { return QString::number(std::round(v * 1000) / 1000 + 0.0); };
            auto p = [&](int i) { return n(e.points[i].x()) + QLatin1Char(' ') + n(e.points[i].y()); };
            switch (e.type) {
            case ZWSVGPathElement::MoveTo: out.append(QStringLiteral("M ") + p(0)); break;
            case ZWSVGPathElement::LineTo: out.append(QStringLiteral("L ") + p(0)); break;
            case ZWSVGPathElement::QuadTo: out.append(QStringLiteral("Q %1 %2").arg(p(0), p(1))); break;
            case ZWSVGPathElement::CubicTo: out.append(QStringLiteral("C %1 %2 %3").arg(p(0), p(1), p(2))); break;
            case ZWSVGPathElement::Close: out.append(QStringLiteral("Z")); break;
            }
        }
        return out;
    };
    // In the second row, a relative m followed by implicit relative line-tos gives (10, 10) and
    // (20, 10); then h5 gives (25, 10), v-5 (25, 5), H0 (0, 5) and V1 (0, 1). In the S row the
    // first control (7, 8) reflects (3, 4) about (5, 6). In the T row (15, -5) reflects (5, 5)
    // about (10, 0), and t reflects that about (20, 0) to give (25, 5).
    const Row rows[] = {
        {"M10 10 L20 10 20 20z", {"M 10 10", "L 20 10", "L 20 20", "Z"}, true},
        {"m10,10 10,0 h5 v-5 H0 V1", {"M 10 10", "L 20 10", "L 25 10", "L 25 5", "L 0 5", "L 0 1"}, true},
        {"M0-1.5e1.5.5", {"M 0 -15", "L 0.5 0.5"}, true}, // numbers run into each other
        {"M0 0 C 1 2 3 4 5 6 S 9 9 10 10", {"M 0 0", "C 1 2 3 4 5 6", "C 7 8 9 9 10 10"}, true},
        {"M0 0 s 1 1 2 0", {"M 0 0", "C 0 0 1 1 2 0"}, true},
        {"M0 0 Q 5 5 10 0 T 20 0 t 10 0", {"M 0 0", "Q 5 5 10 0", "Q 15 -5 20 0", "Q 25 5 30 0"}, true},
        {"M0 0 L10 0 Z l 0 10", {"M 0 0", "L 10 0", "Z", "M 0 0", "L 0 10"}, true}, // after a close: from the start
        {"M0 0 A 10 10 0 0 1 20 0", {"M 0 0", "C 0 -5.523 4.477 -10 10 -10", "C 15.523 -10 20 -5.523 20 0"}, true},
        {"M0 0 a 0 5 0 1 1 10 0", {"M 0 0", "L 10 0"}, true}, // a zero radius is a line
        {"M0 0 a5 5 0 1010 0", {"M 0 0", "C 0 2.761 2.239 5 5 5", "C 7.761 5 10 2.761 10 0"}, true}, // packed flags
        {"M0 0 L10 0 L20", {"M 0 0", "L 10 0"}, false}, // an error keeps what came before
        {"L10 10", {}, false},                             // must begin with a move-to
        {"M 1 1 x 2 2", {"M 1 1"}, false},
        {"", {}, true},
    };
    // In the arc rows, a half circle of radius 10 from (0, 0) to (20, 0) becomes two cubics
    // through (10, -10), with control offsets of 10 × 0.5523 = 5.523. "1010 0" reads as flags 1
    // and 0, then x 10 and y 0. "M0-1.5e1.5.5" splits into 0, -1.5e1, .5 and .5.
    for (const Row& row : rows) {
        // complete starts as the opposite of the expected value, so each row proves fromPathData
        // writes it.
        bool complete = !row.complete;
        const ZWSVGPath path = ZWSVGPath::fromPathData(QString::fromLatin1(row.data), &complete);
        EXPECT_EQ(text(path), row.expected) << row.data;
        EXPECT_EQ(complete, row.complete) << row.data;
    }
    // The points (0, 0), (10, 5) and (4, -2) span x from 0 to 10 and y from -2 to 5, so the bounds
    // start at (0, -2) with size 10 × 7.
    EXPECT_EQ(ZWSVGPath::fromPathData(u"M0 0 L 10 5 L 4 -2").bounds(), QRectF(0, -2, 10, 7));
}

TEST(ZWSVGValueReader, TransformsColoursAndLengths)
{
    // Each transform is applied to (1, 2). translate(10, 20) scale(2) scales first to (2, 4), then
    // moves to (12, 24). rotate(90) maps (x, y) to (-y, x), giving (-2, 1), and rotate(90 1 1)
    // turns the offset (0, 1) about (1, 1) into (0, 1). skewX(45) adds y × tan 45 to x, giving 3.
    const QPointF p(1, 2);
    struct TransformRow {
        const char* text;
        QPointF expected;
    };
    const TransformRow transforms[] = {
        {"translate(10)", {11, 2}},
        {"translate(10, 20) scale(2)", {12, 24}},      // the last item acts first
        {"scale(2 3)", {2, 6}},
        {"rotate(90)", {-2, 1}},
        {"rotate(90 1 1)", {0, 1}},
        {"matrix(1 0 0 1 5 6)", {6, 8}},
        {"skewX(45)", {3, 2}},
        {"skewY(45)", {1, 3}},
        {" translate( 1 , 1 ) , scale(2) ", {3, 5}},
        {"translate(1) bogus(2)", {1, 2}},             // an error drops the whole list
        {"", {1, 2}},
    };
    for (const TransformRow& row : transforms) {
        const QPointF mapped = ZWSVGValueReader::transform(QString::fromLatin1(row.text)).map(p);
        EXPECT_TRUE(ShapesTestNear(mapped, row.expected, 1e-9))
            << row.text << " gives " << mapped.x() << ", " << mapped.y();
    }

    struct ColorRow {
        const char* text;
        std::optional<quint32> expected;
    };
    // Expected values are packed as RRGGBBAA, so #f00 gives 0xff0000ff. 50% of 255 is 127.5, which
    // becomes 0x80. nullopt marks text that is no colour, among them "none", currentColor and
    // url().
    const ColorRow colors[] = {
        {"#f00", 0xff0000ffu},         {"#ff000080", 0xff000080u},  {"#12345", std::nullopt},
        {"#0a64c8", 0x0a64c8ffu},      {"rgb(10, 20, 30)", 0x0a141effu}, {"rgb(100%, 0%, 50%)", 0xff0080ffu},
        {"rgba(0,0,255,0.5)", 0x0000ff80u}, {"RGB(1 2 3)", 0x010203ffu},   {"green", 0x008000ffu},
        {"SteelBlue", 0x4682b4ffu},    {"transparent", 0u},         {"none", std::nullopt},
        {"currentColor", std::nullopt}, {"url(#a)", std::nullopt},  {"notacolour", std::nullopt},
        {"hsl(120, 100%, 25%)", 0x008000ffu}, {"hsla(240, 100%, 50%, 0.5)", 0x0000ff80u},
        {"hsl(0 0% 100%)", 0xffffffffu},
    };
    for (const ColorRow& row : colors)
        EXPECT_EQ(ZWSVGValueReader::packedColor(QString::fromLatin1(row.text)), row.expected) << row.text;

    EXPECT_EQ(ZWSVGValueReader::length(u"12", 200), 12.0);
    // 1in is 96 user units, the CSS pixels per inch. 25% is taken of the reference 200, giving 50.
    // The third argument is what the reader answers for text it cannot take.
    EXPECT_EQ(ZWSVGValueReader::length(u"1in", 200), 96.0);
    EXPECT_EQ(ZWSVGValueReader::length(u"25%", 200), 50.0);
    EXPECT_EQ(ZWSVGValueReader::length(u"", 200), 0.0);
    EXPECT_EQ(ZWSVGValueReader::length(u"3 furlongs", 200, -1), -1.0);
    EXPECT_EQ(ZWSVGValueReader::opacity(u"50%"), 0.5);
    // Opacity above 1 is clamped to 1.
    EXPECT_EQ(ZWSVGValueReader::opacity(u"2"), 1.0);
    // An empty colour string gives opaque black and "none" an invalid colour. An empty colour with
    // opacity 0.5 gives black at 127/255, and an unknown name gives transparent black.
    EXPECT_EQ(ZWSVGToShapesTranslator::CGColorFromColorStr(QString(), QString()), rgba255(0, 0, 0));
    EXPECT_FALSE(ZWSVGToShapesTranslator::CGColorFromColorStr(QStringLiteral("none"), QStringLiteral("1")).isValid());
    EXPECT_EQ(ZWSVGToShapesTranslator::CGColorFromColorStr(QString(), QStringLiteral("0.5")), rgba255(0, 0, 0, 0).colorWithAlpha(127 / 255.0));
    EXPECT_EQ(ZWSVGToShapesTranslator::CGColorFromColorStr(QStringLiteral("bogus"), QString()), rgba255(0, 0, 0, 0));
}

TEST(ZWSVGToShapesTranslator, FilledPathAtScale2)
{
    const auto shapes = shapesOfFixture(QStringLiteral("filled-path.svg"), 2);
    ASSERT_EQ(shapes.size(), 1);
    const ZWStyledShape& s = *shapes[0];
    EXPECT_EQ(describe(s), (QStringList{"0: (20, 20) -> (40, 20)", "0: (40, 20) -> (40, 40)"}));
    EXPECT_TRUE(s.isClosed());
    EXPECT_EQ(s.fillStyle(), ZWStyledShape::FillColor);
    EXPECT_EQ(s.fillColor(), rgba255(255, 0, 0));
    EXPECT_EQ(s.strokeStyle(), ZWStyledShape::StrokeNone);
    EXPECT_EQ(s.strokeWidth(), 2.0);
}

TEST(ZWSVGToShapesTranslator, ElementsThatAreNotDrawnWhereTheyStand)
{
    const auto shapes = shapesOfFixture(QStringLiteral("defs.svg"));
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(describe(*shapes[0]),
              (QStringList{"0: (20, 30) -> (60, 30)", "0: (60, 30) -> (60, 40)", "0: (60, 40) -> (20, 40)"}));
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(0, 0, 255));
}

TEST(ZWSVGToShapesTranslator, Strokes)
{
    const auto shapes = shapesOfFixture(QStringLiteral("strokes.svg"));
    ASSERT_EQ(shapes.size(), 4);
    // An open path with no fill and a black stroke.
    EXPECT_FALSE(shapes[0]->isClosed());
    EXPECT_EQ(shapes[0]->fillStyle(), ZWStyledShape::FillNone);
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(0, 0, 0, 0));
    EXPECT_EQ(shapes[0]->strokeStyle(), ZWStyledShape::StrokeSolid);
    EXPECT_EQ(shapes[0]->strokeColor(), rgba255(0, 0, 0));
    EXPECT_EQ(shapes[0]->strokeCapStyle(), ZWStyledShape::CapButt); // "square" is not round
    // Only a stroke width: a solid black stroke; no fill property: opaque black, closed.
    EXPECT_EQ(shapes[1]->strokeStyle(), ZWStyledShape::StrokeSolid);
    EXPECT_EQ(shapes[1]->strokeWidth(), 3.0);
    EXPECT_EQ(shapes[1]->strokeCapStyle(), ZWStyledShape::CapRound);
    EXPECT_EQ(shapes[1]->fillColor(), rgba255(0, 0, 0));
    EXPECT_TRUE(shapes[1]->isClosed());
    // Stroke "none" and a fully transparent stroke: no stroke.
    EXPECT_EQ(shapes[2]->strokeStyle(), ZWStyledShape::StrokeNone);
    EXPECT_EQ(shapes[2]->strokeColor(), rgba255(0, 0, 0, 0));
    EXPECT_EQ(shapes[3]->strokeStyle(), ZWStyledShape::StrokeNone);

    // A negative stroke width becomes 0.
    const auto negative = shapesOfText(svg(QStringLiteral("<path d='M0 0 L1 1' stroke='red' stroke-width='-2'/>")));
    ASSERT_EQ(negative.size(), 1);
    // A negative width read from the file is stored as 0.
    EXPECT_EQ(negative[0]->strokeWidth(), 0.0);
}

TEST(ZWSVGToShapesTranslator, FillOpacity)
{
    const auto shapes = shapesOfFixture(QStringLiteral("fill-opacity.svg"));
    ASSERT_EQ(shapes.size(), 3);
    // Alpha 127 is half opacity with the fraction dropped; the first two shapes must read the
    // same.
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(0, 128, 0, 127));
    EXPECT_EQ(shapes[1]->fillColor(), rgba255(0, 128, 0, 127));
    EXPECT_EQ(shapes[2]->fillColor(), rgba255(0, 0, 0));
    EXPECT_TRUE(shapes[2]->isClosed());
}

TEST(ZWSVGToShapesTranslator, QuadraticCurvesBecomeCubicSegments)
{
    const auto shapes = shapesOfFixture(QStringLiteral("quadratic.svg"));
    ASSERT_EQ(shapes.size(), 1);
    // Each cubic control lies two thirds of the way from an end to the quadratic's control: 30 +
    // 2/3 × (50 − 30) = 43.333 and 50 + 2/3 × (10 − 50) = 23.333. The quadratic's control is
    // therefore (50, 10).
    EXPECT_EQ(describe(*shapes[0]), (QStringList{"0: (10, 50) -> (30, 50)",
                                                 "3: (30, 50) -> (70, 50) via (43.333, 23.333) (56.667, 23.333)",
                                                 "0: (70, 50) -> (90, 50)"}));
    EXPECT_FALSE(shapes[0]->isClosed());
    // The cubic traces the quadratic: its middle is the quadratic's middle, (50, 30).
    EXPECT_TRUE(ShapesTestNear(ZWCurveList::pointOnSegment(shapes[0]->curveSegmentsArray()[1], 0.5), {50, 30}, 1e-9));
}

TEST(ZWSVGToShapesTranslator, SubpathsBecomeBrokenSegments)
{
    const auto shapes = shapesOfFixture(QStringLiteral("subpaths.svg"));
    ASSERT_EQ(shapes.size(), 1);
    // No segment spans the gap from (10, 0) to (20, 0); the break splits the shape into two curve
    // lists.
    EXPECT_EQ(describe(*shapes[0]), (QStringList{"0: (0, 0) -> (10, 0)", "0: (20, 0) -> (30, 0)"}));
    EXPECT_EQ(shapes[0]->curveListsForContinuityBreaks().size(), 2);
}

TEST(ZWSVGToShapesTranslator, TransformsOfTheElementAndItsAncestors)
{
    const auto shapes = shapesOfFixture(QStringLiteral("transform.svg"), 0.5);
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(describe(*shapes[0]),
              (QStringList{"0: (30, 15) -> (30, 25)", "0: (30, 25) -> (10, 25)", "0: (10, 25) -> (10, 15)"}));
    EXPECT_TRUE(shapes[0]->isClosed());
    EXPECT_EQ(shapes[0]->strokeWidth(), 1.5); // 1.5 × the group's scale 2 × the scale factor 0.5
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(255, 128, 0));
}

TEST(ZWSVGToShapesTranslator, LinearGradients)
{
    const auto shapes = shapesOfFixture(QStringLiteral("gradient.svg"), 2);
    ASSERT_EQ(shapes.size(), 2);
    for (const auto& shape : shapes) {
        EXPECT_EQ(shape->fillStyle(), ZWStyledShape::FillGradient);
        EXPECT_TRUE(shape->isClosed());
        ASSERT_TRUE(shape->fillGradientStyle());
        const ZWGradientPtr g = shape->fillGradientStyle()->gradient();
        EXPECT_EQ(g->gradientType(), ZWGradient::Linear);
        ASSERT_EQ(g->numberOfColorStops(), 3);
        EXPECT_EQ(g->colorStopAtIndex(0), rgba255(255, 0, 0));
        EXPECT_EQ(g->colorStopAtIndex(1), rgba255(0, 255, 0).colorWithAlpha(0.5));
        EXPECT_EQ(g->colorStopAtIndex(2), rgba255(0, 0, 255));
        EXPECT_DOUBLE_EQ(g->positionOfColorStopAtIndex(1), 0.3);
        EXPECT_EQ(shape->fillGradientStyle()->originPoint(), QPointF(20, 0));
    }
    EXPECT_EQ(shapes[0]->fillGradientStyle()->endPoint(), QPointF(220, 0));
    // Without an end x: the right edge of the path.
    EXPECT_EQ(shapes[1]->fillGradientStyle()->endPoint(), QPointF(160, 0));
}

TEST(ZWSVGToShapesTranslator, GradientReferencesThatGiveNoGradient)
{
    const QString defs = QStringLiteral(
        "<defs><linearGradient id='one'><stop offset='0' stop-color='red'/></linearGradient></defs>");
    // None of these six fill values yields a usable gradient: the reference is cut short, empty or
    // unknown, or it names a gradient with only one stop. The shape still takes the gradient fill
    // style but has no gradient style to draw with.
    for (const char* fill : {"url", "url(", "url(#)", "url(#missing)", "url(#one)", "url('#one')"}) {
        const auto shapes = shapesOfText(svg(defs + QStringLiteral("<rect width='10' height='10' fill=\"%1\"/>")
                                                        .arg(QString::fromLatin1(fill))));
        ASSERT_EQ(shapes.size(), 1) << fill;
        EXPECT_EQ(shapes[0]->fillStyle(), ZWStyledShape::FillGradient) << fill;
        EXPECT_FALSE(shapes[0]->fillGradientStyle()) << fill;
    }
}

TEST(ZWSVGToShapesTranslator, StyleCascade)
{
    const auto shapes = shapesOfFixture(QStringLiteral("styles.svg"));
    ASSERT_EQ(shapes.size(), 5);
    // Style sheet rules beat presentation attributes; the style attribute beats both.
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(255, 128, 0));
    EXPECT_EQ(shapes[0]->strokeColor(), rgba255(0, 0, 0));
    EXPECT_EQ(shapes[0]->strokeCapStyle(), ZWStyledShape::CapRound); // inherited from the group
    EXPECT_EQ(shapes[1]->fillStyle(), ZWStyledShape::FillNone);   // the more specific rule
    EXPECT_EQ(shapes[1]->strokeWidth(), 4.0);
    EXPECT_EQ(shapes[1]->strokeColor(), rgba255(0, 128, 128));     // currentColor
    EXPECT_EQ(shapes[2]->fillColor(), rgba255(128, 0, 128));       // #special over fill="red"
    EXPECT_EQ(shapes[3]->fillColor(), rgba255(0, 0, 255));         // inherited from the group
    EXPECT_EQ(shapes[3]->strokeStyle(), ZWStyledShape::StrokeNone);
    EXPECT_EQ(shapes[4]->fillColor(), rgba255(255, 255, 0));
}

TEST(ZWSVGToShapesTranslator, SelectorsWithCombinatorsAndAttributes)
{
    const auto shapes = shapesOfFixture(QStringLiteral("selectors.svg"));
    ASSERT_EQ(shapes.size(), 6);
    const ZWColor expected[] = {
        rgba255(0, 0, 0),     // "rect"
        rgba255(0, 255, 0),   // "g.grp > rect.direct" beats "g.grp rect"
        rgba255(0, 128, 128), // "rect.direct + rect": as specific as "g.grp rect", and later
        rgba255(255, 128, 0), // "g.grp g rect:first-child", an hsl() colour
        rgba255(255, 0, 255), // "g rect[data-kind=special]"
        rgba255(0, 0, 0),     // outside any group; the rule with a broken selector is dropped whole
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shapes[i]->fillColor(), expected[i]) << "rectangle " << i;
    EXPECT_EQ(shapes[4]->strokeStyle(), ZWStyledShape::StrokeSolid); // [data-tags~=hot]
    EXPECT_EQ(shapes[4]->strokeColor(), rgba255(255, 0, 0));
    EXPECT_EQ(shapes[3]->strokeStyle(), ZWStyledShape::StrokeNone);

    // Descendant steps over a deep tree: matched without trying every choice of ancestors.
    QString deep = QStringLiteral("<style>g g g g g g g g rect { fill: red } x g g g g g g g rect { fill: blue }"
                                  " g > g > g + g rect { fill: lime }</style>");
    for (int i = 0; i < 250; ++i)
        deep += QStringLiteral("<g>");
    deep += QStringLiteral("<rect width='1' height='1'/>");
    for (int i = 0; i < 250; ++i)
        deep += QStringLiteral("</g>");
    ZWError error;
    const auto deepShapes = shapesOfText(svg(deep), &error);
    ASSERT_EQ(deepShapes.size(), 1) << error.description.toStdString();
    EXPECT_EQ(deepShapes[0]->fillColor(), rgba255(255, 0, 0));
}

TEST(ZWSVGToShapesTranslator, ImportantDeclarationsInTheCascade)
{
    const auto shapes = shapesOfFixture(QStringLiteral("cascade.svg"));
    ASSERT_EQ(shapes.size(), 4);
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(255, 0, 0));   // an important sheet rule beats the style attribute
    EXPECT_EQ(shapes[0]->strokeColor(), rgba255(0, 255, 0)); // which beats a normal one
    EXPECT_EQ(shapes[1]->fillColor(), rgba255(255, 255, 0)); // important in the style attribute beats both
    EXPECT_EQ(shapes[2]->fillColor(), rgba255(255, 0, 0));   // important beats a more specific selector
    EXPECT_EQ(shapes[3]->strokeWidth(), 3.0);
    EXPECT_EQ(shapes[3]->strokeColor(), rgba255(0, 0, 0));
}

TEST(ZWSVGToShapesTranslator, WhatIsNotDisplayedIsNotImported)
{
    const auto shapes = shapesOfFixture(QStringLiteral("hidden.svg"));
    QList<double> lefts;
    for (const auto& shape : shapes)
        lefts.append(ZWSegmentStart(shape->curveSegmentsArray()[0]).x());
    // Only three shapes are imported, identified by where their first segment starts.
    EXPECT_EQ(lefts, (QList<double>{0, 50, 70}));
}

TEST(ZWSVGToShapesTranslator, HostileFilesAreRefusedOrReadSafely)
{
    // An arc whose end lies beyond the doubles' range becomes a line instead of undefined numbers.
    auto shapes = shapesOfText(svg(QStringLiteral("<path d='M0 0 A1e308 1e308 0 0 1 1e308 1e308 "
                                                  "a1e308 1e308 0 0 1 1e308 1e308' fill='none' stroke='red'/>")));
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(shapes[0]->lastSegment().type, quint64(ZWCurveList::SegmentStraight));

    // More path elements than a file may hold, in one path or in many.
    ZWSVGToShapesTranslator translator;
    // The limit counts path elements across the whole file. One path of M plus 60 h is 61 elements
    // and passes.
    translator.setMaxPathElements(100);
    ZWError error;
    const QString path = QStringLiteral("M0 0") + QStringLiteral("h1").repeated(60);
    EXPECT_EQ(translator.styledShapesFromSVGData(svg(QStringLiteral("<path d='%1'/>").arg(path)).toUtf8(), &error).size(), 1);
    EXPECT_TRUE(error.isNull());
    // Doubling the path gives 121 elements, and two paths give 122 in total. The arc row has only
    // 32 elements, so its refusal shows the count includes what arcs expand into.
    for (const QString& body : {QStringLiteral("<path d='%1%1'/>").arg(path), QStringLiteral("<path d='%1'/><path d='%1'/>").arg(path),
                                QStringLiteral("<path d='M0 0 A1 1 0 1 1 0 1%1'/>").arg(QStringLiteral(" a1 1 0 1 1 0 1").repeated(30))}) {
        error = ZWError();
        EXPECT_TRUE(translator.styledShapesFromSVGData(svg(body).toUtf8(), &error).isEmpty());
        EXPECT_EQ(error.code, ZWSVGDocument::TooLargeError);
    }

    // An element with more attributes than the XML reader handles in linear time, written out or
    // from the document type's defaults, and a document type declaration too long to read.
    QString attributes;
    // Looping up to kMaxAttributes inclusive gives one attribute more than the limit.
    for (int i = 0; i <= ZWSVGDocument::kMaxAttributes; ++i)
        attributes += QStringLiteral(" a%1='1'").arg(i);
    QString defaults = QStringLiteral("<!DOCTYPE svg [<!ATTLIST rect");
    for (int i = 0; i <= ZWSVGDocument::kMaxAttributes; ++i)
        defaults += QStringLiteral(" d%1 CDATA 'v'").arg(i);
    defaults += QStringLiteral(">]>");
    // The same oversized attribute list arrives three ways: written out, through an entity
    // expansion, and from ATTLIST defaults. The last row fills a comment with
    // kMaxDeclarationLength x's, so the declaration with its markup goes past the limit.
    const QString rows[] = {
        svg(QStringLiteral("<rect width='1' height='1'%1/>").arg(attributes)),
        QStringLiteral("<!DOCTYPE svg [<!ENTITY r \"<rect%1/>\">]>").arg(attributes) + svg(QStringLiteral("&r;")),
        defaults + svg(QStringLiteral("<rect width='1' height='1'/>")),
        QStringLiteral("<!DOCTYPE svg [<!-- %1 -->]>").arg(QString(ZWSVGDocument::kMaxDeclarationLength, QLatin1Char('x'))) +
            svg(QString()),
    };
    for (const QString& text : rows) {
        error = ZWError();
        EXPECT_TRUE(shapesOfText(text, &error).isEmpty()) << text.left(60).toStdString();
        EXPECT_EQ(error.code, ZWSVGDocument::TooLargeError) << text.left(60).toStdString();
    }
}

TEST(ZWSVGToShapesTranslator, EntitiesStayInsideTheDocument)
{
    // Declared entities expand; the external one is never loaded, nor the external DTD.
    const auto shapes = shapesOfFixture(QStringLiteral("entities.svg"));
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(shapes[0]->fillColor(), rgba255(10, 100, 200));

    // An exponential expansion is refused before it happens.
    ZWError error;
    EXPECT_TRUE(shapesOfFixture(QStringLiteral("entity-bomb.svg"), 1, &error).isEmpty());
    EXPECT_EQ(error.domain, kVivuErrorDomain);
    EXPECT_EQ(error.code, ZWSVGDocument::EntityExpansionError);

    // So is a modest entity referenced very often.
    QString many = QStringLiteral("<!DOCTYPE svg [<!ENTITY big \"%1\">]><svg xmlns='http://www.w3.org/2000/svg'><desc>")
                       .arg(QString(5000, QLatin1Char('x')));
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("&big;");
    many += QStringLiteral("</desc><rect width='1' height='1'/></svg>");
    error = ZWError();
    EXPECT_TRUE(shapesOfText(many, &error).isEmpty());
    EXPECT_EQ(error.code, ZWSVGDocument::EntityExpansionError);

    // So is an attribute default that every element copies.
    QString defaults = QStringLiteral("<!DOCTYPE svg [<!ATTLIST rect title CDATA \"%1\">]>"
                                      "<svg xmlns='http://www.w3.org/2000/svg'>")
                           .arg(QString(20000, QLatin1Char('y')));
    for (int i = 0; i < 100; ++i)
        defaults += QStringLiteral("<rect width='1' height='1'/>");
    defaults += QStringLiteral("</svg>");
    error = ZWError();
    EXPECT_TRUE(shapesOfText(defaults, &error).isEmpty());
    EXPECT_EQ(error.code, ZWSVGDocument::EntityExpansionError);

    // Parameter entities and entities that refer to themselves are refused.
    for (const char* doctype : {"<!DOCTYPE svg [<!ENTITY % p \"x\">]>", "<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>"}) {
        error = ZWError();
        // In the second doctype, a and b refer to each other, so expansion would never end.
        EXPECT_TRUE(shapesOfText(QString::fromLatin1(doctype) + svg(QStringLiteral("<rect width='1' height='1'/>")), &error)
                        .isEmpty());
        EXPECT_EQ(error.code, ZWSVGDocument::EntityExpansionError) << doctype;
    }
}

TEST(ZWSVGToShapesTranslator, FilesThatCannotBeReadOrParsed)
{
    ZWError error;
    EXPECT_TRUE(shapesOfFixture(QStringLiteral("no-such-file.svg"), 1, &error).isEmpty());
    EXPECT_EQ(error.code, ZWSVGDocument::CannotReadError);

    struct Row {
        const char* text;
        int code;
    };
    // An undeclared entity and an empty text both count as not well formed. A well-formed document
    // whose root is not svg gives NotSVGError, and every row must also carry a description.
    const Row rows[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg'><rect></svg>", ZWSVGDocument::NotWellFormedError},
        {"", ZWSVGDocument::NotWellFormedError},
        {"<html><body/></html>", ZWSVGDocument::NotSVGError},
        {"<svg xmlns='http://www.w3.org/2000/svg'>&undeclared;</svg>", ZWSVGDocument::NotWellFormedError},
    };
    for (const Row& row : rows) {
        error = ZWError();
        EXPECT_TRUE(shapesOfText(QString::fromLatin1(row.text), &error).isEmpty()) << row.text;
        EXPECT_EQ(error.code, row.code) << row.text;
        EXPECT_FALSE(error.description.isEmpty());
    }

    // Deep nesting is refused rather than recursed into.
    QString deep;
    // 300 levels are refused while the 250 levels in the selector test pass, so the nesting limit
    // lies between the two.
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("<g>");
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("</g>");
    error = ZWError();
    EXPECT_TRUE(shapesOfText(svg(deep), &error).isEmpty());
    EXPECT_EQ(error.code, ZWSVGDocument::TooLargeError);

    // A document without shapes is no error.
    error = ZWError();
    // Text elements are not imported, so this yields no shapes and still no error.
    EXPECT_TRUE(shapesOfText(svg(QStringLiteral("<g><text>hi</text></g>")), &error).isEmpty());
    EXPECT_TRUE(error.isNull());
}

TEST(ZWSVGToShapesTranslator, BasicShapes)
{
    // Of nine elements, six become shapes: the zero-width rect, the circle with a negative radius
    // and the empty path yield none.
    const auto shapes = shapesOfText(svg(QStringLiteral(
        "<circle cx='50' cy='50' r='10'/><ellipse cx='0' cy='0' rx='4' ry='2' fill='none' stroke='red'/>"
        "<line x1='0' y1='0' x2='10' y2='5' stroke='black'/><polyline points='0,0 10,0 10,10' fill='none' stroke='red'/>"
        "<polygon points='0 0 10 0 5 5'/><rect x='0' y='0' width='20' height='10' rx='2'/><rect width='0' height='5'/>"
        "<circle r='-1'/><path d=''/>")));
    ASSERT_EQ(shapes.size(), 6);
    // The circle's first quarter runs from (60, 50) to (50, 60), with controls 10 × 0.5523 = 5.523
    // from the ends.
    EXPECT_EQ(describe(*shapes[0]).first(), QStringLiteral("3: (60, 50) -> (50, 60) via (60, 55.523) (55.523, 60)"));
    EXPECT_EQ(shapes[0]->numberOfSegments(), 4);
    EXPECT_EQ(shapes[1]->numberOfSegments(), 4);
    EXPECT_TRUE(shapes[1]->isClosed()); // the ellipse closes itself
    EXPECT_EQ(describe(*shapes[2]), (QStringList{"0: (0, 0) -> (10, 5)"}));
    EXPECT_EQ(shapes[3]->numberOfSegments(), 2);
    EXPECT_FALSE(shapes[3]->isClosed());
    EXPECT_EQ(shapes[4]->numberOfSegments(), 2);
    EXPECT_TRUE(shapes[4]->isClosed());
    EXPECT_EQ(shapes[5]->numberOfSegments(), 8); // four sides and four corners
}
