/*
 * Collects side-file data while a project encodes, then writes that data into a package folder
 * afterwards. encodeProjectFileDescriptorForData builds a path from the open file contexts plus
 * the file name, checks each component and that the path is unique, and queues {pathComps, data}.
 * The map it returns carries only pathComps. writeProjectFilesToPackage replays the queue in
 * hand-out order, checks each path again and resolves the real parent folder before writing. The
 * context stack and the set of handed-out paths are shared by the descriptor, name-check and
 * deferral calls, so a context must be entered before the descriptors inside it are requested.
 */
#include "VivuKeyedArchiver.h"

#include "ZWLog.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QSaveFile>

VivuKeyedArchiver::VivuKeyedArchiver(ZWObject* project, const QString& projectPath)
    : m_project(project), m_projectPath(projectPath)
{
}

bool VivuKeyedArchiver::isSafePathComponent(const QString& component)
{
    // Refuses exactly the components that could climb out of the package or split into several:
    // empty, ".", "..", any "/", and an embedded NUL. "a..b" passes; ".." does not.
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..") &&
           !component.contains(QLatin1Char('/')) && !component.contains(QChar(0));
}

void VivuKeyedArchiver::enterFileContext(const QString& component)
{
    m_contextStack.enter(component);
}

void VivuKeyedArchiver::exitFileContext(const QString& component)
{
    m_contextStack.exit(component, ZW_METHOD_NAME);
}

QVariantMap VivuKeyedArchiver::encodeProjectFileDescriptorForData(const QByteArray& data, const QString& name)
{
    // Once the encoding has failed, no further files are queued.
    if (data.isNull() || name.isEmpty() || hasFailed())
        return {};
    // This is a copy of the stack, so appending the name leaves the open contexts unchanged.
    // Contexts [clip3] and name pic.png give [clip3, pic.png].
    QStringList components = m_contextStack.components();
    components.append(name);
    for (const QString& c : components) {
        if (!isSafePathComponent(c)) {
            failWithError(ZWError(kVivuErrorDomain, UnsafeProjectFilePathError,
                                  QStringLiteral("the project file \"%1\" would not lie inside the project package")
                                      .arg(components.join(QLatin1Char('/')))));
            return {};
        }
    }
    const QString path = components.join(QLatin1Char('/'));
    // Paths are compared as joined strings. A second pic.png inside clip3 collides with the first;
    // a pic.png at the top level does not.
    if (m_pathsHandedOut.contains(path)) {
        failWithError(ZWError(kVivuErrorDomain, DuplicateProjectFileError,
                              QStringLiteral("two objects of the project write the same file \"%1\" in the project "
                                             "package; one of them would be lost")
                                  .arg(path)));
        return {};
    }
    m_pathsHandedOut.insert(path);
    // The data is held here, in hand-out order, until the package is written.
    m_projectFileDescs.append({{QStringLiteral("pathComps"), components}, {QStringLiteral("data"), data}});
    return {{QStringLiteral("pathComps"), components}};
}

bool VivuKeyedArchiver::isProjectFileNameTaken(const QString& name) const
{
    QStringList components = m_contextStack.components();
    components.append(name);
    // Uses the same path rule as the descriptor call, but makes no safety check and records
    // nothing.
    return m_pathsHandedOut.contains(components.join(QLatin1Char('/')));
}

bool VivuKeyedArchiver::writeProjectFilesToPackage(const QString& packagePath, ZWError* error) const
{
    auto failed = [&](int code, const QString& text) {
        ZWLog(QStringLiteral("** can't write project file: %@"), text);
        return ZWError::set(error, kVivuErrorDomain, code, text);
    };
    if (!QDir().mkpath(packagePath))
        return failed(ProjectFileWriteError,
                      QStringLiteral("the project package folder \"%1\" could not be created").arg(packagePath));
    // Resolved only after mkpath, because canonicalFilePath gives an empty string for a path that
    // does not exist.
    const QString packageRoot = QFileInfo(packagePath).canonicalFilePath();

    for (const QVariantMap& desc : m_projectFileDescs) {
        const QStringList components = desc.value(QStringLiteral("pathComps")).toStringList();
        const QString relative = components.join(QLatin1Char('/'));
        // The components are checked again as they come back out of the stored variants. An empty
        // list would name the package folder itself.
        if (components.isEmpty() || !std::all_of(components.begin(), components.end(), isSafePathComponent))
            return failed(UnsafeProjectFilePathError,
                          QStringLiteral("the project file \"%1\" would not lie inside the project package").arg(relative));
        const QString path = packagePath + QLatin1Char('/') + relative;
        const QString parent = QFileInfo(path).path();
        // With a single component, the parent is the package folder made above.
        if (components.size() > 1 && !QDir().mkpath(parent))
            return failed(ProjectFileWriteError, QStringLiteral("the folder \"%1\" could not be created").arg(parent));
        // A folder or link left in the package must not carry the file elsewhere.
        const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
        // The resolved parent must be the package root or lie under it. The "/" suffix stops a
        // sibling such as "pkg-other" from matching "pkg".
        if (canonicalParent != packageRoot && !canonicalParent.startsWith(packageRoot + QLatin1Char('/')))
            return failed(UnsafeProjectFilePathError,
                          QStringLiteral("the project file \"%1\" would not lie inside the project package").arg(relative));
        // A link at the file's own place is removed first, so the write lands on a plain file in
        // the package.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);

        const QByteArray data = desc.value(QStringLiteral("data")).toByteArray();
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // at that path as it was. The first failure stops the loop; files written before it stay
        // written.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            return failed(ProjectFileWriteError, QStringLiteral("the project file \"%1\" could not be written: %2")
                                                     .arg(path, file.errorString()));
    }
    return true;
}
