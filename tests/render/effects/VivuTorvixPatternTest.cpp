/*
 * Tests for VivuTorvixPattern, a fill pattern that renders a Glyvex tree into a tile pixel buffer
 * using a background and a foreground colour. A second part tests the checkerboard that
 * VivuPatternNode answers. CountingPattern counts readBacks, which is one per attempt to read the
 * rendered surface, and fails that step while failReadBack is set. The tests follow how the tile
 * is cached until a setting that changes its pixels is made, and how a tree's metadata seeds the
 * pattern's size and offset. They also check that copies share the tree while renderTreeForEditing
 * hands out a separate one, and that archives restore patterns that compare equal.
 */
#include "FilterPatternTestSupport.h"
#include "GlyvexTree.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMSurfaceAccessScope.h"
#include "PlinthMemoryCoder.h"
#include "TBNArrayList.h"
#include "VivuPatternNode.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWStyledShape.h"
#include "ZWXSurfacePool.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<CountingPattern> makePattern(const QSizeF& size = QSizeF(24, 16))
{
    // Registration comes before construction, and the 24 by 16 default keeps rendered tiles small.
    registerFilterPatternTestTypes();
    auto pattern = std::make_shared<CountingPattern>();
    pattern->setPatternSize(size);
    return pattern;
}

// A copy of the default tree with metadata.
std::shared_ptr<GlyvexTree> treeWithMetadata(const QVariantMap& metadata)
{
    // The copy is needed because new patterns hold defaultRenderTree() itself, as the first test
    // checks. Setting metadata on that tree would change the tree every later pattern starts with.
    auto tree = VivuTorvixPattern::defaultRenderTree()->copy();
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        tree->setMetadataValue(it.value(), it.key());
    return tree;
}

} // namespace

TEST(VivuTorvixPattern, ANewPatternIsThePaperTemplate)
{
    registerFilterPatternTestTypes();
    // Every default below depends on this resource tree. Without it, the assertion stops the test
    // with the resource's name.
    ASSERT_TRUE(VivuTorvixPattern::defaultRenderTree()) << "the resource \"Paper 3 pattern\" is missing";
    VivuTorvixPattern pattern;
    EXPECT_EQ(pattern.patternSize(), QSizeF(482, 490));
    EXPECT_EQ(pattern.patternOffset(), QPointF(0, 0));
    EXPECT_EQ(pattern.extendMode(), 1u);
    EXPECT_EQ(pattern.backgroundColor(), ZWColor::white());
    EXPECT_EQ(pattern.foregroundColor(), ZWColor::black());
    EXPECT_EQ(pattern.templateName(), QStringLiteral("Paper 3"));
    // A new pattern holds the shared default tree itself rather than a copy.
    EXPECT_EQ(pattern.renderTree(), VivuTorvixPattern::defaultRenderTree());
    // A new pattern is dirty because no tile has been rendered yet.
    EXPECT_TRUE(pattern.isDirty());
    EXPECT_TRUE(pattern.publishID().isNull());
    // VivuFillPatternOf reaches the same settings through the fill-pattern interface.
    EXPECT_EQ(VivuFillPatternOf(std::make_shared<VivuTorvixPattern>())->templateName(), QStringLiteral("Paper 3"));
}

TEST(VivuTorvixPattern, TreeMetadataNamesTheSizeAndTheOffset)
{
    struct Case {
        QVariantMap metadata;
        QSizeF size;
        QPointF offset;
    };
    const QList<Case> cases = {
        {{{"patternSize", "{276, 276}"}}, QSizeF(276, 276), QPointF()},
        {{{"patternSize", "{0, 276}"}}, QSizeF(482, 490), QPointF()}, // a zero side leaves the size
        {{{"patternSize", "nonsense"}}, QSizeF(482, 490), QPointF()},
        {{{"patternOffset", "{3, -4.5}"}}, QSizeF(482, 490), QPointF(3, -4.5)},
        {{{"patternSize", "{10, 20}"}, {"patternOffset", "{1, 2}"}, {"extendMode", 3}}, QSizeF(10, 20), QPointF(1, 2)},
    };
    registerFilterPatternTestTypes();
    for (const Case& c : cases) {
        VivuTorvixPattern pattern;
        const auto tree = treeWithMetadata(c.metadata);
        // The metadata is read when the tree is set.
        pattern.setRenderTree(tree);
        EXPECT_EQ(pattern.patternSize(), c.size) << c.metadata.keys().join(',').toStdString();
        EXPECT_EQ(pattern.patternOffset(), c.offset);
        EXPECT_EQ(pattern.extendMode(), 1u); // the pattern reads only size and offset
        EXPECT_EQ(pattern.renderTree(), tree); // kept, not copied
    }
}

TEST(VivuTorvixPattern, TheTileRendersOncePerChangeOfItsPixels)
{
    auto pattern = makePattern();
    // The first call renders a tile whose pixel size matches patternSize and clears the dirty
    // flag.
    KMPixelBufferRef first = pattern->kmPixelBuffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(KMPixelBufferGetWidth(first), 24u);
    EXPECT_EQ(KMPixelBufferGetHeight(first), 16u);
    EXPECT_EQ(KMPixelBufferGetPixelFormat(first), kKMPixelFormat_ARGB32);
    EXPECT_FALSE(pattern->isDirty());

    // A second call answers the cached buffer without rendering.
    EXPECT_EQ(pattern->kmPixelBuffer(), first);
    // Offset and extend mode do not change the tile's pixels, and the size is set to its current
    // value. None of these renders again, so readBacks stays at 1.
    pattern->setPatternOffset(QPointF(5, 5));
    pattern->setExtendMode(2);
    pattern->setPatternSize(QSizeF(24, 16));
    EXPECT_EQ(pattern->kmPixelBuffer(), first);
    EXPECT_EQ(pattern->readBacks, 1);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each of these marks the pattern dirty, even setting foreground to black, which is already
    // the default, and setting the tree it already holds. The next buffer read renders once more.
    const QList<Change> changes = {
        {"foreground", [&] { pattern->setForegroundColor(ZWColor::black()); }},
        {"background", [&] { pattern->setBackgroundColor(ZWColor()); }},
        {"size", [&] { pattern->setPatternSize(QSizeF(8, 8)); }},
        {"tree", [&] { pattern->setRenderTree(pattern->renderTree()); }},
    };
    // This starts at 1 for the render made above, and each change adds exactly one.
    int renders = 1;
    for (const Change& change : changes) {
        change.apply();
        EXPECT_TRUE(pattern->isDirty()) << change.what;
        EXPECT_TRUE(pattern->kmPixelBuffer()) << change.what;
        EXPECT_EQ(pattern->readBacks, ++renders) << change.what;
    }
}

TEST(VivuTorvixPattern, TheTreeDrawsWithTheTwoColours)
{
    auto pattern = makePattern(QSizeF(32, 32));
    pattern->setBackgroundColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    pattern->setForegroundColor(ZWColor::colorWithRGBA(0, 0, 1, 1));
    KMPixelBufferRef tile = pattern->kmPixelBuffer();
    ASSERT_TRUE(tile);
    int reddish = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The test reads alpha from bits 24 to 31, red from 16 to 23, green from 8 to 15 and
            // blue from 0 to 7. Alpha must be full everywhere.
            const uint32_t p = bufferPixel(tile, x, y);
            EXPECT_EQ((p >> 8) & 0xff, 0u) << x << ", " << y; // only red and blue are mixed
            EXPECT_EQ(p >> 24, 0xffu);
            // This counts pixels where red outweighs blue. More than half of the 1024 must do so.
            reddish += ((p >> 16) & 0xff) > (p & 0xff) ? 1 : 0;
        }
    }
    EXPECT_GT(reddish, 32 * 32 / 2); // the background dominates the paper

    // Without a tree the tile is transparent.
    pattern->setRenderTree(nullptr);
    tile = pattern->kmPixelBuffer();
    ASSERT_TRUE(tile);
    EXPECT_EQ(bufferPixel(tile, 5, 5), 0u);
}

TEST(VivuTorvixPattern, TilesThatCannotBeRenderedGiveNoBuffer)
{
    {
        // A side of 0.5 gives no buffer and no log line. The pattern stays dirty, so every call
        // tries again and fails the same way.
        auto pattern = makePattern(QSizeF(0.5, 100));
        ZWLogCapture log;
        EXPECT_EQ(pattern->kmPixelBuffer(), nullptr);
        EXPECT_EQ(pattern->kmPixelBuffer(), nullptr);
        EXPECT_TRUE(pattern->isDirty());
        EXPECT_TRUE(log.lines().isEmpty());
    }
    {
        // A side of 1e12 gives no buffer and logs that the tile is too large.
        auto pattern = makePattern(QSizeF(1e12, 10));
        ZWLogCapture log;
        EXPECT_EQ(pattern->kmPixelBuffer(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("is too large to render")));
    }
    {
        auto pattern = makePattern();
        // A failed readback logs, leaves the pattern dirty, and counts as an attempt. After
        // clearing the flag the next call renders again, and readBacks reaches 2.
        pattern->failReadBack = true;
        ZWLogCapture log;
        EXPECT_EQ(pattern->kmPixelBuffer(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("unable to do readback for surface")));
        EXPECT_TRUE(pattern->isDirty());
        pattern->failReadBack = false;
        EXPECT_TRUE(pattern->kmPixelBuffer()); // tried again
        EXPECT_EQ(pattern->readBacks, 2);
    }
    {
        auto pattern = makePattern();
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.refuseSurfaceAccess = true;
        // The override holds these settings for this block, so taking the surface fails and the
        // pattern logs that it could not lock the context.
        KMPlatformSettingsOverride refuse(settings);
        ZWLogCapture log;
        EXPECT_EQ(pattern->kmPixelBuffer(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("unable to lock km context for render")));
    }
}

TEST(VivuTorvixPattern, AnOwnerLendsItsPatchsPool)
{
    auto pattern = makePattern();
    auto patch = std::make_shared<VivuTiledPatch>();
    auto node = ZWStreamNode::create<TileSourceNode>(QStringLiteral("shapes"));
    patch->addNode(node);
    // With a node as owner, the pattern renders in the surface pool of the patch holding that
    // node. One surface is created and none stays lent after the render.
    pattern->setOwner(node); // a node: its patch's pool
    ASSERT_TRUE(pattern->kmPixelBuffer());
    EXPECT_EQ(patch->surfacePool()->surfaceCount(), 1u);
    EXPECT_EQ(patch->surfacePool()->lentSurfaceCount(), 0u);

    // With the patch itself as owner, the next render reuses that one surface instead of adding
    // another.
    pattern->setOwner(patch);
    pattern->setForegroundColor(ZWColor::white());
    ASSERT_TRUE(pattern->kmPixelBuffer());
    EXPECT_EQ(patch->surfacePool()->surfaceCount(), 1u); // the same surface again
}

TEST(VivuTorvixPattern, CopiesShareTreeAndTileAndRenderAnew)
{
    auto pattern = makePattern();
    pattern->setPatternOffset(QPointF(2, 3));
    pattern->setExtendMode(3);
    pattern->setBackgroundColor(ZWColor::colorWithRGBA(0.2, 0.3, 0.4, 1));
    pattern->setTemplateName(QStringLiteral("Fibres"));
    pattern->setPublishID(QStringLiteral("pub-1"));
    auto patch = std::make_shared<VivuTiledPatch>();
    pattern->setOwner(patch);
    KMPixelBufferRef tile = pattern->kmPixelBuffer();

    // A copy keeps size, offset, mode, colours, template name and the same tree object. It does
    // not keep the publish ID or the owner.
    auto copy = std::dynamic_pointer_cast<VivuTorvixPattern>(pattern->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->patternSize(), QSizeF(24, 16));
    EXPECT_EQ(copy->patternOffset(), QPointF(2, 3));
    EXPECT_EQ(copy->extendMode(), 3u);
    EXPECT_EQ(copy->backgroundColor(), pattern->backgroundColor());
    EXPECT_EQ(copy->foregroundColor(), ZWColor::black());
    EXPECT_EQ(copy->templateName(), QStringLiteral("Fibres"));
    EXPECT_EQ(copy->renderTree(), pattern->renderTree());
    EXPECT_TRUE(copy->publishID().isNull());
    EXPECT_EQ(copy->owner(), nullptr);
    // The copy starts dirty and renders its own tile: a different buffer with the same pixels.
    // isEqual ignores the publish ID.
    EXPECT_TRUE(copy->isDirty());
    EXPECT_TRUE(copy->isEqual(*pattern));
    KMPixelBufferRef copiedTile = copy->kmPixelBuffer();
    EXPECT_NE(copiedTile, tile);
    EXPECT_EQ(bufferPixel(copiedTile, 7, 7), bufferPixel(tile, 7, 7));

    // A tree whose metadata names a size wins over the copied size.
    pattern->setRenderTree(treeWithMetadata({{"patternSize", "{50, 60}"}}));
    pattern->setPatternSize(QSizeF(24, 16));
    auto second = std::dynamic_pointer_cast<VivuTorvixPattern>(pattern->copyObject());
    EXPECT_EQ(second->patternSize(), QSizeF(50, 60));
}

TEST(VivuTorvixPattern, EditingATreeNeverChangesPatternsThatShareIt)
{
    auto pattern = makePattern();
    auto copy = std::dynamic_pointer_cast<VivuTorvixPattern>(pattern->copyObject());
    const std::shared_ptr<const GlyvexTree> shared = pattern->renderTree();
    const QByteArray before = shared->dotTorvixXMLData();
    KMPixelBufferRef copiedTile = copy->kmPixelBuffer();
    const uint32_t copiedPixel = bufferPixel(copiedTile, 3, 3);

    // The tree handed out for editing is a separate object from the shared one, so edits cannot
    // reach the copy that shares the original.
    std::shared_ptr<GlyvexTree> edited = pattern->renderTreeForEditing();
    ASSERT_TRUE(edited);
    EXPECT_NE(edited.get(), shared.get());
    edited->rootNode()->parameterNamed(QStringLiteral("Density"))->setFloatValue(1.0f);
    edited->setMetadataValue(QStringLiteral("{24, 16}"), kZWPatternMetadata_Size);
    pattern->setRenderTree(edited);
    pattern->setTemplateName(QString());

    // The shared tree's XML is byte for byte unchanged. The copy keeps that tree, stays clean and
    // keeps its pixel, while the edited pattern is dirty and no longer equal.
    EXPECT_EQ(shared->dotTorvixXMLData(), before);
    EXPECT_EQ(copy->renderTree(), shared);
    EXPECT_FALSE(copy->isDirty());
    EXPECT_EQ(bufferPixel(copy->kmPixelBuffer(), 3, 3), copiedPixel);
    EXPECT_TRUE(pattern->isDirty());
    EXPECT_FALSE(pattern->isEqual(*copy));

    // A pattern without a tree gives an empty tree to edit.
    pattern->setRenderTree(nullptr);
    // With no tree, each call hands out a tree with no nodes instead of null.
    ASSERT_TRUE(pattern->renderTreeForEditing());
    EXPECT_TRUE(pattern->renderTreeForEditing()->allNodes().isEmpty());
}

TEST(VivuTorvixPattern, ArchivesKeepTheSettings)
{
    auto pattern = makePattern();
    pattern->setPatternOffset(QPointF(4, 5));
    pattern->setExtendMode(2);
    pattern->setForegroundColor(ZWColor::colorWithRGBA(0, 0.5, 1, 1));
    pattern->setTemplateName(QStringLiteral("Paper 3"));
    pattern->setPublishID(QStringLiteral("pub"));

    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(pattern, &error);
    ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
    auto decoded = std::dynamic_pointer_cast<VivuTorvixPattern>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(data, &VivuTorvixPattern::staticClassInfo(), &error));
    ASSERT_TRUE(decoded) << error.description.toStdString();
    // The decoded pattern equals the original but holds a new tree object. The publish ID is not
    // restored, and the pattern is dirty until its first render.
    EXPECT_TRUE(decoded->isEqual(*pattern));
    EXPECT_NE(decoded->renderTree(), pattern->renderTree());
    EXPECT_EQ(decoded->patternSize(), QSizeF(24, 16));
    EXPECT_EQ(decoded->extendMode(), 2u);
    EXPECT_TRUE(decoded->publishID().isNull());
    EXPECT_TRUE(decoded->isDirty());
    EXPECT_TRUE(decoded->kmPixelBuffer());

    // What a new pattern writes: both colours only once they are set.
    const QVariantMap written = PlinthMemoryCoder::archive(std::make_shared<VivuTorvixPattern>());
    EXPECT_EQ(written.value("ZW::patternSize").toString(), QStringLiteral("{482, 490}"));
    EXPECT_EQ(written.value("ZW::extendMode").toInt(), 1);
    EXPECT_FALSE(written.contains("ZW::backgroundColor"));
    EXPECT_FALSE(written.contains("ZW::foregroundColor"));
    EXPECT_TRUE(written.contains("ZW::renderTorvix"));
    EXPECT_EQ(written.value("ZW::templateName").toString(), QStringLiteral("Paper 3"));
}

TEST(VivuTorvixPattern, KeyedArchiveRoundTripsEqualTheOriginal)
{
    struct Case {
        const char* name;
        std::function<void(VivuTorvixPattern&)> set;
    };
    const QList<Case> cases = {
        {"new", [](VivuTorvixPattern&) {}},
        {"settings", [](VivuTorvixPattern& p) {
             p.setPatternSize(QSizeF(30.25, 17));
             p.setPatternOffset(QPointF(-3.5, 0.1));
             p.setExtendMode(3);
             p.setTemplateName(QStringLiteral("Stripes"));
         }},
        {"colours", [](VivuTorvixPattern& p) {
             p.setBackgroundColor(ZWColor::colorWithRGBA(0.1, 0.2, 0.3, 0.4));
             p.setForegroundColor(ZWColor::colorWithWhite(0.35, 0.9));
         }},
        {"colours of other spaces", [](VivuTorvixPattern& p) {
             p.setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0.7, 0.1, 0.9, 1));
             p.setForegroundColor(ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1, ZWColor::Space::DeviceRGB));
         }},
        {"no tree, no name", [](VivuTorvixPattern& p) {
             p.setRenderTree(nullptr);
             p.setTemplateName(QString());
         }},
        {"an edited tree", [](VivuTorvixPattern& p) {
             const auto tree = p.renderTreeForEditing();
             tree->setMetadataValue(QStringLiteral("{64, 32}"), QStringLiteral("patternSize"));
             p.setRenderTree(tree);
             p.setTemplateName(QString());
         }},
        {"an empty tree", [](VivuTorvixPattern& p) { p.setRenderTree(GlyvexTree::create()); }},
        {"a template's tree", [](VivuTorvixPattern& p) {
             p.setRenderTree(GlyvexTree::treeFromTemplateResource(QStringLiteral("blend-clipmask-combine-alpha")));
         }},
        // A favourite's tree names its tile size; the user then sets another size and offset.
        {"a size and an offset set after a tree naming others", [](VivuTorvixPattern& p) {
             p.setRenderTree(treeWithMetadata({{"patternSize", "{276, 276}"}, {"patternOffset", "{4, 4}"}}));
             p.setPatternSize(QSizeF(100, 50));
             p.setPatternOffset(QPointF(-2, 7.5));
         }},
        // Points and sizes in the metadata (as archives decode them), which the effect file cannot carry.
        {"metadata of points and sizes", [](VivuTorvixPattern& p) {
             p.setRenderTree(treeWithMetadata({{"patternSize", QSizeF(50, 60)}, {"patternOffset", QPointF(1.5, 2)},
                                               {"extendMode", 3}, {"backgroundRGBA", "1 0 0 1"}}));
         }},
    };
    registerFilterPatternTestTypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pattern = std::make_shared<VivuTorvixPattern>();
        c.set(*pattern);
        ZWError error;
        const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(pattern, &error);
        ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
        auto decoded = std::dynamic_pointer_cast<VivuTorvixPattern>(
            ZWKeyedUnarchiver::unarchiveObjectWithData(data, &VivuTorvixPattern::staticClassInfo(), &error));
        ASSERT_TRUE(decoded) << error.description.toStdString();
        EXPECT_EQ(decoded->patternSize(), pattern->patternSize());
        EXPECT_EQ(decoded->patternOffset(), pattern->patternOffset());
        EXPECT_EQ(decoded->extendMode(), pattern->extendMode());
        EXPECT_EQ(decoded->backgroundColor(), pattern->backgroundColor());
        EXPECT_EQ(decoded->foregroundColor(), pattern->foregroundColor());
        EXPECT_EQ(decoded->templateName(), pattern->templateName());
        // Decoding always builds a new tree, so only its presence can be compared directly;
        // isEqual covers the rest.
        EXPECT_EQ(bool(decoded->renderTree()), bool(pattern->renderTree()));
        EXPECT_TRUE(decoded->isEqual(*pattern));
        EXPECT_TRUE(pattern->isEqual(*decoded));
        // Read again, the archive gives the same pattern.
        const QByteArray again = ZWKeyedArchiver::archivedDataWithRootObject(decoded, &error);
        auto twice = std::dynamic_pointer_cast<VivuTorvixPattern>(
            ZWKeyedUnarchiver::unarchiveObjectWithData(again, &VivuTorvixPattern::staticClassInfo(), &error));
        ASSERT_TRUE(twice) << error.description.toStdString();
        EXPECT_TRUE(twice->isEqual(*pattern));
    }

    // Trees of such metadata still tell a different value, a missing key and different nodes apart.
    const auto withTree = [](const std::shared_ptr<GlyvexTree>& tree) {
        auto pattern = std::make_shared<VivuTorvixPattern>();
        pattern->setRenderTree(tree);
        // The offset is cleared after the tree is set, so both patterns have the same own offset
        // and any difference must come from the tree.
        pattern->setPatternOffset(QPointF());
        return pattern;
    };
    const auto base = withTree(treeWithMetadata({{"patternOffset", QPointF(1.5, 2)}, {"mark", QSizeF(1, 2)}}));
    EXPECT_TRUE(base->isEqual(*withTree(treeWithMetadata({{"patternOffset", QPointF(1.5, 2)}, {"mark", QSizeF(1, 2)}}))));
    // A different metadata value, a missing key and different nodes each make the patterns
    // unequal.
    EXPECT_FALSE(base->isEqual(*withTree(treeWithMetadata({{"patternOffset", QPointF(1.5, 2)}, {"mark", QSizeF(1, 3)}}))));
    EXPECT_FALSE(base->isEqual(*withTree(treeWithMetadata({{"patternOffset", QPointF(1.5, 2)}}))));
    auto otherNodes = GlyvexTree::treeFromTemplateResource(QStringLiteral("blur_slider1"));
    otherNodes->setMetadataValue(QPointF(1.5, 2), QStringLiteral("patternOffset"));
    otherNodes->setMetadataValue(QSizeF(1, 2), QStringLiteral("mark"));
    EXPECT_FALSE(base->isEqual(*withTree(otherNodes)));
    // Patterns of trees that name different tile sizes differ by their own sizes, not by what seeded them.
    const auto sized = withTree(treeWithMetadata({{"patternSize", "{276, 276}"}}));
    auto resized = withTree(treeWithMetadata({{"patternSize", "{10, 10}"}}));
    EXPECT_FALSE(sized->isEqual(*resized));
    // After this, the two differ only in the size their trees' metadata names, and isEqual does
    // not weigh that.
    resized->setPatternSize(QSizeF(276, 276));
    EXPECT_TRUE(sized->isEqual(*resized));
}

TEST(VivuTorvixPattern, DecodingStartsFromABarePattern)
{
    registerFilterPatternTestTypes();
    auto pattern = std::dynamic_pointer_cast<VivuTorvixPattern>(PlinthMemoryCoder::unarchive(
        PlinthMemoryCoder::object(QStringLiteral("VivuTorvixPattern"), {{"ZW::patternSize", "{30, 40}"}})));
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->patternSize(), QSizeF(30, 40));
    // A bare archive with only a size gives extend mode 0, no tree and no template name, unlike a
    // new pattern.
    EXPECT_EQ(pattern->extendMode(), 0u); // none
    EXPECT_EQ(pattern->renderTree(), nullptr);
    EXPECT_TRUE(pattern->templateName().isNull());
    EXPECT_TRUE(pattern->isDirty());
    // The colours are stored explicitly: a second archive writes them.
    EXPECT_EQ(pattern->backgroundColor(), ZWColor::white());
    EXPECT_EQ(pattern->foregroundColor(), ZWColor::black());
    // A new pattern omits its default colours from an archive. This decoded one holds white and
    // black as set values, so it writes both keys.
    const QVariantMap written = PlinthMemoryCoder::archive(pattern);
    EXPECT_TRUE(written.contains("ZW::backgroundColor"));
    EXPECT_TRUE(written.contains("ZW::foregroundColor"));

    // A decoded tree whose metadata names a size wins over the stored size.
    QVariantMap withTree = PlinthMemoryCoder::archive(std::make_shared<VivuTorvixPattern>());
    auto tree = treeWithMetadata({{"patternSize", "{276, 276}"}});
    withTree.insert("ZW::renderTorvix", PlinthMemoryCoder::archive(tree));
    pattern = std::dynamic_pointer_cast<VivuTorvixPattern>(PlinthMemoryCoder::unarchive(withTree));
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->patternSize(), QSizeF(276, 276));

    // A colour of the wrong kind is dropped with the coder's line and reads as the default.
    ZWLogCapture log;
    // A string where a colour belongs is dropped. The coder logs the key, and the background stays
    // white.
    pattern = std::dynamic_pointer_cast<VivuTorvixPattern>(PlinthMemoryCoder::unarchive(
        PlinthMemoryCoder::object(QStringLiteral("VivuTorvixPattern"), {{"ZW::backgroundColor", "red"}})));
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->backgroundColor(), ZWColor::white());
    EXPECT_TRUE(log.contains(QStringLiteral("ZW::backgroundColor")));
}

TEST(VivuPatternNode, AnswersTheSameCheckerboardForEveryTile)
{
    registerFilterPatternTestTypes();
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(9000, 600));
    auto node = ZWStreamNode::create<VivuPatternNode>(QStringLiteral("checker"));
    // The node has no inputs. Its region of definition is empty until it joins a patch and then
    // equals the patch's canvas, 9000 by 600.
    EXPECT_TRUE(node->inputs().isEmpty());
    EXPECT_EQ(node->outputs().first()->name(), QStringLiteral("pattern image"));
    EXPECT_EQ(node->regionOfDefinition(), QRectF());
    patch->addNode(node);
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 9000, 600));

    KMPixelBufferRef checker = node->kmPixelBuffer();
    ASSERT_TRUE(checker);
    // The checkerboard is 512 pixels wide whatever the canvas size, and kmTexture is the texture
    // of that same buffer.
    EXPECT_EQ(KMPixelBufferGetWidth(checker), 512u);
    EXPECT_EQ(node->kmTexture(), KMPixelBufferGetTexture(checker));
    // Grey squares of 16 pixels: 0.5 and 0.45.
    EXPECT_EQ(bufferPixel(checker, 0, 0), 0xff808080u);
    EXPECT_EQ(bufferPixel(checker, 16, 0), 0xff737373u);
    EXPECT_EQ(bufferPixel(checker, 16, 16), 0xff808080u);

    // Both tile requests, one at the origin and one far from it, answer the very same buffer.
    for (const QRectF& region : {QRectF(0, 0, 256, 256), QRectF(4096, 256, 256, 256)}) {
        QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, region}};
        const auto tile =
            ZWObjectFromVariant<ZWKMPixelBuffer>(TBNArrayListFirstObject(patch->evaluateNode(node, 0, context)));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->kmPixelBuffer(), checker);
    }

    // A copy shares the checkerboard buffer instead of rendering its own.
    auto copy = std::dynamic_pointer_cast<VivuPatternNode>(node->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->kmPixelBuffer(), checker);
}

TEST(VivuTorvixPattern, AStyledShapeCopiesAndArchivesItsPattern)
{
    registerFilterPatternTestTypes();
    auto shape = std::make_shared<ZWStyledShape>();
    shape->setFillStyle(ZWStyledShape::FillPattern);
    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setForegroundColor(ZWColor::colorWithRGBA(0.1, 0.2, 0.3, 1));
    pattern->setPatternOffset(QPointF(7, 8));
    shape->setFillPattern(pattern);
    // The shape's style attributes report the template name of a new pattern, "Paper 3".
    EXPECT_EQ(shape->styleAttributesPlist().value(QStringLiteral("fillPatternTemplateName")).toString(),
              QStringLiteral("Paper 3"));

    auto copy = std::dynamic_pointer_cast<ZWStyledShape>(shape->copyObject());
    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(shape, &error);
    auto decoded = std::dynamic_pointer_cast<ZWStyledShape>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(data, &ZWStyledShape::staticClassInfo(), &error));
    for (const auto& other : {copy, decoded}) {
        ASSERT_TRUE(other) << error.description.toStdString();
        // A copied or decoded shape holds its own pattern object, yet it equals the original,
        // keeps the offset and can render a tile.
        EXPECT_NE(other->fillPattern(), shape->fillPattern());
        EXPECT_TRUE(other->isEqual(*shape));
        VivuFillPattern* otherPattern = VivuFillPatternOf(other->fillPattern());
        ASSERT_TRUE(otherPattern);
        EXPECT_EQ(otherPattern->patternOffset(), QPointF(7, 8));
        EXPECT_TRUE(otherPattern->kmPixelBuffer());
    }
}
