/*
 * Describes the duration panel declaratively: a field list that pairs the panel's interface file
 * with the base element class and one scrub field for the duration property, restricted to whole
 * numbers.
 */
#include "QBTClipDurationPropertiesViewController.h"

#include "QBTClipBaseElement.h"

const QString QBTClipDurationPropertiesViewController::kInterfaceFileName = QStringLiteral("ClipDurationProperties");

QBTClipPropertiesFieldList QBTClipDurationPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    // The key class names the class whose properties the field's key names refer to.
    list.keyClass = &QBTClipBaseElement::staticClassInfo();
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("duration"), QStringLiteral("durationInClipPoints"),
                                              VivuInspectorControl::ScrubField,
                                              QBTClipPropertiesFieldList::wholeNumbers())};
    return list;
}
