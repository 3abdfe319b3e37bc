/*
 * Describes the progress indicator's property panel: the interface file to load, the element class
 * it edits, and one check box, blockUserInput, bound to the blocksUserInput property. The list is
 * rebuilt on each call.
 */
#include "QBTProgressIndicatorClipPropertiesViewController.h"

#include "QBTProgressIndicatorClip.h"

const QString QBTProgressIndicatorClipPropertiesViewController::kInterfaceFileName = QStringLiteral("ProgressIndicatorClipProperties");

QBTClipPropertiesFieldList QBTProgressIndicatorClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTProgressIndicatorClip::staticClassInfo();
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("blockUserInput"), QStringLiteral("blocksUserInput"),
                                              VivuInspectorControl::CheckBox)};
    return list;
}
