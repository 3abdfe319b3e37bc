/*
 * Checks the fragment (screen) type through ListFragment and the other screen classes from the
 * included test support headers. Covered areas are defaults, format and size choice, copying,
 * archive reads and writes, guides, element ordering, container naming, links between screens, the
 * stencil reach search, notification handling and the render lock. Most tests build screens with
 * makeScreen and addElement, then wire interactions with addStep. Some attach screens to a
 * QBTAppPatch, sometimes with a CountingTagDocument, so that tags and document pointers follow
 * node add and delete. Results are read back through the fragment's public methods and its
 * underscore-prefixed methods.
 */
#include "FragmentTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTInteractEventSequence.h"
#include "QBTAppPatchRootNode.h"
#include "QBTLayoutRule.h"
#include "QBTProjectNotifications.h"
#include "QBTStencilReachPass.h"
#include "QBTSwitchNode.h"
#include "ZWClassRegistry.h"
#include "ZWKeyedArchiver.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <atomic>

namespace {

// Fixture shared by every test below, with helpers that build screens, collect names in order and
// wire interaction steps.
class Fragment : public ::testing::Test {
protected:
    // Runs before each test, so the screen test classes are registered before any screen is built,
    // copied or read from an archive.
    void SetUp() override { RegisterScreenTestTypes(); }

    // The default name matters: the first test expects the tiled patch to be named "Fragment patch
    // 'Home'" from it.
    static ListFragmentPtr makeScreen(const QString& name = QStringLiteral("Home"))
    {
        return std::make_shared<ListFragment>(name);
    }

    // Keeps list order, so tests can compare both group membership and order; the two overloads
    // differ only in the pointer type they accept.
    static QStringList namesOf(const QList<QBTClipContainerPtr>& containers)
    {
        QStringList names;
        for (const QBTClipContainerPtr& c : containers)
            names.append(c->name());
        return names;
    }
    static QStringList namesOf(const QList<QBTClipBaseElementPtr>& elements)
    {
        QStringList names;
        for (const QBTClipBaseElementPtr& e : elements)
            names.append(e->name());
        return names;
    }

    // A go-to (or other) step in the element's sequence for the touch kind, enabled or not.
    static QBTInteractEventDescriptorPtr addStep(const QBTClipBaseElementPtr& element, quint64 touch, quint64 action,
                                                 const ZWObjectPtr& target, bool enabled = true)
    {
        // Each call makes a fresh descriptor, so two steps with the same target are still distinct
        // objects that tests can inspect one by one.
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(action);
        step->setTargetInProject(target);
        // Reuses the element's sequence for this touch kind when one exists, so several steps on
        // the same touch append in call order; a sequence is created and installed only the first
        // time.
        QBTInteractEventSequencePtr sequence = element->interactEventsForTouchInteraction(qint64(touch));
        if (!sequence) {
            sequence = std::make_shared<QBTInteractEventSequence>();
            element->setInteractEvents(sequence, qint64(touch));
        }
        // Inserting at the current size puts the step at the end of the sequence.
        sequence->insertInteractEvent(step, sequence->interactEvents().size());
        // The touch kind is ORed into the element's enabled mask as a bit; with enabled false the
        // step stays in the sequence, but that touch kind is not switched on by this call.
        if (enabled)
            element->setEnabledInteractions(element->enabledInteractions() | touch);
        return step;
    }
};

// A fresh screen: format 18 for both default and editing, portrait only, and three groups in a
// fixed order, of which only "Scroll Flow" places clips in the layout flow.
TEST_F(Fragment, NewScreenHasItsDefaults)
{
    auto screen = makeScreen();
    EXPECT_EQ(screen->defaultScreenFormat(), 18u);
    EXPECT_EQ(screen->screenFormatInEditing(), 18u);
    EXPECT_TRUE(screen->supportsPortraitLayouts());
    EXPECT_FALSE(screen->supportsLandscapeLayouts());
    QStringList groups;
    for (const auto& g : screen->clipContainerGroups())
        groups.append(g->name() + (g->placesClipsInLayoutFlow() ? QStringLiteral("(flow)") : QString()));
    EXPECT_EQ(groups, QStringList({"Foreground", "Scroll Flow(flow)", "Background"}));
    EXPECT_TRUE(screen->screenGuides().isEmpty());
    ASSERT_TRUE(screen->baseGrid());
    // The base grid starts with the same column count as a default-built grid descriptor.
    EXPECT_EQ(screen->baseGrid()->numberOfColumns(), QBTFragmentGridDescriptor().numberOfColumns());
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), QSizeF(750, 1334));
    EXPECT_EQ(screen->tiledPatch()->name(), QStringLiteral("Fragment patch 'Home'"));
    EXPECT_EQ(screen->thumbnailDefaultSize(), QSizeF(135, 240));
    // One input and one output, named as shown; the outputs size is not asserted before indexing
    // it.
    ASSERT_EQ(screen->inputs().size(), 1);
    EXPECT_EQ(screen->inputs()[0]->name(), QStringLiteral("outgoing link"));
    EXPECT_EQ(screen->outputs()[0]->name(), QStringLiteral("link to this fragment"));
}

// Size choice for a screen that does not support portrait layouts, then format switching and
// thumbnail dropping.
TEST_F(Fragment, FormatsAndSizes)
{
    auto screen = makeScreen();
    // A fixed-size screen whose custom size has a zero side renders at its default format's size.
    screen->setSupportsPortraitLayouts(false);
    screen->setCustomCanvasSize(QSizeF(0, 500));
    for (QBTMobileScreenFormat f : {17ull, 4ull, 18ull})
        EXPECT_EQ(screen->renderSizeForFormat(f), QSizeF(750, 1334)) << f;
    screen->setCustomCanvasSize(QSizeF(300, 500));
    // A usable custom size wins for format 4: 300 by 500 comes back as set.
    EXPECT_EQ(screen->renderSizeForFormat(4), QSizeF(300, 500));
    screen->setCustomCanvasSize(QSizeF(1e12, 500)); // no patch could take it
    EXPECT_EQ(screen->renderSizeForFormat(4), QSizeF(750, 1334));

    // The layouts member counts layout passes. Format 18 is already the editing format, so it
    // stays 0; format 17 brings it to 1 and swaps the canvas to 1334 by 750.
    auto other = makeScreen();
    other->applyScreenFormat(18);
    EXPECT_EQ(other->layouts, 0);
    other->applyScreenFormat(17);
    EXPECT_EQ(other->layouts, 1);
    EXPECT_EQ(other->tiledPatch()->canvasSize(), QSizeF(1334, 750));

    const QImage thumbnail(4, 4, QImage::Format_ARGB32);
    other->setThumbnailImage(thumbnail);
    // Setting the default format to the value it already holds keeps the thumbnail, while setting
    // the custom canvas size to its own current value drops it.
    other->setDefaultScreenFormat(18);
    EXPECT_FALSE(other->thumbnailImage().isNull());
    other->setCustomCanvasSize(other->customCanvasSize());
    EXPECT_TRUE(other->thumbnailImage().isNull());
}

// A copy takes its editing format from the source's default format: editing 17 and default 4 give
// 4 and 4.
TEST_F(Fragment, CopyTakesTheDefaultFormatAndRepointsGuideRules)
{
    auto screen = makeScreen();
    screen->setDefaultScreenFormat(4);
    screen->setScreenFormatInEditing(17);
    screen->setDesignImporterId(QStringLiteral("importer"));
    screen->setUserNote(QStringLiteral("note"));
    screen->setOverridesAppWideBackgroundColor(true);
    auto a = screen->addElement(QStringLiteral("a"), QStringLiteral("Foreground"));
    screen->setDefaultFocusClipContainer(a);
    // The guide is made for format 18 at position 100 and becomes the custom constrainer of a
    // layout rule on element "a", so the copy has to repoint that rule.
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100, 18);
    screen->addScreenGuide(guide);
    auto rule = std::make_shared<QBTLayoutRule>();
    rule->setConstrainer(QBTLayoutConstrainerCustom);
    rule->setCustomConstrainer(guide);
    a->clip()->addLayoutRule(rule);

    auto copy = std::dynamic_pointer_cast<ListFragment>(screen->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->screenFormatInEditing(), 4u);
    EXPECT_EQ(copy->defaultScreenFormat(), 4u);
    // Importer id, default focus container and background override are not carried over, while the
    // user note is.
    EXPECT_TRUE(copy->designImporterId().isNull());
    EXPECT_FALSE(copy->defaultFocusClipContainer());
    EXPECT_FALSE(copy->overridesAppWideBackgroundColor());
    EXPECT_EQ(copy->userNote(), QStringLiteral("note"));
    EXPECT_NE(copy->tiledPatch(), screen->tiledPatch());
    ASSERT_EQ(copy->screenGuides().size(), 1);
    const QBTScreenGuidePtr copiedGuide = copy->screenGuides()[0];
    EXPECT_NE(copiedGuide, guide);
    // The copied guide is a new object owned by the copy, and the copied element's rule now names
    // that copied guide rather than the source's.
    EXPECT_EQ(copiedGuide->owner().get(), copy.get());
    const auto copiedContainer = std::dynamic_pointer_cast<QBTSingleClipContainer>(copy->containers[0]);
    EXPECT_EQ(copy->clipContainerGroupNamed(QStringLiteral("Foreground"))->contents(),
              QList<QBTClipContainerPtr>{copiedContainer});
    EXPECT_EQ(copiedContainer->clip()->layoutRules()[0]->customConstrainer(), copiedGuide);
}

// _copyClipContainerGroups fills the target's groups only with containers present in the mapping.
TEST_F(Fragment, GroupCopyLeavesOutAContainerWithoutCopy)
{
    auto source = makeScreen();
    auto a = source->addElement(QStringLiteral("a"), QStringLiteral("Background"));
    auto b = source->addElement(QStringLiteral("b"), QStringLiteral("Background"));
    auto target = makeScreen();
    // Only "a" has an entry (mapped to itself), so "b" is left out of the target's Background
    // group and one "no copy for" line is logged.
    QHash<const QBTClipContainer*, QBTClipContainerPtr> mapping{{a.get(), a}};
    ZWLogCapture log;
    target->_copyClipContainerGroups(source->clipContainerGroups(), mapping);
    EXPECT_EQ(namesOf(target->clipContainerGroupNamed(QStringLiteral("Background"))->contents()), QStringList{"a"});
    EXPECT_EQ(log.count(QStringLiteral("no copy for")), 1);
}

// Two screens linked by a tap step are archived together, so the reference between them has to
// survive the round trip.
TEST_F(Fragment, ArchiveRoundTripOfTwoLinkedScreens)
{
    CountingTagDocument document;
    auto graph = std::make_shared<QBTAppPatch>();
    graph->setDocument(&document);
    auto home = makeScreen(QStringLiteral("Home"));
    auto detail = makeScreen(QStringLiteral("Detail"));
    auto button = home->addElement(QStringLiteral("button"), QStringLiteral("Scroll Flow"));
    detail->addElement(QStringLiteral("picture"), QStringLiteral("Background"));
    addStep(button->clip(), QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, detail);
    // A guide and an override grid for format 17 are added so the test can check that both are
    // read back.
    home->addScreenGuide(QBTScreenGuide::screenGuideParallelToYAxisAtPosition(40, 18));
    home->setOverrideGrid(std::make_shared<QBTFragmentGridDescriptor>(), 17);

    // Both screens go into one archive; the link from home2 must resolve to detail2, the decoded
    // screen, not to the original detail.
    auto holder = PlinthRoundTripAll({home, detail});
    ASSERT_TRUE(holder);
    auto home2 = holder->at<ListFragment>(0);
    auto detail2 = holder->at<ListFragment>(1);
    ASSERT_TRUE(home2 && detail2);
    EXPECT_EQ(home2->name(), QStringLiteral("Home"));
    EXPECT_EQ(namesOf(home2->clipContainerGroupNamed(QStringLiteral("Scroll Flow"))->contents()),
              QStringList{"button"});
    EXPECT_EQ(home2->screenGuides().size(), 1);
    EXPECT_EQ(home2->screenGuides()[0]->owner().get(), home2.get());
    EXPECT_TRUE(home2->gridDescsByScreenFormat().contains(17));
    const auto button2 = std::dynamic_pointer_cast<QBTSingleClipContainer>(home2->containers[0]);
    // After decoding, the clip's container pointer leads back to the decoded container that holds
    // it.
    EXPECT_EQ(button2->clip()->clipContainer().get(), button2.get());
    EXPECT_EQ(home2->linkedFragments(), QSet<QBTFragment*>{detail2.get()});
    EXPECT_TRUE(home2->containsClip(button2->clip().get()));

    // Joining a document gives tags to the guides and the elements, and leaving gives them back.
    graph->addNode(home2);
    EXPECT_EQ(home2->tiledPatch()->document(), &document);
    EXPECT_NE(home2->screenGuides()[0]->tag(), 0);
    EXPECT_TRUE(document.held.contains(home2->screenGuides()[0]->tag()));
    const qsizetype held = document.held.size();
    EXPECT_GE(held, 2);
    // Deleting the node gives every tag back, resets the guide's tag to 0 and clears the patch's
    // document.
    graph->deleteNode(home2);
    EXPECT_EQ(home2->screenGuides()[0]->tag(), 0);
    EXPECT_EQ(home2->tiledPatch()->document(), nullptr);
    EXPECT_TRUE(document.held.isEmpty());
}

// Writes a ListFragment archive by hand with most keys left out, then reads it back.
TEST_F(Fragment, MissingKeysReadAsTheirDefaults)
{
    ZWLogCapture log;
    auto screen = PlinthReadArchiveWrittenAs<ListFragment>(QStringLiteral("ListFragment"), [](ZWCoder& coder) {
        coder.encodeString(QStringLiteral("Old"), QStringLiteral("QBT::name"));
        // Portrait is stored as false with no landscape key, yet the screen reads back with
        // portrait true; the second archive, which stores landscape true, keeps portrait false.
        coder.encodeBool(false, QStringLiteral("QBT::supportsPortrait"));
        auto grid = std::make_shared<QBTFragmentGridDescriptor>();
        grid->setNumberOfColumns(3);
        // The grid map holds a ZWVariant-wrapped grid for format 17, and it reads back as an empty
        // map, while the base grid is still present.
        coder.encodeValue(QVariant::fromValue(ZWIntKeyedMap{{17, ZWVariant(grid)}}),
                          QStringLiteral("QBT::gridDescsByScreenFormat"));
    });
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->supportsPortraitLayouts());
    EXPECT_FALSE(screen->supportsLandscapeLayouts());
    EXPECT_TRUE(screen->gridDescsByScreenFormat().isEmpty());
    ASSERT_TRUE(screen->baseGrid());
    EXPECT_EQ(screen->clipContainerGroups().size(), 3);
    // No format stored: the default phone, with a log line, and a default patch of its size.
    EXPECT_EQ(screen->defaultScreenFormat(), 18u);
    EXPECT_EQ(screen->screenFormatInEditing(), 18u);
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), QSizeF(750, 1334));
    EXPECT_TRUE(log.contains(QStringLiteral("patch not encoded, will default!")));
    EXPECT_TRUE(log.contains(QStringLiteral("no default screen format stored")));

    // An unknown non-zero code is kept as stored.
    auto odd = PlinthReadArchiveWrittenAs<ListFragment>(QStringLiteral("ListFragment"), [](ZWCoder& coder) {
        coder.encodeInt64(0x7777, QStringLiteral("QBT::defaultScreenFormat"));
        coder.encodeBool(true, QStringLiteral("QBT::supportsLandscape"));
        coder.encodeBool(false, QStringLiteral("QBT::supportsPortrait"));
    });
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->defaultScreenFormat(), 0x7777u);
    EXPECT_TRUE(odd->supportsLandscapeLayouts());
    EXPECT_FALSE(odd->supportsPortraitLayouts());
}

// Five elements are added to no group; b and d follow the layout flow, and the others do not.
TEST_F(Fragment, ContainersOfOldProjectsMoveIntoTheDefaultGroups)
{
    auto screen = makeScreen();
    for (const char* name : {"a", "b", "c", "d", "e"})
        screen->addElement(QString::fromLatin1(name));
    screen->containers[1]->clipsAndGaps()[0]->setFollowsLayoutFlow(true);
    screen->containers[3]->clipsAndGaps()[0]->setFollowsLayoutFlow(true);

    auto decoded = PlinthRoundTrip<ListFragment>(screen);
    ASSERT_TRUE(decoded);
    // After the round trip the containers are sorted into the default groups. a goes to
    // Foreground, d and b go to Scroll Flow in reverse of their container order, and c and e go to
    // Background.
    decoded->_placeClipContainersIntoDefaultGroups();
    EXPECT_EQ(namesOf(decoded->clipContainerGroups()[0]->contents()), QStringList{"a"});
    EXPECT_EQ(namesOf(decoded->clipContainerGroups()[1]->contents()), QStringList({"d", "b"}));
    EXPECT_EQ(namesOf(decoded->clipContainerGroups()[2]->contents()), QStringList({"c", "e"}));

    // A container without entries counts as outside the flow.
    auto withEmpty = makeScreen();
    withEmpty->containers = {QBTClipContainer::create<QBTClipContainer>(QStringLiteral("bare")),
                             QBTClipContainer::create<QBTClipContainer>(QStringLiteral("last"))};
    withEmpty->_placeClipContainersIntoDefaultGroups();
    EXPECT_EQ(namesOf(withEmpty->clipContainerGroups()[0]->contents()), QStringList{"bare"});
    EXPECT_EQ(namesOf(withEmpty->clipContainerGroups()[2]->contents()), QStringList{"last"});
}

// A patch whose archive cannot be written.
class UnwritablePatch : public VivuTiledPatch {
    // encodeWithCoder reports an error on the coder instead of writing anything; the error code
    // has no meaning beyond that.
    ZW_OBJECT(UnwritablePatch, VivuTiledPatch)
public:
    void encodeWithCoder(ZWCoder& coder) const override
    {
        coder.failWithError(ZWError(kZWFoundationErrorDomain, 4866, QStringLiteral("cannot write this patch")));
    }
};
ZW_DEFINE_CLASS(UnwritablePatch, VivuTiledPatch)

TEST_F(Fragment, AnUnwritablePatchFailsTheArchive)
{
    auto screen = makeScreen();
    screen->_setPatch(std::make_shared<UnwritablePatch>());
    ZWKeyedArchiver archiver;
    archiver.encodeObject(screen, QStringLiteral("root"));
    EXPECT_FALSE(archiver.finishEncoding());
    EXPECT_TRUE(archiver.hasFailed());
}

// Guides are first added without a document, then the screen joins one.
TEST_F(Fragment, Guides)
{
    auto screen = makeScreen();
    ZWLogCapture log;
    auto first = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(10, 18);
    auto second = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(20, 18);
    screen->addScreenGuide(first);
    screen->addScreenGuide(second);
    // A third guide on the same axis at position 20 is not added. The list comes back newest
    // first, so second precedes first.
    screen->addScreenGuide(QBTScreenGuide::screenGuideParallelToXAxisAtPosition(20, 18));
    EXPECT_EQ(screen->screenGuides(), QList<QBTScreenGuidePtr>({second, first}));
    EXPECT_EQ(first->tag(), 0);
    // Two accepted guides and no document give two "couldn't get nonzero tag" lines, and the tag
    // stays 0.
    EXPECT_EQ(log.count(QStringLiteral("couldn't get nonzero tag")), 2);

    CountingTagDocument document;
    auto graph = std::make_shared<QBTAppPatch>();
    graph->setDocument(&document);
    graph->addNode(screen);
    // Removing a tagged guide gives its tag back, so releases goes to 1.
    screen->removeScreenGuide(first); // its tag was given on joining
    EXPECT_EQ(first->tag(), 0);
    EXPECT_EQ(document.releases, 1);
    auto untagged = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(30, 18);
    // Setting the guide list directly gives the new guide no tag, so removing it releases nothing;
    // it still loses its owner.
    screen->setScreenGuides(screen->screenGuides() + QList<QBTScreenGuidePtr>{untagged});
    screen->removeScreenGuide(untagged);
    EXPECT_EQ(document.releases, 1);
    EXPECT_FALSE(untagged->owner());
}

// Two elements per group, plus a nav bar and a status bar recognized through class aliases
// registered to NestingTestClip.
TEST_F(Fragment, DrawingAndLayoutOrders)
{
    auto screen = makeScreen();
    for (const char* f : {"f1", "f2"})
        screen->addElement(QString::fromLatin1(f), QStringLiteral("Foreground"));
    for (const char* s : {"s1", "s2"})
        screen->addElement(QString::fromLatin1(s), QStringLiteral("Scroll Flow"));
    for (const char* b : {"b1", "b2"})
        screen->addElement(QString::fromLatin1(b), QStringLiteral("Background"));
    ZWClassRegistry::shared().registerAlias(QStringLiteral("QBTNavBarClip"), NestingTestClip::staticClassInfo());
    ZWClassRegistry::shared().registerAlias(QStringLiteral("QBTDeviceStatusBarClip"), NestingTestClip::staticClassInfo());
    screen->navBar = screen->addElement(QStringLiteral("n"), QString(), &NestingTestClip::staticClassInfo());
    screen->statusBar = screen->addElement(QStringLiteral("t"), QString(), &NestingTestClip::staticClassInfo());
    // containers[1] is f2, the second element added to Foreground.
    screen->containers[1]->setHiddenByUser(true); // f2

    // Display order lists Background then Foreground each in reverse, Scroll Flow in order, then
    // nav bar and status bar last; the hidden f2 stays in.
    EXPECT_EQ(namesOf(screen->displayOrderedClipContainers()),
              QStringList({"b2", "b1", "s1", "s2", "f2", "f1", "n", "t"}));
    // Layout order starts with status bar then nav bar, follows display order for the groups, and
    // leaves out the hidden f2.
    EXPECT_EQ(namesOf(screen->layoutOrderedClips()), QStringList({"t", "n", "b2", "b1", "s1", "s2", "f1"}));

    // A status bar container without a status bar element is left out, with a log line.
    auto plain = makeScreen();
    plain->addElement(QStringLiteral("x"), QStringLiteral("Foreground"));
    // This status bar is an ordinary ScreenTestClip, not an element of an aliased bar class, so it
    // is dropped from the display order and logged.
    plain->statusBar = plain->addElement(QStringLiteral("bar"));
    ZWLogCapture log;
    EXPECT_EQ(namesOf(plain->displayOrderedClipContainers()), QStringList{"x"});
    EXPECT_TRUE(log.contains(QStringLiteral("invalid or missing status bar clip")));

    auto single = makeScreen();
    // With no groups filled and no bars, the display order is the container list itself.
    single->addElement(QStringLiteral("alone")); // in no group
    EXPECT_EQ(single->displayOrderedClipContainers(), single->containers);
}

// Proposed names are checked against "title" and "Title 2".
TEST_F(Fragment, ContainerNamesAndGroups)
{
    auto screen = makeScreen();
    screen->addElement(QStringLiteral("title"));
    screen->addElement(QStringLiteral("Title 2"));
    struct Case {
        const char* proposed;
        const char* expected;
    };
    // Worked cases. "Title" clashes with "title" regardless of case and gets number 3, one past 2.
    // "Title 7" drops its number and is renumbered the same way. "Title 2b" is unique. "Other 4"
    // becomes "Other" because that base is free. " 5" is kept as it is.
    for (const Case& c : {Case{"Title", "Title 3"}, Case{"Title 7", "Title 3"}, Case{"Title 2b", "Title 2b"},
                          Case{"Other 4", "Other"}, Case{" 5", " 5"}})
        EXPECT_EQ(screen->validateClipContainerName(QString::fromLatin1(c.proposed)), QString::fromLatin1(c.expected))
            << c.proposed;
    auto bare = makeScreen();
    // On an empty screen "Title 7" simply loses its number.
    EXPECT_EQ(bare->validateClipContainerName(QStringLiteral("Title 7")), QStringLiteral("Title"));
    // Group lookup by name ignores case.
    EXPECT_EQ(screen->clipContainerGroupNamed(QStringLiteral("scroll flow")), screen->clipContainerGroups()[1]);
}

// Home gets elements with several kinds of step; a separate screen links back to home.
TEST_F(Fragment, LinksBetweenScreens)
{
    auto graph = std::make_shared<OrderedAppPatch>();
    auto home = makeScreen(QStringLiteral("Home"));
    auto a = makeScreen(QStringLiteral("A"));
    auto ok = makeScreen(QStringLiteral("Ok"));
    auto failed = makeScreen(QStringLiteral("Failed"));
    auto named = makeScreen(QStringLiteral("Named"));
    auto gate = std::make_shared<QBTSwitchNode>();
    auto service = std::make_shared<NamingServiceNode>();
    service->names = {QStringLiteral("Named"), QStringLiteral("nothing")};
    for (const TBNNodePtr& n : QList<TBNNodePtr>{home, a, ok, failed, named, gate, service})
        graph->addNode(n);
    // The graph's order field sets the order used for link depth.
    graph->order = {a, home, ok};

    auto e = [&](const char* name) { return home->addElement(QString::fromLatin1(name))->clip(); };
    // A disabled tap to ok, an enabled pinch to ok, a tap with no target, and a long press to a
    // switch node.
    addStep(e("disabled"), QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, ok, false);
    addStep(e("pinch"), QBTTouchInteractionPinch, QBTInteractEventActionGoToTarget, ok);
    addStep(e("nowhere"), QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, nullptr);
    addStep(e("switch"), QBTTouchInteractionLongPress, QBTInteractEventActionGoToTarget, gate);
    // A send-data step to the naming service, whose success and failure targets are ok and failed;
    // the service's names reach "Named", and "nothing" matches no screen.
    auto send = addStep(e("send"), QBTTouchInteractionTap, QBTInteractEventActionSendData, service);
    send->setPostActionTargetInProject_onSuccess(ok);
    send->setPostActionTargetInProject_onFailure(failed);
    auto self = e("self");
    addStep(self, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, home);
    addStep(self, QBTTouchInteractionLongPress, QBTInteractEventActionGoToTarget, a);
    a->addElement(QStringLiteral("back"));
    addStep(a->containers[0]->clipsAndGaps()[0], QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, home);

    ZWLogCapture log;
    // Linked fragments include the post-action targets, the screen reached by service name, home
    // itself and a, but not the switch node, which is reported separately.
    EXPECT_EQ(home->linkedFragments(), QSet<QBTFragment*>({ok.get(), failed.get(), named.get(), home.get(), a.get()}));
    EXPECT_EQ(log.count(QStringLiteral("points to unknown class")), 1);
    EXPECT_EQ(home->referencedSwitchProjectNodes(), QSet<ZWObject*>{gate.get()});
    // Although pinch and send both lead to ok, clipsWithLinksTo(ok) is empty; the long press from
    // "self" is what ties it to a.
    EXPECT_TRUE(home->clipsWithLinksTo(ok.get()).isEmpty());
    EXPECT_EQ(home->clipsWithLinksTo(a.get()), QSet<QBTClipBaseElement*>{self.get()});
    // In link-depth order; the self-link does not count.
    QList<QBTFragmentPtr> here = home->fragmentsWithForwardLinksHere();
    EXPECT_EQ(here, QList<QBTFragmentPtr>{a});

    // A backlink added before the set is cleared is not recorded; clearBacklinkedFragments starts
    // the set, and the next add goes in.
    home->addBacklinkedFragment(a.get());
    EXPECT_FALSE(home->backLinkedFragments().has_value());
    home->clearBacklinkedFragments();
    home->addBacklinkedFragment(a.get());
    EXPECT_EQ(*home->backLinkedFragments(), QSet<QBTFragment*>{a.get()});
}

// Element "go" has an enabled tap to outside, a disabled pinch to outside, and a tap to inside;
// "nest" nests outside.
TEST_F(Fragment, CuttingReferencesThatLeaveTheSelection)
{
    auto home = makeScreen(QStringLiteral("Home"));
    auto inside = makeScreen(QStringLiteral("Inside"));
    auto outside = makeScreen(QStringLiteral("Outside"));
    auto clip = home->addElement(QStringLiteral("go"))->clip();
    auto toOutside = addStep(clip, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, outside);
    addStep(clip, QBTTouchInteractionPinch, QBTInteractEventActionGoToTarget, outside, false);
    auto toInside = addStep(clip, QBTTouchInteractionTap, QBTInteractEventActionGoToTarget, inside);
    auto nest = std::dynamic_pointer_cast<NestingTestClip>(
        home->addElement(QStringLiteral("nest"), QString(), &NestingTestClip::staticClassInfo())->clip());
    nest->setNestedFragment(outside);

    // When every referenced screen is in the passed list nothing is cut, and the targets stay
    // intact.
    EXPECT_TRUE(QBTFragment::cleanExternalReferencesInFragments({home, inside, outside}).isEmpty());
    EXPECT_EQ(toOutside->targetInProject(), outside);

    // Without outside, three references are cut, namely the enabled step, the disabled step and
    // the nested fragment. Each is described by class name, name and tag.
    const QVariantList removed = QBTFragment::cleanExternalReferencesInFragments({home, inside});
    ASSERT_EQ(removed.size(), 3);
    for (const QVariant& entry : removed) {
        EXPECT_EQ(entry.toMap().value("className").toString(), QStringLiteral("ListFragment"));
        EXPECT_EQ(entry.toMap().value("name").toString(), QStringLiteral("Outside"));
        EXPECT_TRUE(entry.toMap().contains("tag"));
    }
    EXPECT_FALSE(toOutside->targetInProject());
    EXPECT_EQ(toInside->targetInProject(), inside);
    EXPECT_FALSE(nest->nestedFragment());
}

// A stencil kind for the data-sheet search.
class StencilFragment : public ListFragment, public QBTNestableFragmentTraits {
    ZW_OBJECT(StencilFragment, ListFragment)
public:
    using ListFragment::ListFragment;
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
};
ZW_DEFINE_CLASS(StencilFragment, ListFragment)

// Inside a pass (an export run) the answers come from one walk of the project's links: the same answers
// as without a pass, and a pass that starts after an edit sees it.
TEST_F(Fragment, DataSheetMethodsInsideAStencilReachPassMatchTheWalkAndSeeEditsBetweenPasses)
{
    auto graph = std::make_shared<QBTAppPatch>();
    auto stencil = std::make_shared<StencilFragment>(QStringLiteral("S1"));
    auto looping = std::make_shared<StencilFragment>(QStringLiteral("S2"));
    auto first = makeScreen(QStringLiteral("A"));
    auto second = makeScreen(QStringLiteral("B"));
    auto leading = makeScreen(QStringLiteral("C"));
    auto lonely = makeScreen(QStringLiteral("D"));
    const QList<ListFragmentPtr> all{stencil, looping, first, second, leading, lonely};
    for (const ListFragmentPtr& f : all)
        graph->addNode(f);
    const auto link = [&](const ListFragmentPtr& from, const ListFragmentPtr& to) {
        addStep(from->addElement(QStringLiteral("go"))->clip(), QBTTouchInteractionTap,
                QBTInteractEventActionGoToTarget, to);
    };
    link(stencil, first);   // S1 -> A -> B
    link(first, second);
    link(leading, stencil); // C leads into a stencil, which is not reached by that
    link(looping, looping); // a stencil that leads back to itself is
    const auto answers = [&] {
        QList<bool> list;
        for (const ListFragmentPtr& f : all)
            list.append(f->generatesDataSheetMethods());
        return list;
    };
    // Order is S1, S2, A, B, C, D. S1 is true only when reached from a stencil, which C is not, so
    // it stays false; S2 reaches itself; A and B are reached through S1.
    const QList<bool> expected{false, true, true, true, false, false};
    ASSERT_EQ(answers(), expected);
    {
        const QBTStencilReachPass pass;
        EXPECT_EQ(answers(), expected);
        EXPECT_EQ(answers(), expected);
    }
    // The pass is active only while the object lives.
    EXPECT_FALSE(QBTStencilReachPass::isActive());

    // Linking B to D makes D reachable; both a plain call and a newly started pass see it.
    link(second, lonely);
    const QList<bool> afterEdit{false, true, true, true, false, true};
    EXPECT_EQ(answers(), afterEdit);
    const QBTStencilReachPass pass;
    EXPECT_EQ(answers(), afterEdit);
}

// S1 and S2 link to each other; T and L are not linked yet.
TEST_F(Fragment, DataSheetMethodsSearchEndsOnLoopsAndShapesTheActions)
{
    auto graph = std::make_shared<QBTAppPatch>();
    auto first = std::make_shared<StencilFragment>(QStringLiteral("S1"));
    auto second = std::make_shared<StencilFragment>(QStringLiteral("S2"));
    auto target = makeScreen(QStringLiteral("T"));
    auto lonely = makeScreen(QStringLiteral("L"));
    for (const TBNNodePtr& n : QList<TBNNodePtr>{first, second, target, lonely})
        graph->addNode(n);
    addStep(first->addElement(QStringLiteral("x"))->clip(), QBTTouchInteractionTap, QBTInteractEventActionGoToTarget,
            second);
    addStep(second->addElement(QStringLiteral("y"))->clip(), QBTTouchInteractionTap, QBTInteractEventActionGoToTarget,
            first);
    // The loop between S1 and S2 ends the search, and T, not reached, answers false.
    EXPECT_FALSE(target->generatesDataSheetMethods());
    addStep(second->addElement(QStringLiteral("z"))->clip(), QBTTouchInteractionTap, QBTInteractEventActionGoToTarget,
            target);
    EXPECT_TRUE(target->generatesDataSheetMethods());

    auto ids = [](const QBTFragment& f) {
        QStringList list;
        for (const auto& action : f.publishedCustomInteractEventActions())
            list.append(action->identifier());
        return list;
    };
    // A screen that does not generate data-sheet methods still publishes the three base actions.
    EXPECT_EQ(ids(*lonely), QStringList({"refreshDataSheet", "showAlertDialog", "showAlertDialogSimple"}));
    auto field = std::dynamic_pointer_cast<ScreenTestClip>(target->addElement(QStringLiteral("field"))->clip());
    // A data-source element adds the two data-sheet entry actions after the base three.
    field->dataSource = true;
    EXPECT_EQ(ids(*target), QStringList({"refreshDataSheet", "showAlertDialog", "showAlertDialogSimple",
                                         "deleteDataSheetEntry", "clearDataSourceClips"}));
    const auto actions = lonely->publishedCustomInteractEventActions();
    // Each call builds new action objects, owned by the fragment that published them.
    EXPECT_NE(actions[0], lonely->publishedCustomInteractEventActions()[0]);
    EXPECT_EQ(actions[0]->owner().get(), lonely.get());
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_EQ(actions[0]->projectLevelVisibility(), quint64(QBTCustomActionVisibleOnOwnerOnly));
    EXPECT_EQ(actions[1]->argumentLabel(), QStringLiteral("Message:"));
    EXPECT_TRUE(actions[1]->isAsync());
}

// Swapping a container's clip and posting the modified notification for this screen changes what
// containsClip reports; a null clip is never contained.
TEST_F(Fragment, ContainsClipFollowsContainerChanges)
{
    auto screen = makeScreen();
    auto container = screen->addElement(QStringLiteral("a"));
    const QBTClipBaseElementPtr first = container->clip();
    EXPECT_TRUE(screen->containsClip(first.get()));
    EXPECT_FALSE(screen->containsClip(nullptr));
    auto replacement = VivuLayer::create<ScreenTestClip>(QStringLiteral("b"));
    container->setClip(replacement);
    ZWNotificationCenter::defaultCenter().post(
        ZWNotification(kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(screen.get())));
    EXPECT_FALSE(screen->containsClip(first.get()));
    EXPECT_TRUE(screen->containsClip(replacement.get()));
}

// Only a notification from the screen's own graph that also has the app-wide flag set drops the
// thumbnail.
TEST_F(Fragment, AppWideVisualChangesFromTheOwnerOnlyDropTheThumbnail)
{
    auto graph = std::make_shared<QBTAppPatch>();
    auto stranger = std::make_shared<QBTAppPatch>();
    auto screen = makeScreen();
    graph->addNode(screen);
    const QImage thumbnail(4, 4, QImage::Format_ARGB32);
    screen->setThumbnailImage(thumbnail);
    const QVariantMap info{{QStringLiteral("isAppWideVisualPropertyChange"), true}};
    ZWNotificationCenter::defaultCenter().post(
        ZWNotification(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(stranger.get()), info));
    EXPECT_FALSE(screen->thumbnailImage().isNull());
    ZWNotificationCenter::defaultCenter().post(
        ZWNotification(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph.get()), {}));
    EXPECT_FALSE(screen->thumbnailImage().isNull());
    ZWNotificationCenter::defaultCenter().post(
        ZWNotification(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph.get()), info));
    EXPECT_TRUE(screen->thumbnailImage().isNull());
}

TEST_F(Fragment, RenderLock)
{
    auto screen = makeScreen();
    // A 20 ms wait keeps the failing cross-thread attempt short.
    screen->setRenderLockWait(std::chrono::milliseconds(20));
    ASSERT_TRUE(screen->lockPatchForRender());
    const int waitsBefore = screen->renderLock().timedWaitCount();
    // On the holding thread a second attempt fails at once, without waiting.
    EXPECT_FALSE(screen->lockPatchForRender());
    // The timed wait count does not move, which shows the holding thread failed without waiting.
    EXPECT_EQ(screen->renderLock().timedWaitCount(), waitsBefore);

    // Another thread waits (the injected time) and fails.
    std::atomic<int> otherThread{-1};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        otherThread = screen->lockPatchForRender() ? 1 : 0;
        if (otherThread == 1)
            screen->unlockPatch();
    }));
    thread->start();
    thread->wait();
    EXPECT_EQ(otherThread.load(), 0);
    // The other thread waited once and failed.
    EXPECT_EQ(screen->renderLock().timedWaitCount(), waitsBefore + 1);

    // Released, it is free for the other thread again, and stays free afterwards.
    screen->unlockPatch();
    std::unique_ptr<QThread> second(QThread::create([&] {
        otherThread = screen->lockPatchForRender() ? 1 : 0;
        if (otherThread == 1)
            screen->unlockPatch();
    }));
    second->start();
    second->wait();
    EXPECT_EQ(otherThread.load(), 1);
    // After the other thread's lock and unlock, the main thread can take the lock again.
    EXPECT_TRUE(screen->lockPatchForRender());
    screen->unlockPatch();
}

} // namespace

namespace {

// The root node named "_root" is added to the graph together with the screen.
TEST_F(Fragment, DarkBackgroundFollowsTheProjectTypeUnlessOverridden)
{
    auto graph = std::make_shared<QBTAppPatch>();
    auto root = std::make_shared<QBTAppPatchRootNode>();
    root->setName(QStringLiteral("_root"));
    graph->addNode(root);
    auto screen = makeScreen();
    graph->addNode(screen);
    // App types 0 and 1280 give a light background and 7 a dark one; the numbers are used only as
    // given here.
    for (const auto& [type, dark] : {std::pair{0ull, false}, {1280ull, false}, {7ull, true}}) {
        graph->setAppType(type);
        EXPECT_EQ(screen->usesDarkBackground(), dark) << type;
    }
    // With the override on, the screen's own dark flag decides: false by default, then true even
    // for type 0.
    screen->setOverridesAppWideBackgroundColor(true);
    EXPECT_FALSE(screen->usesDarkBackground());
    screen->setUsesDarkBackgroundOverride(true);
    graph->setAppType(0);
    EXPECT_TRUE(screen->usesDarkBackground());
}

// Element "e" gets a top rule with offset 12 and a bottom rule.
TEST_F(Fragment, TogglingTheLayoutFlowRewritesTheLeadingRule)
{
    auto screen = makeScreen();
    auto element = screen->addElement(QStringLiteral("e"))->clip();
    auto top = std::make_shared<QBTLayoutRule>();
    top->setAffectedEdge(QBTLayoutEdgeTop);
    top->setPointOffsetFromConstrainer(12);
    auto bottom = std::make_shared<QBTLayoutRule>();
    bottom->setAffectedEdge(QBTLayoutEdgeBottom);
    element->setLayoutRules({top, bottom});

    // Turning the flow on makes the top rule follow the layout flow with offset 0 and drops the
    // bottom rule.
    screen->_toggleLayoutFlowTo(true, *element);
    EXPECT_TRUE(element->followsLayoutFlow());
    EXPECT_TRUE(element->contributesToLayoutFlow());
    EXPECT_EQ(top->constrainer(), quint64(QBTLayoutConstrainerLayoutFlow));
    EXPECT_EQ(top->pointOffsetFromConstrainer(), 0);
    EXPECT_EQ(element->layoutRules(), QList<QBTLayoutRulePtr>{top});

    // Turning it off moves the top rule back to the screen constrainer.
    screen->_toggleLayoutFlowTo(false, *element);
    EXPECT_FALSE(element->followsLayoutFlow());
    EXPECT_FALSE(element->contributesToLayoutFlow());
    EXPECT_EQ(top->constrainer(), quint64(QBTLayoutConstrainerScreen));
}

} // namespace

namespace {

// Every key holds a value of the wrong kind, and each one reads back as its default.
TEST_F(Fragment, ValuesOfTheWrongKindReadAsDefaults)
{
    ZWLogCapture log;
    auto screen = PlinthReadArchiveWrittenAs<ListFragment>(QStringLiteral("ListFragment"), [](ZWCoder& coder) {
        coder.encodeString(QStringLiteral("18"), QStringLiteral("QBT::defaultScreenFormat"));
        coder.encodeString(QStringLiteral("patch"), QStringLiteral("QBT::patch"));
        coder.encodeString(QStringLiteral("groups"), QStringLiteral("QBT::clipContainerGroups"));
        coder.encodeValue(QVariantList{QStringLiteral("guide")}, QStringLiteral("QBT::screenGuides"));
        coder.encodeObject(std::make_shared<QBTScreenGuide>(), QStringLiteral("QBT::fragmentBaseGrid"));
        coder.encodeValue(QVariant::fromValue(ZWIntKeyedMap{{17, QStringLiteral("grid")}}),
                          QStringLiteral("QBT::gridDescsByScreenFormat"));
        coder.encodeString(QStringLiteral("size"), QStringLiteral("QBT::customCanvasSize"));
    });
    ASSERT_TRUE(screen);
    // The string "18" is not read as a format; 18 comes from the default.
    EXPECT_EQ(screen->defaultScreenFormat(), 18u);
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), QSizeF(750, 1334));
    EXPECT_EQ(screen->clipContainerGroups().size(), 3);
    EXPECT_TRUE(screen->screenGuides().isEmpty());
    ASSERT_TRUE(screen->baseGrid());
    EXPECT_TRUE(screen->gridDescsByScreenFormat().isEmpty());
    // A string in the size key gives a 0 by 0 custom size, and with groups at their defaults
    // nothing is displayed.
    EXPECT_EQ(screen->customCanvasSize(), QSizeF(0, 0));
    EXPECT_TRUE(screen->displayOrderedClipContainers().isEmpty());
}

} // namespace

namespace {

TEST_F(Fragment, NewProjectsStartWithTheRegisteredMultiPageScreen)
{
    ZWLogCapture log;
    // The alias makes new projects create a ListFragment where a "QBTSequenceFragment" is asked
    // for.
    ZWClassRegistry::shared().registerAlias(QStringLiteral("QBTSequenceFragment"), ListFragment::staticClassInfo());
    CountingTagDocument document;
    // The "Start" screen is owned by the graph, its patch belongs to the given document, and the
    // patch is named after the screen.
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    auto start = std::dynamic_pointer_cast<ListFragment>(graph->nodeNamed(QStringLiteral("Start")));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->owner(), graph.get());
    EXPECT_EQ(start->tiledPatch()->document(), &document);
    EXPECT_EQ(start->tiledPatch()->name(), QStringLiteral("Fragment patch 'Start'"));
    // The base kind has no elements to apply and says so.
    EXPECT_TRUE(log.contains(QStringLiteral("subclass must override")));
}

} // namespace

namespace {

// Reads a whole project from a fixture whose "Broken" screen holds values of the wrong kinds.
TEST_F(Fragment, ADamagedScreenInAProjectReadsWithDefaults)
{
    QFile file(PlinthFixturePath(QStringLiteral("hostile/project_archive/screen-wrong-kinds.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto graph = PlinthUnarchiveAs<QBTAppPatch>(file.readAll());
    ASSERT_TRUE(graph);
    auto screen = std::dynamic_pointer_cast<QBTFragment>(graph->nodeNamed(QStringLiteral("Broken")));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->defaultScreenFormat(), 18u);
    // A fixed-size screen whose custom size no patch can take renders at its default format's size.
    EXPECT_EQ(screen->renderSizeForFormat(4), QSizeF(750, 1334));
    // Applying the default format gives the patch the default size.
    screen->applyScreenFormat(screen->defaultScreenFormat());
    EXPECT_EQ(screen->tiledPatch()->canvasSize(), QSizeF(750, 1334));
    // This screen reads back with one group rather than the three a new screen has, and with no
    // guides, no grids and no focus container.
    EXPECT_EQ(screen->clipContainerGroups().size(), 1);
    EXPECT_TRUE(screen->screenGuides().isEmpty());
    EXPECT_TRUE(screen->gridDescsByScreenFormat().isEmpty());
    EXPECT_FALSE(screen->defaultFocusClipContainer());
}

} // namespace

namespace {

// Writes a QBTFragment with a note, a custom size, a guide and a format 17 grid of 4 columns; an
// empty result means the archive matches the stored golden.
TEST_F(Fragment, ArchiveFormatIsPinned)
{
    auto screen = std::make_shared<QBTFragment>(QStringLiteral("Home"));
    screen->setUserNote(QStringLiteral("note"));
    screen->setCustomCanvasSize(QSizeF(320, 480));
    screen->addScreenGuide(QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100, 18));
    auto grid = std::make_shared<QBTFragmentGridDescriptor>();
    grid->setNumberOfColumns(4);
    screen->setOverrideGrid(grid, 17);
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("screens/fragment"), screen), QString());
}

} // namespace
