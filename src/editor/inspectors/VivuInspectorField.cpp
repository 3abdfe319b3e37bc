/*
 * Binds one inspector control to a key of the inspected object. The constructor looks the key up
 * in the class table to choose a control kind and build the widget, which starts disabled.
 * updateDisplay enables it from the inspected object's own property and writes the model value in,
 * converted by the spec's adapter or the option list, while signals are blocked and m_showing is
 * set. A user edit comes back through edited, which reverses that conversion, rounds doubles for
 * integer keys, picks the targets and hands the value to the inspector's applyEdit. A refused edit
 * redraws the model value.
 */
#include "VivuInspectorField.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "ZWClassInfo.h"
#include "ZWColor.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNumberScrubField.h"
#include "ZWObject.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

// --- adapters

VivuInspectorFieldAdapter VivuInspectorFieldAdapter::inverted()
{
    // Both directions negate and ignore the prior model value, so a model true shows an unchecked
    // box and unchecking writes true.
    return {[](const QVariant& model) { return QVariant(!model.toBool()); },
            [](const QVariant& control, const QVariant&) { return QVariant(!control.toBool()); }};
}

VivuInspectorFieldAdapter VivuInspectorFieldAdapter::bit(int index)
{
    // Shifting by a negative index or by 64 or more is undefined, so index stays within 0–63;
    // index 2 gives mask 4, and a model of 9 shows false.
    const qint64 mask = qint64(1) << index;
    return {[mask](const QVariant& model) { return QVariant((model.toLongLong() & mask) != 0); },
            [mask](const QVariant& control, const QVariant& model) {
                // The current model bits are read so only the masked bit changes: model 9 checked
                // at index 2 writes 13, and 13 unchecked writes 9 again.
                const qint64 bits = model.toLongLong();
                return QVariant(control.toBool() ? (bits | mask) : (bits & ~mask));
            }};
}

VivuInspectorFieldAdapter VivuInspectorFieldAdapter::percent()
{
    // No rounding in either direction: a model of 0.25 shows 25, and entering 40 writes 0.4.
    return {[](const QVariant& model) { return QVariant(model.toDouble() * 100.0); },
            [](const QVariant& control, const QVariant&) { return QVariant(control.toDouble() / 100.0); }};
}

VivuInspectorFieldAdapter VivuInspectorFieldAdapter::segments(const QVariantList& values)
{
    return {[values](const QVariant& model) {
                // A linear search where the first equal entry wins; with values {"a","b"} a model
                // "b" shows segment 1.
                for (qsizetype i = 0; i < values.size(); ++i) {
                    if (values[i] == model)
                        return QVariant(int(i));
                }
                // A model value not in the list selects no segment.
                return QVariant(-1);
            },
            [values](const QVariant& control, const QVariant& model) {
                const int index = control.toInt();
                // An index outside the list, such as -1 with nothing selected, keeps the value
                // before the edit.
                return index >= 0 && index < values.size() ? values[index] : model;
            }};
}

// --- the field

VivuInspectorField::VivuInspectorField(VivuInspector* inspector, const VivuInspectorFieldSpec& spec,
                                       const ZWClassInfo& keyClass, QWidget* parent)
    : m_inspector(inspector), m_spec(spec)
{
    // A null property means keyClass lacks the key; the title falls back to the key, and an
    // Automatic control becomes a line edit.
    const ZWPropertyAccessor* property = keyClass.findProperty(spec.key);
    m_title = property && !property->inspectorTitle.isEmpty() ? property->inspectorTitle : spec.key;
    build(property, parent);
    m_control->setObjectName(spec.outlet);
    if (spec.tag)
        ZWSetViewTag(m_control, spec.tag);
    // Only updateDisplay enables the control, and only once an inspected object has the key
    // writable.
    m_control->setEnabled(false);
}

void VivuInspectorField::build(const ZWPropertyAccessor* property, QWidget* parent)
{
    VivuInspectorControl kind = m_spec.control;
    // Options, object class and integer flag come only from the property, so with no property an
    // explicit PopUp or Segments control gets no items.
    if (property) {
        m_options = property->optionList;
        m_objectClass = property->valueClass();
        m_integer = property->kind == ZWValueKind::Integer || property->kind == ZWValueKind::UnsignedInteger;
    }
    if (kind == VivuInspectorControl::Automatic) {
        const ZWValueKind valueKind = property ? property->kind : ZWValueKind::Text;
        // Options are checked before the value kind, so an integer key with options becomes a
        // pop-up, not a scrub field.
        if (!m_options.isEmpty())
            kind = VivuInspectorControl::PopUp;
        else if (valueKind == ZWValueKind::Bool)
            kind = VivuInspectorControl::CheckBox;
        else if (m_integer || valueKind == ZWValueKind::Double)
            kind = VivuInspectorControl::ScrubField;
        else if (valueKind == ZWValueKind::Color)
            kind = VivuInspectorControl::ColorWell;
        else if (valueKind == ZWValueKind::Object)
            kind = VivuInspectorControl::ObjectPopUp;
        else
            kind = VivuInspectorControl::TextField;
    }
    m_kind = kind;

    switch (kind) {
    // kind is never Automatic here, since it was resolved above; the label keeps the switch
    // covering every enumerator.
    case VivuInspectorControl::Automatic:
    case VivuInspectorControl::TextField: {
        auto* edit = new QLineEdit(parent);
        // The text is sent once editing finishes, not on each keystroke.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { edited(edit->text()); });
        m_control = edit;
        break;
    }
    case VivuInspectorControl::CheckBox: {
        // The check box carries the title as its own label, which is why the panel builder leaves
        // its row label empty.
        auto* box = new QCheckBox(m_title, parent);
        connect(box, &QCheckBox::toggled, this, [this](bool on) { edited(on); });
        m_control = box;
        break;
    }
    case VivuInspectorControl::Segments: {
        auto* segments = new ZWSegmentedControl(parent);
        // Segment i is option i; toControl and edited both depend on that index match.
        segments->setSegmentCount(int(m_options.size()));
        for (int i = 0; i < int(m_options.size()); ++i)
            segments->setLabel(m_options[i].title, i);
        connect(segments, &ZWSegmentedControl::action, this,
                [this](ZWSegmentedControl* control) { edited(control->selectedSegment()); });
        m_control = segments;
        break;
    }
    case VivuInspectorControl::PopUp: {
        auto* popUp = new ZWPopUpButton(parent);
        ZWMenuModel menu;
        for (int i = 0; i < int(m_options.size()); ++i)
            menu.addItem(m_options[i].title, i).setRepresentedObject(m_options[i].value);
        popUp->setMenuModel(menu);
        connect(popUp, &ZWPopUpButton::action, this, [this](ZWPopUpButton* button) {
            if (const ZWMenuItem* item = button->selectedItem())
                edited(item->tag());
        });
        m_control = popUp;
        break;
    }
    case VivuInspectorControl::ObjectPopUp: {
        auto* popUp = new ZWPopUpButton(parent);
        // Items are rebuilt by fillObjectPopUp on each updateDisplay; an edit sends the chosen
        // node itself, not an index.
        connect(popUp, &ZWPopUpButton::action, this, [this](ZWPopUpButton* button) {
            if (const ZWMenuItem* item = button->selectedItem())
                edited(item->representedObject());
        });
        m_control = popUp;
        break;
    }
    case VivuInspectorControl::ScrubField: {
        auto* field = new ZWNumberScrubField(parent);
        // Increment and fraction digits come from the property; integer keys with no decimal
        // places show none, and edited still rounds the double sent.
        if (property && property->stepIncrement)
            field->setIncrement(*property->stepIncrement);
        if (property && property->decimalPlaces)
            field->setFractionDigits(*property->decimalPlaces);
        else if (m_integer)
            field->setFractionDigits(0);
        connect(field, &ZWNumberScrubField::action, this,
                [this](ZWNumberScrubField* sender) { edited(sender->doubleValue()); });
        m_control = field;
        break;
    }
    case VivuInspectorControl::ColorWell: {
        auto* well = new ZWColorWell(parent);
        connect(well, &ZWColorWell::colorChanged, this, [this](const QColor& color) {
            // The widget's QColor is converted to the model's colour type before the edit.
            edited(QVariant::fromValue(ZWColorFromQColor(color)));
        });
        m_control = well;
        break;
    }
    }
}

QVariant VivuInspectorField::toControl(const QVariant& model) const
{
    // An adapter takes precedence over the option lookup.
    if (m_spec.adapter)
        return m_spec.adapter->toControl(model);
    if (m_kind == VivuInspectorControl::Segments || m_kind == VivuInspectorControl::PopUp) {
        // Option values {0, 10, 20} and a model of 10 give index 1; no match gives -1, and other
        // kinds pass the value unchanged.
        for (int i = 0; i < int(m_options.size()); ++i) {
            if (m_options[i].value == model)
                return i;
        }
        return -1;
    }
    return model;
}

QVariant VivuInspectorField::modelValueShown() const
{
    // The inspector is held by QPointer, so it reads null once destroyed; this then yields an
    // invalid QVariant, as with no inspected object.
    ZWObject* object = m_inspector ? m_inspector->inspectedObject() : nullptr;
    return object ? object->valueForKey(m_spec.key) : QVariant();
}

void VivuInspectorField::fillObjectPopUp()
{
    auto* popUp = static_cast<ZWPopUpButton*>(m_control.data());
    ZWMenuModel menu;
    QBTDocument* document = m_inspector ? m_inspector->document() : nullptr;
    // Tags count up from baseTag in node order: with baseTag 100, three matching nodes get tags
    // 100, 101 and 102.
    int tag = m_spec.baseTag;
    if (document && document->appPatch() && m_objectClass) {
        for (const TBNNodePtr& node : document->appPatch()->allNodes()) {
            if (!node->isKindOfClass(*m_objectClass))
                continue;
            ZWMenuItem& item = menu.addItem(node->name(), tag++);
            item.setRepresentedObject(ZWVariant(node));
        }
    }
    // With no document, patch, object class or matching node, only emptyText adds a disabled item;
    // if that is empty too the menu stays empty.
    if (menu.count() == 0 && !m_spec.emptyText.isEmpty())
        menu.addItem(m_spec.emptyText).setEnabled(false);
    popUp->setMenuModel(menu);
}

void VivuInspectorField::updateDisplay()
{
    if (!m_control)
        return;
    ZWObject* object = m_inspector ? m_inspector->inspectedObject() : nullptr;
    // The property is looked up in the inspected object's own class, not the keyClass used at
    // build time.
    const ZWPropertyAccessor* property = object ? object->classInfo().findProperty(m_spec.key) : nullptr;
    m_control->setEnabled(property && property->isWritable());
    // Without the property the control is disabled but keeps whatever it last showed.
    if (!property)
        return;
    const QVariant shown = toControl(object->valueForKey(m_spec.key));
    // The flag and the signal blocker together keep these programmatic changes, including the
    // pop-up rebuild, from reaching edited.
    m_showing = true;
    const QSignalBlocker blocker(m_control);
    switch (m_kind) {
    case VivuInspectorControl::Automatic:
    case VivuInspectorControl::TextField:
        static_cast<QLineEdit*>(m_control.data())->setText(shown.toString());
        break;
    case VivuInspectorControl::CheckBox:
        static_cast<QCheckBox*>(m_control.data())->setChecked(shown.toBool());
        break;
    case VivuInspectorControl::Segments:
        static_cast<ZWSegmentedControl*>(m_control.data())->setSelectedSegment(shown.toInt());
        break;
    case VivuInspectorControl::PopUp:
        static_cast<ZWPopUpButton*>(m_control.data())->selectItemWithTag(shown.toInt());
        break;
    case VivuInspectorControl::ObjectPopUp:
        // Filling first makes the selection search the current project nodes.
        fillObjectPopUp();
        static_cast<ZWPopUpButton*>(m_control.data())->selectItemWithRepresentedObject(shown);
        break;
    case VivuInspectorControl::ScrubField:
        static_cast<ZWNumberScrubField*>(m_control.data())->setDoubleValue(shown.toDouble());
        break;
    case VivuInspectorControl::ColorWell:
        static_cast<ZWColorWell*>(m_control.data())->setColor(ZWQColorFromColor(shown.value<ZWColor>()));
        break;
    }
    m_showing = false;
}

void VivuInspectorField::edited(const QVariant& controlValue)
{
    // Programmatic updates and edits made after the inspector is gone are dropped.
    if (m_showing || !m_inspector)
        return;
    const QVariant before = modelValueShown();
    QVariant value = controlValue;
    if (m_spec.adapter)
        value = m_spec.adapter->toModel(controlValue, before);
    else if (m_kind == VivuInspectorControl::Segments || m_kind == VivuInspectorControl::PopUp) {
        const int index = controlValue.toInt();
        // An index outside the options keeps the value before the edit.
        value = index >= 0 && index < m_options.size() ? m_options[index].value : before;
    }
    // Integer keys get doubles rounded half away from zero, 2.5 to 3 and -2.5 to -3; NaN and
    // infinity pass through unrounded.
    if (m_integer && value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        value = std::isfinite(number) ? QVariant(qint64(std::llround(number))) : value;
    }
    QList<ZWObject*> targets;
    // With neither a targets callback nor an inspected object the list stays empty and still goes
    // to applyEdit.
    if (m_spec.targets)
        targets = m_spec.targets();
    else if (ZWObject* object = m_inspector->inspectedObject())
        targets = {object};
    QString actionName = m_spec.actionName;
    // A title "Opacity" for key "opacity" gives "Set Opacity"; when the title is the key itself
    // the name stays empty for applyEdit to handle.
    if (actionName.isEmpty() && m_title != m_spec.key)
        actionName = QStringLiteral("Set ") + m_title;
    if (!m_inspector->applyEdit(targets, m_spec.key, value, m_spec.followUps, actionName))
        updateDisplay(); // refused or unchanged: show the model's value again
}
