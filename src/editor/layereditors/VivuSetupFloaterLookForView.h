#pragma once

#include <QColor>
#include <QList>
#include <optional>

class QWidget;

// Gives a floating panel its light-on-dark look: every direct subview of `view` that shows text it does
// not let the user edit (a label or a read-only field) in a font below 17 points takes `textColor` (none:
// white at alpha 0.9), every direct subview with an interface tint takes the dark-panel tint 256, and
// each control of `furtherControls` takes the text colour as well.
void VivuSetupFloaterLookForView(QWidget* view, const std::optional<QColor>& textColor,
                                 const QList<QWidget*>& furtherControls = {});

// The interface tint of controls on a floating panel.
inline constexpr int kVivuFloaterInterfaceTint = 256;
