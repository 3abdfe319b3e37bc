#pragma once

#include "ZWError.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;
class QTemporaryFile;

// The user's standard folders and unique temporary files.
//
//   applicationSupportPath()  QStandardPaths::AppDataLocation (per application)
//   systemApplicationSupportPaths()  the machine-wide data folders of the application (the other
//                             AppDataLocation folders; "<root>/System Application Support" under an override)
//   cachesPath()              QStandardPaths::CacheLocation
//   documentsPath()           QStandardPaths::DocumentsLocation
//   homePath()                the user's home folder
//   preferencesPath()         the folder of the user-defaults file
//   temporaryPath()           the base of every temporary file and folder
//
// None of these folders is created by asking for its path; `createFolder` makes one (with its
// intermediates) when a caller is about to write.
//
// Base-folder override: when a root folder is set (`setBaseFolderOverride`, or the environment variable
// PLINTH_FOLDERS_ROOT when no override is set in code), every folder above lies under that root —
// "<root>/Application Support", "<root>/Caches", "<root>/Documents", "<root>/Home",
// "<root>/Preferences", "<root>/tmp" — so that tests and batch runs never touch the real user's files.
class ZWPlatformFolders {
public:
    static QString applicationSupportPath();
    static QStringList systemApplicationSupportPaths();
    static QString cachesPath();
    static QString documentsPath();
    static QString homePath();
    static QString preferencesPath();
    static QString temporaryPath();

    // An empty path clears the override (the environment variable then applies again).
    static void setBaseFolderOverride(const QString& rootPath);
    // The root in effect (set in code or by the environment), or empty.
    static QString baseFolderOverride();

    // Creates `path` and every missing folder above it. True when the folder exists afterwards; an
    // existing file at the path, or a folder that cannot be made, fills `error` (code
    // kZWFolderCreationError; the user info holds "path" and the system's "errno", and the description
    // its reason and the level that failed).
    static bool createFolder(const QString& path, ZWError* error = nullptr);

    // A new, uniquely named temporary folder "<prefix>-XXXXXX" under temporaryPath(), removed when the
    // returned object is destroyed (unless the caller calls setAutoRemove(false)). Null, with `error`
    // filled, when it cannot be made. `prefix` may not contain a path separator; empty gives "Plinthwork".
    static std::unique_ptr<QTemporaryDir> makeTemporaryFolder(const QString& prefix = {},
                                                              ZWError* error = nullptr);
    // The same, kept after the call: the caller owns the folder and removes it. Empty on failure.
    static QString createTemporaryFolder(const QString& prefix = {}, ZWError* error = nullptr);

    // A new, uniquely named temporary file "<prefix>-XXXXXX<suffix>" under temporaryPath(), created
    // empty and open for reading and writing; removed when the object is destroyed unless
    // setAutoRemove(false) is called. `suffix` is typically an extension with its dot (".png").
    static std::unique_ptr<QTemporaryFile> makeTemporaryFile(const QString& prefix = {},
                                                             const QString& suffix = {},
                                                             ZWError* error = nullptr);
};

// Error codes of kZWFoundationErrorDomain used by the folder helpers.
enum : int {
    kZWFolderCreationError = 401,
    kZWTemporaryItemError = 402,
};
