#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The parsed reply of a request to one of the maker's web services.
struct QBTGenericWebReturnData {
    QString itemId;
    qint64 revision = 0;
    QVariantMap contentDict;   // the reply when it is a JSON object
    QVariantList contentArray; // the reply when it is a JSON array
    QByteArray contentData;    // the raw reply
};
