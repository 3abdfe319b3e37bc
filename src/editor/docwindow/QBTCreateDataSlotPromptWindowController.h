#pragma once

#include "QBTPromptSheet.h"

#include <QString>
#include <optional>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// Hears how the data-slot prompt ended: with the name typed (possibly empty), or none when cancelled.
class QBTCreateDataSlotPromptDelegate {
public:
    virtual ~QBTCreateDataSlotPromptDelegate() = default;
    virtual void createaDataSlotPromptEndedWithSlotName(const std::optional<QString>& name) = 0;
};

// The sheet that asks for the name of a new data slot: a name field, a create and a cancel button, as
// a window-modal dialog over the project window. It reports what the user did and does not check the
// name; the delegate makes a valid, unique node name of it.
//
// One prompt asks one question. Its delegate may release it from the ending callback: nothing of the
// prompt is touched after that call, and the dialog goes on the next turn of the event loop.
class QBTCreateDataSlotPromptWindowController {
public:
    QBTCreateDataSlotPromptWindowController();
    ~QBTCreateDataSlotPromptWindowController();
    QBTCreateDataSlotPromptWindowController(const QBTCreateDataSlotPromptWindowController&) = delete;
    QBTCreateDataSlotPromptWindowController& operator=(const QBTCreateDataSlotPromptWindowController&) = delete;

    // Stores the delegate and shows the dialog, modal to `parentWindow`; without a parent window it
    // logs "** <method>: no parent window" and runs modal to the application.
    void runWithDelegate(QBTCreateDataSlotPromptDelegate* delegate, QWidget* parentWindow);
    // The create button: the name becomes the field's text, and the sheet ends.
    void createDataSlotAction();
    // The cancel button (and Escape): the sheet ends with the name untouched.
    void cancelAction();

    QDialog* window() const { return m_sheet.window(); }
    QLineEdit* slotNameField() const { return m_sheet.nameField(); }
    QPushButton* createButton() const { return m_sheet.confirmButton(); }
    QPushButton* cancelButton() const { return m_sheet.cancelButton(); }
    QBTCreateDataSlotPromptDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTCreateDataSlotPromptDelegate* delegate) { m_delegate = delegate; }
    // None until the user confirms.
    const std::optional<QString>& slotName() const { return m_slotName; }
    void setSlotName(const std::optional<QString>& name) { m_slotName = name; }

private:
    // The dialog closed: hidden, then the delegate hears the result.
    void sheetDidEnd();

    QBTPromptSheet m_sheet;
    QBTCreateDataSlotPromptDelegate* m_delegate = nullptr;
    std::optional<QString> m_slotName;
};
