/*
 * Tests QBTGorvaneLocalData, a key-value store that sends some keys to an account file and the
 * rest to the configuration of the bound project document. Each test gets a fresh temporary folder
 * and builds stores over the same account and cache paths inside it, so a second store in one test
 * reads only what the first put on disk. The tests check where each key lands and that the account
 * file keeps its key order and owner-only permissions. They also check that an unreadable account
 * file is set aside, that a destroyed document unbinds its project, and that the shared instance
 * uses the standard folders.
 */
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTGorvaneLocalData.h"
#include "QBTProjectTypes.h"
#include "ZWJSON.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty content
// instead of stopping the test here.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders first, because the account and cache paths sit several folders
// below the temporary root; ASSERT_TRUE only returns from this helper, so the caller carries on
// after a failed open.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Falls back to an empty map whenever dictionaryFromJSON yields no value, so a comparison sees no
// keys instead of failing on an empty optional.
QVariantMap objectIn(const QString& path)
{
    return dictionaryFromJSON(readAll(path)).value_or(QVariantMap());
}

class GorvaneLocalDataTest : public testing::Test {
protected:
    // Runs before every test, so the project types are registered before any store or document is
    // built.
    void SetUp() override { QBTProjectRegisterTypes(); }

    // Both paths lie inside this fixture's own temporary folder and contain blanks, so no test
    // sees account or cache files from another.
    QString accountPath() const { return root.filePath(QStringLiteral("Support/Gorvane Zavira/gorvane-account.conf")); }
    QString cachePath() const { return root.filePath(QStringLiteral("Caches/Gorvane Zavira/fsCachedData")); }
    // Each call builds an independent store over the same two paths; tests make a second store to
    // show that a value reached the disk and was not only held in memory.
    std::unique_ptr<QBTGorvaneLocalData> makeStore() const
    {
        return std::make_unique<QBTGorvaneLocalData>(accountPath(), cachePath());
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed at the end
    // of each test.
    QTemporaryDir root;
};

} // namespace

// The starting account file has keys in non-alphabetical order and a nested object, to show that
// the rewrite keeps that order rather than sorting.
TEST_F(GorvaneLocalDataTest, AccountKeysGoToTheOwnerOnlyAccountFileAndOtherKeysToTheProject)
{
    // The folder is new for each test, so this removal only makes sure writeAll creates the file
    // from scratch.
    QFile::remove(accountPath());
    writeAll(accountPath(), "{\"zeta\": 1, \"accountName\": \"old\", \"alpha\": {\"b\": 2, \"a\": 1}}");
    // A project whose package path holds blanks.
    const QString package = root.filePath(QStringLiteral("My Projects/App One.plinth"));
    // The package folder is created so the project file checked later has a place inside it.
    QDir().mkpath(package);
    auto store = makeStore();
    QBTDocument document;
    document.setFilePath(package);
    document.setGorvaneConf({{QStringLiteral("appKey"), QStringLiteral("k1")}});
    // Binding the document's patch makes its Gorvane configuration the project side, so
    // non-account keys are read from it and written to it.
    store->setPatch(document.appPatch());
    EXPECT_EQ(store->appPatch(), document.appPatch());

    // accountPassword is in neither the initial account file nor the project configuration, so it
    // reads as an invalid variant.
    EXPECT_FALSE(store->propertyForKey(QStringLiteral("accountPassword")).isValid());
    EXPECT_EQ(store->propertyForKey(QStringLiteral("appKey")), QStringLiteral("k1"));
    // The value comes first and the key second.
    store->setProperty(QStringLiteral("s3cret"), QStringLiteral("accountPassword"));
    store->setProperty(QStringLiteral("ann"), QStringLiteral("accountName"));
    // Writing account keys leaves the document unedited; only the project key set next marks it
    // edited.
    EXPECT_FALSE(document.isDocumentEdited());
    store->setProperty(QStringLiteral("https://api.example/v1"), QStringLiteral("baseUrl"));

    // Account file: every key kept in its order, the new ones at the end; owner-only.
    EXPECT_EQ(readAll(accountPath()), QByteArray("{\n  \"zeta\": 1,\n  \"accountName\": \"ann\",\n  \"alpha\": {\n"
                                                  "    \"b\": 2,\n    \"a\": 1\n  },\n  \"accountPassword\": \"s3cret\"\n}"));
    // Zero-initialised before stat; the 0777 mask keeps only the permission bits, and 0600 means
    // read-write for the owner and nothing for group or others.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(accountPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // allKeys lists only the account file's keys, in file order, with the added accountPassword
    // last; appKey and baseUrl, which live in the project, are absent.
    EXPECT_EQ(store->allKeys(), (QStringList{QStringLiteral("zeta"), QStringLiteral("accountName"),
                                             QStringLiteral("alpha"), QStringLiteral("accountPassword")}));

    // The project key: in the package's file, in the document (marked changed), not in the account.
    EXPECT_EQ(objectIn(package + QStringLiteral("/gorvane-project.conf")),
              (QVariantMap{{QStringLiteral("appKey"), QStringLiteral("k1")},
                           {QStringLiteral("baseUrl"), QStringLiteral("https://api.example/v1")}}));
    EXPECT_EQ(document.gorvaneConf().value(QStringLiteral("baseUrl")), QStringLiteral("https://api.example/v1"));
    // Setting a project key marks the document edited, unlike the two account keys above.
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(store->propertyForKey(QStringLiteral("baseUrl")), QStringLiteral("https://api.example/v1"));
    EXPECT_FALSE(objectIn(accountPath()).contains(QStringLiteral("baseUrl")));
    // The project file is written inside the package folder, not beside the package in its parent
    // folder.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("My Projects/gorvane-project.conf"))));

    // A second store reads back what the first wrote.
    EXPECT_EQ(makeStore()->propertyForKey(QStringLiteral("accountPassword")), QStringLiteral("s3cret"));
}

// The test expects the store not to keep the patch alive: after the document is destroyed,
// appPatch() is null and project keys are no longer found.
TEST_F(GorvaneLocalDataTest, TheProjectIsForgottenWhenItsDocumentCloses)
{
    auto store = makeStore();
    {
        // Heap-allocated in an inner scope so the document is destroyed at the closing brace while
        // the store lives on.
        auto document = std::make_unique<QBTDocument>();
        document->setGorvaneConf({{QStringLiteral("baseUrl"), QStringLiteral("u")}});
        store->setPatch(document->appPatch());
        EXPECT_EQ(store->propertyForKey(QStringLiteral("baseUrl")), QStringLiteral("u"));
    }
    EXPECT_EQ(store->appPatch(), nullptr);
    EXPECT_FALSE(store->propertyForKey(QStringLiteral("baseUrl")).isValid());
    // Keys set now touch no project.
    store->setProperty(QStringLiteral("v"), QStringLiteral("other"));
    EXPECT_EQ(store->propertyForKey(QStringLiteral("other")), QStringLiteral("v"));
}

TEST_F(GorvaneLocalDataTest, AnAccountFileThatDoesNotReadIsKeptAsideAndLoadsAsEmpty)
{
    // Four account files that fail to load; the one labelled too large holds 2 << 20 = 2097152
    // letters inside a single string.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not JSON", "accountName = ann"},
        {"an array", "[{\"accountPassword\": \"x\"}]"},
        {"too large", "{\"accountName\": \"" + QByteArray(2 << 20, 'a') + "\"}"},
        {"not UTF-8", "{\"accountName\": \"\xff\xfe\"}"},
    };
    // Each round rewrites the account file and removes the .unreadable copy left by the previous
    // round, so the comparison below sees only this case's text.
    for (const auto& [what, text] : cases) {
        writeAll(accountPath(), text);
        QFile::remove(accountPath() + QStringLiteral(".unreadable"));
        // Capture begins before the store is built, so any line logged while loading is caught.
        ZWLogCapture log;
        auto store = makeStore();
        EXPECT_TRUE(store->appSupportConf().isEmpty()) << what;
        EXPECT_TRUE(log.contains(QStringLiteral("error parsing gorvane-account.conf"))) << what;
        // After a write, the original bytes are expected under the .unreadable name, and the
        // account file holds only the newly written key.
        store->setProperty(QStringLiteral("pw"), QStringLiteral("accountPassword"));
        EXPECT_EQ(readAll(accountPath() + QStringLiteral(".unreadable")), text) << what;
        EXPECT_EQ(objectIn(accountPath()), (QVariantMap{{QStringLiteral("accountPassword"), QStringLiteral("pw")}})) << what;
    }
    // A missing file loads as empty without a line.
    QFile::remove(accountPath());
    ZWLogCapture log;
    // A missing file is the normal empty state: it loads with no keys and, unlike the unreadable
    // cases, logs nothing.
    EXPECT_TRUE(makeStore()->allKeys().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

// Only the fsCachedData folder and what is under it are removed; its parent folder stays, and a
// second delete with nothing left must not fail.
TEST_F(GorvaneLocalDataTest, DeletingTheCacheRemovesOnlyTheCacheFolder)
{
    writeAll(cachePath() + QStringLiteral("/a/b.json"), "{}");
    auto store = makeStore();
    store->deleteProjectCache();
    EXPECT_FALSE(QFileInfo::exists(cachePath()));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("Caches/Gorvane Zavira"))));
    store->deleteProjectCache(); // nothing there: ignored
}

TEST_F(GorvaneLocalDataTest, TheSharedStoreLivesUnderTheStandardFolders)
{
    // Both calls must return the same object.
    const QBTGorvaneLocalData& store = QBTGorvaneLocalData::sharedInstance();
    EXPECT_EQ(&store, &QBTGorvaneLocalData::sharedInstance());
    // Only the endings are checked, since the leading part comes from the platform's standard
    // locations.
    EXPECT_TRUE(store._appSupportConfPath().endsWith(QStringLiteral("/Gorvane Zavira/gorvane-account.conf")));
    EXPECT_TRUE(store._appCachePath().endsWith(QStringLiteral("/Gorvane Zavira/fsCachedData")));
}
