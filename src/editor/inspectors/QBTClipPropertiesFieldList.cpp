/*
 * Builds inspector panels from a field list and supplies the helpers that field lists are made
 * from. build hands the key class and the field specs to VivuInspectorPanelBuilder, names the
 * panel's view after the interface file, labels any segmented controls that have titles in
 * segmentTitles, and then shows the current values once. Each adapter is a pair of conversions:
 * the first maps a model value to the control, and the second maps the control's value, given the
 * current model value, back to the model.
 */
#include "QBTClipPropertiesFieldList.h"

#include "ZWSegmentedControl.h"

#include <QWidget>
#include <cmath>

std::unique_ptr<VivuInspectorPanel> QBTClipPropertiesFieldList::build(VivuInspector* owner, QWidget* parent) const
{
    // Without a key class there is nothing to bind the fields to, so the caller gets nullptr
    // instead of a panel.
    if (!keyClass)
        return nullptr;
    std::unique_ptr<VivuInspectorPanel> panel = VivuInspectorPanelBuilder::build(owner, *keyClass, fields, parent);
    panel->view()->setObjectName(interfaceFile);
    for (const auto& field : panel->fields()) {
        auto* segments = qobject_cast<ZWSegmentedControl*>(field->control());
        // Titles are looked up by outlet name. A field keeps what the builder gave it when its
        // control is not a segmented control or when its outlet has no entry.
        const auto titles = segmentTitles.constFind(field->spec().outlet);
        if (segments && titles != segmentTitles.constEnd()) {
            // The count is set before the labels so that every index from 0 to n-1 exists. For
            // example, three titles give three segments, labelled in order.
            segments->setSegmentCount(int(titles->size()));
            for (int i = 0; i < int(titles->size()); ++i)
                segments->setLabel(titles->at(i), i);
        }
    }
    // This runs after the titles are set, so the first display already uses the final segments.
    panel->updateDisplay();
    return panel;
}

VivuInspectorFieldSpec QBTClipPropertiesFieldList::field(const QString& outlet, const QString& key,
                                                         VivuInspectorControl control,
                                                         const std::optional<VivuInspectorFieldAdapter>& adapter)
{
    VivuInspectorFieldSpec spec;
    spec.outlet = outlet;
    spec.key = key;
    spec.control = control;
    spec.adapter = adapter;
    // Every field made here gets both follow-ups: after an edit the screen is laid out and
    // notified, and then the panel refreshes.
    spec.followUps = VivuInspectorFollowUp::LayoutAndNotify | VivuInspectorFollowUp::Refresh;
    return spec;
}

VivuInspectorFieldAdapter QBTClipPropertiesFieldList::wholeNumbers()
{
    // Model values reach the control as they are. On the way back, the control's double is rounded
    // to the nearest integer with halves going away from zero (2.5 gives 3, -2.5 gives -3) and
    // stored as a qint64. The current model value is ignored.
    return {[](const QVariant& model) { return model; },
            [](const QVariant& control, const QVariant&) { return QVariant(qint64(std::llround(control.toDouble()))); }};
}

VivuInspectorFieldAdapter QBTClipPropertiesFieldList::bitAllowedAtSegmentZero(int index)
{
    // index picks the bit; for example, index 3 gives the mask 8.
    const qint64 mask = qint64(1) << index;
    // A set bit shows segment 0 and a clear bit shows segment 1. With mask 8, model 12 shows 0 and
    // model 4 shows 1.
    return {[mask](const QVariant& model) { return QVariant((model.toLongLong() & mask) != 0 ? 0 : 1); },
            [mask](const QVariant& control, const QVariant& model) {
                const qint64 bits = model.toLongLong();
                // Only the masked bit changes, and the other bits come from the current model
                // value. Segment 0 on model 4 with mask 8 gives 12; any other segment clears the
                // bit, so model 12 gives 4.
                return QVariant(control.toInt() == 0 ? (bits | mask) : (bits & ~mask));
            }};
}
