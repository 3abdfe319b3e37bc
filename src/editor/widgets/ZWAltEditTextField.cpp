/*
 * Forwards focus changes to the delegate. A dynamic_cast on the guarded object skips a delegate
 * that is gone or that does not implement ZWAltEditTextFieldDelegate.
 */
#include "ZWAltEditTextField.h"

#include "ZWAltEditTextFieldDelegate.h"

ZWAltEditTextField::ZWAltEditTextField(QWidget* parent) : QLineEdit(parent) {}

ZWAltEditTextField::~ZWAltEditTextField() = default;

void ZWAltEditTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (auto* delegate = dynamic_cast<ZWAltEditTextFieldDelegate*>(m_delegate.data()))
        delegate->textFieldDidBecomeFirstResponder(this);
}

void ZWAltEditTextField::focusOutEvent(QFocusEvent* event)
{
    // The delegate hears of the focus loss before QLineEdit's own focus-out handling runs.
    if (auto* delegate = dynamic_cast<ZWAltEditTextFieldDelegate*>(m_delegate.data()))
        delegate->textFieldDidResignFirstResponder(this);
    QLineEdit::focusOutEvent(event);
}
