/*
 * Copies a plug-in bundle folder into a package writer by walking it recursively. copyBundle
 * checks the source, begins the writer, walks the tree and commits only when every step succeeded.
 * Failures from this file carry domain kZWFoundationErrorDomain and code 512; failures from the
 * writer carry whatever it sets. A test hook can make chosen files fail.
 */
#include "QBTPluginBundleCopy.h"

#include "QBTPackageWriter.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>

namespace {

QBTPluginBundleCopy::FaultHook& faultHook()
{
    // A function-local static, so the hook exists before its first use; it is empty by default,
    // and then no file is refused.
    static QBTPluginBundleCopy::FaultHook hook;
    return hook;
}

bool fail(ZWError* error, const QString& description)
{
    // Answers what ZWError::set answers, which the callers hand back as their own failure result.
    return ZWError::set(error, kZWFoundationErrorDomain, 512, description);
}

bool copyFolder(const QString& source, QBTPackageWriter& writer, const QString& relative, int depth, ZWError* error)
{
    // Depth is 0 at the bundle root, so 64 nested levels below it are allowed and a 65th fails the
    // whole copy.
    if (depth > QBTPluginBundleCopy::kMaximumDepth)
        return fail(error, ZWFormat(QStringLiteral("The plug-in's folders are nested deeper than %d levels."),
                                    QBTPluginBundleCopy::kMaximumDepth));
    // Sorted by name, so the writer sees the entries in a fixed order; hidden and system entries
    // are included.
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                             QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString inside = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        // Links are tested before isDir and isFile, because QFileInfo follows links for those;
        // without this test a link to a folder would be walked.
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile())) {
            ZWLog(QStringLiteral("** plugin copy: '%@' is a link or a special file, not copied"), inside);
            continue;
        }
        if (entry.isDir()) {
            // The folder is made in the writer before its contents, so every file has a parent
            // there, and any failure stops the walk at once.
            if (!writer.makeFolder(inside, error) || !copyFolder(entry.filePath(), writer, inside, depth + 1, error))
                return false;
            continue;
        }
        if (faultHook() && !faultHook()(inside))
            return fail(error, ZWFormat(QStringLiteral("The file '%@' could not be copied."), inside));
        // The writer refuses files above kMaximumFileSize, which is 256 MiB.
        if (!writer.copyFile(inside, entry.filePath(), QBTPluginBundleCopy::kMaximumFileSize, error))
            return false;
    }
    return true;
}

} // namespace

void QBTPluginBundleCopy::setFaultHookForTesting(FaultHook hook)
{
    faultHook() = std::move(hook);
}

bool QBTPluginBundleCopy::copyBundle(const QString& sourceFolder, const QString& destinationFolder, const QString& name,
                                     ZWError* error)
{
    const QFileInfo source(sourceFolder);
    // isSymLink is tested first because isDir would follow a link.
    if (source.isSymLink() || !source.isDir())
        return fail(error, ZWFormat(QStringLiteral("'%@' is not a plug-in folder."), sourceFolder));
    // A writer not committed removes what it wrote; the old bundle stays until the new one is whole.
    QBTPackageWriter writer(destinationFolder + QLatin1Char('/') + name, QStringLiteral("plug-in bundle"));
    // The chain short-circuits: commit runs only after a whole walk, and a failed step leaves the
    // writer uncommitted.
    return writer.begin(error) && copyFolder(sourceFolder, writer, QString(), 0, error) && writer.commit(error);
}
