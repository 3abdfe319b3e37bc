/*
 * Checks a menu model's lookups and its items' runs and actions. The first test fills a menu with
 * a plain item, a separator and items carrying tags and represented objects, then looks items up
 * by object, tag and title. The second builds a title from runs and triggers an item while enabled
 * and while disabled.
 */
#include "ZWMenuModel.h"
#include "ZWObject.h"

#include <gtest/gtest.h>

TEST(ZWMenuModelTest, ItemsAreFoundByObjectTagOrTitleSkippingSeparators)
{
    auto first = std::make_shared<ZWObject>();
    auto second = std::make_shared<ZWObject>();
    ZWMenuModel menu(QStringLiteral("<goToTargets>"));
    menu.addItem(QStringLiteral("- No target"), 0);
    menu.addSeparator();
    menu.addItem(QStringLiteral("One"), 2500).setRepresentedObject(ZWVariant(first));
    menu.addItem(QStringLiteral("Two"), 2501).setRepresentedObject(ZWVariant(second));
    // Index 4 stands for the same object as index 2, so object lookup must return the earlier one.
    menu.addItem(QStringLiteral("One again"), 2502).setRepresentedObject(ZWVariant(first));
    menu.addItem(QStringLiteral("Plain"), 7).setRepresentedObject(QStringLiteral("value"));

    EXPECT_EQ(menu.title(), QStringLiteral("<goToTargets>"));
    ASSERT_EQ(menu.count(), 6);
    EXPECT_TRUE(menu.itemAt(1).isSeparator());
    EXPECT_FALSE(menu.itemAt(1).isEnabled());

    const struct {
        QVariant object;
        int index;
    } byObject[] = {
        {ZWVariant(first), 2},   // the first item standing for the object
        {ZWVariant(second), 3},
        {ZWVariant(std::make_shared<ZWObject>()), -1}, // another object, however alike
        {QStringLiteral("value"), 5},
        {QVariant(), -1},        // none names no item, not the separator or the item without an object
    };
    // Lookup returns the index of the first matching item or -1; a fresh ZWObject matches nothing
    // because it is a different object.
    for (const auto& c : byObject)
        EXPECT_EQ(menu.indexOfRepresentedObject(c.object), c.index);
    EXPECT_EQ(menu.indexOfTag(2501), 3);
    EXPECT_EQ(menu.indexOfTag(0), 0); // the separator's tag 0 is not an item's
    EXPECT_EQ(menu.indexOfTag(99), -1);
    EXPECT_EQ(menu.indexOfTitle(QStringLiteral("Plain")), 5);
    EXPECT_EQ(menu.indexOfTitle(QString()), -1);
}

TEST(ZWMenuModelTest, RunsMakeTheTitleAndOnlyEnabledItemsAct)
{
    ZWMenuItem item;
    item.setRuns({{QStringLiteral("Switch"), 0, true, QColor()},
                  {QStringLiteral(" (2 states)"), 10, false, QColor(128, 128, 128, 255)}});
    // The title is the runs' texts joined in order: Switch followed by (2 states).
    EXPECT_EQ(item.title(), QStringLiteral("Switch (2 states)"));
    EXPECT_EQ(item.runs().size(), 2);

    int chosen = 0;
    item.setTag(2502);
    item.setAction([&chosen](const ZWMenuItem& it) { chosen = it.tag(); });
    item.trigger();
    EXPECT_EQ(chosen, 2502);
    chosen = 0;
    // A disabled item ignores trigger(), so chosen keeps the 0 it was reset to.
    item.setEnabled(false);
    item.trigger();
    EXPECT_EQ(chosen, 0);
}
