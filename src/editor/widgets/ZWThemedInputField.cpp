/*
 * Sizes a frameless line edit from its control size. The two static tables give its height and its
 * font size in points, and setControlSize applies both, together with fixed side margins and a
 * light rounded style sheet.
 */
#include "ZWThemedInputField.h"

#include "ZWWidgetDrawing.h"

ZWThemedInputField::ZWThemedInputField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    // Applying the regular size here gives a new field its font, height and style before anyone
    // sets a size.
    setControlSize(RegularSize);
}

double ZWThemedInputField::heightForControlSize(int size)
{
    switch (size) {
    case SmallSize:
        return 19;
    case MiniSize:
        return 16;
    default:
        return 22;
    }
}

double ZWThemedInputField::fontSizeForControlSize(int size)
{
    switch (size) {
    case SmallSize:
        return 11;
    case MiniSize:
        return 9;
    default:
        return 13;
    }
}

void ZWThemedInputField::setControlSize(ControlSize size)
{
    m_controlSize = size;
    setFont(ZWSystemFontOfSize(fontSizeForControlSize(size)));
    setFixedHeight(int(heightForControlSize(size)));
    setTextMargins(3, 0, 3, 0);
    setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 235); border: 1px solid rgba(0, 0, 0, 90);"
                                 " border-radius: 3px; color: black; }"));
}
