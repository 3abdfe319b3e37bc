/*
 * Builds the field list that binds three controls of the "GridClipBlockProperties" interface file
 * to properties of QBTGridContainerClip: two object pop-ups and one checkbox.
 */
#include "QBTGridClipBlockPropertiesViewController.h"

#include "QBTGridContainerClip.h"

const QString QBTGridClipBlockPropertiesViewController::kInterfaceFileName = QStringLiteral("GridClipBlockProperties");

QBTClipPropertiesFieldList QBTGridClipBlockPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTGridContainerClip::staticClassInfo();
    // In each field, the first string names the control in the interface file, the second the clip
    // property it edits, and the third argument picks the kind of control.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("headFragmentSel"), QStringLiteral("headFragment"),
                                              VivuInspectorControl::ObjectPopUp),
                   QBTClipPropertiesFieldList::field(QStringLiteral("tailFragmentSel"), QStringLiteral("tailFragment"),
                                              VivuInspectorControl::ObjectPopUp),
                   QBTClipPropertiesFieldList::field(QStringLiteral("showHeadOnlyWhenListEmpty"), QStringLiteral("showsHeadOnlyWhenListEmpty"),
                                              VivuInspectorControl::CheckBox)};
    return list;
}
