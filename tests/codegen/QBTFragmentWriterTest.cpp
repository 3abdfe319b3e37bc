/*
 * Tests how QBTFragmentWriter::_assignVarNamesToClips names a screen's elements, and the helpers
 * that name custom view classes after a screen class. Elements are recording doubles that log
 * calls and give set answers. Variable names are the exporter's prefix plus the element name in
 * camel case. A name already taken gets the smallest free number from 2 upward. Null entries,
 * non-elements and repeats of the same element are skipped. The view class helpers strip the
 * screen class suffix and the variable prefix, ask the element for a shared class name, and fall
 * back to a built name when the answer is empty.
 */
#include "CodegenTestDoubles.h"
#include "PlinthRecordingElement.h"
#include "QBTAppExporter.h"
#include "QBTCustomViewClassNames.h"
#include "QBTFragmentWriter.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <gtest/gtest.h>

namespace {

// The Android screen writer's naming: "m" before every variable name.
class PrefixedExporter : public QBTAppExporter {
public:
    // Replaces the default "elem" prefix, so every variable built with this exporter starts with
    // "m".
    QString prefixForClipVarName() override { return QStringLiteral("m"); }
};

std::shared_ptr<PlinthPlainRecordingElement> element(const QString& name)
{
    // Registers the recording writers before each element is made. Every helper call does this
    // again.
    PlinthRegisterRecordingWriters();
    return VivuLayer::create<PlinthPlainRecordingElement>(name);
}

// "name=element's name" for every entry, in order.
QStringList namesAndElements(const ZWOrderedMap& names)
{
    QStringList entries;
    for (const QString& key : names.allKeys())
        entries.append(key + QLatin1Char('=') + ZWObjectFromVariant<QBTClipBaseElement>(names.valueForKey(key))->name());
    return entries;
}

} // namespace

TEST(QBTFragmentWriter, ElementsGetDistinctVariableNamesInTheirOrder)
{
    const auto screen = std::make_shared<TestFragment>(QStringLiteral("Home"));
    const struct {
        QStringList elementNames;
        QStringList expected;
    } cases[] = {
        {{QStringLiteral("Button"), QStringLiteral("Button"), QStringLiteral("Button 2")},
         {QStringLiteral("elemButton=Button"), QStringLiteral("elemButton2=Button"), QStringLiteral("elemButton22=Button 2")}},
        {{QStringLiteral("Button2"), QStringLiteral("Button"), QStringLiteral("Button")},
         {QStringLiteral("elemButton2=Button2"), QStringLiteral("elemButton=Button"), QStringLiteral("elemButton3=Button")}},
        {{QStringLiteral("Button"), QStringLiteral("Button"), QStringLiteral("Button")},
         {QStringLiteral("elemButton=Button"), QStringLiteral("elemButton2=Button"), QStringLiteral("elemButton3=Button")}},
        {{QStringLiteral("url field"), QStringLiteral("!!!"), QStringLiteral("3D view")},
         {QStringLiteral("elemUrlField=url field"), QStringLiteral("elemN=!!!"), QStringLiteral("elemN3DView=3D view")}},
    };
    QBTAppExporter exporter;
    for (const auto& c : cases) {
        QList<ZWObjectPtr> clips;
        for (const QString& name : c.elementNames)
            clips.append(element(name));
        // Case one: "Button 2" builds "elemButton2", which the second Button already took, so it
        // becomes "elemButton22". Case two: "Button2" claims "elemButton2" first, so the third
        // Button gets "elemButton3". Case four: "!!!" leaves nothing and becomes "elemN", and "3D
        // view" starts with a digit and becomes "elemN3DView".
        EXPECT_EQ(namesAndElements(*QBTFragmentWriter::_assignVarNamesToClips(clips, screen.get(), exporter)), c.expected)
            << c.elementNames.join(QLatin1Char(',')).toStdString();
    }

    PrefixedExporter android;
    EXPECT_EQ(namesAndElements(*QBTFragmentWriter::_assignVarNamesToClips({element(QStringLiteral("my label"))},
                                                                         screen.get(), android)),
              QStringList({QStringLiteral("mMyLabel=my label")}));
}

// A blank name becomes a variable as a name of symbols only does, so the element is still exported.
TEST(QBTFragmentWriter, GapsAreSkippedSilentlyAndBlankNamedElementsAreNamed)
{
    QBTAppExporter exporter;
    const auto title = element(QStringLiteral("Title"));
    ZWLogCapture log;
    // The list holds nulls, a data sheet, the same title object twice and names that leave no
    // letters. A null screen is accepted too.
    const auto names = QBTFragmentWriter::_assignVarNamesToClips(
        {nullptr, std::make_shared<TestDataSheetNode>(QStringLiteral("Rows")), element(QStringLiteral("  \t")), title,
         nullptr, title, element(QStringLiteral("!!!")), element(QString())},
        nullptr, exporter);
    // Only elements are named, and the repeated title object once. The three empty results share
    // the base "elemN" and are numbered 2 and 3 in order.
    EXPECT_EQ(namesAndElements(*names), QStringList({QStringLiteral("elemN=  \t"), QStringLiteral("elemTitle=Title"),
                                                     QStringLiteral("elemN2=!!!"), QStringLiteral("elemN3=")}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    // The writer keeps its screen without owning it.
    QBTFragmentWriter writer;
    // The screen lives on the stack, so the writer's pointer to it must not outlive this scope.
    TestFragment screen(QStringLiteral("Home"));
    writer.setFragment(&screen);
    EXPECT_EQ(writer.fragment(), &screen);
}

TEST(QBTFragmentWriter, CustomViewClassNamesFollowTheScreenClass)
{
    const auto plain = element(QStringLiteral("Title"));
    const struct {
        QString controller;
        QString varName;
        QString expected;
    } ios[] = {
        {QStringLiteral("HomeViewController"), QStringLiteral("elemTitle"), QStringLiteral("HomeTitleView")},
        {QStringLiteral("HomeViewController"), QStringLiteral("title"), QStringLiteral("HomeTitleView")},
        {QStringLiteral("HomeViewController"), QStringLiteral("elementary"), QStringLiteral("HomeEntaryView")},
        {QStringLiteral("ViewControllerDemoViewController"), QStringLiteral("elemX"), QStringLiteral("ViewControllerDemoXView")},
        {QStringLiteral("Sheet"), QStringLiteral("elemRow"), QStringLiteral("SheetRowView")},
    };
    for (const auto& c : ios)
        EXPECT_EQ(QBTCustomIOSViewClassName(*plain, c.controller, c.varName), c.expected) << c.varName.toStdString();
    // The element is asked for a shared class with the first three letters of the class-name base.
    ASSERT_EQ(plain->callsOf(QStringLiteral("coalescedExportIOSClassNameWithPrefix")).size(), qsizetype(std::size(ios)));
    EXPECT_EQ(plain->callsOf(QStringLiteral("coalescedExportIOSClassNameWithPrefix")).first().arguments,
              QVariantList({QStringLiteral("Hom")}));
    const auto shared = element(QStringLiteral("Row"));
    // A non-empty shared class name from the element is used as it is.
    shared->setAnswer(QStringLiteral("coalescedExportIOSClassNameWithPrefix"), QStringLiteral("HomRowCellView"));
    EXPECT_EQ(QBTCustomIOSViewClassName(*shared, QStringLiteral("HomeViewController"), QStringLiteral("elemRow")),
              QStringLiteral("HomRowCellView"));
    // An empty answer falls back to the built name "HomeRowView".
    shared->setAnswer(QStringLiteral("coalescedExportIOSClassNameWithPrefix"), QStringLiteral(""));
    EXPECT_EQ(QBTCustomIOSViewClassName(*shared, QStringLiteral("HomeViewController"), QStringLiteral("elemRow")),
              QStringLiteral("HomeRowView"));

    // On Android the suffix "Fragment" and the prefix "m" are removed in the same way.
    EXPECT_EQ(QBTCustomAndroidViewClassName(*plain, QStringLiteral("HomeFragment"), QStringLiteral("mTitle")),
              QStringLiteral("HomeTitleView"));
    EXPECT_EQ(QBTCustomAndroidViewClassName(*plain, QStringLiteral("HomeFragment"), QStringLiteral("title")),
              QStringLiteral("HomeTitleView"));
    // Only the trailing "Fragment" is removed from "FragmentListFragment".
    EXPECT_EQ(QBTCustomAndroidViewClassName(*plain, QStringLiteral("FragmentListFragment"), QStringLiteral("mRow")),
              QStringLiteral("FragmentListRowView"));
    const auto timer = element(QStringLiteral("Timer"));
    // An element that answers true to isNonVisualElement gets no "View" suffix.
    timer->setAnswer(QStringLiteral("isNonVisualElement"), true);
    EXPECT_EQ(QBTCustomAndroidViewClassName(*timer, QStringLiteral("HomeFragment"), QStringLiteral("mTitle")),
              QStringLiteral("HomeTitle"));
}
