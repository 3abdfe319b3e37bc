#pragma once

#include "QBTClipBaseElement.h"

// Kinds of text field.
enum QBTTextFieldType : qint64 {
    QBTTextFieldTypePlain = 0,
    QBTTextFieldTypePassword = 4,
};

// The text-field element, so far as the login gate's containers need it: a placeholder text and the
// kind of field. Its rendering, archive and export come with the element itself.
class QBTTextFieldClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTTextFieldClip, QBTClipBaseElement)
public:
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Text field"); }
    QString placeholderText() const { return m_placeholderText; }
    void setPlaceholderText(const QString& text) { m_placeholderText = text; }
    qint64 textFieldType() const { return m_textFieldType; }
    void setTextFieldType(qint64 type) { m_textFieldType = type; }

private:
    QString m_placeholderText;
    qint64 m_textFieldType = QBTTextFieldTypePlain;
};
