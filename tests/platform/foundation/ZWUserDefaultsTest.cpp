/*
 * Tests the JSON-file-backed user defaults store. Registered defaults answer until the user sets a
 * value and never reach the file. Keys of any form and values of each JSON kind survive a round
 * trip through the file. Typed getters convert between kinds, unstorable values are refused with
 * false, and an unparseable file is set aside while the store starts empty. Each test works under
 * a fixture-owned temporary directory and calls synchronize() before reading the file back. The
 * shared standard instance is rebuilt under the platform base-folder override.
 */
#include "ZWCoder.h"
#include "ZWJSON.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWUserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ZWUserDefaultsTest : public ::testing::Test {
protected:
    // Joins the fixture's temporary directory with a file name. The directory is deleted with
    // everything in it when the fixture is destroyed.
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Parses a written preferences file as a JSON dictionary. If the file cannot be opened or
    // parsed, it records a test failure and answers an empty map, so exact comparisons against
    // expected maps still fail clearly.
    static QVariantMap fileContents(const QString& filePath)
    {
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << filePath.toStdString();
        ZWError error;
        const std::optional<QVariantMap> map = dictionaryFromJSON(file.readAll(), &error);
        EXPECT_TRUE(map.has_value()) << error.description.toStdString();
        return map.value_or(QVariantMap());
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZWUserDefaultsTest, RegisteredDefaultsAnswerUntilTheUserSetsAValue)
{
    const QString file = path(QStringLiteral("prefs.json"));
    {
        // The store lives in its own scope so it is destroyed before the file is read back.
        ZWUserDefaults defaults(file);
        defaults.registerDefaults({{QStringLiteral("Vivu::ShowPopUpHelp"), true},
                                   {QStringLiteral("QBT::Sequence::trackSplitOutlineWidth"), 330}});
        // Registered defaults answer reads but are kept in memory only, which is why
        // hasUserValueForKey stays false for them.
        EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Vivu::ShowPopUpHelp")));
        EXPECT_FALSE(defaults.hasUserValueForKey(QStringLiteral("Vivu::ShowPopUpHelp")));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("QBT::Sequence::trackSplitOutlineWidth")), 330);

        // Setters take the value first and the key second.
        defaults.setBool(false, QStringLiteral("Vivu::ShowPopUpHelp"));
        defaults.setInteger(450, QStringLiteral("QBT::Sequence::trackSplitOutlineWidth"));
        EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Vivu::ShowPopUpHelp")));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("QBT::Sequence::trackSplitOutlineWidth")), 450);

        // Removing the user's value brings the registered default back.
        defaults.removeObjectForKey(QStringLiteral("QBT::Sequence::trackSplitOutlineWidth"));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("QBT::Sequence::trackSplitOutlineWidth")), 330);
        // Missing keys answer nothing.
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("nothing::here")).isValid());
        // Each getter signals a missing key its own way: an invalid variant, a null string or an
        // empty optional.
        EXPECT_TRUE(defaults.stringForKey(QStringLiteral("nothing::here")).isNull());
        EXPECT_FALSE(defaults.arrayForKey(QStringLiteral("nothing::here")).has_value());
        ASSERT_TRUE(defaults.synchronize());
    }
    // Only what the user set reaches the file; registered defaults never do.
    const QVariantMap stored = fileContents(file);
    // The width key is absent because its user value was removed, so only the bool set to false
    // remains.
    EXPECT_EQ(stored, (QVariantMap{{QStringLiteral("Vivu::ShowPopUpHelp"), false}}));
}

TEST_F(ZWUserDefaultsTest, KeysAndValueKindsSurviveTheFileExactly)
{
    // Keys QSettings would read as group paths, and keys that look like their own escapes.
    const QVariantMap flags{{QStringLiteral("screenGuides"), true}, {QStringLiteral("triggeredElements"), false}};
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so it survives only if
    // stored as an integer. The value 2.0 must stay a double rather than turning into an integer.
    const QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("QBT::didExplainHideDevicePreviews::t"), 1234567.25},
        {QStringLiteral("QBTCanvasViewFlags"), flags},
        {QStringLiteral("standardPluginInstalledVersion::dir/file.zip"), QStringLiteral("2.1")},
        {QStringLiteral("a/b"), 1},
        {QStringLiteral("a%2Fb"), 2},
        {QStringLiteral("a\\b"), 3},
        {QStringLiteral("/lead//double/trail/"), 4},
        {QStringLiteral("100%"), 5},
        {QStringLiteral("General"), 6},
        {QStringLiteral("Grüße::名前"), QStringLiteral("ünïcode")},
        {QStringLiteral("whole double"), 2.0},
        {QStringLiteral("big"), Q_INT64_C(9007199254740993)},
        {QStringLiteral("TavrinStore::queue"), QVariantList{1, QStringLiteral("two"), 3.5, QVariantList{true}}},
    };

    const QString file = path(QStringLiteral("keys.json"));
    {
        ZWUserDefaults defaults(file);
        // setObject answers false for values it cannot store, so each key is asserted on its own
        // and named on failure.
        for (const auto& [key, value] : values)
            ASSERT_TRUE(defaults.setObject(value, key)) << key.toStdString();
        ASSERT_TRUE(defaults.synchronize());
    }

    // The file holds every key as given, with the kind of its value.
    const QVariantMap stored = fileContents(file);
    // Equal sizes mean no key was split into groups, merged or duplicated.
    EXPECT_EQ(stored.size(), values.size());
    for (const auto& [key, value] : values) {
        ASSERT_TRUE(stored.contains(key)) << key.toStdString();
        // Both sides are rendered with ZWJSON, so maps, lists and numbers compare by their
        // serialized form.
        EXPECT_EQ(ZWJSON().stringWithObject(stored.value(key)), ZWJSON().stringWithObject(value)) << key.toStdString();
    }

    // A file written elsewhere (a copy, so no cached state is shared) reads back key for key.
    const QString copy = path(QStringLiteral("copy.json"));
    ASSERT_TRUE(QFile::copy(file, copy));
    ZWUserDefaults reread(copy);
    for (const auto& [key, value] : values)
        EXPECT_EQ(ZWJSON().stringWithObject(reread.objectForKey(key)), ZWJSON().stringWithObject(value))
            << key.toStdString();
    // The whole double must come back typed as Double, not as an integer.
    EXPECT_EQ(reread.objectForKey(QStringLiteral("whole double")).metaType().id(), QMetaType::Double);
    // The integer just above 2^53 must come back exact, which would fail if it had passed through
    // a double.
    EXPECT_EQ(reread.integerForKey(QStringLiteral("big")), Q_INT64_C(9007199254740993));
    EXPECT_EQ(reread.dictionaryForKey(QStringLiteral("QBTCanvasViewFlags")), flags);
    EXPECT_EQ(reread.arrayForKey(QStringLiteral("TavrinStore::queue"))->size(), 4);
    // No key "a" exists, because "a/b" stays one flat key rather than creating a group named "a".
    EXPECT_FALSE(reread.hasUserValueForKey(QStringLiteral("a")));
}

TEST_F(ZWUserDefaultsTest, TypedReadsConvertLikeThePlatform)
{
    ZWUserDefaults defaults(path(QStringLiteral("typed.json")));
    defaults.registerDefaults({{QStringLiteral("yes"), QStringLiteral("YES")},
                               {QStringLiteral("zeroText"), QStringLiteral("0")},
                               {QStringLiteral("number"), 3.9},
                               {QStringLiteral("numericText"), QStringLiteral(" 42 ")},
                               {QStringLiteral("list"), QVariantList{1}}});
    // The text "YES" reads as true and the text "0" as false. A nonzero number reads as true, and
    // a list reads as false.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("yes")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("zeroText")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("number")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("list")));
    // 3.9 is truncated to 3 for an integer read. The text " 42 " parses as 42 despite its spaces,
    // for integer and double reads alike.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("number")), 3);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("numericText")), 42);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("numericText")), 42.0);
    // A number reads as its decimal text. A list has no string form, so it answers a null string,
    // and it is not a dictionary either.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("number")), QStringLiteral("3.9"));
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("list")).isNull());
    EXPECT_FALSE(defaults.dictionaryForKey(QStringLiteral("list")).has_value());
}

TEST_F(ZWUserDefaultsTest, RefusesValuesItCannotStoreAndKeepsAnUnreadableFile)
{
    const QString file = path(QStringLiteral("bad.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Truncated JSON, so the store cannot parse the file when it opens it.
        f.write("{\"kept\": tru");
    }
    ZWLogCapture log;
    ZWUserDefaults defaults(file);
    // The unreadable file is moved aside untouched and the defaults start empty.
    QFile backup(file + QStringLiteral(".unreadable"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("{\"kept\": tru"));
    EXPECT_TRUE(log.contains(QStringLiteral("unreadable")));

    // A byte array, a list holding NaN and an empty key are each refused with false. At least two
    // of these refusals must log "cannot be stored".
    EXPECT_FALSE(defaults.setObject(QByteArray("data"), QStringLiteral("data")));
    EXPECT_FALSE(defaults.setObject(QVariantList{1, std::nan("")}, QStringLiteral("nan")));
    EXPECT_FALSE(defaults.setObject(1, QString()));
    EXPECT_FALSE(defaults.hasUserValueForKey(QStringLiteral("data")));
    EXPECT_FALSE(defaults.hasUserValueForKey(QStringLiteral("nan")));
    EXPECT_GE(log.count(QStringLiteral("cannot be stored")), 2);

    // A string is set, removed with the null marker, then replaced by a double under the same key,
    // so the file holds only the last value.
    defaults.setString(QStringLiteral("v"), QStringLiteral("fresh"));
    defaults.setObject(ZWNullValue(), QStringLiteral("fresh")); // the null marker removes
    defaults.setDouble(0.5, QStringLiteral("fresh"));
    ASSERT_TRUE(defaults.synchronize());
    // The key "kept" from the unreadable file does not come back, since the store started empty.
    EXPECT_EQ(fileContents(file), (QVariantMap{{QStringLiteral("fresh"), 0.5}}));
}

TEST_F(ZWUserDefaultsTest, StandardDefaultsFollowTheFolderOverride)
{
    // The folder override and the standard instance are process-wide, so this test saves or resets
    // both and restores them at the end.
    const QString saved = ZWPlatformFolders::baseFolderOverride();
    ZWPlatformFolders::setBaseFolderOverride(m_dir.path());
    // Dropping the shared instance makes the next standardUserDefaults call build a new one under
    // the current override.
    ZWUserDefaults::setStandardUserDefaults(nullptr);

    const std::shared_ptr<ZWUserDefaults> standard = ZWUserDefaults::standardUserDefaults();
    // Repeated calls answer the same shared instance.
    EXPECT_EQ(standard, ZWUserDefaults::standardUserDefaults());
    // The file sits at the base folder plus Preferences/defaults.json.
    EXPECT_EQ(standard->filePath(), m_dir.path() + QStringLiteral("/Preferences/defaults.json"));
    standard->setBool(true, QStringLiteral("QBTWelcomeWindow::hideAtLaunch"));
    EXPECT_TRUE(standard->synchronize());
    EXPECT_TRUE(QFile::exists(standard->filePath()));

    // Resets again so later code builds its standard instance under the restored folder, not under
    // this fixture's deleted directory.
    ZWUserDefaults::setStandardUserDefaults(nullptr);
    ZWPlatformFolders::setBaseFolderOverride(saved);
}
