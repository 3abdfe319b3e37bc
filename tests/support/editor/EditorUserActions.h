#pragma once

// What a user does with the editor's controls, sent as the platform sends it (mouse and key events
// through QTest), for the tests of windows, panes and controls. Each helper reports a control that does
// not let it finish (no such segment, no such item) as a test failure.

#include <QString>
#include <Qt>

class QComboBox;
class QLineEdit;
class ZWNumberScrubField;
class ZWSegmentedControl;

namespace EditorUser {

// Clicks the middle of `segment`.
void clickSegment(ZWSegmentedControl* control, int segment);

// Opens the pop-up's list with a click, moves to the item titled `title` with the arrow keys and takes
// it with Return. Answers whether that item was chosen; a title that is not listed, or an item the keys
// cannot reach (a disabled one), leaves the list with Escape and answers false.
bool choosePopUpItem(QComboBox* popUp, const QString& title);

// Clicks into the field, selects its whole text with the select-all key, types `text` over it (an empty
// text deletes it) and commits it with `commit` (Return, Enter or Tab).
void typeText(QLineEdit* field, const QString& text, Qt::Key commit = Qt::Key_Return);

// Presses a little inside the field's left edge, drags `pixels` to the right (left when negative) in
// `steps` moves and releases there.
void dragScrubField(ZWNumberScrubField* field, double pixels, int steps = 5);

// Answers the context menu the code under test is about to open: once it is open, selects the item
// titled `title` with the arrow keys sent to QApplication::activePopupWidget() and takes it with Return;
// an empty title dismisses the menu with Escape. Call before the code that opens the menu (a menu's
// exec() runs its own event loop, in which the answer runs from a zero timer). A menu that never opens,
// or a title it does not list, fails the test and the menu is dismissed.
void answerContextMenu(const QString& title);

} // namespace EditorUser
