/*
 * Builds the page navigation element's field list: the interface file to load, the element class
 * whose properties the fields edit, and which control edits which property.
 */
#include "QBTSequenceNavClipPropertiesViewController.h"

#include "QBTSequenceNavClip.h"

const QString QBTSequenceNavClipPropertiesViewController::kInterfaceFileName = QStringLiteral("SequenceNavClipProperties");

QBTClipPropertiesFieldList QBTSequenceNavClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTSequenceNavClip::staticClassInfo();
    // Each field pairs a control's name in the interface file with the property it edits; here two
    // segmented controls.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("navStyleSeg"), QStringLiteral("navVisualStyle"),
                                              VivuInspectorControl::Segments),
                   QBTClipPropertiesFieldList::field(QStringLiteral("navTypeSeg"), QStringLiteral("navType"),
                                              VivuInspectorControl::Segments)};
    return list;
}
