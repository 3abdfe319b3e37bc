// Rows dragged within the element-contents outline: the drag data (CBOR naming the outline, the element
// shown and the rows) as another application may have put it on the drag pasteboard. The reader takes
// the data only when it names the identities given; what reads back writes back to the same rows.

#include "PlinthFuzz.h"
#include "QBTElementContentsOutlineModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = PlinthFuzzBytes(data, size);
    const std::optional<QList<qint64>> rows = QBTElementContentsOutlineModel::treeRowsOfDragData(bytes, 1, 2);
    if (!rows)
        return 0;
    if (QBTElementContentsOutlineModel::treeRowsOfDragData(bytes, 1, 3)
        || QBTElementContentsOutlineModel::treeRowsOfDragData(bytes, 3, 2))
        PlinthFuzzFinding("drag data taken for identities it does not name");
    const QByteArray written = QBTElementContentsOutlineModel::dragDataOfTreeRows(*rows, 1, 2);
    if (QBTElementContentsOutlineModel::treeRowsOfDragData(written, 1, 2) != rows)
        PlinthFuzzFinding("rows read from drag data do not survive writing and reading again");
    return 0;
}
