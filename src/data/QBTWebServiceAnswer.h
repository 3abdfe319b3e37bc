#pragma once

#include "QBTSheetRowData.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The rows one web-service read answered, as the sheets it feeds take them: at most the first 100 rows,
// the columns in the key order of the first row as the service produced it, and the picture addresses
// that may be fetched (http and https).
struct QBTWebServiceAnswer {
    static constexpr qsizetype kMaximumRows = 100;

    QStringList columns;
    QBTSheetRows rows;
    // How many rows beyond the first 100 were left out.
    qsizetype droppedRows = 0;

    // None when there are no rows or the first row has no columns.
    static std::optional<QBTWebServiceAnswer> fromRows(const QBTSheetRows& rows);

    // The addresses of the "image" cells that may be fetched, each once, in order.
    QStringList fetchableImageURLs() const;
    // The rows for the sheets: cells without a value left out, pictures from `images` (cells whose picture
    // is missing left out, logged), inline HTML as its text, read without loading anything it names.
    QVariantList packedRows(const QHash<QString, QImage>& images) const { return QBTSheetRowData::packRowData(rows, images); }
};
