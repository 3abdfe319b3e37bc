#include "ElementStage.h"
#include "GraphicClipTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTDataSlotNode.h"
#include "QBTGraphicClip.h"
#include "QBTMobileScreenFormat.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedShapePainter.h"
#include "ScriptedPluginTestStage.h"
#include "ZWCairoBitmap.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

class ScriptedShapePainterTest : public testing::Test {
protected:
    QBTScriptedShapePainterPtr painterOf(const QBTScriptedPluginPtr& plugin, const QString& name = QStringLiteral("ink"))
    {
        auto made = std::make_shared<QBTScriptedShapePainter>();
        EXPECT_TRUE(made->initWithNameAndPlugin(name, plugin));
        made->setAppPatch(stage.document.appPatch());
        return made;
    }
    QBTScriptedShapePainterPtr painter(const QByteArray& script, const QString& name = QStringLiteral("ink"))
    {
        return painterOf(stage.plugin(script, kQBTShapePainterPluginHostClassId), name);
    }

    ScriptedPluginTestStage stage;
};

// The script records what it is handed and fills the canvas, or throws when asked to.
const QByteArray kRecordingScript = "this.fail = false;\n"
                                    "this.renderEditingCanvasPreview = function(canvas, shapes, t, env) {\n"
                                    "  app.shapes = shapes.map(function(s) { return [s.fillStyle, s.strokeStyle, s.strokeWidth, s.fillColor, s.strokeColor]; });\n"
                                    "  app.t = [t.m11, t.m12, t.m21, t.m22, t.tX, t.tY];\n"
                                    "  app.env = env; app.size = [canvas.width, canvas.height];\n"
                                    "  if (this.fail) throw new Error('out of ink');\n"
                                    "  var c = canvas.getContext('2d'); c.fillStyle = this.colour || 'red'; c.fillRect(0, 0, canvas.width, canvas.height);\n"
                                    "};\n";

} // namespace

// The default hatched fill on a rectangle draws its diagonal stripes inside the frame and nothing outside;
// the stripes run where x + y is a multiple of the spacing (8), each pixel's centre at (x + ½, y + ½).
TEST_F(ScriptedShapePainterTest, HatchedFillDrawsStripesInsideTheGraphic)
{
    GraphicStage g({{rectShape(QRectF(0, 0, 100, 50))}});
    auto hatched = painterOf(stage.defaultPlugin(QStringLiteral("Hatched Fill")));
    g.graphic->setScriptedShapePainter(hatched);
    g.graphic->setCropMode(0);
    g.layOut(QRectF(40, 60, 200, 100));
    const std::shared_ptr<ZWKMPixelBuffer> picture = hatched->renderedBitmap();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSizeF(200, 100));
    for (const QPoint p : {QPoint(7, 0), QPoint(50, 45), QPoint(150, 97), QPoint(3, 4)}) {
        SCOPED_TRACE(p.x() * 1000 + p.y());
        EXPECT_GT(pixelAt(*picture, p.x(), p.y()) >> 24, 100u);        // on a stripe: x + y + 1 = 8k
        EXPECT_EQ(pixelAt(*picture, p.x() + 4, p.y()) >> 24, 0u);     // between two stripes
    }

    const std::shared_ptr<ZWKMPixelBuffer> shown = renderRegion(*g.stage.screen->patch, QRectF(0, 0, 400, 400));
    ASSERT_TRUE(shown);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (pixelAt(*shown, x, y) >> 24 == 0)
                continue;
            (QRect(40, 60, 200, 100).contains(x, y) ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 200 * 100 / 8);
    EXPECT_LT(inside, 200 * 100 / 2);
    EXPECT_EQ(outside, 0);
}

// What a drawing hands the script: the shapes' style attributes (colours as HTML texts, only when set),
// the transform's six numbers and the environment (the screen's format and pixels per point, every data
// slot with the empty text for none); off screen the pixels per point are 1 and there is no format.
TEST_F(ScriptedShapePainterTest, ShapesTransformAndEnvironmentReachTheScript)
{
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("level"));
    slot->setObjectValue(QStringLiteral("42"));
    auto empty = std::make_shared<QBTDataSlotNode>(QStringLiteral("empty"));
    empty->setObjectValue(QVariant());
    stage.document.appPatch()->addNode(slot);
    stage.document.appPatch()->addNode(empty);

    auto ink = painter(kRecordingScript);
    auto stroked = rectShape(QRectF(0, 0, 10, 10), 0);
    stroked->setFillColor(ZWColor());
    stroked->setStrokeStyle(1);
    stroked->setStrokeColor(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    stroked->setStrokeWidth(2.5);
    ink->renderContentWithSize(QSizeF(30, 20), {rectShape(QRectF(0, 0, 5, 5)), stroked},
                               QTransform(2, 0, 0, 3, 4, 5));
    EXPECT_EQ(stage.eval(QStringLiteral("app.shapes")),
              QStringLiteral("[[1,0,%3,\"%1\",null],[0,1,2.5,null,\"%2\"]]")
                  .arg(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1).htmlFormattedSRGBString(),
                       ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1).htmlFormattedSRGBString())
                  .arg(rectShape(QRectF(0, 0, 5, 5))->strokeWidth()));
    EXPECT_FALSE(QBTScriptedShapePainter::styleAttributesOfShape(*stroked).contains(QStringLiteral("fillColor")));
    EXPECT_FALSE(QBTScriptedShapePainter::styleAttributesOfShape(*rectShape(QRectF(0, 0, 5, 5)))
                     .contains(QStringLiteral("strokeColor")));
    EXPECT_EQ(stage.eval(QStringLiteral("app.t")), QStringLiteral("[2,0,0,3,4,5]"));
    EXPECT_EQ(stage.eval(QStringLiteral("app.env")),
              QStringLiteral("{\"dataSlots\":{\"empty\":\"\",\"level\":\"42\"},\"pixelsPerPoint\":1}"));
    EXPECT_EQ(stage.eval(QStringLiteral("app.size")), QStringLiteral("[30,20]"));

    GraphicStage g({{rectShape(QRectF(0, 0, 100, 50))}});
    g.stage.screen->formatInEditing = 11;
    g.graphic->setScriptedShapePainter(ink);
    g.layOut(QRectF(0, 0, 100, 50));
    EXPECT_EQ(stage.eval(QStringLiteral("app.env.screenFormat")), QStringLiteral("11"));
    EXPECT_DOUBLE_EQ(stage.eval(QStringLiteral("app.env.pixelsPerPoint")).toDouble(), QBTMobileScreenFormatPixelsPerPoint(11));
}

// A failed drawing keeps the previous picture, also at an unchanged size; drawings at one size take turns
// in two bitmaps instead of making new ones.
TEST_F(ScriptedShapePainterTest, AFailedDrawingKeepsThePictureAndBitmapsAreReused)
{
    auto ink = painter(kRecordingScript);
    EXPECT_FALSE(ink->renderedBitmap());
    ink->renderContentWithSize(QSizeF(30, 20), {}, QTransform());
    const std::shared_ptr<ZWCairoBitmap> first = ink->contentBitmap();
    ASSERT_TRUE(first);
    ink->renderContentWithSize(QSizeF(30, 20), {}, QTransform());
    const std::shared_ptr<ZWCairoBitmap> second = ink->contentBitmap();
    ink->renderContentWithSize(QSizeF(30, 20), {}, QTransform());
    EXPECT_NE(second, first);
    EXPECT_EQ(ink->contentBitmap(), first);

    ink->scriptedPluginInstanceContainer()->jsBridgeInAppPatchContext()->setValueForKey(true, QStringLiteral("fail"));
    for (const QSizeF size : {QSizeF(30, 20), QSizeF(50, 10)}) {
        SCOPED_TRACE(size.width());
        ZWLogCapture log;
        ink->renderContentWithSize(size, {}, QTransform());
        EXPECT_TRUE(log.contains(QStringLiteral("renderContentWithSize] failed")));
        EXPECT_EQ(ink->contentBitmap(), first);
        ASSERT_TRUE(ink->renderedBitmap());
        EXPECT_EQ(pixelAt(*ink->renderedBitmap(), 5, 5), 0xffff0000u);
    }
}

// Names come from one counter; a copy keeps the name and script data under a new object name and no
// owner; linked data slots are read as plain maps; the archive keeps class, name and data.
TEST_F(ScriptedShapePainterTest, NamesCopiesLinkedSlotsAndArchives)
{
    const QByteArray script = "this.width = 1;\n"
                              "this.persist = function() { return {width: this.width}; };\n"
                              "this.unpersist = function(d) { this.width = d.width; };\n"
                              "this.getIOSLinkedDataSlotsByPropertyName = function() { return {level: 'battery'}; };\n";
    auto first = painter(script, QStringLiteral("pen"));
    auto second = painter(script);
    const QString firstName = first->scriptedPluginInstanceContainer()->nameInJSRoot();
    ASSERT_TRUE(firstName.startsWith(QStringLiteral("shapepainter")));
    EXPECT_EQ(second->scriptedPluginInstanceContainer()->nameInJSRoot(),
              QStringLiteral("shapepainter%1").arg(firstName.mid(12).toLongLong() + 1));
    const QMap<QString, QString> linked{{QStringLiteral("level"), QStringLiteral("battery")}};
    EXPECT_EQ(first->linkedDataSlotsByIOSPropertyName(), linked);
    EXPECT_EQ(first->linkedDataSlotsByAndroidMethodName(), std::optional(QMap<QString, QString>()));
    EXPECT_FALSE(first->pluginPackageIdentifier().isEmpty());

    GraphicStage g({{rectShape(QRectF(0, 0, 10, 10))}});
    g.graphic->setScriptedShapePainter(first);
    first->scriptedPluginInstanceContainer()->jsBridgeInAppPatchContext()->setValueForKey(3, QStringLiteral("width"));
    auto copy = std::dynamic_pointer_cast<QBTScriptedShapePainter>(first->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("pen"));
    EXPECT_EQ(copy->owner(), nullptr);
    EXPECT_EQ(copy->scriptedPluginInstanceContainer()->scriptData().value(QStringLiteral("width")).toInt(), 3);
    EXPECT_NE(copy->scriptedPluginInstanceContainer()->nameInJSRoot(), firstName);

    const auto read = PlinthRoundTrip<QBTScriptedShapePainter>(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("pen"));
    EXPECT_EQ(read->scriptedPluginInstanceContainer()->scriptData().value(QStringLiteral("width")).toInt(), 3);
}
