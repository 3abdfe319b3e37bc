/*
 * Tests the clip container types with GoogleTest: groups of containers, single-element containers,
 * tracks, and menu and gate containers that build default elements. The fixture registers the test
 * doubles before every test and provides helpers that build a TestClip container, wrap containers
 * in a named group, and place a container on a ContainerScene's screen. The tests check how
 * changing owners moves element tags between documents, and how a modification posted by the
 * screen clears steps aimed at an element that left it. They also check how containers survive
 * copying, archiving and reading back older or malformed archives. ZWLogCapture counts the
 * messages the code logs when it refuses an operation.
 */
#include "ContainerTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "QBTButtonClip.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTGateTextFieldClipContainer.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTMenuBackgroundClipContainer.h"
#include "QBTMenuItemClipContainer.h"
#include "QBTShadow.h"
#include "QBTPatternClip.h"
#include "QBTTextFieldClip.h"
#include "QBTTrack.h"
#include "PlinthTestSupport.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"


#include <gtest/gtest.h>

namespace {

class ClipContainer : public ::testing::Test {
protected:
    // Runs before every test, so the test classes that create<> and the unarchiver look up by
    // class are registered each time.
    void SetUp() override { registerContainerTestTypes(); }

    // The container prefers TestClip for its element, and that element carries the container's
    // name (checked in the element-replacement test).
    static QBTSingleClipContainerPtr single(const QString& name)
    {
        return QBTClipContainer::create<QBTSingleClipContainer>(name, &TestClip::staticClassInfo());
    }
    // No owner is set on the contents here; callers that need owners, such as place and the
    // round-trip test, set them afterwards.
    static QBTClipContainerGroupPtr groupOf(const QList<QBTClipContainerPtr>& containers)
    {
        auto group = std::make_shared<QBTClipContainerGroup>();
        group->setName(QStringLiteral("Foreground"));
        group->setContents(containers);
        return group;
    }
    // A container placed on the screen: in its first group, owned by it.
    static void place(ContainerScene& scene, const QBTClipContainerPtr& container)
    {
        // The first placement on an empty screen creates the group. Later placements append at
        // index contents().size(), the largest index insertClipContainer accepts.
        if (scene.screen->groups.isEmpty())
            scene.screen->groups.append(groupOf({}));
        scene.screen->groups[0]->insertClipContainer(container, scene.screen->groups[0]->contents().size());
        // The owner is set only once the container sits in the group, and the screen is refreshed
        // last. The removal in the steps test undoes these three calls in the same order.
        container->setOwner(scene.screen);
        scene.screen->refreshFromGroups();
    }
};

TEST_F(ClipContainer, GroupsKeepOneEntryPerContainerAndCopyOnlyNameAndFlag)
{
    QBTClipContainerGroup fresh;
    EXPECT_TRUE(fresh.contents().isEmpty());
    EXPECT_TRUE(fresh.contentsExcludingHiddenFromUIEditing().isEmpty());
    // An empty group writes no contents key at all, rather than an empty list.
    EXPECT_FALSE(PlinthMemoryCoder::archive(std::make_shared<QBTClipContainerGroup>()).contains("QBT::contents"));

    // b is hidden from UI editing, so it must be absent from the filtered list below but present
    // in contents().
    auto a = single(QStringLiteral("A")), b = single(QStringLiteral("B")), c = single(QStringLiteral("C"));
    b->setHiddenFromUIEditing(true);
    auto group = std::make_shared<QBTClipContainerGroup>();
    group->setName(QStringLiteral("Scroll Flow"));
    group->setPlacesClipsInLayoutFlow(true);
    // Trace: a at 0 gives [a]. a again at 0 is a duplicate and is dropped. c at 1 gives [a, c]. b
    // at 1 gives [a, b, c]. The null insert and the removal of a container that was never added
    // leave [a, b, c].
    group->insertClipContainer(a, 0);
    group->insertClipContainer(a, 0);
    group->insertClipContainer(c, 1);
    group->insertClipContainer(b, 1);
    group->insertClipContainer(nullptr, 0);
    group->removeClipContainer(single(QStringLiteral("elsewhere")));
    EXPECT_EQ(group->contents(), (QList<QBTClipContainerPtr>{a, b, c}));
    EXPECT_EQ(group->contentsExcludingHiddenFromUIEditing(), (QList<QBTClipContainerPtr>{a, c}));
    group->removeClipContainer(b);
    EXPECT_EQ(group->contents(), (QList<QBTClipContainerPtr>{a, c}));

    // An index outside 0 … count is refused and logged, never inserted.
    for (qint64 index : {qint64(-1), qint64(3), qint64(1) << 40}) {
        ZWLogCapture log;
        group->insertClipContainer(b, index);
        EXPECT_EQ(group->contents().size(), 2) << index;
        EXPECT_EQ(log.count(QStringLiteral("is not inserted")), 1) << index;
    }

    // Boxes never hold each other.
    a->setContainingBox(b);
    b->setContainingBox(c);
    {
        ZWLogCapture log;
        c->setContainingBox(a);
        c->setContainingBox(c);
        EXPECT_FALSE(c->containingBox());
        EXPECT_EQ(log.count(QStringLiteral("the boxes would hold each other")), 2);
    }

    // The copy keeps the name and the layout-flow flag but starts with no containers.
    auto copy = std::dynamic_pointer_cast<QBTClipContainerGroup>(group->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->contents().isEmpty());
    EXPECT_EQ(copy->name(), QStringLiteral("Scroll Flow"));
    EXPECT_TRUE(copy->placesClipsInLayoutFlow());
}

TEST_F(ClipContainer, NamesForCopiesAreFreeOnTheScreen)
{
    // Each case lists the names already taken on the screen. "Item 12" shows that a trailing
    // number is dropped before " copy" is added, while " 12" and "Photo 2b" keep their whole name.
    // Taken copies count up from 2 ("Header copy 3").
    struct Case {
        const char* name;
        QStringList taken;
        const char* expected;
    } cases[] = {
        {"Photo", {"Photo"}, "Photo copy"},
        {"Photo copy", {"Photo", "Photo copy"}, "Photo copy 2"},
        {"Photo copy 2", {"Photo", "Photo copy", "Photo copy 2"}, "Photo copy 3"},
        {"Header", {"Header", "Header copy", "Header copy 2"}, "Header copy 3"},
        {"Item 12", {"Item 12"}, "Item copy"},
        {" 12", {" 12"}, " 12 copy"},
        {"Photo 2b", {}, "Photo 2b copy"},
    };
    FakeScreen screen;
    for (const Case& c : cases) {
        // The same FakeScreen is reused, so each case replaces the whole list of taken names.
        screen.containerNames = c.taken;
        EXPECT_EQ(QBTClipContainer::incrementedNameForCopyOfName(QString::fromUtf8(c.name), &screen),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST_F(ClipContainer, HiddenAndLockedStatesReachEveryElement)
{
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Track"));
    track->addClip(makeClip(QStringLiteral("a")));
    track->addClip(makeClip(QStringLiteral("b")));
    const auto allHidden = [&](bool hidden) {
        for (const auto& element : track->clips())
            if (element->isHidden() != hidden)
                return false;
        return true;
    };
    // User hiding reaches every element. exportsAsInvisible keeps the elements hidden after the
    // user unhides them, and they only show again once both are off.
    track->setHiddenByUser(true);
    EXPECT_TRUE(allHidden(true));
    track->setExportsAsInvisible(true);
    track->setHiddenByUser(false);
    EXPECT_TRUE(allHidden(true));
    track->setExportsAsInvisible(false);
    EXPECT_TRUE(allHidden(false));

    // Locking follows the same route, checked on each element after each change.
    track->setLockedByUser(true);
    for (const auto& element : track->clips())
        EXPECT_TRUE(element->isLocked());
    track->setLockedByUser(false);
    for (const auto& element : track->clips())
        EXPECT_FALSE(element->isLocked());
}

TEST_F(ClipContainer, ElementsHoldTagsOfTheDocumentTheyLiveIn)
{
    ContainerScene first, second;
    second.document.next = 8192; // the same numbers: a tag kept across documents would collide
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Track"));
    track->addClip(makeClip(QStringLiteral("a")));
    track->addClip(makeClip(QStringLiteral("b")));
    auto box = single(QStringLiteral("Box"));

    place(first, track);
    place(first, box);
    // Three tags: one for each of the track's two elements and one for the box's element.
    EXPECT_EQ(first.document.held.size(), 3);
    for (const auto& element : track->clips())
        EXPECT_TRUE(first.document.held.contains(element->tag()));

    // Another screen of the same document: the tags stay.
    auto sibling = std::make_shared<PagedScreen>();
    // The sibling shares the first scene's graph, which is what makes it a screen of the same
    // document.
    sibling->graph = first.graph.get();
    const qint64 tagBefore = track->firstActualClip()->tag();
    track->setOwner(sibling);
    EXPECT_EQ(track->firstActualClip()->tag(), tagBefore);
    EXPECT_EQ(first.document.held.size(), 3);

    // A screen of another document: the old document gets them back, the new one hands out fresh ones,
    // and no tag of the new document is held by two elements.
    box->setOwner(second.screen);
    track->setOwner(second.screen);
    EXPECT_TRUE(first.document.held.isEmpty());
    EXPECT_EQ(second.document.held.size(), 3);
    QSet<qint64> tags;
    for (const auto& element : track->clips() + box->clips())
        tags.insert(element->tag());
    // Set equality shows that each element holds a distinct tag and that every tag held by the
    // second document belongs to one of these elements.
    EXPECT_EQ(tags, second.document.held);

    // Clearing the owner releases the track's tags. teardown releases the box's tag and drops its
    // element, so the second document ends up holding none.
    track->setOwner(nullptr);
    box->teardown();
    EXPECT_TRUE(second.document.held.isEmpty());
    EXPECT_EQ(first.document.strayReleases + second.document.strayReleases, 0);
    EXPECT_FALSE(box->clip());
}

TEST_F(ClipContainer, SettingTheElementRetiresTheOldOneAndAdoptsTheNew)
{
    ContainerScene scene;
    auto container = single(QStringLiteral("Photo"));
    place(scene, container);
    // Placing the container on the screen gave its element a name equal to the container's and a
    // tag held by the document.
    const QBTClipBaseElementPtr old = container->clip();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->name(), QStringLiteral("Photo"));
    EXPECT_EQ(old->clipContainer(), container);
    EXPECT_TRUE(scene.document.held.contains(old->tag()));

    auto replacement = makeClip(QStringLiteral("new"));
    // The old element is detached, and its tag drops to 0 as it is returned. The replacement is
    // adopted and gets the only tag the document holds.
    container->setClip(replacement);
    EXPECT_FALSE(old->clipContainer());
    EXPECT_EQ(old->tag(), 0);
    EXPECT_EQ(replacement->clipContainer(), container);
    EXPECT_EQ(scene.document.held, QSet<qint64>{replacement->tag()});

    // Setting the same element a second time must not draw a second tag.
    container->setClip(replacement); // again: only adopted again
    EXPECT_EQ(replacement->clipContainer(), container);
    EXPECT_EQ(scene.document.held.size(), 1);

    // A rename of the container reaches its element.
    container->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(replacement->name(), QStringLiteral("Renamed"));

    container->setHiddenByUser(true);
    container->setContainerIsExpandedInUI(true);
    // The copy gets its own element, attached to the copy. It keeps the name, the user-hidden
    // state and the preferred class, but not the UI expansion state or the owner.
    auto copy = std::dynamic_pointer_cast<QBTSingleClipContainer>(container->copyObject());
    ASSERT_TRUE(copy && copy->clip());
    EXPECT_NE(copy->clip(), replacement);
    EXPECT_EQ(copy->clip()->clipContainer(), copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Renamed"));
    EXPECT_TRUE(copy->isHiddenByUser());
    EXPECT_FALSE(copy->containerIsExpandedInUI());
    EXPECT_FALSE(copy->owner());
    EXPECT_EQ(copy->preferredClipClass(), &TestClip::staticClassInfo());
}

TEST_F(ClipContainer, DefaultElementsComeFromRegisteredClasses)
{
    {
        // Both default elements are registered: menu items get a button, menu backgrounds a pattern.
        EXPECT_TRUE(std::dynamic_pointer_cast<QBTButtonClip>(QBTClipContainer::create<QBTMenuItemClipContainer>()->clip()));
        EXPECT_TRUE(std::dynamic_pointer_cast<QBTPatternClip>(
            QBTClipContainer::create<QBTMenuBackgroundClipContainer>()->clip()));
        // A plain single container created without arguments is named "Item".
        EXPECT_EQ(QBTClipContainer::create<QBTSingleClipContainer>()->name(), QStringLiteral("Item"));
    }
    // For the rest of this scope, both default class names resolve to TestClip. The tap setup
    // checked below must still appear when the element is of that class.
    ScopedClassAlias button(QBTMenuItemClipContainer::kButtonClipClassName, TestClip::staticClassInfo());
    ScopedClassAlias pattern(QBTMenuBackgroundClipContainer::kPatternClipClassName, TestClip::staticClassInfo());

    auto item = QBTClipContainer::create<QBTMenuItemClipContainer>();
    ASSERT_TRUE(item->clip());
    EXPECT_EQ(item->name(), QStringLiteral("Menu item"));
    EXPECT_EQ(item->clip()->name(), QStringLiteral("Menu item"));
    EXPECT_TRUE(item->clip()->enabledInteractions() & QBTTouchInteractionTap);
    // The tap sequence holds exactly one event: go back, with the default animation.
    const auto tap = item->clip()->interactEventsForTouchInteraction(QBTTouchInteractionTap);
    ASSERT_TRUE(tap);
    ASSERT_EQ(tap->interactEvents().size(), 1);
    EXPECT_EQ(tap->interactEvents()[0]->eventAction(), quint64(QBTInteractEventActionGoBack));
    EXPECT_EQ(tap->interactEvents()[0]->animationId(), kQBTAnimateAction_Default);

    auto background = QBTClipContainer::create<QBTMenuBackgroundClipContainer>();
    ASSERT_TRUE(background->clip());
    // The background's element takes the default pattern name and not a name of its own.
    EXPECT_EQ(background->clip()->name(), QStringLiteral("gradient pattern"));

    // The gate class has no alias here, so it still builds a text field element.
    auto gate = QBTClipContainer::create<QBTGateTextFieldClipContainer>();
    ASSERT_TRUE(std::dynamic_pointer_cast<QBTTextFieldClip>(gate->clip()));
    EXPECT_EQ(gate->name(), QStringLiteral("Item"));
    EXPECT_EQ(gate->clip()->name(), QStringLiteral("Text field"));
}

// A screen with three containers: one element publishes an action, the others run it (touch and
// triggered sequences), and one more runs an action of an element that stays.
TEST_F(ClipContainer, StepsAimedAtElementsThatLeftTheScreenLoseTheirTargets)
{
    ContainerScene scene;
    auto publisher = single(QStringLiteral("Publisher"));
    auto stayer = single(QStringLiteral("Stayer"));
    auto callers = single(QStringLiteral("Callers"));
    auto other = single(QStringLiteral("Other"));
    for (const auto& container : {publisher, stayer, callers, other})
        place(scene, container);

    // Builds a step of the given kind whose target is a custom action named "act" on the given
    // element.
    const auto stepAt = [](const QBTClipBaseElementPtr& target, quint64 kind) {
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(kind);
        step->setTargetInProject(std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("act"), target));
        return step;
    };
    const auto goneTap = stepAt(publisher->clip(), QBTInteractEventActionElementAction);
    const auto goneTriggered = stepAt(publisher->clip(), QBTInteractEventActionElementAction);
    const auto goneElsewhere = stepAt(publisher->clip(), QBTInteractEventActionElementAction);
    const auto kept = stepAt(stayer->clip(), QBTInteractEventActionElementAction);
    // This step aims at the publisher's element too, but it is a screen-level action and must
    // survive the cleanup.
    const auto otherKind = stepAt(publisher->clip(), QBTInteractEventActionScreenLevelAction);
    callers->clip()->setInteractEvents(std::make_shared<QBTInteractEventSequence>(
                                           QList<QBTInteractEventDescriptorPtr>{goneTap, kept, otherKind}),
                                       QBTTouchInteractionTap);
    // Triggered sequences are a separate list from the touch sequences, so this checks that the
    // cleanup walks both.
    callers->clip()->addTriggeredInteractEvents(
        std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{goneTriggered}));
    other->clip()->setInteractEvents(
        std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{goneElsewhere}),
        QBTTouchInteractionLongPress);

    // The publisher's element leaves the screen (still alive, as in an undo stack).
    const QBTClipBaseElementPtr gone = publisher->clip();
    scene.screen->groups[0]->removeClipContainer(publisher);
    publisher->setOwner(nullptr);
    scene.screen->refreshFromGroups();

    // A change on another screen does not reach these containers.
    auto elsewhere = std::make_shared<PagedScreen>();
    {
        ZWLogCapture log;
        // A modification posted on an unrelated screen must leave the steps alone.
        elsewhere->postContainersModified();
        EXPECT_TRUE(goneTap->targetInProject());
    }
    ZWLogCapture log;
    // Posting on the scene's own screen clears the three element-action steps aimed at the gone
    // element. One is in a tap sequence, one in a triggered sequence and one in a long-press
    // sequence on another container.
    scene.screen->postContainersModified();
    for (const auto& step : {goneTap, goneTriggered, goneElsewhere})
        EXPECT_FALSE(step->targetInProject());
    EXPECT_TRUE(kept->targetInProject());
    EXPECT_TRUE(otherKind->targetInProject());
    // One deletion message for each cleared step.
    EXPECT_EQ(log.count(QStringLiteral("target 'Publisher' has been deleted")), 3);
    // Callers holds two of the three cleared steps, so its name appears in two messages.
    EXPECT_EQ(log.count(QStringLiteral("-[QBTClipContainer clipContainersWereModified], 'Callers' -- clip ")), 2);
}

TEST_F(ClipContainer, ScreensContainersAndElementsReadBackWithTheirBackReferences)
{
    // The photo's element reads back named "Photo", as the checks on readPhoto confirm.
    ContainerScene scene; // elements on it take their tags and localization keys before they are written
    auto screen = scene.screen;
    auto photo = single(QStringLiteral("Photo"));
    photo->setLockedByUser(true);
    photo->setIsBoxContainer(true);
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Pages"), &TestClip::staticClassInfo());
    // Moving the first element to index 2 leaves two gaps in front of it. b is then appended, so
    // the track reads back as [gap, gap, element, b].
    track->moveClip(track->firstActualClip(), 2);
    track->addClip(makeClip(QStringLiteral("b")));
    track->setName(QStringLiteral("Pages")); // as reading does, for a graph that writes the same bytes again
    // The track sits inside the photo container, which is marked as a box container above.
    track->setContainingBox(photo);
    auto empty = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Empty"));
    // Two groups are set directly rather than through place, so owners are set in the loop that
    // follows.
    screen->groups = {groupOf({photo, track}), groupOf({empty})};
    for (const auto& container : {QBTClipContainerPtr(photo), QBTClipContainerPtr(track), QBTClipContainerPtr(empty)})
        container->setOwner(screen);

    // The whole screen goes through one archive, so owners and the containing box must come back
    // as references to the objects that were read, not to the originals.
    const auto holder = PlinthRoundTripAll({screen});
    ASSERT_TRUE(holder);
    const auto readScreen = holder->at<PagedScreen>(0);
    ASSERT_TRUE(readScreen);
    ASSERT_EQ(readScreen->groups.size(), 2);
    const auto readPhoto = std::dynamic_pointer_cast<QBTSingleClipContainer>(readScreen->groups[0]->contents().value(0));
    const auto readTrack = std::dynamic_pointer_cast<QBTTrack>(readScreen->groups[0]->contents().value(1));
    const auto readEmpty = std::dynamic_pointer_cast<QBTSingleClipContainer>(readScreen->groups[1]->contents().value(0));
    ASSERT_TRUE(readPhoto && readTrack && readEmpty);
    EXPECT_EQ(readPhoto->owner(), readScreen);
    EXPECT_EQ(readTrack->owner(), readScreen);
    EXPECT_EQ(readTrack->containingBox(), readPhoto);
    EXPECT_FALSE(readPhoto->containingBox());
    EXPECT_TRUE(readPhoto->isLockedByUser());
    EXPECT_TRUE(readPhoto->isBoxContainer());
    ASSERT_TRUE(readPhoto->clip());
    EXPECT_EQ(readPhoto->clip()->clipContainer(), readPhoto);
    EXPECT_EQ(readPhoto->clip()->name(), QStringLiteral("Photo"));
    // The empty container was created with no element class and reads back without an element.
    EXPECT_FALSE(readEmpty->clip());
    const auto entries = readTrack->clipsAndGaps();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_FALSE(entries[0]);
    EXPECT_FALSE(entries[1]);
    ASSERT_TRUE(entries[2] && entries[3]);
    for (const auto& element : {entries[2], entries[3]}) {
        EXPECT_EQ(element->clipContainer(), readTrack);
        // Both elements carry the track's name, b included, because the track was renamed after b
        // was added.
        EXPECT_EQ(element->name(), QStringLiteral("Pages"));
    }

    // Without the screen in the archive the owner reads as none.
    const auto alone = PlinthRoundTrip<QBTSingleClipContainer>(photo);
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->owner());
}

TEST_F(ClipContainer, ArchiveFormIsPinned)
{
    // Every flag this container can carry is switched on, and the class name is set by string, so
    // the golden form covers each archived field.
    auto empty = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Status"));
    empty->setProtectedFromDelete(true);
    empty->setHiddenFromUIEditing(true);
    empty->setDisabledFromElementListEditing(true);
    empty->setExportsAsInvisible(true);
    empty->setPreferredClipClassName(QStringLiteral("TestClip"));
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Gap"));
    // A track whose only entry is a gap, so the golden form also pins how a gap is written.
    track->_setClipsAndGaps({nullptr});
    auto group = groupOf({empty, track});
    group->setPlacesClipsInLayoutFlow(true);
    // An empty result means the archive matched the stored golden form.
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/container-group"), group), QString());
}

TEST_F(ClipContainer, UnresolvedClassesAndPluginsAreKeptAndWrittenBack)
{
    ScopedPluginRegistry registry;
    auto scripted = std::make_shared<FakeScriptedPlugin>();
    scripted->identifier = QStringLiteral("com.example.slider");
    registry.plugins.insert(scripted->identifier, scripted);
    // This entry is registered as a plugin but is not the scripted plugin, so a lookup through it
    // fails.
    registry.plugins.insert(QStringLiteral("com.example.template"), std::make_shared<QBTShadow>());

    struct Case {
        const char* className;
        const char* pluginId;
        bool classResolved;
        bool pluginResolved;
        bool warned;
    } cases[] = {
        {"TestClip", "com.example.slider", true, true, false},
        {"NoSuchClip", "com.example.missing", false, false, true},
        {"QBTShadow", "com.example.template", false, false, true}, // registered, but no element class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const QString className = QString::fromUtf8(c.className), pluginId = QString::fromUtf8(c.pluginId);
        ZWLogCapture log;
        auto container = std::dynamic_pointer_cast<QBTSingleClipContainer>(PlinthMemoryCoder::unarchive(
            PlinthMemoryCoder::object(QStringLiteral("QBTSingleClipContainer"),
                                      {{"QBT::name", "Slider"},
                                       {"QBT::clipClassName", className},
                                       {"QBT::pluginPackageId", pluginId}})));
        ASSERT_TRUE(container);
        EXPECT_EQ(container->preferredClipClass() != nullptr, c.classResolved);
        EXPECT_EQ(container->plugin() == scripted, c.pluginResolved);
        EXPECT_EQ(log.contains(QStringLiteral("** warning: could not load class for <QBTSingleClipContainer: ")),
                  c.warned);
        EXPECT_EQ(log.contains(QStringLiteral("coded as: '%1'").arg(className)), c.warned);
        // Unresolved or not, the class name and plugin id are written back exactly as read, and
        // the copy keeps them and shares the same plugin.
        const QVariantMap written = PlinthMemoryCoder::archive(container);
        EXPECT_EQ(written.value("QBT::clipClassName").toString(), className);
        EXPECT_EQ(written.value("QBT::pluginPackageId").toString(), pluginId);
        const auto copy = std::dynamic_pointer_cast<QBTClipContainer>(container->copyObject());
        EXPECT_EQ(copy->preferredClipClassName(), className);
        EXPECT_EQ(copy->pluginPackageIdentifier(), pluginId);
        EXPECT_EQ(copy->plugin(), container->plugin());
    }
}

TEST_F(ClipContainer, OlderArchivesAndMissingElementsReadAsTheyWereWritten)
{
    ScopedClassAlias button(QBTMenuItemClipContainer::kButtonClipClassName, TestClip::staticClassInfo());
    ScopedClassAlias pattern(QBTMenuBackgroundClipContainer::kPatternClipClassName, TestClip::staticClassInfo());
    // One archived element named "whatever" is reused in every case. Its name must never survive
    // the read, since each element takes the container's name.
    const QVariantMap element = PlinthMemoryCoder::archive(makeClip(QStringLiteral("whatever")));
    struct Case {
        const char* className;
        const char* name;
        bool hasNewNameKey;
        bool withElement;
        const char* expectedName;
    } cases[] = {
        {"QBTMenuBackgroundClipContainer", "Background", false, true, "gradient pattern"},
        {"QBTMenuBackgroundClipContainer", "Background", true, true, "Background"},
        {"QBTMenuBackgroundClipContainer", "Sky", false, true, "Sky"},
        {"QBTMenuBackgroundClipContainer", "Background", false, false, "gradient pattern"},
        {"QBTMenuItemClipContainer", "Menu item", false, false, "Menu item"},
        {"QBTGateTextFieldClipContainer", "Item", false, false, "Item"},
        {"QBTSingleClipContainer", "Item", false, true, "Item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.name);
        QVariantMap keys{{"QBT::name", QString::fromUtf8(c.name)}};
        if (c.hasNewNameKey)
            keys.insert("QBT::hasNewDefaultName_2015-02", true);
        if (c.withElement)
            keys.insert("QBT::clip", element);
        auto container = std::dynamic_pointer_cast<QBTSingleClipContainer>(
            PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QString::fromUtf8(c.className), keys)));
        ASSERT_TRUE(container);
        EXPECT_EQ(container->name(), QString::fromUtf8(c.expectedName));
        ASSERT_EQ(bool(container->clip()), c.withElement);
        if (c.withElement) {
            EXPECT_EQ(container->clip()->name(), QString::fromUtf8(c.expectedName));
            EXPECT_EQ(container->clip()->clipContainer(), container);
        }
    }
    // A freshly created background writes the newer name flag, so reading it back keeps its name.
    const QVariantMap written = PlinthMemoryCoder::archive(QBTClipContainer::create<QBTMenuBackgroundClipContainer>());
    EXPECT_TRUE(written.value("QBT::hasNewDefaultName_2015-02").toBool());
}

TEST_F(ClipContainer, HostileArchivesReadAsSoundContainersOrAsNone)
{
    const auto files = PlinthReadFixtureFiles(QStringLiteral("hostile/containers"), QStringLiteral("*.xml"));
    ASSERT_FALSE(files.isEmpty());
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name.toStdString());
        ZWError error;
        // The root may be a group or a single container. Anything else leaves the list empty, and
        // the test fails with the unarchiver's error.
        const ZWObjectPtr root = ZWKeyedUnarchiver::unarchiveObjectWithData(data, nullptr, &error);
        QList<QBTClipContainerPtr> containers;
        if (auto group = std::dynamic_pointer_cast<QBTClipContainerGroup>(root))
            containers = group->contents();
        else if (auto container = std::dynamic_pointer_cast<QBTClipContainer>(root))
            containers = {container};
        ASSERT_FALSE(containers.isEmpty()) << error.description.toStdString();
        // No container may appear twice in the group.
        EXPECT_EQ(QSet<QBTClipContainerPtr>(containers.begin(), containers.end()).size(), containers.size());
        for (const QBTClipContainerPtr& container : containers) {
            int depth = 0;
            // The walk stops after kMaximumBoxDepth + 1 steps, so a loop of boxes still ends and
            // fails the check instead of spinning.
            for (auto box = container->containingBox(); box && depth <= QBTClipContainer::kMaximumBoxDepth;
                 box = box->containingBox())
                ++depth;
            EXPECT_LE(depth, QBTClipContainer::kMaximumBoxDepth);
            const QList<QBTClipBaseElementPtr> elements = container->clips();
            EXPECT_EQ(QSet<QBTClipBaseElementPtr>(elements.begin(), elements.end()).size(), elements.size());
            for (const QBTClipBaseElementPtr& element : elements) {
                EXPECT_EQ(element->clipContainer(), container);
                // Every element keeps its container back reference and a duration of at least one
                // clip point. The container's duration is never negative.
                EXPECT_GE(element->durationInClipPoints(), 1);
            }
            EXPECT_GE(container->durationInClipPoints(), 0);
            // The read containers must accept a state change and copy without failing.
            container->setHiddenByUser(true);
            EXPECT_TRUE(std::dynamic_pointer_cast<QBTClipContainer>(container->copyObject()));
        }
        // The root must also write back to a non-empty archive.
        EXPECT_FALSE(ZWKeyedArchiver::archivedDataWithRootObject(root, &error).isEmpty())
            << error.description.toStdString();
        // Each container is torn down after its file is checked.
        for (const QBTClipContainerPtr& container : containers)
            container->teardown();
    }
}

} // namespace
