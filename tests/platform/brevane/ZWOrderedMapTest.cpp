/*
 * Checks ZWOrderedMap, a string-keyed map that keeps keys in the order they were first inserted,
 * through setValue, key-value coding, copying and archiving. The entries helper flattens a map
 * into key=value strings in allKeys order, so each expectation checks order and values together.
 * An archive stores keys and values as two parallel lists. The last test builds such lists by hand
 * to show what the decoder keeps when they do not match.
 */
#include "PlinthMemoryCoder.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <gtest/gtest.h>

namespace {

// Walks allKeys so the strings come out in map order; a value with no string form, such as a list,
// prints as empty ("mid=" below).
QStringList entries(const ZWOrderedMap& map)
{
    QStringList out;
    for (const QString& key : map.allKeys())
        out.append(key + QLatin1Char('=') + map.valueForKey(key).toString());
    return out;
}

} // namespace

TEST(ZWOrderedMap, KeysKeepInsertionOrderThroughReplaceAndRemove)
{
    ZWOrderedMap map;
    map.setValue(1, QStringLiteral("centerX"));
    map.setValue(2, QStringLiteral("opacity"));
    map.setValue(3, QStringLiteral("scaleY"));
    EXPECT_EQ(entries(map), (QStringList{"centerX=1", "opacity=2", "scaleY=3"}));

    map.setValue(9, QStringLiteral("opacity")); // replacing keeps the place
    EXPECT_EQ(entries(map), (QStringList{"centerX=1", "opacity=9", "scaleY=3"}));

    map.setValue(QVariant(), QStringLiteral("centerX")); // none removes
    // Removing a key that is absent does nothing and is not an error.
    map.setValue(QVariant(), QStringLiteral("missing"));
    map.setValue(5, QString()); // a null key is ignored
    EXPECT_EQ(entries(map), (QStringList{"opacity=9", "scaleY=3"}));
    EXPECT_FALSE(map.valueForKey(QStringLiteral("centerX")).isValid());

    map.setValue(7, QStringLiteral("centerX")); // a removed key comes back at the end
    EXPECT_EQ(entries(map), (QStringList{"opacity=9", "scaleY=3", "centerX=7"}));
    // count reflects the three live keys after one removal and one re-add.
    EXPECT_EQ(map.count(), 3);
}

TEST(ZWOrderedMap, KeyValueCodingReachesTheEntries)
{
    auto map = std::make_shared<ZWOrderedMap>();
    // Through the ZWObject base, setValueForKey and valueForKey reach the map's entries.
    ZWObjectPtr object = map;
    EXPECT_TRUE(object->setValueForKey(0.5, QStringLiteral("opacity")));
    EXPECT_EQ(map->valueForKey(QStringLiteral("opacity")).toDouble(), 0.5);
    EXPECT_EQ(object->valueForKey(QStringLiteral("opacity")).toDouble(), 0.5);
    // Setting an invalid value through key-value coding removes the entry, as setValue does, which
    // leaves the map empty.
    EXPECT_TRUE(object->setValueForKey(QVariant(), QStringLiteral("opacity")));
    EXPECT_EQ(map->count(), 0);
}

TEST(ZWOrderedMap, CopiesAreIndependentAndArchivesKeepTheOrder)
{
    // Registering the class lets the unarchiver create a ZWOrderedMap by name.
    ZWClassRegistry::shared().registerClass<ZWOrderedMap>();
    auto map = std::make_shared<ZWOrderedMap>();
    map->setValue(3.5, QStringLiteral("zeta"));
    map->setValue(QStringLiteral("text"), QStringLiteral("alpha"));
    // A list value shows that archiving also round-trips non-scalar variants.
    map->setValue(QVariantList{1, 2}, QStringLiteral("mid"));

    // Removing and replacing entries in the copy must leave the source's order and values
    // unchanged.
    auto copy = std::dynamic_pointer_cast<ZWOrderedMap>(map->copyObject());
    ASSERT_TRUE(copy);
    copy->setValue(QVariant(), QStringLiteral("zeta"));
    copy->setValue(1, QStringLiteral("alpha"));
    EXPECT_EQ(entries(*map), (QStringList{"zeta=3.5", "alpha=text", "mid="}));

    // The round trip goes through memory; the decoded map must keep the key order, not just the
    // same set of keys.
    auto decoded = std::dynamic_pointer_cast<ZWOrderedMap>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::archive(map)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->allKeys(), map->allKeys());
    for (const QString& key : map->allKeys())
        EXPECT_EQ(decoded->valueForKey(key), map->valueForKey(key)) << key.toStdString();
}

TEST(ZWOrderedMap, DamagedArchivesKeepWhatPairsUp)
{
    ZWClassRegistry::shared().registerClass<ZWOrderedMap>();
    // Each row is a hand-built archive. Mismatched counts keep the pairs that line up. A
    // non-string key drops only its own pair, and later pairs still match by position: "c" keeps
    // 3, not 2.
    const struct {
        const char* name;
        QVariantList keys;
        QVariantList values;
        QStringList expected;
        const char* logged;
    } rows[] = {
        {"more keys than values", {"a", "b", "c"}, {1, 2}, {"a=1", "b=2"}, "3 keys but 2 values"},
        {"a key that is not text", {"a", 5, "c"}, {1, 2, 3}, {"a=1", "c=3"}, "where a string is expected"},
    };
    for (const auto& row : rows) {
        // A new capture per row, so each row's log check sees only its own messages.
        ZWLogCapture log;
        // The archive record for the named class is built directly from the two lists instead of
        // by encoding a real map.
        auto decoded = std::dynamic_pointer_cast<ZWOrderedMap>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(
            QStringLiteral("ZWOrderedMap"),
            {{QStringLiteral("ZWOrderedMap::keys"), row.keys}, {QStringLiteral("ZWOrderedMap::values"), row.values}})));
        ASSERT_TRUE(decoded) << row.name;
        EXPECT_EQ(entries(*decoded), row.expected) << row.name;
        // On failure, the whole captured log is printed so the message that was logged instead can
        // be seen.
        EXPECT_TRUE(log.contains(QString::fromUtf8(row.logged))) << row.name << "\n"
                                                                 << log.lines().join('\n').toStdString();
    }
}
