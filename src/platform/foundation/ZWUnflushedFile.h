#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// Writes a file atomically without flushing it to disk, for files that are made again at will (the
// files of an export, pictures rendered for it): what `write` puts into the device goes to a new file
// beside `path`, which then replaces `path` in one rename, so a reader sees the old file or the whole
// new one, never a part. A file that exists keeps its permissions (a new one gets the user's default);
// a symbolic link at `path` is written through, as the platform's atomic save does. Project packages
// are not written this way: they flush every file (QBTPackageWriter).
//
// False, with the reason in `reason`, when the file could not be written or `write` answers false;
// nothing is left behind then and `path` is as it was.
bool ZWWriteFileUnflushed(const QString& path, const std::function<bool(QIODevice&)>& write, QString* reason = nullptr);
bool ZWWriteFileUnflushed(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
