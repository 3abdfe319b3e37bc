/*
 * Builds and runs the expression pop-up: a registered interface file supplies a name label, an
 * expression field with a Clear button, and two slider rows, each a QSlider paired with a
 * two-decimal scrub field. setLayer and setParameterName choose what is edited and refresh the
 * controls through updateUI. updateUI raises m_updating so that the valueChanged signals its own
 * setValue calls cause are not taken as edits. A slider or scrub-field edit writes its value into
 * the layer's expression context under "slider1" or "slider2" and then refreshes, so the paired
 * control follows. Expression edits go through storeExpression, which surrounds the write with the
 * delegate's will/was calls.
 */
#include "VivuExpressionPopUpViewController.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuExpressionPopUpViewControllerDelegate.h"
#include "VivuLayer.h"
#include "VivuSetupFloaterLookForView.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

const QString kSlider1 = QStringLiteral("slider1");
const QString kSlider2 = QStringLiteral("slider2");

// Every slider spans 0 to 100 units at kSliderStepsPerUnit positions per unit, so its integer
// range is 0–10000 and a position of 2550 reads back as 25.5.
QSlider* slider(QWidget* parent, const char* outlet, const QRect& frame)
{
    auto* s = make<QSlider>(parent, outlet, frame);
    s->setOrientation(Qt::Horizontal);
    s->setRange(0, 100 * VivuExpressionPopUpViewController::kSliderStepsPerUnit);
    return s;
}

QWidget* buildView(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 300, 104));
    root->setObjectName(VivuExpressionPopUpViewController::kInterfaceFileName);
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    root->setPalette(palette);
    // These outlet names must match the list registerInterfaceFile gives, because the constructor
    // looks each one up by the same string.
    make<QLabel>(root, "_nameField", QRect(8, 6, 284, 17));
    make<QLineEdit>(root, "_expression", QRect(8, 26, 230, 20));
    make<QPushButton>(root, "_clearButton", QRect(242, 26, 50, 20))->setText(QStringLiteral("Clear"));
    slider(root, "_slider1", QRect(8, 52, 230, 20));
    make<QLineEdit>(root, "_slider1Field", QRect(242, 52, 50, 20));
    slider(root, "_slider2", QRect(8, 78, 230, 20));
    make<QLineEdit>(root, "_slider2Field", QRect(242, 78, 50, 20));
    return root;
}

QWidget* loadView()
{
    // Registering first makes sure the name is known before load; repeated calls register only
    // once.
    VivuExpressionPopUpViewController::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuExpressionPopUpViewController::kInterfaceFileName);
}

// A context value as a number: 0 when missing or not a number.
double numberIn(const QVariantMap& context, const QString& key)
{
    const QVariant value = context.value(key);
    // Only numeric variant types count, so a string such as "3" or a bool gives 0 rather than its
    // converted value.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return 0;
    }
}

} // namespace

const QString VivuExpressionPopUpViewController::kInterfaceFileName = QStringLiteral("ExpressionPopUp");

void VivuExpressionPopUpViewController::registerInterfaceFile()
{
    // call_once keeps the registration to a single time however many controllers are built.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("_nameField"), QStringLiteral("_expression"),
                                         QStringLiteral("_clearButton"), QStringLiteral("_slider1"),
                                         QStringLiteral("_slider1Field"), QStringLiteral("_slider2"),
                                         QStringLiteral("_slider2Field")},
                                        {}},
                                       buildView);
    });
}

VivuExpressionPopUpViewController::VivuExpressionPopUpViewController(QObject* parent)
    : QObject(parent), m_view(loadView())
{
    m_nameField = outlet<QLabel>(m_view, "_nameField");
    m_expression = outlet<QLineEdit>(m_view, "_expression");
    m_clear = outlet<QAbstractButton>(m_view, "_clearButton");
    m_slider1 = outlet<QSlider>(m_view, "_slider1");
    m_slider2 = outlet<QSlider>(m_view, "_slider2");
    VivuSetupFloaterLookForView(m_view, QColor::fromRgbF(0.88f, 0.88f, 0.88f, 0.95f));
    // Each slider's line edit is swapped for a scrub field showing two decimals; the members hold
    // the returned field, not the original QLineEdit.
    m_slider1Field = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(m_view, "_slider1Field"), 2);
    m_slider2Field = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(m_view, "_slider2Field"), 2);

    for (QSlider* s : {m_slider1, m_slider2}) {
        if (s)
            connect(s, &QSlider::valueChanged, this, [this, s] {
                if (!m_updating)
                    setValueAction(s);
            });
    }
    for (ZWNumberScrubField* field : {m_slider1Field, m_slider2Field}) {
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* f) { setValueAction(f); });
    }
    if (m_expression)
        connect(m_expression, &QLineEdit::returnPressed, this, [this] { setExpressionAction(m_expression); });
    if (m_clear)
        connect(m_clear, &QAbstractButton::clicked, this, [this] { clearExpressionAction(m_clear); });
    // Shows the starting state: no layer and no parameter, so the label reads "(No parameter)" and
    // both rows sit at 0.
    updateUI();
}

VivuExpressionPopUpViewController::~VivuExpressionPopUpViewController()
{
    // m_view is a QPointer, so if the widget was already deleted elsewhere it reads as null here
    // and the delete does nothing.
    delete m_view;
}

void VivuExpressionPopUpViewController::setLayer(const std::shared_ptr<VivuLayer>& layer)
{
    m_layer = layer;
    updateUI();
}

void VivuExpressionPopUpViewController::setParameterName(const QString& name)
{
    m_paramName = name;
    // The context is seeded only when it lacks "slider1", so an existing context keeps its values;
    // without a layer or a name nothing is written.
    if (m_layer && !name.isEmpty()) {
        QVariantMap context = m_layer->expressionContextForKeyframeableParameterNamed(name);
        if (!context.contains(kSlider1)) {
            context.insert(kSlider1, 0.0);
            context.insert(kSlider2, 0.0);
            m_layer->setExpressionContext(context, name);
        }
    }
    updateUI();
}

void VivuExpressionPopUpViewController::updateUI()
{
    // The flag stays raised across every setText and setValue below, and nothing returns early in
    // between, so it is always lowered again.
    m_updating = true;
    if (m_nameField)
        m_nameField->setText(m_paramName.isEmpty() ? QStringLiteral("(No parameter)")
                                                   : QStringLiteral("Animation parameter \"%1\"").arg(m_paramName));
    if (m_expression)
        m_expression->setText(m_layer ? m_layer->expressionForKeyframeableParameterNamed(m_paramName) : QString());
    const QVariantMap context = m_layer ? m_layer->expressionContextForKeyframeableParameterNamed(m_paramName) : QVariantMap();
    const std::pair<QSlider*, ZWNumberScrubField*> pairs[] = {{m_slider1, m_slider1Field}, {m_slider2, m_slider2Field}};
    const double values[] = {numberIn(context, kSlider1), numberIn(context, kSlider2)};
    for (int i = 0; i < 2; ++i) {
        if (pairs[i].first)
            pairs[i].first->setValue(int(std::lround(values[i] * kSliderStepsPerUnit)));
        if (pairs[i].second)
            pairs[i].second->setDoubleValue(values[i]);
    }
    m_updating = false;
}

void VivuExpressionPopUpViewController::setValueAction(QObject* sender)
{
    // Edits are dropped until both a layer and a parameter name are set.
    if (!m_layer || m_paramName.isEmpty())
        return;
    double value = 0;
    // The sender's type decides how the value is read: a slider position is divided back into
    // units (2550 → 25.5), and a scrub field gives its double directly. Any other sender is
    // ignored.
    if (auto* s = qobject_cast<QSlider*>(sender))
        value = double(s->value()) / kSliderStepsPerUnit;
    else if (auto* field = qobject_cast<ZWNumberScrubField*>(sender))
        value = field->doubleValue();
    else
        return;
    // Only the two first-row controls map to "slider1"; any other slider or scrub field that gets
    // here writes "slider2".
    const bool first = sender == m_slider1 || sender == m_slider1Field;
    // The context is read fresh and only one key is replaced, so any other keys it holds are kept.
    QVariantMap context = m_layer->expressionContextForKeyframeableParameterNamed(m_paramName);
    context.insert(first ? kSlider1 : kSlider2, value);
    m_layer->setExpressionContext(context, m_paramName);
    // Refreshing makes the other control of the pair follow; a scrub-field entry of 12.3 moves its
    // slider to 1230.
    updateUI();
    if (m_delegate)
        m_delegate->expressionContextWasUpdatedInPopup(this);
}

void VivuExpressionPopUpViewController::storeExpression(const QString& expression)
{
    if (!m_layer || m_paramName.isEmpty())
        return;
    // The delegate hears of the change before and after the write, so it sees the parameter both
    // before and after setExpression.
    if (m_delegate)
        m_delegate->expressionWillBeUpdatedInPopup(this);
    m_layer->setExpression(expression, m_paramName);
    if (m_delegate)
        m_delegate->expressionWasUpdatedInPopup(this);
}

void VivuExpressionPopUpViewController::setExpressionAction(QObject*)
{
    // The typed text is stored exactly as entered when Return is pressed; no refresh follows, so
    // the field keeps what was typed.
    storeExpression(m_expression ? m_expression->text() : QString());
}

void VivuExpressionPopUpViewController::clearExpressionAction(QObject*)
{
    // Stores an empty expression, then refreshes so the field shows what the layer now holds.
    storeExpression(QString());
    updateUI();
}
