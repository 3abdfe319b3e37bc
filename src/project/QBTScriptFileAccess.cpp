/*
 * Decides whether a script may read a file and performs the read. readFile builds candidate (root
 * folder, relative path) pairs from the project's folders, the application's resources, the
 * installed plug-in folders and the paths picked in open panels. It then tries each pair with
 * ZWReadConfinedFile, in that order. The resources path and plug-in folder list are process-wide,
 * behind one mutex, and each getter returns a copy.
 */
#include "QBTScriptFileAccess.h"

#include "PlinthResourceDir.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The mutex guards both fields. The resources path starts at PLINTH_RESOURCE_DIR, and the plug-in
// list starts empty.
struct ApplicationFolders {
    QMutex mutex;
    QString resources = QStringLiteral(PLINTH_RESOURCE_DIR);
    QStringList plugins;
};

ApplicationFolders& applicationFolders()
{
    static ApplicationFolders folders;
    return folders;
}

// A root folder without a trailing slash, and the path below it as written.
struct Candidate {
    QString folder;
    QString relative;
};

// "<folder>/" when the folder can serve as a root: an absolute path other than "/" itself.
QString rootPrefix(const QString& folder)
{
    // Relative or empty folders never act as roots. For example, "/a/b/../c" gives "/a/c/", while
    // "/" and "lib" give an empty string.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    const QString clean = QDir::cleanPath(folder);
    return clean == QLatin1String("/") ? QString() : clean + QLatin1Char('/');
}

} // namespace

QString QBTScriptFileAccess::applicationResourcesPath()
{
    QMutexLocker lock(&applicationFolders().mutex);
    return applicationFolders().resources;
}

void QBTScriptFileAccess::setApplicationResourcesPath(const QString& path)
{
    QMutexLocker lock(&applicationFolders().mutex);
    applicationFolders().resources = path;
}

QStringList QBTScriptFileAccess::installedPluginFolders()
{
    QMutexLocker lock(&applicationFolders().mutex);
    return applicationFolders().plugins;
}

void QBTScriptFileAccess::setInstalledPluginFolders(const QStringList& folders)
{
    QMutexLocker lock(&applicationFolders().mutex);
    applicationFolders().plugins = folders;
}

// Candidates are tried in the order they were added, so a project folder wins over the resources
// or a plug-in folder that also contains the path.
std::optional<QByteArray> QBTScriptFileAccess::readFile(const QString& path, const QStringList& projectFolders,
                                                        ZWError* error)
{
    QList<Candidate> candidates;
    // A relative path, or one holding a NUL character, gets no candidates and falls through to the
    // refusal below.
    if (QDir::isAbsolutePath(path) && !path.contains(QChar(0))) {
        QStringList folders = projectFolders;
        // Each getter takes the lock on its own, so the two lists are copied separately.
        folders << applicationResourcesPath() << installedPluginFolders();
        for (const QString& folder : folders) {
            const QString prefix = rootPrefix(folder);
            // Only the cleaned prefix is compared; the path itself stays as written. For example,
            // "/p/proj/data/x.json" under the folder "/p/proj" gives the pair {"/p/proj",
            // "data/x.json"}.
            if (!prefix.isEmpty() && path.startsWith(prefix))
                candidates.append({prefix.chopped(1), path.mid(prefix.size())});
        }
        for (const QString& picked : ZWPrompter::pathsPickedInOpenPanels()) {
            const QString prefix = rootPrefix(picked);
            if (prefix.isEmpty())
                continue;
            // A picked file matches only itself, and is read as its own name inside its parent
            // folder.
            if (path == picked) {
                const QFileInfo info(picked);
                candidates.append({info.absolutePath(), info.fileName()});
            } else if (path.startsWith(prefix) && QFileInfo(picked).isDir()) {
                // A picked folder admits anything below it. The isDir check keeps a picked file
                // from acting as a root for longer paths.
                candidates.append({prefix.chopped(1), path.mid(prefix.size())});
            }
        }
    }

    for (const Candidate& candidate : candidates) {
        ZWError readError;
        std::optional<QByteArray> data =
            ZWReadConfinedFile(candidate.folder, candidate.relative, kMaximumFileSize, &readError);
        if (data)
            return data;
        // Only a confinement failure moves on to the next candidate. Any other failure of the
        // first readable candidate ends the search.
        if (readError.code == kZWPathNotConfinedError)
            continue; // another folder may still hold the path
        // The confined read flags an oversize file in its user info. This is turned into the patch
        // domain's too-large error; every other error is passed on unchanged.
        if (readError.userInfo.value(QStringLiteral("tooLarge")).toBool())
            ZWError::set(error, kZWPatchErrorDomain, kZWPatchFileTooLargeError,
                         QStringLiteral("File is too large to be loaded into memory"));
        else
            ZWError::set(error, readError);
        return std::nullopt;
    }
    // Reached when there were no candidates or every candidate failed confinement.
    ZWLog(QStringLiteral("** %s: a script may not read \"%@\": it is not inside the project, its plug-ins or the "
                         "application's resources, and was not chosen in an open panel"),
          ZW_METHOD_NAME, path);
    ZWError::set(error, kZWPatchErrorDomain, kQBTScriptFileNotAllowedError,
                 ZWFormat(QStringLiteral("Scripts may read files only by their full path inside the project, its "
                                         "plug-ins or the application's resources, or files chosen in an open panel "
                                         "(\"%@\")."),
                          path),
                 {{QStringLiteral("path"), path}});
    return std::nullopt;
}
