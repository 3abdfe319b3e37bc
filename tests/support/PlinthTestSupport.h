#pragma once

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QMap>
#include <QString>
#include <utility>

// Paths of the test data folders (set by CTest; fall back to the source tree).
QString PlinthFixturePath(const QString& relative = {});
QString PlinthGoldenPath(const QString& relative = {});
QString PlinthStubPath(const QString& relative = {});

// The name and the bytes of every file of the fixture folder `relative` that matches `pattern`, by name;
// none when the folder holds none (or one cannot be read).
QList<std::pair<QString, QByteArray>> PlinthReadFixtureFiles(const QString& relative, const QString& pattern);

// Every file below `folder` (hidden ones too), by path relative to it → its bytes.
QMap<QString, QByteArray> PlinthFilesBelow(const QString& folder);

// Compares `actual` with the golden file `relative`. With PLINTH_UPDATE_GOLDEN=1 in the environment
// the golden file is rewritten instead. Returns an empty string when they match, else a message.
QString PlinthCompareGolden(const QString& relative, const QByteArray& actual);

// Compares a tree of files (relative path → bytes, as PlinthFilesBelow gives them) with the golden folder
// `relative`: the same paths, the same bytes (a ".gitignore" of the tree is kept as ".gitignore.golden").
// With PLINTH_UPDATE_GOLDEN=1 the folder is written afresh instead. Returns an empty string when they
// match, else one line per difference.
QString PlinthCompareGoldenFiles(const QString& relative, const QMap<QString, QByteArray>& files);

// Checks with `node --check` that `body` parses as the body of a JavaScript function of the given
// parameters. Returns an empty string when it does, else the tool's complaint.
QString PlinthCheckJavaScriptFunctionBody(const QString& body, const QString& parameters = QStringLiteral("ctx"));

// Points fontconfig at the project's own configuration so text renders alike everywhere.
void PlinthTestUseProjectFonts();

// An export folder whose path never changes, for exports whose bytes depend on their folder's path (the
// Xcode project's object identifiers): /tmp/plinthwork-golden-exports/<name>, emptied, and held for this
// process while the object lives, so that test runs of other checkouts on the machine wait their turn.
class PlinthFixedExportFolder {
public:
    explicit PlinthFixedExportFolder(const QString& name);
    ~PlinthFixedExportFolder();
    PlinthFixedExportFolder(const PlinthFixedExportFolder&) = delete;
    PlinthFixedExportFolder& operator=(const PlinthFixedExportFolder&) = delete;

    const QString& path() const { return m_path; }
    bool isHeld() const { return m_lock.isLocked(); }

private:
    QString m_path;
    QLockFile m_lock;
};
