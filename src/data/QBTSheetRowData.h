#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json_fwd.hpp>

// Rows on their way into a data sheet, as JSON import, the JSON inspector and web-service loading
// share them.
//
// Row data: an ordered list of row records; a row record maps column names (in the order of its
// source, so an import's columns come in the file's order) to a cell record: a "type" ("text",
// "json", "image" or "inline-html") and a "value" (a plain value; for "json" the JSON text, for
// "image" an image URL, for "inline-html" an HTML fragment).
//
// Packed rows: the maps from column name to final value handed to the sheet's parseRowsFromJSONArray
// (texts and numbers, loaded pictures, the plain text of HTML).
struct QBTSheetCellRecord {
    QString type;
    QVariant value;
};
using QBTSheetRowRecord = QList<QPair<QString, QBTSheetCellRecord>>;
using QBTSheetRows = QList<QBTSheetRowRecord>;

class QBTSheetRowData {
public:
    // A value that is not an array counts as an array of that one value. Each element that is an
    // object gives a row record, in order; other elements are skipped (counted in `skipped`). Nested
    // arrays and objects become "json" cells holding their compact JSON text; other values "text" cells.
    static QBTSheetRows parseRowDataFromJSONObject(const nlohmann::ordered_json& json, qsizetype* skipped = nullptr);

    // The URLs of the "image" cells, each once, in order of appearance.
    static QStringList imageURLs(const QBTSheetRows& rows);
    // Whether an image URL may be loaded: http and https only.
    static bool isLoadableImageURL(const QString& url);

    // Packs row records: absent and null values are left out; "image" cells take their picture from
    // `images` (by URL) and are left out when there is none (logged); "inline-html" becomes the plain
    // text of the fragment, read without loading any resource; other cells keep their value.
    static QVariantList packRowData(const QBTSheetRows& rows, const QHash<QString, QImage>& images = {});

    // The plain text of an HTML fragment; nothing it names (pictures, style sheets) is loaded.
    static QString plainTextOfHTML(const QString& fragment);
};
