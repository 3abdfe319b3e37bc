#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the ffprobe tool says of a media file: {"streams": [...], "format": {...}} (empty when it fails).
QJsonObject probeMedia(const QString& path);
// The stream of a type ("video", "audio") in the probe, or an empty object.
QJsonObject probedStream(const QJsonObject& probe, const QString& type);
// The types of the file's top-level MPEG-4 boxes in order ("ftyp", "moov", "mdat", …), read from its bytes.
QStringList topLevelBoxes(const QString& path);
