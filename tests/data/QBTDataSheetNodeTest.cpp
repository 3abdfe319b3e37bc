/*
 * Tests, with GoogleTest, the data-sheet node and its rows: cell lookup, editing the row list,
 * inferring columns and setting their types, copying, archiving every setting, reading legacy
 * flags, saving picture cells as side files of a project package, parsing rows from JSON, and how
 * the sheet reacts to project notifications. Each test builds rows and pictures with small local
 * helpers, then compares what comes back from a copy or an archive round trip against the
 * original. Notification tests post to the default notification center, and the load-delegate
 * factory they install is reset before the test ends.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthProjectArchiveTestSupport.h"
#include "QBTDataSheetNode.h"
#include "DataSheetTestDoubles.h"
#include "QBTProjectNotifications.h"
#include "TBNMutablePatch.h"
#include "ZWNotificationCenter.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTProjectTypes.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The fixture registers the project types and the archive test types before every test, so round
// trips and archives written by class name work in any test, whatever order the tests run in.
class DataSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        PlinthRegisterArchiveTestTypes();
    }
};

// Wraps a cell map in a shared row. Keys are column names and values are the cells.
QBTSheetRowPtr row(const QVariantMap& cells)
{
    return std::make_shared<QBTSheetRow>(cells);
}

// A 2×2 ARGB32 image filled with one colour. Tests compare a read picture with a fresh one of the
// same colour, and QImage equality compares pixels.
QImage picture(QRgb color)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Turns column descriptions, each a map with "name" and "type", into "name:type" strings. For
// example, {name: photo, type: image} gives "photo:image". The order is kept, so comparisons also
// check column order.
QStringList describe(const QVariantList& descriptions)
{
    QStringList out;
    for (const QVariant& d : descriptions)
        out.append(d.toMap().value("name").toString() + QLatin1Char(':') + d.toMap().value("type").toString());
    return out;
}

} // namespace

// --- rows

TEST_F(DataSheet, RowsLookUpCellsByExactOrCaseBlindNameAndArchiveNoPictures)
{
    // "Title" and "title" differ only in case. QVariantMap sorts its keys, and upper case sorts
    // first, so a case-blind lookup of "TITLE" meets "Title" before "title" and returns "upper".
    const auto r = row({{"Title", "upper"}, {"title", "lower"}, {"photo", picture(qRgb(1, 2, 3))}, {"count", "7"}});
    EXPECT_EQ(r->valueForColumnNamed(QStringLiteral("TITLE")), QVariant("upper")); // first in key order
    EXPECT_EQ(r->valueForColumnNamed(QStringLiteral("PHOTO")).typeId(), QMetaType::QImage);
    // The exact-key lookup is case-sensitive, so "TITLE" matches neither key.
    EXPECT_FALSE(r->valueForExactKey(QStringLiteral("TITLE")).isValid());
    // Every key is a column name, also one that sounds like a property of the row.
    EXPECT_EQ(r->valueForKey(QStringLiteral("count")), QVariant("7"));
    // valueForKey is exact as well; only valueForColumnNamed ignores case.
    EXPECT_FALSE(r->valueForKey(QStringLiteral("TITLE")).isValid());

    // After the round trip the keys are Title, count and title. The photo cell is gone, so a row
    // alone does not archive its pictures.
    const auto read = PlinthRoundTrip<QBTSheetRow>(r);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->allKeys(), (QStringList{"Title", "count", "title"}));

    // Older archives keep the cells under "dict", which wins.
    const auto legacy = PlinthReadArchiveWrittenAs<QBTSheetRow>(QStringLiteral("QBTSheetRow"), [](ZWCoder& coder) {
        // Both keys are written. The row is expected to hold the "dict" cells, not the
        // "QBT::sheetRow" ones.
        coder.encodeValue(QVariantMap{{"a", "old"}}, QStringLiteral("dict"));
        coder.encodeValue(QVariantMap{{"a", "new"}}, QStringLiteral("QBT::sheetRow"));
    });
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->valueForExactKey(QStringLiteral("a")), QVariant("old"));

    // Neither key: no cells, and nothing is written for it.
    const auto empty = PlinthReadArchiveWrittenAs<QBTSheetRow>(QStringLiteral("QBTSheetRow"), [](ZWCoder&) {});
    // An archive with neither key gives a row with no dictionary. Re-archiving that row writes no
    // "QBT::sheetRow" key at all, rather than an empty map.
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->hasDictionary());
    EXPECT_TRUE(empty->allKeys().isEmpty());
    EXPECT_FALSE(PlinthArchive(empty).contains("QBT::sheetRow"));
}

TEST_F(DataSheet, ANewSheetAndItsRowOperations)
{
    QBTDataSheetNode sheet(QStringLiteral("sheet"));
    EXPECT_EQ(sheet.displayName(), QStringLiteral("Data Sheet"));
    EXPECT_EQ(sheet.numberOfRows(), 0);
    EXPECT_EQ(sheet.numberOfColumns(), 0);
    EXPECT_TRUE(sheet.runtimeUpdatesEnabled());
    EXPECT_FALSE(sheet.runtimeLocalPersistenceEnabled());
    // A new sheet's path is empty but not null. A sheet read from an archive without a path has a
    // null path instead.
    EXPECT_TRUE(sheet.webServicePath().isEmpty());
    EXPECT_FALSE(sheet.webServicePath().isNull());
    // A new sheet has exactly one output and no inputs.
    ASSERT_EQ(sheet.outputs().size(), 1);
    EXPECT_EQ(sheet.primeOutput()->name(), QStringLiteral("link to this data"));
    EXPECT_TRUE(sheet.inputs().isEmpty());

    const auto a = row({{"n", "a"}});
    const auto b = row({{"n", "b"}});
    const auto c = row({{"n", "c"}});
    // Row list trace: adding a gives [a] and adding null is ignored. Inserting b at 1 (equal to
    // the count) appends, giving [a,b]. Inserting at 3 (past the count) or at -1 does nothing.
    // Inserting c at 0 gives [c,a,b].
    sheet.addSheetRow(a);
    sheet.addSheetRow(nullptr);
    sheet.insertSheetRow(b, 1);  // the count appends
    sheet.insertSheetRow(c, 3);  // beyond the count: ignored
    sheet.insertSheetRow(c, -1); // ignored
    sheet.insertSheetRow(c, 0);
    EXPECT_EQ(sheet.sheetRows(), (QList<QBTSheetRowPtr>{c, a, b}));
    // Replacement finds the old row by object identity. A row with equal cells is a different
    // object, so nothing changes.
    sheet.replaceSheetRow(row({{"n", "a"}}), b); // equal cells, another object: not found
    // A null replacement is ignored and leaves a in place.
    sheet.replaceSheetRow(a, nullptr);
    EXPECT_EQ(sheet.sheetRows(), (QList<QBTSheetRowPtr>{c, a, b}));
    // a becomes A, giving [c,A,b]. The first removal of c gives [A,b]; the second finds nothing,
    // so two rows remain.
    sheet.replaceSheetRow(a, row({{"n", "A"}}));
    sheet.removeSheetRow(c);
    sheet.removeSheetRow(c);
    ASSERT_EQ(sheet.numberOfRows(), 2);
    EXPECT_EQ(sheet.sheetRows()[0]->valueForExactKey("n"), QVariant("A"));
}

TEST_F(DataSheet, ColumnsAreFoundInRowsAndTypesChangeClearData)
{
    QBTDataSheetNode sheet(QStringLiteral("sheet"));
    // Columns come from the rows' keys in key order (photo, then title). photo is typed image
    // because its cell holds a QImage.
    sheet.addSheetRow(row({{"title", "Chair"}, {"photo", picture(qRgb(9, 9, 9))}}));
    EXPECT_EQ(describe(sheet.columnDescriptions()), (QStringList{"photo:image", "title:text"}));
    // A column first seen in a later row is appended after the known ones: price follows title
    // instead of being sorted in.
    sheet.addSheetRow(row({{"title", "Lamp"}, {"price", "12"}}));
    EXPECT_EQ(describe(sheet.columnDescriptions()), (QStringList{"photo:image", "title:text", "price:text"}));
    // Type lookup ignores case. A text column reports a null type, so text is the default and is
    // not stored.
    EXPECT_EQ(sheet.typeForColumnNamed(QStringLiteral("PHOTO")), QStringLiteral("image"));
    EXPECT_TRUE(sheet.typeForColumnNamed(QStringLiteral("title")).isNull());

    sheet.addSheetRow(row({{"photo", "x"}}));
    // The type comes first and the column second. Making title a JSON column clears its cells to
    // "" in both rows that have it. The third row never had a title and gets no new key.
    sheet.setTypeForColumnNamed(QStringLiteral("json"), QStringLiteral("title"));
    EXPECT_EQ(sheet.sheetRows()[0]->valueForExactKey("title"), QVariant(""));
    EXPECT_EQ(sheet.sheetRows()[1]->valueForExactKey("title"), QVariant(""));
    EXPECT_FALSE(sheet.sheetRows()[2]->dictionary().contains("title"));
    EXPECT_EQ(describe(sheet.columnDescriptions()), (QStringList{"photo:image", "title:json", "price:text"}));
    // A null type removes the stored entry. photo then reads as text even though row 0 still holds
    // a picture.
    sheet.setTypeForColumnNamed(QString(), QStringLiteral("photo"));
    EXPECT_FALSE(sheet.columnTypes().contains("photo"));
    EXPECT_EQ(describe(sheet.columnDescriptions()), (QStringList{"photo:text", "title:json", "price:text"}));

    // With no user column order any name counts as contained. Once an order is set, only those
    // names match, ignoring case.
    EXPECT_TRUE(sheet.containsColumnNamed(QStringLiteral("anything")));
    sheet.setUserOrderedColumnNames({"b", "zz", "a"});
    EXPECT_TRUE(sheet.containsColumnNamed(QStringLiteral("ZZ")));
    EXPECT_FALSE(sheet.containsColumnNamed(QStringLiteral("c")));

    QBTDataSheetNode ordered(QStringLiteral("ordered"));
    ordered.addSheetRow(row({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    ordered.setUserOrderedColumnNames({"b", "zz", "a"});
    // Inference drops user names missing from the data (zz), keeps the rest in user order (b, a),
    // and appends data columns not listed (c).
    ordered.inferColumnsFromData();
    EXPECT_EQ(ordered.userOrderedColumnNames(), (QStringList{"b", "a", "c"}));
}

TEST_F(DataSheet, CopiesHaveTheirOwnRowsAndSettings)
{
    // The slot is shared with the copy; the rows are not.
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    QBTDataSheetNode sheet(QStringLiteral("sheet"));
    sheet.addSheetRow(row({{"title", "Chair"}}));
    sheet.setTypeForColumnNamed(QStringLiteral("json"), QStringLiteral("data"));
    sheet.setUserOrderedColumnNames({"title"});
    sheet.setWebServiceQuery(QStringLiteral("q"));
    sheet.setRuntimeEditingScratch(true);
    sheet.setContentUpdateSourceDataSlot(slot);
    // The copy has its own row objects with equal cells, plus the same types, order, query,
    // scratch flag and slot.
    auto copy = std::dynamic_pointer_cast<QBTDataSheetNode>(sheet.copyObject());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->numberOfRows(), 1);
    EXPECT_NE(copy->sheetRows()[0], sheet.sheetRows()[0]);
    EXPECT_EQ(copy->sheetRows()[0]->dictionary(), sheet.sheetRows()[0]->dictionary());
    EXPECT_EQ(copy->columnTypes(), sheet.columnTypes());
    // Giving "data" a JSON type does not make it a column: no row holds "data", so only title is
    // described.
    EXPECT_EQ(describe(copy->columnDescriptions()), QStringList{"title:text"});
    EXPECT_EQ(copy->userOrderedColumnNames(), QStringList{"title"});
    EXPECT_EQ(copy->webServiceQuery(), QStringLiteral("q"));
    EXPECT_TRUE(copy->isRuntimeEditingScratch());
    EXPECT_EQ(copy->contentUpdateSourceDataSlot(), slot);
    // A row added to the copy leaves the original with one row.
    copy->addSheetRow(row({}));
    EXPECT_EQ(sheet.numberOfRows(), 1);
}

TEST_F(DataSheet, RuntimeFlagsFollowWhatTheArchiveHolds)
{
    // Each case is a writer that fills a sheet archive, together with the update and persistence
    // flags expected after reading it.
    struct Case {
        const char* what;
        std::function<void(ZWCoder&)> writer;
        bool updates;
        bool persistence;
    };
    const QString updatesKey = QStringLiteral("QBT::runtimeUpdatesEnabled");
    const QString persistenceKey = QStringLiteral("QBT::runtimeLocalPersistenceEnabled");
    // No flags gives updates on and persistence off. Persistence alone is not honoured without the
    // updates key. Both keys are read as written. The legacy local-sheet marker forces both flags
    // on over the written false values.
    const QList<Case> cases{
        {"no flags", [](ZWCoder&) {}, true, false},
        {"no updates flag, persistence on",
         [&](ZWCoder& c) { c.encodeBool(true, persistenceKey); }, true, false},
        {"both read",
         [&](ZWCoder& c) {
             c.encodeBool(false, updatesKey);
             c.encodeBool(true, persistenceKey);
         },
         false, true},
        {"legacy local sheet",
         [&](ZWCoder& c) {
             c.encodeBool(false, updatesKey);
             c.encodeBool(false, persistenceKey);
             c.encodeBool(true, QStringLiteral("QBT::__wasDeprecatedLocalDataSheet"));
         },
         true, true},
    };
    for (const Case& c : cases) {
        const auto sheet = PlinthReadArchiveWrittenAs<QBTDataSheetNode>(QStringLiteral("QBTDataSheetNode"), c.writer);
        ASSERT_TRUE(sheet) << c.what;
        EXPECT_EQ(sheet->runtimeUpdatesEnabled(), c.updates) << c.what;
        EXPECT_EQ(sheet->runtimeLocalPersistenceEnabled(), c.persistence) << c.what;
        // Every read sheet has its single output, whatever the flags.
        EXPECT_EQ(sheet->outputs().size(), 1) << c.what;
        // An archive without a path reads back as a null path, unlike a new sheet's empty path.
        EXPECT_TRUE(sheet->webServicePath().isNull()) << c.what;
    }
}

TEST_F(DataSheet, EveryKeySurvivesAnArchive)
{
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    auto service = std::make_shared<QBTProjectNode>(QStringLiteral("service"));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("sheet"));
    sheet->addSheetRow(row({{"title", "Chair"}, {"n", 3}}));
    sheet->setTypeForColumnNamed(QStringLiteral("json"), QStringLiteral("meta"));
    sheet->setUserOrderedColumnNames({"title", "n"});
    sheet->setUserColumnWidths({120.0, 40.5});
    sheet->setWebServiceNode(service);
    sheet->setWebServicePath(QStringLiteral("/items"));
    sheet->setWebServiceResultPickedKeyPath(QStringLiteral("data.items"));
    sheet->setWebServiceResultKeyPaths({"id", "name"});
    sheet->setWebServiceQuery(QStringLiteral("q=1"));
    sheet->setWebServiceValueTransformerScript(QStringLiteral("return x;"));
    sheet->setRuntimeUpdatesEnabled(false);
    sheet->setRuntimeLocalPersistenceEnabled(true);
    sheet->setRuntimeEditingScratch(true);
    sheet->setUpdatesContentFromDataSlot(true);
    sheet->setContentUpdateSourceDataSlot(slot);
    sheet->setDontExportPlaceholderData(true);

    // The slot and service are archived in the same holder as the sheet, so the read sheet's
    // references point to the read copies at positions 1 and 2, not to the originals.
    const auto holder = PlinthRoundTripAll({sheet, slot, service});
    ASSERT_TRUE(holder);
    const auto read = holder->at<QBTDataSheetNode>(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sheetRows()[0]->dictionary(), sheet->sheetRows()[0]->dictionary());
    EXPECT_EQ(read->columnTypes(), sheet->columnTypes());
    // Described columns follow the data's key order (n, title), not the user order. meta has a
    // JSON type but no cells, so it is not listed.
    EXPECT_EQ(describe(read->columnDescriptions()), (QStringList{"n:text", "title:text"}));
    EXPECT_EQ(read->userOrderedColumnNames(), (QStringList{"title", "n"}));
    EXPECT_EQ(read->userColumnWidths(), (QVariantList{120.0, 40.5}));
    EXPECT_EQ(read->webServiceNode(), holder->at<QBTProjectNode>(2));
    EXPECT_EQ(read->webServicePath(), QStringLiteral("/items"));
    EXPECT_EQ(read->webServiceResultPickedKeyPath(), QStringLiteral("data.items"));
    EXPECT_EQ(read->webServiceResultKeyPaths(), (QStringList{"id", "name"}));
    EXPECT_EQ(read->webServiceQuery(), QStringLiteral("q=1"));
    EXPECT_EQ(read->webServiceValueTransformerScript(), QStringLiteral("return x;"));
    EXPECT_FALSE(read->runtimeUpdatesEnabled());
    EXPECT_TRUE(read->runtimeLocalPersistenceEnabled());
    EXPECT_TRUE(read->isRuntimeEditingScratch());
    EXPECT_TRUE(read->updatesContentFromDataSlot());
    EXPECT_EQ(read->contentUpdateSourceDataSlot(), holder->at<QBTDataSlotNode>(1));
    EXPECT_TRUE(read->dontExportPlaceholderData());
}

// --- pictures in side files

TEST_F(DataSheet, PictureCellsTravelAsSideFilesAndComeBackToTheirRow)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    // Rows 0–2 have no picture; only row 3 gets one, so exactly one side file is expected.
    for (int i = 0; i < 3; ++i)
        sheet->addSheetRow(row({{"title", QString::number(i)}}));
    sheet->addSheetRow(row({{"title", "3"}, {"photo", picture(qRgba(200, 10, 10, 200))}}));

    PlinthProjectPackage package;
    const QByteArray archive = package.save(sheet);
    // The side file name joins the sheet name, the row index (3) and the column name.
    EXPECT_EQ(package.sideFiles().keys(), QStringList{"dataSheet_Products++row3++photo.png"});
    EXPECT_TRUE(archive.contains("QBT::imagesForSheetRows"));
    const auto read = package.openAs<QBTDataSheetNode>(archive);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->numberOfRows(), 4);
    EXPECT_EQ(read->sheetRows()[3]->valueForExactKey("photo").value<QImage>(), picture(qRgba(200, 10, 10, 200)));
    EXPECT_EQ(read->typeForColumnNamed("photo"), QStringLiteral("image"));
    // Saving the read sheet again gives the same bytes, so reading and writing the picture records
    // is stable.
    EXPECT_EQ(package.save(read), archive);

    // Outside a project package the pictures are left out.
    EXPECT_FALSE(PlinthArchive(sheet).contains("QBT::imagesForSheetRows"));
}

TEST_F(DataSheet, PictureRecordsThatDoNotFitAreSkipped)
{
    PlinthProjectPackage package;
    // Captures log messages while the archive is read, so the test can count them.
    ZWLogCapture log;
    const auto sheet = PlinthReadArchiveWrittenAs<QBTDataSheetNode>(QStringLiteral("QBTDataSheetNode"), [](ZWCoder& coder) {
        // The sheet has one row, so index 0 is the only valid row for a picture record.
        coder.encodeValue(QVariantList{ZWVariant(row({{"title", "only"}}))}, QStringLiteral("QBT::rows"));
        const QVariantMap inlineData{{"data", QByteArray("not a png")}};
        coder.encodeValue(
            QVariantList{
                QVariantMap{{"row", 1}, {"columnName", "photo"}, {"projectFileDescriptor", inlineData}},  // beyond
                QVariantMap{{"row", -1}, {"columnName", "photo"}, {"projectFileDescriptor", inlineData}}, // below
                QVariantMap{{"row", "0"}, {"columnName", "photo"}, {"projectFileDescriptor", inlineData}}, // kind
                QVariantMap{{"row", 0}, {"columnName", "photo"}, {"projectFileDescriptor", inlineData}},
            },
            QStringLiteral("QBT::imagesForSheetRows"));
    });
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->numberOfRows(), 1);
    // Outside a package no side file is read: the record is logged, the row stays as it was.
    EXPECT_EQ(sheet->sheetRows()[0]->dictionary(), (QVariantMap{{"title", "only"}}));
    // The first three records are out of range or have a string row index. Only the fourth passes
    // those checks and logs "no data for", exactly once, because no side file is read.
    EXPECT_EQ(log.count(QStringLiteral("no data for")), 1);
}

TEST_F(DataSheet, SideFileNamesAreOneSafeComponentForAnyName)
{
    // Percent-encoding makes each part safe: '/' becomes %2F, '+' %2B, '%' %25, NUL %00 and
    // newline %0A. Because '+' is encoded, the "++" separators cannot come from a name.
    EXPECT_EQ(QBTDataSheetNode::sideFileNameForImage(QStringLiteral("Products"), 3, QStringLiteral("photo")),
              QStringLiteral("dataSheet_Products++row3++photo.png"));
    EXPECT_EQ(QBTDataSheetNode::sideFileNameForImage(QStringLiteral("a/../b"), 0, QStringLiteral("x+y%")),
              QStringLiteral("dataSheet_a%2F..%2Fb++row0++x%2By%25.png"));
    EXPECT_EQ(QBTDataSheetNode::sideFileNameForImage(QString(QChar(0)) + QStringLiteral("\n"), 0, QStringLiteral("c")),
              QStringLiteral("dataSheet_%00%0A++row0++c.png"));

    // Each é is two UTF-8 bytes, so either name alone is over 255 bytes. The two names differ only
    // in their last character, so the shortened results must still tell them apart and stay within
    // 255 bytes.
    const QString longA = QString(300, QChar(0x00e9)) + QStringLiteral("a");
    const QString longB = QString(300, QChar(0x00e9)) + QStringLiteral("b");
    const QString nameA = QBTDataSheetNode::sideFileNameForImage(longA, 1234567, longB);
    const QString nameB = QBTDataSheetNode::sideFileNameForImage(longB, 1234567, longA);
    EXPECT_LE(nameA.toUtf8().size(), 255);
    EXPECT_NE(nameA, nameB);
    EXPECT_FALSE(nameA.contains(u'/'));
}

TEST_F(DataSheet, ASheetNamedLikeAPathSavesAndReadsItsPicturesBack)
{
    for (const QString& sheetName :
         {QStringLiteral("a/../b"), QStringLiteral(".."), QString(400, QChar(u'x')), QStringLiteral("x") + QChar(0)}) {
        SCOPED_TRACE(sheetName.left(20).toStdString());
        auto sheet = std::make_shared<QBTDataSheetNode>(sheetName);
        sheet->addSheetRow(row({{"photo/../x", picture(qRgb(0, 0, 255))}}));
        PlinthProjectPackage package;
        const QByteArray archive = package.save(sheet);
        ASSERT_FALSE(archive.isEmpty());
        ASSERT_EQ(package.sideFiles().size(), 1);
        // The single side file key contains no slash, so it stays one path component in the
        // package.
        EXPECT_FALSE(package.sideFiles().firstKey().contains(u'/'));
        const auto read = package.openAs<QBTDataSheetNode>(archive);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->sheetRows()[0]->valueForExactKey("photo/../x").value<QImage>(), picture(qRgb(0, 0, 255)));
    }
}

TEST_F(DataSheet, TwoSheetsOfOneNameBothSaveTheirPictures)
{
    auto first = std::make_shared<QBTDataSheetNode>(QStringLiteral("same"));
    auto second = std::make_shared<QBTDataSheetNode>(QStringLiteral("same"));
    first->addSheetRow(row({{"p", picture(qRgb(1, 1, 1))}}));
    second->addSheetRow(row({{"p", picture(qRgb(2, 2, 2))}}));
    PlinthProjectPackage package;
    // Both sheets are saved in one holder under one name. Two side files are expected, so their
    // names must not collide.
    const QByteArray archive = package.save(std::make_shared<PlinthArchiveHolder>(QList<ZWObjectPtr>{first, second}));
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_EQ(package.sideFiles().size(), 2);
    const auto read = package.openAs<PlinthArchiveHolder>(archive);
    ASSERT_TRUE(read);
    // The second sheet gets its own picture back, not the first sheet's.
    EXPECT_EQ(read->at<QBTDataSheetNode>(1)->sheetRows()[0]->valueForExactKey("p").value<QImage>(),
              picture(qRgb(2, 2, 2)));
}

// --- more columns

TEST_F(DataSheet, RowsFromAJSONArrayReplaceTheRowsAndKeepTheTypes)
{
    QBTDataSheetNode sheet(QStringLiteral("sheet"));
    sheet.addSheetRow(row({{"old", "x"}}));
    sheet.setTypeForColumnNamed(QStringLiteral("json"), QStringLiteral("tags"));
    // The parsed array replaces the old rows, so the "old" column disappears. The non-map element
    // 7 still becomes a row, with no cells.
    sheet.parseRowsFromJSONArray({QVariantMap{{"name", "a"}, {"tags", "[1]"}}, QVariantMap{{"name", "b"}}, 7});
    ASSERT_EQ(sheet.numberOfRows(), 3);
    EXPECT_EQ(sheet.sheetRows()[1]->valueForExactKey("name"), QVariant("b"));
    EXPECT_TRUE(sheet.sheetRows()[2]->dictionary().isEmpty());
    EXPECT_EQ(describe(sheet.columnDescriptions()), (QStringList{"name:text", "tags:json"}));
    // The JSON type set before parsing survives the replacement of rows.
    EXPECT_EQ(sheet.typeForColumnNamed(QStringLiteral("tags")), QStringLiteral("json"));
}

TEST_F(DataSheet, LongestTextOfAColumn)
{
    // Each case lists rows for a sheet and the expected longest text of column "t".
    struct Case {
        const char* name;
        QList<QVariantMap> rows;
        QString longest;
    } cases[] = {
        {"no rows", {}, " "},
        {"no texts", {{{"t", 12345}}, {{"t", picture(qRgb(1, 1, 1))}}}, " "},
        {"earliest of equals", {{{"t", "ab"}}, {{"t", "abc"}}, {{"t", "xyz"}}}, "abc"},
        {"exact name only", {{{"T", "longer text"}}, {{"t", "short"}}}, "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBTDataSheetNode sheet(QStringLiteral("sheet"));
        for (const QVariantMap& cells : c.rows)
            sheet.addSheetRow(row(cells));
        EXPECT_EQ(sheet.longestTextValueForColumnNamed(QStringLiteral("t")), c.longest);
    }
}

// --- web service, project graph and send-data answers

TEST_F(DataSheet, TheSheetForgetsAServiceThatLeftItsGraph)
{
    // Two graphs let the test check that the sheet reacts only to news about the graph it belongs
    // to.
    TBNMutablePatch graph;
    TBNMutablePatch otherGraph;
    auto service = std::make_shared<TestWebService>(true);
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    graph.addNode(service);
    sheet->setWebServiceNode(service);
    graph.addNode(sheet);

    // Deleting the service alone leaves the sheet's reference in place. Only a modification notice
    // naming the sheet's own graph clears it.
    graph.deleteNode(service);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, &otherGraph);
    EXPECT_EQ(sheet->storedWebServiceNode(), service); // another graph's news
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, &graph);
    EXPECT_EQ(sheet->storedWebServiceNode(), nullptr);
}

TEST_F(DataSheet, AnOpenedProjectLoadsTheSheetFromItsServiceOnce)
{
    // A delegate that ignores load results, so the test only counts loads on the service.
    struct Delegate : QBTDataSheetLoadDelegate {
        void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService&, const std::optional<ZWError>&,
                                                const std::optional<QBTSheetRows>&) override {}
    };
    // The factory is static, so it is reset at the end of the test and does not reach other tests.
    QBTDataSheetNode::setLoadDelegateFactory([](QBTDataSheetNode&) { return std::make_shared<Delegate>(); });
    TBNMutablePatch graph;
    auto service = std::make_shared<TestWebService>(true);
    auto loaded = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    auto local = std::make_shared<QBTDataSheetNode>(QStringLiteral("Local"));
    graph.addNode(service);
    // Only the sheet with a web-service path loads. "Local" has none and is skipped.
    loaded->setWebServicePath(QStringLiteral("/orders"));
    graph.addNode(loaded);
    graph.addNode(local);

    // The notice is posted twice, yet Orders loads only once, with one non-null delegate.
    ZWNotificationCenter::defaultCenter().post(kQBTLoadMetadataAfterOpenProjectNotification);
    ZWNotificationCenter::defaultCenter().post(kQBTLoadMetadataAfterOpenProjectNotification);
    EXPECT_EQ(service->loads, QStringList{QStringLiteral("Orders")});
    ASSERT_EQ(service->delegates.size(), 1);
    EXPECT_NE(service->delegates[0], nullptr);
    QBTDataSheetNode::setLoadDelegateFactory(nullptr);

    // After the load the sheet no longer follows its graph either.
    graph.deleteNode(service);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, &graph);
    EXPECT_EQ(loaded->storedWebServiceNode(), service);
}

TEST_F(DataSheet, SendDataAnswers)
{
    QBTDataSheetNode sheet(QStringLiteral("sheet"));
    // A sheet can send data only while runtime updates are on, and with them off it gives that
    // reason.
    EXPECT_TRUE(sheet.canSendDataInActionFrom(nullptr));
    sheet.setRuntimeUpdatesEnabled(false);
    EXPECT_FALSE(sheet.canSendDataInActionFrom(nullptr));
    EXPECT_EQ(sheet.reasonForInabilityToSendDataInActionFrom(nullptr), QStringLiteral("Runtime updates not enabled"));
    EXPECT_FALSE(sheet.exportsAsLocalizationSheet());
}
