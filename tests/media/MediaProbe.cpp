/*
 * Reads media files for the tests, through ffprobe's JSON output and by walking the top-level
 * MPEG-4 boxes in the file's bytes.
 */
#include "MediaProbe.h"

#include "MovieTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

QJsonObject probeMedia(const QString& path)
{
    int exitCode = -1;
    const QByteArray probe =
        runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-show_format", "-of", "json", path}, &exitCode);
    // A failed run gives an empty object rather than partial JSON.
    return exitCode == 0 ? QJsonDocument::fromJson(probe).object() : QJsonObject();
}

QJsonObject probedStream(const QJsonObject& probe, const QString& type)
{
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    return {};
}

QStringList topLevelBoxes(const QString& path)
{
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 offset = 0;
    // The walk stops when fewer than 8 header bytes remain or after 100 boxes, so a bad size
    // cannot make it loop forever.
    while (offset + 8 <= file.size() && boxes.size() < 100) {
        file.seek(offset);
        const QByteArray header = file.read(16);
        quint64 size = qFromBigEndian<quint32>(header.constData());
        // Size 1 means a 64-bit size follows the type, in bytes 8 to 15 of the header.
        if (size == 1 && header.size() == 16)
            size = qFromBigEndian<quint64>(header.constData() + 8);
        boxes.append(QString::fromLatin1(header.mid(4, 4)));
        // The type is recorded first, then a size below the 8 header bytes ends the walk. That
        // includes 0, and 1 when the file is too short for the 64-bit size.
        if (size < 8)
            break;
        // A 32-byte box at offset 0 moves the next read to offset 32.
        offset += qint64(size);
    }
    return boxes;
}
