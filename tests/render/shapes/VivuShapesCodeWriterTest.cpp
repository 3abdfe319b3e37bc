/*
 * Checks the code that VivuShapesCodeWriter writes from styled shapes for iOS Quartz and Android
 * Canvas, using golden files, expected fragments and a real compile of the output. The helpers
 * build small shapes: a red triangle, a blue stroke, gradient fills and a weighted brush stroke.
 * They also wrap the two writers with defaults, so each test passes only the arguments it is
 * about. Giving path and paint array names makes the writers build each path once into an init
 * string; the draw code then indexes the arrays, and the index passed by pointer advances one slot
 * per shape. The last two tests paste every kind of output into one source file and run clang or
 * javac on it.
 */
#include "PlinthTestSupport.h"
#include "ShapesTestSupport.h"
#include "VivuShapesCodeWriter.h"
#include "ZWStyledOval.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const ZWColor kRed = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
const ZWColor kBlue = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1);

// The closed shape of the examples: (0, 0), (10, 0), (10, 10) and back, filled red.
ZWStyledShapePtr redTriangle()
{
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}}, true);
    shape->setFillColor(kRed);
    return shape;
}

// The alpha lets a test make the stroke nearly transparent, since the two writers treat a stroke
// of alpha 0.001 differently.
ZWStyledShapePtr strokedPolyline(double alpha = 1)
{
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {10, 10}});
    shape->setStrokeStyle(ZWStyledShape::StrokeSolid);
    shape->setStrokeColor(kBlue.colorWithAlpha(alpha));
    shape->setStrokeWidth(2);
    return shape;
}

ZWStyledShapePtr gradientShape(qint64 type, QList<double> positions, QPointF offset = {})
{
    auto shape = RenderTestPolyline({QPointF(0, 0) + offset, QPointF(10, 0) + offset, QPointF(10, 10) + offset}, true);
    shape->setFillStyle(ZWStyledShape::FillGradient);
    QList<ZWColor> colors;
    // With positions {0, 0.3, 1} this gives (0, 0.5, 1, 1), (1, 0.5, 0, 0.75) and (0, 0.5, 1,
    // 0.5). Red and blue swap from stop to stop and alpha drops by a quarter each time, so every
    // stop can be told apart in the written code.
    for (qsizetype i = 0; i < positions.size(); ++i)
        colors.append(ZWColor::colorWithRGBA_sRGB(i % 2, 0.5, (i + 1) % 2, 1 - 0.25 * i));
    auto style = ZWGradientStyle::gradientStyleWithGradient(std::make_shared<ZWGradient>(colors, positions, type));
    // Origin (5, 5) and end (10, 5) lie 5 units apart, the radius the radial tests expect. The
    // offset moves both points with the triangle, so a second shape's gradient stays inside its
    // own path.
    style->setOriginPoint(QPointF(5, 5) + offset);
    style->setEndPoint(QPointF(10, 5) + offset);
    shape->setFillGradientStyle(style);
    return shape;
}

// A brush stroke: an open polyline whose vertices carry stroke weights.
ZWStyledShapePtr brushStroke()
{
    auto shape = RenderTestPolyline({{0, 0}, {10, 0}, {20, 5}});
    shape->setStrokeStyle(ZWStyledShape::StrokeSolid);
    shape->setStrokeColor(kBlue);
    shape->setStrokeWidth(4);
    // The same info is reused for each vertex with a new weight, 0.5 × (i + 1), giving 0.5, 1 and
    // 1.5. The flags mark it as present and as carrying a stroke weight.
    ZWStyledVertexInfo info;
    info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
    for (int i = 0; i < 3; ++i) {
        info.strokeWeight = 0.5 * (i + 1);
        shape->setVertexInfo(info, i);
    }
    return shape;
}

// Puts functions and init before pathArray and index, unlike writeIOSQuartzCode, and always passes
// false for clip mode.
QString ios(const QList<ZWStyledShapePtr>& shapes, QString* functions = nullptr, QString* init = nullptr,
            const QString& pathArray = {}, qint64* index = nullptr, const QString& prefix = {})
{
    return VivuShapesCodeWriter(shapes, prefix).writeIOSQuartzCode(pathArray, index, functions, init, false);
}

// Seeds the methods output with "stale" and expects it empty afterwards. Every Android call
// therefore also checks that the writer clears that string and writes no separate methods for
// these shapes.
QString android(const QList<ZWStyledShapePtr>& shapes, double opacity = 1, QString* init = nullptr,
                const QString& pathArray = {}, const QString& paintArray = {}, qint64* index = nullptr,
                const QString& prefix = {})
{
    QString methods = QStringLiteral("stale");
    const QString code = VivuShapesCodeWriter(shapes, prefix)
                             .writeAndroidCanvasCode(pathArray, paintArray, index, &methods, init, false, opacity);
    EXPECT_TRUE(methods.isEmpty());
    return code;
}

// Runs a tool; answers its exit code, with its output in `output`.
int run(const QString& program, const QStringList& arguments, QString* output)
{
    // Channels are merged so compiler errors and warnings both land in output. The wait is capped
    // at 120000 ms, two minutes. A timeout or a crashed process answers -1 rather than an exit
    // code, so neither can read as success.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        *output = QStringLiteral("did not finish: ") + process.errorString();
        return -1;
    }
    *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void writeFile(const QString& path, const QString& text)
{
    // Makes the parent directory first, since the Java source goes under generated/ to match its
    // package. ASSERT_TRUE here only returns from writeFile; the calling test carries on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Shapes that use every kind of statement: two gradient fills (linear and radial), a rounded
// rectangle, an oval, a dashed stroke and a brush stroke.
QList<ZWStyledShapePtr> everyKindOfShape()
{
    // The rect {20, 20, 40, 20} is x, y, width, height, as the oval in QuartzExamples shows: {0,
    // 0, 20, 10} becomes CGRectMake(0.0, 0.0, 20.0, 10.0). The corner radius and the dashed stroke
    // bring in the rounded-rect path and the dash statements.
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect({20, 20, 40, 20});
    rect->setCornerRadius(5);
    rect->setFillColor(kRed);
    rect->setStrokeStyle(ZWStyledShape::StrokeDashed);
    rect->setStrokeColor(kBlue);
    rect->setStrokeWidth(1.5);
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect({0, 40, 30, 20});
    oval->setFillColor(kBlue);
    return {gradientShape(ZWGradient::Linear, {0, 0.3, 1}), gradientShape(ZWGradient::Radial, {0, 1}, {20, 0}), rect,
            oval, brushStroke()};
}

} // namespace

TEST(VivuShapesCodeWriter, QuartzExamples)
{
    const QList<ZWStyledShapePtr> triangle{redTriangle()};
    // PlinthCompareGolden answers an empty string when the bytes match the golden file, so
    // EXPECT_EQ shows its text only on a mismatch.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-fill.txt"), ios(triangle).toUtf8()), QString());

    // functions starts as "stale" to show the writer empties it when a plain fill needs no helper
    // functions.
    QString init, functions = QStringLiteral("stale");
    // Starting at 3 shows the writer uses the given slot rather than 0; for one shape it leaves
    // the index at 4.
    qint64 index = 3;
    const QString code = ios(triangle, &functions, &init, QStringLiteral("s_paths"), &index);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-fill-paths-init.txt"), init.toUtf8()), QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-fill-paths.txt"), code.toUtf8()), QString());
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(functions.isEmpty());

    // An open polyline with a stroke: no fill, ends with the stroke; the cap is butt, the colour
    // written even when nearly transparent.
    const QString stroke = ios({strokedPolyline(0.001)});
    EXPECT_FALSE(stroke.contains(QStringLiteral("Fill")));
    EXPECT_TRUE(stroke.endsWith(QStringLiteral("CGContextSetLineWidth(ctx, 2.0);\n"
                                               "CGContextSetLineCap(ctx, kCGLineCapButt);\n"
                                               "CGContextStrokePath(ctx);\n")))
        << stroke.toStdString();
    EXPECT_TRUE(stroke.contains(QStringLiteral("CGContextSetRGBStrokeColor(ctx, 0.0, 0.0, 1.0, 0.001);")));

    // Clip mode writes the paths only.
    const QString clip = VivuShapesCodeWriter({redTriangle(), strokedPolyline()}).writeIOSQuartzCode({}, nullptr, nullptr,
                                                                                                     nullptr, true);
    EXPECT_FALSE(clip.contains(QStringLiteral("Color")));
    EXPECT_TRUE(clip.endsWith(QStringLiteral("CGContextClip(ctx);")));

    // Rectangles and ovals write their own path without path arrays.
    auto oval = std::make_shared<ZWStyledOval>();
    oval->setKMRect({0, 0, 20, 10});
    // The oval has no fill colour set and still writes an opaque white fill.
    EXPECT_TRUE(ios({oval}).startsWith(QStringLiteral("CGContextBeginPath(ctx);\n"
                                                      "CGContextAddEllipseInRect(ctx, CGRectMake(0.0, 0.0, 20.0, 10.0));\n\n"
                                                      "CGContextSetRGBFillColor(ctx, 1.0, 1.0, 1.0, 1.0);\n")));
}

TEST(VivuShapesCodeWriter, VariableNamesArePastedAsTheyAre)
{
    // A "%" in a variable name is text, not a directive: the code equals that of a plain name.
    const QList<ZWStyledShapePtr> shapes{redTriangle(), strokedPolyline()};
    // The odd name holds %@, %d, %s and %%. If the writer passed names through a format call they
    // would be replaced or would consume arguments, and the replace-and-compare checks below would
    // fail.
    const QString odd = QStringLiteral("p%@%d%s%%"), plain = QStringLiteral("plain");
    QString oddInit, plainInit;
    qint64 index = 0;
    const QString oddCode = ios(shapes, nullptr, &oddInit, odd, &index);
    // The index is reset before each run so both number their slots from 0, and the texts match
    // once the name is replaced.
    index = 0;
    const QString plainCode = ios(shapes, nullptr, &plainInit, plain, &index);
    EXPECT_TRUE(oddInit.contains(QStringLiteral("CGPathMoveToPoint(p%@%d%s%%[0], NULL, ")));
    EXPECT_EQ(QString(oddInit).replace(odd, plain), plainInit);
    EXPECT_EQ(QString(oddCode).replace(odd, plain), plainCode);

    index = 0;
    // The paint array name gets a trailing q so it differs from the path array and is still odd.
    // Replacing odd with plain turns it into "plainq", the name given to the plain run.
    const QString oddAndroid = android(shapes, 1, &oddInit, odd, odd + QLatin1Char('q'), &index);
    index = 0;
    const QString plainAndroid = android(shapes, 1, &plainInit, plain, plain + QLatin1Char('q'), &index);
    EXPECT_TRUE(oddInit.contains(QStringLiteral("p%@%d%s%%[0].moveTo(")));
    EXPECT_EQ(QString(oddInit).replace(odd, plain), plainInit);
    EXPECT_EQ(QString(oddAndroid).replace(odd, plain), plainAndroid);
}

TEST(VivuShapesCodeWriter, CanvasExamples)
{
    // The golden file fixes the whole Android output for a red fill at half opacity.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/android-fill.txt"), android({redTriangle()}, 0.5).toUtf8()),
              QString());

    const QString stroke = android({strokedPolyline()});
    EXPECT_FALSE(stroke.contains(QStringLiteral("FILL")));
    EXPECT_TRUE(stroke.endsWith(QStringLiteral("paint.setStrokeWidth(2.0f);\n"
                                               "paint.setStrokeCap(Paint.Cap.BUTT);\n"
                                               "canvas.drawPath(path, paint);\n\n")))
        << stroke.toStdString();
    // A nearly transparent stroke is left out.
    EXPECT_FALSE(android({strokedPolyline(0.001)}).contains(QStringLiteral("STROKE")));

    // Zero opacity is pointed out in the code.
    EXPECT_TRUE(android({redTriangle()}, 0).contains(
        QStringLiteral("\n// Gorvane Zavira warning: opacity for layer was set to zero\npaint.setARGB(0, 255, 0, 0);")));

    // With arrays the paths and fill paints are built once.
    QString init;
    qint64 index = 1;
    // The two shapes take slots 1 and 2, so the index goes from 1 to 3. The init builds a path and
    // a paint in slot 1, and the draw code only picks them up by index and draws.
    const QString code =
        android({redTriangle(), strokedPolyline()}, 1, &init, QStringLiteral("s_paths"), QStringLiteral("s_paints"), &index);
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(init.startsWith(QStringLiteral("s_paths[1] = new Path();\ns_paints[1] = new Paint();\n"
                                               "s_paths[1].moveTo(0.0f, 0.0f);\n")));
    EXPECT_TRUE(init.contains(QStringLiteral("s_paints[1] = new Paint(Paint.ANTI_ALIAS_FLAG);\n"
                                             "s_paints[1].setStyle(Paint.Style.FILL);\n")));
    EXPECT_TRUE(code.startsWith(QStringLiteral("path = s_paths[1];\npaint = s_paints[1];\ncanvas.drawPath(path, paint);\n")));
}

TEST(VivuShapesCodeWriter, LineBreaksEveryFiveVertices)
{
    QList<QPointF> points;
    // Twelve points zigzag between y 0 and 1, giving eleven line-tos. The writer leaves a blank
    // line after the fifth and the tenth, so exactly two "\n\n  " breaks appear in the iOS code,
    // and the Android code breaks at the same place.
    for (int i = 0; i < 12; ++i)
        points.append(QPointF(i, i % 2));
    auto shape = RenderTestPolyline(points);
    shape->setStrokeStyle(ZWStyledShape::StrokeSolid);
    const QString code = ios({shape});
    EXPECT_TRUE(code.contains(QStringLiteral("(ctx, 5.0, 1.0);\n\n  CGContextAddLineToPoint(ctx, 6.0, 0.0);")));
    EXPECT_TRUE(code.contains(QStringLiteral("(ctx, 10.0, 0.0);\n\n  CGContextAddLineToPoint(ctx, 11.0, 1.0);")));
    EXPECT_EQ(code.count(QStringLiteral("\n\n  ")), 2);
    const QString java = android({shape});
    EXPECT_TRUE(java.contains(QStringLiteral("path.lineTo(5.0f, 1.0f);\n\npath.lineTo(6.0f, 0.0f);")));
}

TEST(VivuShapesCodeWriter, ShadingEvaluator)
{
    // Three stops: two branches between the stops, plus the colour of the end stops outside them.
    auto shape = gradientShape(ZWGradient::Linear, {0, 0.3, 1});
    QString evaluator;
    // A static call, so a shading can be written from a gradient style alone. The evaluator
    // function goes into the string passed by pointer, under the given name, and the answer is the
    // block that uses it.
    const QString block = VivuShapesCodeWriter::writeIOSQuartzShading(*shape->fillGradientStyle(),
                                                                      QStringLiteral("gradientShadingEvaluator0"), &evaluator);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-shading-evaluator.txt"), evaluator.toUtf8()), QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-shading-block.txt"), block.toUtf8()), QString());
    EXPECT_TRUE(evaluator.contains(QStringLiteral("\n    }    else if (pos <= pos2) {\n")));

    // A radial gradient writes a radial shading from the origin, with the distance to the end point
    // as its radius.
    const QString radial = VivuShapesCodeWriter::writeIOSQuartzShading(
        *gradientShape(ZWGradient::Radial, {0, 1})->fillGradientStyle(), QStringLiteral("f"), nullptr);
    EXPECT_TRUE(radial.contains(QStringLiteral(
        "CGShadingCreateRadial(cspace, CGPointMake(5.0, 5.0), 0.0, CGPointMake(5.0, 5.0), 5.0, shadeFunc, YES, YES);")));
}

TEST(VivuShapesCodeWriter, GradientFillsAreClippedAndNamedApart)
{
    // Two equal linear gradients show that evaluators are numbered per shape and carry the prefix,
    // so two shapes or two prefixed layers never declare the same static function.
    const QList<ZWStyledShapePtr> shapes{gradientShape(ZWGradient::Linear, {0, 1}), gradientShape(ZWGradient::Linear, {0, 1})};
    QString functions;
    const QString code = ios(shapes, &functions, nullptr, {}, nullptr, QStringLiteral("layer2_"));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-gradients.txt"), code.toUtf8()), QString());
    EXPECT_TRUE(functions.contains(QStringLiteral("static void layer2_gradientShadingEvaluator0(")));
    EXPECT_TRUE(functions.contains(QStringLiteral("static void layer2_gradientShadingEvaluator1(")));
    // Each gradient fill clips to its shape's path before shading, hence one CGContextClip per
    // shape.
    EXPECT_EQ(code.count(QStringLiteral("CGContextClip(ctx);")), 2);

    QString init;
    qint64 index = 0;
    const QString arrays = ios(shapes, nullptr, &init, QStringLiteral("s_paths"), &index);
    // With arrays, the second shape's clip reads slot 1, the index having started at 0.
    EXPECT_TRUE(arrays.contains(QStringLiteral("CGContextSaveGState(ctx);\nCGContextAddPath(ctx, s_paths[1]);\n"
                                               "CGContextClip(ctx);\n")));

    const QString java = android(shapes, 0.5, nullptr, {}, {}, nullptr, QStringLiteral("layer2_"));
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/android-gradients.txt"), java.toUtf8()), QString());
    EXPECT_TRUE(java.contains(QStringLiteral("int[] layer2_colors1 = new int[]{")));
    // Opacity 0.5 of 255 is 127.5 and the paint alpha is 127, so the fraction is dropped.
    EXPECT_TRUE(java.contains(QStringLiteral("paint.setAlpha(127);")));
    // A radial gradient takes the origin (5, 5) as centre and the 5-unit distance to the end point
    // as radius; a single stop is still written.
    EXPECT_TRUE(android({gradientShape(ZWGradient::Radial, {0.5})})
                    .contains(QStringLiteral("new RadialGradient(5.0f, 5.0f, 5.0f, colors0, positions0, Shader.TileMode.CLAMP)")));
}

TEST(VivuShapesCodeWriter, DashesAndBrushStrokes)
{
    auto dashed = strokedPolyline();
    dashed->setStrokeStyle(ZWStyledShape::StrokeDashed);
    dashed->setStrokeCapStyle(ZWStyledShape::CapRound);
    const QString code = ios({dashed});
    // With stroke width 2 the dash lengths are 4 and 2. After the stroke the dash is reset to
    // none, because Quartz keeps the dash in the context state and later strokes would otherwise
    // inherit it.
    EXPECT_TRUE(code.contains(QStringLiteral("CGContextSetLineCap(ctx, kCGLineCapRound);\n"
                                             "{ const CGFloat dashLengths[2] = {4.0, 2.0}; "
                                             "CGContextSetLineDash(ctx, 0.0, dashLengths, 2); }\n"
                                             "CGContextStrokePath(ctx);\n"
                                             "CGContextSetLineDash(ctx, 0.0, NULL, 0);\n")))
        << code.toStdString();
    EXPECT_TRUE(android({dashed}).contains(
        QStringLiteral("paint.setStrokeCap(Paint.Cap.ROUND);\n"
                       "paint.setPathEffect(new DashPathEffect(new float[]{4.0f, 2.0f}, 0.0f));\n")));

    // The brush stroke's vertex weights of 0.5, 1 and 1.5 are checked through golden files for
    // both platforms.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/ios-brush.txt"), ios({brushStroke()}).toUtf8()), QString());
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("shapes/android-brush.txt"), android({brushStroke()}).toUtf8()), QString());
}

TEST(VivuShapesCodeWriter, GeneratedQuartzCodeCompiles)
{
    // The test fails rather than skips when clang is absent, so a machine without it cannot pass
    // silently.
    const QString clang = QStandardPaths::findExecutable(QStringLiteral("clang"));
    ASSERT_FALSE(clang.isEmpty()) << "clang is needed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<ZWStyledShapePtr> shapes = everyKindOfShape();

    QString inlineFunctions, arrayFunctions, init;
    // The inline and array runs use different prefixes, node1_ and node2_. Both paste their static
    // evaluator functions into the same file, where equal names would not compile. The clip run
    // writes no functions.
    const QString inlineCode = ios(shapes, &inlineFunctions, nullptr, {}, nullptr, QStringLiteral("node1_"));
    qint64 index = 0;
    const QString arrayCode = ios(shapes, &arrayFunctions, &init, QStringLiteral("s_paths"), &index, QStringLiteral("node2_"));
    const QString clipCode = VivuShapesCodeWriter(shapes).writeIOSQuartzCode({}, nullptr, nullptr, nullptr, true);
    // .arg(index) fills %1 with the slot count the array run reached, so s_paths is just large
    // enough. The second .arg fills %2 to %5 in one pass, so a % inside the pasted code is not
    // taken as a marker.
    const QString source = QStringLiteral("#include <CoreGraphics/CoreGraphics.h>\n\n") + inlineFunctions + arrayFunctions +
                           QStringLiteral("\nstatic CGMutablePathRef s_paths[%1];\n\n"
                                          "static void initPaths(void)\n{\n%2}\n\n"
                                          "void drawInline(CGContextRef ctx)\n{\n%3}\n\n"
                                          "void drawWithArrays(CGContextRef ctx)\n{\n%4}\n\n"
                                          "void clipTo(CGContextRef ctx)\n{\n%5\n}\n\n"
                                          "void setUp(void) { initPaths(); }\n")
                               .arg(index)
                               .arg(init, inlineCode, arrayCode, clipCode);
    const QString file = dir.filePath(QStringLiteral("ShapesView.m"));
    writeFile(file, source);
    QString output;
    // -fsyntax-only only parses and type-checks, so nothing is linked. -Werror turns each -Wall
    // warning into a failure, and -I adds the PlinthStubPath directory to the header search. On
    // failure both the compiler output and the whole source are printed.
    const int status = run(clang,
                           {QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"),
                            QStringLiteral("-Wall"), QStringLiteral("-Werror"), QStringLiteral("-I"), PlinthStubPath(), file},
                           &output);
    EXPECT_EQ(status, 0) << output.toStdString() << "\n" << source.toStdString();
}

TEST(VivuShapesCodeWriter, GeneratedCanvasCodeCompiles)
{
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    ASSERT_FALSE(javac.isEmpty()) << "javac is needed (scripts/install-deps.sh installs default-jdk-headless)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<ZWStyledShapePtr> shapes = everyKindOfShape();

    // Opacity 0.8 brings the paint alpha statements into the inline run; the array run uses full
    // opacity.
    const QString inlineCode = android(shapes, 0.8, nullptr, {}, {}, nullptr, QStringLiteral("node1_"));
    QString init;
    qint64 index = 0;
    const QString arrayCode =
        android(shapes, 1, &init, QStringLiteral("s_paths"), QStringLiteral("s_paints"), &index, QStringLiteral("node2_"));
    // %1 appears twice, and the single .arg(index) fills both array sizes. The package line is why
    // the file is written under generated/.
    const QString source = QStringLiteral("package generated;\n\nimport android.graphics.*;\n\n"
                                          "public class ShapesView {\n"
                                          "    static Path[] s_paths = new Path[%1];\n"
                                          "    static Paint[] s_paints = new Paint[%1];\n"
                                          "    Path path;\n    Paint paint;\n\n"
                                          "    static {\n%2    }\n\n"
                                          "    void drawInline(Canvas canvas) {\n%3    }\n\n"
                                          "    void drawWithArrays(Canvas canvas) {\n%4    }\n}\n")
                               .arg(index)
                               .arg(init, inlineCode, arrayCode);
    const QString file = dir.filePath(QStringLiteral("generated/ShapesView.java"));
    writeFile(file, source);
    QString output;
    // -sourcepath lets javac find the android.graphics classes under PlinthStubPath. -d sends
    // class files to a directory inside the temporary one, and -nowarn keeps the output to errors.
    const int status = run(javac,
                           {QStringLiteral("-nowarn"), QStringLiteral("-d"), dir.filePath(QStringLiteral("classes")),
                            QStringLiteral("-sourcepath"), PlinthStubPath(), file},
                           &output);
    EXPECT_EQ(status, 0) << output.toStdString() << "\n" << source.toStdString();
}
