/*
 * Builds the field list for the image clip's crop panel: two segmented controls, both bound to the
 * one cropMode key and each tied to its own bit of that value, shown through the
 * CroppableClipProperties interface file.
 */
#include "QBTCroppableClipPropertiesViewController.h"

#include "QBTImageClip.h"

const QString QBTCroppableClipPropertiesViewController::kInterfaceFileName = QStringLiteral("CroppableClipProperties");

QBTClipPropertiesFieldList QBTCroppableClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTImageClip::staticClassInfo();
    // Both fields edit cropMode. Left/right is tied to bit 1 and top/bottom to bit 0 through
    // bitAllowedAtSegmentZero, so the two controls share one stored key.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("allowCropLeftRight"), QStringLiteral("cropMode"),
                                              VivuInspectorControl::Segments,
                                              QBTClipPropertiesFieldList::bitAllowedAtSegmentZero(1)),
                   QBTClipPropertiesFieldList::field(QStringLiteral("allowCropTopBottom"), QStringLiteral("cropMode"),
                                              VivuInspectorControl::Segments,
                                              QBTClipPropertiesFieldList::bitAllowedAtSegmentZero(0))};
    // Titles are keyed by field name, one list per control: Crop for the first segment, then Fit.
    list.segmentTitles = {{QStringLiteral("allowCropLeftRight"), {QStringLiteral("Crop"), QStringLiteral("Fit")}},
             {QStringLiteral("allowCropTopBottom"), {QStringLiteral("Crop"), QStringLiteral("Fit")}}};
    return list;
}
