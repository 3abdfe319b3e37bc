#pragma once

#include "VivuInspectorField.h"

#include <QList>
#include <memory>
#include <vector>

class QWidget;

// A panel made of fields only: a titled row per field, in the order of the list.
class VivuInspectorPanel {
public:
    QWidget* view() const { return m_view; }
    const std::vector<std::unique_ptr<VivuInspectorField>>& fields() const { return m_fields; }
    // The field of `outlet`, or null.
    VivuInspectorField* field(const QString& outlet) const;
    // Shows the inspected object's values in every field.
    void updateDisplay();

private:
    friend class VivuInspectorPanelBuilder;
    QWidget* m_view = nullptr;
    std::vector<std::unique_ptr<VivuInspectorField>> m_fields;
};

// Builds a panel from a field list, reading each key's kind and traits from `keyClass`'s table.
class VivuInspectorPanelBuilder {
public:
    static std::unique_ptr<VivuInspectorPanel> build(VivuInspector* inspector, const ZWClassInfo& keyClass,
                                                     const QList<VivuInspectorFieldSpec>& fields,
                                                     QWidget* parent = nullptr);
};
