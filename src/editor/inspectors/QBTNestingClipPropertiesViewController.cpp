/*
 * Describes the nesting element's property panel: the interface file to load, the element class
 * whose properties it edits, and one object pop-up, nestedFragmentSel, bound to the nestedFragment
 * property.
 */
#include "QBTNestingClipPropertiesViewController.h"

#include "QBTNestingContainerClip.h"

const QString QBTNestingClipPropertiesViewController::kInterfaceFileName = QStringLiteral("NestingClipProperties");

QBTClipPropertiesFieldList QBTNestingClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTNestingContainerClip::staticClassInfo();
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("nestedFragmentSel"), QStringLiteral("nestedFragment"),
                                              VivuInspectorControl::ObjectPopUp)};
    return list;
}
