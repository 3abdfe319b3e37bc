#include "QBTPopUpHelpStrings.h"

#include "PlinthResourceDir.h"
#include "ZWLog.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace popuphelpstrings {

// The table is a small resource of the application; a larger file is not it.
constexpr qint64 kMaximumTableSize = 4 * 1024 * 1024;

QHash<QString, QString> loadTable()
{
    QHash<QString, QString> table;
    const QString path = QStringLiteral(PLINTH_RESOURCE_DIR "/strings/PopUpHelp.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumTableSize) {
        ZWLog(QStringLiteral("** help texts: can't read %@"), path);
        return table;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        ZWLog(QStringLiteral("** help texts: %@ is not a JSON object: %@"), path, error.errorString());
        return table;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    return table;
}

} // namespace popuphelpstrings

QString QBTPopUpHelpStrings::text(const QString& key)
{
    static const QHash<QString, QString> table = popuphelpstrings::loadTable();
    return table.value(key, key);
}
