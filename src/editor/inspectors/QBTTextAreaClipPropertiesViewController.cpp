/*
 * Describes the text area's property panel as data: its interface file, the text area class whose
 * property it edits, and one check box bound to drawsBackground.
 */
#include "QBTTextAreaClipPropertiesViewController.h"

#include "QBTTextAreaClip.h"

const QString QBTTextAreaClipPropertiesViewController::kInterfaceFileName = QStringLiteral("TextAreaClipProperties");

QBTClipPropertiesFieldList QBTTextAreaClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTTextAreaClip::staticClassInfo();
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("drawBackground"), QStringLiteral("drawsBackground"),
                                              VivuInspectorControl::CheckBox)};
    return list;
}
