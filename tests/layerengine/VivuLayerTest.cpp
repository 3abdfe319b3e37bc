/*
 * Exercises a layer's owned node chain, its wiring into and out of a patch, its blend, hide and
 * clip state, and its copying, archiving and tag handling. Small subclasses record what the layer
 * does to them: ProbeLayer counts cache invalidations, RecordingCompNode logs every tree it is
 * given, and RecordingController notes what it is bound to. PlainNode stands in for any source or
 * filter, and SeededDocument supplies tags and random numbers that can be reproduced.
 * registerTypes has to run before anything that copies or unarchives these classes by name.
 * ChainFixture builds a patched layer in the same order as content layers do.
 */
#include "PlinthArchiveTestSupport.h"
#include "GlyvexTree.h"
#include "KMTransform3D.h"
#include "KMUtilities.h"
#include "PlinthMemoryCoder.h"
#include "VivuDocumentServices.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuParentTransformOffsetNode.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// A layer that counts cache invalidations and answers an editing controller class.
class ProbeLayer : public VivuLayer {
    ZW_OBJECT(ProbeLayer, VivuLayer)
public:
    // Counting lets a test show that setting the hidden state it already has does not invalidate,
    // while a real change invalidates once.
    void invalidateCaches() override { ++cacheInvalidations; }
    // The factory receives this exact name; a plain VivuLayer, which lacks the override, gets no
    // controller even with a factory installed.
    QString layerUIControllerClassName() const override { return QStringLiteral("VivuLayerUIController"); }
    int cacheInvalidations = 0;
};
ZW_DEFINE_CLASS(ProbeLayer, VivuLayer)

// A comp node that records the trees it is given.
class RecordingCompNode : public VivuTorvixCompNode {
    ZW_OBJECT(RecordingCompNode, VivuTorvixCompNode)
public:
    using VivuTorvixCompNode::VivuTorvixCompNode;
    // Records each tree before forwarding it, so the list length shows whether a repeated blend
    // mode produced another call.
    void setRenderTree(const VivuEffectTreePtr& tree) override
    {
        trees.append(tree);
        VivuTorvixCompNode::setRenderTree(tree);
    }
    QList<VivuEffectTreePtr> trees;
};
ZW_DEFINE_CLASS(RecordingCompNode, VivuTorvixCompNode)

// A node with one input and one output (a source or filter of a test layer).
class PlainNode : public VivuNode {
    ZW_OBJECT(PlainNode, VivuNode)
public:
    // The input count is configurable: zero gives a pure source as in ChainFixture, two gives a
    // node with an extra input.
    explicit PlainNode(const QString& name = QString(), int inputs = 1) : VivuNode(name)
    {
        QList<TBNInputPtr> ports;
        for (int i = 0; i < inputs; ++i)
            ports.append(TBNInput::create(QStringLiteral("in")));
        _setInputs(ports);
        _setOutputs({TBNOutput::create(QStringLiteral("out"))});
    }
    // An unset value gives std::nullopt, so the layer sees no content bounds.
    std::optional<QRectF> contentBounds() const override { return bounds; }
    std::optional<QRectF> bounds;
};
ZW_DEFINE_CLASS(PlainNode, VivuNode)

class SeededDocument : public VivuDocumentServices {
public:
    // Two documents built with the same seed produce the same sequence of draws, which the tag
    // test depends on.
    explicit SeededDocument(uint64_t seed) : m_state(KMRdStateCreateWithSeed(seed)) {}
    ~SeededDocument() override { KMRdStateDestroy(m_state); }
    // Tags are handed out in increasing order, so the first one any document gives is 8192.
    qint64 retainAvailableTag() override { return ++m_lastTag; }
    // Keeps every released tag in order, so a test can confirm a tag came back exactly once.
    void releaseTag(qint64 tag) override { released.append(tag); }
    qint32 drawRandomInteger(qint32 low, qint32 high) override { return KMRdUniform_s_i32(m_state, low, high); }
    QList<qint64> released;

private:
    KMRdStateRef m_state;
    // Starting at 8191 makes the first retained tag 8192.
    qint64 m_lastTag = 8191;
};

class RecordingController : public VivuLayerUIControlling {
public:
    // The weak reference and the counter let a test check that the controller was bound to the
    // right layer only once, even after repeated lookups.
    void setRepresentedObject(const std::weak_ptr<VivuLayer>& layer) override
    {
        represented = layer;
        ++calls;
    }
    std::weak_ptr<VivuLayer> represented;
    int calls = 0;
};

// Copying and unarchiving build objects by class name, so the render types and the three test
// classes must be registered first.
void registerTypes()
{
    VivuRenderRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<ProbeLayer>();
    registry.registerClass<RecordingCompNode>();
    registry.registerClass<PlainNode>();
}

// A layer in a patch with the full chain source → transform → comp, built as content layers build it.
struct ChainFixture {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<PlainNode> source = ZWStreamNode::create<PlainNode>(QStringLiteral("source"), 0);
    std::shared_ptr<VivuLayer> layer = VivuLayer::create<VivuLayer>(QStringLiteral("photo"));

    // The order matters: the source is owned before the layer joins the patch, and both create
    // calls come after addLayer, because a layer with no owner creates no nodes.
    ChainFixture()
    {
        // The anchor is taken from this size, not from the rect's origin: a 200 by 100 rect gives
        // an anchor of 100, 50 rather than 105, 55.
        source->bounds = QRectF(5, 5, 200, 100);
        layer->_setOwnedNode(source, kVivuLayerNodeRole_ImageSource);
        patch->addLayer(layer);
        layer->createTransformNodeAndConnectToOutput(source->primeOutput());
        layer->createCompNodeIfNeededAndConnect();
    }
};

// Gives the node whose output feeds the input, or null when the input is null or not connected.
TBNNode* upstreamOf(const TBNInputPtr& input)
{
    const TBNOutputPtr output = input ? input->connectedOutput() : nullptr;
    return output ? output->owner() : nullptr;
}

} // namespace

TEST(VivuLayer, ANewLayerInheritsItsParentsTransformButADecodedOneOnlyWhenTheArchiveSaysSo)
{
    registerTypes();
    auto layer = VivuLayer::create(QStringLiteral("fresh"));
    EXPECT_TRUE(layer->inheritsTransform());
    EXPECT_EQ(layer->displayableTypeString(), QStringLiteral("Layer"));

    QVariantMap encoded = PlinthMemoryCoder::archive(layer);
    // The key is dropped so the decoder falls back to its default, which is false, unlike the true
    // given by create.
    encoded.remove(QStringLiteral("VivuLayer::inheritsTransform"));
    auto decoded = std::dynamic_pointer_cast<VivuLayer>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->inheritsTransform());
    EXPECT_EQ(decoded->name(), QStringLiteral("fresh"));

    // A layer without a name archives an empty one.
    EXPECT_EQ(PlinthMemoryCoder::archive(std::make_shared<VivuLayer>()).value(QStringLiteral("Vivu::name")),
              QVariant(QStringLiteral("")));
}

// The output node is picked by precedence: a comp node wins over a transform node, and a transform
// node wins over the source.
TEST(VivuLayer, TheOutputNodeIsCompElseTransformElseSource)
{
    auto layer = VivuLayer::create(QStringLiteral("layer"));
    EXPECT_EQ(layer->outputNode(), nullptr);
    auto source = ZWStreamNode::create<PlainNode>(QStringLiteral("src"));
    auto trs = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
    auto comp = ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("comp"));
    layer->_setOwnedNode(source, kVivuLayerNodeRole_ImageSource);
    EXPECT_EQ(layer->outputNode(), source);
    layer->_setOwnedNode(trs, kVivuLayerNodeRole_Transform);
    EXPECT_EQ(layer->outputNode(), trs);
    layer->_setOwnedNode(comp, kVivuLayerNodeRole_Comp);
    EXPECT_EQ(layer->outputNode(), comp);
    // The description lists owned nodes by role key, so the comp node appears as 'comp' followed
    // by its address.
    EXPECT_TRUE(layer->description().contains(QStringLiteral("-- 'layer', nodes: { 'comp': 0x")));
}

TEST(VivuLayer, JoiningAPatchBuildsAndWiresTheNodeChain)
{
    ChainFixture f;
    auto* trs = dynamic_cast<VivuLayerTransformNode*>(f.layer->transformNode().get());
    auto parent = f.layer->ownedNodeForRole(kVivuLayerNodeRole_TransformParent);
    auto comp = f.layer->ownedNodeForRole(kVivuLayerNodeRole_Comp);
    ASSERT_TRUE(trs && parent && comp);
    // All three node names come from the layer name "photo".
    EXPECT_EQ(trs->name(), QStringLiteral("transform: photo"));
    EXPECT_EQ(parent->name(), QStringLiteral("photo"));
    EXPECT_EQ(comp->name(), QStringLiteral("layer comper: photo"));
    // The anchor sits in the middle of the content, the centre in the middle of the canvas.
    EXPECT_EQ(trs->anchorX(), 100);
    EXPECT_EQ(trs->anchorY(), 50);
    // A centre of 320, 180 places the default canvas at 640 by 360.
    EXPECT_EQ(trs->centerX(), 320);
    EXPECT_EQ(trs->centerY(), 180);

    // Input 0 of the transform takes the source and input 1 takes the parent offset node, and the
    // comp node reads the transform.
    EXPECT_EQ(upstreamOf(trs->primeInput()), f.source.get());
    EXPECT_EQ(upstreamOf(trs->inputAtIndex(1)), parent.get());
    EXPECT_EQ(upstreamOf(comp->primeInput()), trs);
    // Each owned node is also a node of the patch graph, names the layer as its controller and
    // names the patch as its owner.
    for (const auto& node : f.layer->ownedNodes()) {
        EXPECT_TRUE(f.patch->containsNode(node.get())) << node->name().toStdString();
        EXPECT_EQ(node->controllingLayer(), f.layer);
        EXPECT_EQ(node->owner(), f.patch.get());
    }

    // Leaving the patch takes the nodes out of its graph.
    f.patch->removeLayer(f.layer);
    for (const auto& node : f.layer->ownedNodes()) {
        EXPECT_FALSE(f.patch->containsNode(node.get()));
        EXPECT_EQ(node->controllingLayer(), nullptr);
        EXPECT_EQ(node->owner(), nullptr);
    }
    // Without an owner nothing is made.
    auto detached = VivuLayer::create(QStringLiteral("detached"));
    detached->createCompNodeIfNeededAndConnect();
    detached->createTransformNodeAndConnectToOutput(nullptr);
    EXPECT_TRUE(detached->ownedNodes().isEmpty());
}

TEST(VivuLayer, IdleExtraNodesAreCleanedUpOnAChangeOfOwner)
{
    ChainFixture f;
    auto idle = ZWStreamNode::create<PlainNode>(QStringLiteral("idle"));
    auto busy = ZWStreamNode::create<PlainNode>(QStringLiteral("busy"));
    f.patch->addNode(idle);
    f.patch->addNode(busy);
    f.layer->_setOwnedNode(idle, QStringLiteral("extra1"));
    f.layer->_setOwnedNode(busy, QStringLiteral("extra2"));
    f.source->primeInput();
    // Connecting a consumer to the output of busy is what makes it count as in use, so only idle
    // can be removed.
    TBNInputPtr consumer = TBNInput::create(QStringLiteral("consumer"));
    consumer->connectToOutput(busy->primeOutput());

    ZWLogCapture log;
    // Setting the same patch again as owner still runs the cleanup of extra nodes.
    f.layer->setOwner(f.patch.get());
    EXPECT_EQ(f.layer->ownedNodeForRole(QStringLiteral("extra1")), nullptr);
    EXPECT_EQ(f.layer->ownedNodeForRole(QStringLiteral("extra2")), busy);
    EXPECT_FALSE(f.patch->containsNode(idle.get()));
    // Five nodes remain: source, transform, parent offset, comp and busy.
    EXPECT_TRUE(log.contains(QStringLiteral("'photo': cleaned up 1 extra nodes (unaccounted but lingering), 5 left")));
}

TEST(VivuLayer, HidingShowsOrHidesTheCompNodeOnlyOnAChange)
{
    auto layer = VivuLayer::create<ProbeLayer>(QStringLiteral("probe"));
    auto comp = ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("comp"));
    layer->_setOwnedNode(comp, kVivuLayerNodeRole_Comp);
    // The layer is already visible, so setting it visible again neither invalidates caches nor
    // changes the comp node.
    layer->setHidden(false);
    EXPECT_EQ(layer->cacheInvalidations, 0);
    EXPECT_TRUE(comp->isVisible());
    // A real change invalidates once and hides the comp node with the layer.
    layer->setIsHidden(true);
    EXPECT_EQ(layer->cacheInvalidations, 1);
    EXPECT_FALSE(comp->isVisible());
    EXPECT_FALSE(layer->isVisibleInRender());
    layer->setHidden(false);
    // Once visible again, a clip layer with nothing below it to clip still stays out of the render
    // and applies no blending.
    layer->setIsClipLayer(true);
    EXPECT_FALSE(layer->isVisibleInRender());
    EXPECT_FALSE(layer->appliesBlendingInRender());
}

TEST(VivuLayer, BlendModesChooseTheCompTree)
{
    auto layer = VivuLayer::create(QStringLiteral("blend"));
    auto comp = ZWStreamNode::create<RecordingCompNode>(QStringLiteral("comp"));
    layer->_setOwnedNode(comp, kVivuLayerNodeRole_Comp);
    struct Case {
        quint64 mode;
        VivuEffectTreePtr tree;
    };
    // Blend modes map to shared comp trees. A custom mode with no custom tree yet, and an unknown
    // value such as 77, both fall back to the normal blend tree.
    const QList<Case> cases = {
        {VivuLayer::BlendMultiply, VivuTorvixCompNode::unmaskedCompTree_multiplyBlend()},
        {VivuLayer::BlendScreen, VivuTorvixCompNode::unmaskedCompTree_screenBlend()},
        {VivuLayer::BlendCustomTree, VivuTorvixCompNode::unmaskedCompTree_normalBlend()}, // no custom tree yet
        {77, VivuTorvixCompNode::unmaskedCompTree_normalBlend()},
    };
    for (const Case& c : cases) {
        layer->setBlendMode(c.mode);
        EXPECT_EQ(comp->trees.last(), c.tree) << c.mode;
    }
    // The mode is already 77, so setting it again must not push another tree to the comp node.
    const qint64 applied = comp->trees.size();
    layer->setBlendMode(77);
    EXPECT_EQ(comp->trees.size(), applied);

    // The layer keeps its own copy of a custom tree and gives that to the comp node.
    auto custom = GlyvexTree::create();
    // Asking for the custom mode first and then setting the tree shows that the tree reaches the
    // comp node as soon as it is set.
    layer->setBlendMode(VivuLayer::BlendCustomTree);
    layer->setCustomBlendTorvix(custom);
    ASSERT_TRUE(layer->customBlendTorvix());
    // The layer stores its own copy of the tree, so it differs from the object it was given, and
    // the comp node gets that copy.
    EXPECT_NE(layer->customBlendTorvix(), custom);
    EXPECT_EQ(comp->trees.last(), layer->customBlendTorvix());

    // A masked layer keeps the masked tree whatever its blend mode.
    auto clip = VivuLayer::create(QStringLiteral("clip"));
    // While a clipping layer is set the masked tree wins, even when the blend mode changes after
    // it.
    layer->_setClippingLayer(clip);
    EXPECT_EQ(comp->trees.last(), VivuTorvixCompNode::maskedCompTree());
    layer->setBlendMode(VivuLayer::BlendScreen);
    EXPECT_EQ(comp->trees.last(), VivuTorvixCompNode::maskedCompTree());
    // Clearing the clipping layer brings back the tree for the current mode, which by now is
    // screen.
    layer->_setClippingLayer(nullptr);
    EXPECT_EQ(comp->trees.last(), VivuTorvixCompNode::unmaskedCompTree_screenBlend());
}

TEST(VivuLayer, AClipLayerNeedsAMaskInputBelowIt)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    auto lower = VivuLayer::create(QStringLiteral("lower"));
    // The lower layer has only an image source and no comp node, so there is no mask input for the
    // clip layer to use.
    lower->_setOwnedNode(ZWStreamNode::create<PlainNode>(QStringLiteral("two inputs"), 2), kVivuLayerNodeRole_ImageSource);
    auto clip = VivuLayer::create(QStringLiteral("clip"));
    clip->_setOwnedNode(ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("clip comp")), kVivuLayerNodeRole_Comp);
    patch->addLayer(lower);
    patch->addLayer(clip);

    ZWLogCapture log;
    // The connection fails: a message is logged, lower gets no clipping layer, and the clip layer
    // stays out of the render.
    clip->setIsClipLayer(true);
    EXPECT_TRUE(log.contains(QStringLiteral("can't connect to layer 'lower', does not have mask input on comp node")));
    EXPECT_EQ(lower->clippingLayer(), nullptr);
    EXPECT_FALSE(clip->isVisibleInRender());
}

TEST(VivuLayer, CopiesKeepPropertiesAndTakeCopiesOfTheNodes)
{
    registerTypes();
    auto parent = VivuLayer::create(QStringLiteral("parent"));
    auto layer = VivuLayer::create<ProbeLayer>(QStringLiteral("original"));
    auto source = ZWStreamNode::create<PlainNode>(QStringLiteral("src"));
    source->setTag(99);
    layer->_setOwnedNode(source, kVivuLayerNodeRole_ImageSource);
    layer->setTag(1234);
    layer->setParentLayer(parent);
    layer->setHiddenFromEditing(true);
    layer->setLocked(true);
    layer->setBlendMode(VivuLayer::BlendMultiply);
    layer->setAutosizeMode(5);
    layer->setScript(QStringLiteral("go()"), QStringLiteral("click"));
    layer->setExpression(QStringLiteral("  time * 2\n"), QStringLiteral("centerX"));
    layer->setExpressionContext(QVariantMap{{"k", 1}}, QStringLiteral("centerX"));
    auto keyframe = std::make_shared<VivuKeyframe>();
    keyframe->setFrameIndex(3);
    layer->_setKeyframes({keyframe});

    // A copy keeps the name, parent, lock, blend mode, autosize mode, scripts, expressions and
    // contexts. It resets the tag to 0, has no owner and is no longer hidden from editing.
    auto copy = std::dynamic_pointer_cast<ProbeLayer>(layer->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("original"));
    EXPECT_EQ(copy->tag(), 0);
    EXPECT_EQ(copy->owner(), nullptr);
    EXPECT_EQ(copy->parentLayer(), parent);
    EXPECT_FALSE(copy->isHiddenFromEditing());
    EXPECT_TRUE(copy->isLocked());
    EXPECT_EQ(copy->blendMode(), quint64(VivuLayer::BlendMultiply));
    EXPECT_EQ(copy->autosizeMode(), 5u);
    EXPECT_EQ(copy->scriptForEventNamed(QStringLiteral("click")), QStringLiteral("go()"));
    // The expression reads back without the surrounding spaces and newline.
    EXPECT_EQ(copy->expressionForKeyframeableParameterNamed(QStringLiteral("centerX")), QStringLiteral("time * 2"));
    EXPECT_EQ(copy->expressionContextForKeyframeableParameterNamed(QStringLiteral("centerX")), QVariantMap({{"k", 1}}));
    ASSERT_EQ(copy->keyframes().size(), 1);
    // Keyframes and owned nodes are new objects, and the copied source node also has its tag reset
    // to 0.
    EXPECT_NE(copy->keyframes().first(), keyframe);
    ASSERT_TRUE(copy->sourceNode());
    EXPECT_NE(copy->sourceNode(), source);
    EXPECT_EQ(copy->sourceNode()->tag(), 0);

    // A deep copy takes the nodes the mapping gives and leaves out those it lacks.
    auto mapped = ZWStreamNode::create<PlainNode>(QStringLiteral("mapped"));
    layer->_setOwnedNode(ZWStreamNode::create<PlainNode>(QStringLiteral("unmapped")), kVivuLayerNodeRole_Filter);
    ZWLogCapture log;
    // Mapped nodes are used as they are; a node with no entry, here the filter, is left out and a
    // message is logged.
    const VivuLayerPtr deep = layer->deepCopyWithNodeMapping({{source.get(), mapped}});
    EXPECT_EQ(deep->sourceNode(), mapped);
    EXPECT_EQ(deep->ownedNodeForRole(kVivuLayerNodeRole_Filter), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("no copy for node")));

    // Expressions: a null one removes, a context that is not a map removes.
    layer->setExpressionContext(QStringLiteral("no map"), QStringLiteral("centerX"));
    EXPECT_TRUE(layer->expressionContextForKeyframeableParameterNamed(QStringLiteral("centerX")).isEmpty());
    // A null expression removes the parameter, leaving no parameter with an expression.
    layer->setExpression(QString(), QStringLiteral("centerX"));
    EXPECT_TRUE(layer->parametersWithExpressions().isEmpty());
}

TEST(VivuLayer, NodeTagsComeFromTheDocumentsGenerator)
{
    // Builds a layer in a fresh seeded document and returns the tags its two nodes drew. The
    // layer's own tag comes from retainAvailableTag, and releasing it sets the tag back to 0.
    const auto tagsOfAFreshLayer = [](uint64_t seed, qint64 presetTag) {
        SeededDocument document(seed);
        auto layer = VivuLayer::create(QStringLiteral("tagged"));
        auto a = ZWStreamNode::create<PlainNode>(QStringLiteral("a"));
        auto b = ZWStreamNode::create<PlainNode>(QStringLiteral("b"));
        b->setTag(presetTag);
        layer->_setOwnedNode(a, kVivuLayerNodeRole_ImageSource);
        layer->_setOwnedNode(b, kVivuLayerNodeRole_Comp);
        layer->acquireSceneTagsWithTagProvider(&document);
        EXPECT_EQ(layer->tag(), 8192);
        layer->releaseSceneTagsWithTagProvider(&document);
        EXPECT_EQ(document.released, QList<qint64>({8192}));
        EXPECT_EQ(layer->tag(), 0);
        return std::make_pair(a->tag(), b->tag());
    };
    const auto first = tagsOfAFreshLayer(7, 0);
    // The same seed gives the same node tags, and the values fall between 1 and 2147482647.
    EXPECT_EQ(tagsOfAFreshLayer(7, 0), first);
    EXPECT_GE(first.first, 1);
    EXPECT_LE(first.first, 2147482647);
    // A different seed gives different tags.
    EXPECT_NE(tagsOfAFreshLayer(8, 0), first);
    // A node that has a tag keeps it.
    EXPECT_EQ(tagsOfAFreshLayer(7, 555).second, 555);

    // A layer in a patch of a document draws from that document.
    SeededDocument document(7);
    auto patch = std::make_shared<VivuTiledPatch>();
    // When the layer sits in a patch, the tag source is the patch's document, so the node's tag
    // equals the first draw of a fresh document seeded with 7.
    patch->setDocument(&document);
    auto layer = VivuLayer::create(QStringLiteral("in patch"));
    auto node = ZWStreamNode::create<PlainNode>(QStringLiteral("n"));
    layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
    patch->addLayer(layer);
    layer->assignRandomTagsToNodes();
    EXPECT_EQ(node->tag(), SeededDocument(7).drawRandomInteger(1, 2147482647));
}

TEST(VivuLayer, ArchiveRoundTripKeepsNodesFlagsScriptsAndTheParent)
{
    registerTypes();
    ChainFixture f;
    auto parent = VivuLayer::create(QStringLiteral("parent"));
    f.patch->addLayer(parent);
    f.layer->setParentLayer(parent);
    f.layer->setTag(4242);
    f.layer->setHidden(true);
    f.layer->setLocked(true);
    f.layer->setInheritsClip(true);
    f.layer->setBlendMode(VivuLayer::BlendScreen);
    f.layer->setAutosizeMode(3);
    f.layer->setScript(QStringLiteral("tick()"), QStringLiteral("enterframe"));
    f.layer->setExpression(QStringLiteral("1+1"), QStringLiteral("opacity"));
    f.layer->setExpressionContext(QVariantMap{{"gain", 2.5}}, QStringLiteral("opacity"));

    // Archives the whole patch so that the parent reference can be resolved to the loaded parent
    // object rather than the original.
    auto loaded = PlinthUnarchiveAs<VivuTiledPatch>(PlinthArchive(f.patch));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->layers().size(), 2);
    const VivuLayerPtr layer = loaded->layers().at(1);
    EXPECT_EQ(layer->name(), QStringLiteral("photo"));
    EXPECT_EQ(layer->tag(), 4242);
    EXPECT_TRUE(layer->isHidden());
    EXPECT_TRUE(layer->isLocked());
    EXPECT_TRUE(layer->inheritsClip());
    // inheritsTransform was never set here; its default of true survives the round trip.
    EXPECT_TRUE(layer->inheritsTransform());
    EXPECT_EQ(layer->blendMode(), quint64(VivuLayer::BlendScreen));
    EXPECT_EQ(layer->autosizeMode(), 3u);
    EXPECT_EQ(layer->scriptForEventNamed(QStringLiteral("enterframe")), QStringLiteral("tick()"));
    EXPECT_EQ(layer->expressionForKeyframeableParameterNamed(QStringLiteral("opacity")), QStringLiteral("1+1"));
    EXPECT_EQ(layer->expressionContextForKeyframeableParameterNamed(QStringLiteral("opacity")).value("gain").toDouble(), 2.5);
    EXPECT_EQ(layer->parentLayer(), loaded->layers().at(0));
    // Owned nodes are stored by role key, and all four keys of the fixture chain come back.
    EXPECT_EQ(QStringList(layer->ownedNodesDict().keys()), QStringList({"comp", "imageSrc", "trs", "trsParent"}));
    // Loaded nodes again name the loaded layer as their controller, and the comp node is still the
    // output.
    EXPECT_EQ(layer->outputNode()->controllingLayer(), layer);
    EXPECT_TRUE(dynamic_cast<VivuTorvixCompNode*>(layer->outputNode().get()));

    // A layer archived alone drops the parent, which is not in the archive.
    auto alone = PlinthUnarchiveAs<VivuLayer>(PlinthArchive(f.layer));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->parentLayer(), nullptr);
}

TEST(VivuLayer, OldArchivesWithOneKeyPerNodeAreMigrated)
{
    registerTypes();
    // Builds an archive in the old format, with one key per node instead of a role dictionary.
    QVariantMap encoded = PlinthMemoryCoder::object(
        QStringLiteral("VivuLayer"),
        {{"Vivu::name", QStringLiteral("legacy")},
         {"Vivu::transformNode", PlinthMemoryCoder::archive(ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("old")))},
         {"Vivu::imageSourceNode", PlinthMemoryCoder::archive(ZWStreamNode::create<PlainNode>(QStringLiteral("pic")))},
         {"Vivu::compNode", PlinthMemoryCoder::archive(ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("c")))}});
    auto layer = std::dynamic_pointer_cast<VivuLayer>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->transformNode());
    // On migration the transform and comp nodes are renamed from the layer name, while the source
    // keeps its own name.
    EXPECT_EQ(layer->transformNode()->name(), QStringLiteral("transform: legacy"));
    EXPECT_EQ(layer->ownedNodeForRole(kVivuLayerNodeRole_Comp)->name(), QStringLiteral("layer comper: legacy"));
    EXPECT_EQ(layer->sourceNode()->name(), QStringLiteral("pic"));
    // Old archives had no parent offset node; migration creates one named after the layer and
    // controlled by it.
    const auto parent = layer->ownedNodeForRole(kVivuLayerNodeRole_TransformParent);
    ASSERT_TRUE(std::dynamic_pointer_cast<VivuParentTransformOffsetNode>(parent));
    EXPECT_EQ(parent->name(), QStringLiteral("legacy"));
    EXPECT_EQ(parent->controllingLayer(), layer);
}

TEST(VivuLayer, TheParentTransformIsNoneTheIdentityOrACopyOfTheParents)
{
    auto child = VivuLayer::create(QStringLiteral("child"));
    // With no parent layer there is no transform to inherit, so the result is null.
    EXPECT_EQ(child->createTransform3DFromParent(), nullptr);

    auto parent = VivuLayer::create(QStringLiteral("parent"));
    auto trs = ZWStreamNode::create<VivuLayerTransformNode>(QStringLiteral("trs"));
    trs->setCenterX(30);
    trs->setCenterY(40);
    parent->_setOwnedNode(trs, kVivuLayerNodeRole_Transform);
    child->setParentLayer(parent);

    KM4x4Matrix matrix;
    // A new transform is returned rather than the parent's own; its translation terms m41 and m42
    // equal the parent's centre of 30, 40. The caller releases it.
    KMTransform3DRef inherited = child->createTransform3DFromParent();
    ASSERT_TRUE(inherited);
    EXPECT_NE(inherited, trs->transform3D());
    KMTransform3DGetMatrix(inherited, &matrix);
    EXPECT_EQ(matrix.m41, 30);
    EXPECT_EQ(matrix.m42, 40);
    KMTransform3DRelease(inherited);

    // With inheritance off, a parent still yields a transform, but it is the identity.
    child->setInheritsTransform(false);
    KMTransform3DRef identity = child->createTransform3DFromParent();
    KMTransform3DGetMatrix(identity, &matrix);
    EXPECT_EQ(matrix.m41, 0);
    EXPECT_EQ(matrix.m11, 1);
    KMTransform3DRelease(identity);
}

TEST(VivuLayer, HitTestingUsesAThresholdOfAtLeastAHundredthOfAPixel)
{
    class RectLayer : public VivuLayer {
    public:
        QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) override
        {
            // Records the rect it is asked about and reports itself as hit, so the rect the base
            // class builds can be checked.
            asked = rect;
            return {selfPointer()};
        }
        QRectF asked;
    };
    auto layer = std::make_shared<RectLayer>();
    layer->initWithName(QStringLiteral("hit"));
    // A zero size is raised to 0.01, centred on the point: 10 − 0.005 = 9.995 for x, with a width
    // of 0.01.
    EXPECT_EQ(layer->layerAtCanvasPosition(QPointF(10, 20), QSizeF(0, 0)), layer);
    EXPECT_NEAR(layer->asked.x(), 9.995, 1e-12);
    EXPECT_NEAR(layer->asked.width(), 0.01, 1e-12);
    // The base layer reports no intersecting layers here, so no layer is returned.
    EXPECT_EQ(VivuLayer::create(QStringLiteral("empty"))->layerAtCanvasPosition(QPointF(), QSizeF(3, 3)), nullptr);
    // The default anchor is half the content size: 30 by 12 gives 15, 6.
    EXPECT_EQ(layer->defaultAnchorPointFromContentSize(QSizeF(30, 12)), QPointF(15, 6));
}

TEST(VivuLayer, TheEditingControllerIsMadeOnceThroughTheInstalledFactory)
{
    auto layer = VivuLayer::create<ProbeLayer>(QStringLiteral("edited"));
    EXPECT_EQ(layer->layerUIController(), nullptr); // no factory installed

    QStringList asked;
    // The factory is called with the class name from layerUIControllerClassName.
    VivuLayer::setLayerUIControllerFactory([&](const QString& className) {
        asked.append(className);
        return std::make_shared<RecordingController>();
    });
    auto controller = std::dynamic_pointer_cast<RecordingController>(layer->layerUIController());
    ASSERT_TRUE(controller);
    // The controller is made once and kept: a second lookup returns the same object, the factory
    // was asked only once, and the controller was bound to the layer exactly once.
    EXPECT_EQ(layer->layerUIController(), controller);
    EXPECT_EQ(asked, QStringList({"VivuLayerUIController"}));
    EXPECT_EQ(controller->calls, 1);
    EXPECT_EQ(controller->represented.lock(), layer);
    EXPECT_EQ(VivuLayer::create(QStringLiteral("plain"))->layerUIController(), nullptr);
    // The factory is shared by all layers and its lambda captures a local list by reference, so it
    // must be cleared before that list goes out of scope.
    VivuLayer::setLayerUIControllerFactory(nullptr);
}
