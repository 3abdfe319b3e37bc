#pragma once

#include "QBTPromptSheet.h"

#include <QString>
#include <optional>

class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// Hears how the property prompt ended: with the name typed (possibly empty) and whether a data slot is
// to be made for it, or none and false when cancelled.
class QBTCreatePropertyPromptDelegate {
public:
    virtual ~QBTCreatePropertyPromptDelegate() = default;
    virtual void createPropertyPromptEndedWithPropertyName(const std::optional<QString>& name, bool createDataSlot) = 0;
};

// The sheet that asks for the name of a new component property and whether a data slot should be made
// for it: a name field, the check box, a create and a cancel button, as a window-modal dialog over the
// project window. It reports what the user did and does not check the name.
//
// One prompt asks one question. Its delegate may release it from the ending callback.
class QBTCreatePropertyPromptWindowController {
public:
    QBTCreatePropertyPromptWindowController();
    ~QBTCreatePropertyPromptWindowController();
    QBTCreatePropertyPromptWindowController(const QBTCreatePropertyPromptWindowController&) = delete;
    QBTCreatePropertyPromptWindowController& operator=(const QBTCreatePropertyPromptWindowController&) = delete;

    // Stores the delegate and shows the dialog, modal to `parentWindow`; without a parent window it
    // logs "** <method>: no parent window" and runs modal to the application.
    void runWithDelegate(QBTCreatePropertyPromptDelegate* delegate, QWidget* parentWindow);
    // The create button: the name becomes the field's text, createDataSlot the check box's state, and
    // the sheet ends.
    void createPropertyAction();
    // The cancel button (and Escape): the sheet ends with the results untouched.
    void cancelAction();

    QDialog* window() const { return m_sheet.window(); }
    QLineEdit* propertyNameField() const { return m_sheet.nameField(); }
    QCheckBox* createDataSlotCheckbox() const { return m_createDataSlotCheckbox; }
    QPushButton* createButton() const { return m_sheet.confirmButton(); }
    QPushButton* cancelButton() const { return m_sheet.cancelButton(); }
    QBTCreatePropertyPromptDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTCreatePropertyPromptDelegate* delegate) { m_delegate = delegate; }
    // None until the user confirms.
    const std::optional<QString>& propertyName() const { return m_propertyName; }
    void setPropertyName(const std::optional<QString>& name) { m_propertyName = name; }
    bool createDataSlot() const { return m_createDataSlot; }
    void setCreateDataSlot(bool value) { m_createDataSlot = value; }

private:
    // The dialog closed: hidden, then the delegate hears the result.
    void sheetDidEnd();

    QBTPromptSheet m_sheet;
    QCheckBox* m_createDataSlotCheckbox = nullptr;
    QBTCreatePropertyPromptDelegate* m_delegate = nullptr;
    std::optional<QString> m_propertyName;
    bool m_createDataSlot = false;
};
