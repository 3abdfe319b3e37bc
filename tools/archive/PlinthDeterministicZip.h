#pragma once

#include <QString>

// Zip archives that are the same bytes for the same folder on every machine: entries sorted by path
// (each folder before what it holds), every entry with the same fixed time, Unix modes 0755 for folders
// and 0644 for files, deflated at the highest level. Links and hidden files ("." names) are left out.
// Used for the archives the application ships (resources/<…>/<name>.zip beside their folder <name>/).
//
// Writes the archive of everything below `folder` to `zipPath` (replacing it). False with `error`
// (when given) filled when the folder cannot be read or the archive cannot be written.
// With `withFolder`, the entries lie below the folder's own name ("Name.plugin/", "Name.plugin/Contents/", …),
// as for bundles that unpack as one folder.
bool PlinthWriteDeterministicZip(const QString& folder, const QString& zipPath, QString* error = nullptr,
                                 bool withFolder = false);
