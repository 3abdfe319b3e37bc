#include "ZWKeyValueUndo.h"
#include "ZWLog.h"
#include "ZWObject.h"
#include "ZWRunLoopModeScope.h"
#include "ZWUndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class Slider : public ZWObject {
    ZW_OBJECT(Slider, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("value", &Slider::value, &Slider::setValue);
        info.addProperty("label", &Slider::label, &Slider::setLabel);
        info.addProperty("maximum", &Slider::maximum, &Slider::setMaximum).readOnly();
    }
    double value() const { return m_value; }
    void setValue(double v) { m_value = v; }
    QString label() const { return m_label; }
    void setLabel(const QString& v) { m_label = v; }
    double maximum() const { return m_maximum; }
    void setMaximum(double v) { m_maximum = v; }

private:
    double m_value = 0;
    QString m_label;
    double m_maximum = 100;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(Slider, ZWObject)

// Ends the current event-loop turn: the undo manager's event group closes.
void endTurn()
{
    QCoreApplication::sendPostedEvents();
}

class KeyValueUndo : public testing::Test {
protected:
    std::shared_ptr<Slider> slider = std::make_shared<Slider>();
    ZWUndoManager undo;

    bool set(double v, const QString& name = QStringLiteral("Change Value"))
    {
        return ZWSetValueForKeyWithUndo(&undo, *slider, v, QStringLiteral("value"), name);
    }
};

} // namespace

TEST_F(KeyValueUndo, AGestureIsOneStepForUndoAndForRedo)
{
    {
        ZWRunLoopModeScope drag;
        for (double v : {10.0, 20.0, 30.0}) {
            ASSERT_TRUE(set(v));
            endTurn(); // each drag step is an event of its own
        }
    }
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Value"));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(slider->value(), 0) << "back to the value before the gesture";
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Change Value"));
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(slider->value(), 30) << "forward to the gesture's last value";
    EXPECT_FALSE(undo.canRedo());
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(KeyValueUndo, WhatStartsANewStep)
{
    // changes outside a gesture
    set(1);
    endTurn();
    set(2);
    endTurn();
    // a second gesture, with another key edited in between and something else registered
    {
        ZWRunLoopModeScope drag;
        set(3);
        endTurn();
        ZWSetValueForKeyWithUndo(&undo, *slider, QStringLiteral("x"), QStringLiteral("label"));
        endTurn();
        set(4); // still one step with the first edit of the gesture
        endTurn();
        undo.registerUndo(slider, [](const QVariant&) {});
        endTurn();
        set(5); // after a registration of another kind: a step of its own
        endTurn();
    }
    // undone one step at a time: 5, the other registration, the label, the gesture's value, 2, 1
    const std::pair<double, QString> expected[] = {{4, QStringLiteral("x")}, {4, QStringLiteral("x")},
                                                   {4, QString()}, {2, QString()}, {1, QString()}, {0, QString()}};
    for (const auto& [value, label] : expected) {
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(slider->value(), value);
        EXPECT_EQ(slider->label(), label);
    }
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(KeyValueUndo, RefusedEditsRegisterNothing)
{
    ZWLogCapture log;
    ZWError error;
    EXPECT_FALSE(ZWSetValueForKeyWithUndo(&undo, *slider, 5.0, QStringLiteral("maximum"), {}, &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(error.description, QStringLiteral("the key maximum of Slider is read-only"));
    EXPECT_FALSE(ZWSetValueForKeyWithUndo(&undo, *slider, QVariantList{}, QStringLiteral("value"), {}, &error));
    EXPECT_EQ(error.code, 3);
    EXPECT_FALSE(ZWSetValueForKeyWithUndo(&undo, *slider, 1, QStringLiteral("nothing"), {}, &error));
    EXPECT_EQ(error.code, 1);
    endTurn();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(slider->maximum(), 100);
}
