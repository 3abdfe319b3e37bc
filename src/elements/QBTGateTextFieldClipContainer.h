#pragma once

#include "QBTSingleClipContainer.h"

// The container of one input field of the login gate. A new one holds a text field named
// "Text field". The label and the password flag are set by the gate and neither archived nor copied.
class QBTGateTextFieldClipContainer : public QBTSingleClipContainer {
    ZW_OBJECT(QBTGateTextFieldClipContainer, QBTSingleClipContainer)
public:
    static const QString kTextFieldClipClassName; // "QBTTextFieldClip"

    // The single container's steps; without a class, a text field named "Text field" (while that
    // class is registered).
    void initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin) override;

    QString fieldLabel() const { return m_fieldLabel; }
    void setFieldLabel(const QString& label) { m_fieldLabel = label; }
    bool isPassword() const { return m_isPassword; }
    void setIsPassword(bool value) { m_isPassword = value; }

private:
    QString m_fieldLabel;
    bool m_isPassword = false;
};
