/*
 * Defines the property panel of a fixed text clip for a field-list inspector. It loads the
 * "FixedTextClipProperties" interface file and is keyed to QBTFixedTextClip's class info.
 */
#include "QBTFixedTextClipPropertiesViewController.h"

#include "QBTFixedTextClip.h"

const QString QBTFixedTextClipPropertiesViewController::kInterfaceFileName = QStringLiteral("FixedTextClipProperties");

QBTClipPropertiesFieldList QBTFixedTextClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTFixedTextClip::staticClassInfo();
    // There is one field, a checkbox whose key and title are both "fadeOutBottom".
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("fadeOutBottom"), QStringLiteral("fadeOutBottom"),
                                              VivuInspectorControl::CheckBox)};
    return list;
}
