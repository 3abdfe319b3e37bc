/*
 * Tests how QBTAppExporter names data slots, data sheets and written classes. The names come from
 * the tables of a run set up by NamedRun. NamedRun first fills the exporter's project through
 * _initExportStateWithAppPatch, then fills the sheet key and class name maps as a platform
 * exporter would. Each test builds its own run. Lookups are by the exact node name. Registering
 * written class names decides what classWrittenForFragment and the written class sets report.
 */
#include "CodegenTestDoubles.h"
#include "QBTAppExporter.h"

#include <gtest/gtest.h>

namespace {

// A run over a project with two data slots, a publisher of app-data keys and two data sheets, as a platform
// exporter would have named them.
struct NamedRun {
    TestAppPatch patch{QStringLiteral("Gym")};
    std::shared_ptr<TestDataSheetNode> members = std::make_shared<TestDataSheetNode>(QStringLiteral("Members"));
    std::shared_ptr<TestDataSheetNode> classes = std::make_shared<TestDataSheetNode>(QStringLiteral("Classes"));
    QBTAppExporter exporter;

    // The two slot names differ only in a space and a hyphen, so they compete for one variable
    // name. The maps are filled after _initExportStateWithAppPatch has taken the patch.
    NamedRun()
    {
        patch.addNode(std::make_shared<TestDataSlotNode>(QStringLiteral("user name")));
        patch.addNode(std::make_shared<TestDataSlotNode>(QStringLiteral("user-name")));
        patch.addNode(std::make_shared<TestAppDataPublisherNode>(
            QStringLiteral("Weather"), QVariantMap{{QStringLiteral("weatherToday"), QStringLiteral("sunny")}}));
        patch.addNode(members);
        patch.addNode(classes);
        exporter._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/unused"), {}, false);
        // The values set here are what the named lookups return for these sheets.
        exporter.dataSheetAppDataKeysMap().insert(members.get(), QStringLiteral("membersSheet"));
        exporter.dataSheetAppDataKeysMap().insert(classes.get(), QStringLiteral("classesSheet"));
        exporter.fragmentClassNamesMap().insert(members.get(), QStringLiteral("GymMembersDataSheet"));
        exporter.fragmentClassNamesMap().insert(classes.get(), QStringLiteral("GymClassesDataSheet"));
    }
};

} // namespace

TEST(QBTExportNames, DataSlotsAndSheetsAreNamedByTheRunsTables)
{
    NamedRun run;
    QBTAppExporter& exporter = run.exporter;
    // The space is dropped and "dataSlot_" is prepended, giving "dataSlot_username".
    EXPECT_EQ(exporter._varNameForDataSlotNamed(QStringLiteral("user name")), QStringLiteral("dataSlot_username"));
    // "user-name" reduces to the same "username", so this second slot gets the suffix "_2".
    EXPECT_EQ(exporter._varNameForDataSlotNamed(QStringLiteral("user-name")), QStringLiteral("dataSlot_username_2"));
    // The key published by the app-data publisher is returned as its own variable name.
    EXPECT_EQ(exporter._varNameForDataSlotNamed(QStringLiteral("weatherToday")), QStringLiteral("weatherToday"));
    EXPECT_EQ(exporter._varNameForDataSheetNamed(QStringLiteral("Members")), QStringLiteral("membersSheet"));
    EXPECT_EQ(exporter._classNameForDataSheetNamed(QStringLiteral("Classes")), QStringLiteral("GymClassesDataSheet"));

    // A sheet's variable is its written class name, first letter lower-cased, else the sheet's name.
    EXPECT_EQ(exporter.varNameForDataSheet(run.members.get()), QStringLiteral("Members"));
    exporter._registerWrittenClassName(QStringLiteral("GymMembersDataSheet"), run.members.get());
    // "GymMembersDataSheet" with its first letter lowered gives "gymMembersDataSheet".
    EXPECT_EQ(exporter.varNameForDataSheet(run.members.get()), QStringLiteral("gymMembersDataSheet"));

    // Two sheets of one name: the same answer whatever order the table holds them in.
    const auto twin = std::make_shared<TestDataSheetNode>(QStringLiteral("Members"));
    exporter.dataSheetAppDataKeysMap().insert(twin.get(), QStringLiteral("aMembersTwin"));
    EXPECT_EQ(exporter._varNameForDataSheetNamed(QStringLiteral("Members")), QStringLiteral("aMembersTwin"));
}

TEST(QBTExportNames, ANameThatMatchesNothingGivesNothingEverywhere)
{
    NamedRun run;
    QBTAppExporter& exporter = run.exporter;
    // "username" is the reduced form of a slot name and "User Name" differs only in case. Neither
    // matches, so lookups use the exact slot name. The empty and null names answer nothing either.
    for (const QString& name : {QStringLiteral("username"), QStringLiteral("User Name"), QStringLiteral(""), QString()}) {
        EXPECT_TRUE(exporter._varNameForDataSlotNamed(name).isNull()) << name.toStdString();
        EXPECT_TRUE(exporter._varNameForDataSheetNamed(name).isNull()) << name.toStdString();
        EXPECT_TRUE(exporter._classNameForDataSheetNamed(name).isNull()) << name.toStdString();
        // The data-access and set-value writers give a null text for an unknown name, as the name
        // lookups do.
        EXPECT_TRUE(exporter._writeDataAccessForDataSlotNamed(name).isNull());
        EXPECT_TRUE(exporter._writeDataAccessForDataSheetNamed(name).isNull());
        EXPECT_TRUE(exporter._writeSetValueCodeForDataSlotNamed(name, QStringLiteral("value")).isNull());
    }
    // The other base answers: empty texts where a text is always expected, else nothing.
    EXPECT_EQ(exporter._writeImportsForDataSlotAccess(), QStringLiteral(""));
    EXPECT_FALSE(exporter._writeImportsForDataSlotAccess().isNull());
    EXPECT_EQ(exporter.localizedStringExpressionForKey(QStringLiteral("key"), QStringLiteral("value")), QStringLiteral(""));
    EXPECT_TRUE(exporter._writeDataAccessForDataSlotsAsMap().isNull());
    EXPECT_TRUE(exporter._writePropertyDeclNamed(QStringLiteral("elemTitle")).isNull());
    EXPECT_TRUE(exporter._writeDataAccessForClipWithTag(42).isNull());
    // "elem" is the default prefix that element variable names start with in the fragment writer
    // tests.
    EXPECT_EQ(exporter.prefixForClipVarName(), QStringLiteral("elem"));
    EXPECT_EQ(exporter.suffixForClipVarName(nullptr, nullptr), QStringLiteral(""));
    // The base exporter leaves asset names as they are, spaces and case included.
    EXPECT_EQ(exporter.sanitizeAssetName(QStringLiteral("My Photo.PNG")), QStringLiteral("My Photo.PNG"));
}

TEST(QBTExportNames, WrittenClassNamesAreRegisteredAndComparedIgnoringCase)
{
    NamedRun run;
    QBTAppExporter& exporter = run.exporter;
    const auto home = std::make_shared<TestFragment>(QStringLiteral("Home"));
    exporter.fragmentClassNamesMap().insert(home.get(), QStringLiteral("GymHomeViewController"));

    // Named but not written: no written class yet.
    EXPECT_TRUE(exporter.classNameForWrittenFragment(home.get()).isNull());
    // The null name and the empty clip name registered below add nothing. Each written set ends up
    // holding the one real name.
    exporter._registerWrittenClassName(QStringLiteral("GymHomeViewController"), home.get());
    exporter._registerWrittenClassName(QString(), home.get());
    // A clip class name is recorded even with no clip passed.
    exporter._registerWrittenClassNameForClip(QStringLiteral("GymHomeTitleView"), nullptr);
    exporter._registerWrittenClassNameForClip(QStringLiteral(""), nullptr);
    EXPECT_EQ(exporter.classNameForWrittenFragment(home.get()), QStringLiteral("GymHomeViewController"));
    EXPECT_EQ(exporter.writtenFragmentClasses(), std::set<QString>({QStringLiteral("GymHomeViewController")}));
    EXPECT_EQ(exporter.writtenClipClasses(), std::set<QString>({QStringLiteral("GymHomeTitleView")}));
    // A written name that the map holds for another object does not count for this one.
    EXPECT_TRUE(exporter.classNameForWrittenFragment(run.classes.get()).isNull());

    // The comparison covers every value in fragmentClassNamesMap, including the sheet class names
    // set by NamedRun. It matches whole names only, so "GymHome" fails.
    EXPECT_TRUE(exporter._fragmentClassNamesMapContainsCaseInsensitiveName(QStringLiteral("gymhomeVIEWcontroller")));
    EXPECT_TRUE(exporter._fragmentClassNamesMapContainsCaseInsensitiveName(QStringLiteral("GYMCLASSESDATASHEET")));
    EXPECT_FALSE(exporter._fragmentClassNamesMapContainsCaseInsensitiveName(QStringLiteral("GymHome")));
}
