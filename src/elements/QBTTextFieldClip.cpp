/*
 * Registers the text field's type and take-focus flag as archived, inspectable properties, adds a
 * "Clear text" action to those the editable base publishes, and places a non-empty placeholder
 * inside the field's frame. Archiving and decoding run the base's keys first, then this class's
 * registered properties.
 */
#include "QBTTextFieldClip.h"

#include "QBTCustomInteractEventAction.h"
#include "VivuTextNode.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextFieldClip, QBTEditableTextClipBase)

const QString QBTTextFieldClip::kClearTextActionId = QStringLiteral("clearText");

void QBTTextFieldClip::defineProperties(ZWClassInfo& info)
{
    using F = QBTTextFieldClip;
    // The inspector offers only these five labels, stored as the numbers 0 to 4.
    info.addProperty("textFieldType", &F::textFieldType, &F::setTextFieldType)
        .archived("QBT::textFieldType")
        .inspectable()
        .options({{QStringLiteral("Text"), 0},
                  {QStringLiteral("Number"), 1},
                  {QStringLiteral("E-mail address"), 2},
                  {QStringLiteral("URL"), 3},
                  {QStringLiteral("Password"), 4}});
    info.addProperty("takesFocusWhenEnterScreen", &F::takesFocusWhenEnterScreen, &F::setTakesFocusWhenEnterScreen)
        .archived("QBT::takesFocusWhenEnterScreen")
        .inspectable();
}

void QBTTextFieldClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTEditableTextClipBase::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTTextFieldClip::initWithCoder(ZWCoder& coder)
{
    // Short-circuits: property decoding is skipped once the base fails, and a failure the coder
    // recorded while decoding still makes the whole decode fail.
    return QBTEditableTextClipBase::initWithCoder(coder) && decodeProperties(coder, staticClassInfo()) &&
           !coder.hasFailed();
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTTextFieldClip::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions =
        QBTEditableTextClipBase::publishedCustomInteractEventActions();
    // The action targets this element itself, so the element must be owned by a shared pointer;
    // the const cast is needed only because this method is const.
    auto clear = std::make_shared<QBTCustomInteractEventAction>(kClearTextActionId,
                                                                std::const_pointer_cast<ZWObject>(shared_from_this()));
    clear->setName(QStringLiteral("Clear text"));
    clear->setDisplayDescription(QStringLiteral("Remove all text from the text field."));
    actions.append(clear);
    return actions;
}

QPointF QBTTextFieldClip::placeholderPositionForFrame(const QRectF& frame, const QPointF& textPosition) const
{
    const std::shared_ptr<VivuTextNode> placeholder = placeholderNode();
    // An absent or empty placeholder keeps the position the caller computed for the text.
    if (!placeholder || placeholder->text().isEmpty())
        return textPosition;
    const QRectF region = placeholder->regionOfDefinition();
    const double w = region.width(), h = region.height();
    // For a 80×20 placeholder in a frame at x 0, width 200: left gives x 6, alignment 1 gives 200
    // − 80 − 6 = 114, alignment 2 gives 60.
    const double margin = 0.3 * h;
    const std::shared_ptr<VivuTextNode> text = textNode();
    double x;
    // Without a text node the alignment counts as 0, so the left margin is used.
    switch (text ? text->textAlignment() : 0) {
    case 1:
        x = frame.x() + frame.width() - w - margin;
        break;
    case 2:
        x = frame.x() + frame.width() / 2 - w / 2;
        break;
    default:
        x = frame.x() + margin;
        break;
    }
    // The vertical centre ignores the text position: y is frame.y + frame.height / 2 − 10 for a
    // 20-high placeholder.
    return QPointF(x, frame.y() + frame.height() / 2 - h / 2);
}
