#pragma once

#include "VivuFileContextStack.h"

#include "ZWKeyedUnarchiver.h"
#include "ZWPathConfinement.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// The keyed unarchiver that reads a project: it loads the side files named by project file
// descriptors from the package (falling back to data carried inside a descriptor) and collects the
// plug-ins found missing while objects decode, for the document to report.
//
// The project becomes the delegate when it implements ZWKeyedUnarchiverDelegate, so that it can
// name replacement classes for class names that no longer exist.
//
// A descriptor is untrusted: only regular files inside the package folder are read, through
// ZWReadConfinedFile. A path component that is absolute, empty, "." or "..", or holds a "/", a path
// that leads outside the package (or nowhere) through a symbolic link, and anything that is not a
// regular file of at most kMaxProjectFileSize bytes (a pipe, a device, a huge or sparse file) are
// treated like a missing file, with a log line saying why. A file is never read before its size is
// checked against what its reader takes.
// A side file as the unarchiver read it from the package.
struct VivuProjectFileRecord {
    qint64 size = 0;
    QByteArray sha1;
};

class VivuKeyedUnarchiver : public ZWKeyedUnarchiver {
public:
    static constexpr qint64 kMaxProjectFileSize = qint64(1) << 30;

    VivuKeyedUnarchiver(const QByteArray& data, ZWObject* project, const QString& projectPath);

    ZWObject* projectBeingDecoded() const { return m_project; }
    QString directoryForProjectData() const { return m_projectPath; }

    bool supportsFileContexts() const override { return true; }
    void enterFileContext(const QString& component) override;
    void exitFileContext(const QString& component) override;
    const QStringList& contextStack() const { return m_contextStack.components(); }

    // The file the descriptor names inside the package; its inline "data" when it has no path or the
    // file cannot be read there; a null array when it has neither.
    QByteArray dataForProjectFileDescriptor(const QVariantMap& descriptor) override;
    // The same for a reader that tells from a file's first bytes how large it may be (see
    // ZWReadConfinedFile): a file beyond that, or beyond kMaxProjectFileSize, is refused unread with one
    // log line and listed in projectFilesRefused(); asking for a refused file again answers the inline
    // data at once, without another line.
    QByteArray dataForProjectFileDescriptor(const QVariantMap& descriptor, const ZWConfinedFileLimit& limitFromHead);

    // Called by objects that decode without their plug-in: a non-empty identifier (a service node
    // passes "node::<name>") is recorded; otherwise the object is.
    void pluginMissingForProjectObject(const ZWObjectPtr& object, const QString& packageId, bool didRecoverSavedScript);

    // In the order first recorded, without repeats.
    const QStringList& knownMissingPluginIds() const { return m_knownMissingPluginIds; }
    const QList<ZWObjectPtr>& projectObjectsInInvalidStateFromMissingPlugin() const { return m_invalidObjects; }

    // The side files read from the package, by path relative to it, with their size and SHA-1.
    const QHash<QString, VivuProjectFileRecord>& projectFilesRead() const { return m_projectFilesRead; }
    // The side files refused for their size or their first bytes, by path relative to the package with
    // the reason, in the order refused.
    const QList<std::pair<QString, QString>>& projectFilesRefused() const { return m_projectFilesRefused; }
    bool wasProjectFileRefused(const QString& relativePath) const;

protected:
    // An object deferred by the keyed coder is read inside the file contexts open where it was met.
    QStringList deferralScope() const override { return m_contextStack.components(); }
    void restoreDeferralScope(const QStringList& scope) override { m_contextStack.setComponents(scope); }

private:
    ZWObject* m_project;
    QString m_projectPath;
    VivuFileContextStack m_contextStack;
    QList<ZWObjectPtr> m_invalidObjects;
    QSet<const ZWObject*> m_invalidObjectSet;
    QStringList m_knownMissingPluginIds;
    QSet<QString> m_knownMissingPluginIdSet;
    QHash<QString, VivuProjectFileRecord> m_projectFilesRead;
    QList<std::pair<QString, QString>> m_projectFilesRefused;
};
