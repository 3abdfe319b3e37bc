/*
 * Checks that ZWWriteFileUnflushed writes new files with the default permissions, replaces
 * existing files keeping their mode, and writes through symbolic links. A failing writer callback
 * or a missing folder must return false with a reason, leaving the old file as it was and no extra
 * entries. Helpers read a file's bytes, its permission bits and a folder's full listing.
 */
#include "ZWUnflushedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // An unreadable file gives a marker that no expected content equals, so the check fails
    // instead of matching empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    // Only the permission bits (07777) are kept, without the file-type bits; a failed stat gives
    // 0.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed so that any file left behind by a write would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(ZWUnflushedFile, WritesReplacesAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QString reason;
    ASSERT_TRUE(ZWWriteFileUnflushed(path, QByteArray("first"), &reason)) << reason.toStdString();
    EXPECT_EQ(contents(path), QByteArray("first"));
    // A new file gets what a plain new file gets.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A plain file created in the same folder under the same umask gives the mode a new file is
    // expected to have.
    EXPECT_EQ(modeOf(path), modeOf(plain.fileName()));
    ASSERT_TRUE(plain.remove());

    // A file that exists is replaced and keeps its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(ZWWriteFileUnflushed(path, QByteArray("second, longer"), &reason)) << reason.toStdString();
    EXPECT_EQ(contents(path), QByteArray("second, longer"));
    EXPECT_EQ(modeOf(path), mode_t(0640));

    // A link is written through: it stays a link, its target gets the bytes.
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(ZWWriteFileUnflushed(link, QByteArray("through"), &reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(path), QByteArray("through"));
    // Only these two names remain: the write leaves no extra file behind and does not replace the
    // link with a regular file.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("link")}));
}

TEST(ZWUnflushedFile, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(ZWWriteFileUnflushed(path, QByteArray("old")));
    QString reason;
    // The writer puts out some bytes and then returns false, which must fail the whole write.
    EXPECT_FALSE(ZWWriteFileUnflushed(
        path,
        [](QIODevice& device) {
            device.write("half");
            return false;
        },
        &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(contents(path), QByteArray("old"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.txt")});

    reason.clear();
    // A path inside a folder that does not exist fails and creates nothing in the parent folder.
    EXPECT_FALSE(ZWWriteFileUnflushed(dir.filePath(QStringLiteral("missing/b.txt")), QByteArray("x"), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.txt")});
}
