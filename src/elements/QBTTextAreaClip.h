#pragma once

#include "QBTEditableTextClipBase.h"

// The multi-line text input: an editable text with no state of its own that publishes the "Clear text"
// and "Save to data slot" actions. Its writer, QBTTextAreaClipExport, writes a UITextView, a multi-line
// AppCompatEditText and the web text area.
class QBTTextAreaClip : public QBTEditableTextClipBase {
    ZW_OBJECT(QBTTextAreaClip, QBTEditableTextClipBase)
public:
    static const QString kClearTextActionId;      // "clearText"
    static const QString kSaveToDataSlotActionId; // "saveToDataSlot": the argument names the slot

    QString displayableTypeString() const override { return QStringLiteral("Text Area"); }
    // The base's actions, then "Clear text" and "Save to data slot".
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;
};

using QBTTextAreaClipPtr = std::shared_ptr<QBTTextAreaClip>;
