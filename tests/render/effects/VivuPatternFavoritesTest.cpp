/*
 * Tests for pattern favourites. They check three things: how pasted shapes get their fill patterns
 * back from a template name, how a favourite is built from a pattern template, and that the shared
 * default and favourite trees stay unchanged when patterns made from them are read or edited. The
 * helpers in the anonymous namespace build the inputs the way
 * `resolveFillPatternReferencesInDecodedShapes` reads them: shapes that fill with a pattern,
 * patterns carrying only a template name, and one style dictionary per pasted shape that records
 * the template name under a fixed key.
 */
#include "FilterPatternTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "GlyvexTree.h"
#include "ZWStyledShape.h"
#include "ZWTorvixFilterPlugin.h"

#include <gtest/gtest.h>

namespace {

// The fill style is set to pattern before the pattern itself. A null pattern gives a
// pattern-filled shape with nothing to draw, like a pasted shape that still has to be resolved.
ZWStyledShapePtr shapeWithPattern(const std::shared_ptr<VivuTorvixPattern>& pattern)
{
    auto shape = std::make_shared<ZWStyledShape>();
    shape->setFillStyle(ZWStyledShape::FillPattern);
    shape->setFillPattern(pattern);
    return shape;
}

std::shared_ptr<VivuTorvixPattern> patternNamed(const QString& name)
{
    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setTemplateName(name);
    return pattern;
}

// One-entry map under the `fillPatternTemplateName` key. The mapping list holds one of these per
// pasted shape, matched by index.
QVariantMap styleNaming(const QString& name)
{
    return {{QStringLiteral("fillPatternTemplateName"), name}};
}

} // namespace

TEST(VivuPatternFavorites, PastedShapesFindTheirPatternsByTemplateName)
{
    registerFilterPatternTestTypes();
    TestPatternFavorites favorites;
    // The favourite records its size of 276 by 276 in its tree, which is where the resolved
    // pattern's size is later read from.
    auto grain = VivuPatternFavorites::favoriteFromPatternTemplate(QStringLiteral("Plain noise template pattern"),
                                                                   QStringLiteral("Grain"), QSizeF(276, 276));
    ASSERT_TRUE(grain);
    // The decoy has the same display name but an empty tree, and it comes second. The tree check
    // on `fromFavorite` shows that the first favourite with a name wins.
    auto decoy = std::make_shared<ZWTorvixFilterPlugin>(QStringLiteral("Grain"), GlyvexTree::create());
    favorites.favorites = {grain, decoy};

    // Of the three active shapes, the second and third both name "Paper 3". Only the second has a
    // red foreground, so the colour check shows that the first match in list order is copied.
    auto inUse = patternNamed(QStringLiteral("Paper 3"));
    inUse->setForegroundColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    const QList<ZWStyledShapePtr> active = {shapeWithPattern(patternNamed(QStringLiteral("Other"))),
                                            shapeWithPattern(inUse),
                                            shapeWithPattern(patternNamed(QStringLiteral("Paper 3")))};

    auto keeps = patternNamed(QStringLiteral("Kept"));
    // Five pasted shapes but four dictionaries. Index 0 names an active pattern and index 1 a
    // favourite. Index 2 names nothing known even though it holds a pattern. Index 3 gets an empty
    // map, and index 4 gets no dictionary at all.
    const QList<ZWStyledShapePtr> pasted = {shapeWithPattern(nullptr), shapeWithPattern(nullptr),
                                            shapeWithPattern(patternNamed(QStringLiteral("Gone"))),
                                            shapeWithPattern(keeps), shapeWithPattern(keeps)};
    const QVariantList mapping = {styleNaming(QStringLiteral("Paper 3")), styleNaming(QStringLiteral("Grain")),
                                  styleNaming(QStringLiteral("Missing")), QVariantMap()};
    favorites.resolveFillPatternReferencesInDecodedShapes(pasted, active, mapping);

    // A copy of the first pattern in use of that name.
    auto fromActive = std::dynamic_pointer_cast<VivuTorvixPattern>(pasted[0]->fillPattern());
    ASSERT_TRUE(fromActive);
    // Pointer inequality shows that the pasted shape gets its own copy, not the in-use pattern
    // object shared with the active shape.
    EXPECT_NE(fromActive, inUse);
    EXPECT_EQ(fromActive->foregroundColor(), inUse->foregroundColor());
    EXPECT_EQ(fromActive->templateName(), QStringLiteral("Paper 3"));

    // A new pattern with the first favourite's tree and name, its size from the tree.
    auto fromFavorite = std::dynamic_pointer_cast<VivuTorvixPattern>(pasted[1]->fillPattern());
    ASSERT_TRUE(fromFavorite);
    EXPECT_EQ(fromFavorite->renderTree(), grain->torvixTree());
    EXPECT_EQ(fromFavorite->templateName(), QStringLiteral("Grain"));
    EXPECT_EQ(fromFavorite->patternSize(), QSizeF(276, 276));
    // The favourite supplies only tree, name and size; the background is white.
    EXPECT_EQ(fromFavorite->backgroundColor(), ZWColor::white());

    // No pattern of that name anywhere: none. No name recorded, or no dictionary: unchanged.
    EXPECT_EQ(pasted[2]->fillPattern(), nullptr);
    EXPECT_EQ(pasted[3]->fillPattern(), keeps);
    EXPECT_EQ(pasted[4]->fillPattern(), keeps);
}

TEST(VivuPatternFavorites, AFavouriteFromATemplateRecordsItsSize)
{
    registerFilterPatternTestTypes();
    auto favorite = VivuPatternFavorites::favoriteFromPatternTemplate(QStringLiteral("Paper 3 pattern"),
                                                                      QStringLiteral("Paper 3"), QSizeF(276, 276));
    ASSERT_TRUE(favorite);
    EXPECT_EQ(favorite->displayName(), QStringLiteral("Paper 3"));
    // The size is stored in the tree's published metadata as a string of the form "{276, 276}".
    EXPECT_EQ(favorite->torvixTree()->publishedMetadata().value(kZWPatternMetadata_Size).toString(),
              QStringLiteral("{276, 276}"));
    // The class's own default tree is not touched.
    EXPECT_FALSE(VivuTorvixPattern::defaultRenderTree()->publishedMetadata().contains(kZWPatternMetadata_Size));

    ZWError error;
    // An unknown template returns null and fills in the error's description rather than leaving it
    // empty.
    EXPECT_EQ(VivuPatternFavorites::favoriteFromPatternTemplate(QStringLiteral("No such pattern"), QStringLiteral("x"),
                                                                QSizeF(10, 10), &error),
              nullptr);
    EXPECT_FALSE(error.description.isEmpty());
}

// The default design and the favourites' trees are shared by every pattern made from them: reading a
// pattern (rendering its tile, copying, comparing, archiving, pasting a shape that names a favourite)
// and editing a pattern's own copy of the tree leave the shared trees as they were.
TEST(VivuPatternFavorites, ReadingPatternsLeavesTheSharedDesignsAsTheyWere)
{
    registerFilterPatternTestTypes();
    // The shared design's XML and node count are captured first, so the end of the test can
    // compare against them.
    const std::shared_ptr<const GlyvexTree> design = VivuTorvixPattern::defaultRenderTree();
    ASSERT_TRUE(design);
    const QByteArray designText = design->dotTorvixXMLData();
    const qsizetype designNodes = design->allNodes().size();
    ASSERT_GT(designNodes, 0);
    TestPatternFavorites favorites;
    favorites.favorites = {VivuPatternFavorites::favoriteFromPatternTemplate(
        QStringLiteral("Paper 3 pattern"), QStringLiteral("Paper"), QSizeF(32, 32))};
    ASSERT_TRUE(favorites.favorites[0]);
    const QByteArray favoriteText = favorites.favorites[0]->torvixTree()->dotTorvixXMLData();

    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setPatternSize(QSizeF(16, 16));
    // A fresh pattern renders the shared default tree itself, which is pointer-equal, rather than
    // a copy of it.
    EXPECT_EQ(pattern->renderTree(), design);
    // The pixel buffer is discarded; the call is here only so that rendering a tile is among the
    // reads checked below.
    pattern->kmPixelBuffer();
    auto copy = std::dynamic_pointer_cast<VivuTorvixPattern>(pattern->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*pattern));
    EXPECT_FALSE(PlinthMemoryCoder::archive(pattern).isEmpty());

    const QList<ZWStyledShapePtr> pasted = {shapeWithPattern(nullptr)};
    favorites.resolveFillPatternReferencesInDecodedShapes(pasted, {}, {styleNaming(QStringLiteral("Paper"))});
    auto fromFavorite = std::dynamic_pointer_cast<VivuTorvixPattern>(pasted[0]->fillPattern());
    ASSERT_TRUE(fromFavorite);
    fromFavorite->setPatternSize(QSizeF(16, 16));
    fromFavorite->kmPixelBuffer();
    for (VivuTorvixPattern* edited : {copy.get(), fromFavorite.get()}) {
        // The tree from `renderTreeForEditing` is emptied node by node. The checks below show it
        // was never one of the shared trees.
        const std::shared_ptr<GlyvexTree> own = edited->renderTreeForEditing();
        for (const auto& node : own->allNodes())
            own->removeNode(node);
        edited->setRenderTree(own);
    }

    // Each shared tree is compared by node count, by XML and by identity. A freshly made pattern
    // must still render the original design.
    EXPECT_EQ(design->allNodes().size(), designNodes);
    EXPECT_EQ(design->dotTorvixXMLData(), designText);
    EXPECT_EQ(VivuTorvixPattern::defaultRenderTree(), design);
    EXPECT_EQ(favorites.favorites[0]->torvixTree()->dotTorvixXMLData(), favoriteText);
    EXPECT_EQ(std::make_shared<VivuTorvixPattern>()->renderTree()->dotTorvixXMLData(), designText);
}
