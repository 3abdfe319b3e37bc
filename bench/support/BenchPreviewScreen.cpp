/*
 * Builds the preview benchmark screen, a menu fragment added to the graph and given default
 * containers and a background shape. It then adds 49 single-clip graphic containers, each with one
 * filled-rectangle shape layer and two screen-edge layout rules. Finally the reference format is
 * applied and the clips are laid out for it.
 */
#include "BenchPreviewScreen.h"

#include "QBTAppPatch.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSingleClipContainer.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledRect.h"

namespace {

constexpr int kGraphics = 49;

// Every rule measures from the screen itself, so a graphic's place does not depend on the other
// elements.
QBTLayoutRulePtr screenRule(quint64 edge, double points)
{
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setConstrainer(QBTLayoutConstrainerScreen);
    rule->setPointOffsetFromConstrainer(points);
    return rule;
}

} // namespace

std::shared_ptr<QBTMenuFragment> BenchAddPreviewScreen(QBTAppPatch& graph)
{
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Bench"));
    graph.addNode(screen);
    screen->makeDefaultClipContainers();
    screen->makeBackgroundShapeWithDefaultColor();
    // The last one added ends on top: the first cell, which every format's canvas shows (the composite
    // of a top element outside the tile is empty).
    for (int i = kGraphics - 1; i >= 0; --i) {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Graphic %1").arg(i),
                                                                          &QBTGraphicClip::staticClassInfo());
        screen->addClipContainer(container);
        const QBTClipBaseElementPtr element = container->clip();
        // Every graphic inside the canvas (about 166 × 296 points).
        element->setContentSizeInPoints(QSizeF(18, 30));
        // Index i sits in column i % 7 and row i / 7. For i = 10 that is column 3, row 1, so left
        // is 4 + 69 = 73 points and top is 20 + 38 = 58 points.
        element->addLayoutRule(screenRule(QBTLayoutEdgeLeft, 4 + (i % 7) * 23));
        element->addLayoutRule(screenRule(QBTLayoutEdgeTop, 20 + (i / 7) * 38));
        auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
        auto rect = std::make_shared<ZWStyledRect>();
        rect->setKMRect(KMRectMake(0, 0, 80, 120));
        rect->setFillStyle(ZWStyledShape::FillColor);
        // The channels step through i mod 5, mod 3 and mod 7, so neighbouring graphics get
        // different colours.
        rect->setFillColor(ZWColor::colorWithRGBA_sRGB((i % 5) / 4.0, (i % 3) / 2.0, (i % 7) / 6.0, 1));
        layer->shapesNode()->setShapes({rect});
        element->addContentLayers({layer}, 1);
    }
    screen->applyScreenFormat(kBenchPreviewReferenceFormat);
    screen->performClipLayoutForFormat(kBenchPreviewReferenceFormat);
    return screen;
}
