// Rows imported into a data sheet from JSON text: read, turned into row records, packed (no picture is
// loaded: URLs only name them) and handed to a sheet. Nothing a row names may be read.

#include "PlinthFuzz.h"
#include "QBTDataSheetNode.h"
#include "QBTSheetRowData.h"
#include "ZWJSON.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(PlinthFuzzBytes(data, size));
    if (!json)
        return 0;
    qsizetype skipped = 0;
    const QBTSheetRows rows = QBTSheetRowData::parseRowDataFromJSONObject(*json, &skipped);
    const qsizetype elements = json->is_array() ? qsizetype(json->size()) : 1;
    if (rows.size() + skipped != elements)
        PlinthFuzzFinding("rows and skipped elements do not add up to the elements read");
    for (const QString& url : QBTSheetRowData::imageURLs(rows))
        QBTSheetRowData::isLoadableImageURL(url);
    // As read, then with the text cells of the first rows taken as picture URLs and as HTML fragments
    // (the types a web service gives its cells).
    QVariantList packed;
    for (const char* retype : {"", "image", "inline-html"}) {
        QBTSheetRows typed = *retype ? rows.mid(0, 500) : rows;
        for (QBTSheetRowRecord& row : typed) {
            for (auto& cell : row) {
                if (*retype && cell.second.type == QLatin1String("text"))
                    cell.second.type = QString::fromLatin1(retype);
            }
        }
        const QVariantList result = QBTSheetRowData::packRowData(typed);
        if (result.size() != typed.size())
            PlinthFuzzFinding("packing lost or added rows");
        const QByteArray secret = PlinthFuzzSecret();
        for (const QVariant& row : result) {
            for (const QVariant& value : row.toMap()) {
                if (value.typeId() == QMetaType::QImage)
                    PlinthFuzzFinding("a picture was loaded while packing");
                if (value.toString().toUtf8().contains(secret))
                    PlinthFuzzFinding("a packed text holds a file's contents");
            }
        }
        if (!*retype)
            packed = result;
    }
    QBTDataSheetNode sheet(QStringLiteral("Fuzz"));
    sheet.parseRowsFromJSONArray(packed);
    sheet.inferColumnsFromData();
    return 0;
}
