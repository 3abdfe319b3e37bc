/*
 * Describes the localization panel as a single text field, outlet stringIdField, bound to the
 * localizationKey property of QBTClipBaseElement's class, for QBTClipPropertiesFieldList::build to
 * turn into a panel.
 */
#include "QBTClipLocalizationPropertiesViewController.h"

#include "QBTClipBaseElement.h"

const QString QBTClipLocalizationPropertiesViewController::kInterfaceFileName = QStringLiteral("ClipLocalizationProperties");

QBTClipPropertiesFieldList QBTClipLocalizationPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTClipBaseElement::staticClassInfo();
    // The field is made through field(), so each edit lays the screen out, notifies and refreshes;
    // no adapter is given.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("stringIdField"), QStringLiteral("localizationKey"),
                                              VivuInspectorControl::TextField)};
    return list;
}
