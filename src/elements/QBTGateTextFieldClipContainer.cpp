/*
 * Gives a new gate input container a text field when the caller names no clip class.
 */
#include "QBTGateTextFieldClipContainer.h"

ZW_DEFINE_CLASS(QBTGateTextFieldClipContainer, QBTSingleClipContainer)

const QString QBTGateTextFieldClipContainer::kTextFieldClipClassName = QStringLiteral("QBTTextFieldClip");

void QBTGateTextFieldClipContainer::initWithName(const QString& name, const ZWClassInfo* preferredClipClass,
                                                 const ZWObjectPtr& plugin)
{
    QBTSingleClipContainer::initWithName(name, preferredClipClass, plugin);
    // A given class is left to the single container's own steps; only the default case builds a
    // clip here.
    if (!preferredClipClass)
        setClip(makeClipOfClassNamed(kTextFieldClipClassName, QStringLiteral("Text field")));
}
