#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

// What the shapes panel asks of a shape layer's on-screen control: which shape the canvas has selected,
// and the rows the user chose in the panel. The shape control implements it beside its layer-control
// protocol; the panel reaches it through the layer's editing controller.
class VivuShapeSelectionControlling {
public:
    virtual ~VivuShapeSelectionControlling() = default;

    // The index of the selected shape in the layer's list, or none.
    virtual std::optional<qint64> selectedShapeIndex() const = 0;
    // The shape indexes selected in the panel, ascending; the control selects a shape only when exactly
    // one index is given, and nothing for any other count.
    virtual void setSelectedShapeIndexesFromInspector(const QList<qint64>& indexes) = 0;
};
