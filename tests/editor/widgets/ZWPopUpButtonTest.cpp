#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "ZWObject.h"
#include "ZWPopUpButton.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "A" (tag 1), a separator, the disabled "B" (tag 2), "C" (tag 3); choosing records the tag.
ZWMenuModel fourItems(int* chosen)
{
    ZWMenuModel model;
    auto record = [chosen](const ZWMenuItem& item) { *chosen = item.tag(); };
    model.addItem(QStringLiteral("A"), 1).setAction(record);
    model.addSeparator();
    ZWMenuItem& b = model.addItem(QStringLiteral("B"), 2);
    b.setEnabled(false);
    b.setAction(record);
    model.addItem(QStringLiteral("C"), 3).setAction(record);
    return model;
}

} // namespace

TEST(ZWPopUpButtonTest, SelectsByObjectTagOrTitleAndNothingWhenNoneMatches)
{
    auto object = std::make_shared<ZWObject>();
    ZWMenuModel model;
    model.addItem(QStringLiteral("None"), 0);
    model.addItem(QStringLiteral("Object"), 5).setRepresentedObject(ZWVariant(object));
    ZWPopUpButton button;
    button.setMenuModel(model);
    EXPECT_EQ(button.currentIndex(), -1);
    EXPECT_EQ(button.selectedItem(), nullptr);

    EXPECT_TRUE(button.selectItemWithRepresentedObject(ZWVariant(object)));
    EXPECT_EQ(button.currentIndex(), 1);
    EXPECT_EQ(button.selectedItem()->tag(), 5);
    EXPECT_FALSE(button.selectItemWithRepresentedObject(ZWVariant(std::make_shared<ZWObject>())));
    EXPECT_EQ(button.currentIndex(), -1);
    EXPECT_TRUE(button.selectItemWithTitle(QStringLiteral("None")));
    EXPECT_EQ(button.currentIndex(), 0);
    EXPECT_FALSE(button.selectItemWithTag(9));
    EXPECT_EQ(button.selectedItem(), nullptr);
}

TEST(ZWPopUpButtonTest, KeysSkipSeparatorsAndDisabledItemsAndRunTheChosenItem)
{
    int chosen = 0;
    auto* button = new ZWPopUpButton;
    button->setMenuModel(fourItems(&chosen));
    EditorTestWindow window(button, QSize(120, 24));
    button->selectItemWithTag(1);
    QSignalSpy sent(button, &ZWPopUpButton::action);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Down);
    EXPECT_EQ(button->currentIndex(), 3);
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(sent.count(), 1);

    // From the open list: a disabled item cannot be chosen, an enabled one can.
    EXPECT_FALSE(EditorUser::choosePopUpItem(button, QStringLiteral("B")));
    EXPECT_EQ(button->currentIndex(), 3);
    EXPECT_TRUE(EditorUser::choosePopUpItem(button, QStringLiteral("A")));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(sent.count(), 2);
}

TEST(ZWPopUpButtonTest, AContextMenuAnswersTheItemChosenOrNone)
{
    int chosen = 0;
    const ZWMenuModel model = fourItems(&chosen);
    EditorUser::answerContextMenu(QStringLiteral("C"));
    EXPECT_EQ(ZWPopUpButton::popUpContextMenu(model, QPoint(10, 10)), 3);
    EXPECT_EQ(chosen, 3);
    chosen = 0;
    EditorUser::answerContextMenu(QString());
    EXPECT_EQ(ZWPopUpButton::popUpContextMenu(model, QPoint(10, 10)), -1);
    EXPECT_EQ(chosen, 0);
}
