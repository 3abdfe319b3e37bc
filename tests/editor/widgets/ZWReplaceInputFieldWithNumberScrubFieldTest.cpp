/*
 * Checks that the replacement helper swaps a line edit in a layout for a number scrub field. The
 * new field takes the old one's layout slot, object name, tag, value and tint, and the old field
 * is hidden. A value committed in the new field still reaches the handler connected to the old
 * one, and a null field gives nullptr.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWViewWithTag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(ZWReplaceInputFieldWithNumberScrubFieldTest, TakesTheFieldsPlaceNameTagValueAndReceivers)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("Width")));
    auto* field = new QLineEdit(QStringLiteral("12.5"));
    field->setObjectName(QStringLiteral("widthField"));
    ZWSetViewTag(field, 7);
    layout->addWidget(field);
    EditorTestWindow window(box, QSize(200, 30));
    double received = -1;
    QObject::connect(field, &QLineEdit::editingFinished, field, [&] { received = field->text().toDouble(); });

    ZWNumberScrubField* scrub = ZWReplaceInputFieldWithNumberScrubField(field, 2);
    ASSERT_NE(scrub, nullptr);
    EXPECT_EQ(scrub->interfaceTint(), 2);
    EXPECT_EQ(scrub->doubleValue(), 12.5);
    // The label stays at index 0, so the scrub field at index 1 sits in the field's exact slot.
    EXPECT_EQ(layout->indexOf(scrub), 1);
    EXPECT_EQ(layout->indexOf(field), -1);
    // findChild by the old name returns the scrub field, which is itself a QLineEdit.
    EXPECT_EQ(box->findChild<QLineEdit*>(QStringLiteral("widthField")), scrub);
    EXPECT_EQ(ZWViewWithTag(box, 7), scrub);
    EXPECT_TRUE(scrub->isVisible());
    EXPECT_FALSE(field->isVisible());

    // Typing a value and Return reaches what answered the old field.
    EditorUser::typeText(scrub, QStringLiteral("40"));
    EXPECT_EQ(scrub->doubleValue(), 40);
    // Only the lambda bound to the old field's editingFinished sets received, so 40 here shows
    // that connection carries over.
    EXPECT_EQ(received, 40);
    EXPECT_EQ(ZWReplaceInputFieldWithNumberScrubField(nullptr, 2), nullptr);
}
