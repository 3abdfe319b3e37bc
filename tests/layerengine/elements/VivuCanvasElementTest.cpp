/*
 * Tests a canvas element. It owns a canvas patch with a fixed size, and a comp node composites
 * that patch's content node. A click stops at the first script layer, and a script layer's drawing
 * appears in the screen's render. CanvasScreen builds a 200 × 100 screen made with a script
 * container, adds the element, and then recreates the canvas patch's script sandbox.
 * addScriptLayer adds the layer to the element before giving it a script.
 */
#include "ElementTestSupport.h"
#include "VivuCanvasElement.h"
#include "VivuCanvasPatch.h"
#include "VivuCanvasPatchContainerNode.h"
#include "VivuCanvasScriptLayer.h"
#include "VivuImageElement.h"
#include "VivuTorvixCompNode.h"
#include "ZWClassRegistry.h"
#include "ZWJSContainer.h"

#include <gtest/gtest.h>

namespace {

// Fills x 10 to 39 and y 10 to 29, so (20, 20) and (39, 29) are red in the render and (50, 50)
// shows the background.
const QString kRedSquareScript = QStringLiteral("function generateInCanvas(canvas) {\n"
                                                "  var ctx = canvas.getContext('2d');\n"
                                                "  ctx.fillStyle = 'red';\n"
                                                "  ctx.fillRect(10, 10, 30, 20);\n"
                                                "}\n");

// A layer hit wherever it is asked.
class HitEverywhereLayer : public VivuLayer {
    ZW_OBJECT(HitEverywhereLayer, VivuLayer)
public:
    // Reports itself for any point and size, so hit tests reach whatever lies above or below it.
    VivuLayerPtr layerAtCanvasPosition(const QPointF&, const QSizeF&) override { return selfPointer(); }
};

// A 200 × 100 screen and its script container, holding one canvas element.
struct CanvasScreen {
    std::shared_ptr<ZWJSContainer> container = std::make_shared<ZWJSContainer>(QStringLiteral("screen"));
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>(nullptr, container);
    std::shared_ptr<VivuCanvasElement> element = std::make_shared<VivuCanvasElement>();

    CanvasScreen()
    {
        registerElementTestTypes();
        ZWClassRegistry::shared().registerClass<HitEverywhereLayer>();
        screen->setCanvasSize(QSizeF(200, 100));
        element->initWithName(QStringLiteral("sketch"));
        screen->addLayer(element);
        // The sandbox is recreated only after the element has joined the screen.
        element->canvasPatch()->_recreateJSSandbox();
    }

    std::shared_ptr<VivuCanvasScriptLayer> addScriptLayer(const QString& script)
    {
        auto layer = VivuLayer::create<VivuCanvasScriptLayer>(QStringLiteral("script"));
        element->addContentLayers({layer}, 0);
        layer->setLayerScript(script);
        return layer;
    }
};

} // namespace

ZW_DEFINE_CLASS(HitEverywhereLayer, VivuLayer)

TEST(VivuCanvasElement, OwnsACanvasPatchOfItsOwnSizeAndCompositesItsContentNode)
{
    CanvasScreen s;
    EXPECT_EQ(s.element->displayableTypeString(), QStringLiteral("Canvas element"));
    ASSERT_TRUE(s.element->canvasPatch());
    EXPECT_EQ(s.element->subpatch()->name(), QStringLiteral("subpatch of sketch"));
    EXPECT_EQ(s.element->sourceNode(), s.element->canvasPatch()->renderingContentNode());
    auto comp = std::dynamic_pointer_cast<VivuTorvixCompNode>(s.element->ownedNodeForRole(kVivuLayerNodeRole_Comp));
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->name(), QStringLiteral("canvas element comper for sketch"));
    EXPECT_EQ(comp->primeInput()->connectedOutput(), s.element->sourceNode()->primeOutput());
    // The content is 640 × 480 whatever the screen's size.
    EXPECT_EQ(s.element->contentBounds(), QRectF(0, 0, 640, 480));
    const QString script = s.element->publishableScriptForEventNamed(QStringLiteral("click"), nullptr);
    // Publishing a click gives an empty string that is not null.
    EXPECT_TRUE(script.isEmpty() && !script.isNull());

    // The canvas keeps its size when the screen changes; an image element follows the screen.
    auto image = std::make_shared<VivuImageElement>();
    image->initWithName(QStringLiteral("image"));
    s.screen->addLayer(image);
    s.screen->setCanvasSize(QSizeF(300, 150));
    EXPECT_EQ(s.element->subpatch()->canvasSize(), QSizeF(640, 480));
    EXPECT_EQ(image->subpatch()->canvasSize(), QSizeF(300, 150));
}

TEST(VivuCanvasElement, AClickStopsAtTheFirstScriptLayer)
{
    CanvasScreen s;
    auto below = VivuLayer::create<HitEverywhereLayer>(QStringLiteral("below"));
    s.element->addContentLayers({below}, 0);
    // With no script layer present, the hit reaches the layer below.
    EXPECT_EQ(s.element->layerAtCanvasPosition(QPointF(5, 5), QSizeF(1, 1)), below);

    s.addScriptLayer(kRedSquareScript);
    // The element reports no layer, while _sublayerAtCanvasPosition shows the click stopped at the
    // script layer.
    EXPECT_FALSE(s.element->layerAtCanvasPosition(QPointF(5, 5), QSizeF(1, 1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<VivuCanvasScriptLayer>(
        s.element->_sublayerAtCanvasPosition(QPointF(5, 5), QSizeF(1, 1))));

    // A clipping layer on top is passed over.
    auto clip = VivuLayer::create<HitEverywhereLayer>(QStringLiteral("clip"));
    // A clip layer added at index 0 is skipped, so the script layer still stops the click.
    clip->setIsClipLayer(true);
    s.element->addContentLayers({clip}, 0);
    EXPECT_FALSE(s.element->layerAtCanvasPosition(QPointF(5, 5), QSizeF(1, 1)));
}

TEST(VivuCanvasElement, AScriptLayersDrawingShowsInTheScreensRender)
{
    CanvasScreen s;
    s.addScriptLayer(kRedSquareScript);
    // The screen is rendered over a plain blue picture, so pixels outside the square show the
    // background.
    const QImage image = renderCanvas(*s.screen, plainPicture(QSizeF(200, 100), 0xff0000ff));
    EXPECT_EQ(image.pixel(20, 20), 0xffff0000u);
    EXPECT_EQ(image.pixel(39, 29), 0xffff0000u);
    EXPECT_EQ(image.pixel(50, 50), 0xff0000ffu);

    // Marking the comp for render makes the content node clear its bitmap before it draws again.
    s.element->setLayerCompNeedsRender();
    EXPECT_TRUE(s.element->contentNode()->bitmapNeedsClear());
}
