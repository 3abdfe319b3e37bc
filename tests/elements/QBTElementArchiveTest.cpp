/*
 * Round-trips the layout, interaction, text-style, shadow, linkage and timeline-event classes
 * through the keyed archiver and checks what comes back, what is written, and how archives with
 * missing, older or wrongly typed keys are read. Sample structs build populated object graphs.
 * roundTripAll archives several roots together, so references between them resolve to the objects
 * read back, while roundTrip archives a single root. read writes an archive by hand under a chosen
 * class name through a coder callback, letting tests feed exactly the keys they want. Thing is a
 * minimal archivable object with a name, registered once per suite, for the screens, elements and
 * slots that descriptors point at.
 */
#include "PlinthArchiveTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSourceLinkage.h"
#include "QBTElementTypes.h"
#include "QBTFragmentGridDescriptor.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTScreenGuide.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSequenceTimelineEvent.h"
#include "QBTShadow.h"
#include "QBTTextStyleDescriptor.h"
#include "QBTTrigger.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A stand-in for project objects (screens, elements, data slot nodes): a name, archived.
class Thing : public ZWObject {
    ZW_OBJECT(Thing, ZWObject)
public:
    // Registers name as a property with its getter and setter on the class info.
    static void defineProperties(ZWClassInfo& info) { info.addProperty("name", &Thing::name, &Thing::setName); }
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    // Only the name is written, under the plain key name.
    void encodeWithCoder(ZWCoder& coder) const override { coder.encodeString(m_name, QStringLiteral("name")); }
    // Returns true without checks, so a Thing found in an archive decodes successfully.
    bool initWithCoder(ZWCoder& coder) override
    {
        m_name = coder.decodeString(QStringLiteral("name"));
        return true;
    }

private:
    QString m_name;
};
// Defines the class together with the properties from defineProperties.
ZW_DEFINE_CLASS_WITH_PROPERTIES(Thing, ZWObject)

class ElementArchive : public testing::Test {
protected:
    // Registers element types, archive test types and Thing once for the suite, before any test
    // reads an archive back.
    static void SetUpTestSuite()
    {
        QBTElementsRegisterTypes();
        PlinthRegisterArchiveTestTypes();
        ZWClassRegistry::shared().registerClass<Thing>();
    }

    // Returns the archive bytes; tests search them for key names or values to check what was
    // written.
    static QByteArray archive(const ZWObjectPtr& root) { return PlinthArchive(root); }
    // Archives one root and reads it back as T.
    template <class T> static std::shared_ptr<T> roundTrip(const ZWObjectPtr& object)
    {
        return PlinthRoundTrip<T>(object);
    }
    // Archives several roots in one archive and returns a holder whose at<T>(i) gives the i-th
    // root read back, with references between roots resolved to the objects read back.
    static std::shared_ptr<PlinthArchiveHolder> roundTripAll(const QList<ZWObjectPtr>& objects)
    {
        return PlinthRoundTripAll(objects);
    }
    // The writer encodes keys by hand under the given class name, so that class's decoding sees
    // exactly those keys and no others.
    template <class T> static std::shared_ptr<T> read(const QString& className, std::function<void(ZWCoder&)> writer)
    {
        return PlinthReadArchiveWrittenAs<T>(className, std::move(writer));
    }
};

std::shared_ptr<Thing> thing(const QString& name)
{
    auto t = std::make_shared<Thing>();
    t->setName(name);
    return t;
}

// Values of every kind the layout classes hold, archived together.
struct LayoutSample {
    // An override for contentSizeInPoints; the constructor stores values of four kinds under
    // different screen formats.
    QBTScreenFormatPropertyOverridePtr sizes =
        QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("contentSizeInPoints"));
    QBTFragmentGridDescriptorPtr grid = std::make_shared<QBTFragmentGridDescriptor>();
    std::shared_ptr<QBTScrollTriggerGuide> guide = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(-40, 6);
    QBTLayoutRulePtr rule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);

    LayoutSample()
    {
        // The second argument is the screen format; getSize(&s, 18) reads this value back.
        sizes->setSize(QSizeF(320, 48.5), 18);
        sizes->setBool(true, 0x3000);
        sizes->setDouble(-2.25, 17);
        sizes->setInteger(7, 3);
        grid->setNumberOfColumns(4);
        grid->setGutterWidthInPixels(12.5);
        grid->setMarginWidthInPixels(-3);
        guide->setName(QStringLiteral("Scroll trigger 1"));
        guide->setTag(8300);
        guide->setScreenGuideOrigin(QBTScreenGuideOriginEnd);
        guide->setOverridePosition(300, 18);
        // The guide refers to the grid; the grid reads back only when it is in the same archive,
        // as the round-trip and weak-reference tests show.
        guide->setAssociatedObject(grid);
        rule->setConstrainingEdge(QBTLayoutEdgeBottom);
        rule->setConstrainer(QBTLayoutConstrainerCustom);
        // The rule points at the guide, so archiving both together brings back the same guide
        // object read back, not a copy.
        rule->setCustomConstrainer(guide);
        rule->setPointOffsetFromConstrainer(12.5);
        rule->setScreenProportionalOffsetFromConstrainer(0.25);
        rule->setGridProportionalOffsetFromConstrainer(1.5);
        // Format 17 overrides the point offset to 0 while 18 has no override:
        // pointOffsetForScreenFormat gives 0 for 17 and 12.5 for 18.
        rule->pointOffsetFromConstrainerOverride()->setDouble(0, 17);
    }
};

// Three interaction steps of every action kind with the project objects they refer to.
struct InteractionSample {
    // Named Things for the objects each step refers to; they are archived alongside the sequence
    // so those references resolve.
    std::shared_ptr<Thing> screen = thing(QStringLiteral("Detail"));
    std::shared_ptr<Thing> element = thing(QStringLiteral("Map"));
    std::shared_ptr<Thing> field = thing(QStringLiteral("Email field"));
    std::shared_ptr<Thing> block = thing(QStringLiteral("Nested block"));
    std::shared_ptr<Thing> slot = thing(QStringLiteral("query"));
    // The action is owned by element, and the run step targets the action.
    QBTCustomInteractEventActionPtr action =
        std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("setPinAddress"), element);
    QBTTriggerPtr trigger = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
    QBTInteractEventDescriptorPtr go = std::make_shared<QBTInteractEventDescriptor>();
    QBTInteractEventDescriptorPtr send = std::make_shared<QBTInteractEventDescriptor>();
    QBTInteractEventDescriptorPtr run = std::make_shared<QBTInteractEventDescriptor>();
    QBTInteractEventSequencePtr sequence;
    // A 4×3 ARGB32 icon, filled in the constructor and compared pixel for pixel after the round
    // trip.
    QImage icon{4, 3, QImage::Format_ARGB32};

    InteractionSample()
    {
        action->setName(QStringLiteral("Set pin address"));
        action->setHasPostActionRedirect(true);
        action->setTakesArgument(true);
        action->setAsync(true);
        action->setInteractive(true);
        action->setArgumentDataType(QBTActionArgumentTypeDataSheet);
        action->setArgumentLabel(QStringLiteral("Address:"));
        action->setArgumentValues(QStringList{QStringLiteral("Home"), QStringLiteral("Work")});
        action->setProjectLevelVisibility(QBTCustomActionVisibleOnOtherScreensOnly);
        action->setDisplayDescription(QStringLiteral("Moves the pin."));
        icon.fill(qRgba(10, 20, 30, 255));
        action->setIcon(icon);

        trigger->setTriggererSceneTag(-8400);

        go->setEventAction(QBTInteractEventActionGoToTarget);
        // A fixed instance id so the round trip can compare it; copies get a null id.
        go->setActionInstanceId(QUuid(QStringLiteral("{6f1c2a4e-5b3d-4c2a-9e8f-0123456789ab}")));
        go->setTargetInProject(screen);
        go->setSubtargetInfo({{kQBTInteractEventSubtarget_StorypointIndex, 3}});
        go->setScreenStackOperation(QBTScreenStackOperationPush);
        go->setReactPropertiesLinkage(5);
        go->setExternalTargetId(QStringLiteral("https://example.org/"));
        go->setAnimationId(kQBTAnimateAction_SlideIn);
        go->setAnimationProperties({{kQBTAnimateActionPropertyKey_Direction, kQBTAnimateActionPropertyValueId_Left},
                                    {kQBTAnimateActionPropertyKey_Duration, 0.4}});
        // The go step holds the trigger; its tag of -8400 is checked after reading.
        go->setAssociatedTrigger(trigger);

        send->setEventAction(QBTInteractEventActionSendData);
        send->setSendDataTarget(QBTSendDataTargetDataSlot);
        send->setTargetDataSlot(slot);
        // The sources and the linkage name the same two objects, so reading checks shared
        // references across fields.
        send->setDataCollectionSources({field, block});
        send->setDataClearingTargets({slot});
        send->setDataCollectionSourceLinkages(
            {{QStringLiteral("email"), ZWVariant(std::make_shared<QBTDataSourceLinkage>(field, block))}});
        send->setClearDynamicDataOnCollection(true);
        send->setPostActionTargetInProject_onSuccess(screen);
        send->setPostActionTargetInProject_onFailure(element);
        send->setDataSlotSourceFromElement(QBTDataSlotValueSourceElementValue);
        send->setDataSlotValue(QStringLiteral("fixed"));
        send->setDataSlotValueOwner(block);
        send->setSendDataValueTransformerScript(QStringLiteral("return value.trim();"));
        send->setChangeLayoutMode(QBTChangeLayoutModeShow);
        send->setArgumentObject(QStringLiteral("Message"));
        send->setDataSourceColumnName(QStringLiteral("email"));

        run->setEventAction(QBTInteractEventActionElementAction);
        run->setTargetInProject(action);
        run->setArgumentDataType(QBTActionArgumentTypeDataSheet);
        // The argument is an object held in a variant; after reading it must be the block read
        // back.
        run->setArgumentObject(ZWVariant(block));

        // The order is go, send, run: tests index interactEvents() at 0, 1 and 2.
        sequence = std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{go, send, run});
    }
    // The sequence first and then the referenced objects, the index order the tests use with
    // at<T>().
    QList<ZWObjectPtr> archived() const { return {sequence, screen, element, field, block, slot}; }
};

// Size, offset and colour all set away from a new shadow's values, so each is checked after a
// round trip.
std::shared_ptr<QBTShadow> shadowSample()
{
    auto shadow = std::make_shared<QBTShadow>();
    shadow->setSizeInPoints(4.5);
    shadow->setDistanceInPoints(QPointF(-1, 2.25));
    shadow->setColor(ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 0.8));
    return shadow;
}

// Each style field set away from a new style's value, including the shadow, for the round trip and
// the text-style reference file.
QBTTextStyleDescriptorPtr styleSample()
{
    auto style = std::make_shared<QBTTextStyleDescriptor>();
    style->setUseSystemFont(false);
    style->setCustomFontFamily(QStringLiteral("Open Sans"));
    style->setCustomFontPostscriptName(QStringLiteral("OpenSans-Semibold"));
    style->setFontTraits(2);
    style->setFontWeight(600);
    style->setBaseFontSizeInPoints(17);
    style->setOverrideFontSizeInGridUnits(2.5);
    style->setLineSpacingInPoints(1.5);
    style->setKerningInPoints(-0.25);
    style->setTextShadowType(4096);
    style->setTextShadow(shadowSample());
    return style;
}

// A labelled marker with a text object value, frame index 7, a sort level and one attribute.
QBTSequenceTimelineEventPtr markerSample()
{
    auto marker = std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventLabelledMarker,
                                                             QStringLiteral("Chapter 2"), 7);
    marker->setSortLevel(3);
    // The value comes first and the key second: the attributes read back as colour mapped to red.
    marker->setAttribute(QStringLiteral("red"), QStringLiteral("colour"));
    return marker;
}

} // namespace

// --- round trips

TEST_F(ElementArchive, OverridesGuidesGridsAndRulesRoundTrip)
{
    const LayoutSample sample;
    // The structured binding follows LayoutSample's member order: sizes, grid, guide, rule.
    const auto& [sizes, grid, guide, rule] = sample;
    // All four go in one archive, so the guide's grid and the rule's guide can resolve to objects
    // read back.
    auto back = roundTripAll({sizes, grid, guide, rule});
    auto sizesBack = back->at<QBTScreenFormatPropertyOverride>(0);
    auto gridBack = back->at<QBTFragmentGridDescriptor>(1);
    auto guideBack = back->at<QBTScrollTriggerGuide>(2);
    auto ruleBack = back->at<QBTLayoutRule>(3);
    ASSERT_TRUE(sizesBack && gridBack && guideBack && ruleBack);

    EXPECT_EQ(sizesBack->propertyName(), QStringLiteral("contentSizeInPoints"));
    QSizeF s;
    EXPECT_TRUE(sizesBack->getSize(&s, 18));
    EXPECT_EQ(s, QSizeF(320, 48.5));
    bool b = false;
    EXPECT_TRUE(sizesBack->getBool(&b, 0x3000));
    EXPECT_TRUE(b);
    double d = 0;
    EXPECT_TRUE(sizesBack->getDouble(&d, 17));
    EXPECT_EQ(d, -2.25);

    EXPECT_EQ(gridBack->numberOfColumns(), 4);
    EXPECT_EQ(gridBack->gutterWidthInPixels(), 12.5);
    EXPECT_EQ(gridBack->marginWidthInPixels(), -3);

    EXPECT_TRUE(guideBack->isEqual(*guide));
    EXPECT_EQ(guideBack->tag(), 8300);
    EXPECT_EQ(guideBack->associatedObject(), gridBack) << "kept: the grid is in the archive";
    EXPECT_TRUE(guideBack->getOverridePosition(&d, 18));
    EXPECT_EQ(d, 300);
    // No owner was set on the guide, and none appears after reading.
    EXPECT_FALSE(guideBack->owner());

    EXPECT_EQ(ruleBack->customConstrainer(), guideBack) << "the guide read back, not a copy";
    EXPECT_EQ(ruleBack->constrainingEdge(), QBTLayoutEdgeBottom);
    // Format 17 takes its override of 0; format 18 falls back to the base offset of 12.5.
    EXPECT_EQ(ruleBack->pointOffsetForScreenFormat(17), 0);
    EXPECT_EQ(ruleBack->pointOffsetForScreenFormat(18), 12.5);
    EXPECT_EQ(ruleBack->screenProportionalOffsetFromConstrainer(), 0.25);
    EXPECT_EQ(ruleBack->gridProportionalOffsetFromConstrainer(), 1.5);
}

TEST_F(ElementArchive, InteractionsRoundTrip)
{
    const InteractionSample sample;
    const auto& go = sample.go;
    const auto& icon = sample.icon;
    // Roots come back in the order of archived(); indices 1 to 5 are the Things.
    auto back = roundTripAll(sample.archived());
    auto seq = back->at<QBTInteractEventSequence>(0);
    auto screenBack = back->at<Thing>(1);
    auto elementBack = back->at<Thing>(2);
    auto fieldBack = back->at<Thing>(3);
    auto blockBack = back->at<Thing>(4);
    auto slotBack = back->at<Thing>(5);
    ASSERT_TRUE(seq && screenBack && elementBack && fieldBack && blockBack && slotBack);
    ASSERT_EQ(seq->interactEvents().size(), 3);
    const auto goBack = seq->interactEvents()[0];
    const auto sendBack = seq->interactEvents()[1];
    const auto runBack = seq->interactEvents()[2];

    EXPECT_EQ(goBack->targetInProject(), screenBack);
    EXPECT_EQ(goBack->subtargetInfo().value(kQBTInteractEventSubtarget_StorypointIndex).toInt(), 3);
    EXPECT_EQ(goBack->screenStackOperation(), QBTScreenStackOperationPush);
    EXPECT_EQ(goBack->animationId(), kQBTAnimateAction_SlideIn);
    EXPECT_EQ(goBack->animationProperties().value(kQBTAnimateActionPropertyKey_Duration).toDouble(), 0.4);
    ASSERT_TRUE(goBack->associatedTrigger());
    EXPECT_EQ(goBack->associatedTrigger()->triggererSceneTag(), -8400);
    // The instance id survives archiving, but copyObject clears it, so a copy counts as a new
    // instance.
    EXPECT_EQ(goBack->actionInstanceId(), go->actionInstanceId());
    EXPECT_TRUE(std::static_pointer_cast<QBTInteractEventDescriptor>(goBack->copyObject())->actionInstanceId().isNull());

    EXPECT_EQ(sendBack->sendDataTarget(), QBTSendDataTargetDataSlot);
    EXPECT_EQ(sendBack->targetDataSlot(), slotBack);
    // The slot name comes from the Thing the step points at.
    EXPECT_EQ(sendBack->targetDataSlotName(), QStringLiteral("query"));
    EXPECT_EQ(sendBack->dataCollectionSources(), (QList<ZWObjectPtr>{fieldBack, blockBack}));
    EXPECT_EQ(sendBack->dataClearingTargets(), QList<ZWObjectPtr>{slotBack});
    // The linkage sits in a variant table under email and is unwrapped back to an object.
    auto linkage = ZWObjectFromVariant<QBTDataSourceLinkage>(sendBack->dataCollectionSourceLinkages().value(QStringLiteral("email")));
    ASSERT_TRUE(linkage);
    EXPECT_EQ(linkage->dataSource(), fieldBack);
    EXPECT_EQ(linkage->container(), blockBack);
    EXPECT_TRUE(sendBack->clearDynamicDataOnCollection());
    EXPECT_EQ(sendBack->postActionTargetInProject_onSuccess(), screenBack);
    EXPECT_EQ(sendBack->dataSlotSourceFromElement(), QBTDataSlotValueSourceElementValue);
    EXPECT_EQ(sendBack->changeLayoutMode(), QBTChangeLayoutModeShow);
    EXPECT_EQ(sendBack->argumentObject().toString(), QStringLiteral("Message"));

    auto actionBack = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(runBack->targetInProject());
    ASSERT_TRUE(actionBack);
    EXPECT_EQ(actionBack->owner(), elementBack);
    // Equality is checked against a fresh action built with the same identifier and the element
    // read back.
    EXPECT_TRUE(actionBack->isEqual(QBTCustomInteractEventAction(QStringLiteral("setPinAddress"), elementBack)));
    EXPECT_EQ(actionBack->name(), QStringLiteral("Set pin address"));
    EXPECT_TRUE(actionBack->takesArgument() && actionBack->isAsync() && actionBack->isInteractive());
    EXPECT_EQ(actionBack->argumentLabel(), QStringLiteral("Address:"));
    EXPECT_EQ(actionBack->argumentValues(), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
    EXPECT_EQ(actionBack->projectLevelVisibility(), QBTCustomActionVisibleOnOtherScreensOnly);
    EXPECT_EQ(actionBack->displayDescription(), QStringLiteral("Moves the pin."));
    // The read icon is converted to the sample's ARGB32 format before comparing.
    EXPECT_EQ(actionBack->icon().convertToFormat(QImage::Format_ARGB32), icon);
    EXPECT_EQ(runBack->argumentDataType(), QBTActionArgumentTypeDataSheet);
    EXPECT_EQ(ZWObjectFromVariant(runBack->argumentObject()), blockBack);
}

// Round-trips a style with a shadow, two linkages that share a data source, and a marker.
TEST_F(ElementArchive, StylesLinkagesAndTimelineEventsRoundTrip)
{
    auto style = styleSample();

    auto field = thing(QStringLiteral("Email field"));
    auto block = thing(QStringLiteral("Nested block"));
    auto first = std::make_shared<QBTDataSourceLinkage>(field, block);
    // The second linkage's container is a third Thing, which reaches the archive through
    // second->container().
    auto second = std::make_shared<QBTDataSourceLinkage>(field, thing(QStringLiteral("Other block")));

    auto marker = markerSample();

    // Indices: style 0, linkages 1 and 2, field 3, block 4, the other container 5, marker 6.
    auto back = roundTripAll({style, first, second, field, block, second->container(), marker});
    auto styleBack = back->at<QBTTextStyleDescriptor>(0);
    auto firstBack = back->at<QBTDataSourceLinkage>(1);
    auto secondBack = back->at<QBTDataSourceLinkage>(2);
    auto markerBack = back->at<QBTSequenceTimelineEvent>(6);
    ASSERT_TRUE(styleBack && firstBack && secondBack && markerBack);

    EXPECT_FALSE(styleBack->useSystemFont());
    EXPECT_EQ(styleBack->customFontFamily(), QStringLiteral("Open Sans"));
    EXPECT_EQ(styleBack->customFontPostscriptName(), QStringLiteral("OpenSans-Semibold"));
    EXPECT_EQ(styleBack->fontTraits(), 2u);
    EXPECT_EQ(styleBack->fontWeight(), 600);
    EXPECT_EQ(styleBack->baseFontSizeInPoints(), 17);
    EXPECT_EQ(styleBack->overrideFontSizeInGridUnits(), 2.5);
    EXPECT_EQ(styleBack->lineSpacingInPoints(), 1.5);
    EXPECT_EQ(styleBack->kerningInPoints(), -0.25);
    EXPECT_EQ(styleBack->textShadowType(), 4096u);
    ASSERT_TRUE(styleBack->textShadow());
    EXPECT_EQ(styleBack->textShadow()->color(), ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 0.8));
    EXPECT_EQ(styleBack->textShadow()->distanceInPoints(), QPointF(-1, 2.25));
    EXPECT_EQ(styleBack->textShadow()->sizeInPoints(), 4.5);

    EXPECT_EQ(firstBack->dataSource(), back->at<Thing>(3));
    EXPECT_EQ(firstBack->container(), back->at<Thing>(4));
    EXPECT_EQ(firstBack->dataSource(), secondBack->dataSource()) << "one element read back once";
    // A linkage's name is that of its data source.
    EXPECT_EQ(firstBack->name(), QStringLiteral("Email field"));

    EXPECT_EQ(markerBack->timelineEventType(), 256u);
    EXPECT_EQ(markerBack->frameIndex(), 7);
    EXPECT_EQ(markerBack->objectValue().toString(), QStringLiteral("Chapter 2"));
    EXPECT_EQ(markerBack->sortLevel(), 3);
    EXPECT_EQ(markerBack->attributesDictionary(), (QVariantMap{{QStringLiteral("colour"), QStringLiteral("red")}}));
    // With a string object value, the display label is that string.
    EXPECT_EQ(markerBack->displayLabel(), QStringLiteral("Chapter 2"));
}

// --- what is written, and older or damaged archives

TEST_F(ElementArchive, WeakReferencesNeedTheObjectElsewhereInTheArchive)
{
    // Each object here refers to another that is not archived with it, and each such reference
    // reads back empty.
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(10, 18);
    auto grid = std::make_shared<QBTFragmentGridDescriptor>();
    guide->setAssociatedObject(grid);
    // The grid was not archived, so the association is dropped.
    EXPECT_FALSE(roundTrip<QBTScreenGuide>(guide)->associatedObject());

    auto rule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeLeft);
    rule->setConstrainer(QBTLayoutConstrainerCustom);
    rule->setCustomConstrainer(guide);
    EXPECT_FALSE(roundTrip<QBTLayoutRule>(rule)->customConstrainer());

    auto element = thing(QStringLiteral("Map"));
    auto action = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("clearText"), element);
    auto actionBack = roundTrip<QBTCustomInteractEventAction>(action);
    ASSERT_TRUE(actionBack);
    EXPECT_FALSE(actionBack->owner());
    EXPECT_FALSE(actionBack->isEqual(*action)) << "no longer equals the published action";
    EXPECT_TRUE(actionBack->displayDescription().isNull());
    EXPECT_TRUE(actionBack->argumentLabel().isNull());
    // The argument values read back as unset, like the description and label above.
    EXPECT_FALSE(actionBack->argumentValues());

    auto descriptor = std::make_shared<QBTInteractEventDescriptor>();
    descriptor->setTargetDataSlot(thing(QStringLiteral("query")));
    EXPECT_FALSE(roundTrip<QBTInteractEventDescriptor>(descriptor)->targetDataSlot());
}

// A rule writes its guide only under the custom constrainer; on reading, a guide key that does not
// fit is ignored or dropped.
TEST_F(ElementArchive, RulesWriteTheGuideOnlyForACustomConstrainer)
{
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(0, 18);
    auto custom = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
    custom->setConstrainer(QBTLayoutConstrainerCustom);
    // Custom constrainer but no guide: no key is written.
    EXPECT_FALSE(archive(custom).contains("QBT::customConstrainer"));

    auto screen = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
    // A guide on a rule with the default constrainer is not written, so even archived next to the
    // guide the rule reads back without one.
    screen->setCustomConstrainer(guide);
    auto back = roundTripAll({screen, guide});
    EXPECT_FALSE(back->at<QBTLayoutRule>(0)->customConstrainer());

    // a guide key read under another constrainer is ignored; one of the wrong kind is dropped
    auto ignored = read<QBTLayoutRule>(QStringLiteral("QBTLayoutRule"), [&](ZWCoder& c) {
        // Constrainer 0 in the archive: the guide key that follows is not used.
        c.encodeInteger(0, QStringLiteral("QBT::constrainer"));
        c.encodeObject(guide, QStringLiteral("QBT::customConstrainer"));
    });
    ASSERT_TRUE(ignored);
    EXPECT_FALSE(ignored->customConstrainer());
    ZWLogCapture log;
    auto wrong = read<QBTLayoutRule>(QStringLiteral("QBTLayoutRule"), [&](ZWCoder& c) {
        // Both objects are triggers, the wrong kind for either key: the guide is dropped and the
        // override key gets a fresh override object.
        c.encodeInteger(4096, QStringLiteral("QBT::constrainer"));
        c.encodeObject(QBTTrigger::triggerWithType(0), QStringLiteral("QBT::customConstrainer"));
        c.encodeObject(QBTTrigger::triggerWithType(0), QStringLiteral("QBT::ptOffsetOverride"));
    });
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->customConstrainer());
    ASSERT_TRUE(wrong->pointOffsetFromConstrainerOverride());
    EXPECT_EQ(wrong->pointOffsetFromConstrainerOverride()->propertyName(), QStringLiteral("pointOffsetFromConstrainer"));
    // One log line names the dropped guide key.
    EXPECT_EQ(log.count(QStringLiteral("QBT::customConstrainer")), 1);
}

// Reads archives that lack newer keys and checks what each class fills in.
TEST_F(ElementArchive, MissingKeysOfOlderArchives)
{
    auto override = read<QBTScreenFormatPropertyOverride>(QStringLiteral("QBTScreenFormatPropertyOverride"), [](ZWCoder& c) {
        // Format 6 holds a number and format 5 holds text; only format 6 survives.
        ZWIntKeyedMap table;
        table.insert(6, 12.0);
        table.insert(5, QStringLiteral("not a number"));
        c.encodeValue(QVariant::fromValue(table), QStringLiteral("QBT::overridesByScreenFormat"));
    });
    ASSERT_TRUE(override);
    // Without a property name key, the name stays null.
    EXPECT_TRUE(override->propertyName().isNull());
    EXPECT_EQ(override->overriddenScreenFormats(), QList<QBTMobileScreenFormat>{6}) << "the text entry is dropped";

    auto guide = read<QBTScreenGuide>(QStringLiteral("QBTScreenGuide"), [](ZWCoder& c) {
        c.encodeBool(true, QStringLiteral("QBT::isXAxis"));
        // The key posOverridesByScreenFormat becomes an override named position; the integer 50 at
        // format 17 reads like the double 100 at format 18.
        ZWIntKeyedMap legacy;
        legacy.insert(18, 100.0);
        legacy.insert(17, 50);
        c.encodeValue(QVariant::fromValue(legacy), QStringLiteral("QBT::posOverridesByScreenFormat"));
    });
    ASSERT_TRUE(guide);
    ASSERT_TRUE(guide->positionOverride());
    EXPECT_EQ(guide->positionOverride()->propertyName(), QStringLiteral("position"));
    double p = 0;
    EXPECT_TRUE(guide->getOverridePosition(&p, 18));
    EXPECT_EQ(p, 100);
    EXPECT_TRUE(guide->getOverridePosition(&p, 17));
    EXPECT_EQ(p, 50);
    EXPECT_TRUE(guide->name().isNull());

    // With no keys at all, a guide still gets an empty position override.
    auto bare = read<QBTScreenGuide>(QStringLiteral("QBTScreenGuide"), [](ZWCoder&) {});
    ASSERT_TRUE(bare && bare->positionOverride());
    EXPECT_TRUE(bare->overriddenScreenFormats().isEmpty());

    auto grid = read<QBTFragmentGridDescriptor>(QStringLiteral("QBTFragmentGridDescriptor"), [](ZWCoder& c) {
        // Only gutterWidth is written: the other grid fields read as 0, not the values a new grid
        // starts with.
        c.encodeDouble(10, QStringLiteral("gutterWidth"));
    });
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->numberOfColumns(), 0) << "not the default of new grids";
    EXPECT_EQ(grid->marginWidthInPixels(), 0);
    // Column width for format 12 is 0 with zero columns and no margin.
    EXPECT_EQ(grid->columnWidthForScreenFormat(12), 0);

    auto rule = read<QBTLayoutRule>(QStringLiteral("QBTLayoutRule"), [](ZWCoder& c) {
        // The plain ptOffset key of 4 becomes the base point offset, and an override named
        // pointOffsetFromConstrainer is created.
        c.encodeDouble(4, QStringLiteral("QBT::ptOffset"));
    });
    ASSERT_TRUE(rule && rule->pointOffsetFromConstrainerOverride());
    EXPECT_EQ(rule->pointOffsetFromConstrainerOverride()->propertyName(), QStringLiteral("pointOffsetFromConstrainer"));
    EXPECT_EQ(rule->pointOffsetFromConstrainer(), 4);

    auto trigger = read<QBTTrigger>(QStringLiteral("QBTTrigger"), [](ZWCoder& c) {
        c.encodeInteger(4096, QStringLiteral("QBT::triggerType"));
    });
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->triggerType(), 4096u);
    // A missing scene tag reads as 0.
    EXPECT_EQ(trigger->triggererSceneTag(), 0);

    auto sequence = read<QBTInteractEventSequence>(QStringLiteral("QBTInteractEventSequence"), [](ZWCoder&) {});
    ASSERT_TRUE(sequence);
    // A sequence with no keys reads as an empty event list.
    EXPECT_TRUE(sequence->interactEvents().isEmpty());
}

TEST_F(ElementArchive, DescriptorWithOnlyItsActionKind)
{
    // Only the action kind is written; the other fields read back at the values checked below.
    auto d = read<QBTInteractEventDescriptor>(QStringLiteral("QBTInteractEventDescriptor"), [](ZWCoder& c) {
        c.encodeInteger(QBTInteractEventActionGoBack, QStringLiteral("QBT::interactEvAction"));
    });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sendDataTarget(), QBTSendDataTargetWebService);
    EXPECT_EQ(d->dataSlotSourceFromElement(), QBTDataSlotValueSourceFixedText);
    EXPECT_EQ(d->changeLayoutMode(), QBTChangeLayoutModeToggle);
    EXPECT_TRUE(d->animationId().isNull()) << "no default animation id for archived steps";
    EXPECT_TRUE(d->dataCollectionSourceLinkages().isEmpty());
    // The empty linkage table read back can still be replaced.
    d->setDataCollectionSourceLinkages({{QStringLiteral("k"), 1}}); // the table can be changed
    EXPECT_EQ(d->dataCollectionSourceLinkages().size(), 1);
}

// Covers three migrations: stored send-data targets, the old scene-tag key and a damaged source
// list.
TEST_F(ElementArchive, DescriptorMigrations)
{
    // stored send-data targets: 0 meant the web service
    const struct {
        qint64 stored;
        quint64 expected;
    } targets[] = {{2, 2}, {1, 1}, {0, 256}, {256, 256}};
    for (const auto& t : targets) {
        auto d = read<QBTInteractEventDescriptor>(QStringLiteral("QBTInteractEventDescriptor"), [&](ZWCoder& c) {
            c.encodeInteger(t.stored, QStringLiteral("QBT::sendDataTarget"));
        });
        ASSERT_TRUE(d);
        // The stored value is printed when a row fails.
        EXPECT_EQ(d->sendDataTarget(), t.expected) << t.stored;
    }

    // the scroll-trigger tag of steps written before triggers existed
    ZWLogCapture log;
    auto legacy = read<QBTInteractEventDescriptor>(QStringLiteral("QBTInteractEventDescriptor"), [](ZWCoder& c) {
        c.encodeInteger(7, QStringLiteral("QBT::associatedSceneTag"));
    });
    ASSERT_TRUE(legacy);
    // The old tag is still read into associatedSceneTag, and one deprecation line is logged.
    EXPECT_EQ(legacy->associatedSceneTag(), 7);
    EXPECT_EQ(log.count(QStringLiteral("-[QBTInteractEventDescriptor initWithCoder:]: has deprecated 'associatedSceneTag' "
                                       "property: <QBTInteractEventDescriptor: 0x")),
              1);
    // The key is not written back: archiving the read descriptor leaves it out.
    EXPECT_FALSE(archive(legacy).contains("QBT::associatedSceneTag"));

    // a data-collection list that is not a list: logged, dropped, and the later keys still read
    log.clear();
    auto broken = read<QBTInteractEventDescriptor>(QStringLiteral("QBTInteractEventDescriptor"), [](ZWCoder& c) {
        // A string where a list is expected.
        c.encodeString(QStringLiteral("oops"), QStringLiteral("QBT::dataCollectionSources"));
        c.encodeInteger(QBTChangeLayoutModeHide, QStringLiteral("QBT::changeLayoutMode"));
        c.encodeString(QStringLiteral("url"), QStringLiteral("QBT::dataSourceColumnName"));
    });
    ASSERT_TRUE(broken);
    // The list is dropped with one log line, and decoding carries on with the keys after it.
    EXPECT_TRUE(broken->dataCollectionSources().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("** -[QBTInteractEventDescriptor initWithCoder:]: unable to load "
                                       "dataCollectionSources array (exception: ")),
              1);
    EXPECT_EQ(broken->changeLayoutMode(), QBTChangeLayoutModeHide);
    EXPECT_EQ(broken->dataSourceColumnName(), QStringLiteral("url"));
}

// One trigger shared by two steps reads back as two triggers with the same values.
TEST_F(ElementArchive, SharedTriggersAreSplitOnReading)
{
    auto trigger = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
    trigger->setTriggererSceneTag(9100);
    auto a = std::make_shared<QBTInteractEventDescriptor>();
    auto b = std::make_shared<QBTInteractEventDescriptor>();
    a->setAssociatedTrigger(trigger);
    b->setAssociatedTrigger(trigger);
    auto seq = roundTrip<QBTInteractEventSequence>(
        std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{a, b}));
    ASSERT_TRUE(seq);
    ASSERT_EQ(seq->interactEvents().size(), 2);
    const auto ta = seq->interactEvents()[0]->associatedTrigger();
    const auto tb = seq->interactEvents()[1]->associatedTrigger();
    ASSERT_TRUE(ta && tb);
    // The triggers are distinct objects; the type and tag checks below read one from each.
    EXPECT_NE(ta, tb);
    EXPECT_EQ(ta->triggerType(), 4096u);
    EXPECT_EQ(tb->triggererSceneTag(), 9100);

    // a trigger of the wrong kind is dropped
    ZWLogCapture log;
    auto wrong = read<QBTInteractEventDescriptor>(QStringLiteral("QBTInteractEventDescriptor"), [](ZWCoder& c) {
        // A shadow under the trigger key: it is dropped, and one log line names the key.
        c.encodeObject(std::make_shared<QBTShadow>(), QStringLiteral("QBT::associatedTrigger"));
    });
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->associatedTrigger());
    EXPECT_EQ(log.count(QStringLiteral("QBT::associatedTrigger")), 1);
}

// A target slot stored as a name string rather than an object.
TEST_F(ElementArchive, LegacyTargetSlotNames)
{
    auto d = read<QBTInteractEventDescriptor>(QStringLiteral("QBTInteractEventDescriptor"), [](ZWCoder& c) {
        c.encodeString(QStringLiteral("userName"), QStringLiteral("QBT::targetDataSlot"));
    });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->targetDataSlotName(), QStringLiteral("userName"));
    // Comparison goes by the Thing's name: userName matches and email does not.
    EXPECT_TRUE(d->isTargetDataSlotEqualTo(thing(QStringLiteral("userName"))));
    EXPECT_FALSE(d->isTargetDataSlotEqualTo(thing(QStringLiteral("email"))));
    EXPECT_TRUE(d->isTargetDataSlotEqualTo(nullptr)) << "no slot object on either side";

    // A copy keeps the name, and archiving the copy writes it again.
    auto copy = std::static_pointer_cast<QBTInteractEventDescriptor>(d->copyObject());
    EXPECT_EQ(copy->targetDataSlotName(), QStringLiteral("userName"));
    EXPECT_TRUE(archive(copy).contains("userName"));

    // Clearing the slot clears the name as well, leaving both sides empty.
    d->setTargetDataSlot(nullptr);
    EXPECT_TRUE(d->targetDataSlotName().isNull());
    EXPECT_TRUE(d->isTargetDataSlotEqualTo(nullptr));
}

// New objects round-trip with their defaults, but archives missing keys read zeros or nothing
// rather than those defaults.
TEST_F(ElementArchive, ShadowsAndTextStylesReadWhatWasWritten)
{
    auto shadow = roundTrip<QBTShadow>(std::make_shared<QBTShadow>());
    ASSERT_TRUE(shadow);
    // Values of a new shadow: offset (0, 0.3), size 0, black at half alpha.
    EXPECT_EQ(shadow->distanceInPoints(), QPointF(0, 0.3));
    EXPECT_EQ(shadow->sizeInPoints(), 0);
    EXPECT_EQ(shadow->color(), ZWColor::colorWithWhite(0, 0.5));

    auto sizeOnly = read<QBTShadow>(QStringLiteral("QBTShadow"), [](ZWCoder& c) {
        c.encodeDouble(3, QStringLiteral("QBT::sizeInPoints"));
    });
    ASSERT_TRUE(sizeOnly);
    EXPECT_EQ(sizeOnly->sizeInPoints(), 3);
    // Only the size written: the offset reads as (0, 0), not a new shadow's offset, while the
    // colour keeps its default.
    EXPECT_EQ(sizeOnly->distanceInPoints(), QPointF(0, 0));
    EXPECT_EQ(sizeOnly->color(), ZWColor::colorWithWhite(0, 0.5));

    auto plain = std::make_shared<QBTTextStyleDescriptor>();
    // The grid-unit override is written only once it is set.
    EXPECT_FALSE(archive(plain).contains("QBT::overrideFontSizeInGridUnits"));
    plain->setOverrideFontSizeInGridUnits(2.5);
    EXPECT_TRUE(archive(plain).contains("QBT::overrideFontSizeInGridUnits"));

    auto bare = read<QBTTextStyleDescriptor>(QStringLiteral("QBTTextStyleDescriptor"), [](ZWCoder& c) {
        // Only the fontSizePt key: it becomes the base font size of 12.
        c.encodeDouble(12, QStringLiteral("QBT::fontSizePt"));
    });
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->textShadow()) << "although a new style has one";
    // Missing keys give system font off and weight 0.
    EXPECT_FALSE(bare->useSystemFont());
    EXPECT_EQ(bare->fontWeight(), 0);
    EXPECT_EQ(bare->baseFontSizeInPoints(), 12);
}

// --- the exact bytes written

TEST_F(ElementArchive, ArchivesMatchTheirGoldenFiles)
{
    // Compares the archive bytes of new and populated samples against stored reference files, one
    // per name.
    const LayoutSample layout;
    const InteractionSample interactions;
    auto shadowless = std::make_shared<QBTTextStyleDescriptor>();
    shadowless->setTextShadow(nullptr);
    auto screenRule = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft);
    screenRule->setCustomConstrainer(layout.guide); // not written: the constrainer is the screen
    // A marker whose object value is the trigger rather than a string.
    auto objectMarker = std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventLabelledMarker,
                                                                   ZWVariant(interactions.trigger), 2);

    // Wraps several roots as one archive, so a single reference file covers objects that refer to
    // each other.
    auto holder = [](const QList<ZWObjectPtr>& objects) { return std::make_shared<PlinthArchiveHolder>(objects); };
    const std::pair<const char*, ZWObjectPtr> samples[] = {
        {"shadow-new", std::make_shared<QBTShadow>()},
        {"shadow", shadowSample()},
        {"trigger", interactions.trigger},
        {"text-style-new", std::make_shared<QBTTextStyleDescriptor>()},
        {"text-style", styleSample()},
        {"text-style-shadowless", shadowless},
        {"grid-new", std::make_shared<QBTFragmentGridDescriptor>()},
        {"grid", layout.grid},
        {"override-new", std::make_shared<QBTScreenFormatPropertyOverride>()},
        {"override", layout.sizes},
        {"guide-new", std::make_shared<QBTScreenGuide>()},
        {"guide", holder({layout.guide, layout.grid})},
        {"rule-new", std::make_shared<QBTLayoutRule>()},
        {"rules", holder({layout.rule, screenRule, layout.guide, layout.grid})},
        {"action-new", std::make_shared<QBTCustomInteractEventAction>()},
        {"descriptor-new", std::make_shared<QBTInteractEventDescriptor>()},
        {"sequence-new", std::make_shared<QBTInteractEventSequence>()},
        {"interactions", holder(interactions.archived())},
        {"linkage-new", std::make_shared<QBTDataSourceLinkage>()},
        {"timeline-event-new", std::make_shared<QBTSequenceTimelineEvent>()},
        {"timeline-events", holder({markerSample(), objectMarker})},
    };
    // The check returns an empty string on a match; otherwise the description it returns is
    // printed with the failure.
    for (const auto& [name, root] : samples) {
        const QString failure = PlinthCheckArchiveGolden(QStringLiteral("elements/%1").arg(QLatin1String(name)), root);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
}
