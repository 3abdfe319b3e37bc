/*
 * Describes the map element's panel as data: its interface file name, the element class it binds
 * (QBTMapViewClip), and one text-field entry whose two names are both googleMapsApiKey.
 */
#include "QBTMapClipPropertiesViewController.h"

#include "QBTMapViewClip.h"

const QString QBTMapClipPropertiesViewController::kInterfaceFileName = QStringLiteral("MapClipProperties");

QBTClipPropertiesFieldList QBTMapClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTMapViewClip::staticClassInfo();
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("googleMapsApiKey"), QStringLiteral("googleMapsApiKey"),
                                              VivuInspectorControl::TextField)};
    return list;
}
