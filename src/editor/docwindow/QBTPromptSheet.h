#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The dialog of the project window's name prompts: a label, a name field, room for more controls, and
// the buttons "Cancel" and a confirming one (the default button, so Return confirms; Escape cancels).
// It runs window-modal over a parent window, or application-modal without one.
//
// The dialog outlives its prompt by at most one turn of the event loop: dropping the prompt hides it,
// stops its reports and deletes it later, so a prompt may be released from its own ending.
class QBTPromptSheet {
public:
    QBTPromptSheet(const QString& label, const QString& confirmTitle);
    ~QBTPromptSheet();
    QBTPromptSheet(const QBTPromptSheet&) = delete;
    QBTPromptSheet& operator=(const QBTPromptSheet&) = delete;

    // Shows the dialog; `ended` runs once the dialog closed (confirmed, cancelled or closed). Without a
    // parent window the line "** <method>: no parent window" is logged first.
    void begin(QWidget* parentWindow, const QString& method, std::function<void()> ended);
    // Closes the dialog, which reports its ending.
    void end();

    QDialog* window() const { return m_window; }
    QLineEdit* nameField() const { return m_nameField; }
    QPushButton* confirmButton() const { return m_confirmButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // Where a prompt adds its own controls, under the name field.
    QVBoxLayout* extraControls() const { return m_extraControls; }

private:
    QPointer<QDialog> m_window;
    QLineEdit* m_nameField = nullptr;
    QPushButton* m_confirmButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QVBoxLayout* m_extraControls = nullptr;
    QMetaObject::Connection m_finished;
};
