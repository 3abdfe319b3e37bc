/*
 * Tests for the comp node, which composites a foreground (input 0) over a background (input 1)
 * through a blend tree, with an optional mask on input 2. It also covers its base node. The
 * fixture builds a 64-by-64 patch holding the comp node and two colour nodes, red in front and
 * blue behind. `render()` renders one full tile of the comp's prime output through `renderTile`,
 * so each test only changes wiring or properties before calling it. The tests cover the shared
 * blend templates, the region of definition, the paths that copy an input instead of running the
 * tree, and the tree render itself. They also cover archiving and copying, and the tile memo that
 * keeps a rendered tile until something the node depends on changes.
 */
#include "CompTestSupport.h"
#include "GlyvexKMMultipassRender.h"
#include "GlyvexParameter.h"
#include "GlyvexTree.h"
#include "KMPlatform.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "PlinthMemoryCoder.h"
#include "VivuRenderRequest.h"
#include "VivuTileMemo.h"
#include "VivuTorvixCompNode.h"
#include "ZWCairoBitmap.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <gtest/gtest.h>

namespace {

// Opaque colours in packed form, compared directly with `pixelAt` results.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kBlue = 0xff0000ff;

// Returns the selected index of the root's "Blend mode" parameter. It returns -1 when the tree,
// its root or the parameter is missing, so a broken tree never matches an expected mode.
qint64 blendModeOf(const VivuEffectTreePtr& tree)
{
    const auto root = tree ? tree->rootNode() : nullptr;
    const GlyvexParameter* mode = root ? root->parameterNamed(QStringLiteral("Blend mode")) : nullptr;
    return mode ? mode->indexOfSelectedItem() : -1;
}

// The node classes of the blend templates must be known before the fixture's comp node reads them.
struct CompTypesRegistered {
    CompTypesRegistered() { registerCompTestTypes(); }
};

// The private base class is constructed before the fixture's member initialisers run. This puts
// registration ahead of the `comp` member's creation.
class VivuTorvixCompNodeTest : public ::testing::Test, private CompTypesRegistered {
protected:
    // Members already exist here; `SetUp` only sizes the canvas, adds the nodes and wires
    // foreground to input 0 and background to input 1.
    void SetUp() override
    {
        patch->setCanvasSize(QSizeF(64, 64));
        patch->addNode(comp);
        patch->addNode(foreground);
        patch->addNode(background);
        foreground->colour = kRed;
        background->colour = kBlue;
        comp->inputAtIndex(0)->connectToOutput(foreground->primeOutput());
        comp->inputAtIndex(1)->connectToOutput(background->primeOutput());
    }

    // `wasNull` is passed straight to `renderTile`, which reports through it whether the tile came
    // back as the null marker.
    std::shared_ptr<ZWKMPixelBuffer> render(bool* wasNull = nullptr)
    {
        return renderTile(*patch, comp->primeOutput(), QRectF(0, 0, 64, 64), wasNull);
    }

    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<VivuTorvixCompNode> comp = ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("comp"));
    std::shared_ptr<TestColourNode> foreground = ZWStreamNode::create<TestColourNode>(QStringLiteral("fg"));
    std::shared_ptr<TestColourNode> background = ZWStreamNode::create<TestColourNode>(QStringLiteral("bg"));
};

} // namespace

// Each template is loaded on the first call. The second round of calls must return the very same
// tree pointers, with normal, screen and multiply selecting blend items 0, 5 and 6.
TEST_F(VivuTorvixCompNodeTest, TemplatesAreLoadedOnceAndScreenAndMultiplyAreItemsFiveAndSix)
{
    const VivuEffectTreePtr normal = VivuTorvixCompNode::unmaskedCompTree_normalBlend();
    const VivuEffectTreePtr screen = VivuTorvixCompNode::unmaskedCompTree_screenBlend();
    const VivuEffectTreePtr multiply = VivuTorvixCompNode::unmaskedCompTree_multiplyBlend();
    const VivuEffectTreePtr masked = VivuTorvixCompNode::maskedCompTree();
    ASSERT_TRUE(normal && screen && multiply && masked);
    EXPECT_EQ(blendModeOf(normal), 0);
    EXPECT_EQ(blendModeOf(screen), 5);
    EXPECT_EQ(blendModeOf(multiply), 6);
    EXPECT_NE(screen, normal);
    EXPECT_NE(masked, normal);
    EXPECT_TRUE(masked->nodeNamed(QStringLiteral("Clip")));

    EXPECT_EQ(VivuTorvixCompNode::unmaskedCompTree_normalBlend(), normal);
    EXPECT_EQ(VivuTorvixCompNode::unmaskedCompTree_screenBlend(), screen);
    EXPECT_EQ(VivuTorvixCompNode::unmaskedCompTree_multiplyBlend(), multiply);
    EXPECT_EQ(VivuTorvixCompNode::maskedCompTree(), masked);
}

// A failed load is not remembered: the second call with the same name fails again and logs again,
// each time with the caller's label.
TEST_F(VivuTorvixCompNodeTest, MissingTemplateIsLoggedAndTriedAgain)
{
    ZWLogCapture log;
    EXPECT_FALSE(VivuTorvixBaseNode::sharedTemplateTree(QStringLiteral("no such template"), QStringLiteral("-[Test method]")));
    EXPECT_TRUE(log.contains(QStringLiteral("** -[Test method]: could not load resource")));
    EXPECT_FALSE(VivuTorvixBaseNode::sharedTemplateTree(QStringLiteral("no such template"), QStringLiteral("-[Test again]")));
    EXPECT_TRUE(log.contains(QStringLiteral("** -[Test again]: could not load resource")));
}

// The node's tree has normal blending but is not the template pointer. The node starts opaque and
// visible, has three inputs, and exposes only opacity for keyframing.
TEST_F(VivuTorvixCompNodeTest, NewNodeRendersItsOwnCopyOfTheNormalTree)
{
    const VivuEffectTreePtr tree = comp->renderTree();
    ASSERT_TRUE(tree);
    EXPECT_NE(tree, VivuTorvixCompNode::unmaskedCompTree_normalBlend());
    EXPECT_EQ(blendModeOf(tree), 0);
    EXPECT_EQ(comp->opacity(), 1.0f);
    EXPECT_TRUE(comp->isVisible());
    EXPECT_EQ(comp->keyframeableProperties(), QStringList{QStringLiteral("opacity")});
    EXPECT_EQ(comp->inputs().size(), 3);
    EXPECT_EQ(comp->primeOutput()->name(), QStringLiteral("composited image"));

    // Changing the node's tree changes neither the template nor other nodes.
    comp->renderTree()->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->setIndexOfSelectedItem(3);
    EXPECT_EQ(blendModeOf(VivuTorvixCompNode::unmaskedCompTree_normalBlend()), 0);
    EXPECT_EQ(blendModeOf(ZWStreamNode::create<VivuTorvixCompNode>()->renderTree()), 0);
}

// Each row sets the foreground's region, what sits below it, the background-ignore flag, the
// layout direction and the mask. It then checks the joined region.
TEST_F(VivuTorvixCompNodeTest, RegionOfDefinitionJoinsTheLayerAndEverythingBelow)
{
    patch->setCanvasSize(QSizeF(320, 480));
    patch->setMaximumLayoutExtent(1000);
    // Input 1 starts disconnected; every row rewires it, and "None" rows leave it unconnected.
    comp->inputAtIndex(1)->disconnect();
    auto regionless = ZWStreamNode::create<TestRegionlessNode>();
    auto mask = ZWStreamNode::create<TestColourNode>(QStringLiteral("mask"));
    patch->addNode(regionless);
    patch->addNode(mask);

    struct Row {
        const char* name;
        QRectF foreground;
        enum { None, Regionless, Regioned, PatchBackground } below;
        bool ignoreBackground;
        bool horizontal;
        bool masked;
        QRectF expected;
    };
    // Worked example for "background with a region": foreground (10,10,100,100) joined with
    // background (250,250,50,50) spans x and y from 10 to 300, giving (10,10,290,290). A
    // regionless background covers the canvas width with the maximum layout extent of 1000 as the
    // height, or as the width in a horizontal layout. A mask intersects: (10,10,100,100) with
    // (0,0,20,20) gives (10,10,10,10). Clipping to the 320-by-480 canvas turns (-50,-50,100,100)
    // into (0,0,50,50).
    const Row rows[] = {
        {"foreground alone", {10, 10, 100, 100}, Row::None, false, false, false, {10, 10, 100, 100}},
        {"clipped to the canvas", {-50, -50, 100, 100}, Row::None, false, false, false, {0, 0, 50, 50}},
        {"background without a region", {10, 10, 100, 100}, Row::Regionless, false, false, false, {0, 0, 320, 1000}},
        {"background ignored", {10, 10, 100, 100}, Row::Regionless, true, false, false, {10, 10, 100, 100}},
        {"horizontal layout", {10, 10, 100, 100}, Row::Regionless, false, true, false, {0, 0, 1000, 480}},
        {"background with a region", {10, 10, 100, 100}, Row::Regioned, false, false, false, {10, 10, 290, 290}},
        // The bottom layer's background is the patch's own input, which no node owns.
        {"the patch's background", {10, 10, 100, 100}, Row::PatchBackground, false, false, false, {0, 0, 320, 1000}},
        {"the patch's background under an empty layer", {10, 10, 0, 0}, Row::PatchBackground, false, false, false, {0, 0, 320, 1000}},
        {"through a mask", {10, 10, 100, 100}, Row::None, false, false, true, {10, 10, 10, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        foreground->rod = row.foreground;
        // The background's and mask's regions are reset on every row, so only the row's own fields
        // differ between iterations.
        background->rod = QRectF(250, 250, 50, 50);
        mask->rod = QRectF(0, 0, 20, 20);
        comp->setIgnoreBackgroundInROD(row.ignoreBackground);
        patch->setLayoutIsHorizontal(row.horizontal);
        comp->inputAtIndex(1)->connectToOutput(
            row.below == Row::Regionless        ? regionless->primeOutput()
            : row.below == Row::Regioned        ? background->primeOutput()
            : row.below == Row::PatchBackground ? patch->outputForInputBinding(kVivuPatchPublishedInput_BackgroundImage)
                                                : nullptr);
        comp->inputAtIndex(2)->connectToOutput(row.masked ? mask->primeOutput() : nullptr);
        EXPECT_EQ(comp->regionOfDefinition(), row.expected);
    }
}

TEST_F(VivuTorvixCompNodeTest, TilePathsCopyWhatTheLayerLeavesUnchanged)
{
    // At (500,500) this node lies wholly outside the 64-by-64 tile, so wiring it into an input
    // stands for an input with nothing in the tile.
    auto outside = ZWStreamNode::create<TestColourNode>(QStringLiteral("outside"));
    outside->rod = QRectF(500, 500, 10, 10); // answers the null marker for the tile
    outside->colour = 0xff00ff00;
    patch->addNode(outside);

    enum class Input { Colour, Null, Unconnected };
    enum class Result { Background, Foreground, Cleared, Tree };
    struct Row {
        const char* name;
        bool visible;
        float opacity;
        bool passthrough;
        Input foregroundInput, backgroundInput;
        Result result;
    };
    // The first two rows bracket the opacity cutoff: 0.0005 copies the background, while 0.001
    // runs the tree. Hidden nodes copy the background, then the foreground if there is no
    // background, and clear the tile if neither is connected.
    const Row rows[] = {
        {"almost transparent", true, 0.0005f, false, Input::Colour, Input::Colour, Result::Background},
        {"faintest opacity that renders", true, 0.001f, false, Input::Colour, Input::Colour, Result::Tree},
        {"hidden", false, 1, false, Input::Colour, Input::Colour, Result::Background},
        {"hidden without background", false, 1, false, Input::Colour, Input::Unconnected, Result::Foreground},
        {"hidden with nothing", false, 1, false, Input::Unconnected, Input::Unconnected, Result::Cleared},
        {"layer outside the tile", true, 1, false, Input::Null, Input::Colour, Result::Background},
        {"passthrough", true, 1, true, Input::Colour, Input::Colour, Result::Foreground},
        {"background outside the tile", true, 1, false, Input::Colour, Input::Null, Result::Tree},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh delegate per row, so its render count and recorded values belong to that row
        // alone.
        auto delegate = std::make_shared<RecordingRendererDelegate>();
        comp->setSideResultsDelegate(delegate);
        // Resetting the same tree drops any renderer made by an earlier row, which keeps the later
        // `torvixRenderer` check meaningful.
        comp->setRenderTree(comp->renderTree()); // drops the renderer
        comp->setVisible(row.visible);
        comp->setOpacity(row.opacity);
        comp->setIsForegroundPassthru(row.passthrough);
        const auto wire = [&](int index, Input input, const std::shared_ptr<TestColourNode>& node) {
            comp->inputAtIndex(index)->connectToOutput(input == Input::Colour ? node->primeOutput()
                                                       : input == Input::Null ? outside->primeOutput()
                                                                              : nullptr);
        };
        wire(0, row.foregroundInput, foreground);
        wire(1, row.backgroundInput, background);

        const auto tile = render();
        ASSERT_TRUE(tile);
        // Every path fills the whole tile, so one pixel well inside it identifies which input, if
        // any, was copied.
        const uint32_t pixel = pixelAt(*tile, 10, 10);
        switch (row.result) {
        case Result::Background:
            EXPECT_EQ(pixel, kBlue);
            break;
        case Result::Foreground:
            EXPECT_EQ(pixel, kRed);
            break;
        case Result::Cleared:
            EXPECT_EQ(pixel, 0u);
            break;
        case Result::Tree:
            // On the tree path the delegate sees exactly one render, and slider 1 carries the
            // node's opacity.
            EXPECT_EQ(delegate->renders, 1);
            EXPECT_EQ(delegate->slider1, double(row.opacity));
            break;
        }
        // Paths that copy an input or clear the tile must neither call the delegate nor create a
        // renderer.
        if (row.result != Result::Tree) {
            EXPECT_EQ(delegate->renders, 0);
            EXPECT_FALSE(comp->torvixRenderer()); // never made a renderer
        }
        // With the background outside the tile, the tree still receives a texture at index 1,
        // sized 4 by 4, and the result is the red layer alone.
        if (row.backgroundInput == Input::Null && row.result == Result::Tree) {
            EXPECT_EQ(delegate->textureSizes.value(1), QSize(4, 4));
            EXPECT_EQ(pixel, kRed); // the layer over nothing
        }
    }
}

// All three inputs connected and opacity at one half, so the tree path runs with every texture
// slot filled.
TEST_F(VivuTorvixCompNodeTest, TreeGetsTheInputsAndTheOpacity)
{
    auto mask = ZWStreamNode::create<TestColourNode>(QStringLiteral("mask"));
    patch->addNode(mask);
    comp->inputAtIndex(2)->connectToOutput(mask->primeOutput());
    auto delegate = std::make_shared<RecordingRendererDelegate>();
    comp->setSideResultsDelegate(delegate);
    comp->setOpacity(0.5f);

    const auto tile = render();
    ASSERT_TRUE(tile);
    EXPECT_EQ(delegate->slider1, 0.5);
    // Texture keys 0, 1 and 2 show that foreground, background and mask each reached the tree.
    EXPECT_EQ(delegate->textureSizes.keys(), (QList<qint64>{0, 1, 2}));
    // Half the red over the blue.
    EXPECT_TRUE(nearARGB(pixelAt(*tile, 5, 5), 0xff800080)) << std::hex << pixelAt(*tile, 5, 5);
    EXPECT_TRUE(comp->torvixRenderer());
    // A renderer now exists, and its name starts with the owner marker.
    EXPECT_TRUE(comp->torvixRenderer()->name().startsWith(QStringLiteral("(owned by: ")));
}

TEST_F(VivuTorvixCompNodeTest, TreeThatDoesNotRenderGivesAClearedTile)
{
    // A pool surface that still holds the pixels of an earlier user.
    {
        KMSurfaceAccessScope access;
        KMSurfaceRef used = patch->tileSurfaceFromPool();
        ASSERT_TRUE(used);
        KMSurfaceClearRegionWithRGBA(used, KMSurfaceGetBounds(used), KMRGBAMake(0, 1, 0, 1));
        patch->surfacePool()->returnSurfaceToPool(used);
    }
    // A tree without a root cannot render; the node is expected to log "did not render" and hand
    // back a cleared tile.
    comp->setRenderTree(GlyvexTree::create()); // no root: nothing to render
    ZWLogCapture log;
    const auto tile = render();
    ASSERT_TRUE(tile);
    EXPECT_EQ(pixelAt(*tile, 3, 3), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("did not render")));
}

TEST_F(VivuTorvixCompNodeTest, PoolWithoutASurfaceSkipsTheTileWithALogLine)
{
    // With the texture limit at 32 the pool cannot supply a 64-by-64 tile surface.
    KMPlatformSettings tiny = KMPlatformGetSettings();
    tiny.maxTextureWidth = 32;
    tiny.maxTextureHeight = 32;
    KMPlatformSettingsOverride limit(tiny);
    ZWLogCapture log;
    // `wasNull` starts true so that the check after rendering shows the call set it to false. This
    // separates "no surface" from the null marker.
    bool wasNull = true;
    EXPECT_FALSE(render(&wasNull));
    EXPECT_FALSE(wasNull);
    EXPECT_TRUE(log.contains(QStringLiteral("got no tile surface")));
}

TEST_F(VivuTorvixCompNodeTest, CPUPathIsRefusedWithALogLine)
{
    ZWLogCapture log;
    QVariantMap context;
    // The Cairo bitmap path returns false and logs a line with "*** " and the method's name,
    // whatever the bitmap.
    EXPECT_FALSE(comp->renderInCairoBitmap(ZWCairoBitmap::create(QSizeF(8, 8)), {}, context));
    EXPECT_TRUE(log.contains(QStringLiteral("*** ")) && log.contains(QStringLiteral("renderInCairoBitmap")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(VivuTorvixCompNodeTest, ArchiveAndCopyKeepOpacityVisibilityPassthroughAndTree)
{
    // The multiply template is a distinctive tree: a restored tree must still select item 6.
    comp->setRenderTree(VivuTorvixCompNode::unmaskedCompTree_multiplyBlend());
    comp->setOpacity(0.25f);
    comp->setVisible(false);
    comp->setIsForegroundPassthru(true);

    const QVariantMap archived = PlinthMemoryCoder::archive(comp);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::opacity")).toDouble(), 0.25);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::isCompVisible")).toBool(), false);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::isCompFgPassthru")).toBool(), true);
    ASSERT_TRUE(archived.contains(QStringLiteral("Vivu::torvixRenderTree")));

    // Through a keyed archive, which keeps the tree's shared nodes and connections.
    auto decoded = std::dynamic_pointer_cast<VivuTorvixCompNode>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(ZWKeyedArchiver::archivedDataWithRootObject(comp)));
    auto copy = std::dynamic_pointer_cast<VivuTorvixCompNode>(comp->copyObject());
    // Decoding and copying must keep opacity, visibility, passthrough and blend mode. Each result
    // must have its own tree and no renderer yet.
    for (const auto& node : {decoded, copy}) {
        ASSERT_TRUE(node);
        EXPECT_EQ(node->opacity(), 0.25f);
        EXPECT_FALSE(node->isVisible());
        EXPECT_TRUE(node->isForegroundPassthru());
        EXPECT_EQ(blendModeOf(node->renderTree()), 6);
        EXPECT_NE(node->renderTree(), comp->renderTree());
        EXPECT_FALSE(node->torvixRenderer());
    }
}

TEST_F(VivuTorvixCompNodeTest, OldArchivesDecodeOpaqueVisibleAndBlendingNormally)
{
    // Written before the opacity, the visibility and the tree were archived.
    const QVariantMap old = PlinthMemoryCoder::object(QStringLiteral("VivuTorvixCompNode"),
                                                      {{QStringLiteral("TBNNode::name"), QStringLiteral("old comp")}});
    auto decoded = std::dynamic_pointer_cast<VivuTorvixCompNode>(PlinthMemoryCoder::unarchive(old));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->opacity(), 1.0f);
    EXPECT_TRUE(decoded->isVisible());
    EXPECT_FALSE(decoded->isForegroundPassthru());
    EXPECT_EQ(blendModeOf(decoded->renderTree()), 0);

    // And it composites.
    patch->addNode(decoded);
    decoded->inputAtIndex(0)->connectToOutput(foreground->primeOutput());
    decoded->inputAtIndex(1)->connectToOutput(background->primeOutput());
    const auto tile = renderTile(*patch, decoded->primeOutput(), QRectF(0, 0, 64, 64));
    ASSERT_TRUE(tile);
    EXPECT_EQ(pixelAt(*tile, 1, 1), kRed);
}

TEST_F(VivuTorvixCompNodeTest, RemembersItsTileUntilSomethingItDependsOnChanges)
{
    // Renders one tile and returns the object handed to `receiveTile`. Pointer equality between
    // calls shows whether the remembered tile was reused.
    const auto renderObject = [&] {
        ZWObjectPtr object;
        VivuRenderRequest request;
        request.patch = patch.get();
        request.output = comp->primeOutput();
        request.tileRegions = {QRectF(0, 0, 64, 64)};
        request.receiveTile = [&](const QRectF&, const QVariant& tile) { object = ZWObjectFromVariant<ZWObject>(tile); };
        VivuPerformRenderRequest(request);
        return object;
    };
    const ZWObjectPtr first = renderObject();
    ASSERT_TRUE(first);
    EXPECT_EQ(comp->rememberedTileCount(), 1);
    EXPECT_EQ(renderObject(), first);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Each change must produce a new tile object, and an immediate second render must return that
    // same object again.
    const Change changes[] = {
        {"opacity", [&] { comp->setOpacity(0.5f); }},
        {"visibility", [&] { comp->setVisible(false); }},
        {"passthrough", [&] { comp->setIsForegroundPassthru(true); }},
        {"tree", [&] { comp->setRenderTree(VivuTorvixCompNode::unmaskedCompTree_screenBlend()); }},
        {"foreground re-rendered", [&] { foreground->setNeedsRender(); }},
        {"background re-rendered", [&] { background->setNeedsRender(); }},
        {"marked for render", [&] { comp->setNeedsRender(); }},
    };
    ZWObjectPtr previous = first;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        const ZWObjectPtr next = renderObject();
        ASSERT_TRUE(next);
        EXPECT_NE(next, previous);
        EXPECT_EQ(renderObject(), next);
        previous = next;
    }

    // With the memo disabled, two renders in a row give different objects. It is enabled again
    // before the pool check.
    VivuTileMemo::setEnabled(false);
    const ZWObjectPtr unremembered = renderObject();
    EXPECT_NE(unremembered, previous);
    EXPECT_NE(renderObject(), unremembered);
    VivuTileMemo::setEnabled(true);

    // Leaving the patch gives the remembered tile back to the patch's pool.
    ASSERT_TRUE(renderObject());
    EXPECT_EQ(comp->rememberedTileCount(), 1);
    // The lent count is read while one tile is remembered. Deleting the node from the patch must
    // forget that tile and return exactly one surface.
    const size_t lent = patch->surfacePool()->lentSurfaceCount();
    patch->deleteNode(comp);
    EXPECT_EQ(comp->rememberedTileCount(), 0);
    EXPECT_EQ(patch->surfacePool()->lentSurfaceCount(), lent - 1);
}

TEST(VivuTorvixBaseNode, ParameterNamesBecomePropertyNames)
{
    // Names are lowercased and every space is dropped, so the double space in "Hue  Shift" leaves
    // no gap.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Slider 1"), QStringLiteral("slider1")},
        {QStringLiteral("Hue  Shift"), QStringLiteral("hueshift")},
        {QStringLiteral("glow"), QStringLiteral("glow")},
        {QStringLiteral("Blur Radius"), QStringLiteral("blurradius")},
    };
    for (const auto& [name, property] : rows)
        EXPECT_EQ(VivuNodePropertyNameForTorvixParam(name), property) << name.toStdString();
    // Standard slider names, counted from 0, map to property names counted from 1: index 0 gives
    // "slider1".
    for (qint64 i = 0; i < 8; ++i)
        EXPECT_EQ(VivuNodePropertyNameForTorvixParam(ZWXStandardParamName(kZWXStandardParamKind_Slider, i)),
                  QStringLiteral("slider%1").arg(i + 1));
}

TEST(VivuTorvixBaseNode, TreeRendererAndRegion)
{
    registerCompTestTypes();
    // Outside a patch the node has an empty region and cannot create a renderer.
    auto node = ZWStreamNode::create<VivuTorvixBaseNode>(QStringLiteral("base"));
    EXPECT_EQ(node->regionOfDefinition(), QRectF());
    node->recreateTorvixRenderer();
    EXPECT_FALSE(node->torvixRenderer()); // no owner, no renderer

    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(30, 20));
    patch->addNode(node);
    // Inside a patch the region is the whole canvas. The renderer draws its surfaces from the
    // patch's own pool.
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 30, 20));
    node->recreateTorvixRenderer();
    ASSERT_TRUE(node->torvixRenderer());
    EXPECT_EQ(node->torvixRenderer()->surfacePool(), patch->surfacePool());

    const VivuEffectTreePtr tree = VivuTorvixCompNode::maskedCompTree();
    // `setRenderTree` stores a copy, keeping the template's Clip node, and drops the renderer. A
    // null tree clears it.
    node->setRenderTree(tree);
    EXPECT_NE(node->renderTree(), tree);
    EXPECT_TRUE(node->renderTree()->nodeNamed(QStringLiteral("Clip")));
    EXPECT_FALSE(node->torvixRenderer());
    node->setRenderTree(nullptr);
    EXPECT_FALSE(node->renderTree());

    // The base's archive: no tree key without a tree; the passthrough flag always.
    node->setIsForegroundPassthru(true);
    // With no tree, the archive omits the tree key but still writes the passthrough flag.
    const QVariantMap archived = PlinthMemoryCoder::archive(node);
    EXPECT_FALSE(archived.contains(QStringLiteral("Vivu::torvixRenderTree")));
    EXPECT_TRUE(archived.value(QStringLiteral("Vivu::isCompFgPassthru")).toBool());
}
