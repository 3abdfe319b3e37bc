/*
 * Tests the element base: its time window and duration rules, the frame its sublayers see, the
 * notifications sent as it enters or leaves its window, and how changes from its sub-patch are
 * passed on. It also covers content bounds, wiring the filter, adding content layers, and
 * archiving or copying with nested elements. ElementFixture puts a test element into a 40 × 30
 * screen. PatchNotifications counts the notifications posted for one patch, and splits them into
 * those carrying a sender and those carrying only the changed element.
 */
#include "PlinthArchiveTestSupport.h"
#include "ElementTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "QBTClipElementCompNode.h"
#include "VivuDocumentServices.h"
#include "VivuNodeSet.h"
#include "VivuTileMemo.h"
#include "VivuTorvixCompNode.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// A sublayer that records the frames applied to it.
class FrameProbeLayer : public VivuLayer {
    ZW_OBJECT(FrameProbeLayer, VivuLayer)
public:
    // Each applied frame is appended, so a test can compare the full sequence.
    void applyValuesAtFrameIndex(qint64 frame, VivuNodeSet&) override { frames.append(frame); }
    QList<qint64> frames;
};
ZW_DEFINE_CLASS(FrameProbeLayer, VivuLayer)

struct ElementFixture {
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestAppElement> element = makeAppElement(QStringLiteral("card"));

    ElementFixture()
    {
        registerElementTestTypes();
        screen->setCanvasSize(QSizeF(40, 30));
        screen->addLayer(element);
    }
};

// The notifications posted with the patch as object, split by whether they forward a sub-patch change.
struct PatchNotifications {
    // The token keeps the observer registered. The sender key is checked first, so a notification
    // with both keys counts only as forwarded, and a notification with neither key is ignored.
    explicit PatchNotifications(VivuPatch* patch)
        : token(ZWNotificationCenter::defaultCenter().observe(kQBTDocumentPatchWasModifiedNotification, patch,
                                                              [this](const ZWNotification& n) {
                                                                  if (n.userInfo().contains(QStringLiteral("sender")))
                                                                      ++forwarded;
                                                                  else if (n.userInfo().contains(
                                                                               QStringLiteral("modifiedElement")))
                                                                      ++activity;
                                                              }))
    {
    }
    void reset() { activity = forwarded = 0; }
    ZWNotificationToken token;
    int activity = 0;
    int forwarded = 0;
};

} // namespace

TEST(VivuElement, TimeWindowDecidesWhereTheElementProducesOutput)
{
    struct Row {
        qint64 inFrame, duration, frame;
        bool produces;
    };
    // The window is inFrame up to inFrame + duration, end excluded: 10 with 5 gives frames 10 to
    // 14. Duration -1 has no end. The content type is 2 inside the window and 0 outside it.
    const Row rows[] = {
        {10, 5, 9, false}, {10, 5, 10, true},  {10, 5, 14, true},       {10, 5, 15, false},
        {10, -1, 9, false}, {10, -1, 10, true}, {10, -1, 1000000, true},
    };
    auto element = makeAppElement(QStringLiteral("e"));
    for (const Row& row : rows) {
        element->setInFrame(row.inFrame);
        element->setDurationInFrames(row.duration);
        EXPECT_EQ(element->producesOutputAtFrame(row.frame), row.produces) << row.duration << " @ " << row.frame;
        EXPECT_EQ(element->contentTypeAtFrame(row.frame), row.produces ? 2u : 0u);
    }
}

TEST(VivuElement, DurationBelowMinusOneMeansToTheEndOfTheOwner)
{
    ElementFixture f;
    f.screen->setDurationInFrames(80);
    f.element->setDurationInFrames(12);
    EXPECT_EQ(f.element->subpatch()->durationInFrames(), 12);
    // Any duration below -1 is stored as -1, and the sub-patch then takes the owner's 80 frames
    // instead of 12.
    f.element->setDurationInFrames(-7);
    EXPECT_EQ(f.element->durationInFrames(), -1);
    EXPECT_EQ(f.element->subpatch()->durationInFrames(), 80);
}

TEST(VivuElement, SublayersSeeTheMappedFrame)
{
    ElementFixture f;
    auto probe = VivuLayer::create<FrameProbeLayer>(QStringLiteral("probe"));
    f.element->subpatch()->addLayer(probe);
    f.element->setInFrame(10);

    // While the element is not time-variant, sublayers see frame 0 both inside (13) and outside
    // (40) the window. Once it is time-variant, frame 13 maps to 13 − 10 = 3.
    f.element->applyCurrentFrameToSublayers(13);
    f.element->applyCurrentFrameToSublayers(40);
    f.element->timeVariant = true;
    f.element->applyCurrentFrameToSublayers(13);
    EXPECT_EQ(probe->frames, (QList<qint64>{0, 0, 3}));
}

TEST(VivuElement, CrossingTheWindowPostsOneActivityNotification)
{
    ElementFixture f;
    f.element->subpatch()->addLayer(VivuLayer::create(QStringLiteral("inside")));
    f.element->setInFrame(10);
    f.element->setDurationInFrames(5);
    PatchNotifications heard(f.screen.get());

    // Entering while already inside posts no activity, but the sub-patch's change is passed on
    // once.
    f.element->applyCurrentFrameToSublayers(12); // inside, as a new element starts
    EXPECT_EQ(heard.activity, 0);
    EXPECT_EQ(heard.forwarded, 1); // the sub-patch's change, forwarded once
    EXPECT_FALSE(f.element->isOutsideContentSpan());

    heard.reset();
    // 15 = 10 + 5 is the first frame past the window, so the element posts one activity
    // notification.
    f.element->applyCurrentFrameToSublayers(15);
    EXPECT_EQ(heard.activity, 1);
    EXPECT_EQ(heard.forwarded, 1);
    EXPECT_TRUE(f.element->isOutsideContentSpan());

    heard.reset();
    // Staying outside posts nothing more.
    f.element->applyCurrentFrameToSublayers(16);
    f.element->applyCurrentFrameToSublayers(30);
    EXPECT_EQ(heard.activity, 0);

    heard.reset();
    // Coming back in at the in-frame posts one activity notification again.
    f.element->applyCurrentFrameToSublayers(10);
    EXPECT_EQ(heard.activity, 1);
}

TEST(VivuElement, ForwardedNotificationNamesTheElement)
{
    ElementFixture f;
    QVariantMap received;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, f.screen.get(), [&](const ZWNotification& n) { received = n.userInfo(); });
    // The notification passed on keeps the original sender and adds the element as
    // modifiedElement.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, f.element->subpatch().get(),
                                               {{QStringLiteral("sender"), QStringLiteral("someone")}});
    EXPECT_EQ(received.value(QStringLiteral("sender")).toString(), QStringLiteral("someone"));
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(received.value(QStringLiteral("modifiedElement"))), f.element);

    // A replaced sub-patch is no longer heard.
    const VivuPatchPtr old = f.element->subpatch();
    // Setting a new sub-patch stops the element observing the old one.
    f.element->setSubpatch(VivuTiledPatch::createWithSuperpatch(f.screen));
    received.clear();
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, old.get());
    EXPECT_TRUE(received.isEmpty());
}

TEST(VivuElement, ContentBoundsUniteRegionsLargerThanAThousandth)
{
    ElementFixture f;
    EXPECT_TRUE(f.element->contentBounds().isNull());

    // The 0.001-wide and 0.0005-high regions are not larger than a thousandth, so they are
    // dropped. The union of (0, 0, 10, 10) and (20, 20, 4, 4) is (0, 0, 24, 24).
    const QList<QRectF> regions = {QRectF(0, 0, 10, 10), QRectF(50, 50, 0.001, 30), QRectF(60, 60, 30, 0.0005),
                                   QRectF(20, 20, 4, 4)};
    for (const QRectF& region : regions) {
        std::shared_ptr<PaintNode> node;
        f.element->subpatch()->addLayer(makePaintLayer(QStringLiteral("l"), region, 0xff000000, &node));
        node->bounds = region;
    }
    EXPECT_EQ(f.element->contentBounds(), QRectF(0, 0, 24, 24));
}

TEST(VivuElement, SwitchingTheFilterWiresItOnce)
{
    ElementFixture f;
    auto element = makeAppElement(QStringLiteral("filtered"));
    element->withFilter = true;
    f.screen->addLayer(element);
    const VivuLayerOwnedBaseNodePtr comp = element->ownedNodeForRole(kVivuLayerNodeRole_Comp);
    ASSERT_TRUE(comp);
    ASSERT_TRUE(element->filterNode());
    const TBNInputPtr compInput = comp->primeInput();
    EXPECT_EQ(compInput->connectedOutput(), element->sourceNode()->primeOutput());

    // Counted by the marks for render the screen hands out, which remembered tiles leave to their stamps.
    VivuTileMemo::setEnabled(false);
    const int marks = element->compMarks;
    element->setTorvixFilterEnabled(true);
    // Enabling twice counts one mark and wires source → filter → comp, and the output stays the
    // comp node.
    element->setTorvixFilterEnabled(true);
    EXPECT_EQ(element->compMarks - marks, 1);
    EXPECT_EQ(compInput->connectedOutput(), element->filterNode()->primeOutput());
    EXPECT_EQ(element->filterNode()->primeInput()->connectedOutput(), element->sourceNode()->primeOutput());
    EXPECT_EQ(element->outputNode(), comp);

    element->setTorvixFilterEnabled(false);
    // Disabling twice adds one more mark. The comp reads from the source again and the filter's
    // input is left unconnected.
    element->setTorvixFilterEnabled(false);
    EXPECT_EQ(element->compMarks - marks, 2);
    VivuTileMemo::setEnabled(true);
    EXPECT_EQ(compInput->connectedOutput(), element->sourceNode()->primeOutput());
    EXPECT_FALSE(element->filterNode()->primeInput()->connectedOutput());

    // An element without a comp node refuses the filter.
    ZWLogCapture log;
    // The fixture's element has no filter, so it refuses and logs why.
    f.element->setTorvixFilterEnabled(true);
    EXPECT_FALSE(f.element->torvixFilterEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("element doesn't have a comp node")));
}

TEST(VivuElement, AddingContentLayersMovesThemInAndSkipsOtherObjects)
{
    ElementFixture f;
    auto a = VivuLayer::create(QStringLiteral("a"));
    auto b = VivuLayer::create(QStringLiteral("b"));
    f.screen->addLayer(a); // comes from another patch
    f.element->subpatch()->addLayer(VivuLayer::create(QStringLiteral("x")));
    ZWLogCapture log;
    // The plain object is skipped with a log. a and b are inserted at 0 in their given order ahead
    // of x, and a leaves the screen for the sub-patch.
    f.element->addContentLayers({a, std::make_shared<ZWObject>(), b}, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("object in array is not valid")));
    QStringList names;
    for (const VivuLayerPtr& layer : f.element->sublayers())
        names.append(layer->name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")}));
    EXPECT_EQ(f.screen->indexOfLayer(a.get()), VivuNotFound);
    EXPECT_EQ(a->owner(), f.element->subpatch().get());
    EXPECT_EQ(f.element->sublayerNamed(QStringLiteral("b")), b);
    // An empty name finds no sublayer.
    EXPECT_FALSE(f.element->sublayerNamed(QString()));
}

TEST(VivuElement, ArchiveRoundTripKeepsNestedElementAndSubpatches)
{
    ElementFixture f;
    auto inner = makeAppElement(QStringLiteral("inner"));
    f.element->subpatch()->addLayer(makePaintLayer(QStringLiteral("red"), QRectF(0, 0, 10, 10), 0xffff0000));
    f.element->subpatch()->addLayer(inner);
    inner->subpatch()->addLayer(makePaintLayer(QStringLiteral("green"), QRectF(5, 5, 10, 10), 0xff00ff00));
    f.element->setInFrame(7);
    f.element->setDurationInFrames(30);
    f.element->setCanProceedIfTorvixFilterUnsupported(true);
    f.element->setWarningTextIfTorvixFilterUnsupported(QStringLiteral("no filters here"));

    // The element is archived and unarchived as the same test class, which needs the test types
    // registered.
    auto loaded = PlinthUnarchiveAs<TestAppElement>(PlinthArchive(f.element));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->inFrame(), 7);
    EXPECT_EQ(loaded->durationInFrames(), 30);
    EXPECT_TRUE(loaded->canProceedIfTorvixFilterUnsupported());
    EXPECT_EQ(loaded->warningTextIfTorvixFilterUnsupported(), QStringLiteral("no filters here"));
    ASSERT_TRUE(loaded->subpatch());
    ASSERT_EQ(loaded->sublayers().size(), 2);
    // The inner element, added after the red layer, comes first in sublayers.
    auto loadedInner = std::dynamic_pointer_cast<TestAppElement>(loaded->sublayers().at(0));
    ASSERT_TRUE(loadedInner);
    ASSERT_TRUE(loadedInner->subpatch());
    EXPECT_EQ(loadedInner->sublayerNamed(QStringLiteral("green"))->name(), QStringLiteral("green"));
    EXPECT_EQ(loaded->sublayers().at(1)->name(), QStringLiteral("red"));
    // The comp nodes came back pointing at their own elements.
    auto comp = std::dynamic_pointer_cast<QBTClipElementCompNode>(loaded->sourceNode());
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->element(), loaded);
    auto innerComp = std::dynamic_pointer_cast<VivuElementCompNode>(loadedInner->sourceNode());
    ASSERT_TRUE(innerComp);
    EXPECT_EQ(innerComp->element(), loadedInner);

    // The decoded element is heard from its sub-patch.
    auto screen = std::make_shared<VivuTiledPatch>();
    screen->addLayer(loaded);
    PatchNotifications heard(screen.get());
    // The post carries no sender, so the notification passed on counts under activity; this shows
    // the decoded element observes its new sub-patch.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, loaded->subpatch().get());
    EXPECT_EQ(heard.activity, 1);
}

TEST(VivuElement, OldArchiveWithoutDurationOrSubpatch)
{
    registerElementTestTypes();
    // A bare archive with only a name decodes to the defaults: no end, in-frame 0, no sub-patch,
    // filter off.
    auto loaded = std::dynamic_pointer_cast<VivuElement>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("VivuElement"),
                                                               {{QStringLiteral("Vivu::name"), QStringLiteral("old")}})));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->durationInFrames(), -1);
    EXPECT_EQ(loaded->inFrame(), 0);
    EXPECT_FALSE(loaded->subpatch());
    EXPECT_FALSE(loaded->torvixFilterEnabled());
}

TEST(VivuElement, CopiesOwnTheirSubpatchesDownToNestedElements)
{
    ElementFixture f;
    auto inner = makeAppElement(QStringLiteral("inner"));
    f.element->subpatch()->addLayer(inner);
    inner->subpatch()->addLayer(makePaintLayer(QStringLiteral("green"), QRectF(5, 5, 10, 10), 0xff00ff00));
    f.element->setInFrame(3);
    f.element->setDurationInFrames(9);

    // A copy gets its own sub-patch at every level of nesting, and each copied comp node points at
    // its own copy.
    auto copy = std::dynamic_pointer_cast<TestAppElement>(f.element->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->inFrame(), 3);
    EXPECT_EQ(copy->durationInFrames(), 9);
    ASSERT_TRUE(copy->subpatch());
    EXPECT_NE(copy->subpatch(), f.element->subpatch());
    auto copiedInner = std::dynamic_pointer_cast<TestAppElement>(copy->sublayers().value(0));
    ASSERT_TRUE(copiedInner);
    EXPECT_NE(copiedInner, inner);
    ASSERT_TRUE(copiedInner->subpatch());
    EXPECT_NE(copiedInner->subpatch(), inner->subpatch());
    EXPECT_EQ(copiedInner->sublayerNamed(QStringLiteral("green"))->name(), QStringLiteral("green"));
    // Each copied comp node renders its own element.
    EXPECT_EQ(std::dynamic_pointer_cast<VivuElementCompNode>(copy->sourceNode())->element(), copy);
    EXPECT_EQ(std::dynamic_pointer_cast<VivuElementCompNode>(copiedInner->sourceNode())->element(), copiedInner);
}
