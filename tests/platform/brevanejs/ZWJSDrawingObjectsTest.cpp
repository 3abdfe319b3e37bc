#include "KMPixelBuffer.h"
#include "ZWCairoBitmap.h"
#include "ZWCurveList.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_CurveList.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSBridge_KMTransform.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Sandbox {
    ZWJSContainer container{QStringLiteral("host objects")};
    Sandbox()
    {
        container.loadBridgeClass<ZWJSBridge_Image>();
        container.loadBridgeClass<ZWJSBridge_2DCanvas>();
        container.loadBridgeClass<ZWJSBridge_KMTransform>();
        container.loadBridgeClass<ZWJSBridge_CurveList>();
        container.construct();
    }
    ZWJSInterpreter& interpreter() { return *container.interpreter(); }
    QString text(const QString& script)
    {
        ZWError error;
        ZWJSValuePtr value = interpreter().evaluateScript(script, &error);
        return value ? value->stringValue() : QStringLiteral("error: ") + error.description;
    }
};

} // namespace

TEST(ZWJSBridge_KMTransform, StepsApplyAfterTheStepsInPlace)
{
    Sandbox sandbox;
    struct Row {
        const char* script;
        const char* expected;
    };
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
    for (const Row& row : rows)
        EXPECT_EQ(sandbox.text(QString::fromLatin1(row.script)), QString::fromLatin1(row.expected)) << row.script;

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
    EXPECT_EQ(sandbox.text(QStringLiteral("hostTransform.scale(2, 2); hostTransform.transformPoint(0, 0).join()")),
              QStringLiteral("6,8,0"));
    double x = 0, y = 0;
    KMTransform3DTransformVector(host, &x, &y, nullptr);
    EXPECT_EQ(x, 3); // the host's own transform is untouched
    EXPECT_EQ(y, 4);
    KMTransform3DRelease(host);
}

TEST(ZWJSBridge_Image, ShowsPicturesOfEveryPixelFormat)
{
    // The same opaque orange in cairo's layout and in A, R, G, B bytes.
    for (KMPixelFormat format : {kKMPixelFormat_RGBA8, kKMPixelFormat_AlphaFirst}) {
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 3, 2, format, nullptr);
        size_t rowBytes = 0;
        auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t* p = base + size_t(y) * rowBytes + size_t(x) * 4;
                if (format == kKMPixelFormat_RGBA8) {
                    const uint32_t word = 0xffff8000;
                    std::memcpy(p, &word, 4);
                } else {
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
        EXPECT_EQ(sandbox.text(QStringLiteral("canvas.getContext('2d').drawImage(image, 1, 1); image.width + 'x' + image.height")),
                  QStringLiteral("3x2"));
        size_t bitmapRowBytes = 0;
        auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &bitmapRowBytes, nullptr));
        uint32_t inside, outside;
        std::memcpy(&inside, pixels + 2 * bitmapRowBytes + 3 * 4, 4);
        std::memcpy(&outside, pixels + 3 * bitmapRowBytes + 3 * 4, 4);
        KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
        EXPECT_EQ(inside, 0xffff8000u) << format;
        EXPECT_EQ(outside, 0u) << format;
    }

    // An empty picture draws nothing and answers a size of 0.
    Sandbox sandbox;
    auto empty = std::make_shared<ZWJSBridge_Image>(sandbox.interpreter().context());
    sandbox.interpreter().setGlobalVariable(ZWVariant(empty), QStringLiteral("empty"));
    EXPECT_EQ(sandbox.text(QStringLiteral("var c = new Canvas(2, 2); c.getContext('2d').drawImage(empty, 0, 0);"
                                          "c.getContext('2d').createPattern(empty, 'repeat') === null && empty.width === 0")),
              QStringLiteral("true"));
}

TEST(ZWJSBridge_CurveList, ShowsTheSegmentsAndStyleOfAShape)
{
    // A straight segment, a curve and the closing segment back to the start.
    auto shape = std::make_shared<ZWCurveList>();
    const KMCurveSegment segments[2] = {
        ZWCurveSegmentMake(ZWCurveList::SegmentStraight, QPointF(10, 10), QPointF(90, 10)),
        ZWCurveSegmentMake(ZWCurveList::SegmentBezier, QPointF(90, 10), QPointF(90, 90), QPointF(120, 10), QPointF(120, 90)),
    };
    shape->initWithSegmentCount(2, segments);
    shape->close();

    Sandbox sandbox;
    const QVariantMap style{{QStringLiteral("fillStyle"), 1},
                            {QStringLiteral("strokeStyle"), 0},
                            {QStringLiteral("strokeWidth"), 1.5},
                            {QStringLiteral("fillColor"), QStringLiteral("#0000ff")}};
    auto object = std::make_shared<ZWJSBridge_CurveList>(sandbox.interpreter().context(), nullptr, shape, style);
    sandbox.interpreter().setGlobalVariable(QVariantList{ZWVariant(object)}, QStringLiteral("shapes"));
    struct Row {
        const char* script;
        const char* expected;
    };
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
