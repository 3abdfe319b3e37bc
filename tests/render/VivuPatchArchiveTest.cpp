/*
 * Checks that patches survive archiving and deep copying. A sample screen with two comp layers, a
 * parent link and a playback event is encoded with PlinthArchive and decoded again. Raw encoded
 * maps are edited so that out-of-range sizes and timing pass through the decoder. Deep copies are
 * checked against their source through a node mapping. Each test calls registerRenderTestTypes
 * before it archives or decodes anything.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "RenderTestDoubles.h"
#include "VivuTimelineControlEvent.h"
#include "VivuTorvixCompNode.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// A screen patch of two comp layers, the lower one parented to the upper one.
std::shared_ptr<VivuTiledPatch> sampleScreen()
{
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setName(QStringLiteral("screen"));
    patch->setCanvasSize(QSizeF(320, 480));
    patch->setDurationInFrames(60);
    patch->setFramesPerSecond(30);
    patch->setRootScript(QStringLiteral("this.x = 1;"));
    patch->setAutokeyframingEnabled(true);
    patch->setAutokeyframingPropertyMask(6);
    // The space in this name comes back as an underscore, both after decoding and in the deep
    // copy's name.
    patch->setExportName(QStringLiteral("Main Screen"));
    auto top = makeLayerWithSource(QStringLiteral("top"), ZWStreamNode::create<StubNode>(QStringLiteral("top src")));
    auto bottom =
        makeLayerWithSource(QStringLiteral("bottom"), ZWStreamNode::create<StubNode>(QStringLiteral("bottom src")));
    // bottom is added first so that top ends up first in layers(), the order the tests assert; the
    // parent link is set only once both layers are in the patch.
    patch->addLayer(bottom);
    patch->addLayer(top);
    bottom->setParentLayer(top);
    // The tests expect two control events afterwards, so the patch already holds one before this
    // playback event at frame 12 is added, and this one sits at index 1.
    patch->addControlEvent(std::make_shared<VivuTimelineControlEvent>(VivuTimelineControlEvent::TypePlayback,
                                                                      QStringLiteral("play"), 12));
    return patch;
}

} // namespace

TEST(VivuPatchArchive, AScreenPatchRoundTripsWithItsLayersNodesAndTimeline)
{
    registerRenderTestTypes();
    const auto patch = sampleScreen();
    const QByteArray data = PlinthArchive(patch);
    auto loaded = PlinthUnarchiveAs<VivuTiledPatch>(data);
    ASSERT_TRUE(loaded);

    EXPECT_EQ(loaded->name(), QStringLiteral("screen"));
    EXPECT_EQ(loaded->canvasSize(), QSizeF(320, 480));
    // sampleScreen never sets a tile size; with this 320 x 480 canvas it comes back equal to the
    // canvas.
    EXPECT_EQ(loaded->tileSize(), QSizeF(320, 480));
    EXPECT_EQ(loaded->durationInFrames(), 60);
    EXPECT_EQ(loaded->framesPerSecond(), 30);
    EXPECT_EQ(loaded->rootScript(), QStringLiteral("this.x = 1;"));
    EXPECT_TRUE(loaded->isAutokeyframingEnabled());
    EXPECT_EQ(loaded->autokeyframingPropertyMask(), 6u);
    EXPECT_EQ(loaded->exportName(), QStringLiteral("Main_Screen"));
    EXPECT_EQ(loaded->controlEvents().size(), 2);
    ASSERT_EQ(layerNames(loaded->layers()), QStringList({"top", "bottom"}));
    // sampleScreen never sets the stream sync mode, and 1 is what the decoded patch reports.
    EXPECT_EQ(loaded->streamSyncMode(), 1);

    // Layers, nodes and the parent link come back as one graph; owners are set on request.
    const VivuLayerPtr top = loaded->layers().at(0);
    const VivuLayerPtr bottom = loaded->layers().at(1);
    EXPECT_EQ(bottom->parentLayer(), top);
    ASSERT_TRUE(top->outputNode());
    EXPECT_TRUE(loaded->containsNode(top->outputNode().get()));
    EXPECT_EQ(top->outputNode()->name(), QStringLiteral("layer comper: top"));
    // Decoded layers have no owner until updateOwnedLayers runs; after it, both the layer's owner
    // and its output node's controllingLayer point back.
    EXPECT_EQ(top->owner(), nullptr);
    loaded->updateOwnedLayers();
    EXPECT_EQ(top->owner(), loaded.get());
    EXPECT_EQ(top->outputNode()->controllingLayer(), top);

    // Written again, the archive is the same.
    EXPECT_EQ(PlinthArchive(loaded), data);
}

TEST(VivuPatchArchive, DecodedValuesOutOfRangeAreRepaired)
{
    registerRenderTestTypes();
    struct Case {
        qint64 width, height;
        QSizeF expectedCanvas;
        QSizeF expectedTile;
        QString logFragment;
    };
    // Each case writes raw width and height into the encoded map. A zero or negative side falls
    // back on its own (-5 x 200 gives 640 x 200). A width of 2000000000 is clamped to 100000 with
    // a log line, and 9000 x 700 is kept. The tile follows the canvas in the first two cases and
    // is 256 x 256 in the last two.
    const QList<Case> cases = {
        {0, 0, {640, 360}, {640, 360}, "is not above 0"},
        {-5, 200, {640, 200}, {640, 200}, "is not above 0"},
        {2000000000, 500, {100000, 500}, {256, 256}, "clamped"},
        {9000, 700, {9000, 700}, {256, 256}, ""},
    };
    for (const Case& c : cases) {
        QVariantMap encoded = PlinthMemoryCoder::archive(std::make_shared<VivuTiledPatch>());
        encoded.insert(QStringLiteral("Vivu::viewportW"), c.width);
        encoded.insert(QStringLiteral("Vivu::viewportH"), c.height);
        // In every case the zero duration and zero frame rate are repaired to 1 frame and 24 fps.
        encoded.insert(QStringLiteral("Vivu::durationInFrames"), 0);
        encoded.insert(QStringLiteral("Vivu::frameRate"), 0.0);
        // The capture is made before unarchive so that repair messages land in it; the last case
        // has no fragment, so its log goes unchecked.
        ZWLogCapture log;
        auto loaded = std::dynamic_pointer_cast<VivuTiledPatch>(PlinthMemoryCoder::unarchive(encoded));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->canvasSize(), c.expectedCanvas) << c.width << " x " << c.height;
        EXPECT_EQ(loaded->tileSize(), c.expectedTile);
        if (!c.logFragment.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logFragment));
        }
        EXPECT_EQ(loaded->durationInFrames(), 1);
        EXPECT_EQ(loaded->framesPerSecond(), 24);
    }

    // A plain patch falls back to its own default size.
    QVariantMap encoded = PlinthMemoryCoder::archive(std::make_shared<VivuPatch>());
    encoded.insert(QStringLiteral("Vivu::viewportW"), 0);
    auto loaded = std::dynamic_pointer_cast<VivuPatch>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->canvasSize(), QSizeF(640, 480));
}

TEST(VivuPatchArchive, ALayerListedTwiceLoadsOnce)
{
    registerRenderTestTypes();
    auto patch = std::make_shared<VivuPatch>();
    auto layer = VivuLayer::create<CountingLayer>(QStringLiteral("twice"));
    patch->addLayer(layer);
    // _setLayers lists the same layer twice; the archive must still decode to one layer.
    patch->_setLayers({layer, layer});
    auto loaded = PlinthUnarchiveAs<VivuPatch>(PlinthArchive(patch));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(layerNames(loaded->layers()), QStringList({"twice"}));
}

TEST(VivuPatchArchive, ADeepCopyKeepsTheTimelineLayersAndFilters)
{
    registerRenderTestTypes();
    const auto patch = sampleScreen();
    patch->setAutoposingEnabled(true);
    auto filter = ZWStreamNode::create<StubNode>(QStringLiteral("_shadow"), 1);
    patch->addNode(filter);
    patch->setOutputFilterNodes({filter});
    // A maximum layout extent of 0 does not reach the copy: the copy reports 480, the height of
    // the 320 x 480 canvas in the default vertical layout.
    patch->setMaximumLayoutExtent(0);

    // The mapping is filled from original node to copied node, so the assertions below can look up
    // each copy from its source.
    TBNNodeMapping mapping;
    auto copy = std::dynamic_pointer_cast<VivuTiledPatch>(patch->deepCopyWithAppliedMappingPtr(&mapping));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->exportName(), QStringLiteral("Main_Screen-copy"));
    EXPECT_EQ(copy->durationInFrames(), 60);
    EXPECT_EQ(copy->framesPerSecond(), 30);
    EXPECT_EQ(copy->canvasSize(), QSizeF(320, 480));
    EXPECT_EQ(copy->maximumLayoutExtent(), 480);
    EXPECT_TRUE(copy->isAutoposingEnabled());
    EXPECT_EQ(copy->autokeyframingPropertyMask(), 6u);
    ASSERT_EQ(copy->controlEvents().size(), 2);
    // The copied event at index 1 is a new object that holds the same play value.
    EXPECT_NE(copy->controlEvents().at(1), patch->controlEvents().at(1));
    EXPECT_EQ(copy->controlEvents().at(1)->value().toString(), QStringLiteral("play"));

    ASSERT_EQ(layerNames(copy->layers()), QStringList({"top", "bottom"}));
    const VivuLayerPtr copiedTop = copy->layers().at(0);
    EXPECT_NE(copiedTop, patch->layers().at(0));
    EXPECT_EQ(copiedTop->outputNode(), mapping.value(patch->layers().at(0)->outputNode().get()));
    EXPECT_TRUE(copy->containsNode(copiedTop->outputNode().get()));
    ASSERT_EQ(copy->outputFilterNodes().size(), 1);
    EXPECT_EQ(copy->outputFilterNodes().first(), mapping.value(filter.get()));

    // With an empty export name the copy's name is the suffix alone, and a null mapping is
    // accepted.
    patch->setExportName(QString());
    copy = std::dynamic_pointer_cast<VivuTiledPatch>(patch->deepCopyWithAppliedMappingPtr(nullptr));
    EXPECT_EQ(copy->exportName(), QStringLiteral("-copy"));
}

TEST(VivuPatchArchive, TwoProjectsBuiltAlikeArchiveAlike)
{
    registerRenderTestTypes();
    const auto build = [] {
        // Each build has its own document made with the same value 42, so equal bytes show the
        // archive depends only on what build sets up.
        TestDocument document(42);
        auto patch = sampleScreen();
        patch->setDocument(&document);
        // The layers take scene tags from the document as tag provider, so those tags must come
        // out alike in both builds.
        for (const VivuLayerPtr& layer : patch->layers())
            layer->acquireSceneTagsWithTagProvider(&document);
        const QByteArray data = PlinthArchive(patch);
        // The document is local to the lambda, so the patch is detached before the document goes
        // out of scope.
        patch->setDocument(nullptr);
        return data;
    };
    const QByteArray first = build();
    EXPECT_EQ(build(), first);
}
