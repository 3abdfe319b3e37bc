#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writing small zip archives in tests.
struct PlinthZipEntry {
    QString name;       // as stored; a folder ends with "/"
    QByteArray data;    // contents of a file, or the target of a link
    int unixMode = -1;  // full Unix mode (type and permissions); -1 stores no Unix attributes
};

// Writes `entries` in order into a new archive at `path`. False when libzip refuses.
bool PlinthWriteZip(const QString& path, const QList<PlinthZipEntry>& entries);
