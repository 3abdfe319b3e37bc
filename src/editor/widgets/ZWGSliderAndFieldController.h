#pragma once

#include "ZWGCommonUIController.h"

class QLineEdit;
class QSlider;

// The slider-and-field kind of list row: an editable label at the left, a slider over 0…1 and a number
// field. The label area is as wide as the label given before loadView() (a sizing text); later labels
// show in that area, the title standing in while the label is empty. A slider drag or a number entered
// in the field changes the value and tells the delegate (valuesDidChangeInViewController); a label
// edited by the user (when editable) ends with the action context kSetLabelContext. The texts take the
// small system font, as list rows are small controls.
class ZWGSliderAndFieldController : public ZWGCommonUIController {
    Q_OBJECT
public:
    static const QString kSetLabelContext; // "SliderAndField::setLabel"
    static constexpr int kViewHeight = 24;

    ZWGSliderAndFieldController();
    ~ZWGSliderAndFieldController() override;

    void loadView() override;
    void setLabel(const QString& label) override;

    double doubleValue() const { return m_value; }
    // Shows the value; tells nobody.
    void setDoubleValue(double value);

    bool isLabelEditable() const { return m_labelEditable; }
    void setLabelEditable(bool editable);

    QLineEdit* labelField() const { return m_labelField; }
    QSlider* slider() const { return m_slider; }
    QLineEdit* valueField() const { return m_valueField; }

private:
    void layOut();
    void showValue();
    void takeValueFromUser(double value);
    void labelEdited();

    double m_value = 0;
    bool m_labelEditable = false;
    int m_labelWidth = 0;
    QLineEdit* m_labelField = nullptr;
    QSlider* m_slider = nullptr;
    QLineEdit* m_valueField = nullptr;
};
