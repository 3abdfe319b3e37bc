/*
 * Builds and drives the colour-picker row: a label and a colour well at fixed positions. The label
 * and RGBA value may be set before the view exists and are pushed to it when loadView builds it; a
 * colour the user picks flows back into the value and on to the delegate.
 */
#include "ZWGColorPickerController.h"

#include "ZWColorWell.h"
#include "ZWGCommonUIControllerDelegate.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {

QColor colorOf(const ZWGColorPickerController::RGBA& value)
{
    // Non-finite components become 0 and the rest are clamped to 0…1, so {1.5, -0.2, NaN, 0.5}
    // gives the colour (1, 0, 0, 0.5).
    auto unit = [](double component) { return std::isfinite(component) ? std::clamp(component, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(value[0])), float(unit(value[1])), float(unit(value[2])), float(unit(value[3])));
}

} // namespace

ZWGColorPickerController::ZWGColorPickerController() : ZWGCommonUIController(kZWGCommonUI_ColorPicker) {}

ZWGColorPickerController::~ZWGColorPickerController() = default;

void ZWGColorPickerController::loadView()
{
    if (view())
        return;
    auto* root = new QWidget;
    root->resize(200, kViewHeight);
    m_labelView = new QLabel(root);
    m_labelView->setObjectName(QStringLiteral("_labelView"));
    m_labelView->setGeometry(4, 4, 120, kViewHeight - 8);
    m_well = new ZWColorWell(root);
    m_well->setObjectName(QStringLiteral("_colorWell"));
    m_well->setGeometry(128, 3, 44, kViewHeight - 6);
    setView(root);
    setLabel(label());
    setRGBAValue(m_value);
    // Connected only after the initial value is pushed, so building the view does not tell the
    // delegate.
    connect(m_well, &ZWColorWell::colorChanged, this, [this](const QColor& color) {
        m_value = {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
        if (delegate())
            delegate()->valuesDidChangeInViewController(this);
    });
}

void ZWGColorPickerController::setLabel(const QString& label)
{
    ZWGCommonUIController::setLabel(label);
    if (m_labelView)
        m_labelView->setText(label);
}

void ZWGColorPickerController::setRGBAValue(const RGBA& value)
{
    // The value is kept as given; only the well sees the clamped colour.
    m_value = value;
    if (m_well)
        m_well->setColor(colorOf(value));
}
