#pragma once

#include <QtGlobal>
#include <memory>

class QBTShadow;
class TBNNode;

// What the iOS element view descriptions and the controller's data-bound sections ask of element kinds
// whose classes come later (lists and grids, pickers) or that several kinds answer alike (shadows). Each is
// found with dynamic_cast on the element; one without it is passed over as an element that does not answer.
// Nested blocks answer QBTNestedFragmentHolding, lists QBTListFragmentHolding and QBTDataSheetSourcing
// (QBTFragmentNeighbours.h) besides these, and stencils QBTStencilContentSizing
// (QBTNestedLayoutHooks.h).

// A List/Grid element: a nested block that shows its stencil once per row of its data sheet and keeps a
// private copy of that sheet in the controller.
class QBTIOSListGridExporting {
public:
    virtual ~QBTIOSListGridExporting() = default;
    // 0 grid, 1 list, 2 horizontal list.
    virtual qint64 gridDisplayType() const = 0;
    // Whether the list scrolls to a row that was updated.
    virtual bool focusesOnUpdatedRow() const = 0;
    // Whether the list shows the sheet's rows last first.
    virtual bool rowOrderReversed() const = 0;
};

// An element with a drop shadow of its own (pattern, graphic, image, expanding box): a preset code
// (QBTClipShadowType, 0 none) and the custom shadow the preset 4096 uses.
class QBTElementShadowing {
public:
    virtual ~QBTElementShadowing() = default;
    virtual quint64 elementShadowType() const = 0;
    virtual std::shared_ptr<QBTShadow> elementShadow() const = 0;
};

// The picker element: its kind (0 date, 1 time, other values other pickers) and the data slots that give
// the earliest and latest date it offers (none when not set).
class QBTIOSPickerDateBounds {
public:
    virtual ~QBTIOSPickerDateBounds() = default;
    virtual qint64 pickerType() const = 0;
    virtual std::shared_ptr<TBNNode> minDateDataSlot() const = 0;
    virtual std::shared_ptr<TBNNode> maxDateDataSlot() const = 0;
};
