#pragma once

// An element that can write the values a user edits inside it back to the row of its data sheet (the
// list/grid, whose generated code saves each row's edited values). The data-linkage pane offers the
// saves-immediately choice only for such elements.
class QBTDataSheetValueSaving {
public:
    virtual ~QBTDataSheetValueSaving() = default;
    virtual bool canSaveEditedValuesToDataSheet() const = 0;
};
