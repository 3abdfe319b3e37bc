// Rows on the clipboard for the sheet editor: the property list of row records as another process
// may have put it there. What reads back is a list of records of the right kinds.

#include "PlinthFuzz.h"
#include "QBTSheetEditorController.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QVariantList> records = QBTSheetEditorController::rowRecordsOfClipboardData(PlinthFuzzBytes(data, size));
    if (!records)
        return 0;
    for (const QVariant& record : *records) {
        if (record.toMap().value(QStringLiteral("dataSheetName")).typeId() != QMetaType::QString)
            PlinthFuzzFinding("a row record without a sheet name was accepted");
    }
    return 0;
}
