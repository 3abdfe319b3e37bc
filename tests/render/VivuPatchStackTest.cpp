/*
 * Exercises the layer stack of VivuPatch and VivuTiledPatch. It covers inserting, replacing,
 * moving and removing layers and what each does to owners and parent links, as well as queries
 * that walk the stack from the top and reference capture across element sub-patches. It also
 * checks dirty marking after a change at an index, clamping in the canvas and timeline setters,
 * settings passed down into nested sub-patches, frame conversion through element windows, and node
 * observer notices. Stacks are built top first with the helpers below and compared by name through
 * layerNames.
 */
#include "RenderTestDoubles.h"
#include "VivuTiledPatch.h"
#include "TBNNodeObserver.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// Each layer is a CountingLayer, so tests can read its compMarks count.
QList<VivuLayerPtr> makeLayers(const QStringList& names)
{
    QList<VivuLayerPtr> layers;
    for (const QString& name : names)
        layers.append(VivuLayer::create<CountingLayer>(name));
    return layers;
}

// A patch whose stack is `names`, top first.
std::shared_ptr<VivuPatch> patchWithStack(const QStringList& names)
{
    auto patch = std::make_shared<VivuPatch>();
    const QList<VivuLayerPtr> layers = makeLayers(names);
    // Inserting layer i at index i keeps the list order, so the first name ends up at the top of
    // the stack.
    for (qint64 i = 0; i < layers.size(); ++i)
        patch->insertLayer(layers.at(i), i);
    return patch;
}

// Returns the first layer in the patch's own stack with that name, or null; sub-patches are not
// searched.
VivuLayerPtr layerNamed(const VivuPatch& patch, const QString& name)
{
    for (const VivuLayerPtr& layer : patch.layers()) {
        if (layer->name() == name)
            return layer;
    }
    return nullptr;
}

} // namespace

TEST(VivuPatchStack, InsertionClampsTheIndexAndIgnoresLayersAlreadyInTheStack)
{
    struct Case {
        qint64 index;
        QStringList expected;
    };
    // Indexes are clamped into 0 … 3 for this three-layer stack: -5 inserts at the top like 0, and
    // 99 appends like 3.
    const QList<Case> cases = {
        {-5, {"N", "A", "B", "C"}},
        {0, {"N", "A", "B", "C"}},
        {2, {"A", "B", "N", "C"}},
        {3, {"A", "B", "C", "N"}},
        {99, {"A", "B", "C", "N"}},
    };
    for (const Case& c : cases) {
        auto patch = patchWithStack({"A", "B", "C"});
        auto layer = VivuLayer::create<CountingLayer>(QStringLiteral("N"));
        patch->insertLayer(layer, c.index);
        EXPECT_EQ(layerNames(patch->layers()), c.expected) << "index " << c.index;
        // Inserting also makes the patch the layer's owner.
        EXPECT_EQ(layer->owner(), patch.get());

        // Adding a layer the stack already holds and inserting null both leave the stack
        // unchanged.
        patch->addLayer(layer); // already in the stack
        patch->insertLayer(nullptr, 0);
        EXPECT_EQ(layerNames(patch->layers()), c.expected);
    }
}

TEST(VivuPatchStack, ReplacingTakesTheListBottomFirstAndReleasesTheLayersLeftOut)
{
    auto patch = patchWithStack({"X", "Y"});
    const VivuLayerPtr x = layerNamed(*patch, "X");
    const VivuLayerPtr y = layerNamed(*patch, "Y");
    const QList<VivuLayerPtr> fresh = makeLayers({"A", "B", "C"});

    // The list is read bottom first, so A, Y, B, C becomes the top-first stack C, B, Y, A. Y stays
    // with the patch, and X, left out of the list, loses its owner.
    patch->replaceLayersWith({fresh.at(0), y, fresh.at(1), fresh.at(2)});

    EXPECT_EQ(layerNames(patch->layers()), QStringList({"C", "B", "Y", "A"}));
    EXPECT_EQ(x->owner(), nullptr);
    EXPECT_EQ(y->owner(), patch.get());
    EXPECT_EQ(fresh.at(2)->owner(), patch.get());
}

TEST(VivuPatchStack, MovingLayersAsABlock)
{
    struct Case {
        QStringList moved;
        qint64 index;
        QStringList expected;
    };
    // The stack is A, X, C, D, E. Moved layers above the target are taken out before the index is
    // applied. For C and A moved to 3, both lie above 3, so the block goes to index 1 of X, D, E
    // and keeps the given order C, A. An empty list moves nothing.
    const QList<Case> cases = {
        // A layer above the target is counted out of the index: X from 1 to 4 lands at 3.
        {{"X"}, 4, {"A", "C", "D", "X", "E"}},
        {{"D"}, 1, {"A", "D", "X", "C", "E"}},
        {{"C", "A"}, 3, {"X", "C", "A", "D", "E"}},
        // Targets beyond the remaining stack are clamped.
        {{"X"}, 99, {"A", "C", "D", "E", "X"}},
        {{"E"}, -3, {"E", "A", "X", "C", "D"}},
        {{}, 2, {"A", "X", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        auto patch = patchWithStack({"A", "X", "C", "D", "E"});
        QList<VivuLayerPtr> moved;
        for (const QString& name : c.moved)
            moved.append(layerNamed(*patch, name));
        patch->moveLayers(moved, c.index);
        EXPECT_EQ(layerNames(patch->layers()), c.expected) << c.moved.join(',').toStdString() << " to " << c.index;
    }
}

TEST(VivuPatchStack, RemovingALayerReleasesItAndClearsItsChildrensParent)
{
    // child's parent is parent and other's parent is child, so removing parent must cut the first
    // link and keep the second.
    auto patch = patchWithStack({"child", "parent", "other"});
    const VivuLayerPtr parent = layerNamed(*patch, "parent");
    const VivuLayerPtr child = layerNamed(*patch, "child");
    const VivuLayerPtr other = layerNamed(*patch, "other");
    child->setParentLayer(parent);
    other->setParentLayer(child);
    EXPECT_TRUE(patch->layerHasChildLayers(parent.get()));

    patch->removeLayer(parent);

    EXPECT_EQ(layerNames(patch->layers()), QStringList({"child", "other"}));
    EXPECT_EQ(parent->owner(), nullptr);
    EXPECT_EQ(child->parentLayer(), nullptr);
    EXPECT_EQ(other->parentLayer(), child);

    // Removing a layer that is already gone does nothing; removeAllLayers then releases every
    // remaining owner.
    patch->removeLayer(parent); // no longer in the stack
    patch->removeAllLayers();
    EXPECT_TRUE(patch->layers().isEmpty());
    EXPECT_EQ(child->owner(), nullptr);
}

TEST(VivuPatchStack, QueriesOfTheStack)
{
    auto patch = patchWithStack({"A", "B", "C", "D"});
    const VivuLayerPtr a = layerNamed(*patch, "A");
    const VivuLayerPtr b = layerNamed(*patch, "B");
    const VivuLayerPtr c = layerNamed(*patch, "C");
    const VivuLayerPtr d = layerNamed(*patch, "D");
    // B is hidden and C is only hidden from editing, so render-visibility queries skip B but keep
    // C, while the editing list drops only C.
    b->setHidden(true);
    c->setHiddenFromEditing(true);
    a->setTag(11);
    d->setTag(44);

    EXPECT_EQ(patch->layerBelowLayer(a.get()), b);
    EXPECT_EQ(patch->layerBelowLayer(d.get()), nullptr);
    // A null start begins at the top of the stack; starting from D at the bottom, or from a layer
    // not in the stack, gives null.
    EXPECT_EQ(patch->layerWithRenderVisibilityBelowLayer(nullptr), a);
    EXPECT_EQ(patch->layerWithRenderVisibilityBelowLayer(a.get()), c);
    EXPECT_EQ(patch->layerWithRenderVisibilityBelowLayer(d.get()), nullptr);
    auto stranger = VivuLayer::create(QStringLiteral("stranger"));
    EXPECT_EQ(patch->layerWithRenderVisibilityBelowLayer(stranger.get()), nullptr);
    EXPECT_EQ(patch->indexOfLayer(stranger.get()), VivuNotFound);
    EXPECT_EQ(layerNames(patch->layersVisibleInEditing()), QStringList({"A", "B", "D"}));
    // Tag 44 was set on D; 45 matches no layer or sublayer.
    EXPECT_EQ(patch->layerOrSublayerWithSceneTag(44), d);
    EXPECT_EQ(patch->layerOrSublayerWithSceneTag(45), nullptr);
}

TEST(VivuPatchStack, ReferencesToALayerAreCapturedAndClearedDownThroughElements)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    auto parent = VivuLayer::create<CountingLayer>(QStringLiteral("parent"));
    auto sibling = VivuLayer::create<CountingLayer>(QStringLiteral("sibling"));
    auto element = VivuLayer::create<TestElement>(QStringLiteral("element"));
    auto subpatch = VivuTiledPatch::createWithSuperpatch(patch);
    auto nested = VivuLayer::create<CountingLayer>(QStringLiteral("nested"));
    element->setSubpatch(subpatch);
    subpatch->addLayer(nested);
    // Each addLayer puts the layer on top, which gives the order element, sibling, parent that the
    // capture below walks.
    patch->addLayer(parent);
    patch->addLayer(sibling);
    patch->addLayer(element);
    sibling->setParentLayer(parent);
    nested->setParentLayer(parent);

    // In stack order (element, sibling, parent), each element followed by its sub-patch.
    const QVariantList records = patch->captureReferencesToLayer(parent.get());
    // Only two parentLayer links point at parent. nested, inside the element's sub-patch, is found
    // first because the element is on top; sibling comes after it. Each record is a map naming the
    // layer, the property and the value it held.
    ASSERT_EQ(records.size(), 2);
    const QVariantMap first = records.at(0).toMap();
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(first.value("layer")), nested);
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(first.value("value")), parent);
    EXPECT_EQ(first.value("property").toString(), QStringLiteral("parentLayer"));
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(records.at(1).toMap().value("layer")), sibling);

    // Clearing sets both links to null, including the one inside the sub-patch, and leaves nothing
    // for a later capture.
    patch->clearReferencesToLayer(parent.get());
    EXPECT_EQ(sibling->parentLayer(), nullptr);
    EXPECT_EQ(nested->parentLayer(), nullptr);
    EXPECT_TRUE(patch->captureReferencesToLayer(parent.get()).isEmpty());
}

TEST(VivuPatchStack, AChangeAtAnIndexMarksOnlyTheLayersAboveItAndTheOneBelow)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    QList<std::shared_ptr<CountingLayer>> layers;
    for (int i = 0; i < 6; ++i) {
        layers.append(VivuLayer::create<CountingLayer>(QStringLiteral("L%1").arg(i)));
        // L0 … L5 end up top first at indexes 0 … 5; the marks from these inserts are reset before
        // the measured change.
        patch->insertLayer(layers.last(), i);
    }
    for (const auto& layer : layers)
        layer->compMarks = 0;

    // The new layer lands at index 2: the layers at 0 … 3 are marked, those below keep their tiles.
    auto inserted = VivuLayer::create<CountingLayer>(QStringLiteral("new"));
    // At index 2 the new layer pushes L2 down to 3. The new layer, L0 and L1 at 0 … 2, and L2 just
    // below are each marked once; L3 … L5 are not.
    patch->insertLayer(inserted, 2);
    EXPECT_EQ(inserted->compMarks, 1);
    const QList<int> expected = {1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layers.at(i)->compMarks, expected.at(i)) << "layer L" << i;

    for (const auto& layer : layers)
        layer->compMarks = 0;
    // VivuNotFound as the index marks no layer.
    patch->layerCompositingOrderWasModifiedAtIndex(VivuNotFound);
    for (const auto& layer : layers)
        EXPECT_EQ(layer->compMarks, 0);
}

TEST(VivuPatchStack, CanvasLayoutAndTimelineSetters)
{
    auto patch = std::make_shared<VivuPatch>();
    // A plain patch starts with a 640 x 480 canvas, a visible rect over the whole canvas, and a
    // layout extent equal to the canvas height, or to the width once layout is horizontal.
    EXPECT_EQ(patch->canvasSize(), QSizeF(640, 480));
    EXPECT_EQ(patch->canvasVisibleRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(patch->maximumLayoutExtent(), 480);
    patch->setLayoutIsHorizontal(true);
    EXPECT_EQ(patch->maximumLayoutExtent(), 640);

    patch->setCanvasVisibleRect(QRectF(10, 10, 100, 50));
    EXPECT_EQ(patch->canvasVisibleRect(), QRectF(10, 10, 100, 50));
    // A rect with negative width resets the visible rect to the whole canvas instead of keeping
    // the last rect.
    patch->setCanvasVisibleRect(QRectF(10, 10, -1, 50));
    EXPECT_EQ(patch->canvasVisibleRect(), QRectF(0, 0, 640, 480));

    // A size with a zero or negative side is refused, and fractional sides are truncated: 320.9 x
    // 200.2 becomes 320 x 200.
    patch->setCanvasSize(QSizeF(0, 100));
    patch->setCanvasSize(QSizeF(320, -4));
    EXPECT_EQ(patch->canvasSize(), QSizeF(640, 480));
    patch->setCanvasSize(QSizeF(320.9, 200.2));
    EXPECT_EQ(patch->canvasSize(), QSizeF(320, 200));

    // Zero duration and zero rate leave 100 frames and 24 fps; a fractional rate such as 12.5 is
    // kept.
    patch->setDurationInFrames(0);
    patch->setFramesPerSecond(0);
    EXPECT_EQ(patch->durationInFrames(), 100);
    EXPECT_EQ(patch->framesPerSecond(), 24);
    patch->setDurationInFrames(30);
    patch->setFramesPerSecond(12.5);
    EXPECT_EQ(patch->durationInFrames(), 30);
    EXPECT_EQ(patch->framesPerSecond(), 12.5);
}

TEST(VivuPatchStack, TimingAndFlagsReachElementSubpatchesAtEveryDepth)
{
    // screen holds outer, whose sub-patch holds inner, so the settings below must pass two levels
    // down.
    auto screen = std::make_shared<VivuTiledPatch>();
    auto outer = VivuLayer::create<TestElement>(QStringLiteral("outer"));
    auto outerPatch = VivuTiledPatch::createWithSuperpatch(screen);
    outer->setSubpatch(outerPatch);
    screen->addLayer(outer);
    auto inner = VivuLayer::create<TestElement>(QStringLiteral("inner"));
    auto innerPatch = VivuTiledPatch::createWithSuperpatch(outerPatch);
    inner->setSubpatch(innerPatch);
    outerPatch->addLayer(inner);

    screen->setDurationInFrames(48);
    screen->setFramesPerSecond(30);
    screen->setIsTimeVariant(false);
    screen->setAutokeyframingEnabled(true);
    screen->setAutoposingEnabled(true);
    screen->setAutokeyframingPropertyMask(0x5);
    screen->setMaximumLayoutExtent(2000);

    // Every setting made on screen reads back the same from both sub-patches.
    for (const auto& patch : {outerPatch, innerPatch}) {
        EXPECT_EQ(patch->durationInFrames(), 48);
        EXPECT_EQ(patch->framesPerSecond(), 30);
        EXPECT_FALSE(patch->isTimeVariant());
        EXPECT_TRUE(patch->isAutokeyframingEnabled());
        EXPECT_TRUE(patch->isAutoposingEnabled());
        EXPECT_EQ(patch->autokeyframingPropertyMask(), 0x5u);
        EXPECT_EQ(patch->maximumLayoutExtent(), 2000);
    }

    auto node = ZWStreamNode::create<StubNode>(QStringLiteral("deep"));
    innerPatch->addNode(node);
    // A node in the inner sub-patch is found only by the search that goes through element
    // sublayers.
    EXPECT_TRUE(screen->containsNodeIncludingElementSublayers(node.get()));
    EXPECT_FALSE(screen->containsNode(node.get()));
}

TEST(VivuPatchStack, FramesConvertThroughTheElementsThatHoldALayer)
{
    auto screen = std::make_shared<VivuTiledPatch>();
    auto element = VivuLayer::create<TestElement>(QStringLiteral("element"));
    // With window 10, 20, frame 25 on the screen becomes frame 25 - 10 = 15 inside the element's
    // sub-patch, and 15 converts back to 25; frames 9 and 30 fall outside the window.
    element->setWindow(10, 20);
    auto subpatch = VivuTiledPatch::createWithSuperpatch(screen);
    element->setSubpatch(subpatch);
    screen->addLayer(element);
    auto layer = VivuLayer::create<CountingLayer>(QStringLiteral("inside"));
    subpatch->addLayer(layer);

    // The cache starts empty and is filled with the chain from the screen through the element to
    // the sub-patch; once filled, later calls use it as it is.
    std::optional<VivuParentChain> cache;
    EXPECT_EQ(screen->convertFrameToLayer(25, layer.get(), &cache), 15);
    ASSERT_TRUE(cache.has_value());
    EXPECT_EQ(*cache, VivuParentChain({screen.get(), element.get(), subpatch.get()}));
    EXPECT_EQ(screen->convertFrameFromLayer(15, layer.get(), &cache), 25);

    // Outside the element's window the frame has no counterpart.
    EXPECT_EQ(screen->convertFrameToLayer(30, layer.get(), nullptr), VivuNotFound);
    EXPECT_EQ(screen->convertFrameToLayer(9, layer.get(), nullptr), VivuNotFound);

    // The cached chain is used as it is.
    element->setWindow(4, -1);
    // After the window moves to start at 4, the cached chain gives 25 - 4 = 21.
    EXPECT_EQ(screen->convertFrameToLayer(25, layer.get(), &cache), 21);

    auto stranger = VivuLayer::create(QStringLiteral("stranger"));
    // A layer outside the tree converts to the same frame but has no frame back, and the element
    // itself, held by no element, keeps frame 25.
    EXPECT_EQ(screen->convertFrameToLayer(25, stranger.get(), nullptr), 25);
    EXPECT_EQ(screen->convertFrameFromLayer(25, stranger.get(), nullptr), VivuNotFound);
    EXPECT_EQ(screen->convertFrameToLayer(25, element.get(), nullptr), 25);
}

TEST(VivuPatchStack, SettingTheStreamSyncModeIsRefused)
{
    auto patch = std::make_shared<VivuPatch>();
    ZWLogCapture log;
    // The setter only logs; the mode stays 1, and the patch reports that it prefers render speed
    // to precision.
    patch->setStreamSyncMode(3);
    EXPECT_EQ(patch->streamSyncMode(), 1);
    EXPECT_TRUE(patch->prefersRenderSpeedToPrecision());
    EXPECT_TRUE(log.contains(QStringLiteral("should not be called")));
    // A tiled patch built on this patch's surface pool is compatible; a freshly made patch is not.
    EXPECT_TRUE(patch->isCompatibleWithPatch(std::make_shared<VivuTiledPatch>(patch->surfacePool()).get()));
    EXPECT_FALSE(patch->isCompatibleWithPatch(std::make_shared<VivuPatch>().get()));
}

TEST(VivuPatchStack, NodeObserversHearWhichLayersNodeWasModified)
{
    // Records every notice so the test can check the node list, the patch and the info map.
    struct Observer : TBNNodeObserver {
        void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                               const QVariantMap& info) override
        {
            heard.append({nodes, patch, info});
        }
        struct Entry {
            QList<std::shared_ptr<TBNNode>> nodes;
            TBNMutablePatch* patch;
            QVariantMap info;
        };
        QList<Entry> heard;
    };
    auto patch = std::make_shared<VivuPatch>();
    auto node = ZWStreamNode::create<StubNode>(QStringLiteral("src"));
    auto layer = makeLayerWithSource<CountingLayer>(QStringLiteral("L"), node);
    // Notices go through the owning patch to its observers, so a layer with no owner, or a patch
    // with no observers, reaches nobody; only the third call is heard.
    layer->ownedNodeWasModified(node); // no owner yet: nobody hears
    patch->addLayer(layer);
    layer->ownedNodeWasModified(node); // no observers yet
    Observer observer;
    patch->addNodeObserver(&observer);
    layer->ownedNodeWasModified(node);

    ASSERT_EQ(observer.heard.size(), 1);
    EXPECT_EQ(observer.heard.first().nodes, QList<std::shared_ptr<TBNNode>>({node}));
    EXPECT_EQ(observer.heard.first().patch, patch.get());
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(observer.heard.first().info.value("layer")), layer);

    // The search for layers owning a kind of node goes into element sub-patches.
    auto element = VivuLayer::create<TestElement>(QStringLiteral("element"));
    auto subpatch = std::make_shared<VivuTiledPatch>();
    element->setSubpatch(subpatch);
    subpatch->addLayer(makeLayerWithSource<CountingLayer>(QStringLiteral("inner"), ZWStreamNode::create<StubNode>()));
    subpatch->addLayer(VivuLayer::create<CountingLayer>(QStringLiteral("bare")));
    patch->addLayer(element);
    // The element is on top, so its sub-patch's inner layer comes before L; bare owns no node, and
    // the element itself is not listed.
    EXPECT_EQ(layerNames(patch->layersIncludingSublayersThatOwnNodeOfClass(StubNode::staticClassInfo())),
              QStringList({"inner", "L"}));
}
