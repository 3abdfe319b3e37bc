#pragma once

class QColor;
class QWidget;

// Sets the colour `control` draws its text in (labels, buttons, text fields: the palette's text roles
// in every colour group).
void ZWSetTextColorForControl(const QColor& color, QWidget* control);
