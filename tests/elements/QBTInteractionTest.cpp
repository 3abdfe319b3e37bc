/*
 * Checks the interaction model's ownership and copy rules. Project objects are played by
 * NamedThing, which exposes one "name" property and copies itself by value. Custom actions and
 * descriptors hold such objects weakly, so releasing the last outside pointer empties the
 * reference. Copying a descriptor shares those project objects, deep-copies the values it owns
 * (trigger, scripted animation) and clears per-step identity. Sequences accept inserts and
 * removals only at valid indices and ignore the rest.
 */
#include "QBTCustomInteractEventAction.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTTrigger.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for project objects that interactions refer to (screens, elements, data slot nodes).
class NamedThing : public ZWObject {
    ZW_OBJECT(NamedThing, ZWObject)
public:
    // Registers "name" with its getter and setter so the class info can read and write it by key
    // like any archived property.
    static void defineProperties(ZWClassInfo& info) { info.addProperty("name", &NamedThing::name, &NamedThing::setName); }
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    // Returns a new instance holding the same name; the descriptor copy test relies on this to
    // show that a scripted animation is duplicated rather than shared.
    ZWObjectPtr copyObject() const override { return std::make_shared<NamedThing>(*this); }

private:
    QString m_name;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(NamedThing, ZWObject)

std::shared_ptr<NamedThing> named(const QString& name)
{
    auto t = std::make_shared<NamedThing>();
    t->setName(name);
    return t;
}

} // namespace

// Equality needs the same owner pointer and the same identifier. Owners with equal names still
// differ, and comparing against an object that is not an action is false.
TEST(QBTCustomInteractEventAction, EqualWhenOwnerAndIdentifierMatch)
{
    auto screen = named(QStringLiteral("Home"));
    auto other = named(QStringLiteral("Home"));
    QBTCustomInteractEventAction a(QStringLiteral("refreshDataSheet"), screen);
    QBTCustomInteractEventAction b(QStringLiteral("refreshDataSheet"), screen);
    QBTCustomInteractEventAction c(QStringLiteral("refreshDataSheet"), other);
    QBTCustomInteractEventAction d(QStringLiteral("showAlertDialog"), screen);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(c)) << "an equal but different owner";
    EXPECT_FALSE(a.isEqual(d));
    EXPECT_FALSE(a.isEqual(*screen));
    EXPECT_EQ(a.owner(), screen);

    // the owner is not retained: actions live in interactions that the owner may hold
    std::weak_ptr<NamedThing> watch = screen;
    screen.reset();
    EXPECT_TRUE(watch.expired());
    // With the only strong pointer gone, owner() answers null instead of keeping the screen alive.
    EXPECT_FALSE(a.owner());
}

TEST(QBTTrigger, CopyIsANewTriggerWithTheSameValues)
{
    // The scroll trigger's type reads back as 4096, and its triggerer scene tag starts at 0 until
    // set.
    auto trigger = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
    EXPECT_EQ(trigger->triggererSceneTag(), 0);
    trigger->setTriggererSceneTag(8300);
    auto copy = std::static_pointer_cast<QBTTrigger>(trigger->copyObject());
    EXPECT_NE(copy, trigger);
    EXPECT_EQ(copy->triggerType(), 4096u);
    EXPECT_EQ(copy->triggererSceneTag(), 8300);
    // Matching values are not enough: the copy is a distinct trigger and isEqual reports false
    // against the source.
    EXPECT_FALSE(copy->isEqual(*trigger));
}

// Valid insert positions run from 0 to count inclusive, and valid removals from 0 to count - 1.
// Anything outside those ranges, or a null descriptor, leaves the list unchanged.
TEST(QBTInteractEventSequence, InsertAndRemoveOnlyWithinBounds)
{
    auto first = std::make_shared<QBTInteractEventDescriptor>();
    auto second = std::make_shared<QBTInteractEventDescriptor>();
    QBTInteractEventSequence seq({first});
    seq.insertInteractEvent(second, 1); // at count: appends
    ASSERT_EQ(seq.interactEvents().size(), 2);
    EXPECT_EQ(seq.interactEvents()[1], second);

    const auto extra = std::make_shared<QBTInteractEventDescriptor>();
    // With count 2, index 3 is past the end, -1 is negative and nullptr is not a step, so none of
    // these three inserts changes the list.
    seq.insertInteractEvent(extra, 3);
    seq.insertInteractEvent(extra, -1);
    seq.insertInteractEvent(nullptr, 0);
    // Index 2 equals the count and -1 is negative, so neither removal happens and the list is
    // still {first, second}.
    seq.removeInteractEventAtIndex(2);
    seq.removeInteractEventAtIndex(-1);
    EXPECT_EQ(seq.interactEvents(), (QList<QBTInteractEventDescriptorPtr>{first, second}));

    // Trace: inserting at 0 gives {extra, first, second}; removing index 1 drops first, leaving
    // {extra, second}.
    seq.insertInteractEvent(extra, 0);
    seq.removeInteractEventAtIndex(1);
    EXPECT_EQ(seq.interactEvents(), (QList<QBTInteractEventDescriptorPtr>{extra, second}));
}

// The copy holds a new descriptor per step, carrying the same field values as the source step.
TEST(QBTInteractEventSequence, CopyHoldsCopiesOfEveryStep)
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionOpenURL);
    step->setExternalTargetId(QStringLiteral("https://example.org"));
    QBTInteractEventSequence seq({step});
    auto copy = std::static_pointer_cast<QBTInteractEventSequence>(seq.copyObject());
    ASSERT_EQ(copy->interactEvents().size(), 1);
    EXPECT_NE(copy->interactEvents()[0], step);
    EXPECT_EQ(copy->interactEvents()[0]->externalTargetId(), QStringLiteral("https://example.org"));
}

// A fresh descriptor has the "_default" animation, a data-sheet send target and toggle layout
// mode. Action, slot source and collection linkages are zero or empty, and it has no target, no
// trigger and a null instance id.
TEST(QBTInteractEventDescriptor, NewDescriptorDefaults)
{
    QBTInteractEventDescriptor d;
    EXPECT_EQ(d.animationId(), QStringLiteral("_default"));
    EXPECT_EQ(d.sendDataTarget(), QBTSendDataTargetDataSheet);
    EXPECT_EQ(d.changeLayoutMode(), QBTChangeLayoutModeToggle);
    EXPECT_EQ(d.dataSlotSourceFromElement(), 0u);
    EXPECT_TRUE(d.dataCollectionSourceLinkages().isEmpty());
    EXPECT_EQ(d.eventAction(), 0u);
    EXPECT_FALSE(d.targetInProject());
    EXPECT_FALSE(d.associatedTrigger());
    EXPECT_TRUE(d.actionInstanceId().isNull());
}

TEST(QBTInteractEventDescriptor, TargetSlotByReferenceOrByLegacyName)
{
    auto slotA = named(QStringLiteral("userName"));
    auto slotB = named(QStringLiteral("userName"));
    auto slotC = named(QStringLiteral("email"));

    QBTInteractEventDescriptor none;
    // Asking about nullptr when no slot is set counts as a match.
    EXPECT_TRUE(none.isTargetDataSlotEqualTo(nullptr)) << "two absent slots are the same";
    EXPECT_FALSE(none.isTargetDataSlotEqualTo(slotA));

    QBTInteractEventDescriptor byRef;
    byRef.setTargetDataSlot(slotA);
    // The slot name is read from the referenced object's "name", so it tracks the slot rather than
    // a stored string.
    EXPECT_EQ(byRef.targetDataSlotName(), QStringLiteral("userName"));
    EXPECT_TRUE(byRef.isTargetDataSlotEqualTo(slotA));
    EXPECT_FALSE(byRef.isTargetDataSlotEqualTo(slotB)) << "newer steps compare slots by identity";
    EXPECT_FALSE(byRef.isTargetDataSlotEqualTo(nullptr));
}

// Copying shares the screen, field and slot by pointer while the argument, subtarget info and
// slot-value settings are carried over as values.
TEST(QBTInteractEventDescriptor, CopySharesProjectObjectsAndCopiesValues)
{
    auto screen = named(QStringLiteral("Detail"));
    auto field = named(QStringLiteral("Text field"));
    auto slot = named(QStringLiteral("query"));
    auto animation = named(QStringLiteral("bounce")); // a plug-in animation stands in here
    auto trigger = QBTTrigger::triggerWithType(QBTTriggerTypeScrollTrigger);
    trigger->setTriggererSceneTag(9000);

    QBTInteractEventDescriptor source;
    source.setEventAction(QBTInteractEventActionSendData);
    source.setTargetInProject(screen);
    source.setAssociatedTrigger(trigger);
    source.setSubtargetInfo({{kQBTInteractEventSubtarget_TabIndex, 2}});
    source.setDataCollectionSources({field});
    source.setDataClearingTargets({slot});
    source.setTargetDataSlot(slot);
    source.setPostActionTargetInProject_onSuccess(screen);
    source.setArgumentObject(QStringLiteral("Saved!"));
    source.setAnimationProperties({{kQBTAnimateActionPropertyKey_Duration, 0.3},
                                   {kQBTAnimateActionPropertyKey_ScriptedAnimation, ZWVariant(animation)}});
    source.setActionInstanceId(QUuid::createUuid());
    source.setAssociatedSceneTag(7);
    source.setDataSlotSourceFromElement(QBTDataSlotValueSourceSheetColumn);
    source.setDataSlotValue(QStringLiteral("title"));

    auto copy = std::static_pointer_cast<QBTInteractEventDescriptor>(source.copyObject());
    EXPECT_EQ(copy->eventAction(), QBTInteractEventActionSendData);
    EXPECT_EQ(copy->targetInProject(), screen);
    EXPECT_EQ(copy->postActionTargetInProject_onSuccess(), screen);
    EXPECT_EQ(copy->dataCollectionSources(), QList<ZWObjectPtr>{field});
    EXPECT_EQ(copy->dataClearingTargets(), QList<ZWObjectPtr>{slot});
    EXPECT_EQ(copy->targetDataSlot(), slot);
    EXPECT_EQ(copy->argumentObject().toString(), QStringLiteral("Saved!"));
    EXPECT_EQ(copy->subtargetInfo().value(kQBTInteractEventSubtarget_TabIndex).toInt(), 2);
    EXPECT_EQ(copy->dataSlotSourceFromElement(), QBTDataSlotValueSourceSheetColumn);
    EXPECT_EQ(copy->dataSlotValue(), QStringLiteral("title"));
    // The instance id and the scene tag are reset rather than copied, so the copy does not claim
    // the source step's identity or legacy tag.
    EXPECT_TRUE(copy->actionInstanceId().isNull()) << "a copy is a new step";
    EXPECT_EQ(copy->associatedSceneTag(), 0);

    ASSERT_TRUE(copy->associatedTrigger());
    EXPECT_NE(copy->associatedTrigger(), trigger);
    // Changing the copy's trigger type leaves the source trigger at 4096, which shows the two
    // triggers are not shared.
    copy->associatedTrigger()->setTriggerType(QBTTriggerTypeEnterScreen);
    EXPECT_EQ(trigger->triggerType(), 4096u);

    // The scripted animation inside animationProperties is duplicated through copyObject, so the
    // copy holds a different object with the same name. The plain duration value passes through
    // unchanged.
    const auto copiedAnimation = ZWObjectFromVariant<NamedThing>(
        copy->animationProperties().value(kQBTAnimateActionPropertyKey_ScriptedAnimation));
    ASSERT_TRUE(copiedAnimation);
    EXPECT_NE(copiedAnimation, animation);
    EXPECT_EQ(copiedAnimation->name(), QStringLiteral("bounce"));
    EXPECT_EQ(copy->animationProperties().value(kQBTAnimateActionPropertyKey_Duration).toDouble(), 0.3);
}

TEST(QBTInteractEventDescriptor, ProjectObjectsAreNotRetainedButPublishedActionsAre)
{
    auto descriptor = std::make_shared<QBTInteractEventDescriptor>();
    {
        auto screen = named(QStringLiteral("Other"));
        descriptor->setTargetInProject(screen);
        EXPECT_EQ(descriptor->targetInProject(), screen);
    }
    // Once the scoped screen is destroyed the descriptor's target answers null, because the
    // reference is weak.
    EXPECT_FALSE(descriptor->targetInProject()) << "a screen belongs to the project";

    auto element = named(QStringLiteral("Map"));
    descriptor->setEventAction(QBTInteractEventActionElementAction);
    // The custom action is created only inside this call, yet targetInProject still returns it
    // afterwards. When the target is a custom action, the descriptor itself keeps it alive.
    descriptor->setTargetInProject(std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("setPinAddress"), element));
    auto target = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(descriptor->targetInProject());
    ASSERT_TRUE(target) << "nothing but the step holds a published action";
    EXPECT_EQ(target->identifier(), QStringLiteral("setPinAddress"));
    EXPECT_TRUE(target->isEqual(QBTCustomInteractEventAction(QStringLiteral("setPinAddress"), element)));
}
