// Rows dragged within the sheet editor: the drag data (a keyed archive of row indices) as another
// application may have put it on the drag pasteboard. What reads back is a list of whole numbers, no
// longer than the archive's own list, and it writes back to the same list.

#include "PlinthFuzz.h"
#include "QBTSheetEditorController.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<qint64> rows = QBTSheetEditorController::rowsOfDragData(PlinthFuzzBytes(data, size));
    if (rows.isEmpty())
        return 0;
    if (QBTSheetEditorController::rowsOfDragData(QBTSheetEditorController::dragDataOfRows(rows)) != rows)
        PlinthFuzzFinding("rows read from drag data do not survive writing and reading again");
    return 0;
}
