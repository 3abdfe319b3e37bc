/*
 * Exports a sample project with the iOS exporter, then writes two view controllers for it from
 * test elements whose writers answer with fixed Objective-C snippets. One controller is for the
 * screen "Shop" and one for the stencil "Card". SetUp builds the data slots, the sheets, the
 * localization sheet and the stencil. exportSample adds the screen only for one export and reads
 * back the .h and .m of both controllers. One test compares those four files with golden copies
 * and compiles the .m files against stub headers; the other checks that two exports are
 * byte-identical even when the default locale writes decimals with a comma.
 */
#include "IOSViewDescriptionTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTDataSlotNode.h"
#include "QBTFragmentWriter_iOS7.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceFragment.h"
#include "QBTSheetRow.h"
#include "ZWStringFormat.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A label written (by its writer) as a standard control whose text and colour the controller sets: the
// text for the localized string of its key, the colour from a data slot.
class TestLabelWriter : public PlinthRecordingWriterWith<QBTIOSStandardControlHook, QBTIOSTextUpdateHook,
                                                         QBTIOSColorUpdateHook, QBTIOSTakeValuesFromDataSheetHook,
                                                         QBTIOSModuleImportsHook> {
public:
    using PlinthRecordingWriterWith::PlinthRecordingWriterWith;
    // Answering true lets the exporter use the standard-control description below for this
    // element.
    bool isExportableAsStandardIOS7Control() const override { return true; }
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter*, const QString& varName,
                                                                       ZWError*) override
    {
        // The label starts out with an empty string; its text is set later by the update hooks
        // below.
        return QVariantMap{{"className", "UILabel"}, {"initString", varName + QStringLiteral(".text = @\"\";\n")}};
    }
    std::optional<QString> writeIOSTextUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                              const QString& sourceVarName) override
    {
        // An empty source variable writes the empty literal instead, so the assignment stays valid
        // Objective-C: clip "x" with source "" gives x.text = @"";.
        return ZWFormat(QStringLiteral("%@.text = %@;\n"), clipVarName, sourceVarName.isEmpty() ? QStringLiteral("@\"\"") : sourceVarName);
    }
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                               const QString& sourceVarName) override
    {
        // Adds "self." itself, so it expects the bare variable name, unlike the text hook.
        return ZWFormat(QStringLiteral("self.%@.textColor = %@;\n"), clipVarName, sourceVarName);
    }
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName, const QString&) override
    {
        // A row value is applied only when its type is "text", and then as its description.
        return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"])\n    %@.text = [%@ description];\n"), typeVarName, clipVarName,
                        valueVarName);
    }
};

class TestLabelElement : public PlinthPlainRecordingElement, public QBTColorable {
public:
    // Each call makes a new recording writer bound to this element.
    std::shared_ptr<QBTExportWriter> makeRecordingWriter() override { return std::make_shared<TestLabelWriter>(*this); }
    bool supportsLocalization() const override { return localized; }
    qint64 clipColorType() const override { return 2; }
    bool useCustomColor() const override { return false; }
    ZWColor customColor() const override { return ZWColor(); }
    // The colour comes from a data slot only when one is set: Price has the slot "city", while
    // Greeting and Name have none.
    bool useDataSlotColor() const override { return slot != nullptr; }
    ZWObjectPtr colorSourceDataSlot() const override { return slot; }
    ZWColor appColorForClipColorType(qint64 type) const override { return QBTClipBaseElement::appColorForClipColorType(type); }

    // Set by the test; Greeting turns it on together with its localization key "greeting".
    bool localized = false;
    ZWObjectPtr slot;
};

// A stencil screen: nestable, with a content size of its own.
class TestStencil : public TestStencilScreen, public QBTNestableFragmentTraits {
public:
    explicit TestStencil(const QString& name) : TestStencilScreen(name) {}
    // Accepts nesting in any fragment, so the lists of the screen can take "Card" as their nested
    // fragment.
    bool canBeNestedInsideFragment(const QBTFragment*) const override { return true; }
};

// Builds the data-source description that a list element hands back, and every code string reads
// the list's own sheet property. For v "elemOrders" the sheet is "self.elemOrdersDataSheet" and
// the reuse identifier is "elemOrdersCell". A table gives a row height, while a collection gives a
// full item size.
QVariantMap listDataSource(const QString& type, const QString& v, bool rowActions)
{
    const QString sheet = QStringLiteral("self.") + v + QStringLiteral("DataSheet");
    return {{"type", type},
            {"clipVarName", v},
            {"cellReuseIdentifier", v + QStringLiteral("Cell")},
            {"viewControllerClassName", "ZEBCardViewController"},
            {"cellUpdateCode", ZWFormat(QStringLiteral("[vc takeValuesFromDataSheet:%@ atRow:indexPath.row];\n"), sheet)},
            {"numberOfItemsCode", ZWFormat(QStringLiteral("return (NSInteger)%@.rows.count;\n"), sheet)},
            {"numberOfSectionsCode", "return 1;\n"},
            {"itemSizeCode", type == QLatin1String("table") ? QStringLiteral("return 88.0;\n")
                                                            : QStringLiteral("return CGSizeMake(320.0, 88.0);\n")},
            {"showsRowActions", rowActions}};
}

// The sample screen "Shop" filled from a row of "Products", with a localized label, a label coloured by a
// data slot and three lists over "Orders" showing the stencil "Card"; and the stencil's own controller.
class IOSViewControllerContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Types and test writers are registered before any node is made or exported.
        QBTProjectRegisterTypes();
        QBTScreensRegisterTypes();
        RegisterViewDescriptionTestWriters();
        city = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("city")));
        language = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("language")));
        products = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Products")));
        orders = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders")));
        auto localization = project.add(std::make_shared<QBTLocalizationSheetNode>());
        // The localization sheet reads its runtime language from the slot "language".
        localization->setRuntimeLanguageDataSlot(language);
        card = project.add(std::make_shared<TestStencil>(QStringLiteral("Card")));
    }

    // Makes a list element over "Orders" that nests "Card". Its answer to the init hook carries
    // the view creation code, the view class and the data source, all built from the variable
    // "elem" plus name. For example, "Feed" as a collection gives self.elemFeed =
    // [[UICollectionView alloc] ....
    std::shared_ptr<TestListGridElement> list(const QString& name, const QString& type, qint64 displayType, bool rowActions)
    {
        auto clip = VivuLayer::create<TestListGridElement>(name);
        clip->nested = card;
        clip->sheet = orders;
        clip->displayType = displayType;
        const QString v = QStringLiteral("elem") + name;
        const QString viewClass = type == QLatin1String("table") ? QStringLiteral("UITableView") : QStringLiteral("UICollectionView");
        clip->setAnswer(QStringLiteral("writeIOSInitWithVarName"),
                        QVariantMap{{"answer", ZWFormat(QStringLiteral("self.%@ = [[%@ alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];\n"), v, viewClass)},
                                    {"viewClassName", viewClass},
                                    {"collectionViewDataSourceDesc", listDataSource(type, v, rowActions)}});
        return clip;
    }

    // Exports the project, then writes the two controllers again with the elements; the files written.
    QMap<QString, QByteArray> exportSample()
    {
        // A new folder on each call, so a second export never reads the files of the first.
        folder = std::make_unique<QTemporaryDir>();
        QBTAppExporter_iOS7 exporter;
        // A fixed clock keeps any time written into the output equal across runs and with the
        // golden files.
        exporter.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc()); });
        // The app patch is written first, from the graph as SetUp left it; the two controllers
        // below are written over it afterwards.
        EXPECT_TRUE(exporter.writeAppPatch(*project.graph, folder->path(), {}, false, {}, nullptr));

        auto shop = std::make_shared<QBTSequenceFragment>(QStringLiteral("Shop"));
        shop->setSourceDataSheet(products);
        shop->setTakeContentsFromDataSheet(true);
        // The screen's content comes from row 2 of "Products".
        shop->setSourceDataRow(2);
        project.graph->addNode(shop);

        auto greeting = VivuLayer::create<TestLabelElement>(QStringLiteral("Greeting"));
        greeting->localized = true;
        greeting->setLocalizationKey(QStringLiteral("greeting"));
        auto price = VivuLayer::create<TestLabelElement>(QStringLiteral("Price"));
        price->slot = city;
        price->setAnswer(QStringLiteral("getIOSModuleImportsWithExporter"), QStringList{"PlinthSampleKit"});
        auto feed = list(QStringLiteral("Feed"), QStringLiteral("collection"), 1, false);
        // "Feed" is the one focusing, reversed list; "Orders" is a table with row actions, and
        // "Strip" is a collection with display type 2.
        feed->focuses = true;
        feed->reversed = true;
        const QList<QBTClipBaseElementPtr> shopClips = {greeting, price, list(QStringLiteral("Orders"), QStringLiteral("table"), 1, true),
                                                        feed, list(QStringLiteral("Strip"), QStringLiteral("collection"), 2, false)};
        auto name = VivuLayer::create<TestLabelElement>(QStringLiteral("Name"));

        // One error object serves both writes; its description is printed with a failing
        // expectation.
        ZWError error;
        // Each controller gets its own writer, bound to its fragment before exportClips runs.
        auto stencilWriter = exporter.makeIOSViewControllerWriter();
        stencilWriter->setFragment(card.get());
        EXPECT_TRUE(stencilWriter->exportClips({name}, QStringLiteral("ZEBCardViewController"), std::nullopt, false, &exporter, &error))
            << qPrintable(error.description);
        auto shopWriter = exporter.makeIOSViewControllerWriter();
        shopWriter->setFragment(shop.get());
        EXPECT_TRUE(shopWriter->exportClips(shopClips, QStringLiteral("ZEBShopViewController"), std::nullopt, false, &exporter, &error))
            << qPrintable(error.description);
        // Removing "Shop" leaves the graph as SetUp built it, so the next exportSample adds a new
        // "Shop" to the same starting graph.
        project.graph->deleteNode(shop);

        QMap<QString, QByteArray> files;
        for (const QString& name : {QStringLiteral("ZEBShopViewController"), QStringLiteral("ZEBCardViewController")}) {
            for (const QString& extension : {QStringLiteral(".h"), QStringLiteral(".m")})
                files.insert(name + extension, readAll(exporter.sourcesPath() + QLatin1Char('/') + name + extension));
        }
        // Kept for the compile step, which copies the controllers' headers from this folder.
        sourcesPath = exporter.sourcesPath();
        return files;
    }

    ExportTestProject project;
    std::shared_ptr<QBTDataSlotNode> city, language;
    std::shared_ptr<QBTDataSheetNode> products, orders;
    std::shared_ptr<TestStencil> card;
    std::unique_ptr<QTemporaryDir> folder;
    QString sourcesPath;
};

TEST_F(IOSViewControllerContent, TheSampleScreenMatchesItsGoldenFilesAndCompiles)
{
    const QMap<QString, QByteArray> files = exportSample();
    for (auto it = files.begin(); it != files.end(); ++it) {
        // An empty file would make the golden comparison say nothing, so the test stops at the
        // first one.
        ASSERT_FALSE(it.value().isEmpty()) << qPrintable(it.key());
        // An empty result means the file matches its golden copy; otherwise the result describes
        // the difference.
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_ios/view-controller-content/") + it.key(), it.value()), QString());
    }
    const QString stubs = PlinthStubPath();
    QTemporaryDir moduleCache;
    // The controllers' headers beside the stand-ins of the app delegate and the data sheets.
    QTemporaryDir headers;
    // Only these two headers are copied into their own folder, so only they join the stubs on the
    // include path.
    for (const QString& name : {QStringLiteral("ZEBShopViewController.h"), QStringLiteral("ZEBCardViewController.h")})
        QFile::copy(sourcesPath + QLatin1Char('/') + name, headers.filePath(name));
    // Each .m file is compiled with the data-binding stub header force-included and with the
    // generated stubs and the copied headers on the include path. Modules resolve through the stub
    // module map and use the temporary cache.
    const QStringList arguments = {QStringLiteral("-include"), stubs + QStringLiteral("/data-binding/PlinthDataBindingUIKit.h"),
                                   QStringLiteral("-I"), stubs + QStringLiteral("/generated-ios"),
                                   QStringLiteral("-I"), headers.path(),
                                   QStringLiteral("-fmodules"), QStringLiteral("-fmodules-cache-path=") + moduleCache.path(),
                                   QStringLiteral("-fmodule-map-file=") + stubs + QStringLiteral("/modules/module.modulemap")};
    for (const QString& name : {QStringLiteral("ZEBShopViewController.m"), QStringLiteral("ZEBCardViewController.m")})
        EXPECT_TRUE(PlinthObjectiveCCompiles(QString::fromUtf8(files.value(name)), arguments)) << qPrintable(name);
}

TEST_F(IOSViewControllerContent, TwoRunsAreByteIdenticalAlsoUnderACommaDecimalLocale)
{
    const QMap<QString, QByteArray> first = exportSample();
    // The default locale at this point, restored after the second run so that later tests see it
    // unchanged.
    const QLocale previous;
    // German writes decimals with a comma, so any number formatted through the default locale
    // would differ between the two runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QMap<QString, QByteArray> second = exportSample();
    QLocale::setDefault(previous);
    // Compares the names and contents of all four files.
    EXPECT_EQ(first, second);
}

} // namespace
