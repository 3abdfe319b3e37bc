#include "EditorUserActions.h"

#include "EditorTestSupport.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace EditorUser {

void clickSegment(ZWSegmentedControl* control, int segment)
{
    if (segment < 0 || segment >= control->segmentCount()) {
        ADD_FAILURE() << "the control has no segment " << segment;
        return;
    }
    EditorInput::click(control, control->segmentRect(segment).center());
}

bool choosePopUpItem(QComboBox* popUp, const QString& title)
{
    const int row = popUp->findText(title, Qt::MatchExactly);
    if (row < 0) {
        ADD_FAILURE() << "the pop-up lists no item titled \"" << title.toStdString() << "\"";
        return false;
    }
    EditorInput::click(popUp, QPointF(popUp->width() / 2.0, popUp->height() / 2.0));
    EditorSettle();
    QAbstractItemView* list = popUp->view();
    if (!list->isVisible()) {
        ADD_FAILURE() << "a click did not open the pop-up's list";
        return false;
    }
    // Each key moves the list's current row one step towards the item (the list skips separators and
    // disabled items); a key that moves nothing, or more keys than items, means it cannot be reached.
    for (int presses = 0; presses <= popUp->count() && list->currentIndex().row() != row; ++presses) {
        const int before = list->currentIndex().row();
        QTest::keyClick(list, before < row ? Qt::Key_Down : Qt::Key_Up);
        if (list->currentIndex().row() == before)
            break;
    }
    if (list->currentIndex().row() != row) {
        QTest::keyClick(list, Qt::Key_Escape);
        EditorSettle();
        return false;
    }
    QTest::keyClick(list, Qt::Key_Return);
    EditorSettle();
    return !list->isVisible() && popUp->currentIndex() == row;
}

void typeText(QLineEdit* field, const QString& text, Qt::Key commit)
{
    EditorInput::click(field, QPointF(std::min(10.0, field->width() / 2.0), field->height() / 2.0));
    EditorInput::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    EditorInput::keyClick(field, commit);
}

void dragScrubField(ZWNumberScrubField* field, double pixels, int steps)
{
    const QPointF from(std::min(20.0, field->width() / 2.0), field->height() / 2.0);
    EditorInput::drag(field, from, from + QPointF(pixels, 0), steps);
}

namespace {

// Tries again on the next turns of the event loop until a menu is open: exec() shows its menu only
// once its own loop runs.
void answerWhenOpen(const QString& title, int turnsLeft)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        if (turnsLeft > 0)
            QTimer::singleShot(0, [title, turnsLeft] { answerWhenOpen(title, turnsLeft - 1); });
        else
            ADD_FAILURE() << "no context menu opened to answer \"" << title.toStdString() << "\"";
        return;
    }
    if (title.isEmpty()) {
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
    }
    // Down goes over separators and disabled items; once round the menu is enough.
    for (qsizetype presses = 0; presses <= menu->actions().size(); ++presses) {
        if (menu->activeAction() && menu->activeAction()->text() == title) {
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        QTest::keyClick(menu, Qt::Key_Down);
    }
    ADD_FAILURE() << "the context menu offers no enabled item titled \"" << title.toStdString() << "\"";
    QTest::keyClick(menu, Qt::Key_Escape);
}

} // namespace

void answerContextMenu(const QString& title)
{
    QTimer::singleShot(0, [title] { answerWhenOpen(title, 100); });
}

} // namespace EditorUser
