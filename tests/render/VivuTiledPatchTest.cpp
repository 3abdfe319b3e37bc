/*
 * Tests how a tiled patch derives its tile size from its canvas and shares its pool, settings and
 * size with subpatches. It also covers cleaning export names, tracking which element layers are
 * expanded, and wiring the comp-node graph. Each visible layer's output node takes its source on
 * input 0 and the next visible layer below on input 1. The lowest visible layer takes the
 * published background image, and the top one feeds the published composited output, through any
 * output filters. Render groups, clip layers, single-input nodes and element sources change that
 * wiring, and it is rebuilt after calls such as layerCompositingOrderWasModifiedAtIndex or
 * setDocument.
 */
#include "RenderTestDoubles.h"
#include "VivuElementCompNode.h"
#include "VivuRenderSettings.h"
#include "VivuTorvixCompNode.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <gtest/gtest.h>

namespace {

// A tiled patch with comp layers named `names`, top first, each with a stub source.
std::shared_ptr<VivuTiledPatch> screenWithLayers(const QStringList& names)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    for (qint64 i = 0; i < names.size(); ++i) {
        auto source = ZWStreamNode::create<StubNode>(names.at(i) + QStringLiteral(" src"));
        // Inserting name i at index i keeps the list top first: index 0 is the topmost layer.
        patch->insertLayer(makeLayerWithSource(names.at(i), source), i);
    }
    return patch;
}

TBNNode* backgroundOf(const VivuLayerPtr& layer)
{
    // Input 1 of a layer's output node receives the image below the layer. This returns the node
    // feeding it, or null when nothing is connected.
    return upstreamNodeOf(layer->outputNode()->inputAtIndex(1));
}

bool isBackgroundInput(const VivuPatch& patch, const TBNInputPtr& input)
{
    // True only when the input is connected to the same output that the patch binds to its
    // published background image input.
    return input && input->connectedOutput()
        && input->connectedOutput() == patch.outputForInputBinding(kVivuPatchPublishedInput_BackgroundImage);
}

} // namespace

TEST(VivuTiledPatch, TheTileSizeFollowsTheCanvas)
{
    struct Case {
        QSizeF canvas;
        QSizeF tile;
    };
    // Up to 8000 in both directions the tile is the whole canvas, and above 8000 in either
    // direction tiles are 256 × 256. Fractions are dropped: 33.7 × 20.2 gives 33 × 20.
    const QList<Case> cases = {
        {{8000, 600}, {8000, 600}},
        {{8001, 600}, {256, 256}},
        {{600, 8001}, {256, 256}},
        {{8000, 8000}, {8000, 8000}},
        {{33.7, 20.2}, {33, 20}},
    };
    auto patch = std::make_shared<VivuTiledPatch>();
    // A new patch has a 640 × 360 canvas, 100 frames at 24 fps, and an empty export name.
    EXPECT_EQ(patch->canvasSize(), QSizeF(640, 360));
    EXPECT_EQ(patch->tileSize(), QSizeF(640, 360));
    EXPECT_EQ(patch->durationInFrames(), 100);
    EXPECT_EQ(patch->framesPerSecond(), 24);
    EXPECT_EQ(patch->exportName(), QStringLiteral(""));
    for (const Case& c : cases) {
        patch->setCanvasSize(c.canvas);
        EXPECT_EQ(patch->tileSize(), c.tile) << c.canvas.width() << " x " << c.canvas.height();
    }
}

TEST(VivuTiledPatch, ASubpatchSharesItsSuperpatchsPoolSettingsAndSize)
{
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setRenderSettings(VivuRenderSettings::create(800));
    screen->setCanvasSize(QSizeF(375, 812));
    screen->setDurationInFrames(40);

    ZWLogCapture log;
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    ASSERT_TRUE(subpatch);
    // The subpatch is still created when the superpatch has no js container; a log line is the
    // only effect.
    EXPECT_TRUE(log.contains(QStringLiteral("superpatch doesn't have js container")));
    EXPECT_EQ(subpatch->superpatch(), screen);
    EXPECT_EQ(subpatch->surfacePool(), screen->surfacePool());
    EXPECT_EQ(subpatch->renderSettings(), screen->renderSettings());
    EXPECT_EQ(subpatch->canvasSize(), QSizeF(375, 812));
    EXPECT_EQ(subpatch->durationInFrames(), 40);

    // A subpatch ignores its own size change and logs why, and its superpatch's size is not
    // touched either.
    subpatch->setCanvasSize(QSizeF(100, 100));
    EXPECT_EQ(subpatch->canvasSize(), QSizeF(375, 812));
    EXPECT_EQ(screen->canvasSize(), QSizeF(375, 812));
    EXPECT_TRUE(log.contains(QStringLiteral("because this patch is a subpatch")));

    // A superpatch that changed size is followed on the next invalidation.
    screen->setCanvasSize(QSizeF(414, 896));
    // Invalidating caches copies the superpatch's current size again.
    subpatch->invalidateCaches();
    EXPECT_EQ(subpatch->canvasSize(), QSizeF(414, 896));

    EXPECT_EQ(VivuTiledPatch::createWithSuperpatch(nullptr), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("tried to init with nil superpatch")));
}

TEST(VivuTiledPatch, ExportNamesLoseCharactersThatFileNamesCannotTake)
{
    // Colons, quotes and commas are removed and the spaces become underscores.
    EXPECT_EQ(VivuTiledPatch::validateExportName(QStringLiteral("My: \"Home\", now")),
              QStringLiteral("My_Home_now"));
    // Semicolons, apostrophes and backslashes are removed without any replacement.
    EXPECT_EQ(VivuTiledPatch::validateExportName(QStringLiteral("a;b'c\\d")), QStringLiteral("abcd"));
    // A null name stays null.
    EXPECT_TRUE(VivuTiledPatch::validateExportName(QString()).isNull());
    auto patch = std::make_shared<VivuTiledPatch>();
    // Setting a null export name stores an empty one.
    patch->setExportName(QString());
    EXPECT_EQ(patch->exportName(), QStringLiteral(""));
}

TEST(VivuTiledPatch, ElementLayersStartExpanded)
{
    auto screen = std::make_shared<VivuTiledPatch>();
    auto element = VivuLayer::create<TestElement>(QStringLiteral("element"));
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    element->setSubpatch(subpatch);
    auto inner = VivuLayer::create<CountingLayer>(QStringLiteral("inner"));
    auto hidden = VivuLayer::create<CountingLayer>(QStringLiteral("hidden"));
    // A sublayer hidden from editing is left out of the expanded list.
    hidden->setHiddenFromEditing(true);
    subpatch->addLayer(inner);
    subpatch->addLayer(hidden);
    auto plain = VivuLayer::create<CountingLayer>(QStringLiteral("plain"));

    screen->addLayer(plain);
    screen->addLayer(element);
    // Adding an element layer expands it; a plain layer is not expanded.
    EXPECT_TRUE(screen->isLayerExpanded(element.get()));
    EXPECT_FALSE(screen->isLayerExpanded(plain.get()));
    // addLayer puts each new layer on top, so element comes before plain. The expanded element's
    // sublayers follow it, without the one hidden from editing.
    EXPECT_EQ(layerNames(screen->layersIncludingExpandedElementSublayers()),
              QStringList({"element", "inner", "plain"}));

    screen->setExpanded(false, element);
    EXPECT_EQ(layerNames(screen->layersIncludingExpandedElementSublayers()), QStringList({"element", "plain"}));
    // Replacing the layer list with one that contains the element expands it again.
    screen->replaceLayersWith({plain, element});
    EXPECT_TRUE(screen->isLayerExpanded(element.get()));
    screen->removeLayer(element);
    // Removing a layer also drops its expanded state.
    EXPECT_FALSE(screen->isLayerExpanded(element.get()));
}

TEST(VivuTiledPatch, VisibleLayersAreCompositedBottomUpOverTheBackground)
{
    auto patch = screenWithLayers({"A", "B", "C", "D"});
    const QList<VivuLayerPtr> layers = patch->layers();
    layers.at(2)->setHidden(true);
    // Rewires from index 2, where the layer has just been hidden.
    patch->layerCompositingOrderWasModifiedAtIndex(2);

    // D lies on the background, B on D (C is hidden), A on B; A is published.
    EXPECT_TRUE(isBackgroundInput(*patch, layers.at(3)->outputNode()->inputAtIndex(1)));
    EXPECT_EQ(backgroundOf(layers.at(1)), layers.at(3)->outputNode().get());
    EXPECT_EQ(backgroundOf(layers.at(0)), layers.at(1)->outputNode().get());
    EXPECT_EQ(patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers),
              layers.at(0)->outputNode()->primeOutput());
    // Each comp node takes its own layer's image on input 0.
    EXPECT_EQ(upstreamNodeOf(layers.at(0)->outputNode()->primeInput()), layers.at(0)->sourceNode().get());

    // With every layer hidden nothing is composited, and the published output key is removed, not
    // just left unbound.
    for (const VivuLayerPtr& layer : layers)
        layer->setHidden(true);
    patch->layerCompositingOrderWasModifiedAtIndex(0);
    EXPECT_EQ(patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers), nullptr);
    EXPECT_FALSE(patch->outputBindingKeys().contains(kVivuPatchPublishedOutput_CompositedLayers));
}

TEST(VivuTiledPatch, ALayerInARenderGroupCompositesOverTheBackgroundWhenTheLayerBelowIsOutsideIt)
{
    auto patch = screenWithLayers({"A", "B", "C"});
    const QList<VivuLayerPtr> layers = patch->layers();
    // A and B share a group and C is alone. B is the lowest in its group and the layer below it
    // lies outside the group, so B composites over the background instead of over C.
    patch->setLayerRenderGroups({{layers.at(0), layers.at(1)}, {layers.at(2)}});
    patch->layerCompositingOrderWasModifiedAtIndex(2);

    EXPECT_EQ(backgroundOf(layers.at(0)), layers.at(1)->outputNode().get());
    EXPECT_TRUE(isBackgroundInput(*patch, layers.at(1)->outputNode()->inputAtIndex(1)));
    EXPECT_TRUE(isBackgroundInput(*patch, layers.at(2)->outputNode()->inputAtIndex(1)));
    // Within its group, B has no render-visible layer below it, while A has B.
    EXPECT_EQ(patch->layerWithRenderVisibilityBelowLayer(layers.at(1).get()), nullptr);
    EXPECT_EQ(patch->layerWithRenderVisibilityBelowLayer(layers.at(0).get()), layers.at(1));

    // A document drops the groups and rewires.
    TestDocument document;
    // Setting a document clears the render groups and rewires, so B sits on C again.
    patch->setDocument(&document);
    EXPECT_TRUE(patch->layerRenderGroups().isEmpty());
    EXPECT_EQ(backgroundOf(layers.at(1)), layers.at(2)->outputNode().get());
}

TEST(VivuTiledPatch, SingleInputOutputNodesAndElementSourcesReceiveTheImageBelow)
{
    auto patch = screenWithLayers({"below"});
    // An adjustment-like layer: its output node is a filter with one input.
    auto filter = ZWStreamNode::create<StubNode>(QStringLiteral("adjust"), 1);
    auto adjustment = makeLayerWithSource<CountingLayer>(QStringLiteral("adjustment"), filter);
    patch->addLayer(adjustment);
    // An element: its comp source takes the image below on its input, its comp node's background
    // stays free.
    auto elementSource = ZWStreamNode::create<VivuElementCompNode>(QStringLiteral("element comp"));
    auto element = makeLayerWithSource(QStringLiteral("element"), elementSource);
    patch->addLayer(element);

    const VivuLayerPtr below = patch->layers().at(2);
    // Adds go on top, so index 2 is the first layer. The adjustment's one-input filter takes the
    // image below on its only input.
    EXPECT_EQ(upstreamNodeOf(filter->primeInput()), below->outputNode().get());
    // The element's comp source takes the filter just below it, while input 1 of the element's
    // comp node stays unconnected.
    EXPECT_EQ(upstreamNodeOf(elementSource->primeInput()), filter.get());
    EXPECT_EQ(backgroundOf(element), nullptr);
    EXPECT_EQ(patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers),
              element->outputNode()->primeOutput());
}

TEST(VivuTiledPatch, OutputFiltersFollowTheCompositedStack)
{
    auto patch = screenWithLayers({"A"});
    auto blur = ZWStreamNode::create<StubNode>(QStringLiteral("_blur"), 1);
    auto shadow = ZWStreamNode::create<StubNode>(QStringLiteral("_shadow"), 1);
    patch->addNode(blur);
    patch->addNode(shadow);
    // The filters are chained in list order after the top layer, and the last one is published.
    patch->setOutputFilterNodes({blur, shadow});

    EXPECT_EQ(upstreamNodeOf(blur->primeInput()), patch->layers().at(0)->outputNode().get());
    EXPECT_EQ(upstreamNodeOf(shadow->primeInput()), blur.get());
    EXPECT_EQ(patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers), shadow->primeOutput());
}

TEST(VivuTiledPatch, AClipLayerMasksTheLayerBelowIt)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    const QStringList names = {"clip", "masked", "ground"};
    for (qint64 i = 0; i < names.size(); ++i) {
        auto layer = makeLayerWithSource(names.at(i), ZWStreamNode::create<StubNode>(names.at(i) + " src"));
        // Each layer gets a recording comp node in the comp role, so the tests can inspect its
        // inputs and the comp trees it receives.
        layer->_setOwnedNode(ZWStreamNode::create<RecordingCompNode>(names.at(i) + " comp"), kVivuLayerNodeRole_Comp);
        patch->insertLayer(layer, i);
    }
    const QList<VivuLayerPtr> layers = patch->layers();
    const VivuLayerPtr clip = layers.at(0), masked = layers.at(1), ground = layers.at(2);
    masked->setBlendMode(VivuLayer::BlendScreen);
    clip->setIsClipLayer(true);

    auto* clipComp = dynamic_cast<RecordingCompNode*>(clip->outputNode().get());
    auto* maskedComp = dynamic_cast<RecordingCompNode*>(masked->outputNode().get());
    ASSERT_TRUE(clipComp && maskedComp);
    // The clip layer's comp node feeds input 2 of the masked layer's comp node.
    EXPECT_EQ(upstreamNodeOf(maskedComp->inputAtIndex(2)), clipComp);
    EXPECT_EQ(masked->clippingLayer(), clip);
    // The last comp tree the masked node received is the masked tree.
    EXPECT_EQ(maskedComp->trees.last(), VivuTorvixCompNode::maskedCompTree());
    EXPECT_TRUE(clipComp->isForegroundPassthru());
    // The clip node passes its foreground through and takes no background.
    EXPECT_FALSE(clipComp->inputAtIndex(1)->isConnected());
    // The clip layer itself is not drawn: the masked layer is the top of the stack.
    EXPECT_EQ(patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers), maskedComp->primeOutput());
    // With the clip layer not drawn, the masked layer sits directly on ground.
    EXPECT_EQ(backgroundOf(masked), ground->outputNode().get());

    // Rewiring keeps the mask.
    patch->layerCompositingOrderWasModifiedAtIndex(2);
    EXPECT_EQ(masked->clippingLayer(), clip);
    EXPECT_EQ(upstreamNodeOf(maskedComp->inputAtIndex(2)), clipComp);

    clip->setIsClipLayer(false);
    EXPECT_EQ(masked->clippingLayer(), nullptr);
    EXPECT_FALSE(maskedComp->inputAtIndex(2)->isConnected());
    // Once the clip is removed, the masked node falls back to the unmasked tree for its screen
    // blend mode.
    EXPECT_EQ(maskedComp->trees.last(), VivuTorvixCompNode::unmaskedCompTree_screenBlend());
    EXPECT_FALSE(clipComp->isForegroundPassthru());
}

TEST(VivuTiledPatch, CleanupAfterARenderPurgesTheTilesOfThePatchsOwnNodesInEverySubpatch)
{
    auto screen = std::make_shared<VivuTiledPatch>();
    auto element = VivuLayer::create<TestElement>(QStringLiteral("element"));
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    element->setSubpatch(subpatch);
    screen->addLayer(element);


    // Nodes the patch holds for itself lose their tiles; a layer's nodes keep theirs.
    auto own = ZWStreamNode::create<StubNode>(QStringLiteral("own"));
    // Caching is on, so evaluating the node keeps a tile for cleanup to purge.
    own->caches = true;
    subpatch->addNode(own);
    auto layerSource = ZWStreamNode::create<StubNode>(QStringLiteral("layer src"));
    auto layer = makeLayerWithSource<CountingLayer>(QStringLiteral("layer"), layerSource);
    subpatch->addLayer(layer);
    own->pooled = true;
    layerSource->pooled = true;
    QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, QRectF(QPointF(), subpatch->tileSize())}};
    // Evaluating each node for one tile leaves exactly one cached tile in each.
    subpatch->evaluateNode(own, 0, context);
    subpatch->evaluateNode(layerSource, 0, context);
    ASSERT_EQ(own->tileCache()->count(), 1);
    ASSERT_EQ(layerSource->tileCache()->count(), 1);

    // Cleanup is called on the superpatch but reaches the subpatch's own nodes. The layer source
    // keeps its tile, and the shared pool still lends the surface that tile holds.
    screen->cleanupAfterEvalRender();
    EXPECT_EQ(own->tileCache()->count(), 0);
    EXPECT_EQ(layerSource->tileCache()->count(), 1);
    EXPECT_EQ(screen->surfacePool()->lentSurfaceCount(), 1u);
}

TEST(VivuTiledPatch, TheDocumentIsReachedThroughTheSuperpatch)
{
    TestDocument document;
    auto screen = screenWithLayers({"A", "B"});
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    // There is no document yet, so the subpatch has none to reach.
    EXPECT_EQ(subpatch->documentServices(), nullptr);
    for (const VivuLayerPtr& layer : screen->layers())
        layer->setOwner(nullptr);

    screen->setDocument(&document);
    EXPECT_EQ(screen->document(), &document);
    EXPECT_EQ(subpatch->documentServices(), &document);
    for (const VivuLayerPtr& layer : screen->layers())
        EXPECT_EQ(layer->owner(), screen.get());
    // setDocument also rewires the layers, putting A over B.
    EXPECT_EQ(backgroundOf(screen->layers().at(0)), screen->layers().at(1)->outputNode().get());
}

TEST(VivuTiledPatch, DescriptionNamesTheSuperpatch)
{
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->setName(QStringLiteral("screen"));
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    // The screen's description names it and counts its nodes and interface, and the subpatch's
    // description points to its superpatch's address.
    EXPECT_TRUE(screen->description().contains(QStringLiteral("-- 'screen', 0 nodes, interface in/out 1/0>")));
    EXPECT_TRUE(subpatch->description().contains(QStringLiteral(", subpatch of 0x")));
}
