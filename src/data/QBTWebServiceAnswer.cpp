/*
 * Caps parsed web-service rows at kMaximumRows, takes the column names from the first row, and
 * narrows its picture addresses to those that may be fetched.
 */
#include "QBTWebServiceAnswer.h"

std::optional<QBTWebServiceAnswer> QBTWebServiceAnswer::fromRows(const QBTSheetRows& rows)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return std::nullopt;
    QBTWebServiceAnswer answer;
    answer.rows = rows.mid(0, kMaximumRows);
    // For example, 130 rows keep the first 100 and record 30 as dropped.
    answer.droppedRows = rows.size() - answer.rows.size();
    // Only the first row names the columns; a repeated name is listed once, and names found only
    // in later rows are not listed.
    for (const auto& [name, cell] : rows.first()) {
        if (!answer.columns.contains(name))
            answer.columns.append(name);
    }
    return answer;
}

QStringList QBTWebServiceAnswer::fetchableImageURLs() const
{
    QStringList urls;
    for (const QString& url : QBTSheetRowData::imageURLs(rows)) {
        if (QBTSheetRowData::isLoadableImageURL(url))
            urls.append(url);
    }
    return urls;
}
