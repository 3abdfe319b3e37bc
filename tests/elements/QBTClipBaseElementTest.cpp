/*
 * Checks the clip base element with gtest: reading back archives, migrating older archives and
 * rejecting damaged ones, copying, joining a patch and its sub-patch, localization keys, output
 * filters, layout rules, event sequences, content sizing, hit testing, app colours and text
 * styles, and ownership. The fixture registers the test classes and aliases class names for each
 * test. Its helpers build a screen inside a project graph, archive and read objects through the
 * in-memory coder, encode steps in an older layout, and make layout rules. Most tests build an
 * element with makeClip, attach it to a screen patch or a fake container, act on it, and then
 * inspect the element or read it back.
 */
#include "ClipElementTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthResourceDir.h"
#include "QBTClipElementCompNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLayoutRule.h"
#include "QBTProjectNotifications.h"
#include "QBTShadow.h"
#include "TransformTestSupport.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuShapesNode.h"
#include "PlinthTestSupport.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <set>
#include <vector>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for every test, so the registration and the class aliases are set up
// again for each test. The aliases live as members, so they end with that test's fixture.
class ClipBaseElement : public ::testing::Test {
protected:
    // The classes are registered first: the doubles below then stand in under the real classes' names
    // (the shape layer is a real class too).
    const bool m_registered = (registerClipTestTypes(), true);
    // The shadow, blur and background filter class names all map to one test filter class. The
    // filter test therefore expects the shadow node's class name to be TestFilterNode.
    ScopedClassAlias m_shadow{QBTClipBaseElement::kShadowFilterNodeClassName, TestFilterNode::staticClassInfo()};
    ScopedClassAlias m_blur{QBTClipBaseElement::kBlurFilterNodeClassName, TestFilterNode::staticClassInfo()};
    ScopedClassAlias m_background{QBTClipBaseElement::kBackgroundFilterNodeClassName,
                                  TestFilterNode::staticClassInfo()};
    // The migration cases build a root layer through TestShapeLayer with this name mapped, so a
    // read-back shape layer is created from that class.
    ScopedClassAlias m_shapeLayer{QStringLiteral("VivuShapeLayer"), TestShapeLayer::staticClassInfo()};

    // A screen in a project graph (with a localization sheet when asked) and a container on it.
    struct Scene {
        // makeScene sets the graph. The screen and container are built fresh for each Scene by
        // their default initializers.
        std::shared_ptr<FakeAppPatch> graph;
        std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
        std::shared_ptr<FakeContainer> container = std::make_shared<FakeContainer>();
    };
    // Links container to screen and screen to graph. The screen keeps only the raw graph pointer,
    // so the graph lives only while scene.graph or another owner holds it. Pass withSheet as true
    // when a test reads scene.graph->sheet.
    static Scene makeScene(const QString& screenName, bool withSheet)
    {
        Scene scene;
        // withSheet decides whether the graph gets a localization sheet. The sheet tests fill its
        // rows directly.
        scene.graph = FakeAppPatch::make(withSheet);
        scene.screen->name = screenName;
        // The screen stores a raw pointer, so the shared pointer in scene.graph keeps the graph
        // alive.
        scene.screen->graph = scene.graph.get();
        scene.container->screen = scene.screen;
        return scene;
    }

    // Returns the encoded key map, so a test can add, remove or damage keys before reading it back
    // with unarchived.
    static QVariantMap archived(const ZWObjectPtr& object) { return PlinthMemoryCoder::archive(object); }
    // dynamic_pointer_cast yields null when the decoded object is not a TestClip. A single
    // ASSERT_TRUE on the result therefore covers both a failed read and a wrong class.
    static TestClipPtr unarchived(const QVariantMap& encoded)
    {
        return std::dynamic_pointer_cast<TestClip>(PlinthMemoryCoder::unarchive(encoded));
    }
    // Builds the encoded form of a step from raw keys instead of archiving a real descriptor, so
    // the step can carry the older associated scene tag key. The default tag of 0 makes the if
    // below false, so the key is left out.
    static QVariantMap encodedStep(quint64 action, qint64 legacySceneTag = 0)
    {
        QVariantMap keys{{QStringLiteral("QBT::interactEvAction"), qint64(action)}};
        if (legacySceneTag)
            keys.insert(QStringLiteral("QBT::associatedSceneTag"), legacySceneTag);
        return PlinthMemoryCoder::object(QStringLiteral("QBTInteractEventDescriptor"), keys);
    }
    // Defaults to a screen-constrained rule with a proportional offset of 0. The migration cases
    // pass 0.25 to check whether the offset is kept or reset.
    static QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer = QBTLayoutConstrainerScreen, double fraction = 0)
    {
        auto r = QBTLayoutRule::layoutRuleForEdge(edge);
        r->setConstrainer(constrainer);
        r->setScreenProportionalOffsetFromConstrainer(fraction);
        return r;
    }
    // Keeps the order of the node list, so comparing the result against a list checks both which
    // filters are chained and in what order.
    static QStringList names(const QList<VivuNodePtr>& nodes)
    {
        QStringList out;
        for (const VivuNodePtr& node : nodes)
            out.append(node->name());
        return out;
    }
    // Gives an empty list when the element has no sub-patch yet or when the sub-patch is not a
    // VivuTiledPatch. Tests can therefore check the chain before the element joins a patch.
    static QList<VivuNodePtr> outputFilters(const QBTClipBaseElement& clip)
    {
        auto patch = std::dynamic_pointer_cast<VivuTiledPatch>(clip.subpatch());
        return patch ? patch->outputFilterNodes() : QList<VivuNodePtr>();
    }
};

// A standalone tiled patch. Adding an element as a layer gives the element an owner, which creates
// its sub-patch.
std::shared_ptr<VivuTiledPatch> newScreenPatch()
{
    return std::make_shared<VivuTiledPatch>();
}

} // namespace

// --- creation and archive

TEST_F(ClipBaseElement, ANewElementReadsBackWithItsCreationDefaults)
{
    // A new element writes a duration of 1 and the react data link key, but leaves out the data
    // linkage and localization keys until they are set.
    const QVariantMap encoded = archived(makeClip(QStringLiteral("Photo")));
    EXPECT_EQ(encoded.value("QBT::duration").toLongLong(), 1);
    EXPECT_TRUE(encoded.contains("QBT::reactDataLinkDescriptors"));
    EXPECT_FALSE(encoded.contains("QBT::dataLinkagePath::contents"));
    EXPECT_FALSE(encoded.contains("QBT::dataLinkageSavesImmediately::contents"));
    EXPECT_FALSE(encoded.contains("QBT::localizationKey"));

    // Reading back must give the same defaults, including the three per-format overrides, each
    // bound to its own property name.
    const TestClipPtr clip = unarchived(encoded);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), QStringLiteral("Photo"));
    EXPECT_EQ(clip->durationInClipPoints(), 1);
    EXPECT_TRUE(clip->layoutRules().isEmpty());
    EXPECT_TRUE(clip->touchInteractionEventSequences().isEmpty());
    EXPECT_TRUE(clip->allTriggeredEventSequences().isEmpty());
    EXPECT_TRUE(clip->webDataLinkDescriptors().isEmpty());
    // The three overrides are asserted together, so the property name checks below never
    // dereference a null override.
    ASSERT_TRUE(clip->contentSizeInPointsOverride() && clip->contributesToLayoutFlowOverride() &&
                clip->followsLayoutFlowOverride());
    EXPECT_EQ(clip->contentSizeInPointsOverride()->propertyName(), QStringLiteral("contentSizeInPoints"));
    EXPECT_EQ(clip->contributesToLayoutFlowOverride()->propertyName(), QStringLiteral("contributesToLayoutFlow"));
    EXPECT_EQ(clip->followsLayoutFlowOverride()->propertyName(), QStringLiteral("followsLayoutFlow"));
    EXPECT_TRUE(clip->contentsDataLinkagePath().isNull());
    EXPECT_TRUE(clip->localizationKey().isNull());
}

// Sets every archived value to something other than its default, so a value that the reader drops
// would fall back to the default and fail its check.
TEST_F(ClipBaseElement, EveryValueSurvivesTheArchive)
{
    const TestClipPtr source = makeClip(QStringLiteral("Card"));
    source->setDurationInClipPoints(3);
    source->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    source->setContentSizeInPoints(QSizeF(120, 44.5));
    source->setContributesToLayoutFlow(true);
    source->setFollowsLayoutFlow(true);
    // Overrides store one value per screen format number. The value is stored for 18 here and must
    // be read back with 18; the bool override uses 17.
    source->contentSizeInPointsOverride()->setSize(QSizeF(60, 20), 18);
    source->followsLayoutFlowOverride()->setBool(false, 17);
    source->setCenterContentOnLeftEdge(true);
    source->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow));
    source->addLayoutRule(rule(QBTLayoutEdgeLeft));
    auto tap = std::make_shared<QBTInteractEventDescriptor>();
    tap->setEventAction(QBTInteractEventActionOpenURL);
    source->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{tap}),
                              QBTTouchInteractionTap);
    auto triggeredStep = std::make_shared<QBTInteractEventDescriptor>();
    triggeredStep->setAssociatedTrigger(QBTTrigger::triggerWithType(QBTTriggerTypeEnterScreen));
    source->addTriggeredInteractEvents(
        std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{triggeredStep}));
    source->setWebDataLinkDescriptors({QStringLiteral("user.name"), 7});
    source->setContentsDataLinkagePath(QStringLiteral("user.details.homeCity"));
    source->setContentsDataLinkageSavesImmediatelyOnEdit(true);
    source->setLocalizationKey(QStringLiteral("greeting"));
    source->setBackgroundShapeEnabled(true);

    // Archive and read back in one step. Every check below is on the new object and never on
    // source.
    const TestClipPtr clip = unarchived(archived(source));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->durationInClipPoints(), 3);
    EXPECT_EQ(clip->enabledInteractions(), quint64(QBTTouchInteractionTap | QBTTouchInteractionLongPress));
    EXPECT_EQ(clip->contentSizeInPoints(), QSizeF(120, 44.5));
    EXPECT_TRUE(clip->contributesToLayoutFlow());
    EXPECT_TRUE(clip->followsLayoutFlow());
    QSizeF size;
    // getSize returns true only when a value exists for that format, and writes the value through
    // the pointer.
    EXPECT_TRUE(clip->contentSizeInPointsOverride()->getSize(&size, 18));
    EXPECT_EQ(size, QSizeF(60, 20));
    // Starts as true, so reading false proves that getBool wrote the stored value.
    bool follows = true;
    EXPECT_TRUE(clip->followsLayoutFlowOverride()->getBool(&follows, 17));
    EXPECT_FALSE(follows);
    EXPECT_TRUE(clip->centerContentOnLeftEdge());
    // Rule order survives the archive: top was added first and left second.
    ASSERT_EQ(clip->layoutRules().size(), 2);
    EXPECT_EQ(clip->layoutRules()[0]->affectedEdge(), quint64(QBTLayoutEdgeTop));
    EXPECT_EQ(clip->layoutRules()[1]->affectedEdge(), quint64(QBTLayoutEdgeLeft));
    ASSERT_TRUE(clip->interactEventsForTouchInteraction(QBTTouchInteractionTap));
    EXPECT_EQ(clip->interactEventsForTouchInteraction(QBTTouchInteractionTap)->interactEvents()[0]->eventAction(),
              quint64(QBTInteractEventActionOpenURL));
    ASSERT_EQ(clip->allTriggeredEventSequences().size(), 1);
    EXPECT_EQ(clip->triggeredInteractEventSequencesForType(QBTTriggerTypeEnterScreen).size(), 1);
    EXPECT_EQ(clip->webDataLinkDescriptors(), (QVariantList{QStringLiteral("user.name"), 7}));
    EXPECT_EQ(clip->contentsDataLinkagePath(), QStringLiteral("user.details.homeCity"));
    EXPECT_TRUE(clip->contentsDataLinkageSavesImmediatelyOnEdit());
    EXPECT_EQ(clip->localizationKey(), QStringLiteral("greeting"));
    EXPECT_TRUE(clip->backgroundShapeEnabled());
    // Shadow was never enabled, so it must read back false even though the background shape flag
    // beside it is true.
    EXPECT_FALSE(clip->shadowFilterEnabled());
}

// Compares the archives of a new element and of a fully set element against stored golden files.
// The real class is used here, not TestClip, so the files match what the product writes.
TEST_F(ClipBaseElement, ArchivesMatchTheirGoldenFiles)
{
    // Registers the types that the golden file check needs before any archive is built.
    PlinthRegisterArchiveTestTypes();
    auto fresh = VivuLayer::create<QBTClipBaseElement>(QStringLiteral("Photo"));

    // The fixed tag 8300 and the other fixed values keep the archive the same on every run, so it
    // can match a stored file byte for byte.
    auto full = VivuLayer::create<QBTClipBaseElement>(QStringLiteral("Card"));
    full->setTag(8300);
    full->setDurationInClipPoints(2);
    full->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionPinch);
    full->setContentSizeInPoints(QSizeF(320, 88.5));
    full->setContributesToLayoutFlow(true);
    full->setFollowsLayoutFlow(true);
    full->contentSizeInPointsOverride()->setSize(QSizeF(160, 44), 18);
    full->contributesToLayoutFlowOverride()->setBool(false, 17);
    full->setCenterContentOnLeftEdge(true);
    full->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow));
    full->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 0.1));
    auto openURL = std::make_shared<QBTInteractEventDescriptor>();
    openURL->setEventAction(QBTInteractEventActionOpenURL);
    openURL->setExternalTargetId(QStringLiteral("https://example.org/"));
    full->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{openURL}),
                            QBTTouchInteractionTap);
    auto onEnter = std::make_shared<QBTInteractEventDescriptor>();
    onEnter->setAssociatedTrigger(QBTTrigger::triggerWithType(QBTTriggerTypeEnterScreen));
    full->addTriggeredInteractEvents(
        std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{onEnter}));
    full->setWebDataLinkDescriptors({QStringLiteral("user.name")});
    full->setContentsDataLinkagePath(QStringLiteral("user.details.homeCity"));
    full->setContentsDataLinkageSavesImmediatelyOnEdit(true);
    full->setLocalizationKey(QStringLiteral("gorvane_main_card_8300"));
    full->setBackgroundShapeEnabled(true);

    // Each pair names a golden file under elements/ and its root object. A failure is returned as
    // a non-empty message, and the pair's name is printed with it.
    for (const auto& [name, root] : {std::pair{"clip-new", fresh}, std::pair{"clip", full}}) {
        const QString failure = PlinthCheckArchiveGolden(QStringLiteral("elements/%1").arg(QLatin1String(name)), root);
        EXPECT_TRUE(failure.isEmpty()) << name << ": " << failure.toStdString();
    }
}

// Each case archives a current element, edits the keys into an older or incomplete layout, and
// reads the result back. A case can also require exactly one matching log line from the read.
TEST_F(ClipBaseElement, OlderArchivesAreMigrated)
{
    struct Case {
        const char* name;
        std::function<void(QVariantMap&)> edit;
        std::function<void(const TestClip&)> check;
        const char* logLine = nullptr;
    };
    // Removes followsLayoutFlow so that the reader has to derive it from the top rule. A
    // flow-constrained rule gives true and its 0.25 offset reads back as 0.0; a screen-constrained
    // rule gives false and keeps 0.25.
    const auto withTopRule = [](quint64 constrainer) {
        return [constrainer](QVariantMap& keys) {
            keys.remove("QBT::followsLayoutFlow");
            keys.insert("QBT::layoutRules", QVariantList{archived(rule(QBTLayoutEdgeTop, constrainer, 0.25))});
        };
    };
    // Replaces ownedLayers with the older rootNullLayer key holding a layer whose image source is
    // a shapes node with a 320 by 480 canvas. Built as a shape layer, it reads back with a 0 by 0
    // canvas; built as a plain layer, it keeps 320 by 480. Both read back hidden from editing.
    const auto withRootNull = [](bool shapeLayer) {
        return [shapeLayer](QVariantMap& keys) {
            keys.remove("QBT::ownedLayers");
            auto layer = shapeLayer ? VivuLayer::create<TestShapeLayer>(QStringLiteral("root"))
                                    : VivuLayer::create<VivuLayer>(QStringLiteral("root"));
            auto shapes = ZWStreamNode::create<TestShapesNode>();
            shapes->setCanvasSize(QSizeF(320, 480));
            layer->_setOwnedNode(shapes, kVivuLayerNodeRole_ImageSource);
            keys.insert("QBT::rootNullLayer", archived(layer));
        };
    };
    // Each case is a name, an edit of the encoded keys, a check on the element that was read back,
    // and an optional exact log line. A missing or negative duration must read back as 1 and log
    // its value.
    const Case cases[] = {
        {"single tap step",
         [](QVariantMap& keys) {
             // The older key maps a touch to one step. Reading it must wrap that step in a
             // one-step sequence under the same touch.
             keys.remove("QBT::interactEventSeqs");
             ZWIntKeyedMap steps;
             steps.insert(QBTTouchInteractionTap, encodedStep(QBTInteractEventActionOpenURL));
             keys.insert("QBT::interactEventDescs", QVariant::fromValue(steps));
         },
         [](const TestClip& clip) {
             ASSERT_EQ(clip.touchInteractionEventSequences().size(), 1);
             const QBTInteractEventSequencePtr tap = clip.interactEventsForTouchInteraction(QBTTouchInteractionTap);
             ASSERT_TRUE(tap);
             ASSERT_EQ(tap->interactEvents().size(), 1);
             EXPECT_EQ(tap->interactEvents()[0]->eventAction(), quint64(QBTInteractEventActionOpenURL));
         }},
        {"scroll trigger steps",
         [](QVariantMap& keys) {
             // Two older steps carry scene tags 9001 and 9002. Each must become its own sequence
             // whose step has a scroll trigger, with the triggerer scene tag set to that step's
             // tag and the order kept.
             keys.remove("QBT::triggeredInteractEventSeqs");
             keys.insert("QBT::scrollTriggerInteractEvents",
                         QVariantList{encodedStep(QBTInteractEventActionGoBack, 9001),
                                      encodedStep(QBTInteractEventActionOpenURL, 9002)});
         },
         [](const TestClip& clip) {
             const QList<QBTInteractEventSequencePtr>& sequences = clip.allTriggeredEventSequences();
             ASSERT_EQ(sequences.size(), 2);
             // Tags in the order the steps were encoded, so sequences[0] must hold 9001 and
             // sequences[1] must hold 9002.
             const qint64 tags[] = {9001, 9002};
             for (int i = 0; i < 2; ++i) {
                 ASSERT_EQ(sequences[i]->interactEvents().size(), 1);
                 const QBTInteractEventDescriptorPtr step = sequences[i]->interactEvents()[0];
                 ASSERT_TRUE(step->associatedTrigger());
                 EXPECT_EQ(step->associatedTrigger()->triggerType(), quint64(QBTTriggerTypeScrollTrigger));
                 EXPECT_EQ(step->associatedTrigger()->triggererSceneTag(), tags[i]);
             }
         }},
        {"flow flag from a flow-constrained top rule", withTopRule(QBTLayoutConstrainerLayoutFlow),
         [](const TestClip& clip) {
             // With a flow-constrained top rule, the element follows the layout flow and the
             // rule's proportional offset is reset from 0.25 to 0.
             EXPECT_TRUE(clip.followsLayoutFlow());
             EXPECT_EQ(clip.priorityRuleForEdge(QBTLayoutEdgeTop)->screenProportionalOffsetFromConstrainer(), 0.0);
         }},
        {"flow flag from a screen-constrained top rule", withTopRule(QBTLayoutConstrainerScreen),
         [](const TestClip& clip) {
             // With a screen-constrained top rule, the flag stays false and the 0.25 offset is
             // kept.
             EXPECT_FALSE(clip.followsLayoutFlow());
             EXPECT_EQ(clip.priorityRuleForEdge(QBTLayoutEdgeTop)->screenProportionalOffsetFromConstrainer(), 0.25);
         }},
        {"root null shape layer alone", withRootNull(true),
         [](const TestClip& clip) {
             // After migration, rootNull is the only owned layer key, so the older key does not
             // also leave a second entry behind.
             ASSERT_EQ(clip.ownedLayers().keys(), QStringList{QStringLiteral("rootNull")});
             const VivuLayerPtr root = clip.rootNullLayer();
             EXPECT_EQ(root->name(), QStringLiteral("root"));
             EXPECT_TRUE(root->isHiddenFromEditing());
             auto* shapes = dynamic_cast<VivuShapesNode*>(root->sourceNode().get());
             ASSERT_TRUE(shapes);
             // The shape layer's shapes node reads back with a 0 by 0 canvas, not the 320 by 480
             // that was archived.
             EXPECT_EQ(shapes->canvasSize(), QSizeF(0, 0));
         }},
        {"root null plain layer alone", withRootNull(false),
         [](const TestClip& clip) {
             const VivuLayerPtr root = clip.rootNullLayer();
             ASSERT_TRUE(root);
             EXPECT_TRUE(root->isHiddenFromEditing());
             // The plain layer keeps the 320 by 480 canvas that was archived with it.
             EXPECT_EQ(dynamic_cast<VivuShapesNode*>(root->sourceNode().get())->canvasSize(), QSizeF(320, 480));
         }},
        {"no flow overrides",
         [](QVariantMap& keys) { keys.remove("QBT::contributesToLayoutFlowOverride"); },
         [](const TestClip& clip) {
             // Both are made new, also the follows override the archive still holds.
             ASSERT_TRUE(clip.contributesToLayoutFlowOverride() && clip.followsLayoutFlowOverride());
             EXPECT_EQ(clip.contributesToLayoutFlowOverride()->propertyName(), QStringLiteral("contributesToLayoutFlow"));
             // The loop gave the follows override a value for format 18, so an empty list shows
             // that the read-back override is a new one.
             EXPECT_TRUE(clip.followsLayoutFlowOverride()->overriddenScreenFormats().isEmpty());
         }},
        {"no duration", [](QVariantMap& keys) { keys.remove("QBT::duration"); },
         [](const TestClip& clip) { EXPECT_EQ(clip.durationInClipPoints(), 1); }, "invalid duration: 0"},
        {"negative duration", [](QVariantMap& keys) { keys.insert("QBT::duration", qint64(-2)); },
         [](const TestClip& clip) { EXPECT_EQ(clip.durationInClipPoints(), 1); }, "invalid duration: -2"},
    };
    // Every case starts from a new element named Old whose follows override holds a value for
    // format 18, so the no-flow-overrides case can tell a kept override from a new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = makeClip(QStringLiteral("Old"));
        source->followsLayoutFlowOverride()->setBool(true, 18);
        QVariantMap encoded = archived(source);
        c.edit(encoded);
        // The capture starts after archiving and editing, so the count sees only lines logged
        // while reading.
        ZWLogCapture log;
        const TestClipPtr clip = unarchived(encoded);
        ASSERT_TRUE(clip);
        c.check(*clip);
        // Cases without a log line make no log check. A case with a log line needs exactly one
        // match, and on failure every captured line is printed.
        if (c.logLine) {
            EXPECT_EQ(log.count(QString::fromLatin1(c.logLine)), 1) << log.lines().join('\n').toStdString();
        }
    }
}

// Fills several keys with values of the wrong kind. The reader must keep only the well-formed
// entries, make new overrides where needed, and log each key whose value it dropped.
TEST_F(ClipBaseElement, ValuesOfTheWrongKindAreDroppedWithALogLine)
{
    QVariantMap encoded = archived(makeClip(QStringLiteral("Damaged")));
    // Encoded rule and sequence maps reused as wrong-kind values below. A rule is not a sequence,
    // and a sequence is not a rule.
    const QVariantMap rule = archived(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeTop));
    const QVariantMap sequence = archived(std::make_shared<QBTInteractEventSequence>());
    ZWIntKeyedMap touch;
    touch.insert(QBTTouchInteractionTap, QStringLiteral("tap"));
    touch.insert(QBTTouchInteractionPinch, sequence);
    // Of the three entries only the rule map is a layout rule, so exactly one rule reads back.
    encoded.insert("QBT::layoutRules", QVariantList{rule, sequence, 5});
    encoded.insert("QBT::interactEventSeqs", QVariant::fromValue(touch));
    encoded.insert("QBT::triggeredInteractEventSeqs", QVariantList{rule, sequence});
    encoded.insert("QBT::ownedLayers", QVariantMap{{"rootNull", rule}});
    encoded.insert("QBT::contentSizePtOverride", rule);
    // A string in place of the follows override must still give a working override. The log check
    // below leaves this key out.
    encoded.insert("QBT::followsLayoutFlowOverride", QStringLiteral("yes"));

    ZWLogCapture log;
    const TestClipPtr clip = unarchived(encoded);
    ASSERT_TRUE(clip);
    // From rule, sequence and 5 only the rule survives.
    EXPECT_EQ(clip->layoutRules().size(), 1);
    // The tap entry is a string and the pinch entry a sequence, so only pinch stays as a touch
    // key.
    EXPECT_EQ(clip->touchInteractionEventSequences().keys(), QList<qint64>{QBTTouchInteractionPinch});
    EXPECT_EQ(clip->allTriggeredEventSequences().size(), 1);
    // The rootNull entry holds a rule instead of a layer, so no owned layer is kept.
    EXPECT_TRUE(clip->ownedLayers().isEmpty());
    ASSERT_TRUE(clip->contentSizeInPointsOverride() && clip->followsLayoutFlowOverride());
    EXPECT_EQ(clip->contentSizeInPointsOverride()->propertyName(), QStringLiteral("contentSizeInPoints"));
    EXPECT_EQ(clip->followsLayoutFlowOverride()->propertyName(), QStringLiteral("followsLayoutFlow"));
    // The five keys that must each leave a log line naming the key. The follows override key is
    // not among them.
    for (const char* key : {"QBT::layoutRules", "QBT::interactEventSeqs", "QBT::triggeredInteractEventSeqs",
                            "QBT::ownedLayers", "QBT::contentSizePtOverride"})
        EXPECT_TRUE(log.contains(QStringLiteral("archive value for '%1'").arg(QLatin1String(key)))) << key;
}

// Each fixture file must either fail with an error description and leave no counted element alive,
// or read back as an element that passes every check, joins a patch, places its filters, copies,
// archives again, and is freed once released.
TEST_F(ClipBaseElement, HostileArchivesReadAsSoundElementsOrAsNone)
{
    // Elements of the archives are made as counted elements, so that none may outlive its reading.
    ScopedClassAlias counted(QStringLiteral("QBTClipBaseElement"), CountedClip::staticClassInfo());
    // Reads every .xml file under the hostile element archive fixtures. An empty list fails the
    // test, so a missing fixture folder cannot pass unnoticed.
    const auto files = PlinthReadFixtureFiles(QStringLiteral("hostile/element_archive"), QStringLiteral("*.xml"));
    ASSERT_FALSE(files.isEmpty());
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name.toStdString());
        ZWError error;
        // A null result can come from a failed read or from a root that is not a clip element.
        // Either way, the error description must not be empty.
        auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(ZWKeyedUnarchiver::unarchiveObjectWithData(
            data, &QBTClipBaseElement::staticClassInfo(), &error));
        // When the read fails, no element may still be alive, which shows the half-built objects
        // were released.
        if (!clip) {
            EXPECT_FALSE(error.description.isEmpty());
            EXPECT_EQ(CountedClip::live, 0);
            continue;
        }
        // A read-back element must have a duration of at least 1 and all three overrides, whatever
        // the file held.
        EXPECT_GE(clip->durationInClipPoints(), 1);
        EXPECT_TRUE(clip->contentSizeInPointsOverride() && clip->contributesToLayoutFlowOverride() &&
                    clip->followsLayoutFlowOverride());
        // No owned layer may be the element itself, or the element would own itself.
        for (const VivuLayerPtr& layer : clip->ownedLayers())
            EXPECT_NE(layer.get(), clip.get());
        {
            // The block scope ends the screen patch and the copy before clip.reset(), so the live
            // count checked after it covers only the element.
            auto screen = newScreenPatch();
            screen->addLayer(clip);
            clip->placeOutputFilterNodesInSubpatch();
            auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(clip->copyObject());
            ASSERT_TRUE(copy);
            screen->addLayer(copy);
            EXPECT_FALSE(ZWKeyedArchiver::archivedDataWithRootObject(clip, &error).isEmpty())
                << error.description.toStdString();
        }
        // After the last reference is released the live count must be 0, so nothing made while
        // reading, joining, copying or archiving keeps the element alive.
        clip.reset();
        EXPECT_EQ(CountedClip::live, 0);
    }
}

// An element with a side-file layer writes that layer's data into a folder named after the
// element's tag, and reading from the same package brings the data back.
TEST_F(ClipBaseElement, SideFilesOfTheElementLieInItsOwnFolder)
{
    auto screen = newScreenPatch();
    auto clip = makeClip(QStringLiteral("Photo"));
    screen->addLayer(clip);
    // With tag 42 the side file's path components must be clip42 and pixels.bin.
    clip->setTag(42);
    auto picture = VivuLayer::create<SideFileLayer>(QStringLiteral("picture"));
    picture->pixels = QByteArray("pixels of the photo");
    clip->addContentLayers({picture}, 0);

    QTemporaryDir package;
    // The archiver gets the package path, so side files are described relative to it.
    VivuKeyedArchiver archiver(nullptr, package.path());
    archiver.encodeObject(clip, QStringLiteral("root"));
    // Exactly one project file descriptor is expected, for the picture layer's pixels.
    ASSERT_TRUE(archiver.finishEncoding());
    ASSERT_EQ(archiver.projectFileDescriptors().size(), 1);
    EXPECT_EQ(archiver.projectFileDescriptors()[0].value("pathComps").toStringList(),
              (QStringList{"clip42", "pixels.bin"}));
    // An empty context stack after finishing shows every context pushed while encoding was popped
    // again. The unarchiver is checked the same way after decoding.
    EXPECT_TRUE(archiver.contextStack().isEmpty());
    ASSERT_TRUE(archiver.writeProjectFilesToPackage(package.path()));
    EXPECT_TRUE(QFile::exists(package.filePath(QStringLiteral("clip42/pixels.bin"))));

    // The unarchiver is given the same package path, so it can find clip42/pixels.bin while
    // decoding.
    VivuKeyedUnarchiver unarchiver(archiver.encodedData(), nullptr, package.path());
    auto read = std::dynamic_pointer_cast<TestClip>(unarchiver.decodeObject(QStringLiteral("root")));
    ASSERT_TRUE(read);
    // The sublayer is found by name and must bring back the same bytes.
    EXPECT_TRUE(unarchiver.contextStack().isEmpty());
    auto readPicture = std::dynamic_pointer_cast<SideFileLayer>(read->sublayerNamed(QStringLiteral("picture")));
    ASSERT_TRUE(readPicture);
    EXPECT_EQ(readPicture->pixels, QByteArray("pixels of the photo"));
}

// --- copy

TEST_F(ClipBaseElement, ACopyHasItsOwnValuesAndNoTags)
{
    // Gives the source tags, an owned layer, a localization key and one value of every copied
    // kind. Each check below then shows whether the copy shares the value, copies it, or drops it.
    auto screen = newScreenPatch();
    auto source = makeClip(QStringLiteral("Photo"));
    screen->addLayer(source);
    source->setTag(42);
    auto content = TestPictureLayer::createSolid(QStringLiteral("content"), 10, 10, 0xff00ff00);
    source->addContentLayers({content}, 0);
    content->setTag(77);
    source->setOwnedLayer(content, QStringLiteral("baseBitmap"));
    source->setLocalizationKey(QStringLiteral("photo_key"));
    source->setDurationInClipPoints(4);
    source->contentSizeInPointsOverride()->setSize(QSizeF(5, 6), 18);
    const QBTLayoutRulePtr top = rule(QBTLayoutEdgeTop);
    top->setPointOffsetFromConstrainer(10);
    source->addLayoutRule(top);
    source->setInteractEvents(std::make_shared<QBTInteractEventSequence>(
                                  QList<QBTInteractEventDescriptorPtr>{std::make_shared<QBTInteractEventDescriptor>()}),
                              QBTTouchInteractionLongPress);
    source->addTriggeredInteractEvents(std::make_shared<QBTInteractEventSequence>());
    auto carried = std::make_shared<QBTShadow>();
    carried->setSizeInPoints(3);
    source->setWebDataLinkDescriptors({ZWVariant(carried), QStringLiteral("plain")});
    source->setBackgroundShapeEnabled(true);
    std::dynamic_pointer_cast<TestFilterNode>(source->backgroundShapeNode())->setting = 7;
    // Precondition: every owned node of the source has a non-zero tag, so zeros in the copy come
    // from copying and not from defaults.
    for (const VivuLayerOwnedBaseNodePtr& node : source->ownedNodes())
        ASSERT_NE(node->tag(), 0);

    // The copy's own tag, every owned node's tag and its one sublayer's tag must be 0. The
    // localization key and owned layers are dropped, and the duration of 4 is kept.
    auto copy = std::dynamic_pointer_cast<TestClip>(source->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), 0);
    ASSERT_FALSE(copy->ownedNodes().isEmpty());
    for (const VivuLayerOwnedBaseNodePtr& node : copy->ownedNodes())
        EXPECT_EQ(node->tag(), 0);
    ASSERT_EQ(copy->sublayers().size(), 1);
    EXPECT_EQ(copy->sublayers()[0]->tag(), 0);
    EXPECT_TRUE(copy->localizationKey().isNull());
    EXPECT_TRUE(copy->ownedLayers().isEmpty());
    EXPECT_EQ(copy->durationInClipPoints(), 4);

    // Layout rules are copied, not shared: changing the copy's offset to 99 leaves the source rule
    // at 10.
    ASSERT_EQ(copy->layoutRules().size(), 1);
    EXPECT_NE(copy->layoutRules()[0], top);
    copy->layoutRules()[0]->setPointOffsetFromConstrainer(99);
    EXPECT_EQ(top->pointOffsetFromConstrainer(), 10);
    // The override is a separate object but still holds the size stored for format 18.
    EXPECT_NE(copy->contentSizeInPointsOverride(), source->contentSizeInPointsOverride());
    QSizeF overridden;
    EXPECT_TRUE(copy->contentSizeInPointsOverride()->getSize(&overridden, 18));
    ASSERT_TRUE(copy->interactEventsForTouchInteraction(QBTTouchInteractionLongPress));
    EXPECT_NE(copy->interactEventsForTouchInteraction(QBTTouchInteractionLongPress),
              source->interactEventsForTouchInteraction(QBTTouchInteractionLongPress));
    ASSERT_EQ(copy->allTriggeredEventSequences().size(), 1);
    EXPECT_NE(copy->allTriggeredEventSequences()[0], source->allTriggeredEventSequences()[0]);
    ASSERT_EQ(copy->webDataLinkDescriptors().size(), 2);
    // An object inside the web data link list is copied into a new object with the same size of 3,
    // while the plain string entry is kept as is.
    const auto carriedCopy = ZWObjectFromVariant<QBTShadow>(copy->webDataLinkDescriptors()[0]);
    ASSERT_TRUE(carriedCopy);
    EXPECT_NE(carriedCopy, carried);
    EXPECT_EQ(carriedCopy->sizeInPoints(), 3);
    EXPECT_EQ(copy->webDataLinkDescriptors()[1], QVariant(QStringLiteral("plain")));

    // The background shape node is placed only after the copy joins a patch. It is a new node that
    // keeps the setting 7, and it is the only output filter.
    auto otherScreen = newScreenPatch();
    otherScreen->addLayer(copy);
    EXPECT_TRUE(copy->backgroundShapeEnabled());
    auto background = std::dynamic_pointer_cast<TestFilterNode>(copy->backgroundShapeNode());
    ASSERT_TRUE(background);
    EXPECT_NE(background, source->backgroundShapeNode());
    EXPECT_EQ(background->setting, 7);
    EXPECT_EQ(names(outputFilters(*copy)), QStringList{QStringLiteral("_background")});
}

TEST_F(ClipBaseElement, ACopyWithoutASubpatchPlacesTheSourcesBackgroundWhenItJoins)
{
    // TestClipWithoutSubpatchCopy copies without a sub-patch, so the background node waits as a
    // pending node until the copy is placed.
    auto screen = newScreenPatch();
    auto source = VivuLayer::create<TestClipWithoutSubpatchCopy>(QStringLiteral("Photo"));
    screen->addLayer(source);
    source->setBackgroundShapeEnabled(true);
    std::dynamic_pointer_cast<TestFilterNode>(source->backgroundShapeNode())->setting = 7;

    // The copy has no sub-patch, so the source's background node must be held as pending.
    auto copy = std::dynamic_pointer_cast<TestClip>(source->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->subpatch());
    ASSERT_TRUE(copy->pendingBackgroundNode());
    // Joining gives the copy a sub-patch. Placing the filters then moves the pending node in,
    // keeps its setting 7 and clears the pending node.
    newScreenPatch()->addLayer(copy);
    copy->placeOutputFilterNodesInSubpatch();
    auto background = std::dynamic_pointer_cast<TestFilterNode>(copy->backgroundShapeNode());
    ASSERT_TRUE(background);
    EXPECT_EQ(background->setting, 7);
    EXPECT_FALSE(copy->pendingBackgroundNode());
}

// --- joining a patch

TEST_F(ClipBaseElement, JoiningTwiceMakesOneSubpatchAndObservesOnce)
{
    // The sheet row K and the key K let this test count both the sheet observation and the
    // key-rename observation.
    auto scene = makeScene(QStringLiteral("Main"), true);
    scene.graph->sheet->rows.insert(QStringLiteral("K"), QStringLiteral("Photo"));
    auto clip = makeClip(QStringLiteral("Photo"));
    clip->localizable = true;
    clip->setLocalizationKey(QStringLiteral("K"));
    scene.container->addElement(clip);
    // The first join through the container creates the sub-patch. It reports 50 frames.
    const std::shared_ptr<VivuPatch> subpatch = clip->subpatch();
    ASSERT_TRUE(subpatch);
    EXPECT_EQ(subpatch->durationInFrames(), 50);
    // Joins again with the same screen patch. The sub-patch, the creation count of 1 and the
    // single observer entry must stay unchanged.
    clip->setOwner(scene.screen->patch.get());

    EXPECT_EQ(clip->subpatch(), subpatch);
    EXPECT_EQ(clip->subpatchesCreated, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<VivuTiledPatch>(subpatch)->superpatch(), scene.screen->patch);
    // A second registration as observer would make this count 2.
    EXPECT_EQ(subpatch->nodeObservers().count(static_cast<TBNNodeObserver*>(clip.get())), 1);
    EXPECT_EQ(subpatch->name(), QStringLiteral("subpatch of clip Photo"));
    auto* comp = dynamic_cast<QBTClipElementCompNode*>(clip->sourceNode().get());
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->name(), QStringLiteral("element comp (Photo)"));
    EXPECT_EQ(comp->clip(), clip);

    // A sheet change in the element's own graph is delivered once, and a key rename from K to K2
    // updates the key.
    scene.graph->postModified(scene.graph->sheet);
    EXPECT_EQ(clip->appPatchNotifications, 1);
    ZWNotificationCenter::defaultCenter().post(kQBTLocalizationKeyDidChangeNotification, nullptr,
                                               {{"oldKey", "K"}, {"newKey", "K2"}});
    EXPECT_EQ(clip->keyRenameNotifications, 1);
    EXPECT_EQ(clip->localizationKey(), QStringLiteral("K2"));

    // Leaving the patch ends both observations; the sub-patch stays with the element.
    clip->setOwner(nullptr);
    // After the element has left its owner, neither post changes a count or the key, and the
    // sub-patch stays with no superpatch.
    scene.graph->postModified(scene.graph->sheet);
    ZWNotificationCenter::defaultCenter().post(kQBTLocalizationKeyDidChangeNotification, nullptr,
                                               {{"oldKey", "K2"}, {"newKey", "K3"}});
    EXPECT_EQ(clip->appPatchNotifications, 1);
    EXPECT_EQ(clip->keyRenameNotifications, 1);
    EXPECT_EQ(clip->localizationKey(), QStringLiteral("K2"));
    EXPECT_EQ(clip->subpatch(), subpatch);
    EXPECT_FALSE(std::dynamic_pointer_cast<VivuTiledPatch>(subpatch)->superpatch());

    // A later owner takes the same sub-patch.
    auto other = newScreenPatch();
    // Adding the element to another patch reuses the existing sub-patch and makes the new patch
    // its superpatch, without creating a second one.
    other->addLayer(clip);
    EXPECT_EQ(clip->subpatch(), subpatch);
    EXPECT_EQ(std::dynamic_pointer_cast<VivuTiledPatch>(subpatch)->superpatch(), other);
    EXPECT_EQ(clip->subpatchesCreated, 1);
}

TEST_F(ClipBaseElement, RenamingNamesTheSubpatchAndTheCompNode)
{
    // The sub-patch and comp node names embed the element name, so a rename must update both.
    auto clip = makeClip(QStringLiteral("Photo"));
    newScreenPatch()->addLayer(clip);
    clip->setName(QStringLiteral("Avatar"));
    EXPECT_EQ(clip->subpatch()->name(), QStringLiteral("subpatch of clip Avatar"));
    EXPECT_EQ(clip->sourceNode()->name(), QStringLiteral("element comp (Avatar)"));
}

TEST_F(ClipBaseElement, OwnedLayersAreSetUpWhenTheSubpatchHasLayers)
{
    // Owned layers are set up on joining only when the sub-patch has layers.
    auto screen = newScreenPatch();
    auto clip = makeClip(QStringLiteral("Photo"));
    screen->addLayer(clip);
    // The first join finds an empty sub-patch, so no setup runs.
    EXPECT_EQ(clip->ownedLayerSetups, 0);
    clip->addContentLayers({TestPictureLayer::createSolid(QStringLiteral("content"), 4, 4, 0xffffffff)}, 0);
    // Setting the owner again after content was added runs the setup once.
    clip->setOwner(screen.get());
    EXPECT_EQ(clip->ownedLayerSetups, 1);
}

// --- localization

TEST_F(ClipBaseElement, JoiningAScreenOfADocumentGivesTheDefaultLocalizationKey)
{
    // Each case gives the screen name, the element name, a preset key, whether the container has a
    // screen, and the key expected once tags are acquired.
    struct Case {
        const char* name;
        QString screenName;
        QString elementName;
        QString presetKey;
        bool onScreen;
        QString expected;
    };
    // The expected keys show the screen and element names cleaned and lowercased: Café Main! gives
    // cafemain and 2nd Photo gives n2ndphoto, followed by the tag 42. A preset key is kept, and
    // with no screen the key stays null.
    const Case cases[] = {
        {"default key", "Main", "Photo", QString(), true, "gorvane_main_photo_42"},
        {"names cleaned", "Café Main!", "2nd Photo", QString(), true, "gorvane_cafemain_n2ndphoto_42"},
        {"key kept", "Main", "Photo", "custom", true, "custom"},
        {"no screen", "Main", "Photo", QString(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = makeScene(c.screenName, false);
        // Removes the container's screen, so no default key can be built.
        if (!c.onScreen)
            scene.container->screen.reset();
        auto clip = makeClip(c.elementName);
        // A null QString leaves no preset key, so the default key is built.
        clip->setLocalizationKey(c.presetKey);
        scene.container->addElement(clip);
        // The provider hands out tag 42, which the element takes and which ends the default key.
        FakeTagProvider document;
        document.tags = {42};
        clip->acquireSceneTagsWithTagProvider(&document);
        EXPECT_EQ(clip->tag(), 42);
        EXPECT_EQ(clip->localizationKey(), c.expected);
        // Compares nullness as well, since a null key and an empty key compare equal as strings.
        EXPECT_EQ(clip->localizationKey().isNull(), c.expected.isNull());
    }
}

TEST_F(ClipBaseElement, ALocalizableElementSavesItsTextIntoTheSheetOnce)
{
    // The sheet already has the row known, so only the new localizable element should add a row.
    auto scene = makeScene(QStringLiteral("Main"), true);
    scene.graph->sheet->rows.insert(QStringLiteral("known"), QStringLiteral("Hello"));
    auto fresh = makeClip(QStringLiteral("Title"));
    fresh->localizable = true;
    auto known = makeClip(QStringLiteral("Title"));
    known->localizable = true;
    known->setLocalizationKey(QStringLiteral("known"));
    auto plain = makeClip(QStringLiteral("Picture"));
    // Each element gets tag 7 from its own provider. The non-localizable element and the one whose
    // key already has a row must not save anything.
    for (const TestClipPtr& clip : {fresh, known, plain}) {
        scene.container->addElement(clip);
        FakeTagProvider document;
        document.tags = {7};
        clip->acquireSceneTagsWithTagProvider(&document);
    }
    // One save, under the default key with tag 7, and that row holds the element's name, Title.
    EXPECT_EQ(scene.graph->sheet->saved, QStringList{QStringLiteral("gorvane_main_title_7")});
    EXPECT_EQ(scene.graph->sheet->rows.value(QStringLiteral("gorvane_main_title_7")), QStringLiteral("Title"));
}

TEST_F(ClipBaseElement, ARenamedKeyReachesExactlyTheElementsKeyedWithIt)
{
    // Four localizable elements keyed K, K, X and empty. A rename from K to K2 must change only
    // the two K keys.
    auto scene = makeScene(QStringLiteral("Main"), true);
    QList<TestClipPtr> clips;
    for (const char* key : {"K", "K", "X", ""}) {
        auto clip = makeClip(QStringLiteral("Label"));
        clip->localizable = true;
        clip->setLocalizationKey(QString::fromLatin1(key));
        scene.container->addElement(clip);
        clips.append(clip);
    }
    // Posted without a sender object. The notification data alone names the old and new key.
    ZWNotificationCenter::defaultCenter().post(kQBTLocalizationKeyDidChangeNotification, nullptr,
                                               {{"oldKey", "K"}, {"newKey", "K2"}});
    EXPECT_EQ(clips[0]->localizationKey(), QStringLiteral("K2"));
    EXPECT_EQ(clips[1]->localizationKey(), QStringLiteral("K2"));
    EXPECT_EQ(clips[2]->localizationKey(), QStringLiteral("X"));
    EXPECT_EQ(clips[3]->localizationKey(), QStringLiteral(""));
}

TEST_F(ClipBaseElement, ASheetChangeEmptiesOnlyTheKeysWithoutARow)
{
    // A sheet with row A. Elements are keyed A, B and B, the last one not localizable.
    auto scene = makeScene(QStringLiteral("Main"), true);
    FakeLocalizationSheet& sheet = *scene.graph->sheet;
    sheet.rows.insert(QStringLiteral("A"), QStringLiteral("Bonjour"));
    const auto addClip = [&](const QString& key, bool localizable) {
        auto clip = makeClip(QStringLiteral("Label"));
        clip->localizable = localizable;
        clip->setLocalizationKey(key);
        scene.container->addElement(clip);
        return clip;
    };
    // addClip makes a named element with the given key and localizable flag and adds it to the
    // scene's container.
    auto withRow = addClip(QStringLiteral("A"), true);
    auto withoutRow = addClip(QStringLiteral("B"), true);
    auto notLocalizable = addClip(QStringLiteral("B"), false);

    // Another node changed, or another graph posted: nothing happens.
    scene.graph->postModified(scene.graph->root);
    // A post about the root node, or about the sheet of another graph, must leave every key
    // unchanged.
    auto otherGraph = FakeAppPatch::make(true);
    otherGraph->postModified(otherGraph->sheet);
    EXPECT_EQ(withoutRow->localizationKey(), QStringLiteral("B"));

    // A change to the element's own sheet applies the row A text Bonjour as the name of the
    // element keyed A.
    scene.graph->postModified(scene.graph->sheet);
    EXPECT_EQ(withRow->localizationKey(), QStringLiteral("A"));
    EXPECT_EQ(withRow->name(), QStringLiteral("Bonjour"));
    // Key B has no row, so a localizable element's key becomes empty but not null. The
    // non-localizable element keeps B.
    EXPECT_EQ(withoutRow->localizationKey(), QStringLiteral(""));
    EXPECT_FALSE(withoutRow->localizationKey().isNull());
    EXPECT_EQ(notLocalizable->localizationKey(), QStringLiteral("B"));
}

TEST_F(ClipBaseElement, WithoutASheetProjectChangesLeaveKeysAlone)
{
    // A graph without a sheet: posts about the root and about nothing leave the key B alone.
    auto scene = makeScene(QStringLiteral("Main"), false);
    auto clip = makeClip(QStringLiteral("Label"));
    clip->localizable = true;
    clip->setLocalizationKey(QStringLiteral("B"));
    scene.container->addElement(clip);
    scene.graph->postModified(scene.graph->root);
    scene.graph->postModified(nullptr);
    EXPECT_EQ(clip->localizationKey(), QStringLiteral("B"));
}

// --- output filters

TEST_F(ClipBaseElement, FiltersAreChainedBlurBackgroundShadow)
{
    // Enabling the shadow before joining only records the flag, since there is no sub-patch yet.
    auto clip = makeClip(QStringLiteral("Photo"));
    clip->setShadowFilterEnabled(true);
    // Enabling a filter creates no sub-patch, so the element still has none.
    EXPECT_FALSE(clip->subpatch());
    newScreenPatch()->addLayer(clip);
    EXPECT_TRUE(outputFilters(*clip).isEmpty());
    EXPECT_FALSE(clip->shadowFilterNode());

    // Joining alone adds no filter nodes. Placing the output filters builds the shadow node.
    clip->placeOutputFilterNodesInSubpatch();
    EXPECT_EQ(names(outputFilters(*clip)), QStringList{QStringLiteral("_shadow")});
    // Once placed, enabling blur and background updates the chain at once, always in the order
    // blur, background, shadow.
    clip->setBlurFilterEnabled(true);
    clip->setBackgroundShapeEnabled(true);
    EXPECT_EQ(names(outputFilters(*clip)), (QStringList{"_blur", "_background", "_shadow"}));
    const VivuNodePtr blur = clip->blurFilterNode();
    ASSERT_TRUE(blur);
    EXPECT_EQ(clip->shadowFilterNode()->className(), QStringLiteral("TestFilterNode"));

    // Disabling blur takes it out of the chain, but the node stays in the sub-patch under the name
    // _blur.
    clip->setBlurFilterEnabled(false);
    EXPECT_EQ(names(outputFilters(*clip)), (QStringList{"_background", "_shadow"}));
    EXPECT_EQ(clip->subpatch()->nodeNamed(QStringLiteral("_blur")), blur);
    clip->setBlurFilterEnabled(true);
    // Re-enabling blur puts that same node back at the front of the chain, not a new one.
    EXPECT_EQ(outputFilters(*clip).first(), blur);
}

TEST_F(ClipBaseElement, FocusEditingShowsTheUnfilteredContent)
{
    // An element with a shadow and an owned baseBitmap layer, counting owned layer setups before
    // focus editing starts.
    auto clip = makeClip(QStringLiteral("Photo"));
    newScreenPatch()->addLayer(clip);
    clip->setShadowFilterEnabled(true);
    clip->setOwnedLayer(TestPictureLayer::createSolid(QStringLiteral("base"), 2, 2, 0xffffffff),
                        QStringLiteral("baseBitmap"));
    const int setups = clip->ownedLayerSetups;

    // Entering focus removes the output filters, and focus editing happens in the sub-patch
    // itself.
    clip->clipWillEnterFocus();
    EXPECT_TRUE(outputFilters(*clip).isEmpty());
    EXPECT_EQ(clip->patchForFocusEditing(), clip->subpatch());
    // Leaving focus puts the shadow back, clears the owned layers and runs the owned layer setup
    // once more.
    clip->clipWillExitFocus();
    EXPECT_EQ(names(outputFilters(*clip)), QStringList{QStringLiteral("_shadow")});
    EXPECT_TRUE(clip->ownedLayers().isEmpty());
    EXPECT_EQ(clip->ownedLayerSetups, setups + 1);
}

// --- layout, interactions and hit testing

TEST_F(ClipBaseElement, TheRuleAddedLastForAnEdgeHasPriority)
{
    // Two top rules and one left rule. Adding a again does not add a duplicate, so the list is a,
    // left, b.
    auto clip = makeClip(QStringLiteral("Photo"));
    const QBTLayoutRulePtr a = rule(QBTLayoutEdgeTop), left = rule(QBTLayoutEdgeLeft), b = rule(QBTLayoutEdgeTop);
    for (const QBTLayoutRulePtr& r : {a, left, b, a})
        clip->addLayoutRule(r);
    EXPECT_EQ(clip->layoutRules(), (QList<QBTLayoutRulePtr>{a, left, b}));
    // For an edge, the rule added last has priority, so top gives b, and after removing b it falls
    // back to a.
    EXPECT_EQ(clip->priorityRuleForEdge(QBTLayoutEdgeTop), b);
    // Removing the priority rule leaves the earlier top rule a in place.
    clip->removeLayoutRule(b);
    EXPECT_EQ(clip->priorityRuleForEdge(QBTLayoutEdgeTop), a);
    EXPECT_FALSE(clip->priorityRuleForEdge(QBTLayoutEdgeBottom));

    // Default rules are a top rule followed by a left rule.
    auto fresh = makeClip(QStringLiteral("New"));
    fresh->setDefaultLayoutRules();
    ASSERT_EQ(fresh->layoutRules().size(), 2);
    EXPECT_EQ(fresh->layoutRules()[0]->affectedEdge(), quint64(QBTLayoutEdgeTop));
    EXPECT_EQ(fresh->layoutRules()[1]->affectedEdge(), quint64(QBTLayoutEdgeLeft));
}

TEST_F(ClipBaseElement, TriggerLookupReadsTheLastStepOfEachSequence)
{
    // step makes a descriptor with or without a trigger, and sequence wraps a list of steps.
    auto clip = makeClip(QStringLiteral("Photo"));
    const auto step = [](std::optional<quint64> triggerType) {
        auto d = std::make_shared<QBTInteractEventDescriptor>();
        if (triggerType)
            d->setAssociatedTrigger(QBTTrigger::triggerWithType(*triggerType));
        return d;
    };
    const auto sequence = [](QList<QBTInteractEventDescriptorPtr> steps) {
        return std::make_shared<QBTInteractEventSequence>(steps);
    };
    // Only the last step of a sequence counts for lookup. scrollThenPlain ends in a step without a
    // trigger, so it is never returned for the scroll type.
    auto scrollThenPlain = sequence({step(QBTTriggerTypeScrollTrigger), step(std::nullopt)});
    auto scroll = sequence({step(QBTTriggerTypeScrollTrigger)});
    auto enter = sequence({step(QBTTriggerTypeEnterScreen)});
    auto empty = sequence({});
    EXPECT_FALSE(clip->hasVisualTriggers());
    // scroll is added twice but kept once, so 4 of the 5 additions remain.
    for (const QBTInteractEventSequencePtr& s : {scrollThenPlain, scroll, enter, empty, scroll})
        clip->addTriggeredInteractEvents(s);
    // The element had no visual triggers before these additions and has them after.
    EXPECT_EQ(clip->allTriggeredEventSequences().size(), 4);
    EXPECT_TRUE(clip->hasVisualTriggers());
    // The scroll lookup returns only scroll. The empty sequence has no last step to read, so no
    // lookup returns it.
    EXPECT_EQ(clip->triggeredInteractEventSequencesForType(QBTTriggerTypeScrollTrigger),
              QList<QBTInteractEventSequencePtr>{scroll});
    EXPECT_EQ(clip->triggeredInteractEventSequencesForType(QBTTriggerTypeEnterScreen),
              QList<QBTInteractEventSequencePtr>{enter});
    clip->removeTriggeredInteractEvents(scroll);
    EXPECT_TRUE(clip->triggeredInteractEventSequencesForType(QBTTriggerTypeScrollTrigger).isEmpty());
}

TEST_F(ClipBaseElement, TouchSequencesAndNodeReferences)
{
    // One target is referenced by a tap sequence step and by a triggered step.
    auto clip = makeClip(QStringLiteral("Button"));
    auto target = std::make_shared<FakeScreen>();
    auto goThere = std::make_shared<QBTInteractEventDescriptor>();
    goThere->setEventAction(QBTInteractEventActionGoToTarget);
    goThere->setTargetInProject(target);
    auto triggeredGo = std::make_shared<QBTInteractEventDescriptor>();
    triggeredGo->setTargetInProject(target);
    clip->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{goThere}),
                            QBTTouchInteractionTap);
    clip->addTriggeredInteractEvents(
        std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{triggeredGo}));

    // Clearing references to the target empties the touch step but leaves the triggered step
    // pointing at it.
    clip->clearReferencesToProjectNode(target);
    EXPECT_FALSE(goThere->targetInProject());
    EXPECT_EQ(triggeredGo->targetInProject(), target);

    // Setting a null sequence for tap removes the entry, which leaves no touch sequences and a
    // supported interaction mask of 0.
    clip->setInteractEvents(nullptr, QBTTouchInteractionTap);
    EXPECT_FALSE(clip->interactEventsForTouchInteraction(QBTTouchInteractionTap));
    EXPECT_TRUE(clip->allTouchInteractionEventSequences().isEmpty());
    EXPECT_EQ(clip->supportedInteractionsMask(), 0u);
}

TEST_F(ClipBaseElement, ContentSizeFromTheIntrinsicContent)
{
    // Format 18's pixels per point, worked out by hand from its 750 pixels over 58.5 mm.
    const QBTMobileScreenFormat format = 18;
    const double pixelsPerPoint = 750.0 / (58.5 / 25.4 * 72.0);

    // 750 over 58.5 mm gives about 4.523 pixels per point, so 60 pixels is about 13.27 points and
    // 30 pixels about 6.63.
    auto clip = makeClip(QStringLiteral("Photo"));
    newScreenPatch()->addLayer(clip);
    clip->addContentLayers({TestPictureLayer::createSolid(QStringLiteral("content"), 60, 30, 0xffffffff)}, 0);
    // A zero-width intrinsic rect is not used: the 60 by 30 content layer gives the size, which
    // also becomes the element's content size.
    clip->intrinsicRect = QRectF(0, 0, 0, 100);
    QSizeF points = clip->recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(format);
    EXPECT_NEAR(points.width(), 60 / pixelsPerPoint, 1e-9);
    EXPECT_NEAR(points.height(), 30 / pixelsPerPoint, 1e-9);
    EXPECT_EQ(clip->contentSizeInPoints(), points);

    // A 200 by 100 intrinsic rect gives about 44.22 by 22.11 points. Its 5, 5 origin has no
    // effect.
    clip->intrinsicRect = QRectF(5, 5, 200, 100);
    points = clip->recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(format);
    EXPECT_NEAR(points.width(), 200 / pixelsPerPoint, 1e-9);
    EXPECT_NEAR(points.height(), 100 / pixelsPerPoint, 1e-9);

    // A size stored for the format takes the new size; the element's own size stays.
    clip->contentSizeInPointsOverride()->setSize(QSizeF(1, 1), format);
    clip->intrinsicRect = QRectF(0, 0, 100, 50);
    clip->recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(format);
    QSizeF overridden;
    ASSERT_TRUE(clip->contentSizeInPointsOverride()->getSize(&overridden, format));
    EXPECT_NEAR(overridden.width(), 100 / pixelsPerPoint, 1e-9);
    EXPECT_NEAR(clip->contentSizeInPoints().width(), 200 / pixelsPerPoint, 1e-9);
}

TEST_F(ClipBaseElement, LayoutFramesAndHitTesting)
{
    // The suggested 100 by 50 size for format 18 becomes the size after layout. The frame at 10,
    // 20 then spans x from 10 to 110 and y from 20 to 70.
    auto clip = makeClip(QStringLiteral("Photo"));
    clip->applySuggestedLayoutSize(QSizeF(100, 50), 18);
    EXPECT_EQ(clip->sizeAfterLayout(), QSizeF(100, 50));
    clip->applyLayoutFrame(QRectF(10, 20, 100, 50));
    clip->setLayoutFrameOriginWithinContainerParents(QPointF(3, 4));
    EXPECT_EQ(clip->layoutFrameOriginWithinContainerParents(), QPointF(3, 4));

    // Each probe is a canvas rect and whether it should hit the element.
    const struct {
        QRectF rect;
        bool hits;
    } probes[] = {
        {QRectF(110.5, 20, 2, 2), true},  // within a pixel right of the frame
        {QRectF(0, 0, 9.5, 19.5), true},  // within a pixel above and left
        {QRectF(111.5, 20, 2, 2), false}, // beyond it
        {QRectF(50, 71, 2, 2), false},
    };
    // Probes half a point past the right edge, or ending half a point before the top-left corner,
    // still hit. A probe 1.5 past the right edge, or one starting at y 71 below the bottom,
    // misses.
    for (const auto& probe : probes) {
        EXPECT_EQ(clip->layersIntersectingCanvasRect(probe.rect).size(), probe.hits ? 1 : 0)
            << probe.rect.x() << "," << probe.rect.y();
    }
    // With the outside content span set, even a probe well inside the frame finds no layers.
    clip->setOutsideContentSpan(true);
    EXPECT_TRUE(clip->layersIntersectingCanvasRect(QRectF(50, 40, 2, 2)).isEmpty());
}

TEST_F(ClipBaseElement, ElementsMadeOneAfterAnotherLieTogetherInMemory)
{
#if PLINTH_ADDRESS_SANITIZER
    // Sanitizer builds are skipped, so the page check below runs only in other builds.
    GTEST_SKIP() << "sanitizer builds allocate every element plainly";
#else
    // Each element is followed by a page-sized allocation of something else (as an element's parts
    // are): allocated plainly, every element would take a page of its own.
    const std::function<ZWObjectPtr()> makers[] = {
        [] { return ZWObjectPtr(VivuLayer::create<QBTClipBaseElement>(QStringLiteral("Item"))); },
        [] { return QBTClipBaseElement::staticClassInfo().create(); },
        [] { return TestClip::staticClassInfo().create(); },
    };
    // Each maker is tried in turn: the layer factory, the base class info and the TestClip class
    // info. Every one must yield a clip element.
    for (size_t maker = 0; maker < std::size(makers); ++maker) {
        // Sixty-four elements, each followed by a 4096-byte byte array.
        constexpr int kCount = 64;
        std::vector<ZWObjectPtr> elements;
        std::vector<QByteArray> between;
        std::set<quintptr> pages;
        for (int i = 0; i < kCount; ++i) {
            elements.push_back(makers[maker]());
            // A 4096-byte block made between elements, as the existing comment describes, so
            // plainly allocated elements would each land on a new page.
            between.emplace_back(4096, 'x');
            ASSERT_TRUE(dynamic_cast<QBTClipBaseElement*>(elements.back().get()));
            // An element's page is its address divided by 4096.
            pages.insert(quintptr(elements.back().get()) / 4096);
        }
        // Fewer than 32 distinct pages for 64 elements means that on average more than two
        // elements share a page.
        EXPECT_LT(pages.size(), size_t(kCount / 2)) << "maker " << maker;
    }
#endif
}

TEST_F(ClipBaseElement, DurationBelowOneIsRefusedAndAChangeReachesTheContainer)
{
    // The element is added to a fake container that counts the duration changes it is told about.
    auto container = std::make_shared<FakeContainer>();
    auto clip = makeClip(QStringLiteral("Page"));
    container->addElement(clip);
    // Durations of 0 and -4 are refused: the duration stays 1 and each value is logged exactly
    // once.
    for (qint64 invalid : {0, -4}) {
        ZWLogCapture log;
        clip->setDurationInClipPoints(invalid);
        EXPECT_EQ(clip->durationInClipPoints(), 1);
        EXPECT_EQ(log.count(QStringLiteral("invalid duration: %1").arg(invalid)), 1);
    }
    // Refused durations must not reach the container.
    EXPECT_EQ(container->temporalChanges, 0);
    // Setting 3 twice sends one change, since the second call does not change the value.
    clip->setDurationInClipPoints(3);
    clip->setDurationInClipPoints(3);
    EXPECT_EQ(container->temporalChanges, 1);
}

TEST_F(ClipBaseElement, ContainerFlagsHideTheElement)
{
    // Editing visibility follows the container's flags. Either hiddenByUser or invisibleInExport
    // on its own hides the element.
    auto container = std::make_shared<FakeContainer>();
    auto clip = makeClip(QStringLiteral("Photo"));
    container->addElement(clip);
    EXPECT_FALSE(clip->isHiddenFromEditing());
    // Only hiddenByUser is set here. The next step clears it and sets invisibleInExport on its
    // own.
    container->hiddenByUser = true;
    EXPECT_TRUE(clip->isHiddenFromEditing());
    container->hiddenByUser = false;
    container->invisibleInExport = true;
    EXPECT_TRUE(clip->isHiddenFromEditing());

    // Render visibility is separate from those flags: it turns false only through
    // setHiddenInRenderByContainer.
    EXPECT_TRUE(clip->isVisibleInRender());
    clip->setHiddenInRenderByContainer(true);
    EXPECT_FALSE(clip->isVisibleInRender());
}

TEST_F(ClipBaseElement, ContentLayersHangFromTheRootNullLayer)
{
    // Adding content before the element has a patch is refused with one log line naming the
    // element and its class.
    auto clip = makeClip(QStringLiteral("Photo"));
    auto added = TestPictureLayer::createSolid(QStringLiteral("a"), 2, 2, 0xffffffff);
    {
        ZWLogCapture log;
        clip->addContentLayers({added}, 0);
        EXPECT_EQ(log.count(QStringLiteral("clip 'Photo' can't contain layers, no patch for editing (TestClip)")), 1);
    }
    // Joining a patch gives the element a sub-patch that can hold content layers.
    newScreenPatch()->addLayer(clip);
    auto root = TestPictureLayer::createSolid(QStringLiteral("root"), 2, 2, 0xffffffff);
    clip->addContentLayers({root}, 0);
    // Marking root with the root null role makes later content layers its children.
    clip->setOwnedLayer(root, QBTClipBaseElement::kRootNullLayerRole);
    clip->addContentLayers({added}, 0);
    EXPECT_EQ(added->parentLayer(), root);
    // The element's sublayers list added before root. Deleting added leaves only root.
    EXPECT_EQ(clip->sublayers(), (QList<VivuLayerPtr>{added, root}));
    clip->deleteContentLayer(added);
    EXPECT_EQ(clip->sublayers(), QList<VivuLayerPtr>{root});
}

// --- app colours and styles

TEST_F(ClipBaseElement, AppColoursComeFromTheRootNodeOrItsTextSlots)
{
    // Red is made in sRGB and the highlight without it, so the cases compare both through their
    // sRGB values.
    const ZWColor red = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
    const ZWColor highlight = ZWColor::colorWithRGBA(0, 0.5, 1, 1);
    struct Case {
        const char* name;
        qint64 role;
        qint64 slotType;
        QVariant slotValue;
        ZWColor expected;
    };
    // A text slot holding a parseable colour string gives that colour. An image slot, or a text
    // slot whose value does not parse, falls back to the root node's highlight colour, and an
    // unknown role gives black.
    const Case cases[] = {
        {"text slot colour", QBTClipColorTypeHighlight, QBTDataSlotValue::kQBTDataSlotTypeText, "#FF0000FF", red},
        {"image slot", QBTClipColorTypeHighlight, QBTDataSlotValue::kQBTDataSlotTypeImage, "#FF0000FF", highlight},
        {"text slot without a colour", QBTClipColorTypeHighlight, QBTDataSlotValue::kQBTDataSlotTypeText, "red",
         highlight},
        {"unknown role", 7, QBTDataSlotValue::kQBTDataSlotTypeText, "#FF0000FF", ZWColor::black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = makeScene(QStringLiteral("Main"), false);
        auto slot = std::make_shared<FakeDataSlot>();
        slot->type = c.slotType;
        slot->value = c.slotValue;
        // Both the fallback colour and the data slot are stored under the highlight role on the
        // graph's root node.
        scene.graph->root->colors[QBTClipColorTypeHighlight] = highlight;
        scene.graph->root->dataSlots[QBTClipColorTypeHighlight] = slot;
        auto clip = makeClip(QStringLiteral("Label"));
        scene.container->addElement(clip);
        // Colours come from the root node of the element's app patch, reached through its
        // container, screen and graph.
        const ZWColor color = clip->appColorForClipColorType(c.role);
        ASSERT_TRUE(color.isValid());
        EXPECT_EQ(color.rgba_sRGB(), c.expected.rgba_sRGB());
    }
}

TEST_F(ClipBaseElement, WithoutARootNodeColoursAreNoneAndLoggedOnce)
{
    // The element has no container, so it has no root node.
    auto clip = makeClip(QStringLiteral("Label"));
    ZWLogCapture log;
    EXPECT_FALSE(clip->appColorForClipColorType(QBTClipColorTypePrimary).isValid());
    // Asking for a colour without a root node logs the element's name exactly once.
    EXPECT_EQ(log.count(QStringLiteral("clip 'Label' doesn't have root (frag (null))")), 1);
    // An unknown role still gives black without a root node. Slot and text style lookups give
    // null.
    EXPECT_EQ(clip->appColorForClipColorType(9).rgba(), ZWColor::black().rgba());
    EXPECT_FALSE(clip->appColorDataSlotForClipColorType(QBTClipColorTypePrimary));
    EXPECT_FALSE(clip->appTextStyleForClipTextStyle(QBTClipTextStyleHeadline));
}

TEST_F(ClipBaseElement, TheScreensOverrideRootNodeWins)
{
    // The screen's override root belongs to a second graph. Both roots get text styles and a
    // primary colour slot, so a lookup shows which one was used.
    auto scene = makeScene(QStringLiteral("Watch"), false);
    auto satellite = FakeAppPatch::make(false);
    // A raw pointer, so the satellite graph must stay alive while the override is set.
    scene.screen->overrideRoot = satellite->root.get();
    // Fills a root with body, headline and action styles and a primary slot, each a separate
    // object that can be compared by pointer.
    const auto styles = [](FakeRootNode& root) {
        root.body = std::make_shared<QBTTextStyleDescriptor>();
        root.headline = std::make_shared<QBTTextStyleDescriptor>();
        root.action = std::make_shared<QBTTextStyleDescriptor>();
        root.dataSlots[QBTClipColorTypePrimary] = std::make_shared<FakeDataSlot>();
    };
    styles(*scene.graph->root);
    styles(*satellite->root);
    auto clip = makeClip(QStringLiteral("Label"));
    scene.container->addElement(clip);

    // With the override set, the root node and every style and slot lookup come from the
    // satellite.
    EXPECT_EQ(clip->appPatchRootNode(), satellite->root.get());
    EXPECT_EQ(clip->appTextStyleForClipTextStyle(QBTClipTextStyleHeadline), satellite->root->headline);
    EXPECT_EQ(clip->appTextStyleForClipTextStyle(QBTClipTextStyleAction), satellite->root->action);
    // An unknown text style, 42, falls back to the body style.
    EXPECT_EQ(clip->appTextStyleForClipTextStyle(42), satellite->root->body);
    EXPECT_EQ(clip->appColorDataSlotForClipColorType(QBTClipColorTypePrimary),
              satellite->root->dataSlots[QBTClipColorTypePrimary]);
    // Clearing the override returns lookups to the graph's own root.
    scene.screen->overrideRoot = nullptr;
    EXPECT_EQ(clip->appPatchRootNode(), scene.graph->root.get());
}

TEST_F(ClipBaseElement, TheAppleSystemFontIsTheOneInstalled)
{
    // fc-list with the application's font configuration tells whether the face is installed.
    QProcess fcList;
    // Sets FONTCONFIG_FILE to the application's fonts.conf, so fc-list sees the same fonts as the
    // application.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(PLINTH_RESOURCE_DIR "/fonts/fonts.conf"));
    fcList.setProcessEnvironment(environment);
    // Asks fc-list for faces matching the postscript name and prints only that name. Any output
    // means the face is installed.
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":postscriptname=SFUIText-Regular"),
                                             QStringLiteral("postscriptname")});
    ASSERT_TRUE(fcList.waitForFinished(30000));
    // Output that is empty after trimming means the face is missing, and the element must then
    // name the fallback face.
    const bool installed = !fcList.readAllStandardOutput().trimmed().isEmpty();
    EXPECT_EQ(QBTClipBaseElement::availableAppleSystemFontName(),
              installed ? QStringLiteral("SFUIText-Regular") : QStringLiteral("HelveticaNeue"));
}

TEST_F(ClipBaseElement, BaseAnswersOfTheHooks)
{
    // Default answers that subclasses can override: display string, UI controller class, time
    // variance, and the inspector type textinput for any key, including a null one.
    auto clip = makeClip(QStringLiteral("Photo"));
    EXPECT_EQ(clip->displayableTypeString(), QStringLiteral("Clip"));
    EXPECT_EQ(clip->layerUIControllerClassName(), QStringLiteral("QBTLayerUIController_Clip"));
    EXPECT_TRUE(clip->isTimeVariant());
    // A null key gets the same inspector type as a named one.
    EXPECT_EQ(clip->inspectorUITypeForDataLinkValueKey(QStringLiteral("title")), QStringLiteral("textinput"));
    EXPECT_EQ(clip->inspectorUITypeForDataLinkValueKey(QString()), QStringLiteral("textinput"));
}

// --- ownership

TEST_F(ClipBaseElement, AContainerAndItsElementsFormNoCycle)
{
    // Weak pointers watch the container, element, sub-patch and comp node without keeping any of
    // them alive.
    std::weak_ptr<FakeContainer> container;
    std::weak_ptr<QBTClipBaseElement> element;
    std::weak_ptr<VivuPatch> subpatch;
    std::weak_ptr<VivuLayerOwnedBaseNode> comp;
    {
        auto scene = makeScene(QStringLiteral("Main"), true);
        auto clip = makeClip(QStringLiteral("Photo"));
        clip->localizable = true;
        scene.container->addElement(clip);
        clip->addLayoutRule(rule(QBTLayoutEdgeTop));
        clip->setBackgroundShapeEnabled(true);
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        // The step's target points back at the container, a path by which a cycle could form.
        step->setTargetInProject(scene.container);
        clip->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{step}),
                                QBTTouchInteractionTap);
        container = scene.container;
        element = clip;
        subpatch = clip->subpatch();
        comp = clip->sourceNode();
        ASSERT_FALSE(subpatch.expired());
        // Drops the scene's own screen reference. Everything else is released when the block ends.
        scene.screen.reset();
    }
    // All four objects are gone once the block ends, so no strong reference cycle holds the
    // container, element, sub-patch or comp node alive.
    EXPECT_TRUE(container.expired());
    EXPECT_TRUE(element.expired());
    EXPECT_TRUE(subpatch.expired());
    EXPECT_TRUE(comp.expired());
}
