/*
 * Tests the scripted 2D canvas by running JavaScript against a host canvas and then reading the
 * resulting pixels straight out of its bitmap; separate tests cover the CSS colour reader and the
 * font shorthand reader. Each test builds a fresh CanvasSandbox: it loads the colour, image and
 * canvas bridge classes, constructs the container, wraps a new bitmap in a canvas bridge published
 * as the global "canvas", and stores its 2D context in the global "ctx". Scripts go through run(),
 * which turns a failed evaluation into a test failure unless the caller asks for the error itself.
 * pixelAt() locks the bitmap's pixel buffer, copies one premultiplied 32-bit word and converts it
 * to straight channels, so expectations can be written as plain colours and compared with a
 * tolerance through near().
 */
#include "KMPixelBuffer.h"
#include "ZWCSSColor.h"
#include "ZWCairoBitmap.h"
#include "ZWCanvasFont.h"
#include "ZWJSBridge_2DCanvas.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSBridge_Image.h"
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <cmath>
#include <cstring>

namespace {

// A pixel as straight (not premultiplied) 0–255 channels.
struct RGBA {
    int r, g, b, a;
};

// Lets gtest print an RGBA in failure messages, in the same form as a CSS rgba() colour.
std::ostream& operator<<(std::ostream& out, const RGBA& c)
{
    return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Reads one pixel as straight channels. x and y must lie inside the bitmap, because nothing here
// checks them.
RGBA pixelAt(const std::shared_ptr<ZWCairoBitmap>& bitmap, int x, int y)
{
    size_t rowBytes = 0;
    // Only the row stride is asked for; the word is copied while the buffer is locked, and the
    // lock is released before any arithmetic.
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &rowBytes, nullptr));
    uint32_t word;
    // Each pixel takes 4 bytes and rows are rowBytes apart. memcpy reads the word without
    // depending on how the bytes are aligned.
    std::memcpy(&word, base + size_t(y) * rowBytes + size_t(x) * 4, 4);
    KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
    // The top byte of the word is alpha; the three bytes below it hold red, green and blue,
    // already multiplied by alpha.
    const int a = int(word >> 24);
    // Divides the premultiplied channel back out by alpha, and reports fully transparent pixels as
    // 0. For example, a = 128 with a stored 64 gives lround(64 × 255 / 128) = lround(127.5) = 128.
    auto straight = [a](uint32_t v) { return a ? int(std::lround(double(v & 0xff) * 255.0 / a)) : 0; };
    return {straight(word >> 16), straight(word >> 8), straight(word), a};
}

// True when every channel, alpha included, is within tolerance of the expected value. A tolerance
// of 0 demands an exact match.
bool near(const RGBA& actual, const RGBA& expected, int tolerance)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

// kGreen is the CSS keyword green, whose green channel is 128 rather than 255.
const RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 128, 0, 255}, kClear{0, 0, 0, 0};

// A project-like sandbox with a host canvas named "canvas" over a bitmap of its own.
struct CanvasSandbox {
    ZWJSContainer container{QStringLiteral("canvas test")};
    std::shared_ptr<ZWCairoBitmap> bitmap;
    std::shared_ptr<ZWJSBridge_2DCanvas> canvas;

    // The bridge classes are loaded before construct(). The canvas bridge is created afterwards
    // because it takes the interpreter's context, and the bitmap starts fully transparent, as the
    // kClear checks below rely on.
    explicit CanvasSandbox(int width = 100, int height = 100)
    {
        container.loadBridgeClass<ZWJSBridge_Color>();
        container.loadBridgeClass<ZWJSBridge_Image>();
        container.loadBridgeClass<ZWJSBridge_2DCanvas>();
        container.construct();
        bitmap = ZWCairoBitmap::create(QSizeF(width, height));
        canvas = std::make_shared<ZWJSBridge_2DCanvas>(interpreter().context(), nullptr, bitmap, QStringLiteral("canvas"));
        // The global's name has to match the "canvas" that every script refers to.
        interpreter().setGlobalVariable(ZWVariant(canvas), QStringLiteral("canvas"));
        // Makes ctx available to later scripts, since they all run in the same interpreter.
        run(QStringLiteral("var ctx = canvas.getContext('2d');"));
    }
    ZWJSInterpreter& interpreter() { return *container.interpreter(); }

    // When error is given, the failure is handed back and the caller decides what to expect.
    // Otherwise a null result fails the test, printing the script and the interpreter's message.
    ZWJSValuePtr run(const QString& script, ZWError* error = nullptr)
    {
        ZWError failure;
        ZWJSValuePtr value = interpreter().evaluateScript(script, &failure);
        if (error)
            *error = failure;
        else
            EXPECT_TRUE(value) << script.toStdString() << ": " << failure.description.toStdString();
        return value;
    }
    // Evaluates a script and returns its string value, or an empty string if evaluation failed.
    QString text(const QString& script)
    {
        ZWJSValuePtr value = run(script);
        return value ? value->stringValue() : QString();
    }
    // Reads from the sandbox's own bitmap, which is the one the host canvas draws into.
    RGBA at(int x, int y) { return pixelAt(bitmap, x, y); }
};

} // namespace

TEST(ZWJSBridge_2DCanvas, FillRectInRedGivesRedPixelsInTheBitmap)
{
    CanvasSandbox sandbox;
    // fillRect(10, 20, 30, 40) covers x 10–39 and y 20–59, so (39, 59) is the last red pixel. (40,
    // 30) lies just right of it, (20, 60) just below and (9, 19) just diagonally outside.
    sandbox.run(QStringLiteral("ctx.fillStyle = 'red'; ctx.fillRect(10, 20, 30, 40);"));
    // The context is finished here before the bitmap is read.
    sandbox.canvas->finishContext();
    EXPECT_TRUE(near(sandbox.at(10, 20), kRed, 0)) << sandbox.at(10, 20);
    EXPECT_TRUE(near(sandbox.at(39, 59), kRed, 0)) << sandbox.at(39, 59);
    EXPECT_TRUE(near(sandbox.at(40, 30), kClear, 0)) << sandbox.at(40, 30);
    EXPECT_TRUE(near(sandbox.at(20, 60), kClear, 0)) << sandbox.at(20, 60);
    EXPECT_TRUE(near(sandbox.at(9, 19), kClear, 0)) << sandbox.at(9, 19);
    // The host's own view of the pixels (its texture) shows the drawing too.
    EXPECT_NE(sandbox.bitmap->kmTexture(), nullptr);
}

TEST(ZWJSBridge_2DCanvas, CanvasAnswersItsSizeNameAndOneContext)
{
    // A 64 × 32 canvas, so width and height can be told apart in the joined answer.
    CanvasSandbox sandbox(64, 32);
    EXPECT_EQ(sandbox.text(QStringLiteral("[canvas.width, canvas.height, canvas.name].join()")), QStringLiteral("64,32,canvas"));
    // getContext('2d') has to return the very object stored in ctx, and the context's canvas
    // property points back to the canvas.
    EXPECT_TRUE(sandbox.run(QStringLiteral("canvas.getContext('2d') === ctx && ctx.canvas === canvas"))->boolValue());
    EXPECT_TRUE(sandbox.run(QStringLiteral("canvas.getContext('webgl') === null"))->boolValue());
    EXPECT_EQ(sandbox.text(QStringLiteral("String(ctx)")), QStringLiteral("[object CanvasRenderingContext2D]"));

    // Off-screen canvases made by scripts, within the image limits.
    EXPECT_EQ(sandbox.text(QStringLiteral("var c = new Canvas(3, 5); c.width + 'x' + c.height")), QStringLiteral("3x5"));
    // Each of these constructions (missing sizes, a zero size, NaN, and a size past the image
    // limits) has to fail with a RangeError.
    for (const char* bad : {"new Canvas()", "new Canvas(0, 10)", "new Canvas(10, NaN)", "new Canvas(1e9, 1e9)"}) {
        ZWError error;
        EXPECT_FALSE(sandbox.run(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.description.startsWith(QStringLiteral("RangeError"))) << error.description.toStdString();
    }
}

TEST(ZWJSBridge_2DCanvas, PathsFillTheExpectedPixels)
{
    struct Case {
        const char* script;
        std::vector<std::pair<int, int>> inside, outside;
    };
    // Every case runs in a fresh sandbox with a blue fill. Points listed as inside must be exactly
    // blue and points listed as outside exactly transparent, so none of them may sit on an
    // anti-aliased edge.
    const Case cases[] = {
        // A full circle of radius 30 around (50, 50).
        {"ctx.arc(50, 50, 30, 0, 2 * Math.PI); ctx.fill();", {{50, 50}, {50, 22}, {78, 50}, {30, 30}}, {{50, 18}, {25, 25}, {82, 50}}},
        // Half a disc: clockwise from 0 to π is the lower half (y grows downwards).
        {"ctx.arc(50, 50, 30, 0, Math.PI); ctx.fill();", {{50, 70}, {30, 55}}, {{50, 30}, {30, 45}}},
        // The same angles anticlockwise give the upper half.
        {"ctx.arc(50, 50, 30, 0, Math.PI, true); ctx.fill();", {{50, 30}, {30, 45}}, {{50, 70}, {30, 55}}},
        // A cubic curve bulging upwards from a base line at y = 80.
        {"ctx.moveTo(10, 80); ctx.bezierCurveTo(10, 0, 90, 0, 90, 80); ctx.closePath(); ctx.fill();",
         {{50, 25}, {20, 70}, {80, 70}},
         {{50, 15}, {12, 30}, {50, 85}}},
        // A quadratic curve: its highest point lies halfway to the control point (y = 45).
        {"ctx.moveTo(10, 80); ctx.quadraticCurveTo(50, 10, 90, 80); ctx.fill();", {{50, 50}, {30, 70}}, {{50, 40}, {15, 50}}},
        // A square with one corner rounded by arcTo (radius 30 at the top right).
        {"ctx.moveTo(10, 10); ctx.arcTo(90, 10, 90, 90, 30); ctx.lineTo(90, 90); ctx.lineTo(10, 90); ctx.fill();",
         {{50, 12}, {88, 50}, {70, 20}},
         {{88, 12}, {86, 14}}},
        // An ellipse 40 wide and 10 high.
        {"ctx.ellipse(50, 50, 40, 10, 0, 0, 2 * Math.PI); ctx.fill();", {{15, 50}, {50, 42}}, {{50, 38}, {15, 43}}},
        // rect() then a fill with the even-odd rule leaves the inner square empty.
        {"ctx.rect(10, 10, 80, 80); ctx.rect(30, 30, 40, 40); ctx.fill('evenodd');", {{20, 20}, {80, 50}}, {{50, 50}, {5, 5}}},
    };
    // A new sandbox per case keeps each path and its pixels from leaking into the next case.
    for (const Case& c : cases) {
        CanvasSandbox sandbox;
        // '#0000ff' is set first so that the fills compare against kBlue.
        sandbox.run(QStringLiteral("ctx.fillStyle = '#0000ff';") + QString::fromLatin1(c.script));
        for (auto [x, y] : c.inside)
            EXPECT_TRUE(near(sandbox.at(x, y), kBlue, 0)) << c.script << " at " << x << "," << y << ": " << sandbox.at(x, y);
        for (auto [x, y] : c.outside)
            EXPECT_TRUE(near(sandbox.at(x, y), kClear, 0)) << c.script << " at " << x << "," << y << ": " << sandbox.at(x, y);
    }
}

TEST(ZWJSBridge_2DCanvas, GradientsGiveTheExpectedColours)
{
    CanvasSandbox sandbox;
    // The top half (y 0–49) gets a left-to-right red-to-blue gradient. The bottom half gets a
    // radial gradient of radius 20 centred at (50, 75), running from opaque green to transparent
    // black.
    sandbox.run(QStringLiteral("var g = ctx.createLinearGradient(0, 0, 100, 0);"
                               "g.addColorStop(0, 'red'); g.addColorStop(1, 'blue');"
                               "ctx.fillStyle = g; ctx.fillRect(0, 0, 100, 50);"
                               "var r = ctx.createRadialGradient(50, 75, 0, 50, 75, 20);"
                               "r.addColorStop(0, new Color(0, 1, 0)); r.addColorStop(1, 'rgba(0, 0, 0, 0)');"
                               "ctx.fillStyle = r; ctx.fillRect(0, 50, 100, 50);"));
    // Pixel 0 samples near t = 0 and pixel 99 near t = 1. The tolerance of 3 covers the half-pixel
    // offset of pixel centres.
    EXPECT_TRUE(near(sandbox.at(0, 10), kRed, 3)) << sandbox.at(0, 10);
    EXPECT_TRUE(near(sandbox.at(99, 10), kBlue, 3)) << sandbox.at(99, 10);
    // The centre of pixel 50 lies at x = 50.5, so t = 0.505, giving red of about 255 × 0.495 ≈ 126
    // and blue of about 129, both within 3 of the values expected.
    EXPECT_TRUE(near(sandbox.at(50, 10), RGBA{127, 0, 128, 255}, 3)) << sandbox.at(50, 10);
    // The wider tolerance of 12 allows for the pixel centre lying about 0.7 from the gradient's
    // centre, where green has already begun to fade.
    EXPECT_TRUE(near(sandbox.at(50, 75), RGBA{0, 255, 0, 255}, 12)) << sandbox.at(50, 75);
    // Halfway out: half transparent.
    EXPECT_GT(sandbox.at(50, 85).a, 100);
    // The centre of pixel (50, 85) is 10.5 from (50, 75), so t ≈ 0.525 and alpha should be near
    // 121, well inside 100–155.
    EXPECT_LT(sandbox.at(50, 85).a, 155);
    // (5, 95) is far beyond radius 20, where the last stop is fully transparent.
    EXPECT_TRUE(near(sandbox.at(5, 95), kClear, 0)) << sandbox.at(5, 95);
    // The gradient is kept as the style object itself.
    EXPECT_TRUE(sandbox.run(QStringLiteral("ctx.fillStyle === r"))->boolValue());

    // Gradients follow the user space of the draw: translated, the same gradient starts later.
    CanvasSandbox moved;
    // The gradient spans user x 0–50, and after translate(50, 0) it is drawn over device x 50–100.
    // Red should therefore show at device x 50 and blue at device x 99.
    moved.run(QStringLiteral("var g = ctx.createLinearGradient(0, 0, 50, 0); g.addColorStop(0, 'red');"
                             "g.addColorStop(1, 'blue'); ctx.translate(50, 0); ctx.fillStyle = g; ctx.fillRect(0, 0, 50, 10);"));
    EXPECT_TRUE(near(moved.at(50, 5), kRed, 6)) << moved.at(50, 5);
    EXPECT_TRUE(near(moved.at(99, 5), kBlue, 6)) << moved.at(99, 5);

    // Bad stops are refused with the web's errors.
    for (const char* bad : {"g.addColorStop(1.5, 'red')", "g.addColorStop(0.5, 'no colour')", "g.addColorStop(0.5)",
                            "ctx.createRadialGradient(0, 0, -1, 0, 0, 5)", "ctx.createLinearGradient(0, 0, NaN, 1)"}) {
        ZWError error;
        EXPECT_FALSE(sandbox.run(QString::fromLatin1(bad), &error)) << bad;
    }
}

TEST(ZWJSBridge_2DCanvas, DrawImageDrawsPicturesAndCanvases)
{
    // A 2 × 2 picture: red, green / blue, white.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 2, 2, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    // The four words follow the order of the comment above: the first two form the top row and the
    // last two the bottom row.
    const uint32_t words[4] = {0xffff0000, 0xff008000, 0xff0000ff, 0xffffffff};
    // Two pixels (8 bytes) go to each row, and the second row starts rowBytes after the first.
    std::memcpy(base, words, 8);
    std::memcpy(base + rowBytes, words + 2, 8);
    KMPixelBufferUnlockPixels(buffer);

    CanvasSandbox sandbox;
    // The image bridge is made directly around the buffer. The test's own reference is released
    // right after, and the image goes on being drawn from.
    auto image = std::make_shared<ZWJSBridge_Image>(sandbox.interpreter().context(), nullptr, buffer);
    KMPixelBufferRelease(buffer);
    sandbox.interpreter().setGlobalVariable(ZWVariant(image), QStringLiteral("image"));
    EXPECT_EQ(sandbox.text(QStringLiteral("image.width + 'x' + image.height")), QStringLiteral("2x2"));

    // Smoothing is turned off so that scaled pixels come out as hard-edged blocks and can be
    // compared exactly.
    sandbox.run(QStringLiteral("ctx.imageSmoothingEnabled = false;"
                               "ctx.drawImage(image, 0, 0);"                         // 2 × 2 at the origin
                               "ctx.drawImage(image, 10, 10, 40, 40);"               // scaled up
                               "ctx.drawImage(image, 1, 1, 1, 1, 60, 60, 10, 10);"   // the white quarter only
                               "ctx.globalAlpha = 0.5; ctx.drawImage(image, 1, 0, 1, 1, 80, 80, 10, 10);"));
    EXPECT_TRUE(near(sandbox.at(0, 0), kRed, 0));
    EXPECT_TRUE(near(sandbox.at(1, 1), RGBA{255, 255, 255, 255}, 0));
    // Drawn at 10, 10 and 40 × 40, each source pixel becomes a 20 × 20 block. That puts red at
    // 10–29, green at 30–49 across the top and blue below, with 50 lying just past the drawing.
    EXPECT_TRUE(near(sandbox.at(15, 15), kRed, 0)) << sandbox.at(15, 15);
    EXPECT_TRUE(near(sandbox.at(45, 15), kGreen, 0)) << sandbox.at(45, 15);
    EXPECT_TRUE(near(sandbox.at(15, 45), kBlue, 0)) << sandbox.at(15, 45);
    EXPECT_TRUE(near(sandbox.at(45, 45), RGBA{255, 255, 255, 255}, 0)) << sandbox.at(45, 45);
    EXPECT_TRUE(near(sandbox.at(50, 50), kClear, 0)) << sandbox.at(50, 50);
    EXPECT_TRUE(near(sandbox.at(65, 65), RGBA{255, 255, 255, 255}, 0)) << sandbox.at(65, 65);
    // The source pixel (1, 0) is the green one, drawn at half global alpha. The straight colour
    // stays (0, 128, 0) while alpha becomes about 128.
    EXPECT_TRUE(near(sandbox.at(85, 85), RGBA{0, 128, 0, 128}, 2)) << sandbox.at(85, 85);

    // A canvas drawn into another, and a source rectangle reaching outside the picture: only its
    // inside part is drawn, where it would have been.
    sandbox.run(QStringLiteral("var off = new Canvas(10, 10); var o = off.getContext('2d');"
                               "o.fillStyle = 'blue'; o.fillRect(0, 0, 10, 10);"
                               "ctx.globalAlpha = 1; ctx.drawImage(off, 60, 0);"
                               "ctx.drawImage(image, -1, 0, 2, 1, 80, 0, 20, 10);"));
    EXPECT_TRUE(near(sandbox.at(65, 5), kBlue, 0)) << sandbox.at(65, 5);
    EXPECT_TRUE(near(sandbox.at(85, 5), kClear, 0)) << sandbox.at(85, 5);
    EXPECT_TRUE(near(sandbox.at(95, 5), kRed, 0)) << sandbox.at(95, 5);

    // A canvas drawn into itself reads what it held before the call.
    sandbox.run(QStringLiteral("ctx.drawImage(canvas, 0, 0, 100, 100, 0, 0, 50, 50);"));
    EXPECT_TRUE(near(sandbox.at(25, 25), kRed, 0)) << sandbox.at(25, 25);

    // Too few arguments, a source that is not an image, seven arguments, and constructing an image
    // from script must each throw a TypeError.
    for (const char* bad : {"ctx.drawImage(image, 0)", "ctx.drawImage({}, 0, 0)", "ctx.drawImage(image, 0, 0, 1, 1, 1, 1)",
                            "new Image()"}) {
        ZWError error;
        EXPECT_FALSE(sandbox.run(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.description.startsWith(QStringLiteral("TypeError"))) << error.description.toStdString();
    }
}

TEST(ZWJSBridge_2DCanvas, PatternsRepeatThePicture)
{
    CanvasSandbox sandbox;
    // The 2 × 2 tile has only its top-left pixel red, so a repeated tile puts red on pixels whose
    // x and y are both even.
    sandbox.run(QStringLiteral("var tile = new Canvas(2, 2); var t = tile.getContext('2d');"
                               "t.fillStyle = 'red'; t.fillRect(0, 0, 1, 1);"
                               "ctx.fillStyle = ctx.createPattern(tile, 'repeat'); ctx.fillRect(0, 0, 10, 10);"
                               "ctx.fillStyle = ctx.createPattern(tile, 'repeat-x'); ctx.fillRect(0, 20, 10, 10);"
                               "ctx.translate(0, 20); ctx.fillRect(20, 0, 10, 10);"));
    // (4, 4) has both coordinates even, so it is red; (5, 4) falls on a clear tile pixel.
    EXPECT_TRUE(near(sandbox.at(4, 4), kRed, 0)) << sandbox.at(4, 4);
    EXPECT_TRUE(near(sandbox.at(5, 4), kClear, 0)) << sandbox.at(5, 4);
    // repeat-x covers only the band of the picture's height at the user space's origin.
    EXPECT_TRUE(near(sandbox.at(4, 20), kClear, 0)) << sandbox.at(4, 20);
    EXPECT_TRUE(near(sandbox.at(24, 20), kRed, 0)) << sandbox.at(24, 20);
    // Row 22 lies below the translated band of rows 20–21.
    EXPECT_TRUE(near(sandbox.at(24, 22), kClear, 0)) << sandbox.at(24, 22);
    ZWError error;
    // An unknown repetition keyword is refused with a SyntaxError.
    EXPECT_FALSE(sandbox.run(QStringLiteral("ctx.createPattern(tile, 'sideways')"), &error));
    EXPECT_TRUE(error.description.startsWith(QStringLiteral("SyntaxError")));
}

TEST(ZWJSBridge_2DCanvas, TransformsStateAndClipping)
{
    CanvasSandbox sandbox;
    // Each point (x, y) maps to (2x, y) by the scale, then to (−y, 2x) by the quarter turn, then
    // to (50 − y, 50 + 2x) by the translation. The 10 × 5 rectangle therefore covers x 45–50 and y
    // 50–70.
    sandbox.run(QStringLiteral("ctx.fillStyle = 'red'; ctx.save();"
                               "ctx.translate(50, 50); ctx.rotate(Math.PI / 2); ctx.scale(2, 1);"
                               "ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 10, 5);"  // → x 45–50, y 50–70
                               "ctx.restore(); ctx.fillRect(0, 0, 5, 5);"));
    EXPECT_TRUE(near(sandbox.at(47, 65), kBlue, 0)) << sandbox.at(47, 65);
    EXPECT_TRUE(near(sandbox.at(52, 55), kClear, 0)) << sandbox.at(52, 55);
    // restore() brings back the red fill set before save(), so the untransformed 5 × 5 square at
    // the origin is red.
    EXPECT_TRUE(near(sandbox.at(2, 2), kRed, 0)) << sandbox.at(2, 2);
    // A colour set as the keyword 'red' reads back in hex form.
    EXPECT_EQ(sandbox.text(QStringLiteral("ctx.fillStyle")), QStringLiteral("#ff0000"));
    // getTransform() returns an object whose a to f fields are the six values given to
    // setTransform.
    EXPECT_EQ(sandbox.text(QStringLiteral("ctx.setTransform(1, 2, 3, 4, 5, 6); JSON.stringify(ctx.getTransform())")),
              QStringLiteral("{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6}"));
    EXPECT_EQ(sandbox.text(QStringLiteral("ctx.resetTransform(); ctx.getTransform().e")), QStringLiteral("0"));
    // A restore without a save does nothing.
    sandbox.run(QStringLiteral("ctx.restore(); ctx.restore();"));

    // Clipping: only the clipped square receives paint; restore lifts the clip.
    CanvasSandbox clipped;
    clipped.run(QStringLiteral("ctx.save(); ctx.beginPath(); ctx.rect(20, 20, 20, 20); ctx.clip();"
                               "ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 100, 100); ctx.restore();"
                               "ctx.fillStyle = 'red'; ctx.fillRect(90, 90, 10, 10);"));
    EXPECT_TRUE(near(clipped.at(30, 30), kBlue, 0));
    EXPECT_TRUE(near(clipped.at(50, 50), kClear, 0));
    EXPECT_TRUE(near(clipped.at(95, 95), kRed, 0));

    // A transform that cannot be inverted draws nothing until it is replaced.
    CanvasSandbox flat;
    // scale(0, 1) flattens x, so the first fill draws nothing. The identity transform set
    // afterwards lets the default black fill draw 0–9.
    flat.run(QStringLiteral("ctx.scale(0, 1); ctx.fillRect(0, 0, 100, 100); ctx.setTransform(1, 0, 0, 1, 0, 0);"
                            "ctx.fillRect(0, 0, 10, 10);"));
    EXPECT_TRUE(near(flat.at(5, 5), RGBA{0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(flat.at(50, 50), kClear, 0));
}

TEST(ZWJSBridge_2DCanvas, StrokesFollowTheLineStyle)
{
    CanvasSandbox sandbox;
    // The first line is 10 wide, so it covers y 15–25 between x 20 and 80. The second uses square
    // caps with 10-on, 20-off dashes, and the rectangle is stroked 2 wide on half-pixel edges.
    sandbox.run(QStringLiteral("ctx.strokeStyle = 'blue'; ctx.lineWidth = 10;"
                               "ctx.beginPath(); ctx.moveTo(20, 20); ctx.lineTo(80, 20); ctx.stroke();"
                               "ctx.lineCap = 'square'; ctx.setLineDash([10, 20]);"
                               "ctx.beginPath(); ctx.moveTo(10, 60); ctx.lineTo(90, 60); ctx.stroke();"
                               "ctx.setLineDash([]); ctx.lineWidth = 2; ctx.strokeRect(30.5, 80.5, 20, 10);"));
    EXPECT_TRUE(near(sandbox.at(50, 16), kBlue, 0)) << sandbox.at(50, 16);
    EXPECT_TRUE(near(sandbox.at(50, 24), kBlue, 0)) << sandbox.at(50, 24);
    EXPECT_TRUE(near(sandbox.at(50, 26), kClear, 0)) << sandbox.at(50, 26);
    // With butt caps the line ends at x = 20, so pixel 18 on its axis stays clear.
    EXPECT_TRUE(near(sandbox.at(18, 20), kClear, 0)) << sandbox.at(18, 20); // butt caps stop at the end
    // Square caps stretch each dash by half the width: on 5–25, off 25–35, on 35–55 …
    EXPECT_TRUE(near(sandbox.at(7, 60), kBlue, 0)) << sandbox.at(7, 60);
    EXPECT_TRUE(near(sandbox.at(30, 60), kClear, 0)) << sandbox.at(30, 60);
    EXPECT_TRUE(near(sandbox.at(45, 60), kBlue, 0)) << sandbox.at(45, 60);
    // A dash list of odd length is repeated once, so three values become six.
    EXPECT_EQ(sandbox.text(QStringLiteral("ctx.setLineDash([1, 2, 3]); ctx.getLineDash().join()")), QStringLiteral("1,2,3,1,2,3"));
    // A list with a negative value is ignored, which leaves the six values from the line above.
    EXPECT_EQ(sandbox.text(QStringLiteral("ctx.setLineDash([1, -2]); ctx.getLineDash().join()")), QStringLiteral("1,2,3,1,2,3"));
    // The rectangle's outline only.
    EXPECT_TRUE(near(sandbox.at(30, 85), kBlue, 0)) << sandbox.at(30, 85);
    EXPECT_TRUE(near(sandbox.at(40, 85), kClear, 0)) << sandbox.at(40, 85);
    // Hit tests use canvas pixels.
    EXPECT_TRUE(sandbox.run(QStringLiteral("ctx.beginPath(); ctx.translate(10, 0); ctx.rect(0, 0, 10, 10);"
                                           "ctx.isPointInPath(15, 5) && !ctx.isPointInPath(5, 5) && ctx.isPointInStroke(10, 5)"))
                    ->boolValue());
}

TEST(ZWJSBridge_2DCanvas, StylesAndPropertiesFollowTheWebRules)
{
    CanvasSandbox sandbox;
    struct Row {
        const char* assignment;
        const char* property;
        const char* expected;
    };
    // The rows run in order in one sandbox. Each rejected assignment expects the value left by the
    // row before it, so the order of the rows matters.
    const Row rows[] = {
        {"ctx.fillStyle = 'rgba(0, 0, 255, 0.5)'", "fillStyle", "rgba(0, 0, 255, 0.5)"},
        {"ctx.fillStyle = 'not a colour'", "fillStyle", "rgba(0, 0, 255, 0.5)"},
        {"ctx.strokeStyle = new Color(0, 1, 0)", "strokeStyle", "#00ff00"},
        {"ctx.strokeStyle = 'hsl(120, 100%, 25%)'", "strokeStyle", "#008000"},
        {"ctx.lineWidth = 4", "lineWidth", "4"},
        {"ctx.lineWidth = -1", "lineWidth", "4"},
        {"ctx.lineWidth = NaN", "lineWidth", "4"},
        {"ctx.globalAlpha = 2", "globalAlpha", "1"},
        {"ctx.globalAlpha = 0.25", "globalAlpha", "0.25"},
        {"ctx.lineJoin = 'round'", "lineJoin", "round"},
        {"ctx.lineJoin = 'wobbly'", "lineJoin", "round"},
        {"ctx.globalCompositeOperation = 'multiply'", "globalCompositeOperation", "multiply"},
        {"ctx.globalCompositeOperation = 'plus'", "globalCompositeOperation", "multiply"},
        {"ctx.font = 'italic bold 20px \"Helvetica Neue\", sans-serif'", "font", "italic bold 20px \"Helvetica Neue\", sans-serif"},
        {"ctx.font = 'huge'", "font", "italic bold 20px \"Helvetica Neue\", sans-serif"},
        {"ctx.textAlign = 'center'", "textAlign", "center"},
        {"ctx.textBaseline = 'middle'", "textBaseline", "middle"},
        {"ctx.canvas = null", "canvas === canvas", "true"},
    };
    // Each property is read back through String() so that numbers, strings and the canvas
    // comparison all compare as text.
    for (const Row& row : rows) {
        sandbox.run(QString::fromLatin1(row.assignment));
        EXPECT_EQ(sandbox.text(QStringLiteral("String(ctx.%1)").arg(QString::fromLatin1(row.property))),
                  QString::fromLatin1(row.expected))
            << row.assignment;
    }
}

TEST(ZWJSBridge_2DCanvas, CompositeOperationsAndGlobalAlpha)
{
    CanvasSandbox sandbox;
    // Red covers the whole canvas. Half-alpha blue goes over 0–9, and destination-out with opaque
    // blue then erases 20–29 completely.
    sandbox.run(QStringLiteral("ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 100, 100);"
                               "ctx.globalAlpha = 0.5; ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 10, 10);"
                               "ctx.globalAlpha = 1; ctx.globalCompositeOperation = 'destination-out'; ctx.fillRect(20, 0, 10, 10);"));
    // Blue at alpha 0.5 over opaque red gives about half of each, 127 or 128 per channel, which
    // the tolerance of 2 covers.
    EXPECT_TRUE(near(sandbox.at(5, 5), RGBA{128, 0, 127, 255}, 2)) << sandbox.at(5, 5);
    EXPECT_TRUE(near(sandbox.at(25, 5), kClear, 0)) << sandbox.at(25, 5);
    EXPECT_TRUE(near(sandbox.at(35, 5), kRed, 0)) << sandbox.at(35, 5);
    // "copy" replaces the whole canvas: outside the square everything is cleared.
    sandbox.run(QStringLiteral("ctx.globalCompositeOperation = 'copy'; ctx.fillRect(50, 50, 10, 10);"));
    EXPECT_TRUE(near(sandbox.at(55, 55), kBlue, 0)) << sandbox.at(55, 55);
    EXPECT_TRUE(near(sandbox.at(5, 5), kClear, 0)) << sandbox.at(5, 5);
    EXPECT_TRUE(near(sandbox.at(90, 90), kClear, 0)) << sandbox.at(90, 90);

    // clearRect ignores alpha and composite operation, and keeps the current path.
    CanvasSandbox cleared;
    // clearRect is called while globalAlpha is 0.1 and a path is pending. The 50 × 50 corner must
    // still clear completely, and the later fill() must still find the rectangle at 60–70.
    cleared.run(QStringLiteral("ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 100, 100); ctx.globalAlpha = 0.1;"
                               "ctx.beginPath(); ctx.rect(60, 60, 10, 10); ctx.clearRect(0, 0, 50, 50);"
                               "ctx.globalAlpha = 1; ctx.fillStyle = 'blue'; ctx.fill();"));
    EXPECT_TRUE(near(cleared.at(25, 25), kClear, 0));
    EXPECT_TRUE(near(cleared.at(65, 65), kBlue, 0));
    EXPECT_TRUE(near(cleared.at(75, 75), kRed, 0));
}

TEST(ZWJSBridge_2DCanvas, TextIsDrawnAndMeasuredWithTheInstalledFonts)
{
    // A 200 × 60 canvas leaves room for wide text on both sides of x = 100.
    CanvasSandbox sandbox(200, 60);
    // Platform names map to installed faces: the same width as the face they map to.
    const double mapped = sandbox.run(QStringLiteral("ctx.font = '20px \"Helvetica Neue\"'; ctx.measureText('Hello').width"))
                              ->doubleValue()
                              .value_or(0);
    const double direct = sandbox.run(QStringLiteral("ctx.font = '20px \"Liberation Sans\"'; ctx.measureText('Hello').width"))
                              ->doubleValue()
                              .value_or(-1);
    // More than 30 pixels for five letters at 20 px shows that something was actually measured,
    // and that value_or(0) did not stand in for a failure.
    EXPECT_GT(mapped, 30);
    EXPECT_DOUBLE_EQ(mapped, direct);
    // The font from the line before is still set, so the longer text is measured in the same face.
    EXPECT_GT(sandbox.run(QStringLiteral("ctx.measureText('Hello, world').width"))->doubleValue().value_or(0), mapped);
    EXPECT_GT(sandbox.run(QStringLiteral("ctx.font = 'bold 20px \"Liberation Sans\"'; ctx.measureText('Hello').width"))
                  ->doubleValue()
                  .value_or(0),
              direct);

    // Centred on x = 100, top at y = 10: ink on both sides of the centre, nothing above the top.
    sandbox.run(QStringLiteral("ctx.font = '40px sans-serif'; ctx.textAlign = 'center'; ctx.textBaseline = 'top';"
                               "ctx.fillStyle = 'blue'; ctx.beginPath(); ctx.rect(0, 0, 5, 5);"
                               "ctx.fillText('HHHH', 100, 10); ctx.fill();"));
    // The scan starts at row 6, so it skips the 5 × 5 square at the origin and collects only the
    // text's bounding box from clearly inked pixels (alpha over 128).
    int left = 200, right = -1, top = 60;
    for (int y = 6; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (sandbox.at(x, y).a > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    EXPECT_LT(left, 100);
    EXPECT_GT(right, 100);
    // Centring is checked as the two sides of the ink reaching within 3 pixels of each other.
    EXPECT_LE(std::abs((100 - left) - (right - 100)), 3);
    EXPECT_GE(top, 10);
    // With a top baseline at y = 10, ink must start at or below row 10, and by row 25 at the
    // latest.
    EXPECT_LE(top, 25);
    // Starting at x = 20 skips the square. ASSERT stops at the first inked pixel, so one failure
    // does not print thousands of messages.
    for (int y = 0; y < 6; ++y)
        for (int x = 20; x < 200; ++x)
            ASSERT_EQ(sandbox.at(x, y).a, 0) << x << "," << y;
    // The path survived the text: the small square was filled afterwards.
    EXPECT_TRUE(near(sandbox.at(2, 2), kBlue, 0));

    // maxWidth squeezes the text into the width.
    CanvasSandbox squeezed(200, 60);
    // Eight letters at 40 px would be far wider than 50 pixels, so the maxWidth of 50 has to
    // compress them.
    squeezed.run(QStringLiteral("ctx.font = '40px sans-serif'; ctx.fillText('HHHHHHHH', 0, 50, 50);"));
    // Allowing 2 pixels past the maxWidth of 50 leaves room for anti-aliasing.
    for (int y = 0; y < 60; ++y)
        for (int x = 52; x < 200; ++x)
            ASSERT_EQ(squeezed.at(x, y).a, 0) << x << "," << y;
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 10; ++x)
            inked += squeezed.at(x, y).a > 0;
    // Some ink near x = 0 shows that the text was compressed rather than dropped.
    EXPECT_GT(inked, 20);

    // Text with a gradient under a global alpha goes through a group: same place, half the alpha.
    CanvasSandbox faded(100, 40);
    // Both stops are red, so any change in colour would come from compositing. Half global alpha
    // should cap alpha near 128.
    faded.run(QStringLiteral("var g = ctx.createLinearGradient(0, 0, 100, 0); g.addColorStop(0, 'red'); g.addColorStop(1, 'red');"
                             "ctx.fillStyle = g; ctx.globalAlpha = 0.5; ctx.font = '30px sans-serif'; ctx.fillText('HHH', 10, 30);"));
    int strongest = 0, leftmost = 100;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (faded.at(x, y).a > 0) {
                strongest = std::max(strongest, faded.at(x, y).a);
                leftmost = std::min(leftmost, x);
                // Every inked pixel must be straight red at whatever alpha it has, so the edges of
                // the group show no dark fringe.
                EXPECT_TRUE(near(faded.at(x, y), RGBA{255, 0, 0, faded.at(x, y).a}, 2)) << x << "," << y;
            }
    // 0.5 × 255 gives about 128 for the most opaque pixel.
    EXPECT_NEAR(strongest, 128, 2);
    EXPECT_GE(leftmost, 10);
    // Text drawn at x = 10 should begin within a few pixels of it, showing the group kept the text
    // in place.
    EXPECT_LE(leftmost, 14);
}

TEST(ZWJSBridge_2DCanvas, BadCallsThrowOrDoNothingAndTheCanvasGoesOn)
{
    CanvasSandbox sandbox;
    struct Row {
        const char* script;
        const char* errorPrefix; // null: no error
    };
    // The rows run in one sandbox. Those with a prefix must fail with an error of that kind, and
    // those with null must run without error. NaN and infinite coordinates, a huge arc radius and
    // deep save/restore nesting fall in the second group.
    const Row rows[] = {
        {"ctx.fillRect(1, 2, 3)", "TypeError"},
        {"ctx.arc(50, 50, -1, 0, 1)", "RangeError"},
        {"ctx.arcTo(0, 0, 1, 1, -1)", "RangeError"},
        {"ctx.ellipse(0, 0, 1, -1, 0, 0, 1)", "RangeError"},
        {"ctx.fill('sideways')", "TypeError"},
        {"ctx.setLineDash(5)", "TypeError"},
        {"ctx.noSuchCall()", "TypeError"},
        {"ctx.fillRect(NaN, 0, 10, 10); ctx.moveTo(Infinity, 0); ctx.arc(0, 0, 1e300, 0, 7); ctx.stroke()", nullptr},
        {"for (var i = 0; i < 5000; ++i) ctx.save(); for (var i = 0; i < 5000; ++i) ctx.restore()", nullptr},
    };
    for (const Row& row : rows) {
        ZWError error;
        const bool ran = sandbox.run(QString::fromLatin1(row.script), &error) != nullptr;
        if (row.errorPrefix) {
            EXPECT_FALSE(ran) << row.script;
            EXPECT_TRUE(error.description.startsWith(QString::fromLatin1(row.errorPrefix))) << error.description.toStdString();
        } else {
            EXPECT_TRUE(ran) << row.script << ": " << error.description.toStdString();
        }
    }
    // After all the bad calls the same context must still draw. setTransform() is called with no
    // arguments and has to succeed, since run() here expects a value.
    sandbox.run(QStringLiteral("ctx.setTransform(); ctx.beginPath(); ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 10, 10);"));
    EXPECT_TRUE(near(sandbox.at(5, 5), kRed, 0)) << sandbox.at(5, 5);
}

TEST(ZWJSBridge_2DCanvas, StateLastsFromOneCallToTheNextAndHostContextIsLeftAlone)
{
    CanvasSandbox sandbox;
    // The way a plug-in's image effect shifts its canvas before its drawing function runs.
    ZWError error;
    // The script is compiled as a function named _translateFunc with one parameter, canvas, so it
    // reaches the context through its argument rather than the global.
    ZWJSValuePtr translate = sandbox.interpreter().compileScript(QStringLiteral("canvas.getContext('2d').translate(-40, -40);"),
                                                                 QStringLiteral("_translateFunc"), {QStringLiteral("canvas")}, &error);
    ASSERT_TRUE(translate) << error.description.toStdString();
    // The bridge object is passed as the canvas argument. The translation it applies to the
    // context must still be in force for the later scripts.
    ASSERT_TRUE(translate->callWithThis(QVariant(), QVariantList{ZWVariant(sandbox.canvas)}, &error));

    // The host holds the bitmap's context locked around the drawing, as canvas script nodes do.
    cairo_t* host = sandbox.bitmap->lockAndSaveCairoContext();
    ASSERT_NE(host, nullptr);
    cairo_translate(host, 5, 5);
    // With the context at translate(−40, −40), the square at 50 is drawn at 10–20, so (15, 15)
    // turns red and (55, 55) stays clear.
    sandbox.run(QStringLiteral("ctx.fillStyle = 'red'; ctx.fillRect(50, 50, 10, 10);"));
    sandbox.canvas->finishContext();
    sandbox.bitmap->unlockAndRestoreCairoContext();
    EXPECT_TRUE(near(sandbox.at(15, 15), kRed, 0)) << sandbox.at(15, 15);
    EXPECT_TRUE(near(sandbox.at(55, 55), kClear, 0));

    // The host clears the bitmap between frames; the canvas draws on the cleared pixels.
    sandbox.bitmap->clear();
    sandbox.run(QStringLiteral("ctx.fillRect(60, 60, 10, 10);"));
    EXPECT_TRUE(near(sandbox.at(15, 15), kClear, 0));
    EXPECT_TRUE(near(sandbox.at(25, 25), kRed, 0));
}

TEST(ZWCSSColor, ReadsWebColourTexts)
{
    struct Row {
        const char* text;
        std::optional<std::array<int, 4>> rgba; // 0–255
    };
    // Colours come back as four 0–1 components. Each is compared after scaling by 255 and
    // rounding; for example rgb(10%, 20%, 30%) gives 25.5, 51 and 76.5, which round to 26, 51 and
    // 77. A row without a value must be refused.
    const Row rows[] = {
        {"red", std::array<int, 4>{255, 0, 0, 255}},
        {"  ReBeccaPurple ", std::array<int, 4>{102, 51, 153, 255}},
        {"transparent", std::array<int, 4>{0, 0, 0, 0}},
        {"#0f08", std::array<int, 4>{0, 255, 0, 136}},
        {"#11223344", std::array<int, 4>{0x11, 0x22, 0x33, 0x44}},
        {"rgb(10%, 20%, 30%)", std::array<int, 4>{26, 51, 77, 255}},
        {"rgba(1, 2, 3, 50%)", std::array<int, 4>{1, 2, 3, 128}},
        {"rgb(1 2 3 / 0.5)", std::array<int, 4>{1, 2, 3, 128}},
        {"rgb(300, -5, 0)", std::array<int, 4>{255, 0, 0, 255}},
        {"hsl(240, 100%, 50%)", std::array<int, 4>{0, 0, 255, 255}},
        {"hsla(0.5turn, 100%, 50%, 0.25)", std::array<int, 4>{0, 255, 255, 64}},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"rgb(1, 2)", std::nullopt},
        {"hsl(0, 100, 50)", std::nullopt},
        {"nocolour", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto c = ZWCSSColorFromString(QString::fromLatin1(row.text));
        // ASSERT stops at the first row whose acceptance is wrong, before the loop dereferences a
        // missing result.
        ASSERT_EQ(c.has_value(), row.rgba.has_value()) << row.text;
        if (!c)
            continue;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(int(std::lround((*c)[size_t(i)] * 255)), (*row.rgba)[size_t(i)]) << row.text << " component " << i;
    }
    // An opaque colour is written as six-digit hex, with 0.5 × 255 = 127.5 rounding to 0x80.
    EXPECT_EQ(ZWCSSStringFromColor({1, 0.5, 0, 1}), QStringLiteral("#ff8000"));
    // A colour with alpha below 1 is written in rgba() form, with the alpha kept as a fraction.
    EXPECT_EQ(ZWCSSStringFromColor({0, 0, 1, 0.5}), QStringLiteral("rgba(0, 0, 255, 0.5)"));
}

TEST(ZWCanvasFont, ReadsTheFontShorthand)
{
    struct Row {
        const char* text;
        double pixelSize; // 0: refused
        const char* family;
        PangoWeight weight;
        PangoStyle style;
    };
    // The sizes come out in pixels: 12pt gives 16, 2em gives 20 and large gives 18. Quotes are
    // removed from the families, which are joined with commas and no spaces, and system-ui comes
    // out as sans-serif. A row with size 0 must be refused.
    const Row rows[] = {
        {"10px sans-serif", 10, "sans-serif", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
        {"italic bold 12pt 'Helvetica Neue', Arial", 16, "Helvetica Neue,Arial", PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC},
        {"300 2em/1.5 \"Open Sans\"", 20, "Open Sans", PANGO_WEIGHT_LIGHT, PANGO_STYLE_NORMAL},
        {"small-caps 600 large system-ui", 18, "sans-serif", PANGO_WEIGHT_SEMIBOLD, PANGO_STYLE_NORMAL},
        {"bold", 0, "", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
        {"12px", 0, "", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
        {"wobbly 12px serif", 0, "", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
        {"99999px serif", 0, "", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
        {"12px 'unclosed", 0, "", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    };
    for (const Row& row : rows) {
        const auto font = ZWCanvasFont::fromString(QString::fromLatin1(row.text));
        // The result must exist exactly when the row gives a positive size. ASSERT keeps the
        // checks below from reading a refused font.
        ASSERT_EQ(font.has_value(), row.pixelSize > 0) << row.text;
        if (!font)
            continue;
        EXPECT_DOUBLE_EQ(font->pixelSize(), row.pixelSize) << row.text;
        // The family is compared as it is stored in the Pango description.
        EXPECT_STREQ(pango_font_description_get_family(font->description()), row.family) << row.text;
        EXPECT_EQ(pango_font_description_get_weight(font->description()), row.weight) << row.text;
        EXPECT_EQ(pango_font_description_get_style(font->description()), row.style) << row.text;
    }
}
