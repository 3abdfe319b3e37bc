#pragma once

#include <QLineEdit>

// The kit's themed text field: a single-line edit drawn on a light rounded field, in one of three
// control sizes (0 regular, 1 small, 2 mini) that fix its height and font.
class ZWThemedInputField : public QLineEdit {
    Q_OBJECT
public:
    enum ControlSize { RegularSize = 0, SmallSize = 1, MiniSize = 2 };

    explicit ZWThemedInputField(QWidget* parent = nullptr);

    // The field's height for a control size (22, 19 and 16 points); an unknown size takes the regular.
    static double heightForControlSize(int size);
    // The font size in points for a control size (13, 11 and 9).
    static double fontSizeForControlSize(int size);

    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size);

private:
    ControlSize m_controlSize = RegularSize;
};
