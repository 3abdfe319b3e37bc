#pragma once

#include "ZWGCommonUIController.h"

#include <array>

class QLabel;
class ZWColorWell;

// The colour-picker kind of list row: the label and a colour well. A colour the user picks for the well
// becomes the value and tells the delegate (valuesDidChangeInViewController).
class ZWGColorPickerController : public ZWGCommonUIController {
    Q_OBJECT
public:
    using RGBA = std::array<double, 4>; // red, green, blue, alpha in 0…1
    static constexpr int kViewHeight = 26;

    ZWGColorPickerController();
    ~ZWGColorPickerController() override;

    void loadView() override;
    void setLabel(const QString& label) override;

    RGBA rgbaValue() const { return m_value; }
    // Shows the colour (components clamped to 0…1 for the well); tells nobody.
    void setRGBAValue(const RGBA& value);

    ZWColorWell* colorWell() const { return m_well; }
    QLabel* labelView() const { return m_labelView; }

private:
    RGBA m_value{0, 0, 0, 0};
    QLabel* m_labelView = nullptr;
    ZWColorWell* m_well = nullptr;
};
