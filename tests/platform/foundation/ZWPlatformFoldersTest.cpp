/*
 * Tests ZWPlatformFolders with the base folder override pointed at a fresh temporary directory,
 * which the fixture restores afterwards. Every standard path is a fixed name under that root.
 * Asking for a path creates nothing, while createFolder makes all the intermediates and fails with
 * kZWFolderCreationError when a file is in the way. Temporary items are made directly under
 * temporaryPath with unique "prefix-" names. They are removed when their owning objects go out of
 * scope, except the folder from createTemporaryFolder, which stays.
 */
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

// Points every standard folder at a fresh root for the test and restores the previous root.
class ZWPlatformFoldersTest : public ::testing::Test {
protected:
    // The previous override is saved before it is replaced, so TearDown can restore it even when
    // it was empty.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_saved = ZWPlatformFolders::baseFolderOverride();
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
    }
    void TearDown() override { ZWPlatformFolders::setBaseFolderOverride(m_saved); }

    QTemporaryDir m_root;
    QString m_saved;
};

} // namespace

TEST_F(ZWPlatformFoldersTest, StandardFoldersLieUnderTheOverrideRoot)
{
    const QString root = m_root.path();
    EXPECT_EQ(ZWPlatformFolders::applicationSupportPath(), root + QStringLiteral("/Application Support"));
    EXPECT_EQ(ZWPlatformFolders::cachesPath(), root + QStringLiteral("/Caches"));
    EXPECT_EQ(ZWPlatformFolders::documentsPath(), root + QStringLiteral("/Documents"));
    EXPECT_EQ(ZWPlatformFolders::homePath(), root + QStringLiteral("/Home"));
    EXPECT_EQ(ZWPlatformFolders::preferencesPath(), root + QStringLiteral("/Preferences"));
    EXPECT_EQ(ZWPlatformFolders::temporaryPath(), root + QStringLiteral("/tmp"));

    // Asking for a path creates nothing; createFolder makes the intermediates.
    EXPECT_FALSE(QFileInfo::exists(ZWPlatformFolders::documentsPath()));
    // Three levels below Documents, none of which exist yet.
    const QString exported = ZWPlatformFolders::documentsPath() + QStringLiteral("/Plinthwork/Exported Projects/App");
    ZWError error;
    ASSERT_TRUE(ZWPlatformFolders::createFolder(exported, &error)) << error.description.toStdString();
    EXPECT_TRUE(QFileInfo(exported).isDir());
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(ZWPlatformFolders::createFolder(exported)); // already there

    // A file in the way is an error, and stays as it was.
    const QString file = root + QStringLiteral("/blocker");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Both a file standing in for an intermediate and a file at the target itself fail. The file
    // is left as it was.
    EXPECT_FALSE(ZWPlatformFolders::createFolder(file + QStringLiteral("/below"), &error));
    EXPECT_FALSE(ZWPlatformFolders::createFolder(file, &error));
    EXPECT_EQ(error.code, kZWFolderCreationError);
    EXPECT_TRUE(QFileInfo(file).isFile());

    // Clearing the override gives the platform's folders again.
    ZWPlatformFolders::setBaseFolderOverride(QString());
    // This comparison is only made when the PLINTH_FOLDERS_ROOT environment variable is empty,
    // since the expected value is Qt's plain home path.
    if (qEnvironmentVariableIsEmpty("PLINTH_FOLDERS_ROOT")) {
        EXPECT_EQ(ZWPlatformFolders::homePath(), QDir::homePath());
    }
}

TEST_F(ZWPlatformFoldersTest, TemporaryItemsAreUniqueAndCleanedUp)
{
    const QString tmp = ZWPlatformFolders::temporaryPath();
    QString kept;
    {
        ZWError error;
        // Each owner is null on failure, and the inner scope destroys them at its closing brace.
        auto first = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("export"), &error);
        auto second = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("export"), &error);
        ASSERT_TRUE(first && second) << error.description.toStdString();
        EXPECT_NE(first->path(), second->path());
        EXPECT_EQ(QFileInfo(first->path()).absolutePath(), tmp);
        EXPECT_TRUE(QFileInfo(first->path()).fileName().startsWith(QStringLiteral("export-")));

        // The file is returned already open, with the suffix kept at the end of its name.
        auto file = ZWPlatformFolders::makeTemporaryFile(QStringLiteral("thumb"), QStringLiteral(".png"), &error);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->isOpen());
        EXPECT_TRUE(file->fileName().endsWith(QStringLiteral(".png")));
        EXPECT_EQ(QFileInfo(file->fileName()).absolutePath(), tmp);

        // Returns a plain path that nothing owns, so this folder outlives the scope. An empty
        // prefix is accepted.
        kept = ZWPlatformFolders::createTemporaryFolder({}, &error);
        ASSERT_FALSE(kept.isEmpty());
    }
    // The owned items are gone, the kept folder stays.
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QFileInfo(kept).fileName()});

    ZWError error;
    // A prefix holding ".." is refused with kZWTemporaryItemError, and so is a suffix holding a
    // slash.
    EXPECT_EQ(ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("../escape"), &error), nullptr);
    EXPECT_EQ(error.code, kZWTemporaryItemError);
    EXPECT_EQ(ZWPlatformFolders::makeTemporaryFile(QStringLiteral("x"), QStringLiteral("/y"), &error), nullptr);
}
