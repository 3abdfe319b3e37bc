#include "QBTTextFieldClip.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTextFieldClip, QBTClipBaseElement)

void QBTTextFieldClip::defineProperties(ZWClassInfo& info)
{
    using F = QBTTextFieldClip;
    info.addProperty("placeholderText", &F::placeholderText, &F::setPlaceholderText);
    info.addProperty("textFieldType", &F::textFieldType, &F::setTextFieldType);
}
