#pragma once

class VivuShapesTableViewController;

// What the shapes table hands on: the user's row selection and the requests of its buttons and menu. The
// table changes no shape itself; its owner does.
class VivuShapesTableDelegate {
public:
    virtual ~VivuShapesTableDelegate() = default;

    virtual void shapesTableSelectionDidChange(VivuShapesTableViewController* table) = 0;
    virtual void shapesTableDeleteSelection(VivuShapesTableViewController* table) = 0;
    virtual void shapesTableExport(VivuShapesTableViewController* table) = 0;
    virtual void shapesTableImport(VivuShapesTableViewController* table) = 0;
    virtual void shapesTableDuplicateSelection(VivuShapesTableViewController* table) = 0;
    virtual void shapesTableCopySelection(VivuShapesTableViewController* table) = 0;
    virtual void shapesTablePaste(VivuShapesTableViewController* table) = 0;
};
