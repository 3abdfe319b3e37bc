/*
 * Builds a form panel of fields from a spec list and keeps them for lookup and refresh. Each
 * field's widget is parented to the panel's view and placed in the form, while the panel owns the
 * field objects, so dropping the panel also deletes every field and its bindings.
 */
#include "VivuInspectorPanelBuilder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QWidget>

VivuInspectorField* VivuInspectorPanel::field(const QString& outlet) const
{
    // A linear search: with duplicate outlets the first field in list order wins.
    for (const auto& field : m_fields) {
        if (field->spec().outlet == outlet)
            return field.get();
    }
    return nullptr;
}

void VivuInspectorPanel::updateDisplay()
{
    for (const auto& field : m_fields)
        field->updateDisplay();
}

std::unique_ptr<VivuInspectorPanel> VivuInspectorPanelBuilder::build(VivuInspector* inspector,
                                                                     const ZWClassInfo& keyClass,
                                                                     const QList<VivuInspectorFieldSpec>& fields,
                                                                     QWidget* parent)
{
    auto panel = std::make_unique<VivuInspectorPanel>();
    panel->m_view = new QWidget(parent);
    auto* layout = new QFormLayout(panel->m_view);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setVerticalSpacing(6);
    for (const VivuInspectorFieldSpec& spec : fields) {
        // The control is parented to the panel view, so the form row only places it.
        auto field = std::make_unique<VivuInspectorField>(inspector, spec, keyClass, panel->m_view);
        // A check box carries its title itself.
        if (qobject_cast<QCheckBox*>(field->control()))
            layout->addRow(QString(), field->control());
        else
            layout->addRow(field->title(), field->control());
        // The panel owns the field object; its control belongs to the view.
        panel->m_fields.push_back(std::move(field));
    }
    return panel;
}
