/*
 * Describes the text element's property panel: the interface file, the class it edits, and one
 * check box bound to textFitMode through an adapter that turns the stored number into a bool and
 * back.
 */
#include "QBTScalableTextClipPropertiesViewController.h"

#include "QBTExpandingTextClip.h"

const QString QBTScalableTextClipPropertiesViewController::kInterfaceFileName = QStringLiteral("ScalableTextClipProperties");

QBTClipPropertiesFieldList QBTScalableTextClipPropertiesViewController::fieldList()
{
    QBTClipPropertiesFieldList list;
    list.interfaceFile = kInterfaceFileName;
    list.keyClass = &QBTExpandingTextClip::staticClassInfo();
    // The check box is on for the fit mode 2 (scale to fill the width) and sets 2 or 0.
    const VivuInspectorFieldAdapter scaleToFill{
        [](const QVariant& model) { return QVariant(model.toLongLong() == 2); },
        [](const QVariant& control, const QVariant&) { return QVariant(qint64(control.toBool() ? 2 : 0)); }};
    // Example: with textFitMode 1 the box shows unchecked. Checking it writes 2, and unchecking it
    // afterwards writes 0, because the adapter ignores the previous model value.
    list.fields = {QBTClipPropertiesFieldList::field(QStringLiteral("scaleToFillHoriz"), QStringLiteral("textFitMode"),
                                                     VivuInspectorControl::CheckBox, scaleToFill)};
    return list;
}
