#pragma once

#include "VivuFileContextStack.h"

#include "ZWKeyedArchiver.h"

#include <QSet>
#include <QStringList>

// The keyed archiver that writes a project: objects with large data (pictures, data-sheet images)
// hand it the data and encode a small project file descriptor in its place; the document writes the
// data as side files inside the package, before the archive itself. A stack of file contexts lets an
// element put the side files of everything inside it into a folder of its own ("clip<tag>").
//
// A descriptor is a dictionary {"pathComps": [component, …]}: the path of the file relative to the
// package folder, the contexts open at the time (outermost first) and then the file name.
//
// Objects reach these calls through ZWCoder::supportsFileContexts(); any other coder keeps the data
// inline. Two descriptors for the same path in one save fail the encoding with an error (the second
// file would silently replace the first).
class VivuKeyedArchiver : public ZWKeyedArchiver {
public:
    enum ErrorCode {
        DuplicateProjectFileError = 1401,
        UnsafeProjectFilePathError = 1402,
        ProjectFileWriteError = 1403,
    };

    // `project` is the document being saved (not owned); `projectPath` the package folder.
    VivuKeyedArchiver(ZWObject* project, const QString& projectPath);

    ZWObject* projectBeingEncoded() const { return m_project; }
    QString directoryForProjectData() const { return m_projectPath; }

    bool supportsFileContexts() const override { return true; }
    void enterFileContext(const QString& component) override;
    void exitFileContext(const QString& component) override;
    const QStringList& contextStack() const { return m_contextStack.components(); }

    // None (an empty map) when `data` is null or `name` empty, or when the path was already handed
    // out in this save (which also fails the encoding).
    QVariantMap encodeProjectFileDescriptorForData(const QByteArray& data, const QString& name) override;

    // Whether a side file of that name in the open file contexts was already handed out in this save.
    bool isProjectFileNameTaken(const QString& name) const;

    // The side files to write, in the order they were handed out: {"pathComps", "data"}.
    const QList<QVariantMap>& projectFileDescriptors() const { return m_projectFileDescs; }

    // Writes every side file into the package folder `packagePath` (normally a new package that is
    // swapped in after the archive is written too), creating parent folders. A path component that is
    // empty, "." or "..", or holds a "/", is refused; any failure answers false with `error` filled.
    bool writeProjectFilesToPackage(const QString& packagePath, ZWError* error = nullptr) const;

    // Whether a path component can name a file or folder inside a package.
    static bool isSafePathComponent(const QString& component);

protected:
    // An object deferred by the keyed coder is written inside the file contexts open where it was met.
    QStringList deferralScope() const override { return m_contextStack.components(); }
    void restoreDeferralScope(const QStringList& scope) override { m_contextStack.setComponents(scope); }

private:
    ZWObject* m_project;
    QString m_projectPath;
    VivuFileContextStack m_contextStack;
    QList<QVariantMap> m_projectFileDescs;
    QSet<QString> m_pathsHandedOut;
};
