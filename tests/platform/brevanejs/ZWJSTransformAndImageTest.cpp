/*
 * Runs scripts against the JavaScript bridges for KMTransform, images and 2D canvases in a fresh
 * container and compares each result as text. The transform tests trace how each new step applies
 * after the existing ones and how bad arguments raise TypeError without changing the object. They
 * also check that a host transform handed to script is copied. The image test draws a 3 by 2
 * picture in two pixel formats onto a 4 by 4 bitmap and reads the pixels back.
 */
#include "KMPixelBuffer.h"
#include "ZWCairoBitmap.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSBridge_KMTransform.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One interpreter per test, with the image, canvas and transform bridge classes loaded before
// construct(); the scripts below use KMTransform and Canvas by name.
struct Sandbox {
    ZWJSContainer container{QStringLiteral("host objects")};
    Sandbox()
    {
        container.loadBridgeClass<ZWJSBridge_Image>();
        container.loadBridgeClass<ZWJSBridge_2DCanvas>();
        container.loadBridgeClass<ZWJSBridge_KMTransform>();
        container.construct();
    }
    ZWJSInterpreter& interpreter() { return *container.interpreter(); }
    QString text(const QString& script)
    {
        ZWError error;
        ZWJSValuePtr value = interpreter().evaluateScript(script, &error);
        // A null result gives "error: " followed by the description, so tests can check the error
        // kind by prefix, as in "error: TypeError".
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
    // The rows run in order in one interpreter, so t, m and the others carry over between rows. t
    // translates by (10, 20) and then scales by (2, 3); the scale applies after the translation,
    // so (1, 1) becomes ((1+10)*2, (1+20)*3) = (22, 63). transformDistance ignores translation and
    // gives (2, 3, 1). A zero scale makes flat singular, so invert() answers false and leaves the
    // matrix unchanged. Rotations are rounded because the sine and cosine of π/2 and π leave small
    // residues.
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
    // m holds its translation in the last four values, so (1, 1) maps to (2+5, 2+6) = (7, 8). c is
    // a copy, so its extra translate leaves m mapping the origin to (5, 6) while c maps it to (6,
    // 7). Concatenating s with itself doubles its translation to 2.
    for (const Row& row : rows)
        EXPECT_EQ(sandbox.text(QString::fromLatin1(row.script)), QString::fromLatin1(row.expected)) << row.script;

    // Each call has a wrong argument type, a wrong count, a non-finite number or a matrix of the
    // wrong length, and each is expected to reach the script as a TypeError.
    for (const char* bad : {"t.translate('a', 1)", "t.scale(1)", "t.rotate(NaN)", "t.concat(5)", "new KMTransform([1, 2])",
                            "new KMTransform('x')", "t.transformPoint(1, Infinity)"})
        EXPECT_TRUE(sandbox.text(QString::fromLatin1(bad)).startsWith(QStringLiteral("error: TypeError"))) << bad;
    // A failed call leaves the transform as it was.
    EXPECT_EQ(sandbox.text(QStringLiteral("t.transformPoint(1, 1).join()")), QStringLiteral("22,63,0"));
}

TEST(ZWJSBridge_KMTransform, HostTransformIsCopiedIn)
{
    Sandbox sandbox;
    // The host translates by (3, 4), and the script then scales the bridge object by 2, giving (0,
    // 0) → (3, 4) → (6, 8).
    KMTransform3DRef host = KMTransform3DCreateIdentity();
    KMTransform3DTranslate(host, 3, 4, 0);
    auto object = std::make_shared<ZWJSBridge_KMTransform>(sandbox.interpreter().context(), nullptr, host);
    sandbox.interpreter().setGlobalVariable(ZWVariant(object), QStringLiteral("hostTransform"));
    EXPECT_EQ(sandbox.text(QStringLiteral("hostTransform.scale(2, 2); hostTransform.transformPoint(0, 0).join()")),
              QStringLiteral("6,8,0"));
    double x = 0, y = 0;
    // Applying the host transform to the origin still gives (3, 4), so the script's scale changed
    // only the bridge's own copy.
    KMTransform3DTransformVector(host, &x, &y, nullptr);
    EXPECT_EQ(x, 3); // the host's own transform is untouched
    EXPECT_EQ(y, 4);
    // The test created the host transform, so it releases it here.
    KMTransform3DRelease(host);
}

TEST(ZWJSBridge_Image, ShowsPicturesOfEveryPixelFormat)
{
    // The same opaque orange in cairo's layout and in A, R, G, B bytes.
    for (KMPixelFormat format : {kKMPixelFormat_RGBA8, kKMPixelFormat_AlphaFirst}) {
        // Every pixel of the 3 by 2 buffer gets the same colour in the format's byte order. Rows
        // are addressed through rowBytes, which may exceed 3 * 4 bytes.
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 3, 2, format, nullptr);
        size_t rowBytes = 0;
        auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t* p = base + size_t(y) * rowBytes + size_t(x) * 4;
                if (format == kKMPixelFormat_RGBA8) {
                    // Written as one 32-bit word in host byte order, so alpha lands in the top
                    // byte of the word.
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
        // The image is drawn with its top-left corner at (1, 1), so it covers columns 1 to 3 and
        // rows 1 to 2 of the bitmap.
        EXPECT_EQ(sandbox.text(QStringLiteral("canvas.getContext('2d').drawImage(image, 1, 1); image.width + 'x' + image.height")),
                  QStringLiteral("3x2"));
        size_t bitmapRowBytes = 0;
        auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &bitmapRowBytes, nullptr));
        uint32_t inside, outside;
        // Pixel (3, 2) lies inside the drawn area and is expected to equal the source word for
        // both formats, so AlphaFirst input is converted. Pixel (3, 3) lies below the image and
        // stays 0.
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
    // The script's last expression joins both checks with &&, so a single "true" covers them.
    EXPECT_EQ(sandbox.text(QStringLiteral("var c = new Canvas(2, 2); c.getContext('2d').drawImage(empty, 0, 0);"
                                          "c.getContext('2d').createPattern(empty, 'repeat') === null && empty.width === 0")),
              QStringLiteral("true"));
}
