/*
 * Exercises the number scrub field. Dragging steps its value by the increment, and a click opens
 * text editing that commits valid numbers and restores the old value otherwise. Tab hands focus to
 * the next field and tells the delegate, while fraction digits and the process-wide default tint
 * shape the text and new fields. ScrubFixture stacks two fields in a window, gives the first a
 * recording delegate and logs the value and run-loop mode seen by every action the first field
 * emits.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "ZWNumberScrubField.h"
#include "ZWNumberScrubFieldDelegate.h"
#include "ZWRunLoop.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct RecordingScrubDelegate : ZWNumberScrubFieldDelegate {
    QStringList calls;
    // Records only the order of the delegate calls, which the Tab test compares as start then end.
    void startTabbingBetweenScrubFields(ZWNumberScrubField*) override { calls.append(QStringLiteral("start")); }
    void endTabbingBetweenScrubFields(ZWNumberScrubField*) override { calls.append(QStringLiteral("end")); }
};

// Two scrub fields one above the other, with what each action saw: the value and the run-loop mode.
struct ScrubFixture {
    ScrubFixture() : box(new QWidget), first(new ZWNumberScrubField), second(new ZWNumberScrubField)
    {
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(first);
        layout->addWidget(second);
        window = std::make_unique<EditorTestWindow>(box, QSize(120, 60));
        first->setDelegate(&delegate);
        // Only the first field's actions are recorded; the second serves as a focus target.
        QObject::connect(first, &ZWNumberScrubField::action, first, [this](ZWNumberScrubField* field) {
            values.append(field->doubleValue());
            modes.append(ZWRunLoop::currentMode());
        });
        EditorSettle();
    }
    QWidget* box;
    ZWNumberScrubField* first;
    ZWNumberScrubField* second;
    std::unique_ptr<EditorTestWindow> window;
    RecordingScrubDelegate delegate;
    QList<double> values;
    QList<ZWRunLoopMode> modes;
};

} // namespace

TEST(ZWNumberScrubFieldTest, DragChangesTheValueOneIncrementPerPoint)
{
    ScrubFixture f;
    f.first->setIncrement(0.1);
    f.first->setDoubleValue(2.0);
    EditorInput::press(f.first, QPointF(20, 8));
    EditorInput::move(f.first, QPointF(24, 8));
    // From x 20 to 30 is 10 points, so at 0.1 per point the value goes from 2.0 to 3.0 in ten
    // steps, each emitting one action.
    EditorInput::move(f.first, QPointF(30, 8));
    EXPECT_TRUE(f.first->isScrubbing());
    EditorInput::release(f.first, QPointF(30, 8));
    EXPECT_NEAR(f.first->doubleValue(), 3.0, 1e-9);
    ASSERT_EQ(f.values.size(), 10) << "one action per step";
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(f.values[i], 2.0 + 0.1 * (i + 1), 1e-9);
    // Every action ran while the run loop was in event-tracking mode, which ends with the release.
    EXPECT_EQ(f.modes, QList<ZWRunLoopMode>(10, ZWRunLoopMode::EventTracking));
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);

    EditorInput::drag(f.first, QPointF(30, 8), QPointF(27, 8), 1); // a drag does not start editing
    // Moving back 3 points from 30 to 27 takes 0.3 off 3.0.
    EXPECT_NEAR(f.first->doubleValue(), 2.7, 1e-9);

    // Hiding the field mid-drag ends the event-tracking mode.
    EditorInput::press(f.first, QPointF(20, 8));
    EditorInput::move(f.first, QPointF(22, 8));
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::EventTracking);
    f.first->hide();
    EXPECT_EQ(ZWRunLoop::currentMode(), ZWRunLoopMode::Default);
}

TEST(ZWNumberScrubFieldTest, TypedTextCommitsOrPutsTheOldValueBack)
{
    ScrubFixture f;
    f.first->setDoubleValue(5);
    const struct {
        const char* typed;
        double value;
        bool action;
    } cases[] = {{"7.25", 7.25, true}, {"abc", 5, false}, {"inf", 5, false}, {"nan", 5, false}, {"", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f.first->setDoubleValue(5);
        f.values.clear();
        EditorInput::click(f.first, QPointF(20, 8)); // a click edits
        EXPECT_TRUE(f.first->hasFocus());
        EditorUser::typeText(f.first, QString::fromLatin1(c.typed));
        EXPECT_EQ(f.first->doubleValue(), c.value);
        EXPECT_EQ(f.first->text().toDouble(), c.value);
        EXPECT_EQ(f.values.size(), c.action ? 1 : 0);
        EXPECT_FALSE(f.first->lastCommitWasTab());
        // Moving focus away ends the edit, so the next case starts with a fresh click.
        f.second->setFocus();
    }
    // Leaving the field commits too.
    EditorInput::click(f.first, QPointF(20, 8));
    f.first->setText(QStringLiteral("9"));
    EditorInput::click(f.second, QPointF(20, 8));
    // The new text is committed when focus leaves for the second field.
    EXPECT_EQ(f.first->doubleValue(), 9.0);
}

TEST(ZWNumberScrubFieldTest, TabToTheNextScrubFieldTellsTheDelegate)
{
    ScrubFixture f;
    EditorUser::typeText(f.first, QStringLiteral("4"), Qt::Key_Tab);
    EXPECT_TRUE(f.second->hasFocus());
    EXPECT_EQ(f.first->doubleValue(), 4.0);
    EXPECT_EQ(f.values, QList<double>{4.0}) << "committed once";
    // Committing with Tab both starts and ends the tabbing between scrub fields, in that order.
    EXPECT_EQ(f.delegate.calls, (QStringList{"start", "end"}));
    EXPECT_TRUE(f.first->lastCommitWasTab());
}

TEST(ZWNumberScrubFieldTest, FractionDigitsAndTints)
{
    ZWNumberScrubField::setDefaultInterfaceTint(1);
    ZWNumberScrubField field;
    EXPECT_EQ(field.interfaceTint(), 1);
    field.setFractionDigits(2);
    field.setDoubleValue(1.5);
    // Two fraction digits pad 1.5 to 1.50; with none set the text is the plain 1.5.
    EXPECT_EQ(field.text(), QStringLiteral("1.50"));
    field.setFractionDigits(std::nullopt);
    EXPECT_EQ(field.text(), QStringLiteral("1.5"));
    ZWNumberScrubField::setDefaultInterfaceTint(2);
    ZWNumberScrubField tinted;
    EXPECT_EQ(tinted.interfaceTint(), 2);
    // The default tint is static, so it is set back to 1 to keep fields made later from starting
    // with 2.
    ZWNumberScrubField::setDefaultInterfaceTint(1);
}
