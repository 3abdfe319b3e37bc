/*
 * Describes the video clip's property panel as data for the VideoClip class. A checkbox is bound
 * to the key "loopVideo", and a two-segment control is bound to "letterboxVideo" and titled "Fill"
 * and "Letterbox".
 */
#include "QBTVideoClipPropertiesViewController.h"

#include "QBTVideoClip.h"

const QString QBTVideoClipPropertiesViewController::kInterfaceFileName = QStringLiteral("VideoClipProperties");

QBTClipPropertiesFieldList QBTVideoClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTVideoClip::staticClassInfo();
    // segments({false, true}) maps the segment index to the value: segment 0 ("Fill") sets false
    // and segment 1 ("Letterbox") sets true.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("loopCheckbox"), QStringLiteral("loopVideo"),
                                              VivuInspectorControl::CheckBox),
                   QBTClipPropertiesFieldList::field(QStringLiteral("fitSeg"), QStringLiteral("letterboxVideo"),
                                              VivuInspectorControl::Segments,
                                              VivuInspectorFieldAdapter::segments({false, true}))};
    list.segmentTitles = {{QStringLiteral("fitSeg"), {QStringLiteral("Fill"), QStringLiteral("Letterbox")}}};
    return list;
}
