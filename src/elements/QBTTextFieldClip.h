#pragma once

#include "QBTEditableTextClipBase.h"

// Kinds of text field. Other values behave as plain text in the iOS and Android apps (the web gives 5 a
// telephone input).
enum QBTTextFieldType : qint64 {
    QBTTextFieldTypePlain = 0,
    QBTTextFieldTypeNumber = 1,
    QBTTextFieldTypeEmail = 2,
    QBTTextFieldTypeURL = 3,
    QBTTextFieldTypePassword = 4,
};

// The single-line text input: an editable text with a field type and a take-focus flag, whose placeholder
// sits centred vertically in the frame. It publishes the "Clear text" action. Its writer,
// QBTTextFieldClipExport, writes a UITextField, a single-line AppCompatEditText and the web input.
class QBTTextFieldClip : public QBTEditableTextClipBase {
    ZW_OBJECT(QBTTextFieldClip, QBTEditableTextClipBase)
public:
    static const QString kClearTextActionId; // "clearText"

    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Text Field"); }
    // The base's keys, then "QBT::textFieldType" (missing: plain) and "QBT::takesFocusWhenEnterScreen"
    // (missing: NO).
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    // The base's actions, then "Clear text".
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

    qint64 textFieldType() const { return m_textFieldType; }
    void setTextFieldType(qint64 type) { m_textFieldType = type; }
    // Whether the field takes the keyboard focus when its screen is shown.
    bool takesFocusWhenEnterScreen() const { return m_takesFocusWhenEnterScreen; }
    void setTakesFocusWhenEnterScreen(bool value) { m_takesFocusWhenEnterScreen = value; }

protected:
    // A placeholder with text is centred vertically; horizontally it keeps a margin of 0.3 × its height
    // from the left edge, from the right edge when the text is right-aligned, or is centred with the text.
    QPointF placeholderPositionForFrame(const QRectF& frame, const QPointF& textPosition) const override;

private:
    qint64 m_textFieldType = QBTTextFieldTypePlain;
    bool m_takesFocusWhenEnterScreen = false;
};

using QBTTextFieldClipPtr = std::shared_ptr<QBTTextFieldClip>;
