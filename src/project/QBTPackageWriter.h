#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The file operations of one package save, each of which a test can make fail.
enum class QBTPackageFileStep {
    MakeFolder, // the new package folder, or a folder inside it
    WriteFile,  // writing a file's bytes
    LinkFile,   // hard-linking a file of the old package (a failure falls back to writing a copy)
    Flush,      // forcing a file or folder to the disk
    Exchange,   // swapping the new package with the old one in one step (a failure falls back to renames)
    Rename,     // a rename of the fallback swap
    RemoveOld,  // removing the old package after the swap (a failure is only logged)
};

// Saves a package folder without ever leaving a half-written one behind: every file goes into a new
// folder beside the package (same parent, unique name), is flushed to the disk, and the new folder
// then takes the package's place atomically (renameat2 with RENAME_EXCHANGE; where the file system
// cannot exchange, the old package is renamed aside, the new one into place, and the old one renamed
// back when that fails). The old package is removed last; failing to remove it is only logged.
//
// Until commit() succeeds the package is untouched; a writer destroyed before that removes its new
// folder. Relative paths are checked with ZWIsSafeRelativePath; the new folder is the writer's own,
// so nothing inside it can lead elsewhere.
//
// The new folder holds a marker file naming the process that writes it (moved out of the package when it
// is swapped in). A save killed midway leaves that folder behind; the next save or open of the package
// removes the folders of its own name whose marker names a process that no longer runs (or this one,
// when none of its writers owns the folder), with one log line. Folders without the marker and links
// are left alone.
//
// The package keeps the permissions of the one it replaces; a new package gets the user's default.
//
// Only real folders are swapped and removed, never anything through a link: a package opened through a
// symbolic link is saved where the link leads (resolvePackagePath, called by the document when it reads
// and writes), and a package path that is a link, a file or anything else but a folder when the swap
// comes fails the save with the old package as it was.
class QBTPackageWriter {
public:
    enum ErrorCode { PackageWriteError = 8101, PackageSwapError = 8102 };

    // Answers false to make the step fail (tests). `relativePath` is the file's path inside the new
    // package, or empty for steps on the package itself.
    using FaultHook = std::function<bool(QBTPackageFileStep step, const QString& relativePath)>;
    static void setFaultHookForTesting(FaultHook hook);

    // The package `path` names: the folder itself, or, when `path` is a symbolic link, the folder it
    // leads to (so that a save replaces that folder and leaves the link in place). An empty string, with
    // `error` filled, when the link leads nowhere or cannot be followed.
    static QString resolvePackagePath(const QString& path, ZWError* error);

    // Removes the folders that unfinished saves of the package at `packagePath` left beside it (see
    // above); answers how many.
    static int removeLeftoverSaves(const QString& packagePath);

    // `what` names the package in log lines ("project package", "plug-in bundle").
    explicit QBTPackageWriter(QString packagePath, QString what = QStringLiteral("project package"));
    ~QBTPackageWriter();
    QBTPackageWriter(const QBTPackageWriter&) = delete;
    QBTPackageWriter& operator=(const QBTPackageWriter&) = delete;

    QString packagePath() const { return m_packagePath; }
    QString newFolderPath() const { return m_newFolder; }

    // Creates the new folder beside the package.
    bool begin(ZWError* error);
    // Writes a file into the new package (parent folders are made) and flushes it.
    bool writeFile(const QString& relativePath, const QByteArray& data, ZWError* error);
    // Makes a folder (and its parents) in the new package; an empty folder is kept as one.
    bool makeFolder(const QString& relativePath, ZWError* error);
    // Copies `sourcePath` into the new package (read whole and written; at most `maxCopySize` bytes).
    // The caller has confined `sourcePath`.
    bool copyFile(const QString& relativePath, const QString& sourcePath, qint64 maxCopySize, ZWError* error);
    // Hard-links `sourcePath` into the new package; where linking fails, copies it as copyFile does.
    bool linkOrCopyFile(const QString& relativePath, const QString& sourcePath, qint64 maxCopySize, ZWError* error);
    // Flushes the new package's folders, swaps it in and removes the old package.
    bool commit(ZWError* error);

    // Bytes written into files (links count nothing).
    qint64 bytesWritten() const { return m_bytesWritten; }

private:
    bool fail(ZWError* error, int code, const QString& text);
    // Checks the path and makes its parent folders in the new package.
    bool prepareTarget(const QString& relativePath, ZWError* error);
    bool makeParents(const QString& relativePath, ZWError* error);
    bool makeFolders(const QStringList& components, qsizetype count, ZWError* error);
    bool flushFolder(const QString& path, const QString& relativePath, ZWError* error);
    bool swapIn(ZWError* error, QString* oldContentsPath);
    void discard();

    QString m_packagePath;
    QString m_what;
    QString m_newFolder;
    QStringList m_folders; // made inside the new package, relative, in the order made
    qint64 m_bytesWritten = 0;
    bool m_committed = false;
};
