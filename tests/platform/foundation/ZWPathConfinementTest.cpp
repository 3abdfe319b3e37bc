#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ZWPathConfinement, ConfinesNamesToTheFolder)
{
    // <tmp>/root is the folder; <tmp>/outside lies next to it.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/root");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/real/deeper")));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/outside")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/inside")));
    ASSERT_TRUE(QFile::link(QStringLiteral("deeper"), root + QStringLiteral("/real/relative")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside"), root + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../.."), root + QStringLiteral("/real/up")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/nowhere"), root + QStringLiteral("/dangling")));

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
    };
    for (const auto& row : rows) {
        ZWError error;
        const QString confined = ZWConfinePath(root, row.path, &error);
        EXPECT_EQ(!confined.isEmpty(), row.allowed) << row.path.toStdString();
        if (row.allowed) {
            EXPECT_EQ(confined, root + QLatin1Char('/') + row.path);
            EXPECT_TRUE(error.isNull());
        } else {
            EXPECT_EQ(error.domain, kZWFoundationErrorDomain);
            EXPECT_EQ(error.code, kZWPathNotConfinedError);
            EXPECT_TRUE(error.description.contains(QStringLiteral("not allowed"))) << error.description.toStdString();
            EXPECT_EQ(error.userInfo.value(QStringLiteral("path")).toString(), row.path);
        }
    }
    // The name checks alone need no folder.
    EXPECT_TRUE(ZWIsSafeRelativePath(QStringLiteral("out/x")));
    EXPECT_FALSE(ZWIsSafeRelativePath(QStringLiteral("a/../b")));
    EXPECT_TRUE(ZWConfinePath(QString(), QStringLiteral("a")).isEmpty());
}
