#pragma once

class ZWAltEditTextField;

// What a text field with an alternative text for editing (ZWAltEditTextField) tells its delegate, when
// the delegate implements this interface: a delegate may be any QObject.
class ZWAltEditTextFieldDelegate {
public:
    virtual ~ZWAltEditTextFieldDelegate() = default;

    // The field has taken the keyboard focus (an owner may now put alternativeTextForEdit in it).
    virtual void textFieldDidBecomeFirstResponder(ZWAltEditTextField* field) { (void)field; }
    // The field is about to give the keyboard focus up.
    virtual void textFieldDidResignFirstResponder(ZWAltEditTextField* field) { (void)field; }
};
