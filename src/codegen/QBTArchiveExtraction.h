#pragma once

#include "ZWError.h"

#include <QString>
#include <QStringList>
#include <optional>

// Extracting zip archives that plug-ins and projects hand to an export (libzip; no outside process).
//
// Every entry is checked before anything is written: its name must be a safe relative path
// (ZWIsSafeRelativePath: no "..", no absolute path, no backslash …; a directory entry may end in one "/"),
// it may not be a symbolic link or any other special file, and it may not lead through a symbolic link
// already in the folder (ZWConfinePath). One refused entry fails the whole extraction and writes nothing.
// Entries are then written in archive order, each file atomically; a later entry of the same name replaces
// the earlier file. Sizes are checked against kQBTMaxExtractedArchiveBytes before and while extracting. An
// extraction that fails part-way (damaged data, a full disk) takes away the files and folders it made;
// files it replaced stay replaced.

// The most an archive may extract, all entries together.
constexpr qint64 kQBTMaxExtractedArchiveBytes = qint64(2) << 30;

// Extracts the archive at `archivePath` into `folder` (created with its parents when missing). Answers
// every entry name in archive order (directory entries with their "/"), or none with `error` filled
// (domain kQBTAppExportErrorDomain, code kQBTArchiveExtractionError).
std::optional<QStringList> QBTExtractZipArchive(const QString& archivePath, const QString& folder,
                                                ZWError* error = nullptr);

enum : int { kQBTArchiveExtractionError = 4620 };
