/*
 * Builds the field list that binds the two height checkboxes of the "ImageClipProperties"
 * interface file to QBTImageClip's keys for keeping an absolute or a relative image height.
 */
#include "QBTImageClipPropertiesViewController.h"

#include "QBTImageClip.h"

const QString QBTImageClipPropertiesViewController::kInterfaceFileName = QStringLiteral("ImageClipProperties");

QBTClipPropertiesFieldList QBTImageClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTImageClip::staticClassInfo();
    // The first string names the checkbox in the interface file and the second the image clip
    // property it toggles.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("maintainAbsoluteHeightCheckbox"), QStringLiteral("maintainsAbsoluteImageHeight"),
                                              VivuInspectorControl::CheckBox),
                   QBTClipPropertiesFieldList::field(QStringLiteral("maintainRelativeHeightCheckbox"), QStringLiteral("maintainsRelativeImageHeight"),
                                              VivuInspectorControl::CheckBox)};
    return list;
}
