/*
 * Defines the chrome test doubles and builds the stage that holds them. The constructor registers
 * the types and links the graph and root node both ways. It gives the root a highlight colour in
 * slot 1 and a primary colour in slot 2, names the screen, sizes its patch canvas and points the
 * container at the screen. ArrowTemplate supplies one green 20×40 rectangle, both filled and
 * stroked.
 */
#include "ChromeTestStage.h"

#include "ZWClassRegistry.h"

ZW_DEFINE_CLASS(ChromeRootNode, FakeRootNode)
ZW_DEFINE_CLASS(ChromeScreen, FakeScreen)
ZW_DEFINE_CLASS(ChromeContainer, QBTClipContainer)
ZW_DEFINE_CLASS(ArrowTemplate, ZWObject)

QList<ZWStyledShapePtr> ArrowTemplate::shapesForBasePlatform() const
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(0, 0, 20, 40));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    rect->setStrokeStyle(ZWStyledShape::StrokeSolid);
    rect->setStrokeColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
    return {rect};
}

ChromeStage::ChromeStage(const QSizeF& canvas)
{
    registerChromeTestTypes();
    graph->root = root;
    root->graph = graph.get();
    root->colors[1] = ZWColor::colorWithRGBA(1, 0, 0, 1); // highlight
    root->colors[2] = ZWColor::colorWithRGBA(0, 0, 1, 1); // primary
    screen->name = QStringLiteral("Main");
    screen->graph = graph.get();
    screen->patch->setCanvasSize(canvas);
    container->screen = screen.get();
}

void registerChromeTestTypes()
{
    // The clip test types are registered together with the chrome doubles, so one call prepares
    // everything the stage uses.
    registerClipTestTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<ChromeRootNode>();
    registry.registerClass<ChromeScreen>();
    registry.registerClass<ChromeContainer>();
    registry.registerClass<ArrowTemplate>();
}
