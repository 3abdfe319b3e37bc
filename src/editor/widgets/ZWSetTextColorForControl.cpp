/*
 * Recolours a widget's text by writing one colour into its palette's window-text, text and
 * button-text roles; a null widget or an invalid colour leaves the widget unchanged.
 */
#include "ZWSetTextColorForControl.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

void ZWSetTextColorForControl(const QColor& color, QWidget* control)
{
    if (!control || !color.isValid())
        return;
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    control->setPalette(palette);
}
