/*
 * Text area element that adds two custom interact-event actions after those its base publishes.
 * Each call makes new action objects owned by this element, keyed by the static ids. Only the save
 * action takes an argument, which is a text.
 */
#include "QBTTextAreaClip.h"

#include "QBTCustomInteractEventAction.h"

ZW_DEFINE_CLASS(QBTTextAreaClip, QBTEditableTextClipBase)

const QString QBTTextAreaClip::kClearTextActionId = QStringLiteral("clearText");
const QString QBTTextAreaClip::kSaveToDataSlotActionId = QStringLiteral("saveToDataSlot");

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTTextAreaClip::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions =
        QBTEditableTextClipBase::publishedCustomInteractEventActions();
    // shared_from_this is called on a const object, so the const is cast away to give the actions
    // a ZWObjectPtr owner.
    const ZWObjectPtr owner = std::const_pointer_cast<ZWObject>(shared_from_this());
    auto clear = std::make_shared<QBTCustomInteractEventAction>(kClearTextActionId, owner);
    clear->setName(QStringLiteral("Clear text"));
    clear->setDisplayDescription(QStringLiteral("Remove all text from the editable text area."));
    actions.append(clear);
    auto save = std::make_shared<QBTCustomInteractEventAction>(kSaveToDataSlotActionId, owner);
    save->setName(QStringLiteral("Save to data slot"));
    save->setDisplayDescription(
        QStringLiteral("Store text to a data slot with a name specified in the value field below."));
    save->setTakesArgument(true);
    save->setArgumentDataType(QBTActionArgumentTypeText);
    actions.append(save);
    return actions;
}
