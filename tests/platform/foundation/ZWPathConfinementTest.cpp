/*
 * Tests ZWConfinePath, ZWIsSafeRelativePath and ZWReadConfinedFile against a real temporary tree
 * full of symbolic links. The first test builds links that stay inside the folder, lead out of it,
 * dangle, loop, or pass through a chain too long for realpath(). It then checks that each relative
 * name is either accepted or refused. An accepted name returns folder + "/" + name with a null
 * error. A refused name returns an empty string with kZWPathNotConfinedError in
 * kZWFoundationErrorDomain and the name under "path" in userInfo. The second test reads files
 * under a byte limit and tells unreadable files apart from names that are not confined.
 */
#include "PlinthHostileFiles.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Succeeds only if the file opens and every byte is written. An existing file is truncated.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

TEST(ZWPathConfinement, ConfinesNamesToTheFolder)
{
    // <tmp>/root is the folder; <tmp>/outside lies next to it.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/root");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/real/deeper")));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/outside")));
    // "inside" is an absolute link to root/real, and "relative" is a relative link from real to
    // its sibling "deeper". "out" is an absolute link to the folder next to root. "up" is "../.."
    // from real, which climbs above root. "dangling" names a missing path outside root, "loop"
    // points at itself, and "dangling inside" is relative to a missing name.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/inside")));
    ASSERT_TRUE(QFile::link(QStringLiteral("deeper"), root + QStringLiteral("/real/relative")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside"), root + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../.."), root + QStringLiteral("/real/up")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/nowhere"), root + QStringLiteral("/dangling")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop"), root + QStringLiteral("/loop")));
    ASSERT_TRUE(QFile::link(QStringLiteral("missing"), root + QStringLiteral("/dangling inside")));
    // An entry the system resolves to a file outside, through a path too long for realpath().
    ASSERT_TRUE(writeFile(tmp.path() + QStringLiteral("/secret"), "outside"));
    // The chain is opened at the OS level and must yield the outside file's contents, so refusing
    // "long" later is a meaningful result.
    ASSERT_TRUE(PlinthMakeOverlongLinkChain(root, QStringLiteral("long"), tmp.path() + QStringLiteral("/secret")));
    QFile throughChain(root + QStringLiteral("/long"));
    ASSERT_TRUE(throughChain.open(QIODevice::ReadOnly));
    ASSERT_EQ(throughChain.readAll(), QByteArray("outside")); // the chain really leads out

    // Allowed rows include parts that do not exist yet and names that merely begin with dots.
    // Refused rows cover an empty name, an absolute path, any ".." or "." part, an empty part, a
    // trailing slash, backslashes, an embedded NUL, and every link that leaves the folder or
    // resolves to nothing.
    const struct {
        QString path;
        bool allowed;
    } rows[] = {
        {QStringLiteral("a.txt"), true},
        {QStringLiteral("real/deeper/new folder/new file.png"), true},
        {QStringLiteral("not yet/there"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("..."), true},
        {QStringLiteral("inside/x"), true},           // a link that stays inside
        {QStringLiteral("real/relative/x"), true},
        {QString(), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../root/a"), false},
        {QStringLiteral("a/../.."), false},
        {QStringLiteral("a/../b"), false},            // no ".." at all, even where it would stay inside
        {QStringLiteral("./a"), false},
        {QStringLiteral("a//b"), false},
        {QStringLiteral("a/"), false},
        {QStringLiteral("a\\..\\..\\b"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {QStringLiteral("out"), false},               // the link itself leads outside
        {QStringLiteral("out/x"), false},
        {QStringLiteral("real/up/x"), false},         // a relative link climbing out
        {QStringLiteral("dangling"), false},          // writing through it would land outside
        {QStringLiteral("dangling/x"), false},
        {QStringLiteral("dangling inside"), false}, // relative, but nothing is there
        {QStringLiteral("loop"), false},            // a link to itself leads nowhere
        {QStringLiteral("loop/x"), false},
        {QStringLiteral("long"), false},
        {QStringLiteral("long/x"), false},
    };
    for (const auto& row : rows) {
        ZWError error;
        const QString confined = ZWConfinePath(root, row.path, &error);
        // An empty result is the only sign of refusal.
        EXPECT_EQ(!confined.isEmpty(), row.allowed) << row.path.toStdString();
        if (row.allowed) {
            // The accepted result is plain concatenation, not a resolved path, so "inside/x" keeps
            // the link's name.
            EXPECT_EQ(confined, root + QLatin1Char('/') + row.path);
            EXPECT_TRUE(error.isNull());
        } else {
            EXPECT_EQ(error.domain, kZWFoundationErrorDomain);
            EXPECT_EQ(error.code, kZWPathNotConfinedError);
            EXPECT_TRUE(error.description.contains(QStringLiteral("not allowed"))) << error.description.toStdString();
            EXPECT_EQ(error.userInfo.value(QStringLiteral("path")).toString(), row.path);
        }
    }
    // A folder given by another path (a link to it): absolute links naming either path stay inside.
    const QString alias = tmp.path() + QStringLiteral("/alias");
    // With the folder reached through a link, results keep the alias prefix. "inside" names root's
    // own path and "through alias" names the alias, and both are accepted. "out" is still refused.
    ASSERT_TRUE(QFile::link(root, alias));
    EXPECT_EQ(ZWConfinePath(alias, QStringLiteral("inside/x")), alias + QStringLiteral("/inside/x"));
    ASSERT_TRUE(QFile::link(alias + QStringLiteral("/real"), root + QStringLiteral("/through alias")));
    EXPECT_FALSE(ZWConfinePath(alias, QStringLiteral("through alias/x")).isEmpty());
    EXPECT_TRUE(ZWConfinePath(alias, QStringLiteral("out/x")).isEmpty());

    // The name checks alone need no folder.
    EXPECT_TRUE(ZWIsSafeRelativePath(QStringLiteral("out/x")));
    EXPECT_FALSE(ZWIsSafeRelativePath(QStringLiteral("a/../b")));
    // An empty folder refuses every name.
    EXPECT_TRUE(ZWConfinePath(QString(), QStringLiteral("a")).isEmpty());
    PlinthRemoveTree(root);
}

TEST(ZWPathConfinement, ReadsOnlyRegularFilesInsideTheFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/root");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/folder")));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/folder/file.txt"), "inside"));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/empty"), QByteArray()));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/eleven.bin"), "0123456789a"));
    ASSERT_TRUE(writeFile(tmp.path() + QStringLiteral("/secret"), "outside"));
    ASSERT_TRUE(QFile::link(QStringLiteral("folder/file.txt"), root + QStringLiteral("/alias")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/folder"), root + QStringLiteral("/absolute")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/secret"), root + QStringLiteral("/out")));
    ASSERT_TRUE(PlinthMakeOverlongLinkChain(root, QStringLiteral("long"), tmp.path() + QStringLiteral("/secret")));
    // A pipe nobody writes to would block a plain open forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);

    // A null expected value marks a refused row. For those rows, code is the error to expect and
    // info is a userInfo key whose value must be true.
    const struct {
        const char* path;
        QByteArray expected; // null: refused
        int code;
        const char* info; // a user-info flag that must be set
    } rows[] = {
        {"folder/file.txt", "inside", 0, nullptr},
        {"empty", QByteArray(""), 0, nullptr},
        {"alias", "inside", 0, nullptr},
        {"absolute/file.txt", "inside", 0, nullptr},
        {"eleven.bin", QByteArray(), kZWConfinedFileUnreadableError, nullptr}, // over the limit of 10
        {"folder", QByteArray(), kZWConfinedFileUnreadableError, "isDirectory"},
        {"pipe", QByteArray(), kZWConfinedFileUnreadableError, nullptr},
        {"gone", QByteArray(), kZWConfinedFileUnreadableError, "notFound"},
        {"folder/file.txt/below", QByteArray(), kZWConfinedFileUnreadableError, "notFound"},
        {"out", QByteArray(), kZWPathNotConfinedError, nullptr},
        {"long", QByteArray(), kZWPathNotConfinedError, nullptr},
        {"../secret", QByteArray(), kZWPathNotConfinedError, nullptr},
    };
    for (const auto& row : rows) {
        ZWError error;
        const std::optional<QByteArray> data =
            ZWReadConfinedFile(root, QString::fromUtf8(row.path), row.expected.isNull() ? 10 : 100, &error);
        if (!row.expected.isNull()) {
            ASSERT_TRUE(data.has_value()) << row.path << ": " << error.description.toStdString();
            EXPECT_EQ(*data, row.expected) << row.path;
            EXPECT_FALSE(data->isNull()) << row.path;
            continue;
        }
        EXPECT_FALSE(data.has_value()) << row.path;
        // "folder/file.txt/below" reports notFound, the same as a missing name. The pipe must be
        // refused without blocking, or the test would hang.
        EXPECT_EQ(error.code, row.code) << row.path << ": " << error.description.toStdString();
        if (row.info) {
            EXPECT_TRUE(error.userInfo.value(QString::fromUtf8(row.info)).toBool()) << row.path;
        }
    }
    PlinthRemoveTree(root);
}
