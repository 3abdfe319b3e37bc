/*
 * Builds a row made of a label field, a horizontal slider and a number field, laid out again on
 * each resize of the root view. The value lives in m_value. showValue() pushes it to both widgets
 * with the slider's signals blocked, while takeValueFromUser() stores a user's value, rewrites the
 * field and tells the delegate. The slider works in integer steps over the 0…1 range.
 */
#include "ZWGSliderAndFieldController.h"

#include "ZWGCommonUIControllerDelegate.h"
#include "ZWWidgetDrawing.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Slider positions run 0…1000, so one step is 0.001 of the value.
constexpr int kSliderSteps = 1000;
constexpr int kFieldWidth = 40;
constexpr int kMargin = 4;
// Rows are small controls: their texts take the small system font.
constexpr double kFontPoints = 10;

// The row's view: lays its parts out again whenever it is resized.
class SliderRowView : public QWidget {
public:
    std::function<void()> onResize;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Resize && onResize)
            onResize();
        return QWidget::event(event);
    }
};

} // namespace

const QString ZWGSliderAndFieldController::kSetLabelContext = QStringLiteral("SliderAndField::setLabel");

ZWGSliderAndFieldController::ZWGSliderAndFieldController() : ZWGCommonUIController(kZWGCommonUI_SliderAndField) {}

ZWGSliderAndFieldController::~ZWGSliderAndFieldController() = default;

void ZWGSliderAndFieldController::loadView()
{
    if (view())
        return;
    auto* root = new SliderRowView;
    root->resize(200, kViewHeight);
    m_labelField = new QLineEdit(root);
    m_labelField->setObjectName(QStringLiteral("_labelField"));
    m_labelField->setFont(ZWSystemFontOfSize(kFontPoints));
    m_labelField->setFrame(false);
    m_labelField->setReadOnly(!m_labelEditable);
    // Measured once from the label known at load time; later labels do not widen the area.
    m_labelWidth = QFontMetrics(m_labelField->font()).horizontalAdvance(label()) + 2 * kMargin;
    m_slider = new QSlider(Qt::Horizontal, root);
    m_slider->setObjectName(QStringLiteral("_slider"));
    m_slider->setRange(0, kSliderSteps);
    m_valueField = new QLineEdit(root);
    m_valueField->setObjectName(QStringLiteral("_valueField"));
    m_valueField->setFont(ZWSystemFontOfSize(kFontPoints));
    root->onResize = [this] { layOut(); };
    setView(root);
    // Run after the fields exist, so the label field gets the text, the title as placeholder and
    // its cursor at the start.
    setLabel(label());
    showValue();
    layOut();

    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int position) { takeValueFromUser(double(position) / kSliderSteps); });
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks and keys on the track move by steps; the drag reports through sliderMoved.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            takeValueFromUser(double(m_slider->sliderPosition()) / kSliderSteps);
    });
    connect(m_valueField, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        // The C locale reads a dot as the decimal point whatever the system locale; an unreadable
        // or infinite entry puts the shown value back.
        const double typed = QLocale::c().toDouble(m_valueField->text().trimmed(), &ok);
        if (ok && std::isfinite(typed))
            takeValueFromUser(typed);
        else
            showValue();
    });
    connect(m_labelField, &QLineEdit::returnPressed, this, [this] { labelEdited(); });
}

void ZWGSliderAndFieldController::layOut()
{
    QWidget* root = view();
    if (!root)
        return;
    const int width = root->width();
    const int height = root->height();
    m_labelField->setGeometry(kMargin, 2, std::max(0, m_labelWidth - kMargin), height - 4);
    const int sliderX = m_labelWidth + kMargin;
    // Example: a 200-wide row with a 60-wide label area puts the slider at x 64 and the field at x
    // 156, leaving the slider 88 wide.
    const int fieldX = std::max(sliderX, width - kFieldWidth - kMargin);
    m_slider->setGeometry(sliderX, 2, std::max(0, fieldX - sliderX - kMargin), height - 4);
    m_valueField->setGeometry(fieldX, 2, kFieldWidth, height - 4);
}

void ZWGSliderAndFieldController::setLabel(const QString& label)
{
    ZWGCommonUIController::setLabel(label);
    if (m_labelField) {
        m_labelField->setText(label);
        m_labelField->setPlaceholderText(title());
        m_labelField->setCursorPosition(0);
    }
}

void ZWGSliderAndFieldController::setLabelEditable(bool editable)
{
    m_labelEditable = editable;
    if (m_labelField)
        m_labelField->setReadOnly(!editable);
}

void ZWGSliderAndFieldController::setDoubleValue(double value)
{
    m_value = value;
    showValue();
}

void ZWGSliderAndFieldController::showValue()
{
    if (m_slider) {
        const QSignalBlocker block(m_slider);
        // Values beyond 0…1 pin the slider at an end and a non-finite value shows at 0, while the
        // field still prints the value itself; example: 0.4567 lands at step 457.
        const double position = std::isfinite(m_value) ? std::clamp(m_value, 0.0, 1.0) * kSliderSteps : 0.0;
        m_slider->setValue(int(std::lround(position)));
    }
    if (m_valueField)
        m_valueField->setText(QLocale::c().toString(m_value, 'f', 3));
}

void ZWGSliderAndFieldController::takeValueFromUser(double value)
{
    m_value = value;
    // The field is rewritten to three decimals; the slider is not moved here.
    if (m_valueField)
        m_valueField->setText(QLocale::c().toString(m_value, 'f', 3));
    if (delegate())
        delegate()->valuesDidChangeInViewController(this);
}

void ZWGSliderAndFieldController::labelEdited()
{
    if (!m_labelEditable || !m_labelField)
        return;
    // Goes around this class's setLabel() so the field keeps the text and cursor as the user left
    // them.
    ZWGCommonUIController::setLabel(m_labelField->text());
    if (delegate())
        delegate()->actionInViewController(this, kSetLabelContext, QVariant());
}
