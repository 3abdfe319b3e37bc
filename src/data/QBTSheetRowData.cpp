/*
 * Turns rows from JSON into typed row records, lists and screens the picture addresses those
 * records name, and packs records into the plain value maps a sheet takes. The parser here only
 * makes "json" and "text" cells; packRowData also resolves "image" cells from a hash of pictures
 * the caller fetched by URL, and "inline-html" cells through a text document that loads nothing. A
 * caller collects URLs with imageURLs, keeps those isLoadableImageURL accepts, fetches them, then
 * packs. All functions are static and share no state.
 */
#include "QBTSheetRowData.h"

#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWVariantKinds.h"

#include <QSet>
#include <QTextDocument>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace {
// These tags are the cell "type" texts the header lists; records compare against them by exact,
// case-sensitive text.
const QString kJSONType = QStringLiteral("json");
const QString kTextType = QStringLiteral("text");
const QString kImageType = QStringLiteral("image");
const QString kInlineHTMLType = QStringLiteral("inline-html");

// A document that loads nothing a fragment names: no file, no network, no data URL.
class QBTResourcelessTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // An empty answer for every resource request means setHtml still builds the text, but
    // pictures, style sheets and linked files named by the fragment are never fetched.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// ordered_json keeps object keys in source order, so columns follow the file: {"b":1,"a":[1,2]}
// gives "b" as a text cell holding 1, then "a" as a json cell holding the array's text.
QBTSheetRowRecord rowRecordFromObject(const nlohmann::ordered_json& object)
{
    QBTSheetRowRecord record;
    record.reserve(qsizetype(object.size()));
    for (const auto& [key, value] : object.items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_array() || value.is_object())
            record.append({name, QBTSheetCellRecord{kJSONType, ZWTextFromOrderedJSON(value)}});
        else
            record.append({name, QBTSheetCellRecord{kTextType, ZWVariantFromOrderedJSON(value)}});
    }
    return record;
}
} // namespace

QBTSheetRows QBTSheetRowData::parseRowDataFromJSONObject(const nlohmann::ordered_json& json, qsizetype* skipped)
{
    QBTSheetRows rows;
    qsizetype notObjects = 0;
    // One rule for both shapes, so a lone value and an array element are judged the same way.
    auto take = [&](const nlohmann::ordered_json& element) {
        if (element.is_object())
            rows.append(rowRecordFromObject(element));
        else
            ++notObjects;
    };
    // For example, [{"x":1}, 3, {"y":2}] gives two rows with one skipped, while a lone string
    // gives no rows with one skipped.
    if (json.is_array()) {
        rows.reserve(qsizetype(json.size()));
        for (const nlohmann::ordered_json& element : json)
            take(element);
    } else {
        take(json);
    }
    if (skipped)
        *skipped = notObjects;
    return rows;
}

QStringList QBTSheetRowData::imageURLs(const QBTSheetRows& rows)
{
    QStringList urls;
    // The set answers "seen before?" quickly while the list keeps first-appearance order, so the
    // URLs a, b, a give a, b.
    QSet<QString> seen;
    for (const QBTSheetRowRecord& row : rows) {
        for (const auto& [name, cell] : row) {
            // An "image" cell whose value is not text names no URL and is passed over.
            if (cell.type != kImageType || ZWVariantKind(cell.value) != ZWValueKind::Text)
                continue;
            const QString url = cell.value.toString();
            if (!seen.contains(url)) {
                seen.insert(url);
                urls.append(url);
            }
        }
    }
    return urls;
}

bool QBTSheetRowData::isLoadableImageURL(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString QBTSheetRowData::plainTextOfHTML(const QString& fragment)
{
    QBTResourcelessTextDocument document;
    // The fragment is wrapped as a full UTF-8 page so it is parsed as body content rather than as
    // a whole document.
    document.setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>") + fragment +
                     QStringLiteral("</body></html>"));
    return document.toPlainText();
}

QVariantList QBTSheetRowData::packRowData(const QBTSheetRows& rows, const QHash<QString, QImage>& images)
{
    QVariantList packed;
    packed.reserve(rows.size());
    for (const QBTSheetRowRecord& row : rows) {
        QVariantMap cells;
        for (const auto& [name, cell] : row) {
            const ZWValueKind kind = ZWVariantKind(cell.value);
            // Leaving the key out, rather than storing a null, means the sheet sees the column as
            // absent for that row.
            if (kind == ZWValueKind::None || kind == ZWValueKind::Null)
                continue;
            if (cell.type == kImageType) {
                const QString url = cell.value.toString();
                const QImage image = images.value(url);
                // A URL with no entry in `images` (never fetched, refused, or failed) yields a
                // null QImage, so only that cell is dropped.
                if (image.isNull()) {
                    ZWLog(QStringLiteral("** could not load data sheet image from url: %@"), url);
                    continue;
                }
                cells.insert(name, image);
            } else if (cell.type == kInlineHTMLType) {
                cells.insert(name, plainTextOfHTML(cell.value.toString()));
            } else {
                cells.insert(name, cell.value);
            }
        }
        // A row whose cells were all dropped is still appended as an empty map, so the output has
        // exactly as many entries as `rows`.
        packed.append(cells);
    }
    return packed;
}
