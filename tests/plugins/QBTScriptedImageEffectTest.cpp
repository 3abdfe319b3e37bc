#include "ElementStage.h"
#include "GraphicClipTestSupport.h"
#include "ImageClipTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedFilterNode.h"
#include "QBTScriptedImageEffect.h"
#include "QBTGraphicClip.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedShapePainter.h"
#include "ScriptedPluginTestStage.h"
#include "ZWBatchPrompter.h"
#include "ZWJSInterpreter.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWPrompter.h"

#include <gtest/gtest.h>

namespace {

class ScriptedImageEffectTest : public testing::Test {
protected:
    // An effect of a plug-in with `script`, bound to the stage's document.
    QBTScriptedImageEffectPtr effect(const QByteArray& script, const QString& name = QStringLiteral("fx"))
    {
        return effectOf(stage.plugin(script, kQBTImageEffectPluginHostClassId), name);
    }
    QBTScriptedImageEffectPtr effectOf(const QBTScriptedPluginPtr& plugin, const QString& name = QStringLiteral("fx"))
    {
        auto made = std::make_shared<QBTScriptedImageEffect>();
        EXPECT_TRUE(made->initWithNameAndPlugin(name, plugin));
        made->setAppPatch(stage.document.appPatch());
        return made;
    }

    ScriptedPluginTestStage stage;
};

// Hands tiles to an effect through the plain interface only: the filter node then asks for the whole
// picture of every tile and draws all of it.
class WholePictureEffect : public QBTScriptedImageEffectBase {
public:
    explicit WholePictureEffect(QBTScriptedImageEffectPtr inner) : m_inner(std::move(inner)) {}
    bool supportsCustomContentRendering() const override { return m_inner->supportsCustomContentRendering(); }
    KMPixelBufferRef renderContentUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                          const QRectF& tileRegion) override
    {
        return m_inner->renderContentUsingJS(input, contentFrame, tileRegion);
    }

private:
    QBTScriptedImageEffectPtr m_inner;
};

// Channel `shift` (16 red, 8 green, 0 blue) of an ARGB word.
int channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xff);
}

} // namespace

// The effect draws the element's picture through the real filter node: a plug-in that draws its input and
// paints the left half blue shows blue there and the green picture on the right; the default vignette
// darkens the corners and leaves the centre as it was.
TEST_F(ScriptedImageEffectTest, DrawsTheElementPictureThroughTheFilterNode)
{
    const QByteArray halfBlue = "this.renderEditingCanvasPreview = function(canvas, image, transform) {\n"
                                "  var c = canvas.getContext('2d');\n"
                                "  c.drawImage(image, 0, 0, canvas.width, canvas.height);\n"
                                "  c.fillStyle = 'blue'; c.fillRect(0, 0, canvas.width / 2, canvas.height);\n"
                                "};\n";
    {
        ImageOnScreen image(plainPicture(200, 200));
        auto fx = effect(halfBlue);
        image.clip->setScriptedImageEffect(fx);
        image.clip->applyLayoutFrame(QRectF(0, 0, 200, 200));
        ASSERT_TRUE(std::dynamic_pointer_cast<QBTScriptedFilterNode>(image.clip->imageFxFilterNode()));
        const std::shared_ptr<ZWKMPixelBuffer> shown = renderRegion(*image.screen, QRectF(0, 0, 200, 200));
        ASSERT_TRUE(shown);
        expectPixelSamples(*shown, {{"left, top", QPoint(3, 3), kBlue},
                                    {"left, bottom", QPoint(96, 196), kBlue},
                                    {"right, top", QPoint(104, 3), kGreen},
                                    {"right, bottom", QPoint(196, 196), kGreen}});
    }
    {
        ImageOnScreen image(plainPicture(200, 200, 0xffffffffu));
        image.clip->setScriptedImageEffect(effectOf(stage.defaultPlugin(QStringLiteral("Vignette"))));
        image.clip->applyLayoutFrame(QRectF(0, 0, 200, 200));
        const std::shared_ptr<ZWKMPixelBuffer> shown = renderRegion(*image.screen, QRectF(0, 0, 200, 200));
        ASSERT_TRUE(shown);
        // Inside the gradient's inner circle (radius 60) nothing is darkened.
        expectPixelSamples(*shown, {{"centre", QPoint(100, 100), 0xffffffffu}, {"near the centre", QPoint(130, 100), 0xffffffffu}});
        // The corners lie at 0.9 of the ramp to half black: about 255 × (1 − 0.45).
        for (const QPoint corner : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 198), QPoint(198, 198)}) {
            SCOPED_TRACE(corner.x() * 1000 + corner.y());
            const uint32_t pixel = pixelAt(*shown, corner.x(), corner.y());
            EXPECT_EQ(channel(pixel, 24), 255);
            EXPECT_NEAR(channel(pixel, 16), 140, 12);
            EXPECT_EQ(channel(pixel, 16), channel(pixel, 0));
        }
    }
}

// A tile draws only the part of the effect's picture it shows, and shows the same pixels as a tile that
// draws the whole picture: tile by tile, for a frame on the pixel grid and one off it.
TEST_F(ScriptedImageEffectTest, TilesDrawOnlyTheirPartWithTheSamePixels)
{
    const QByteArray script = "this.renderEditingCanvasPreview = function(canvas, image, t) {\n"
                              "  var c = canvas.getContext('2d');\n"
                              "  c.drawImage(image, 0, 0, canvas.width, canvas.height);\n"
                              "  var g = c.createLinearGradient(0, 0, canvas.width, canvas.height);\n"
                              "  g.addColorStop(0, 'rgba(255, 0, 0, 0.8)'); g.addColorStop(1, 'rgba(0, 0, 255, 0.3)');\n"
                              "  c.fillStyle = g; c.fillRect(0, 0, canvas.width, canvas.height);\n"
                              "  c.strokeStyle = 'yellow'; c.lineWidth = 3;\n"
                              "  c.beginPath(); c.moveTo(0, 0); c.lineTo(canvas.width, canvas.height); c.stroke();\n"
                              "};\n";
    for (const QRectF frame : {QRectF(10, 20, 500, 480), QRectF(10.5, 20.25, 500, 480)}) {
        SCOPED_TRACE(frame.x());
        ImageOnScreen parts(plainPicture(500, 480), QSizeF(600, 560));
        ImageOnScreen wholes(plainPicture(500, 480), QSizeF(600, 560));
        parts.clip->setScriptedImageEffect(effect(script));
        wholes.clip->setScriptedImageEffect(std::make_shared<WholePictureEffect>(effect(script)));
        parts.clip->applyLayoutFrame(frame);
        wholes.clip->applyLayoutFrame(frame);
        int differing = 0;
        int drawn = 0;
        for (double y = 0; y < 560; y += 256) {
            for (double x = 0; x < 600; x += 256) {
                const QRectF tile(x, y, std::min(256.0, 600 - x), std::min(256.0, 560 - y));
                const std::shared_ptr<ZWKMPixelBuffer> part = renderRegion(*parts.screen, tile);
                const std::shared_ptr<ZWKMPixelBuffer> whole = renderRegion(*wholes.screen, tile);
                ASSERT_TRUE(part && whole);
                for (int py = 0; py < int(tile.height()); ++py) {
                    for (int px = 0; px < int(tile.width()); ++px) {
                        const uint32_t expected = pixelAt(*whole, px, py);
                        differing += pixelAt(*part, px, py) != expected;
                        drawn += expected != 0;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 10000) << "the effect shows in the tiles";
    }
}

// Each tile is drawn over the whole content frame, the canvas moved by minus the tile's origin; the
// transform gives the tile's place in the content frame. The move is compiled once per effect. A script
// that throws or runs without end gives a transparent picture and an error, and the editor goes on.
TEST_F(ScriptedImageEffectTest, TilesMoveTheCanvasAndFailuresGiveTransparentPictures)
{
    auto fx = effect("this.mode = 'draw';\n"
                     "this.renderEditingCanvasPreview = function(canvas, image, t) {\n"
                     "  app.t = [t.m11, t.m12, t.m21, t.m22, t.tX, t.tY, image.width, canvas.name];\n"
                     "  if (this.mode == 'throw') throw new Error('no vignette today');\n"
                     "  if (this.mode == 'loop') for (;;) {}\n"
                     "  var c = canvas.getContext('2d'); c.fillStyle = 'red'; c.fillRect(300, 600, 4, 4);\n"
                     "};\n");
    KMPixelBufferRef input = plainPicture(4, 4);
    struct Case {
        const char* name;
        QRectF content, tile;
        const char* transform;
        QPoint red;
    };
    const Case cases[] = {
        {"at the content origin", QRectF(0, 0, 600, 800), QRectF(0, 0, 256, 256), "[1,0,0,1,0,0,4,\"canvas\"]", QPoint(301, 601)},
        {"inside", QRectF(0, 0, 600, 800), QRectF(256, 512, 256, 256), "[1,0,0,1,256,512,4,\"canvas\"]", QPoint(45, 89)},
        {"content frame moved", QRectF(10, 20, 600, 800), QRectF(266, 532, 256, 256), "[1,0,0,1,256,512,4,\"canvas\"]",
         QPoint(35, 69)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KMPixelBufferRef drawn = fx->renderContentUsingJS(input, c.content, c.tile);
        ASSERT_TRUE(drawn);
        const ZWKMPixelBuffer picture(drawn, true);
        EXPECT_EQ(picture.size(), c.content.size());
        EXPECT_EQ(stage.eval(QStringLiteral("app.t")), QLatin1String(c.transform));
        expectPixelSamples(picture, {{"the square", c.red, 0xffff0000u},
                                     {"beside it", c.red + QPoint(6, 0), 0},
                                     {"the corner", QPoint(0, 0), 0}});
    }
    EXPECT_EQ(fx->translationCompileCount(), 1);

    stage.document.appPatch()->jsInterpreter()->setExecutionTimeLimit(std::chrono::milliseconds(200));
    for (const char* mode : {"throw", "loop"}) {
        SCOPED_TRACE(mode);
        fx->scriptedPluginInstanceContainer()->jsBridgeInAppPatchContext()->setValueForKey(QString::fromLatin1(mode),
                                                                                         QStringLiteral("mode"));
        ZWLogCapture log;
        KMPixelBufferRef drawn = fx->renderContentUsingJS(input, QRectF(0, 0, 600, 800), QRectF(0, 0, 256, 256));
        ASSERT_TRUE(drawn);
        expectPixelSamples(ZWKMPixelBuffer(drawn, true), {{"the square", QPoint(301, 601), 0}});
        EXPECT_TRUE(log.contains(QStringLiteral("renderContentUsingJS] failed")));
    }
    KMPixelBufferRelease(input);

    // No graph: no picture.
    auto unbound = std::make_shared<QBTScriptedImageEffect>();
    EXPECT_FALSE(unbound->renderContentUsingJS(nullptr, QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10)));
}

// A plug-in that cannot draw previews places no filter node; the published actions belong to the image
// element, and "takesArgument" counts by its presence; a throwing action list publishes nothing and
// tells the user through the prompter.
TEST_F(ScriptedImageEffectTest, PublishedActionsAndNoNodeWithoutPreviews)
{
    auto fx = effect("this.publishedInteractActions = function() {\n"
                     "  if (app.broken) throw new Error('no actions');\n"
                     "  return [{id: 'fade', displayName: 'Fade', shortDisplayText: 'fades', takesArgument: false},\n"
                     "          {id: 'pulse', displayName: 'Pulse'}, {displayName: 'no id'}, {id: ''}];\n"
                     "};\n");
    EXPECT_FALSE(fx->supportsCustomContentRendering());
    ImageOnScreen image(plainPicture(20, 20));
    image.clip->setScriptedImageEffect(fx);
    EXPECT_FALSE(image.clip->imageFxFilterNode());

    const auto actions = image.clip->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("fade"));
    EXPECT_EQ(actions[0]->name(), QStringLiteral("Fade"));
    EXPECT_EQ(actions[0]->displayDescription(), QStringLiteral("fades"));
    EXPECT_TRUE(actions[0]->takesArgument());
    EXPECT_EQ(actions[0]->owner(), image.clip);
    EXPECT_FALSE(actions[1]->takesArgument());

    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope quiet(prompter);
    stage.document.appPatch()->executeScript(QStringLiteral("app.broken = true;"));
    fx->setAppPatch(stage.document.appPatch());
    EXPECT_TRUE(fx->publishedCustomInteractEventActions().isEmpty());
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_TRUE(prompter->records()[0].alert.informativeText.contains(QStringLiteral("no actions")));
}

// Object names come from one counter for every effect, also of other documents; a copy keeps name, owner
// and script data under a new object name; an archive keeps the class, name and data.
TEST_F(ScriptedImageEffectTest, NamesCopiesAndArchives)
{
    const QByteArray script = "this.strength = 1;\n"
                              "this.persist = function() { return {strength: this.strength}; };\n"
                              "this.unpersist = function(d) { this.strength = d.strength; };\n";
    auto first = effect(script, QStringLiteral("glow"));
    ScriptedPluginTestStage other;
    auto second = std::make_shared<QBTScriptedImageEffect>();
    ASSERT_TRUE(second->initWithNameAndPlugin(QString(), other.plugin(script, kQBTImageEffectPluginHostClassId)));
    second->setAppPatch(other.document.appPatch());
    const QString firstName = first->scriptedPluginInstanceContainer()->nameInJSRoot();
    const QString secondName = second->scriptedPluginInstanceContainer()->nameInJSRoot();
    ASSERT_TRUE(firstName.startsWith(QStringLiteral("imageeffect")));
    EXPECT_EQ(secondName, QStringLiteral("imageeffect%1").arg(firstName.mid(11).toLongLong() + 1));

    ImageOnScreen image(plainPicture(20, 20));
    image.clip->setScriptedImageEffect(first);
    first->scriptedPluginInstanceContainer()->jsBridgeInAppPatchContext()->setValueForKey(7, QStringLiteral("strength"));
    auto copy = std::dynamic_pointer_cast<QBTScriptedImageEffect>(first->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("glow"));
    EXPECT_EQ(copy->owner(), image.clip.get());
    EXPECT_EQ(copy->scriptedPluginInstanceContainer()->scriptData().value(QStringLiteral("strength")).toInt(), 7);
    EXPECT_NE(copy->scriptedPluginInstanceContainer()->nameInJSRoot(), firstName);
    EXPECT_NE(copy->scriptedPluginInstanceContainer(), first->scriptedPluginInstanceContainer());

    const auto read = PlinthRoundTrip<QBTScriptedImageEffect>(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("glow"));
    EXPECT_EQ(read->scriptedPluginInstanceContainer()->scriptData().value(QStringLiteral("strength")).toInt(), 7);
    EXPECT_NE(read->scriptedPluginInstanceContainer()->nameInJSRoot(), firstName);
}

// A project's image element with an effect and graphic with a painter archive the working classes under
// their names and read back into working objects, owned by their elements.
TEST_F(ScriptedImageEffectTest, ArchivesNameAndReadBackTheWorkingClasses)
{
    PlinthRegisterArchiveTestTypes();
    ImageOnScreen image(plainPicture(2, 2));
    image.clip->setScriptedImageEffect(effectOf(stage.defaultPlugin(QStringLiteral("Vignette")),
                                                QStringLiteral("vignette")));
    GraphicStage g({{rectShape(QRectF(0, 0, 10, 10))}});
    auto painter = std::make_shared<QBTScriptedShapePainter>();
    ASSERT_TRUE(painter->initWithNameAndPlugin(QStringLiteral("hatching"),
                                               stage.defaultPlugin(QStringLiteral("Hatched Fill"))));
    g.graphic->setScriptedShapePainter(painter);
    auto holder = std::make_shared<PlinthArchiveHolder>(QList<ZWObjectPtr>{image.clip, g.graphic});

    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("plugins/effect-and-painter"),
                                       std::make_shared<PlinthArchiveHolder>(QList<ZWObjectPtr>{
                                           image.clip->scriptedImageEffect(), painter}))
                  .toStdString(),
              "");
    const QByteArray archive = PlinthArchive(holder);
    EXPECT_TRUE(archive.contains("QBTScriptedImageEffect"));
    EXPECT_TRUE(archive.contains("QBTScriptedShapePainter"));
    const auto read = PlinthUnarchiveAs<PlinthArchiveHolder>(archive);
    ASSERT_TRUE(read);
    const auto readImage = read->at<QBTImageClip>(0);
    const auto readGraphic = read->at<QBTGraphicClip>(1);
    ASSERT_TRUE(readImage && readGraphic);
    const auto effect = std::dynamic_pointer_cast<QBTScriptedImageEffect>(readImage->scriptedImageEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->name(), QStringLiteral("vignette"));
    EXPECT_EQ(effect->owner(), readImage.get());
    EXPECT_TRUE(effect->scriptedPluginInstanceContainer()->script().contains(QStringLiteral("CIVignette")));
    const auto readPainter = std::dynamic_pointer_cast<QBTScriptedShapePainter>(readGraphic->scriptedShapePainter());
    ASSERT_TRUE(readPainter);
    EXPECT_EQ(readPainter->name(), QStringLiteral("hatching"));
    EXPECT_EQ(readPainter->owner(), readGraphic.get());
}
