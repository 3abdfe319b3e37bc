#include "PlinthArchiveTestSupport.h"
#include "QBTElementTypes.h"
#include "QBTInteractEventDescriptor.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

class KeyTarget : public ZWObject {
    ZW_OBJECT(KeyTarget, ZWObject)
};
ZW_DEFINE_CLASS(KeyTarget, ZWObject)

} // namespace

// The action editors write every field by key: each one set by key reads back by key and through its
// accessor, and "none" reads back as none.
TEST(QBTInteractEventDescriptorKeys, EveryKeyTheEditorsWriteSetsAndReadsBack)
{
    const auto screen = std::make_shared<KeyTarget>();
    const auto slot = std::make_shared<KeyTarget>();
    const auto source = std::make_shared<KeyTarget>();
    using D = QBTInteractEventDescriptor;
    struct Case {
        const char* key;
        QVariant value;
        std::function<bool(const D&)> holds;
    };
    const QList<Case> cases = {
        {"eventAction", quint64(3), [](const D& d) { return d.eventAction() == 3; }},
        {"animationId", QStringLiteral("fadeIn"), [](const D& d) { return d.animationId() == QStringLiteral("fadeIn"); }},
        {"screenStackOperation", quint64(1), [](const D& d) { return d.screenStackOperation() == 1; }},
        {"sendDataTarget", quint64(256), [](const D& d) { return d.sendDataTarget() == 256; }},
        {"targetInProject", ZWVariant(ZWObjectPtr(screen)), [&](const D& d) { return d.targetInProject() == screen; }},
        {"dataCollectionSources", QVariantList{ZWVariant(ZWObjectPtr(source))},
         [&](const D& d) { return d.dataCollectionSources() == QList<ZWObjectPtr>{source}; }},
        {"clearDynamicDataOnCollection", true, [](const D& d) { return d.clearDynamicDataOnCollection(); }},
        {"dataClearingTargets", QVariantList{ZWVariant(ZWObjectPtr(slot))},
         [&](const D& d) { return d.dataClearingTargets() == QList<ZWObjectPtr>{slot}; }},
        {"postActionTargetInProject_onSuccess", ZWVariant(ZWObjectPtr(screen)),
         [&](const D& d) { return d.postActionTargetInProject_onSuccess() == screen; }},
        {"postActionTargetInProject_onFailure", ZWVariant(ZWObjectPtr(screen)),
         [&](const D& d) { return d.postActionTargetInProject_onFailure() == screen; }},
        {"targetDataSlot", ZWVariant(ZWObjectPtr(slot)), [&](const D& d) { return d.targetDataSlot() == slot; }},
        {"dataSlotValue", QStringLiteral("fixed"), [](const D& d) { return d.dataSlotValue() == QStringLiteral("fixed"); }},
        {"externalTargetId", QStringLiteral("https://example.org/"),
         [](const D& d) { return d.externalTargetId() == QStringLiteral("https://example.org/"); }},
        {"dataSourceColumnName", QStringLiteral("link"),
         [](const D& d) { return d.dataSourceColumnName() == QStringLiteral("link"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        D d;
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(d.setValueForKey(c.value, key));
        EXPECT_TRUE(c.holds(d));
        // what the key answers sets a fresh descriptor to the same value
        D copy;
        ASSERT_TRUE(copy.setValueForKey(d.valueForKey(key), key));
        EXPECT_TRUE(c.holds(copy));
    }

    // the clearing values of a change of send-data target
    D d;
    d.setTargetInProject(screen);
    d.setDataCollectionSources({source});
    d.setDataClearingTargets({slot});
    d.setTargetDataSlot(slot);
    d.setPostActionTargetInProject_onSuccess(screen);
    const QVariant none = ZWVariant(ZWObjectPtr());
    for (const char* key : {"targetInProject", "targetDataSlot", "postActionTargetInProject_onSuccess"})
        ASSERT_TRUE(d.setValueForKey(none, QString::fromLatin1(key))) << key;
    ASSERT_TRUE(d.setValueForKey(QVariantList(), QStringLiteral("dataCollectionSources")));
    ASSERT_TRUE(d.setValueForKey(QVariant(), QStringLiteral("dataClearingTargets")));
    EXPECT_FALSE(d.targetInProject());
    EXPECT_FALSE(d.targetDataSlot());
    EXPECT_FALSE(d.postActionTargetInProject_onSuccess());
    EXPECT_FALSE(d.hasDataCollectionSources());
    EXPECT_FALSE(d.hasDataClearingTargets());
}

// The scene tag of older archives reads by key; the key is not writable and the table does not archive it.
TEST(QBTInteractEventDescriptorKeys, LegacySceneTagReadsByKeyOnly)
{
    const auto d = std::make_shared<QBTInteractEventDescriptor>();
    d->setAssociatedSceneTag(7);
    EXPECT_EQ(d->valueForKey(QStringLiteral("associatedSceneTag")).toLongLong(), 7);
    EXPECT_FALSE(d->setValueForKey(qint64(9), QStringLiteral("associatedSceneTag")));
    EXPECT_EQ(d->associatedSceneTag(), 7);
    EXPECT_FALSE(PlinthArchive(d).contains("associatedSceneTag"));
}

// An empty clearing list still makes the step clear slots: by key (as undo sets it), through the
// archive (written, and read back as present) and in a copy; no list reads and writes as none.
TEST(QBTInteractEventDescriptorKeys, EmptyClearingListStaysPresent)
{
    // The archive round trip finds the class by name.
    QBTElementsRegisterTypes();
    using D = QBTInteractEventDescriptor;
    auto d = std::make_shared<D>();
    EXPECT_FALSE(d->hasDataClearingTargets());
    EXPECT_FALSE(d->valueForKey(QStringLiteral("dataClearingTargets")).isValid());

    ASSERT_TRUE(d->setValueForKey(QVariantList(), QStringLiteral("dataClearingTargets")));
    EXPECT_TRUE(d->hasDataClearingTargets());
    EXPECT_TRUE(d->dataClearingTargets().isEmpty());
    const QVariant present = d->valueForKey(QStringLiteral("dataClearingTargets"));
    EXPECT_TRUE(present.isValid());

    const auto back = PlinthRoundTrip<D>(d);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasDataClearingTargets());
    EXPECT_TRUE(back->dataClearingTargets().isEmpty());
    EXPECT_TRUE(std::static_pointer_cast<D>(d->copyObject())->hasDataClearingTargets());

    ASSERT_TRUE(d->setValueForKey(QVariant(), QStringLiteral("dataClearingTargets")));
    EXPECT_FALSE(d->hasDataClearingTargets());
    EXPECT_FALSE(PlinthRoundTrip<D>(d)->hasDataClearingTargets());
    ASSERT_TRUE(d->setValueForKey(present, QStringLiteral("dataClearingTargets")));
    EXPECT_TRUE(d->hasDataClearingTargets());
}
