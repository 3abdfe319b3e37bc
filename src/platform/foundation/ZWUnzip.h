#pragma once

#include "ZWError.h"

#include <QStringList>

// Unpacking zip archives that may come from anyone, into a folder of ours.
//
// Every entry name is checked like any untrusted path (ZWConfinePath): names that are absolute, that
// hold "..", "." or empty components or backslashes, and names that would lead through an existing
// symbolic link out of the folder are refused. Entries that are symbolic links or special files
// (devices, pipes) are refused too; only folders and plain files are made. A refused entry is logged
// and skipped; the others are unpacked.
//
// Files replace what has their name (a plain file or a link; a folder in the way fails that entry).
// They keep their owner, group and other read/write/execute permission bits from the archive (set-id
// and sticky bits are dropped), always readable and writable by their owner; without stored
// permissions, files get 0644 and folders 0755.
//
// Unpacking runs in time linear in the archive's size and bounded memory; the entry count and the
// bytes written are bounded by the limits, and an archive over them stops unpacking with an error
// (the file being written when the limit was passed is removed).
struct ZWUnzipLimits {
    qint64 maximumEntries = 100000;
    qint64 maximumTotalBytes = qint64(4) * 1024 * 1024 * 1024;
};

struct ZWUnzipResult {
    QStringList unpacked; // relative paths of the entries made, in archive order
    QStringList refused;  // names of the entries refused, in archive order
    QStringList failed;   // names of the entries that could not be written
};

// Unpacks `zipPath` into `folder`, which must exist. True when every entry that was not refused was
// unpacked; false, with `error` filled, when the archive cannot be read, a limit was passed or an
// entry could not be written (the other entries are still unpacked).
bool ZWUnzipToFolder(const QString& zipPath, const QString& folder, ZWUnzipResult* result = nullptr,
                     ZWError* error = nullptr, const ZWUnzipLimits& limits = {});

// Checks every entry of `zipPath` as ZWUnzipToFolder would, writing nothing (`folder` need not exist yet).
// True when no entry would be refused; else false with `error` filled (kZWUnzipRefusedError) and the
// refused names, each logged, in `refused`. Callers that take an archive whole or not at all check first.
bool ZWUnzipCheckEntries(const QString& zipPath, const QString& folder, QStringList* refused = nullptr,
                         ZWError* error = nullptr, const ZWUnzipLimits& limits = {});

// Error codes of kZWFoundationErrorDomain; the user info holds "path" (the archive).
enum : int {
    kZWUnzipOpenError = 440,    // not a zip archive, or unreadable
    kZWUnzipLimitError = 441,   // more entries or bytes than the limits allow
    kZWUnzipWriteError = 442,   // an entry could not be read from the archive or written
    kZWUnzipRefusedError = 443, // an entry would be refused (ZWUnzipCheckEntries)
};
