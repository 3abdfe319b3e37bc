// Rows a web service answers to a reload of its data sheets, as the help block turns them into the
// sheets' rows: the JSON text of the rows, then (after a NUL byte) the body every fetchable picture
// address is answered with ("#repeat N\n" before the body: the body repeated to N bytes, at most 64 MiB).
// The answer keeps at most 100 rows and counts the rest; its columns are the first row's keys in order;
// a picture is decoded only from a body of at most 10 MiB within the decoder's allocation limit; only
// http and https addresses are fetched; inline HTML reads nothing it names.

#include "PlinthFuzz.h"
#include "QBTDataSheetNode.h"
#include "QBTSheetImageLoader.h"
#include "QBTSheetRowData.h"
#include "QBTWebServiceAnswer.h"
#include "ZWJSON.h"

#include <nlohmann/json.hpp>

namespace {

constexpr qint64 kWebRowsMaximumBytes = 10 * 1024 * 1024;
constexpr qint64 kWebRowsRepeatCap = 64 * 1024 * 1024;

QByteArray webRowsPictureBody(const QByteArray& part)
{
    static const QByteArray kRepeat("#repeat ");
    if (!part.startsWith(kRepeat))
        return part;
    const qsizetype end = part.indexOf('\n');
    if (end < 0)
        return part;
    const qint64 size = std::clamp<qint64>(part.mid(kRepeat.size(), end - kRepeat.size()).toLongLong(), 0, kWebRowsRepeatCap);
    const QByteArray unit = part.mid(end + 1);
    if (unit.isEmpty())
        return QByteArray();
    QByteArray body;
    body.reserve(size);
    while (body.size() < size)
        body.append(unit.left(size - body.size()));
    return body;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = PlinthFuzzBytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray text = split < 0 ? input : input.left(split);
    const QByteArray body = split < 0 ? QByteArray() : webRowsPictureBody(input.mid(split + 1));
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(text);
    if (!json)
        return 0;
    const QBTSheetRows rows = QBTSheetRowData::parseRowDataFromJSONObject(*json);
    // The cells' types as a service gives them: "image" and "inline-html" where the row names them so.
    QBTSheetRows typed = rows;
    for (QBTSheetRowRecord& row : typed) {
        for (auto& cell : row) {
            if (cell.first.startsWith(QLatin1String("image")))
                cell.second.type = QStringLiteral("image");
            else if (cell.first.startsWith(QLatin1String("html")))
                cell.second.type = QStringLiteral("inline-html");
        }
    }
    const std::optional<QBTWebServiceAnswer> answer = QBTWebServiceAnswer::fromRows(typed);
    if (!answer) {
        if (!typed.isEmpty() && !typed.first().isEmpty())
            PlinthFuzzFinding("rows with a first column gave no answer");
        return 0;
    }
    if (answer->rows.size() > QBTWebServiceAnswer::kMaximumRows)
        PlinthFuzzFinding("more than 100 rows were kept");
    if (answer->rows.size() + answer->droppedRows != typed.size())
        PlinthFuzzFinding("kept and dropped rows do not add up");
    QStringList firstKeys;
    for (const auto& cell : typed.first())
        if (!firstKeys.contains(cell.first))
            firstKeys.append(cell.first);
    if (answer->columns != firstKeys)
        PlinthFuzzFinding("the columns are not the first row's keys in order");

    QHash<QString, QImage> images;
    const QImage picture = QBTSheetImageLoader::decodeImageData(body, kWebRowsMaximumBytes);
    if (!picture.isNull() && body.size() > kWebRowsMaximumBytes)
        PlinthFuzzFinding("a picture was decoded from a body over the bound");
    if (!picture.isNull() && picture.sizeInBytes() > qsizetype(QBTSheetImageLoader::kImageAllocationLimitMiB) * 1024 * 1024)
        PlinthFuzzFinding("a picture beyond the allocation limit was decoded");
    for (const QString& url : answer->fetchableImageURLs()) {
        if (!QBTSheetRowData::isLoadableImageURL(url))
            PlinthFuzzFinding("an address that is not http or https would be fetched", url);
        if (!picture.isNull())
            images.insert(url, picture);
    }
    const QVariantList packed = answer->packedRows(images);
    if (packed.size() != answer->rows.size())
        PlinthFuzzFinding("packing lost or added rows");
    const QByteArray secret = PlinthFuzzSecret();
    for (const QVariant& row : packed) {
        for (const QVariant& value : row.toMap()) {
            if (value.typeId() != QMetaType::QImage && value.toString().toUtf8().contains(secret))
                PlinthFuzzFinding("a packed text holds a file's contents");
        }
    }
    QBTDataSheetNode sheet(QStringLiteral("Fuzz"));
    sheet.setUserOrderedColumnNames(answer->columns);
    sheet.parseRowsFromJSONArray(packed);
    return 0;
}
