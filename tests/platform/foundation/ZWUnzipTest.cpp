/*
 * Exercises the zip extractor against archives built during the test and against stored hostile
 * fixtures. It checks unpacked contents and unix permission bits, and that entries that would land
 * outside the target folder or write through links are refused. It also checks the error codes for
 * size limits and unreadable input. Each test works in its own temporary directory. Local helpers
 * read files, take raw mode bits and list everything under a folder, so stray writes beside the
 * target are caught.
 */
#include "PlinthTestSupport.h"
#include "PlinthTestZip.h"
#include "ZWLog.h"
#include "ZWUnzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // Answers an empty array when the file cannot be opened, so a missing file never equals any
    // expected non-empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int permissionsOf(const QString& path)
{
    struct stat st;
    // Uses lstat so a symbolic link reports its own mode rather than its target's. Only the
    // permission, set-id and sticky bits (07777) are kept, so a regular file of mode 0100644 gives
    // 0644. A path that does not exist gives -1.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Every path below `folder` except those below `except`, relative to `folder`.
QStringList entriesBelow(const QString& folder, const QString& except)
{
    QStringList found;
    // Hidden and System entries are included so dotfiles, pipes and dangling links left by an
    // extraction still show up.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Skips `except` itself and anything under it. The trailing slash keeps a sibling such as
        // root2 in the list.
        if (path != except && !path.startsWith(except + QLatin1Char('/')))
            found.append(QDir(folder).relativeFilePath(path));
    }
    return found;
}

} // namespace

TEST(ZWUnzip, UnpacksFilesAndFoldersWithTheirPermissions)
{
    QTemporaryDir tmp;
    const QString zip = tmp.filePath(QStringLiteral("good.zip"));
    // Each entry gives a name, contents and a unix mode that includes the file-type bits. A mode
    // of -1 gives the entry no unix attributes.
    ASSERT_TRUE(PlinthWriteZip(zip, {
        {QStringLiteral("bin/"), {}, 040755},
        {QStringLiteral("bin/tool"), "#!/bin/sh\nexit 0\n", 0104755}, // set-user-id is dropped
        {QStringLiteral("docs/readme.txt"), "hello", 0100400},           // always writable by its owner
        {QStringLiteral("plain.txt"), "no unix attributes", -1},
    }));
    const QString root = tmp.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root));
    ZWUnzipResult result;
    ZWError error;
    ASSERT_TRUE(ZWUnzipToFolder(zip, root, &result, &error)) << error.description.toStdString();
    // The folder entry is reported without its trailing slash, and the order follows the archive.
    EXPECT_EQ(result.unpacked, (QStringList{QStringLiteral("bin"), QStringLiteral("bin/tool"),
                                            QStringLiteral("docs/readme.txt"), QStringLiteral("plain.txt")}));
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(readAll(root + QStringLiteral("/bin/tool")), QByteArray("#!/bin/sh\nexit 0\n"));
    EXPECT_EQ(readAll(root + QStringLiteral("/docs/readme.txt")), QByteArray("hello"));
    // 0104755 comes out as 0755, since the set-user-id bit 04000 is removed. 0100400 gains owner
    // write to become 0600. An entry without attributes gets 0644.
    EXPECT_EQ(permissionsOf(root + QStringLiteral("/bin/tool")), 0755);
    EXPECT_EQ(permissionsOf(root + QStringLiteral("/docs/readme.txt")), 0600);
    EXPECT_EQ(permissionsOf(root + QStringLiteral("/plain.txt")), 0644);
}

TEST(ZWUnzip, ReplacesFilesInsteadOfWritingThroughLinks)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root));
    QFile other(root + QStringLiteral("/other.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("untouched");
    other.close();
    // target.txt is a relative link to other.txt in the same folder, so writing through it would
    // overwrite other.txt.
    ASSERT_TRUE(QFile::link(QStringLiteral("other.txt"), root + QStringLiteral("/target.txt")));
    const QString zip = tmp.filePath(QStringLiteral("replace.zip"));
    ASSERT_TRUE(PlinthWriteZip(zip, {{QStringLiteral("target.txt"), "new", 0100644}}));

    ASSERT_TRUE(ZWUnzipToFolder(zip, root));
    // The link itself is replaced by a regular file, while the file it pointed to keeps its old
    // contents.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/target.txt")).isSymLink());
    EXPECT_EQ(readAll(root + QStringLiteral("/target.txt")), QByteArray("new"));
    EXPECT_EQ(readAll(root + QStringLiteral("/other.txt")), QByteArray("untouched"));
}

TEST(ZWUnzip, HostileEntriesAreRefusedAndNothingLandsOutside)
{
    // Each row names a fixture archive and the entries it must refuse, in archive order. Every
    // fixture also holds a harmless kept.txt that must still be unpacked.
    const struct {
        const char* fixture;
        QStringList refused;
    } rows[] = {
        {"parent-escape.zip", {QStringLiteral("../escaped-parent.txt"), QStringLiteral("inner/../../escaped-nested.txt")}},
        {"absolute-path.zip", {QStringLiteral("/tmp/plinthwork-hostile-zip-absolute.txt")}},
        {"backslash-escape.zip", {QStringLiteral("..\\escaped-backslash.txt")}},
        {"symlink-escape.zip", {QStringLiteral("link")}},
        {"special-file.zip", {QStringLiteral("pipe")}},
    };
    // Removes anything left by an earlier run, so the existence check after the loop reflects only
    // this test.
    QFile::remove(QStringLiteral("/tmp/plinthwork-hostile-zip-absolute.txt"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("root"));
        ASSERT_TRUE(QDir().mkpath(root));
        const QString zip = PlinthFixturePath(QStringLiteral("hostile/zip/%1").arg(row.fixture));
        // Checked first: the same entries are refused and nothing is written, not even the folder.
        QStringList refused;
        ZWError checkError;
        // The check answers false as soon as any entry is refused. Its error code marks a refusal
        // rather than an open or limit failure.
        EXPECT_FALSE(ZWUnzipCheckEntries(zip, root + QStringLiteral("/later"), &refused, &checkError));
        EXPECT_EQ(refused, row.refused);
        EXPECT_EQ(checkError.code, kZWUnzipRefusedError);
        EXPECT_EQ(entriesBelow(tmp.path(), root), QStringList());
        EXPECT_TRUE(QDir(root).isEmpty());

        ZWLogCapture log;
        ZWUnzipResult result;
        // Extraction still succeeds when entries are refused. It lists them in result.refused and
        // logs one line for each refused entry.
        EXPECT_TRUE(ZWUnzipToFolder(zip, root, &result));
        EXPECT_EQ(result.refused, row.refused);
        EXPECT_EQ(log.count(QStringLiteral("refused zip entry")), row.refused.size());
        // The harmless entries are still unpacked, and only inside the folder.
        EXPECT_EQ(readAll(root + QStringLiteral("/kept.txt")), QByteArray("inside\n"));
        // Everything in the temporary directory outside root must be absent, for example
        // escaped-parent.txt one level up.
        EXPECT_EQ(entriesBelow(tmp.path(), root), QStringList());
        for (const QString& path : entriesBelow(root, QString()))
            EXPECT_FALSE(QFileInfo(root + QLatin1Char('/') + path).isSymLink()) << path.toStdString();
    }
    // The absolute-path fixture names a file outside any test folder, and it must not exist after
    // all rows have run.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/plinthwork-hostile-zip-absolute.txt")));
}

TEST(ZWUnzip, ArchivesOverTheLimitsOrUnreadableFailClearly)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root));

    ZWError error;
    ZWUnzipLimits small;
    // Caps the total unpacked bytes at 1 MiB. The fixture exceeds the cap, so extraction fails
    // with the limit error and the partly written file is deleted.
    small.maximumTotalBytes = 1024 * 1024;
    EXPECT_FALSE(ZWUnzipToFolder(PlinthFixturePath(QStringLiteral("hostile/zip/expands-8mb.zip")), root, nullptr,
                                 &error, small));
    EXPECT_EQ(error.code, kZWUnzipLimitError);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/zeros.bin"))); // the partial file is gone

    ZWUnzipLimits fewEntries;
    // parent-escape.zip holds at least three entries (two refused plus kept.txt), so a limit of
    // two entries fails before any refusal matters.
    fewEntries.maximumEntries = 2;
    EXPECT_FALSE(ZWUnzipToFolder(PlinthFixturePath(QStringLiteral("hostile/zip/parent-escape.zip")), root, nullptr,
                                 &error, fewEntries));
    EXPECT_EQ(error.code, kZWUnzipLimitError);

    // A file that is not a zip and a missing file both report the open error, not a limit or
    // refusal error.
    EXPECT_FALSE(ZWUnzipToFolder(PlinthFixturePath(QStringLiteral("hostile/zip/not-a-zip.zip")), root, nullptr, &error));
    EXPECT_EQ(error.code, kZWUnzipOpenError);
    EXPECT_FALSE(ZWUnzipToFolder(tmp.filePath(QStringLiteral("missing.zip")), root, nullptr, &error));
    EXPECT_EQ(error.code, kZWUnzipOpenError);
    // "-" matches no path, so all of root is listed, and the failed runs above must have left it
    // empty.
    EXPECT_EQ(entriesBelow(root, QStringLiteral("-")), QStringList());
}
