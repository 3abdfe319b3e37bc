/*
 * Tests the content layer through a small subclass whose node holds a list of strings: poses copy
 * that list in and out, each applied pose's frame is recorded and each asset take is counted. A
 * fake document hands out rising tags from 8192 and records the tags given back, so tests can
 * check which pose or layer held which tag. Most tests build a layer, often in a tiled patch, add
 * or auto-create poses, apply frames and then check the node's list, the pose list, undo and redo,
 * copies and archives, including keys from older archives.
 */
#include "PlinthMemoryCoder.h"
#include "VivuContentLayer.h"
#include "VivuDocumentServices.h"
#include "VivuDocumentTime.h"
#include "VivuNodeSet.h"
#include "VivuRenderTypes.h"
#include "VivuShapePose.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTorvixFilterNode.h"
#include "ZWClassRegistry.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <gtest/gtest.h>

namespace {

// A content node holding a list of strings as its "content".
class TextListNode : public VivuNode {
    ZW_OBJECT(TextListNode, VivuNode)
public:
    // The single output is what the layer's chain connects from, as the wiring test checks.
    explicit TextListNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("out"))});
    }
    // The list a pose writes into the node and reads back from it.
    QVariantList content;
};
ZW_DEFINE_CLASS(TextListNode, VivuNode)

// A content layer whose content is its node's list, with poses and auto-posing like the shape layer.
class ListLayer : public VivuContentLayer {
    ZW_OBJECT(ListLayer, VivuContentLayer)
public:
    void initWithName(const QString& name) override
    {
        VivuContentLayer::initWithName(name);
        // After the base setup, installs the list node in the image-source role, where node()
        // looks for it through sourceNode().
        _setOwnedNode(ZWStreamNode::create<TextListNode>(name), kVivuLayerNodeRole_ImageSource);
    }
    // Null when the source node is missing or of another type.
    TextListNode* node() const { return dynamic_cast<TextListNode*>(sourceNode().get()); }
    bool allowsContentPoseAnimation() const override { return true; }
    bool allowAutopose() const override { return true; }
    VivuNodePtr applyContentPose(const VivuContentPosePtr& pose, qint64 frame) override
    {
        // The frame is recorded before anything else, so tests see every call, even one that finds
        // no node.
        applied.append(frame);
        if (!node())
            return nullptr;
        node()->content = pose->contentArray();
        // Otherwise the pose's list replaces the node's, and the source node is returned.
        return std::dynamic_pointer_cast<VivuNode>(sourceNode());
    }
    // Copies the node's current list into the pose; an auto-posing edit stores what was drawn this
    // way.
    void captureContentIntoPose(const VivuContentPosePtr& pose) override { pose->setContentArray(node()->content); }
    void takeContentFromAssetObject(const ZWObjectPtr& object, qint64 tag) override
    {
        // Counts calls before the base class does the taking.
        ++takes;
        VivuContentLayer::takeContentFromAssetObject(object, tag);
    }
    QList<qint64> applied;
    int takes = 0;
};
ZW_DEFINE_CLASS(ListLayer, VivuContentLayer)

class TagDocument : public VivuDocumentServices, public VivuDocumentTime {
public:
    // Pre-increment makes 8192 the first tag handed out, then 8193 and so on.
    qint64 retainAvailableTag() override { return ++last; }
    // Keeps the order tags come back in, which the undo and scene-tag tests compare.
    void releaseTag(qint64 tag) override { released.append(tag); }
    // Returns the low bound, so nothing depends on chance.
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }
    qint64 currentFrame() const override { return 0; }
    QList<ZWObjectPtr> documentAssets() const override { return assets; }
    qint64 last = 8191;
    QList<qint64> released;
    QList<ZWObjectPtr> assets;
};

class TestAsset : public ZWObject, public VivuDocumentAsset {
    ZW_OBJECT(TestAsset, ZWObject)
public:
    qint64 tag() const override { return m_tag; }
    // Reports its tag but no object to take content from.
    ZWObjectPtr assetObject() const override { return nullptr; }
    qint64 m_tag = 0;
};
ZW_DEFINE_CLASS(TestAsset, ZWObject)

void registerTypes()
{
    // The two test classes are registered by name so that archives naming them can be decoded.
    VivuRenderRegisterTypes();
    ZWClassRegistry::shared().registerClass<TextListNode>();
    ZWClassRegistry::shared().registerClass<ListLayer>();
}

VivuContentPosePtr poseAt(qint64 frame, qint64 tag, const QString& content = QString())
{
    auto pose = VivuContentPose::create();
    pose->setFrameIndex(frame);
    pose->setTag(tag);
    // Without content the pose's list is left as created; otherwise it holds the one string.
    if (!content.isNull())
        pose->setContentArray({content});
    return pose;
}

QList<qint64> frames(const QList<VivuContentPosePtr>& poses)
{
    QList<qint64> result;
    for (const VivuContentPosePtr& pose : poses)
        result.append(pose->frameIndex());
    return result;
}

void applyFrame(VivuLayer& layer, qint64 frame)
{
    VivuNodeSet nodes;
    // A throwaway node set; only the layer's effect on its own node is checked.
    layer.applyValuesAtFrameIndex(frame, nodes);
}

struct LayerInPatch {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<ListLayer> layer;
    LayerInPatch()
    {
        registerTypes();
        layer = VivuLayer::create<ListLayer>(QStringLiteral("list"));
        // Adding the layer to a patch gives it an owner, and the wiring test then finds its filter
        // in this patch.
        patch->addLayer(layer);
    }
};

} // namespace

TEST(VivuContentLayer, ChainIsWiredOnTheFirstOwnerAndTheFilterSwitchesInAndOut)
{
    LayerInPatch f;
    // Before the filter is enabled it exists and sits in the patch unconnected, while the source
    // feeds the transform directly and the transform feeds the comp, which is the output.
    const auto filter = f.layer->filterNode();
    const auto trs = f.layer->transformNode();
    const auto comp = f.layer->ownedNodeForRole(kVivuLayerNodeRole_Comp);
    ASSERT_TRUE(filter && trs && comp);
    EXPECT_TRUE(std::dynamic_pointer_cast<VivuTorvixFilterNode>(filter));
    EXPECT_EQ(filter->name(), QStringLiteral("torvix filter: list"));
    EXPECT_TRUE(f.patch->containsNode(filter.get()));
    EXPECT_FALSE(filter->primeInput()->connectedOutput());
    EXPECT_EQ(trs->primeInput()->connectedOutput(), f.layer->sourceNode()->primeOutput());
    EXPECT_EQ(comp->primeInput()->connectedOutput(), trs->primeOutput());
    EXPECT_EQ(f.layer->outputNode(), comp);

    // Enabling twice must still leave one filter in the patch, now spliced between source and
    // transform.
    f.layer->setTorvixFilterEnabled(true);
    f.layer->setTorvixFilterEnabled(true);
    EXPECT_EQ(filter->primeInput()->connectedOutput(), f.layer->sourceNode()->primeOutput());
    EXPECT_EQ(trs->primeInput()->connectedOutput(), filter->primeOutput());
    EXPECT_EQ(f.patch->allNodes().count(filter), 1);
    const QStringList filterParameters = filter->keyframeableProperties();
    ASSERT_FALSE(filterParameters.isEmpty());
    // The filter's parameters join the end of the layer's keyframeable list, and a lookup by one
    // of them finds the filter.
    EXPECT_TRUE(f.layer->allKeyframeableProperties().endsWith(filterParameters.last()));
    EXPECT_EQ(f.layer->nodeForKeyframeableParameterNamed(filterParameters.first()), filter);

    // Disabling unhooks the filter and reconnects the source straight to the transform.
    f.layer->setTorvixFilterEnabled(false);
    EXPECT_FALSE(filter->primeInput()->connectedOutput());
    EXPECT_EQ(trs->primeInput()->connectedOutput(), f.layer->sourceNode()->primeOutput());

    // Renaming the layer renames its source node too.
    f.layer->setName(QStringLiteral("renamed"));
    EXPECT_EQ(f.layer->sourceNode()->name(), QStringLiteral("renamed"));
}

TEST(VivuContentLayer, PoseInEffectGovernsFromItsFrameToTheNext)
{
    auto layer = VivuLayer::create<ListLayer>(QStringLiteral("l"));
    EXPECT_FALSE(layer->contentPoseInEffectAtFrameIndex(5));
    const auto ten = poseAt(10, 1);
    const auto twenty = poseAt(20, 2);
    layer->addContentPose(twenty);
    layer->addContentPose(ten);
    // A null pose is ignored, and the list stays sorted by frame whatever the order of adding.
    layer->addContentPose(nullptr);
    EXPECT_EQ(frames(layer->contentPoses()), (QList<qint64>{10, 20}));
    // Frames before the first pose fall to it; each pose then governs until the next one's frame,
    // so 19 is still ten and 20 is twenty.
    for (const qint64 frame : {0, 9, 10, 15, 19})
        EXPECT_EQ(layer->contentPoseInEffectAtFrameIndex(frame), ten) << frame;
    for (const qint64 frame : {20, 21, 500})
        EXPECT_EQ(layer->contentPoseInEffectAtFrameIndex(frame), twenty) << frame;
    // The pose flag marks only a pose's own frame: set at 10, clear at 11.
    EXPECT_EQ(layer->contentTypeAtFrame(10) & VivuContentLayer::kPoseCellFlag, VivuContentLayer::kPoseCellFlag);
    EXPECT_EQ(layer->contentTypeAtFrame(11) & VivuContentLayer::kPoseCellFlag, 0u);
    EXPECT_TRUE(layer->hasAnimation());
}

TEST(VivuContentLayer, AppliesAPoseOnceAndAnAliasNotAgain)
{
    auto layer = VivuLayer::create<ListLayer>(QStringLiteral("l"));
    const auto ten = poseAt(10, 1, QStringLiteral("A"));
    layer->addContentPose(ten);
    // The alias at 20 shares the pose at 10, with its tag 1 and content A, as the last checks
    // show.
    auto alias = VivuContentPose::createAliasOf(ten);
    alias->setFrameIndex(20);
    layer->addContentPose(alias);
    layer->addContentPose(poseAt(30, 3, QStringLiteral("C")));

    // Frames 0 and 15 both show the pose at 10, so it is applied once, at frame 0.
    applyFrame(*layer, 0);
    applyFrame(*layer, 15);
    EXPECT_EQ(layer->applied, (QList<qint64>{0}));
    EXPECT_EQ(layer->node()->content, QVariantList{QStringLiteral("A")});
    applyFrame(*layer, 25); // the alias shows the same pose: nothing new
    EXPECT_EQ(layer->applied, (QList<qint64>{0}));
    // Frame 30 brings a new pose, which is applied and recorded as 30.
    applyFrame(*layer, 30);
    EXPECT_EQ(layer->node()->content, QVariantList{QStringLiteral("C")});
    EXPECT_EQ(layer->applied, (QList<qint64>{0, 30}));
    EXPECT_EQ(alias->tag(), 1);
    EXPECT_EQ(alias->contentArray(), QVariantList{QStringLiteral("A")});
}

TEST(VivuContentLayer, RipplingPoses)
{
    struct Row {
        qint64 offset;
        QList<qint64> expected;
    };
    // Poses at 5, 12 and 30 are rippled from frame 10: with −5 the pose at 12 is dropped and 30
    // moves to 25; with +5, 12 becomes 17 and 30 becomes 35; with 0 nothing moves. Frame 5, before
    // 10, never moves.
    const Row rows[] = {{-5, {5, 25}}, {5, {5, 17, 35}}, {0, {5, 12, 30}}};
    for (const Row& row : rows) {
        auto layer = VivuLayer::create<ListLayer>(QStringLiteral("l"));
        for (const qint64 frame : {5, 12, 30})
            layer->addContentPose(poseAt(frame, frame));
        layer->rippleKeyframesAtFrame(10, row.offset);
        EXPECT_EQ(frames(layer->contentPoses()), row.expected) << row.offset;
    }
}

TEST(VivuContentLayer, AutoPosingCreatesAPoseThatUndoRemovesAgain)
{
    LayerInPatch f;
    f.patch->setAutoposingEnabled(true);
    ZWUndoManager undo;
    int notifications = 0;
    // Counts patch-modified notifications posted for this patch only.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, f.patch.get(), [&](const ZWNotification&) { ++notifications; });

    f.layer->node()->content = {QStringLiteral("drawn")};
    bool modified = false;
    undo.beginUndoGrouping();
    // The first edit at 7 creates the pose, capturing the drawn list, and reports a change.
    f.layer->contentWasUpdatedInUIActionAtFrame(7, &undo, &modified);
    undo.endUndoGrouping();
    EXPECT_TRUE(modified);
    ASSERT_TRUE(f.layer->contentPoseAtFrame(7));
    EXPECT_EQ(f.layer->contentPoseAtFrame(7)->contentArray(), QVariantList{QStringLiteral("drawn")});

    // A second edit at the same frame goes into the same pose.
    f.layer->node()->content = {QStringLiteral("redrawn")};
    // This time the flag comes back false: the pose is updated, not added.
    f.layer->contentWasUpdatedInUIActionAtFrame(7, &undo, &modified);
    EXPECT_FALSE(modified);
    EXPECT_EQ(f.layer->contentPoses().size(), 1);
    EXPECT_EQ(f.layer->contentPoseAtFrame(7)->contentArray(), QVariantList{QStringLiteral("redrawn")});

    // Undo removes the pose and posts the one notification counted so far; redo restores it and
    // posts another.
    undo.undo();
    EXPECT_TRUE(f.layer->contentPoses().isEmpty());
    EXPECT_EQ(notifications, 1);
    undo.redo();
    ASSERT_TRUE(f.layer->contentPoseAtFrame(7));
    EXPECT_EQ(notifications, 2);

    // Without auto-posing an edit goes into the first pose.
    f.patch->setAutoposingEnabled(false);
    f.layer->node()->content = {QStringLiteral("third")};
    // With auto-posing off, the edit at 40 updates the only pose, the one at 7, and adds none.
    f.layer->contentWasUpdatedInUIActionAtFrame(40, &undo, &modified);
    EXPECT_FALSE(modified);
    EXPECT_EQ(f.layer->contentPoses().size(), 1);
    EXPECT_EQ(f.layer->contentPoseAtFrame(7)->contentArray(), QVariantList{QStringLiteral("third")});

    ZWLogCapture log;
    // Undo records for frames 99 and 98 match no pose, so each call logs one line.
    f.layer->deletePoseFromUndo({{QStringLiteral("frameIndex"), 99}});
    f.layer->createPoseFromUndo({{QStringLiteral("frameIndex"), 98}});
    EXPECT_EQ(log.count(QStringLiteral("no pose at index")), 2);
}

TEST(VivuContentLayer, AutoPosesAtTwoFramesKeepTheirOwnContent)
{
    // Each new pose gets a tag at once, so the second edit does not land in the first new pose.
    LayerInPatch f;
    TagDocument document;
    // The document supplies tags for the new poses.
    f.patch->setDocument(&document);
    f.patch->setAutoposingEnabled(true);
    f.layer->node()->content = {QStringLiteral("at 5")};
    f.layer->contentWasUpdatedInUIActionAtFrame(5, nullptr, nullptr);
    f.layer->node()->content = {QStringLiteral("at 9")};
    f.layer->contentWasUpdatedInUIActionAtFrame(9, nullptr, nullptr);
    EXPECT_EQ(f.layer->contentPoseAtFrame(5)->contentArray(), QVariantList{QStringLiteral("at 5")});
    EXPECT_EQ(f.layer->contentPoseAtFrame(9)->contentArray(), QVariantList{QStringLiteral("at 9")});
    // The document is destroyed before f, so the patch lets go of it first.
    f.patch->setDocument(nullptr);
}

TEST(VivuContentLayer, PosesKeepTheirOwnIdentityAcrossUndoAndRedo)
{
    LayerInPatch f;
    TagDocument document;
    f.patch->setDocument(&document);
    f.patch->setAutoposingEnabled(true);
    ZWUndoManager undo;
    // Event grouping is off, so the two explicit groups below are the undo steps, undone one at a
    // time.
    undo.setGroupsByEvent(false);
    for (const qint64 frame : {5, 9}) {
        f.layer->node()->content = {QStringLiteral("at %1").arg(frame)};
        undo.beginUndoGrouping();
        f.layer->contentWasUpdatedInUIActionAtFrame(frame, &undo, nullptr);
        undo.endUndoGrouping();
    }
    // Undoing the pose at 9 returns its tag 8193 before undoing the pose at 5 returns 8192.
    undo.undo();
    undo.undo();
    EXPECT_TRUE(f.layer->contentPoses().isEmpty());
    EXPECT_EQ(document.released, (QList<qint64>{8193, 8192})); // nothing leaks
    undo.redo();
    undo.redo();
    // After redo both poses are back, with their own nonzero and distinct tags.
    const VivuContentPosePtr at5 = f.layer->contentPoseAtFrame(5), at9 = f.layer->contentPoseAtFrame(9);
    ASSERT_TRUE(at5 && at9);
    EXPECT_NE(at5->tag(), 0);
    EXPECT_NE(at9->tag(), 0);
    EXPECT_NE(at5->tag(), at9->tag());

    // Each frame shows its own pose, and an edit lands in the pose shown.
    applyFrame(*f.layer, 9);
    EXPECT_EQ(f.layer->node()->content, QVariantList{QStringLiteral("at 9")});
    f.layer->node()->content = {QStringLiteral("edited at 9")};
    f.layer->contentWasUpdatedInUIActionAtFrame(9, &undo, nullptr);
    applyFrame(*f.layer, 5);
    EXPECT_EQ(f.layer->node()->content, QVariantList{QStringLiteral("at 5")});
    applyFrame(*f.layer, 9);
    EXPECT_EQ(f.layer->node()->content, QVariantList{QStringLiteral("edited at 9")});
    f.patch->setDocument(nullptr);
}

TEST(VivuContentLayer, SceneTagsAndCopies)
{
    auto layer = VivuLayer::create<ListLayer>(QStringLiteral("l"));
    const auto original = poseAt(3, 0, QStringLiteral("x"));
    layer->addContentPose(original);
    auto alias = VivuContentPose::createAliasOf(original);
    alias->setFrameIndex(8);
    layer->addContentPose(alias);
    TagDocument document;
    // Tags are drawn in order, first the layer's and then the pose's, which the alias shares.
    layer->acquireSceneTagsWithTagProvider(&document);
    EXPECT_EQ(original->tag(), 8193); // the layer took 8192
    EXPECT_EQ(alias->tag(), 8193);

    // A copy gets new, untagged poses, with the alias pointing at the copy's own original and the
    // content carried over.
    auto copy = std::dynamic_pointer_cast<ListLayer>(layer->copyObject());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->contentPoses().size(), 2);
    EXPECT_EQ(copy->contentPoses().at(0)->tag(), 0);
    EXPECT_EQ(copy->contentPoses().at(1)->tag(), 0);
    EXPECT_EQ(copy->contentPoses().at(1)->aliasedOriginal(), copy->contentPoses().at(0));
    EXPECT_EQ(copy->contentPoses().at(0)->contentArray(), QVariantList{QStringLiteral("x")});
    EXPECT_NE(copy->contentPoses().at(0), original);

    // Releasing gives back the layer's tag and then the pose's, and clears the pose's tag.
    layer->releaseSceneTagsWithTagProvider(&document);
    EXPECT_EQ(document.released, (QList<qint64>{8192, 8193}));
    EXPECT_EQ(original->tag(), 0);
}

TEST(VivuContentLayer, AssetContentIsTakenOncePerTag)
{
    auto layer = VivuLayer::create<ListLayer>(QStringLiteral("l"));
    TagDocument document;
    auto asset = std::make_shared<TestAsset>();
    asset->m_tag = 42;
    // A plain object sits before the asset with tag 42 in the list.
    document.assets = {std::make_shared<ZWObject>(), asset};
    layer->takeContentIfNeededFromAssets(document.assets);
    EXPECT_EQ(layer->takes, 0); // no source tag
    // Once the layer names tag 42 as its source, two calls take content only once and remember the
    // tag.
    layer->setLayerContentSourceTag(42);
    layer->takeContentIfNeededFromAssets(document.assets);
    layer->takeContentIfNeededFromAssets(document.assets);
    EXPECT_EQ(layer->takes, 1);
    EXPECT_EQ(layer->lastTakenContentSourceTag(), 42);
}

TEST(VivuContentLayer, ArchiveRoundTripAndLegacyKeys)
{
    registerTypes();
    auto layer = VivuLayer::create<ListLayer>(QStringLiteral("l"));
    const auto ten = poseAt(10, 5, QStringLiteral("ten"));
    ten->setContentBoundingBox(QRectF(1, 2, 3, 4));
    layer->addContentPose(ten);
    auto alias = VivuContentPose::createAliasOf(ten);
    alias->setFrameIndex(30);
    layer->addContentPose(alias);
    // Flags, variable name, source type and source tag must all survive the keyed archive
    // alongside the poses.
    layer->setDynamic(true);
    layer->setContentVariableName(QStringLiteral("photo"));
    layer->setLayerContentSourceType(1);
    layer->setLayerContentSourceTag(77);

    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(layer, &error);
    auto loaded = std::dynamic_pointer_cast<ListLayer>(ZWKeyedUnarchiver::unarchiveObjectWithData(data, nullptr, &error));
    ASSERT_TRUE(loaded) << error.description.toStdString();
    ASSERT_EQ(loaded->contentPoses().size(), 2);
    EXPECT_EQ(loaded->contentPoses().at(0)->contentArray(), QVariantList{QStringLiteral("ten")});
    // The bounding box is set and read back through differently named calls.
    EXPECT_EQ(loaded->contentPoses().at(0)->contentBounds(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(loaded->contentPoses().at(1)->aliasedOriginal(), loaded->contentPoses().at(0));
    EXPECT_EQ(loaded->contentPoses().at(1)->frameIndex(), 30);
    EXPECT_TRUE(loaded->isDynamic());
    EXPECT_EQ(loaded->contentVariableName(), QStringLiteral("photo"));
    EXPECT_EQ(loaded->layerContentSourceType(), 1u);
    EXPECT_EQ(loaded->layerContentSourceTag(), 77);

    // An older layer: "Vivu::shapePoses" (one plain pose, one alias of it) and its filter under its own key.
    const QVariantMap shapePose = PlinthMemoryCoder::object(
        QStringLiteral("VivuShapePose"), {{QStringLiteral("Vivu::frameIndex"), 4},
                                          {QStringLiteral("Vivu::tag"), 9},
                                          {QStringLiteral("Vivu::shapes"), QVariantList{QStringLiteral("circle")}}});
    // The older layer keeps its node under the image-source key and its filter under its own key.
    const QVariantMap old = PlinthMemoryCoder::object(
        QStringLiteral("ListLayer"),
        {{QStringLiteral("Vivu::name"), QStringLiteral("old")},
         {QStringLiteral("Vivu::imageSourceNode"), PlinthMemoryCoder::object(QStringLiteral("TextListNode"))},
         {QStringLiteral("Vivu::shapePoses"), QVariantList{shapePose}},
         {QStringLiteral("Vivu::filterNode"), PlinthMemoryCoder::object(QStringLiteral("VivuTorvixFilterNode"))}});
    auto legacy = std::dynamic_pointer_cast<ListLayer>(PlinthMemoryCoder::unarchive(old));
    ASSERT_TRUE(legacy);
    ASSERT_TRUE(legacy->node());
    ASSERT_EQ(legacy->contentPoses().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VivuTorvixFilterNode>(legacy->filterNode()));
    // Applying frame 0 shows that the shape list became the pose's content.
    applyFrame(*legacy, 0);
    EXPECT_EQ(legacy->node()->content, QVariantList{QStringLiteral("circle")});
}

TEST(VivuContentLayer, LegacyShapePoseAliasesBecomeContentPoseAliases)
{
    auto plain = VivuShapePose::create();
    plain->setFrameIndex(2);
    plain->setTag(6);
    plain->setShapes({QStringLiteral("square")});
    auto alias = VivuShapePose::createAliasOf(plain);
    alias->setFrameIndex(12);
    // Converted together, the alias keeps its own frame and takes the original's tag and content
    // through the converted original.
    const QList<VivuContentPosePtr> poses = VivuShapePose::contentPosesFromShapePoses({plain, alias});
    ASSERT_EQ(poses.size(), 2);
    EXPECT_EQ(poses.at(1)->aliasedOriginal(), poses.at(0));
    EXPECT_EQ(poses.at(1)->frameIndex(), 12);
    EXPECT_EQ(poses.at(1)->tag(), 6);
    EXPECT_EQ(poses.at(1)->contentArray(), QVariantList{QStringLiteral("square")});
}

TEST(VivuContentPose, DecodingEdgeCases)
{
    registerTypes();
    // Content under the older key; an alias whose original was not archived.
    auto legacy = std::dynamic_pointer_cast<VivuContentPose>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(
        QStringLiteral("VivuContentPose"),
        {{QStringLiteral("Vivu::frameIndex"), 3}, {QStringLiteral("Vivu::shapes"), QVariantList{QStringLiteral("s")}}})));
    ASSERT_TRUE(legacy);
    // The older shapes key fills the content array.
    EXPECT_EQ(legacy->contentArray(), QVariantList{QStringLiteral("s")});

    const auto original = poseAt(1, 4, QStringLiteral("o"));
    auto alias = VivuContentPose::createAliasOf(original);
    alias->setFrameIndex(9);
    ZWError error;
    // An alias archived without its original decodes as a plain pose that keeps only its frame:
    // tag 0 and no content.
    auto lone = std::dynamic_pointer_cast<VivuContentPose>(ZWKeyedUnarchiver::unarchiveObjectWithData(
        ZWKeyedArchiver::archivedDataWithRootObject(alias, &error), nullptr, &error));
    ASSERT_TRUE(lone);
    EXPECT_FALSE(lone->isAlias());
    EXPECT_EQ(lone->frameIndex(), 9);
    EXPECT_EQ(lone->tag(), 0);
    EXPECT_TRUE(lone->contentArray().isEmpty());

    // A copy of an alias points at the same original, not at a copy of it.
    auto copy = std::dynamic_pointer_cast<VivuContentPose>(alias->copyObject());
    EXPECT_EQ(copy->aliasedOriginal(), original);
    EXPECT_EQ(copy->frameIndex(), 9);
    // Comparison goes by frame: 5 against 9 gives −1, and 9 against 5 gives 1.
    EXPECT_EQ(poseAt(5, 0)->compareFrameIndexTo(*poseAt(9, 0)), -1);
    EXPECT_EQ(poseAt(9, 0)->compareFrameIndexTo(*poseAt(5, 0)), 1);
}
