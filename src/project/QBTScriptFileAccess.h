#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Where a project's scripts may read files from (the system object's loadData), and the read itself.
//
// Plug-ins come from anyone, and a project opened from elsewhere may carry its own: nothing they run
// may read the user's other files. A script may read a file, by its full path, only
//   - inside the project package or a project-local plug-in folder (QBTScriptFileSources, answered by
//     the project's document),
//   - inside the folder of an installed plug-in or the application's resources,
//   - when the user chose it (or a folder holding it) in an open panel during this run.
// The path is taken as written: it must name the file below one of those folders without "." or ".."
// components, and no symbolic link on the way may lead out of the folder (ZWReadConfinedFile). Any
// other path is refused with kQBTScriptFileNotAllowedError and a log line.
//
// At most kMaximumFileSize + 1 bytes are read: a file holding more fails with
// kZWPatchFileTooLargeError, whatever size the file system reported before the read.
class QBTScriptFileAccess {
public:
    static constexpr qint64 kMaximumFileSize = 33554432; // 32 MiB

    // The application's resources (PLINTH_RESOURCE_DIR until set) and the installed plug-ins' folders.
    static QString applicationResourcesPath();
    static void setApplicationResourcesPath(const QString& path);
    static QStringList installedPluginFolders();
    static void setInstalledPluginFolders(const QStringList& folders);

    // The contents of the file at `path`, read when it lies in one of `projectFolders`, the
    // application's folders or what the user picked; none with `error` filled otherwise.
    static std::optional<QByteArray> readFile(const QString& path, const QStringList& projectFolders,
                                              ZWError* error = nullptr);
};

// What the project's document tells its scripts about where the project lives.
class QBTScriptFileSources {
public:
    virtual ~QBTScriptFileSources() = default;
    // The package folder; empty for a project never saved.
    virtual QString scriptProjectPackagePath() const = 0;
    // Folders of the plug-ins the project carries.
    virtual QStringList scriptProjectPluginFolders() const { return {}; }
};

// Errors of kZWPatchErrorDomain.
enum : int {
    kZWPatchFileTooLargeError = 132000,     // "File is too large to be loaded into memory"
    kQBTScriptFileNotAllowedError = 132001, // the path lies outside what scripts may read
};
