/*
 * Recolours and tints only the direct children of a panel, choosing the treatment by widget type
 * through qobject_cast. Text colour and tint are independent: one child can take one, both or
 * neither. The explicitly listed controls are then recoloured unconditionally, whatever their type
 * or font.
 */
#include "VivuSetupFloaterLookForView.h"

#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWSetTextColorForControl.h"

#include <QLabel>
#include <QLineEdit>

void VivuSetupFloaterLookForView(QWidget* view, const std::optional<QColor>& textColor,
                                 const QList<QWidget*>& furtherControls)
{
    if (!view)
        return;
    // With no colour given, the text is white at 0.9 alpha.
    const QColor color = textColor.value_or(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.9f));
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        auto* field = qobject_cast<QLineEdit*>(widget);
        const bool fixedText = qobject_cast<QLabel*>(widget) || (field && field->isReadOnly());
        // Editable fields and large text keep their own colours; for example a 12-point label is
        // recoloured and an 18-point one is not.
        if (fixedText && widget->font().pointSizeF() < 17)
            ZWSetTextColorForControl(color, widget);
        if (auto* scrub = qobject_cast<ZWNumberScrubField*>(widget))
            scrub->setInterfaceTint(kVivuFloaterInterfaceTint);
        else if (auto* segments = qobject_cast<ZWSegmentedControl*>(widget))
            segments->setInterfaceTint(kVivuFloaterInterfaceTint);
    }
    for (QWidget* control : furtherControls) {
        if (control)
            ZWSetTextColorForControl(color, control);
    }
}
