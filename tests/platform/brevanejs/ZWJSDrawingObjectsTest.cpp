/*
 * Exercises the script bridge classes for drawing: transforms, images, curve lists, solid and over
 * shaders, surfaces and accumulators. Each test builds a Sandbox, runs script text through its
 * interpreter and compares the string answer, or reads pixels back from an Image in cairo's
 * premultiplied 32-bit layout. Host objects are made in C++ on the sandbox interpreter's context
 * and handed to scripts as globals. The last test checks that surfaces, their images and
 * accumulator sums all count against one pixel memory reservation kept by the context.
 */
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "ZWCairoBitmap.h"
#include "ZWCurveList.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_CurveList.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSBridge_KMAccumulator.h"
#include "ZWJSBridge_KMShader.h"
#include "ZWJSBridge_KMSurface.h"
#include "ZWJSBridge_KMTransform.h"
#include "ZWJSContainer.h"
#include "ZWJSContext.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Holds one container per test, so script globals never leak from one test into another.
struct Sandbox {
    ZWJSContainer container{QStringLiteral("host objects")};
    // Loads the eight drawing bridge classes, so scripts can write new KMSurface(...) and the
    // like, then constructs the container.
    Sandbox()
    {
        container.loadBridgeClass<ZWJSBridge_Image>();
        container.loadBridgeClass<ZWJSBridge_2DCanvas>();
        container.loadBridgeClass<ZWJSBridge_KMTransform>();
        container.loadBridgeClass<ZWJSBridge_CurveList>();
        container.loadBridgeClass<ZWJSBridge_Color>();
        container.loadBridgeClass<ZWJSBridge_KMShader>();
        container.loadBridgeClass<ZWJSBridge_KMAccumulator>();
        container.loadBridgeClass<ZWJSBridge_KMSurface>();
        container.construct();
    }
    ZWJSInterpreter& interpreter() { return *container.interpreter(); }
    // Answers the script's result as a string, or "error: " followed by the error description; the
    // tests match that prefix, for example "error: TypeError".
    QString text(const QString& script)
    {
        ZWError error;
        ZWJSValuePtr value = interpreter().evaluateScript(script, &error);
        return value ? value->stringValue() : QStringLiteral("error: ") + error.description;
    }
    // The Image a script answers.
    std::shared_ptr<ZWJSBridge_Image> image(const QString& script)
    {
        ZWJSValuePtr value = interpreter().evaluateScript(script);
        // Null when the script fails or when its result does not wrap an Image.
        return value ? std::dynamic_pointer_cast<ZWJSBridge_Image>(value->bridgeObject()) : nullptr;
    }
};

// Red, green, blue and alpha (premultiplied, 0–255) of one pixel of a picture in cairo's layout.
using Pixel = std::array<int, 4>;

// Reads one pixel as a native 32-bit word, with alpha in the top byte and then red, green and
// blue, as in cairo's ARGB32. memcpy avoids an unaligned read. For example, the word 0xffff8000
// gives (255, 128, 0, 255). The buffer stays locked only for the copy.
Pixel pixelAt(const ZWJSBridge_Image& image, int x, int y)
{
    KMPixelBufferRef buffer = image.kmPixelBuffer();
    size_t rowBytes = 0;
    const auto* pixels = static_cast<const quint8*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    quint32 word = 0;
    std::memcpy(&word, pixels + size_t(y) * rowBytes + size_t(x) * 4, 4);
    KMPixelBufferUnlockPixels(buffer);
    return {int((word >> 16) & 0xff), int((word >> 8) & 0xff), int(word & 0xff), int(word >> 24)};
}

::testing::AssertionResult near(const Pixel& actual, const Pixel& expected)
{
    // Allows each channel to be off by 1, because premultiplying and averaging round halves. For
    // example, 0.5 × 255 = 127.5 may come out as 127 or 128.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > 1)
            return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                                 << actual[3] << ") instead of (" << expected[0] << ", " << expected[1]
                                                 << ", " << expected[2] << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ZWJSBridge_KMTransform, StepsApplyAfterTheStepsInPlace)
{
    Sandbox sandbox;
    struct Row {
        const char* script;
        const char* expected;
    };
    // All rows run in the same sandbox, so t, m and the other variables carry over to later rows.
    // New steps apply after the existing ones: with translate(10, 20) and then scale(2, 3), point
    // (1, 1) becomes (11, 21) and then (22, 63). transformDistance ignores translation and gives
    // (2, 3, 1). The copy i inverts to map (22, 63) back to (1, 1). A zero scale cannot be
    // inverted, so invert() answers false and the matrix is left as it was.
    const Row rows[] = {
        {"var t = new KMTransform(); t.translate(10, 20); t.scale(2, 3); t.transformPoint(1, 1).join()", "22,63,0"},
        {"t.transformDistance(1, 1, 1).join()", "2,3,1"},
        {"var r = new KMTransform(); r.rotate(Math.PI / 2); r.transformPoint(1, 0).map(Math.round).join()", "0,1,0"},
        {"var x = new KMTransform(); x.rotate(Math.PI, 1, 0, 0); x.transformPoint(0, 1, 0).map(Math.round).join()", "0,-1,0"},
        {"var i = t.copy(); [i.invert(), i.transformPoint(22, 63).join()].join(' ')", "true 1,1,0"},
        {"var flat = new KMTransform(); flat.scale(0, 1); [flat.invert(), flat.matrix.join()].join(' ')",
         "false 0,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1"},
        {"var m = new KMTransform([2,0,0,0, 0,2,0,0, 0,0,1,0, 5,6,0,1]); m.transformPoint(1, 1).join()", "7,8,0"},
        {"var c = new KMTransform(m); c.translate(1, 1); [m.transformPoint(0, 0).join(), c.transformPoint(0, 0).join()].join(' ')",
         "5,6,0 6,7,0"},
        {"var s = new KMTransform(); s.translate(1, 0); s.concat(s); s.transformPoint(0, 0).join()", "2,0,0"},
        {"t.matrix.length + ' ' + (t instanceof KMTransform) + ' ' + String(t)", "16 true [object KMTransform]"},
    };
    // The 16-number matrix keeps its translation at elements 12 and 13, so m maps (1, 1) to (7,
    // 8). c starts as a copy of m, so translating c leaves m at (5, 6), while c maps the origin to
    // (6, 7). Concatenating s with itself doubles its shift to (2, 0). Streaming row.script names
    // the row that failed.
    for (const Row& row : rows)
        EXPECT_EQ(sandbox.text(QString::fromLatin1(row.script)), QString::fromLatin1(row.expected)) << row.script;

    // Each script passes a wrong type, too few numbers, NaN or Infinity, and must throw a script
    // TypeError, which text() reports with the "error: " prefix.
    for (const char* bad : {"t.translate('a', 1)", "t.scale(1)", "t.rotate(NaN)", "t.concat(5)", "new KMTransform([1, 2])",
                            "new KMTransform('x')", "t.transformPoint(1, Infinity)"})
        EXPECT_TRUE(sandbox.text(QString::fromLatin1(bad)).startsWith(QStringLiteral("error: TypeError"))) << bad;
    // A failed call leaves the transform as it was.
    EXPECT_EQ(sandbox.text(QStringLiteral("t.transformPoint(1, 1).join()")), QStringLiteral("22,63,0"));
}

TEST(ZWJSBridge_KMTransform, HostTransformIsCopiedIn)
{
    Sandbox sandbox;
    KMTransform3DRef host = KMTransform3DCreateIdentity();
    KMTransform3DTranslate(host, 3, 4, 0);
    auto object = std::make_shared<ZWJSBridge_KMTransform>(sandbox.interpreter().context(), nullptr, host);
    sandbox.interpreter().setGlobalVariable(ZWVariant(object), QStringLiteral("hostTransform"));
    // The host transform moves by (3, 4), and the script then scales its object by 2, so the
    // origin goes to (3, 4) and then to (6, 8).
    EXPECT_EQ(sandbox.text(QStringLiteral("hostTransform.scale(2, 2); hostTransform.transformPoint(0, 0).join()")),
              QStringLiteral("6,8,0"));
    double x = 0, y = 0;
    // Transforming the origin reads back the host's translation; z is not needed here, so null is
    // passed for it.
    KMTransform3DTransformVector(host, &x, &y, nullptr);
    EXPECT_EQ(x, 3); // the host's own transform is untouched
    EXPECT_EQ(y, 4);
    // The test created this transform with KMTransform3DCreateIdentity, so the test releases it.
    KMTransform3DRelease(host);
}

TEST(ZWJSBridge_Image, ShowsPicturesOfEveryPixelFormat)
{
    // The same opaque orange in cairo's layout and in A, R, G, B bytes.
    for (KMPixelFormat format : {kKMPixelFormat_RGBA8, kKMPixelFormat_AlphaFirst}) {
        // A 3 × 2 picture in each format, with every pixel the same colour.
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 3, 2, format, nullptr);
        size_t rowBytes = 0;
        auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t* p = base + size_t(y) * rowBytes + size_t(x) * 4;
                if (format == kKMPixelFormat_RGBA8) {
                    // As a native word: alpha 0xff, red 0xff, green 0x80, blue 0x00.
                    const uint32_t word = 0xffff8000;
                    std::memcpy(p, &word, 4);
                } else {
                    // Bytes in A, R, G, B order, whatever the machine's word order.
                    p[0] = 0xff, p[1] = 0xff, p[2] = 0x80, p[3] = 0x00;
                }
            }
        KMPixelBufferUnlockPixels(buffer);

        Sandbox sandbox;
        auto image = std::make_shared<ZWJSBridge_Image>(sandbox.interpreter().context(), nullptr, buffer);
        KMPixelBufferRelease(buffer); // the image keeps its own reference
        auto bitmap = ZWCairoBitmap::create(QSizeF(4, 4));
        auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(sandbox.interpreter().context(), nullptr, bitmap);
        sandbox.interpreter().setGlobalVariable(ZWVariant(image), QStringLiteral("image"));
        sandbox.interpreter().setGlobalVariable(ZWVariant(canvas), QStringLiteral("canvas"));
        // Drawn at (1, 1) on a clear 4 × 4 bitmap, the picture covers columns 1 to 3 and rows 1 to
        // 2.
        EXPECT_EQ(sandbox.text(QStringLiteral("canvas.getContext('2d').drawImage(image, 1, 1); image.width + 'x' + image.height")),
                  QStringLiteral("3x2"));
        size_t bitmapRowBytes = 0;
        auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &bitmapRowBytes, nullptr));
        uint32_t inside, outside;
        // Pixel (3, 2) is the picture's bottom-right corner, and (3, 3) is the row just below it.
        // Both formats must give the same cairo word inside, and the pixel outside must stay zero.
        std::memcpy(&inside, pixels + 2 * bitmapRowBytes + 3 * 4, 4);
        std::memcpy(&outside, pixels + 3 * bitmapRowBytes + 3 * 4, 4);
        KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
        EXPECT_EQ(inside, 0xffff8000u) << format;
        EXPECT_EQ(outside, 0u) << format;
    }

    // An empty picture draws nothing and answers a size of 0.
    Sandbox sandbox;
    // Made with no pixel buffer at all.
    auto empty = std::make_shared<ZWJSBridge_Image>(sandbox.interpreter().context());
    sandbox.interpreter().setGlobalVariable(ZWVariant(empty), QStringLiteral("empty"));
    // drawImage leaves the canvas unchanged for it, and createPattern answers null.
    EXPECT_EQ(sandbox.text(QStringLiteral("var c = new Canvas(2, 2); c.getContext('2d').drawImage(empty, 0, 0);"
                                          "c.getContext('2d').createPattern(empty, 'repeat') === null && empty.width === 0")),
              QStringLiteral("true"));
}

TEST(ZWJSBridge_CurveList, ShowsTheSegmentsAndStyleOfAShape)
{
    // A straight segment, a curve and the closing segment back to the start.
    auto shape = std::make_shared<ZWCurveList>();
    // ZWCurveSegmentMake takes the type, start and end, then the two control points, as the script
    // reads back below. The curve starts at (90, 10), ends at (90, 90) and bends toward (120, 10)
    // and (120, 90).
    const KMCurveSegment segments[2] = {
        ZWCurveSegmentMake(ZWCurveList::SegmentStraight, QPointF(10, 10), QPointF(90, 10)),
        ZWCurveSegmentMake(ZWCurveList::SegmentBezier, QPointF(90, 10), QPointF(90, 90), QPointF(120, 10), QPointF(120, 90)),
    };
    shape->initWithSegmentCount(2, segments);
    // close() adds a closing segment from the last end, (90, 90), back to the first start, (10,
    // 10).
    shape->close();

    Sandbox sandbox;
    // Style entries appear as plain properties of the script object; a key missing from the map,
    // such as strokeColor, reads as undefined.
    const QVariantMap style{{QStringLiteral("fillStyle"), 1},
                            {QStringLiteral("strokeStyle"), 0},
                            {QStringLiteral("strokeWidth"), 1.5},
                            {QStringLiteral("fillColor"), QStringLiteral("#0000ff")}};
    auto object = std::make_shared<ZWJSBridge_CurveList>(sandbox.interpreter().context(), nullptr, shape, style);
    // Given as a one-element list, the object reaches scripts as an array.
    sandbox.interpreter().setGlobalVariable(QVariantList{ZWVariant(object)}, QStringLiteral("shapes"));
    struct Row {
        const char* script;
        const char* expected;
    };
    // A straight segment has type 0, which the painter below relies on, and the Bezier segment has
    // type 3. An empty CurveList has no closing segment, and join() shows it as an empty field.
    const Row rows[] = {
        {"var s = shapes[0]; [s.segmentCount, s.isClosed, s instanceof CurveList].join()", "2,true,true"},
        {"[s.segments[1].type, s.segments[1].start, s.segments[1].controlPoint1, s.segments[1].end].join(' ')",
         "3 90,10 120,10 90,90"},
        {"s.closingSegment.start.join() + ' ' + s.closingSegment.end.join()", "90,90 10,10"},
        {"[s.fillStyle, s.strokeStyle, s.strokeWidth, s.fillColor, typeof s.strokeColor].join()", "1,0,1.5,#0000ff,undefined"},
        {"var e = new CurveList(); [e.segmentCount, e.isClosed, e.closingSegment, e.segments.length].join()", "0,false,,0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sandbox.text(QString::fromLatin1(row.script)), QString::fromLatin1(row.expected)) << row.script;

    // A painter traces the shapes on its canvas.
    auto bitmap = ZWCairoBitmap::create(QSizeF(130, 100));
    auto canvas = std::make_shared<ZWJSBridge_2DCanvas>(sandbox.interpreter().context(), nullptr, bitmap);
    sandbox.interpreter().setGlobalVariable(ZWVariant(canvas), QStringLiteral("canvas"));
    // The painter walks the segments in order, spreads each [x, y] point into the canvas calls and
    // fills with the shape's blue.
    EXPECT_EQ(sandbox.text(QStringLiteral(
                  "var ctx = canvas.getContext('2d');"
                  "for (const shape of shapes) {"
                  "  ctx.beginPath(); ctx.moveTo(...shape.segments[0].start);"
                  "  for (const g of shape.segments)"
                  "    if (g.type === 0) ctx.lineTo(...g.end);"
                  "    else ctx.bezierCurveTo(...g.controlPoint1, ...g.controlPoint2, ...g.end);"
                  "  if (shape.isClosed) ctx.closePath();"
                  "  ctx.fillStyle = shape.fillColor; ctx.fill();"
                  "} 'drawn'")),
              QStringLiteral("drawn"));
    // The blue fill reads as 0xff0000ff: alpha and blue full, red and green zero. At x = 60 the
    // top edge and the diagonal closing edge y = x bound the triangle to y from 10 to 60, so (60,
    // 30) is filled. At t = 0.5 the curve reaches x = 112.5, beyond (105, 50). (30, 80) lies below
    // the diagonal.
    size_t rowBytes = 0;
    auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &rowBytes, nullptr));
    auto word = [&](int x, int y) {
        uint32_t w;
        std::memcpy(&w, pixels + size_t(y) * rowBytes + size_t(x) * 4, 4);
        return w;
    };
    EXPECT_EQ(word(60, 30), 0xff0000ffu); // inside the triangle part
    EXPECT_EQ(word(105, 50), 0xff0000ffu); // inside the bulge of the curve
    EXPECT_EQ(word(30, 80), 0u);           // below the closing diagonal
    KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
}

TEST(ZWJSBridge_KMSurface, ClearedSurfaceReadsBackItsColour)
{
    Sandbox sandbox;
    // Width 4.7 is cut down to 4 pixels.
    EXPECT_EQ(sandbox.text(QStringLiteral("var s = new KMSurface(4.7, 3); s.width + 'x' + s.height")),
              QStringLiteral("4x3"));
    struct Row {
        const char* clear;
        Pixel expected;
    };
    // Colours read back premultiplied. Half-transparent blue gives 0.5 × 255 = 127.5, so blue and
    // alpha are near 128. clear() with no colour makes every pixel transparent.
    const Row rows[] = {
        {"s.clear('#ff0000')", {255, 0, 0, 255}},
        {"s.clear(new Color(0, 0, 1, 0.5))", {0, 0, 128, 128}},
        {"s.clear()", {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        const auto image = sandbox.image(QString::fromLatin1(row.clear) + QStringLiteral("; s.toImage()"));
        ASSERT_TRUE(image) << row.clear;
        ASSERT_EQ(image->width(), 4);
        // Two opposite corners of the 4 × 3 surface.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 2}})
            EXPECT_TRUE(near(pixelAt(*image, x, y), row.expected)) << row.clear;
    }
    // The read-back picture does not follow later drawing.
    const auto before = sandbox.image(QStringLiteral("s.clear('#00f'); s.toImage()"));
    sandbox.text(QStringLiteral("s.clear('#0f0')"));
    EXPECT_TRUE(near(pixelAt(*before, 1, 1), {0, 0, 255, 255}));
}

TEST(ZWJSBridge_KMSurface, ShaderFillColoursItsRectangleOnly)
{
    Sandbox sandbox;
    // The green square covers x and y from 1 to 2. The red call has negative sides, so it spans x
    // from 5 to 6 and y from −6 to 4; on the 6 × 4 surface that is column 5 alone. The blue call
    // spans x from −100 to 1, starting at row 3, which leaves only pixel (0, 3).
    sandbox.text(QStringLiteral("var s = new KMSurface(6, 4); s.clear('black');"
                                "s.fillRect(1, 1, 2, 2, new KMShader('#00ff00'));"
                                // Negative sides and parts outside the surface fill what is inside.
                                "s.fillRect(6, 4, -1, -10, new KMShader(new Color(1, 0, 0)));"
                                "s.fillRect(-100, 3, 101, 100, new KMShader('rgba(0, 0, 255, 0.5)'))"));
    const auto image = sandbox.image(QStringLiteral("s.toImage()"));
    ASSERT_TRUE(image);
    struct Probe {
        int x, y;
        Pixel expected;
    };
    // Half-transparent blue over black gives blue 128 at full alpha. Neighbours of each filled
    // area, such as (3, 1), (4, 2) and (1, 3), must stay black.
    const Probe probes[] = {
        {1, 1, {0, 255, 0, 255}}, {2, 2, {0, 255, 0, 255}}, {0, 0, {0, 0, 0, 255}}, {3, 1, {0, 0, 0, 255}},
        {1, 0, {0, 0, 0, 255}},   {5, 0, {255, 0, 0, 255}}, {5, 3, {255, 0, 0, 255}}, {4, 2, {0, 0, 0, 255}},
        {0, 3, {0, 0, 128, 255}}, {1, 3, {0, 0, 0, 255}},
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(near(pixelAt(*image, probe.x, probe.y), probe.expected)) << probe.x << ", " << probe.y;
}

TEST(ZWJSBridge_KMSurface, OverShaderAndDrawnImagesCompositeTheirPictures)
{
    Sandbox sandbox;
    // The over shader puts its second image over its first. Half-alpha blue over opaque red gives
    // red 255 × 0.5 ≈ 127, blue 128 and alpha 255.
    sandbox.text(QStringLiteral("var red = new KMSurface(2, 1); red.clear('#f00');"
                                "var blue = new KMSurface(2, 1); blue.clear('rgba(0, 0, 255, 0.5)');"
                                "var s = new KMSurface(4, 2);"
                                "var over = new KMShader([red.toImage(), blue.toImage()]);"
                                "s.fillRect(0, 0, 4, 1, over);"
                                "s.drawImage(blue.toImage(), 0, 1);"
                                "s.drawImage(red.toImage(), 2, 1, 1, 1); over.kind"));
    const auto image = sandbox.image(QStringLiteral("s.toImage()"));
    ASSERT_TRUE(image);
    // (3, 0) lies beyond the 2-pixel-wide images yet gets the same colour, so the shader fills the
    // whole 4-pixel row of the rectangle.
    EXPECT_TRUE(near(pixelAt(*image, 0, 0), {127, 0, 128, 255}));
    EXPECT_TRUE(near(pixelAt(*image, 3, 0), {127, 0, 128, 255}));
    // Row 1 starts transparent. Blue alone shows at (1, 1). Red drawn at (2, 1) with size 1 × 1
    // fills just that pixel, so (3, 1) stays transparent.
    EXPECT_TRUE(near(pixelAt(*image, 1, 1), {0, 0, 128, 128}));
    EXPECT_TRUE(near(pixelAt(*image, 2, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(*image, 3, 1), {0, 0, 0, 0}));
    EXPECT_EQ(sandbox.text(QStringLiteral("over.kind + ' ' + new KMShader('#fff').kind")), QStringLiteral("over solidColor"));
}

TEST(ZWJSBridge_KMAccumulator, AveragesImagesOfOneSize)
{
    Sandbox sandbox;
    sandbox.text(QStringLiteral("var a = new KMSurface(3, 2); a.clear('#ff0000');"
                                "var b = new KMSurface(3, 2); b.clear('rgba(0, 0, 255, 0.5)');"
                                "var acc = new KMAccumulator(); acc.add(a.toImage()); acc.add(b.toImage());"));
    EXPECT_EQ(sandbox.text(QStringLiteral("[acc.count, acc.width, acc.height].join()")), QStringLiteral("2,3,2"));
    // The average is taken per channel of the premultiplied pixels of both images.
    const auto average = sandbox.image(QStringLiteral("acc.average()"));
    ASSERT_TRUE(average);
    EXPECT_EQ(average->width(), 3);
    // (255 + 0) / 2 and (255 + 128) / 2, rounded half up.
    EXPECT_TRUE(near(pixelAt(*average, 2, 1), {128, 0, 64, 192}));

    // An image of another size is refused, and the count is left unchanged.
    EXPECT_TRUE(sandbox.text(QStringLiteral("acc.add(new KMSurface(2, 2).toImage())"))
                    .startsWith(QStringLiteral("error: RangeError")));
    EXPECT_EQ(sandbox.text(QStringLiteral("acc.count")), QStringLiteral("2"));
    // After reset(), average() answers nothing, which join() shows as an empty field. The next
    // image may then have any size: the 2 × 2 image sets the width to 2.
    EXPECT_EQ(sandbox.text(QStringLiteral("acc.reset(); [acc.average(), acc.count].join()")), QStringLiteral(",0"));
    EXPECT_EQ(sandbox.text(QStringLiteral("acc.add(new KMSurface(2, 2).toImage()); acc.width")), QStringLiteral("2"));
}

TEST(ZWJSBridge_KMSurface, BadArgumentsThrowScriptErrors)
{
    Sandbox sandbox;
    sandbox.text(QStringLiteral("var s = new KMSurface(2, 2); var acc = new KMAccumulator();"));
    struct Row {
        const char* script;
        const char* error;
    };
    // Negative, zero or oversized dimensions throw RangeError. Wrong types, missing arguments and
    // non-finite numbers throw TypeError. A surface is neither an image nor a shader. A shader's
    // empty image list is a RangeError, and a list holding something other than images is a
    // TypeError.
    const Row rows[] = {
        {"new KMSurface(-1, 4)", "RangeError"},
        {"new KMSurface(4, -0.5)", "RangeError"},
        {"new KMSurface(0, 0)", "RangeError"},
        {"new KMSurface(40000, 1)", "RangeError"},
        {"new KMSurface(1e12, 1e12)", "RangeError"},
        {"new KMSurface('a', 1)", "TypeError"},
        {"new KMSurface(4)", "TypeError"},
        {"new KMSurface(Infinity, 1)", "TypeError"},
        {"s.clear(5)", "TypeError"},
        {"s.clear('no colour')", "TypeError"},
        {"s.fillRect(0, 0, 1, 1)", "TypeError"},
        {"s.fillRect(0, 0, NaN, 1, new KMShader('red'))", "TypeError"},
        {"s.fillRect(0, 0, 1, 1, s)", "TypeError"},
        {"s.drawImage(s, 0, 0)", "TypeError"},
        {"s.drawImage(s.toImage(), 0)", "TypeError"},
        {"new KMShader(5)", "TypeError"},
        {"new KMShader([])", "RangeError"},
        {"new KMShader([1])", "TypeError"},
        {"new KMShader([s, s])", "TypeError"},
        {"acc.add({})", "TypeError"},
    };
    // When a row fails, the message runs the script a second time to show what it answered.
    for (const Row& row : rows)
        EXPECT_TRUE(sandbox.text(QString::fromLatin1(row.script)).startsWith(QStringLiteral("error: ") + QLatin1String(row.error)))
            << row.script << " -> " << sandbox.text(QString::fromLatin1(row.script)).toStdString();
}

TEST(ZWJSBridge_KMSurface, SurfacesAccumulatorsAndTheirImagesShareOnePixelBudget)
{
    KMPlatformSettings settings = KMPlatformGetSettings();
    // At four bytes per pixel, each 10 × 10 surface reserves 400 bytes. Two take 800, so a third
    // surface, or a 400-byte Image of a, would pass 1100.
    settings.maxImageBytes = 1100;
    KMPlatformSettingsOverride pinned(settings);
    Sandbox sandbox;
    ZWJSContext* context = sandbox.interpreter().context();
    EXPECT_EQ(sandbox.text(QStringLiteral("var a = new KMSurface(10, 10); var b = new KMSurface(10, 10); a.width")),
              QStringLiteral("10"));
    EXPECT_EQ(context->reservedPixelMemory(), 800u);
    EXPECT_TRUE(sandbox.text(QStringLiteral("new KMSurface(10, 10)")).startsWith(QStringLiteral("error: RangeError")));
    EXPECT_TRUE(sandbox.text(QStringLiteral("a.toImage()")).startsWith(QStringLiteral("error: RangeError")));
    // A 3 × 3 surface and its Image take 36 bytes each; sums take four bytes per channel (144), which
    // fit once but not twice.
    EXPECT_EQ(sandbox.text(QStringLiteral("var small = new KMSurface(3, 3).toImage(); var acc = new KMAccumulator();"
                                          "acc.add(small); acc.add(small); acc.count")),
              QStringLiteral("2"));
    // The 3 × 3 surface stays reserved even though the script keeps only its image, so the total
    // is 800 + 36 + 36 + 144 = 1016. Another accumulator would add 144 more, 1160, which is over
    // the limit.
    EXPECT_EQ(context->reservedPixelMemory(), 800u + 36u + 36u + 144u);
    EXPECT_TRUE(sandbox.text(QStringLiteral("new KMAccumulator().add(small)")).startsWith(QStringLiteral("error: RangeError")));
    sandbox.text(QStringLiteral("acc.reset()"));
    // reset() gives back the accumulator's 144 bytes: 1016 − 144 = 872.
    EXPECT_EQ(context->reservedPixelMemory(), 872u);
}
