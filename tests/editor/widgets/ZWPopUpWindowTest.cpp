/*
 * Exercises the pop-up window with a fixture. The fixture holds an application object, an ordinary
 * test window and a pop-up created with the rect 300,200 120×80, whose delegate records each
 * press. The first test follows the application's list of closable pop-ups while the pop-up is
 * closed by Escape, by an outside click or by hidePopUp, and with outside-click dismissal or
 * closability turned off. The other tests check that an inside click reaches the delegate once,
 * that a drag moves the pop-up only while dragging is on, that alpha is capped, and the tag lookup
 * and text-colour helpers.
 */
#include "EditorTestSupport.h"
#include "QBTApplication.h"
#include "ZWPopUpWindow.h"
#include "ZWPopUpWindowDelegate.h"
#include "ZWSetTextColorForControl.h"
#include "ZWViewWithTag.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Delegate double that stores each press position in the pop-up's local coordinates, so a test can
// check how many presses were forwarded and where.
struct RecordingPopUpDelegate : ZWPopUpWindowDelegate {
    QList<QPoint> presses;
    void mouseDownInPopUpWindow(QMouseEvent* event, ZWPopUpWindow*) override
    {
        presses.append(event->position().toPoint());
    }
};

// An application object, a window the user works in, and a pop-up beside it.
struct PopUpFixture {
    // The pop-up has no parent widget and is tracked through a QPointer, so the fixture must
    // delete it itself.
    PopUpFixture() : other(new QWidget, QSize(100, 100)), popUp(new ZWPopUpWindow(QRect(300, 200, 120, 80)))
    {
        popUp->setDelegate(&delegate);
    }
    // The destructor body runs before any member is destroyed, so the pop-up is deleted while the
    // delegate it points to still exists.
    ~PopUpFixture() { delete popUp.data(); }
    QBTApplication app;
    EditorTestWindow other;
    RecordingPopUpDelegate delegate;
    QPointer<ZWPopUpWindow> popUp;
};

} // namespace

TEST(ZWPopUpWindowTest, EscapeAndClicksOutsideCloseItThroughTheApplication)
{
    PopUpFixture f;
    EXPECT_TRUE(f.popUp->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.popUp->testAttribute(Qt::WA_TranslucentBackground));
    f.popUp->displayPopUp();
    EditorSettle();
    EXPECT_TRUE(f.popUp->isVisible());
    // Once shown, the pop-up is the only entry in the application's closable list, and Escape
    // typed into the other window both hides it and empties the list.
    EXPECT_EQ(f.app.closablePopUps(), QList<QObject*>{f.popUp.data()});
    EditorInput::keyClick(f.other.content(), Qt::Key_Escape);
    EXPECT_FALSE(f.popUp->isVisible());
    EXPECT_TRUE(f.app.closablePopUps().isEmpty());

    f.popUp->displayPopUp();
    EditorInput::click(f.popUp, QPointF(10, 10)); // inside: stays
    EXPECT_TRUE(f.popUp->isVisible());
    // A click in the other window lies outside the pop-up and hides it.
    EditorInput::click(f.other.content(), QPointF(50, 50));
    EXPECT_FALSE(f.popUp->isVisible());

    // With outside-click dismissal off, the same click leaves the pop-up shown, and hidePopUp then
    // both hides it and takes it off the list.
    f.popUp->setDismissesOnClickOutside(false);
    f.popUp->displayPopUp();
    EditorInput::click(f.other.content(), QPointF(50, 50));
    EXPECT_TRUE(f.popUp->isVisible());
    f.popUp->hidePopUp();
    EXPECT_FALSE(f.popUp->isVisible());
    EXPECT_TRUE(f.app.closablePopUps().isEmpty());

    f.popUp->setClosable(false);
    f.popUp->displayPopUp();
    EXPECT_TRUE(f.app.closablePopUps().isEmpty()) << "a pop-up that is not closable stays off the stack";
}

TEST(ZWPopUpWindowTest, ClickInsideTellsTheDelegateOnceAndDragMovesIt)
{
    PopUpFixture f;
    f.popUp->displayPopUp();
    EditorSettle();
    EditorInput::click(f.popUp, QPointF(20, 30));
    // A click is a press followed by a release, yet the delegate records exactly one entry, at the
    // local point 20,30.
    EXPECT_EQ(f.delegate.presses, QList<QPoint>{QPoint(20, 30)});

    const QPoint before = f.popUp->pos();
    EditorInput::press(f.popUp, QPointF(20, 30));
    EditorInput::move(f.popUp, QPointF(45, 40));
    EditorInput::release(f.popUp, QPointF(20, 30));
    // Moving from 20,30 to 45,40 while pressed shifts the pop-up by the difference, 25 right and
    // 10 down, and releasing back at 20,30 does not undo it.
    EXPECT_EQ(f.popUp->pos(), before + QPoint(25, 10));

    f.popUp->setDraggable(false);
    const QPoint fixed = f.popUp->pos();
    EditorInput::press(f.popUp, QPointF(20, 30));
    EditorInput::move(f.popUp, QPointF(60, 60));
    EditorInput::release(f.popUp, QPointF(60, 60));
    // With dragging off, the same gesture leaves the position unchanged.
    EXPECT_EQ(f.popUp->pos(), fixed);
}

TEST(ZWPopUpWindowTest, AlphaNeverExceedsTheClassMaximum)
{
    PopUpFixture f;
    f.popUp->setAlphaValue(0.5);
    EXPECT_DOUBLE_EQ(f.popUp->alphaValue(), 0.5);
    f.popUp->setAlphaValue(1.0);
    // Asking for 1.0 stores kMaxAlpha instead, and the window opacity must stay within 0.01 of
    // that cap.
    EXPECT_DOUBLE_EQ(f.popUp->alphaValue(), ZWPopUpWindow::kMaxAlpha);
    EXPECT_LE(f.popUp->windowOpacity(), ZWPopUpWindow::kMaxAlpha + 0.01);
    f.popUp->setAlphaValue(0.2);
    f.popUp->displayPopUp();
    // Showing raises the stored 0.2 back to maxAlpha().
    EXPECT_DOUBLE_EQ(f.popUp->alphaValue(), f.popUp->maxAlpha()) << "shown at the class maximum";
}

TEST(ZWPopUpWindowTest, TextColourAndTags)
{
    QWidget root;
    auto* inner = new QWidget(&root);
    auto* label = new QLabel(QStringLiteral("x"), inner);
    ZWSetViewTag(label, 7);
    ZWSetViewTag(inner, 3);
    // The lookup finds a tagged grandchild as well as a direct child, and an unknown tag or a null
    // root gives nullptr.
    EXPECT_EQ(ZWViewWithTag(&root, 7), label);
    EXPECT_EQ(ZWViewWithTag(&root, 3), inner);
    EXPECT_EQ(ZWViewWithTag(&root, 8), nullptr);
    EXPECT_EQ(ZWViewWithTag(nullptr, 7), nullptr);

    const QColor colour = QColor::fromRgbF(1, 1, 1, 0.91f);
    ZWSetTextColorForControl(colour, label);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), colour);
    // The colour is set for both the active WindowText role and the inactive Text role.
    EXPECT_EQ(label->palette().color(QPalette::Inactive, QPalette::Text), colour);
}
