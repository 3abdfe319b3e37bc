#pragma once

#include "VivuInspector.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class ZWClassInfo;
class ZWPropertyAccessor;

// The control a field shows its key in.
enum class VivuInspectorControl {
    Automatic,  // from the key's kind: boolean → check box, options → pop-up, number → scrub field,
                // text → line edit, colour → colour well, object → pop-up of project nodes
    CheckBox,
    Segments,   // a segmented control, one segment per option
    PopUp,      // a pop-up of the key's options
    ScrubField,
    TextField,
    ColorWell,
    ObjectPopUp, // the project's nodes of the key's object class
};

// How a control's value stands for the model's: the control shows toControl(model value); an edit sets
// toModel(control value, model value before).
struct VivuInspectorFieldAdapter {
    std::function<QVariant(const QVariant& model)> toControl;
    std::function<QVariant(const QVariant& control, const QVariant& model)> toModel;

    // The boolean the other way round.
    static VivuInspectorFieldAdapter inverted();
    // One bit of an integer: the control shows whether it is set and sets or clears only it.
    static VivuInspectorFieldAdapter bit(int index);
    // A fraction shown as a percentage (× 100).
    static VivuInspectorFieldAdapter percent();
    // Segment (or pop-up item) i stands for values[i].
    static VivuInspectorFieldAdapter segments(const QVariantList& values);
};

// One generated field: an outlet (the control's object name), the key it edits, its control and tag,
// and what an edit does (follow-ups, action name, the targets beyond the inspected object).
struct VivuInspectorFieldSpec {
    QString outlet;
    QString key;
    VivuInspectorControl control = VivuInspectorControl::Automatic;
    int tag = 0;
    std::optional<VivuInspectorFieldAdapter> adapter;
    VivuInspectorFollowUps followUps = VivuInspectorFollowUp::Refresh;
    QString actionName; // empty: "Set " and the key's title, else "Set Property"
    // Object pop-ups: the tag of the first node, and the disabled item shown when there is none.
    int baseTag = 0;
    QString emptyText;
    // The objects an edit changes; none: the inspected object.
    std::function<QList<ZWObject*>()> targets;
};

// A control bound to a key of the inspected object's property table. It shows the value of the
// inspector's inspected object (disabled when there is none, when its class has not the key or the key
// is read-only) and sends each user edit through the inspector's edit path; a value the key refuses
// puts the shown value back.
class VivuInspectorField : public QObject {
    Q_OBJECT
public:
    // Makes the control for `spec` as `keyClass` declares the key (null when the class has not the key:
    // a line edit, disabled). The control is named after the outlet and tagged; the caller places it.
    VivuInspectorField(VivuInspector* inspector, const VivuInspectorFieldSpec& spec, const ZWClassInfo& keyClass,
                       QWidget* parent = nullptr);

    QWidget* control() const { return m_control; }
    VivuInspectorControl controlKind() const { return m_kind; }
    const VivuInspectorFieldSpec& spec() const { return m_spec; }
    // The key's title in the class table, or the key.
    QString title() const { return m_title; }

    // Shows the inspected object's value.
    void updateDisplay();

private:
    void build(const ZWPropertyAccessor* property, QWidget* parent);
    void edited(const QVariant& controlValue);
    QVariant toControl(const QVariant& model) const;
    QVariant modelValueShown() const;
    void fillObjectPopUp();

    QPointer<VivuInspector> m_inspector;
    VivuInspectorFieldSpec m_spec;
    VivuInspectorControl m_kind = VivuInspectorControl::TextField;
    QString m_title;
    QList<ZWPropertyOption> m_options;
    const ZWClassInfo* m_objectClass = nullptr;
    bool m_integer = false;
    bool m_showing = false;
    QPointer<QWidget> m_control;
};
