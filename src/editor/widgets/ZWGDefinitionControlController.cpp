/*
 * Turns a definition map into one row control. The map's type picks which Qt widget is built,
 * optionally behind a label, and its label or text, value, min, max, decimals and items configure
 * that widget. The built row becomes the controller's view, and user edits emit userAction with an
 * empty map. value() and setValue() translate between the widget and one QVariant by checking the
 * control's widget class, with a 1000-step slider mapped linearly onto min…max.
 */
#include "ZWGDefinitionControlController.h"

#include "ZWColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

namespace zwgdefinitioncontrol {

const QStringList& knownTypes()
{
    // These are the types a definition may name; controllerForDefinition refuses any other.
    static const QStringList types{QStringLiteral("label"),    QStringLiteral("textinput"), QStringLiteral("textarea"),
                                   QStringLiteral("numberinput"), QStringLiteral("checkbox"), QStringLiteral("popup"),
                                   QStringLiteral("slider"),   QStringLiteral("color-picker"), QStringLiteral("button"),
                                   QStringLiteral("separator")};
    return types;
}

// Sliders move in thousandths of their range.
constexpr int kSliderSteps = 1000;

} // namespace zwgdefinitioncontrol

bool ZWGDefinitionControlController::knowsType(const QString& type)
{
    return zwgdefinitioncontrol::knownTypes().contains(type);
}

std::unique_ptr<ZWGDefinitionControlController>
ZWGDefinitionControlController::controllerForDefinition(const QVariantMap& definition)
{
    // A missing type reads as an empty string, which is not in the list, so it too gives nullptr.
    if (!knowsType(definition.value(QStringLiteral("type")).toString()))
        return nullptr;
    return std::make_unique<ZWGDefinitionControlController>(definition);
}

ZWGDefinitionControlController::ZWGDefinitionControlController(const QVariantMap& definition)
    : ZWGCommonUIController(kZWGCommonUI_GenericNSView), m_type(definition.value(QStringLiteral("type")).toString())
{
    build(definition);
}

ZWGDefinitionControlController::~ZWGDefinitionControlController() = default;

void ZWGDefinitionControlController::build(const QVariantMap& definition)
{
    // The row's label comes from "label", falling back to "text".
    const QString label = definition.value(QStringLiteral("label"), definition.value(QStringLiteral("text"))).toString();
    setLabel(label);
    const QVariant value = definition.value(QStringLiteral("value"));
    const double min = definition.value(QStringLiteral("min"), 0.0).toDouble();
    // Max defaults to 1 for sliders, so a bare slider runs 0…1, and to 1e9 elsewhere.
    const double max = definition.value(QStringLiteral("max"), m_type == QLatin1String("slider") ? 1.0 : 1e9).toDouble();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    auto tell = [this] { emit userAction(QVariantMap()); };
    // Label, button and checkbox show the label in their own widget and the separator shows none,
    // so only the other kinds get a leading label, and only when it is non-empty.
    const bool labelled = m_type != QLatin1String("label") && m_type != QLatin1String("button")
                          && m_type != QLatin1String("checkbox") && m_type != QLatin1String("separator");
    if (labelled && !label.isEmpty())
        layout->addWidget(new QLabel(label, row));

    if (m_type == QLatin1String("label")) {
        m_control = new QLabel(label, row);
    } else if (m_type == QLatin1String("textinput")) {
        auto* field = new QLineEdit(value.toString(), row);
        connect(field, &QLineEdit::editingFinished, this, tell);
        m_control = field;
    } else if (m_type == QLatin1String("textarea")) {
        auto* area = new QPlainTextEdit(value.toString(), row);
        area->setFixedHeight(60);
        connect(area, &QPlainTextEdit::textChanged, this, tell);
        m_control = area;
    } else if (m_type == QLatin1String("numberinput")) {
        auto* field = new QDoubleSpinBox(row);
        // Ordering the bounds keeps a reversed definition usable: min 10, max 0 gives the range
        // 0…10.
        field->setRange(std::min(min, max), std::max(min, max));
        field->setDecimals(definition.value(QStringLiteral("decimals"), 2).toInt());
        field->setValue(value.toDouble());
        // With keyboard tracking off, valueChanged fires when typing is committed rather than on
        // each keystroke.
        field->setKeyboardTracking(false);
        connect(field, &QDoubleSpinBox::valueChanged, this, tell);
        m_control = field;
    } else if (m_type == QLatin1String("checkbox")) {
        auto* box = new QCheckBox(label, row);
        box->setChecked(value.toBool());
        // clicked fires for user toggles, not for setChecked.
        connect(box, &QCheckBox::clicked, this, tell);
        m_control = box;
    } else if (m_type == QLatin1String("popup")) {
        auto* popUp = new QComboBox(row);
        for (const QVariant& item : definition.value(QStringLiteral("items")).toList())
            popUp->addItem(item.toString());
        // In this non-editable box, a value matching no item leaves the first item current.
        if (value.isValid())
            popUp->setCurrentText(value.toString());
        // activated fires for the user's choice, not for programmatic changes.
        connect(popUp, &QComboBox::activated, this, tell);
        m_control = popUp;
    } else if (m_type == QLatin1String("slider")) {
        auto* slider = new QSlider(Qt::Horizontal, row);
        slider->setRange(0, zwgdefinitioncontrol::kSliderSteps);
        // The bounds ride on the slider as properties so value() and setValue() can map its 0…1000
        // position.
        slider->setProperty("zwgMin", min);
        slider->setProperty("zwgMax", max);
        m_control = slider;
        // m_control is set first because setValue dispatches on it; a missing value starts the
        // slider at min.
        setValue(value.isValid() ? value : QVariant(min));
        connect(slider, &QSlider::valueChanged, this, tell);
    } else if (m_type == QLatin1String("color-picker")) {
        auto* well = new ZWColorWell(row);
        m_control = well;
        // An absent or unparsable colour leaves the well's own colour.
        setValue(value);
        connect(well, &ZWColorWell::colorChanged, this, tell);
    } else if (m_type == QLatin1String("button")) {
        auto* button = new QPushButton(label, row);
        connect(button, &QPushButton::clicked, this, tell);
        m_control = button;
    } else {
        auto* rule = new QFrame(row);
        rule->setFrameShape(QFrame::HLine);
        m_control = rule;
    }
    // Stretch 1 gives the control the width the leading label leaves.
    layout->addWidget(m_control, 1);
    row->resize(row->sizeHint());
    setView(row);
}

QVariant ZWGDefinitionControlController::value() const
{
    // Checks run by widget class; a button or separator matches none and gives an invalid
    // QVariant.
    if (auto* field = qobject_cast<QLineEdit*>(m_control))
        return field->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(m_control))
        return area->toPlainText();
    if (auto* number = qobject_cast<QDoubleSpinBox*>(m_control))
        return number->value();
    if (auto* box = qobject_cast<QCheckBox*>(m_control))
        return box->isChecked();
    if (auto* popUp = qobject_cast<QComboBox*>(m_control))
        return popUp->currentText();
    if (auto* slider = qobject_cast<QSlider*>(m_control)) {
        const double min = slider->property("zwgMin").toDouble();
        const double max = slider->property("zwgMax").toDouble();
        // The value is linear in the slider position: min 0, max 10 at position 250 gives 2.5.
        return min + (max - min) * slider->value() / zwgdefinitioncontrol::kSliderSteps;
    }
    if (auto* well = qobject_cast<ZWColorWell*>(m_control))
        return well->color().name();
    if (auto* text = qobject_cast<QLabel*>(m_control))
        return text->text();
    return {};
}

void ZWGDefinitionControlController::setValue(const QVariant& value)
{
    // Blocking the control's signals keeps a programmatic set from emitting userAction.
    const QSignalBlocker blocker(m_control);
    if (auto* field = qobject_cast<QLineEdit*>(m_control))
        field->setText(value.toString());
    else if (auto* area = qobject_cast<QPlainTextEdit*>(m_control))
        area->setPlainText(value.toString());
    else if (auto* number = qobject_cast<QDoubleSpinBox*>(m_control))
        number->setValue(value.toDouble());
    else if (auto* box = qobject_cast<QCheckBox*>(m_control))
        box->setChecked(value.toBool());
    else if (auto* popUp = qobject_cast<QComboBox*>(m_control))
        popUp->setCurrentText(value.toString());
    else if (auto* slider = qobject_cast<QSlider*>(m_control)) {
        const double min = slider->property("zwgMin").toDouble();
        const double max = slider->property("zwgMax").toDouble();
        const double span = max - min;
        // This is the inverse of value(): min 0, max 10 and 2.5 give position 250. A zero span
        // avoids dividing by zero, and QSlider clamps results outside 0…1000.
        slider->setValue(span == 0 ? 0 : qRound((value.toDouble() - min) / span * zwgdefinitioncontrol::kSliderSteps));
    } else if (auto* well = qobject_cast<ZWColorWell*>(m_control)) {
        const QColor color(value.toString());
        if (color.isValid())
            well->setColor(color);
    } else if (auto* text = qobject_cast<QLabel*>(m_control))
        text->setText(value.toString());
}
