/*
 * Tests the login gate fragment with Google Test. Each test builds a gate through the fixture,
 * which adds its default containers, then checks one of these: its starting layout, how it picks
 * and forgets project nodes as a patch changes, how its properties come through archiving and
 * copying, how decoding regroups containers from an archive without the gate's own keys, and which
 * custom actions it publishes. A node joins a project by being added to a TBNMutablePatch.
 * Deleting a node is not reflected until a patch-modified notification naming that same patch is
 * posted, so tests delete first and announce afterwards.
 */
#include "GateTestDoubles.h"
#include "LayoutTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTElementTypes.h"
#include "QBTGateFragment.h"
#include "QBTGateTextFieldClipContainer.h"
#include "QBTLayoutRule.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenElements.h"
#include "QBTScreenTypes.h"
#include "QBTTextFieldClip.h"
#include "TBNMutablePatch.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// Group name the tests use to look up the gate's flow group, so it has to match the name the
// fragment gives its default group.
const QString kScrollFlow = QStringLiteral("Scroll Flow");

// Maps containers to their names so list comparisons print readably on failure; a null entry
// becomes "(none)" instead of being dereferenced.
QStringList namesOf(const QList<QBTClipContainerPtr>& containers)
{
    QStringList names;
    for (const QBTClipContainerPtr& c : containers)
        names.append(c ? c->name() : QStringLiteral("(none)"));
    return names;
}

class GateFragment : public ::testing::Test {
protected:
    // Registers the four type sets before every test, so archive round trips and casts see the
    // same registrations whatever order tests run in.
    void SetUp() override
    {
        RegisterLayoutTestTypes();
        PlinthRegisterArchiveTestTypes();
        QBTElementsRegisterTypes();
        QBTScreensRegisterTypes();
    }

    // The status bar and password field that makeDefaultClipContainers adds are what every test
    // below relies on, as the first test checks.
    static QBTGateFragmentPtr makeGate(const QString& name = QStringLiteral("Members"))
    {
        auto gate = std::make_shared<QBTGateFragment>(name);
        gate->makeDefaultClipContainers();
        return gate;
    }

    // The patch is passed as the notification's object; the test with two patches shows a gate
    // ignores notifications naming a patch it does not belong to.
    static void announceChange(TBNMutablePatch& graph)
    {
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, &graph);
    }
};

TEST_F(GateFragment, ANewGateHasTheStatusBarAndAPasswordFieldFirstInTheFlow)
{
    auto gate = makeGate();
    EXPECT_EQ(QBTGateFragment::displayNameOfKind(), QStringLiteral("Login Gate"));
    EXPECT_TRUE(gate->supportsMasterScreenGuides());
    const QList<QBTClipContainerPtr> containers = gate->clipContainers();
    // Exactly two containers by default: index 0 is the device status bar, index 1 the password
    // container, which later tests reach by index.
    ASSERT_EQ(containers.size(), 2);
    EXPECT_EQ(containers[0], gate->deviceStatusBarClipContainer());
    // Asserted rather than expected because the name check below means nothing if the second
    // container is some other kind.
    ASSERT_TRUE(std::dynamic_pointer_cast<QBTGateTextFieldClipContainer>(containers[1]));
    EXPECT_EQ(containers[1]->name(), QStringLiteral("password"));
    const QBTClipContainerGroupPtr flow = gate->clipContainerGroupNamed(kScrollFlow);
    ASSERT_TRUE(flow);
    ASSERT_FALSE(flow->contents().isEmpty());
    EXPECT_EQ(flow->contents().first(), containers[1]);

    // The password container's element must be a text field clip and the very object the gate
    // hands out as its password source.
    auto field = std::dynamic_pointer_cast<QBTTextFieldClip>(QBTElementOfClipContainer(containers[1]));
    ASSERT_TRUE(field);
    EXPECT_EQ(gate->passwordProvidingClip(), field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Password"));
    EXPECT_EQ(field->textFieldType(), 4);
    EXPECT_TRUE(field->followsLayoutFlow());
    EXPECT_TRUE(field->contributesToLayoutFlow());

    // Left and right screen edges 16 points in, the top 16 points below the flow.
    struct Rule {
        quint64 edge;
        quint64 constrainer;
        double offset;
    };
    const QList<Rule> expected = {
        {QBTLayoutEdgeLeft, QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft)->constrainer(), 16.0},
        {QBTLayoutEdgeRight, QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight)->constrainer(), -16.0},
        {QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 16.0},
    };
    // The count is asserted first so the indexed loop cannot read past the list; the rules must
    // come in the order left, right, top.
    ASSERT_EQ(field->layoutRules().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // SCOPED_TRACE tags any failure with the index of the rule that differed.
        SCOPED_TRACE(i);
        const QBTLayoutRulePtr& rule = field->layoutRules()[i];
        EXPECT_EQ(rule->affectedEdge(), expected[i].edge);
        EXPECT_EQ(rule->constrainer(), expected[i].constrainer);
        EXPECT_EQ(rule->pointOffsetFromConstrainer(), expected[i].offset);
    }
    // Guards the table above: if the screen-edge constrainer equalled the flow constrainer, the
    // rows could not tell screen rules from flow rules.
    EXPECT_NE(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft)->constrainer(), QBTLayoutConstrainerLayoutFlow);
}

TEST_F(GateFragment, TheFirstLoginCapableServiceIsPickedStoredAndArchived)
{
    TBNMutablePatch graph;
    auto gate = makeGate();
    EXPECT_EQ(gate->webServiceInProject(), nullptr); // outside a project
    auto plain = std::make_shared<FakeLoginService>(false, QStringLiteral("plain"));
    auto first = std::make_shared<FakeLoginService>(true, QStringLiteral("first"));
    auto second = std::make_shared<FakeLoginService>(true, QStringLiteral("second"));
    graph.addNode(gate);
    // Being in a patch with no login service yet still gives null.
    EXPECT_EQ(gate->webServiceInProject(), nullptr);
    EXPECT_EQ(gate->storedWebServiceInProject(), nullptr);
    // plain is built with false and is skipped; first and second are built with true, and first is
    // added earlier.
    for (const auto& node : {plain, first, second})
        graph.addNode(node);
    // Adding services stores nothing by itself; the stored value stays null until
    // webServiceInProject looks one up and records it.
    EXPECT_EQ(gate->storedWebServiceInProject(), nullptr);
    EXPECT_EQ(gate->webServiceInProject(), first);
    EXPECT_EQ(gate->storedWebServiceInProject(), first);

    // Both nodes go into one archive so the decoded gate's service reference can resolve to the
    // decoded service at index 0.
    auto holder = PlinthRoundTripAll({first, gate});
    ASSERT_TRUE(holder);
    auto decoded = holder->at<QBTGateFragment>(1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->storedWebServiceInProject(), holder->at<QBTProjectNode>(0));
    // Checks for non-null too, since both sides being null would pass the line above.
    EXPECT_TRUE(decoded->storedWebServiceInProject());
}

TEST_F(GateFragment, NodesThatLeaveTheProjectAreDroppedAtTheNextChange)
{
    TBNMutablePatch graph;
    TBNMutablePatch otherGraph;
    auto gate = makeGate();
    auto service = std::make_shared<FakeLoginService>(true);
    auto success = makeGate(QStringLiteral("Inside"));
    auto failure = makeGate(QStringLiteral("Sorry"));
    // All four nodes share one patch so the gate's links all point inside it.
    for (const TBNNodePtr& node : QList<TBNNodePtr>{gate, service, success, failure})
        graph.addNode(node);
    gate->setWebServiceInProject(service);
    gate->setTargetInProject_onSuccess(success);
    gate->setTargetInProject_onFailure(failure);
    const QBTClipBaseElementPtr password = gate->passwordProvidingClip();

    QSet<QBTFragment*> linked;
    // With an empty first argument, the success and failure screens are collected as raw pointers.
    gate->addLinkedFragmentsInSelfAndClips({}, linked);
    EXPECT_EQ(linked, (QSet<QBTFragment*>{success.get(), failure.get()}));

    // Service and success leave the patch while failure stays, so only those two links should
    // clear at the next announcement.
    graph.deleteNode(service);
    graph.deleteNode(success);
    announceChange(otherGraph);
    EXPECT_EQ(gate->storedWebServiceInProject(), service); // another project's news
    announceChange(graph);
    // Pruning clears the service and success target, keeps failure because it is still in the
    // patch, and leaves the password clip untouched.
    EXPECT_EQ(gate->storedWebServiceInProject(), nullptr);
    EXPECT_EQ(gate->targetInProject_onSuccess(), nullptr);
    EXPECT_EQ(gate->targetInProject_onFailure(), failure);
    EXPECT_EQ(gate->passwordProvidingClip(), password);

    graph.deleteNode(failure);
    // Also removes the password container at index 1; QList::value yields a null pointer rather
    // than failing if the list were shorter.
    gate->removeClipContainer(gate->clipContainers().value(1));
    announceChange(graph);
    EXPECT_EQ(gate->targetInProject_onFailure(), nullptr);
    EXPECT_EQ(gate->passwordProvidingClip(), password); // left alone even when its container went
}

TEST_F(GateFragment, PropertiesSurviveArchiveAndCopy)
{
    auto gate = makeGate();
    auto service = std::make_shared<FakeLoginService>(true);
    auto target = makeGate(QStringLiteral("Inside"));
    // Non-default values for each property, so a field that failed to round-trip would read back
    // differently.
    gate->setGateType(2);
    gate->setDisplayFormat(3);
    // The embedded quote checks that the password text comes through archive encoding unchanged.
    gate->setSinglePassword(QStringLiteral("se\"cret"));
    gate->setServiceURL(QStringLiteral("https://example.org/login"));
    gate->setSaveSuccessfulLoginOnDevice(true);
    gate->setTargetInProject_onSuccess(target);

    // The target is archived first, so the gate's reference to it resolves to the decoded object
    // at index 0.
    auto holder = PlinthRoundTripAll({target, gate});
    ASSERT_TRUE(holder);
    auto decoded = holder->at<QBTGateFragment>(1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->gateType(), 2u);
    EXPECT_EQ(decoded->displayFormat(), 3u);
    EXPECT_EQ(decoded->singlePassword(), QStringLiteral("se\"cret"));
    EXPECT_EQ(decoded->serviceURL(), QStringLiteral("https://example.org/login"));
    EXPECT_TRUE(decoded->saveSuccessfulLoginOnDevice());
    EXPECT_EQ(decoded->targetInProject_onSuccess(), holder->at<ZWObject>(0));
    ASSERT_EQ(decoded->clipContainers().size(), 2);
    // After decoding, the password element is found again as the clip of the second container.
    EXPECT_EQ(decoded->passwordProvidingClip(), QBTElementOfClipContainer(decoded->clipContainers()[1]));

    // A node that is not archived elsewhere reads back as none.
    gate->setWebServiceInProject(service);
    auto alone = PlinthRoundTrip<QBTGateFragment>(gate);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->storedWebServiceInProject(), nullptr);

    // The checks below show copyObject shares the referenced project nodes but duplicates the
    // clips.
    auto copy = std::dynamic_pointer_cast<QBTGateFragment>(gate->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->gateType(), 2u);
    EXPECT_EQ(copy->singlePassword(), gate->singlePassword());
    EXPECT_EQ(copy->serviceURL(), gate->serviceURL());
    EXPECT_TRUE(copy->saveSuccessfulLoginOnDevice());
    EXPECT_EQ(copy->storedWebServiceInProject(), service); // the same nodes
    EXPECT_EQ(copy->targetInProject_onSuccess(), target);
    // The copy's password element is its own copy of the password field.
    ASSERT_EQ(copy->clipContainers().size(), 2);
    ASSERT_TRUE(copy->passwordProvidingClip());
    EXPECT_NE(copy->passwordProvidingClip(), gate->passwordProvidingClip());
    EXPECT_EQ(copy->passwordProvidingClip(), QBTElementOfClipContainer(copy->clipContainers()[1]));
}

TEST_F(GateFragment, DecodingFindsThePasswordFieldAndMovesOldUngroupedContainersIntoTheFlow)
{
    // An old gate: its password field and a user's field sit in no group, and nothing names the
    // password element.
    auto old = makeGate();
    // Kept before extra is added, since adding it shifts the password container's position.
    const QBTClipContainerPtr password = old->clipContainers()[1];
    auto extra = QBTClipContainer::create<QBTGateTextFieldClipContainer>();
    extra->setName(QStringLiteral("user"));
    old->addClipContainer(extra);
    // Removing both containers from every group leaves them ungrouped, as in an old archive.
    for (const QBTClipContainerGroupPtr& group : old->clipContainerGroups()) {
        group->removeClipContainer(password);
        group->removeClipContainer(extra);
    }
    // The new container lands ahead of the password, giving the order status bar, user, password
    // that decoding must keep.
    ASSERT_EQ(namesOf(old->clipContainers()), (QStringList{QStringLiteral("status bar"), QStringLiteral("user"),
                                                          QStringLiteral("password")}));
    ZWLogCapture log;
    // Only the base menu-fragment part is written, under the gate's class name, so the reader sees
    // an archive holding none of the gate's own keys.
    auto decoded = PlinthReadArchiveWrittenAs<QBTGateFragment>(
        QStringLiteral("QBTGateFragment"), [&](ZWCoder& coder) { old->QBTMenuFragment::encodeWithCoder(coder); });
    ASSERT_TRUE(decoded);
    // The message is logged exactly once on this path; the captured lines are printed only when
    // the count differs.
    EXPECT_EQ(log.count(QStringLiteral("decoded old login gate, rotten clips: ")), 1) << log.lines().join('\n').toStdString();
    const QStringList kept = namesOf(decoded->clipContainers());
    EXPECT_EQ(kept, (QStringList{QStringLiteral("status bar"), QStringLiteral("user"), QStringLiteral("password")}));
    const QBTClipContainerGroupPtr flow = decoded->clipContainerGroupNamed(kScrollFlow);
    ASSERT_TRUE(flow);
    // Both formerly ungrouped containers now open the flow in list order: user, then password.
    EXPECT_EQ(namesOf(flow->contents()).mid(0, 2), (QStringList{QStringLiteral("user"), QStringLiteral("password")}));
    // The first login field of the list, after the move.
    EXPECT_EQ(decoded->passwordProvidingClip(), QBTElementOfClipContainer(decoded->clipContainers()[1]));

    // With the fix key nothing moves: the ungrouped containers stay as they were.
    log.clear();
    // A normal round trip writes the gate's own keys, so decoding skips the regrouping and logs
    // nothing.
    auto current = PlinthRoundTrip<QBTGateFragment>(old);
    ASSERT_TRUE(current);
    EXPECT_EQ(log.count(QStringLiteral("decoded old login gate")), 0);
    EXPECT_EQ(namesOf(current->clipContainers()), namesOf(old->clipContainers()));
    // mid(1) skips the status bar; every other container must still be in no group.
    for (const QBTClipContainerPtr& container : current->clipContainers().mid(1))
        EXPECT_FALSE(current->groupForClipContainer(container)) << container->name().toStdString();
    // Here the password element is read back as stored: the original password field at index 2,
    // not the first field in the list.
    EXPECT_EQ(current->passwordProvidingClip(), QBTElementOfClipContainer(current->clipContainers()[2]));
}

TEST_F(GateFragment, PublishesUnlockAndRelockAfterTheScreenActions)
{
    auto gate = makeGate();
    // A plain menu fragment's action list is the baseline that the gate's list extends by exactly
    // three.
    const auto base = std::make_shared<QBTMenuFragment>(QStringLiteral("plain"))->publishedCustomInteractEventActions();
    const auto actions = gate->publishedCustomInteractEventActions();
    // The password field takes input, so the gate also offers to clear its input fields.
    ASSERT_EQ(actions.size(), base.size() + 3);
    // The clear action sits just before the two gate actions at the end of the list.
    EXPECT_EQ(actions[actions.size() - 3]->identifier(), QStringLiteral("clearDataSourceClips"));
    const auto unlock = actions[actions.size() - 2];
    const auto relock = actions.last();
    EXPECT_EQ(unlock->identifier(), QStringLiteral("unlock"));
    EXPECT_EQ(unlock->name(), QStringLiteral("Unlock gate"));
    EXPECT_EQ(unlock->projectLevelVisibility(), 1u);
    EXPECT_FALSE(unlock->icon().isNull());
    EXPECT_EQ(relock->identifier(), QStringLiteral("relock"));
    EXPECT_EQ(relock->name(), QStringLiteral("Sign out (lock gate)"));
    EXPECT_EQ(relock->displayDescription(), QStringLiteral("Return the user to the login gate (user must log in again)."));
    EXPECT_EQ(relock->projectLevelVisibility(), 2u);
    EXPECT_FALSE(relock->takesArgument());

    QStringList descriptions;
    // Only the unlock description varies with the gate type; it is read at the same index each
    // time because setting the type does not change the list's length.
    for (const quint64 type : {0, 1, 2, 5}) {
        gate->setGateType(type);
        descriptions.append(gate->publishedCustomInteractEventActions()[actions.size() - 2]->displayDescription());
    }
    EXPECT_TRUE(descriptions[0].startsWith(QStringLiteral("Checks whether the user has entered the proper password.")));
    EXPECT_TRUE(descriptions[1].startsWith(QStringLiteral("Sends the login entered by the user to the web server.")));
    EXPECT_TRUE(descriptions[2].contains(QStringLiteral("HTTP status 200")));
    // Type 5 is expected to give word for word the same unlock description as type 0.
    EXPECT_EQ(descriptions[3], descriptions[0]);
}

} // namespace
