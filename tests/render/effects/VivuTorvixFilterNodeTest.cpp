/*
 * Tests for VivuTorvixFilterNode, run through CountingFilterNode, whose renderMarks counts how
 * often the node is marked to render again. Slider values live in the node's ZWX render context
 * under standard slider parameter names, and are reached by index or by "sliderN" keys. Labels are
 * a separate list of eight entries. The scissor and the description built from the attached Glyvex
 * tree are checked, along with how archives, copies and hand-built archives restore all of these.
 * Each test makes its own node, and ZWLogCapture collects log lines so a test can check whether a
 * message was written.
 */
#include "FilterPatternTestSupport.h"
#include "GlyvexTextureSourceNode.h"
#include "GlyvexTree.h"
#include "PlinthMemoryCoder.h"
#include "PlinthTestSupport.h"
#include "ZWCoder.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWXRenderContext.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<CountingFilterNode> makeFilter()
{
    // Registration comes before create, so the CountingFilterNode type is known when the node is
    // built.
    registerFilterPatternTestTypes();
    return ZWStreamNode::create<CountingFilterNode>(QStringLiteral("torvix filter: photo"));
}

QString slider(int number)
{
    // Slider numbers are 1-based and parameter indices 0-based: slider(8) names the parameter that
    // doubleValueForSliderAtIndex(7) reads and writes.
    return ZWXStandardParamName(kZWXStandardParamKind_Slider, number - 1);
}

// A tree of two nodes whose root is a texture source of the given image index.
std::shared_ptr<GlyvexTree> sourceOnlyTree(qint64 index)
{
    auto tree = GlyvexTree::create();
    auto source = GlyvexNode::createWithName<GlyvexTextureSourceNode>(QStringLiteral("source"), tree);
    source->setIndexOfSourceImage(index);
    tree->addNode(source);
    // With this unconnected node the tree holds two nodes, yet the description test still expects
    // "No effect applied". What is reported therefore follows what the root connects to, not the
    // node count.
    tree->addNode(GlyvexNode::createWithName<GlyvexTextureSourceNode>(QStringLiteral("unused"), tree));
    // Wiring the root input to the source output makes the source the node the tree renders.
    tree->rootInput()->connectToOutput(source->outputs().first());
    return tree;
}

} // namespace

TEST(VivuTorvixFilterNode, ANewNodeHasTheDefaultSlidersEmptyLabelsAndNoTree)
{
    auto node = makeFilter();
    EXPECT_EQ(node->renderTree(), nullptr);
    EXPECT_EQ(node->treeInfoString(), QStringLiteral("(Empty effect, nothing is rendered)"));
    ASSERT_EQ(node->inputs().size(), 1);
    EXPECT_EQ(node->inputs().first()->name(), QStringLiteral("input image"));
    EXPECT_EQ(node->outputs().first()->name(), QStringLiteral("filtered image"));

    // Sliders 1 to 3 start at 0.5, 0.25 and 0.1, and the other five start at 0.
    const QList<double> expected = {0.5, 0.25, 0.1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(i), expected[i]) << i;
    // Slider 4 reads 0 without a stored parameter, so an unset slider answers 0 from absence
    // rather than from a stored zero.
    EXPECT_FALSE(node->zwxRenderContext()->hasDoubleValueForParameterNamed(slider(4)));

    // The label list always has eight entries, and each holds the ZW null value until a label is
    // set.
    ASSERT_EQ(node->customSliderNames().size(), 8);
    for (const QVariant& label : node->customSliderNames())
        EXPECT_TRUE(ZWIsNullValue(label));
    EXPECT_FALSE(node->isScissorEnabled());
    EXPECT_TRUE(node->supportsCanvas2DRendering());
}

TEST(VivuTorvixFilterNode, SliderValuesMarkTheNodeOnlyWhenTheyChange)
{
    auto node = makeFilter();
    ZWLogCapture log;

    // A write equal to the current value does not mark. Index 0 already holds 0.5, and index 5 is
    // unset, so it reads 0.
    node->setDoubleValueForSliderAtIndex(0.5, 0); // the stored value
    node->setDoubleValueForSliderAtIndex(0, 5);   // an unset slider reads 0
    EXPECT_EQ(node->renderMarks, 0);

    node->setDoubleValueForSliderAtIndex(0.75, 7);
    // A real change marks once and lands in the context under the 1-based name slider(8).
    EXPECT_EQ(node->renderMarks, 1);
    EXPECT_DOUBLE_EQ(node->zwxRenderContext()->doubleValueForParameterNamed(slider(8)), 0.75);

    // NaN compares unequal to every value, itself included, so both writes count as changes and
    // renderMarks goes from 1 to 3.
    node->setDoubleValueForSliderAtIndex(std::nan(""), 1);
    node->setDoubleValueForSliderAtIndex(std::nan(""), 1); // not-a-number is never the stored value
    EXPECT_EQ(node->renderMarks, 3);

    // Indices -1 and 8 fall just outside 0..7. The write is dropped without a mark, the read
    // answers 0, and each one logs "index out of bounds (n)".
    for (qint64 index : {qint64(-1), qint64(8)}) {
        log.clear();
        node->setDoubleValueForSliderAtIndex(1.0, index);
        EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(index), 0.0);
        const QString line = QStringLiteral("index out of bounds (%1)").arg(index);
        EXPECT_EQ(log.count(line), 2) << index; // the write and the read
    }
    EXPECT_EQ(node->renderMarks, 3);
}

TEST(VivuTorvixFilterNode, SliderKeysReadAndWriteTheSliders)
{
    auto node = makeFilter();

    // "slider3" is parsed to index 2, the number less one, and the change marks the node.
    EXPECT_TRUE(node->setValueForKey(0.7, QStringLiteral("slider3")));
    EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(2), 0.7);
    EXPECT_EQ(node->renderMarks, 1);
    EXPECT_DOUBLE_EQ(node->valueForKey(QStringLiteral("slider3")).toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(node->valueForKey(QStringLiteral("slider1")).toDouble(), 0.5);

    // The same value again does not mark; the digits may be followed by anything.
    EXPECT_TRUE(node->setValueForKey(0.7, QStringLiteral("slider3.value")));
    EXPECT_EQ(node->renderMarks, 1);

    // Slider numbers out of range are ignored without an error.
    ZWLogCapture log;
    // slider0 and slider9 fall outside 1..8, and sliderX has no number. Writing any of them
    // succeeds with an empty error and no log line, and nothing changes.
    for (const QString& key : {QStringLiteral("slider0"), QStringLiteral("slider9"), QStringLiteral("sliderX")}) {
        ZWError error;
        EXPECT_TRUE(node->setValueForKey(0.9, key, &error)) << key.toStdString();
        EXPECT_TRUE(error.description.isEmpty());
    }
    EXPECT_EQ(node->renderMarks, 1);
    EXPECT_TRUE(log.lines().isEmpty());

    // Reading an unknown key answers an error, never a value or an exception.
    for (const QString& key : {QStringLiteral("slider9"), QStringLiteral("slider"), QStringLiteral("blur")}) {
        log.clear();
        ZWError error;
        EXPECT_FALSE(node->valueForKey(key, &error).isValid()) << key.toStdString();
        EXPECT_FALSE(error.description.isEmpty());
        EXPECT_TRUE(log.contains(key));
    }
    ZWError error;
    // A key that is not a slider key at all fails on write too, unlike the out-of-range slider
    // keys above.
    EXPECT_FALSE(node->setValueForKey(1.0, QStringLiteral("blur"), &error));
    EXPECT_FALSE(error.description.isEmpty());
}

TEST(VivuTorvixFilterNode, LabelsAreStringsOrNone)
{
    auto node = makeFilter();
    ZWLogCapture log;

    node->setCustomNameForSliderAtIndex(QStringLiteral("Radius"), 2);
    EXPECT_EQ(node->customNameForSliderAtIndex(2), QStringLiteral("Radius"));
    // A null QString clears the label. It is stored as the ZW null value and read back as a null
    // string.
    node->setCustomNameForSliderAtIndex(QString(), 2);
    EXPECT_TRUE(ZWIsNullValue(node->customSliderNames().at(2)));
    EXPECT_TRUE(node->customNameForSliderAtIndex(2).isNull());

    // Writes at 8 and -1 are dropped, and the list keeps exactly eight entries.
    node->setCustomNameForSliderAtIndex(QStringLiteral("Lost"), 8);
    node->setCustomNameForSliderAtIndex(QStringLiteral("Lost"), -1);
    EXPECT_EQ(node->customSliderNames().size(), 8);
    EXPECT_TRUE(log.lines().isEmpty()); // labels out of range are ignored silently
    EXPECT_EQ(node->renderMarks, 0);    // labels do not change the picture

    // Unlike the label write, an out-of-range label read logs the index, and it answers a null
    // string.
    EXPECT_TRUE(node->customNameForSliderAtIndex(8).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("index out of bounds (8)")));
}

TEST(VivuTorvixFilterNode, KeyframeablePropertiesAreTheEightSliders)
{
    auto node = makeFilter();
    // These are the same 1-based names that setValueForKey accepts.
    EXPECT_EQ(node->keyframeableProperties(),
              QStringList({"slider1", "slider2", "slider3", "slider4", "slider5", "slider6", "slider7", "slider8"}));
}

TEST(VivuTorvixFilterNode, TheDescriptionTellsWhatTheTreeRenders)
{
    struct Case {
        std::shared_ptr<GlyvexTree> tree;
        QString description;
    };
    // makeColorizeTree gives a tree of two nodes whose root is named "colorize". The unnamed
    // variant clears that name so the description falls back to counting nodes.
    auto namedRoot = makeColorizeTree(0, 1, 0);
    auto unnamedRoot = makeColorizeTree(0, 1, 0);
    unnamedRoot->rootNode()->setName(QString());
    // A null tree and an empty tree read alike. For a source-only tree, index 1 is "primary source
    // image" and index 3 is "Image 2", so the image number shown is the index less one.
    const QList<Case> cases = {
        {nullptr, QStringLiteral("(Empty effect, nothing is rendered)")},
        {GlyvexTree::create(), QStringLiteral("(Empty effect, nothing is rendered)")},
        {sourceOnlyTree(1), QStringLiteral("No effect applied (just renders primary source image)")},
        {sourceOnlyTree(3), QStringLiteral("No effect applied (just renders Image 2)")},
        {namedRoot, QStringLiteral("Effect renders with node 'colorize'")},
        {unnamedRoot, QStringLiteral("Effect contains 2 nodes")},
        {makeTreeWithNodeCount(5), QStringLiteral("Effect contains 5 nodes")},
    };
    auto node = makeFilter();
    for (const Case& c : cases) {
        // One node serves every case, so setRenderTree rebuilds the description each time the tree
        // is replaced.
        node->setRenderTree(c.tree);
        EXPECT_EQ(node->treeInfoString(), c.description);
    }
}

TEST(VivuTorvixFilterNode, TheScissorMarksTheNodeOnlyOnChange)
{
    auto node = makeFilter();
    // The scissor starts disabled with an empty rectangle, so setting those values again marks
    // nothing.
    node->setScissorEnabled(false);
    node->setScissorRect(QRectF());
    EXPECT_EQ(node->renderMarks, 0);
    // Enabling marks once and the new rectangle marks once. Setting the identical rectangle again
    // adds nothing, which gives a total of 2.
    node->setScissorEnabled(true);
    node->setScissorRect(QRectF(0, 0, 10, 10));
    node->setScissorRect(QRectF(0, 0, 10, 10));
    EXPECT_EQ(node->renderMarks, 2);
    EXPECT_TRUE(node->isScissorEnabled());
    EXPECT_EQ(node->scissorRect(), QRectF(0, 0, 10, 10));
}

TEST(VivuTorvixFilterNode, ArchivesAndCopiesKeepSlidersLabelsAndScissor)
{
    auto node = makeFilter();
    node->setRenderTree(makeColorizeTree(0, 1, 0));
    node->setDoubleValueForSliderAtIndex(0.9, 4);
    node->setCustomNameForSliderAtIndex(QStringLiteral("Glow"), 4);
    // This colour parameter is set straight in the render context rather than through a slider. It
    // checks that the whole context is carried over, not only the sliders.
    node->zwxRenderContext()->setRGBAValue({1, 0, 0, 1}, ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
    node->setScissorEnabled(true);
    node->setScissorRect(QRectF(1, 2, 30, 40));

    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(node, &error);
    ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
    auto decoded = std::dynamic_pointer_cast<VivuTorvixFilterNode>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(data, &VivuTorvixFilterNode::staticClassInfo(), &error));
    auto copy = std::dynamic_pointer_cast<VivuTorvixFilterNode>(node->copyObject());

    for (const auto& other : {decoded, copy}) {
        ASSERT_TRUE(other);
        EXPECT_DOUBLE_EQ(other->doubleValueForSliderAtIndex(0), 0.5);
        EXPECT_DOUBLE_EQ(other->doubleValueForSliderAtIndex(4), 0.9);
        EXPECT_EQ(other->customNameForSliderAtIndex(4), QStringLiteral("Glow"));
        EXPECT_TRUE(ZWIsNullValue(other->customSliderNames().at(0)));
        EXPECT_EQ(other->zwxRenderContext()->rgbaValueForParameterNamed(ZWXStandardParamName(kZWXStandardParamKind_Color, 0)),
                  (ZWXRenderContext::RGBA{1, 0, 0, 1}));
        // Each result gets its own context object instead of sharing the original's.
        EXPECT_NE(other->zwxRenderContext(), node->zwxRenderContext());
        EXPECT_TRUE(other->isScissorEnabled());
        EXPECT_EQ(other->scissorRect(), QRectF(1, 2, 30, 40));
        ASSERT_TRUE(other->renderTree());
        // The tree is duplicated as well, so editing one node's tree cannot reach the other.
        EXPECT_NE(other->renderTree(), node->renderTree());
    }
    EXPECT_EQ(copy->treeInfoString(), node->treeInfoString());
    // A copy carries the description string, but a decoded node leaves it empty until
    // setRenderTree runs again.
    EXPECT_TRUE(decoded->treeInfoString().isEmpty()); // rebuilt only when a tree is next set

    // The copy's labels are its own.
    copy->setCustomNameForSliderAtIndex(QStringLiteral("Other"), 4);
    EXPECT_EQ(node->customNameForSliderAtIndex(4), QStringLiteral("Glow"));
}

TEST(VivuTorvixFilterNode, DecodingOldOrDamagedArchives)
{
    registerFilterPatternTestTypes();
    struct Case {
        QVariantMap keys;
        bool scissorEnabled;
        QRectF scissorRect;
        QVariantList labels;
    };
    const QVariant none = ZWNullValue();
    // PlinthMemoryCoder::object builds an archive straight from a key map, so a case can store
    // keys, or combinations of keys, that a node would not write itself.
    const QList<Case> cases = {
        // Nothing stored: the defaults.
        {{}, false, QRectF(), {none, none, none, none, none, none, none, none}},
        // A flag without a rectangle is not read.
        {{{"Vivu::scissorEnabled", true}}, false, QRectF(), {none, none, none, none, none, none, none, none}},
        {{{"Vivu::scissorEnabled", true}, {"Vivu::scissorRect", "{{1, 2}, {3, 4}}"}}, true, QRectF(1, 2, 3, 4),
         {none, none, none, none, none, none, none, none}},
        // Labels come back as exactly eight strings or none.
        {{{"Vivu::customSliderNames", QVariantList{"A", 5, none, "D", "E", "F", "G", "H", "I", "J"}}},
         false,
         QRectF(),
         {"A", none, none, "D", "E", "F", "G", "H"}},
        {{{"Vivu::customSliderNames", QVariantList{"A"}}}, false, QRectF(), {"A", none, none, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        auto node = std::dynamic_pointer_cast<VivuTorvixFilterNode>(
            PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("VivuTorvixFilterNode"), c.keys)));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->isScissorEnabled(), c.scissorEnabled);
        EXPECT_EQ(node->scissorRect(), c.scissorRect);
        ASSERT_EQ(node->customSliderNames().size(), 8);
        for (int i = 0; i < 8; ++i) {
            if (ZWIsNullValue(c.labels.at(i)))
                EXPECT_TRUE(node->customNameForSliderAtIndex(i).isNull()) << i;
            else
                EXPECT_EQ(node->customNameForSliderAtIndex(i), c.labels.at(i).toString()) << i;
        }
        // No parameters are stored in any case, so slider 2 keeps its default of 0.25.
        EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(1), 0.25); // the default context
    }

    // Stored parameters are taken over the default context.
    auto node = std::dynamic_pointer_cast<VivuTorvixFilterNode>(PlinthMemoryCoder::unarchive(
        PlinthMemoryCoder::object(QStringLiteral("VivuTorvixFilterNode"),
                                  {{"Vivu::renderCtxParamsPlist", QVariantMap{{slider(2), 0.8}, {slider(6), 0.3}}}})));
    ASSERT_TRUE(node);
    // Stored parameters are merged onto the defaults. Slider 1 keeps 0.5 although it was not
    // stored, while sliders 2 and 6 take 0.8 and 0.3.
    EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(0), 0.5);
    EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(1), 0.8);
    EXPECT_DOUBLE_EQ(node->doubleValueForSliderAtIndex(5), 0.3);
}

TEST(VivuTorvixFilterNode, CanvasCodeMatchesTheGoldenFileAndParsesAsAFunctionBody)
{
    auto node = makeFilter();
    // With an empty image variable name, the code draws from this.layerImage.
    const QString code = node->writeCanvasJavaScriptCodeWithImageVarName(QString(), QStringLiteral("asset"));
    EXPECT_TRUE(code.contains(QStringLiteral("this.layerImage")));
    // The message is empty when the code matches the golden file, and otherwise it describes the
    // difference.
    const QString message = PlinthCompareGolden(QStringLiteral("effects/filter_canvas_code.js"), code.toUtf8());
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();

    const QString named = node->writeCanvasJavaScriptCodeWithImageVarName(QStringLiteral("images.photo"), QString());
    // Given a variable name, the code starts by taking the image only once it has loaded, and null
    // otherwise.
    EXPECT_TRUE(named.startsWith(
        QStringLiteral("  var img = (images.photo && images.photo.hasLoaded) ? images.photo : null;\n")));

    // The code must parse as the body of a function, not only match the text.
    const QString complaint = PlinthCheckJavaScriptFunctionBody(code);
    EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
}
