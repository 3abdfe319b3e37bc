/*
 * Tests ZWStreamPatch, which owns a graph of stream nodes joined input to output and evaluates a
 * requested output by pulling its inputs first. ConstNode, SumNode and LazyNode are small nodes
 * that append to the global gTrace as they run, so each test checks call order as well as results.
 * Graph wires one and two into sum, then sum and a published backgroundImage input into top, and
 * publishes top's output as compositedLayers; contextWithBackground supplies the background value.
 * Further tests cover cycles, the canvas render path, inner contexts, deep copies, array-list
 * helpers, render-context parameters and shared script containers.
 */
#include "TBNArrayListDictionary.h"
#include "ZWJSContainer.h"
#include "ZWBrevaneRegisterTypes.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWScriptableBaseNode.h"
#include "ZWStreamPatch.h"
#include "ZWXRenderContext.h"

#include <QRectF>
#include <gtest/gtest.h>

namespace {

// Records node activity in call order, shared by all nodes; each test clears it before the step it
// checks.
QStringList gTrace;

// Answers a fixed number on its one output.
class ConstNode : public ZWStreamNode {
    ZW_OBJECT(ConstNode, ZWStreamNode)
public:
    // The single output is named value, and every evaluation answers m_value.
    explicit ConstNode(const QString& name = QString(), double value = 0) : ZWStreamNode(name), m_value(value)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("value"))});
    }
    // Counts setInitialState calls so the deep-copy test can see that each copy was initialised
    // once.
    void setInitialState() override { ++initialStates; }
    TBNArrayListRef evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>&, QVariantMap&) override
    {
        gTrace.append(name());
        return TBNArrayListCreateWithObject(m_value);
    }
    // Copies the base state through ZWStreamNode::copyObject, then the value, which only this
    // class holds.
    ZWObjectPtr copyObject() const override
    {
        auto copy = std::static_pointer_cast<ConstNode>(ZWStreamNode::copyObject());
        copy->m_value = m_value;
        return copy;
    }
    double m_value;
    int initialStates = 0;
};
ZW_DEFINE_CLASS(ConstNode, ZWStreamNode)

// Sums the first objects of its two inputs; records the hooks around its step.
class SumNode : public ZWStreamNode {
    ZW_OBJECT(SumNode, ZWStreamNode)
public:
    explicit SumNode(const QString& name = QString()) : ZWStreamNode(name)
    {
        _setInputs({TBNInput::create(QStringLiteral("a")), TBNInput::create(QStringLiteral("b"))});
        _setOutputs({TBNOutput::create(QStringLiteral("sum"))});
    }
    // Opting in makes the patch call willEvaluate before this node's inputs are pulled and
    // didEvaluate after its own step, as the first test's trace shows.
    bool wantsPreAndPostEvaluation() const override { return true; }
    void willEvaluateWithContext(QVariantMap&) override { gTrace.append(QStringLiteral("will ") + name()); }
    void didEvaluateWithContext(QVariantMap&) override { gTrace.append(QStringLiteral("did ") + name()); }
    TBNArrayListRef evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>& lists, QVariantMap&) override
    {
        gTrace.append(name());
        double sum = 0;
        for (const auto& list : lists)
            sum += TBNArrayListFirstObject(list).toDouble();
        return TBNArrayListCreateWithObject(sum);
    }
    // Used when the context carries a canvas destination; it records how many input lists it got
    // and answers the destination itself.
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& lists,
                                    QVariantMap&) override
    {
        gTrace.append(QStringLiteral("cpu %1 with %2 lists").arg(name()).arg(lists.size()));
        return destination;
    }
};
ZW_DEFINE_CLASS(SumNode, ZWStreamNode)

// Evaluates nothing up front; asks its owner for input 1 only.
class LazyNode : public SumNode {
    ZW_OBJECT(LazyNode, SumNode)
public:
    using SumNode::SumNode;
    // With lazy inputs the lists arrive empty, and the node pulls only what it needs through its
    // owner.
    bool wantsLazyEvaluationOfInputs() const override { return true; }
    bool wantsPreAndPostEvaluation() const override { return false; }
    TBNArrayListRef evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>& lists, QVariantMap&) override
    {
        for (const auto& list : lists)
            EXPECT_TRUE(list->isEmpty());
        // The answer is 7 only if the patch evaluates with the running evaluation's context,
        // because that is where the background value lives.
        return streamPatch()->nodeRequestsEvaluationOfOutput(this, inputAtIndex(1)->connectedOutput());
    }
};
ZW_DEFINE_CLASS(LazyNode, SumNode)

struct Graph {
    // Members are built in declaration order, so all nodes exist before the constructor wires
    // them.
    std::shared_ptr<ZWStreamPatch> patch = std::make_shared<ZWStreamPatch>();
    std::shared_ptr<ConstNode> one = ZWStreamNode::create<ConstNode>(QStringLiteral("one"), 1.0);
    std::shared_ptr<ConstNode> two = ZWStreamNode::create<ConstNode>(QStringLiteral("two"), 2.0);
    std::shared_ptr<SumNode> sum = ZWStreamNode::create<SumNode>(QStringLiteral("sum"));
    std::shared_ptr<SumNode> top = ZWStreamNode::create<SumNode>(QStringLiteral("top"));
    TBNOutputPtr background;

    Graph()
    {
        for (const TBNNodePtr& n : QList<TBNNodePtr>{one, two, sum, top})
            patch->addNode(n);
        // Publishes an input named backgroundImage with type 0; its value is looked up in the
        // context at evaluation time.
        background = patch->addInputBindingWithType(0, QStringLiteral("backgroundImage"));
        sum->inputAtIndex(0)->connectToOutput(one->primeOutput());
        sum->inputAtIndex(1)->connectToOutput(two->primeOutput());
        top->inputAtIndex(0)->connectToOutput(sum->primeOutput());
        // top adds sum's 1 + 2 to the background, so a background of 10 gives 13.
        top->inputAtIndex(1)->connectToOutput(background);
        patch->setOutputBinding(top->primeOutput(), QStringLiteral("compositedLayers"));
    }
};

// Puts the value under the external-input key, where the published input finds it by name.
QVariantMap contextWithBackground(double value)
{
    auto values = std::make_shared<TBNArrayListDictionary>();
    values->setArrayListWithObject(value, QStringLiteral("backgroundImage"));
    return {{kTBNCtxKey_ExternalInputValues, ZWVariant(values)}};
}

} // namespace

TEST(ZWStreamPatch, EvaluatesInputsFirstWithHooksAroundTheStep)
{
    Graph g;
    gTrace.clear();
    QVariantMap context = contextWithBackground(10);
    // The published name resolves to top's output, and evaluation starts there.
    TBNArrayListRef result = g.patch->evaluateOutput(g.patch->nodeOutputForOutputBinding(QStringLiteral("compositedLayers")), context);
    EXPECT_DOUBLE_EQ(TBNArrayListFirstObject(result).toDouble(), 13.0);
    // Each SumNode's will runs before its inputs and its did after its own step; the ConstNodes
    // have no hooks.
    EXPECT_EQ(gTrace, (QStringList{"will top", "will sum", "one", "two", "sum", "did sum", "top", "did top"}));

    // Without the caller's value the published input evaluates to the empty list.
    QVariantMap bare;
    // Without a background, top gets the empty list and answers 1 + 2 = 3.
    EXPECT_DOUBLE_EQ(TBNArrayListFirstObject(g.patch->evaluateNode(g.top, 0, bare)).toDouble(), 3.0);
    EXPECT_EQ(TBNArrayListGetCount(g.patch->evaluateOutput(g.background, bare)), 0);
    EXPECT_EQ(g.patch->outputForInputBinding(QStringLiteral("backgroundImage")), g.background);
    // Adding a name that is already bound answers the same output and only changes its type, to
    // 4096.
    EXPECT_EQ(g.patch->addInputBindingWithType(4096, QStringLiteral("backgroundImage")), g.background);
    EXPECT_EQ(g.patch->typeOfInputBinding(QStringLiteral("backgroundImage")), 4096);
}

TEST(ZWStreamPatch, LazyNodesPullWithTheContextOfTheirEvaluation)
{
    Graph g;
    auto lazy = ZWStreamNode::create<LazyNode>(QStringLiteral("lazy"));
    g.patch->addNode(lazy);
    lazy->inputAtIndex(0)->connectToOutput(g.one->primeOutput());
    lazy->inputAtIndex(1)->connectToOutput(g.background);
    gTrace.clear();
    QVariantMap context = contextWithBackground(7);
    // Input 1 is the background, which is 7 in this context.
    EXPECT_DOUBLE_EQ(TBNArrayListFirstObject(g.patch->evaluateNode(lazy, 0, context)).toDouble(), 7.0);
    EXPECT_TRUE(gTrace.isEmpty()); // input 0 was never evaluated
}

TEST(ZWStreamPatch, ACycleIsReportedNotFollowed)
{
    ZWLogCapture log;
    Graph g;
    g.sum->inputAtIndex(1)->connectToOutput(g.top->primeOutput()); // top → sum → top
    QVariantMap context = contextWithBackground(10);
    // Evaluation still completes despite the cycle; the repeated node contributes nothing instead
    // of recursing.
    TBNArrayListRef result = g.patch->evaluateNode(g.top, 0, context);
    EXPECT_DOUBLE_EQ(TBNArrayListFirstObject(result).toDouble(), 11.0); // 1 + nothing + 10
    EXPECT_TRUE(log.contains(QStringLiteral("node 'top' is upstream of itself")));
    EXPECT_TRUE(g.top->hasUpstreamConnectionToNode(g.top.get()));
}

TEST(ZWStreamPatch, TheCanvasPathCallsTheNodeWithoutInputLists)
{
    Graph g;
    gTrace.clear();
    auto bitmap = std::make_shared<ZWMutableArray>(); // stands in for the destination bitmap
    // A canvas2DRenderDestination entry sends top through renderInCairoBitmap, which gets no input
    // lists and answers the destination.
    QVariantMap context{{QStringLiteral("canvas2DRenderDestination"), ZWVariant(bitmap)}};
    TBNArrayListRef result = g.patch->evaluateNode(g.top, 0, context);
    // The hooks still surround the canvas call, but neither input node runs.
    EXPECT_EQ(gTrace, (QStringList{"will top", "cpu top with 0 lists", "did top"}));
    EXPECT_EQ(ZWObjectFromVariant<ZWMutableArray>(TBNArrayListFirstObject(result)), bitmap);
}

TEST(ZWStreamPatch, InnerContextsShareEverythingButTheInputValues)
{
    ZWStreamPatch patch;
    auto cleanup = ZWMutableArray::create();
    QVariantMap outer = contextWithBackground(1);
    outer.insert(QStringLiteral("surfaceCleanupStack"), ZWVariant(cleanup));
    outer.insert(QStringLiteral("requestedTileRegion"), QRectF(0, 0, 256, 256));
    // The inner context copies every entry except the external input values, so a nested
    // evaluation cannot see the outer caller's inputs.
    const QVariantMap inner = patch.innerContextFromEvalContext(outer);
    EXPECT_FALSE(inner.contains(kTBNCtxKey_ExternalInputValues));
    EXPECT_EQ(inner.value(QStringLiteral("requestedTileRegion")).toRectF(), QRectF(0, 0, 256, 256));
    // Object values are shared, not cloned: an item added through the inner context's list is seen
    // from the outer one.
    ZWObjectFromVariant<ZWMutableArray>(inner.value(QStringLiteral("surfaceCleanupStack")))->addObject(5);
    EXPECT_EQ(cleanup->count(), 1); // one list, seen from both contexts
}

TEST(ZWStreamPatch, DeepCopyRebuildsTheGraphAndKeepsTags)
{
    ZWBrevaneRegisterTypes();
    Graph g;
    // The tag and centre point set on the source must appear on the copies.
    g.sum->setTag(0x2345);
    g.one->setCenterPoint({5, 6});
    // A port added after creation is carried over, with its connection.
    auto extra = TBNInput::create(QStringLiteral("extra"));
    QList<TBNInputPtr> inputs = g.top->inputs();
    inputs.append(extra);
    // _setInputs replaces top's whole input list, so the extra port joins the two existing ones.
    g.top->_setInputs(inputs);
    extra->connectToOutput(g.one->primeOutput());

    TBNNodeMapping mapping;
    // The mapping receives one entry per node, from the source node's pointer to its copy.
    auto copy = g.patch->deepCopyWithAppliedMappingPtr(&mapping);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->allNodes().size(), 4);
    ASSERT_EQ(mapping.size(), 4);
    auto sumCopy = std::dynamic_pointer_cast<SumNode>(mapping.value(g.sum.get()));
    auto topCopy = mapping.value(g.top.get());
    auto oneCopy = std::dynamic_pointer_cast<ConstNode>(mapping.value(g.one.get()));
    ASSERT_TRUE(sumCopy && topCopy && oneCopy);
    EXPECT_NE(sumCopy, g.sum);
    EXPECT_EQ(sumCopy->tag(), 0x2345);
    // Each copied node is owned by the new patch, not by the source.
    EXPECT_EQ(sumCopy->owner(), copy.get());
    // copyObject does not copy initialStates, so 1 means the deep copy called setInitialState once
    // on the new node.
    EXPECT_EQ(oneCopy->initialStates, 1);
    EXPECT_EQ(oneCopy->centerPoint(), QPointF(5, 6));
    EXPECT_EQ(sumCopy->inputAtIndex(0)->connectedOutput(), oneCopy->primeOutput());
    // Connections to the published input are rewired to the copy's own binding output.
    EXPECT_EQ(topCopy->inputAtIndex(1)->connectedOutput(), copy->outputForInputBinding(QStringLiteral("backgroundImage")));
    ASSERT_EQ(topCopy->inputs().size(), 3);
    EXPECT_EQ(topCopy->inputAtIndex(2)->connectedOutput(), oneCopy->primeOutput());
    EXPECT_EQ(copy->nodeOutputForOutputBinding(QStringLiteral("compositedLayers")), topCopy->primeOutput());

    // The copy evaluates on its own; changing it leaves the source alone.
    oneCopy->m_value = 100;
    QVariantMap context = contextWithBackground(10);
    EXPECT_DOUBLE_EQ(TBNArrayListFirstObject(copy->evaluateNode(topCopy, 0, context)).toDouble(), 212.0);
    EXPECT_DOUBLE_EQ(TBNArrayListFirstObject(g.patch->evaluateNode(g.top, 0, context)).toDouble(), 14.0);
}

TEST(ZWStreamNode, CopiesKeepTagNameAndScript)
{
    ZWBrevaneRegisterTypes();
    // Builds a scriptable node named canvas whose copy must carry the tag, name and script.
    auto n = ZWStreamNode::create<ZWScriptableBaseNode>(QStringLiteral("canvas"));
    n->setTag(77);
    n->setNodeScript(QStringLiteral("function generateInCanvas(c) {}"));
    auto copy = std::dynamic_pointer_cast<ZWScriptableBaseNode>(n->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), 77);
    EXPECT_EQ(copy->name(), QStringLiteral("canvas"));
    EXPECT_EQ(copy->nodeScript(), n->nodeScript());
    EXPECT_TRUE(copy->wantsJSBridgeInPatchContext());
    EXPECT_EQ(copy->createJSBridgeObject(), nullptr);
}

TEST(TBNArrayList, ResultListHelpers)
{
    TBNArrayListRef list = TBNArrayListCreateWithArray({1.0, 2.0});
    EXPECT_EQ(TBNArrayListGetCount(list), 2);
    EXPECT_EQ(TBNArrayListFirstObject(list).toDouble(), 1.0);
    // Release also sets the caller's variable to null, so the reference cannot be used afterwards.
    TBNArrayListRelease(list);
    EXPECT_EQ(list, nullptr);
    // A null list, like the empty one, answers an invalid first object.
    EXPECT_FALSE(TBNArrayListFirstObject(list).isValid());
    EXPECT_FALSE(TBNArrayListFirstObject(TBNEmptyArrayList()).isValid());
    // An invalid object makes no one-item list; the shared empty list is answered instead.
    EXPECT_EQ(TBNArrayListCreateWithObject(QVariant()), TBNEmptyArrayList());
}

TEST(ZWXRenderContext, ParametersByNameAndAsPropertyList)
{
    // Kind 256 names eight sliders and kind 512 names two colours, counting from 1; any other
    // kind, or an index outside those ranges, answers a null string.
    const struct {
        qint64 kind, index;
        const char* name;
    } names[] = {{256, 0, "Slider 1"}, {256, 7, "Slider 8"}, {512, 0, "Color 1"}, {512, 1, "Color 2"},
                 {256, 8, nullptr},    {512, 2, nullptr},    {1, 0, nullptr},     {256, -1, nullptr}};
    for (const auto& n : names)
        EXPECT_EQ(ZWXStandardParamName(n.kind, n.index), n.name ? QString::fromLatin1(n.name) : QString())
            << n.kind << " " << n.index;

    ZWXRenderContext context;
    const QString slider = ZWXStandardParamName(256, 0), colour = ZWXStandardParamName(512, 1);
    context.setDoubleValue(0.5, slider);
    context.setRGBAValue({0.1, 0.2, 0.3, 0.4}, colour);
    int storage = 0; // stands in for a texture; the context never looks inside
    const auto texture = reinterpret_cast<KMTextureRef>(&storage);
    context.setKMTexture(texture, 0);
    EXPECT_EQ(context.doubleValueForParameterNamed(slider), 0.5);
    // Parameters never set answer zero: 0.0 for a slider and all-zero RGBA for a colour.
    EXPECT_EQ(context.doubleValueForParameterNamed(QStringLiteral("Slider 2")), 0.0);
    EXPECT_EQ(context.rgbaValueForParameterNamed(QStringLiteral("Color 1")), (ZWXRenderContext::RGBA{0, 0, 0, 0}));
    EXPECT_EQ(context.kmTextureAtIndex(0), texture);

    ZWXRenderContext restored;
    QVariantMap plist = context.parameterPlistDictionary();
    // Entries that are not parameters, and a colour list that is too short, are skipped, so
    // restored ends up equal to the source.
    plist.insert(QStringLiteral("junk"), QStringLiteral("text"));
    plist.insert(QStringLiteral("short colour"), QVariantList{1, 2});
    restored.takeParametersFromPlistDictionary(plist);
    EXPECT_EQ(restored.parameterPlistDictionary(), context.parameterPlistDictionary());

    // The copy has its own parameter values but keeps the same texture pointer.
    auto copy = std::dynamic_pointer_cast<ZWXRenderContext>(context.copyObject());
    copy->setDoubleValue(0.9, slider);
    EXPECT_EQ(context.doubleValueForParameterNamed(slider), 0.5);
    EXPECT_EQ(copy->kmTextureAtIndex(0), texture);
}

TEST(ZWStreamPatch, SubPatchesShareTheScriptContainer)
{
    auto container = std::make_shared<ZWJSContainer>(QStringLiteral("screen"));
    // sub is given patch's container, so both share one container and its interpreter.
    ZWStreamPatch patch(nullptr, container), sub(nullptr, patch.jsContainer());
    EXPECT_EQ(sub.jsContainer(), container);
    EXPECT_EQ(sub.jsInterpreter(), container->interpreter());
    EXPECT_NE(sub.interpreter(), nullptr);
    // A patch built without a container has no JS interpreter.
    EXPECT_EQ(ZWStreamPatch().jsInterpreter(), nullptr);
}
