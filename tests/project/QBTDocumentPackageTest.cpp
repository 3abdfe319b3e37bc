/*
 * Checks how a QBTDocument is saved to and read from a package folder. The package holds the
 * archive Patch.zwnsx, side files such as sheet pictures, HelpViews.json and gorvane-project.conf.
 * The tests cover byte-identical round trips; legacy keys, class names and asset files; reads that
 * fail and leave the document as it was; missing plug-ins and plug-in folders; the launch link;
 * faults and kills at each step of QBTPackageWriter; symbolic links and oversized archives; and a
 * long reference chain on a small stack. The PackageTest fixture routes alerts into a
 * ZWBatchPrompter, pins the installation identifier and clears every hook in TearDown. fillProject
 * builds the shared project, and path() places packages in a temporary folder.
 */
#include "PlinthOracles.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTDocumentAsset.h"
#include "QBTDocumentPackageSupport.h"
#include "QBTDocumentServices.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTMobilePreviewConnector.h"
#include "QBTPackageWriter.h"
#include "QBTScreenTypes.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSheetRow.h"
#include "QBTSwitchNode.h"
#include "TBNInput.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include "QBTSatelliteAppNode.h"
#include "QBTTizenWearableWidgetFragment.h"

#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A block whose plug-in is missing: it says so while it decodes, keeps the data it cannot use and
// writes it back.
class PackageTestPluginBlock : public QBTProjectNode {
    ZW_OBJECT(PackageTestPluginBlock, QBTProjectNode)
public:
    QString pluginId; // reported as missing when decoded; "node::<name>" names the block itself
    // Bytes the block cannot interpret; they are kept as read and written back under
    // "test::opaque".
    QByteArray opaque;
    // Writes the base node's keys, then the plug-in id and the kept bytes.
    void encodeWithCoder(ZWCoder& coder) const override
    {
        SuperClass::encodeWithCoder(coder);
        coder.encodeString(pluginId, QStringLiteral("test::pluginId"));
        coder.encodeData(opaque, QStringLiteral("test::opaque"));
    }
    bool initWithCoder(ZWCoder& coder) override
    {
        // The base node decodes first; if that fails, the block fails too and nothing is reported.
        if (!SuperClass::initWithCoder(coder))
            return false;
        pluginId = coder.decodeString(QStringLiteral("test::pluginId"));
        opaque = coder.decodeData(QStringLiteral("test::opaque"));
        // Only a VivuKeyedUnarchiver collects missing-plug-in reports; any other coder just
        // decodes the fields.
        if (auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder))
            unarchiver->pluginMissingForProjectObject(nullptr, pluginId, false);
        return true;
    }
};
ZW_DEFINE_CLASS(PackageTestPluginBlock, QBTProjectNode)

// A plug-in instance whose plug-in is missing.
class PackageTestPluginInstance : public QBTProjectNode, public QBTPluginInstanceDescribing {
    ZW_OBJECT(PackageTestPluginInstance, QBTProjectNode)
public:
    // The package id and host id in this script are what the critical alert about unreadable
    // plug-in data quotes.
    QString savedPluginScript() const override
    {
        return QStringLiteral("this.__pluginPackageId = \"com.example.dial\";\nthis.__pluginHostId = \"dial\";\n");
    }
    QString pluginDescription() const override { return QStringLiteral("(null)"); }
    bool initWithCoder(ZWCoder& coder) override
    {
        if (!SuperClass::initWithCoder(coder))
            return false;
        if (auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder))
            unarchiver->pluginMissingForProjectObject(std::static_pointer_cast<ZWObject>(shared_from_this()), QString(), true);
        return true;
    }
};
ZW_DEFINE_CLASS(PackageTestPluginInstance, QBTProjectNode)

// A block that hands the archiver two side files of one name, which fails the archive.
class PackageTestClashingFiles : public QBTProjectNode {
    ZW_OBJECT(PackageTestClashingFiles, QBTProjectNode)
public:
    void encodeWithCoder(ZWCoder& coder) const override
    {
        SuperClass::encodeWithCoder(coder);
        // Coders without file contexts cannot take side files, so they get only the base keys.
        if (!coder.supportsFileContexts())
            return;
        // Both descriptors ask for "same.bin" but carry different bytes;
        // AnArchiveThatCannotBeMadeFailsTheSaveBeforeAnythingIsWritten expects encoding to stop
        // here with an exception.
        coder.encodeValue(coder.encodeProjectFileDescriptorForData("one", QStringLiteral("same.bin")), QStringLiteral("test::a"));
        coder.encodeValue(coder.encodeProjectFileDescriptorForData("two", QStringLiteral("same.bin")), QStringLiteral("test::b"));
    }
};
ZW_DEFINE_CLASS(PackageTestClashingFiles, QBTProjectNode)

QImage picture(QRgb color)
{
    // A 3 by 2 image of one colour, small enough to compare pixel for pixel after a round trip.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes rather than failing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    // Parent folders are made first, so paths inside packages that do not exist yet can be
    // written.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Every file below `folder` by relative path, with its bytes.
QMap<QString, QByteArray> packageFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and System are included, so dot files such as the unfinished-save marker are counted.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are paths relative to folder; QMap keeps them sorted, so differences lists names in
        // a stable order.
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// The files in which two packages differ (missing on either side or with other bytes).
std::string differences(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b)
{
    // Files of a that b lacks or holds with other bytes come first, then files only b has. An
    // empty string means the two packages match.
    QStringList names;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            names.append(it.key());
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            names.append(it.key());
    return names.join(QStringLiteral(", ")).toStdString();
}

// The picture in the first row of the project's "Products" sheet.
QVariant photoOf(const QBTDocument& doc)
{
    // "no sheet" is answered as a string, so a missing sheet never compares equal to a null photo
    // or to an image.
    auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(doc.appPatch()->nodeNamed(QStringLiteral("Products")));
    if (!sheet || sheet->sheetRows().isEmpty())
        return QStringLiteral("no sheet");
    return sheet->sheetRows()[0]->valueForExactKey(QStringLiteral("photo"));
}

// The entries of a folder, hidden ones included.
QStringList entries(const QString& folder)
{
    // Sorted by name, with dot entries included and "." and ".." left out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class PackageTest : public ::testing::Test {
protected:
    // Removed together with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    // Records every alert a read raises instead of showing it; alerts() reads them back.
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    // Holds the prompter in place for the test; it is reset first in TearDown.
    std::unique_ptr<ZWPrompter::Scope> prompterScope;

    void SetUp() override
    {
        RegisterProjectTestTypes();
        QBTScreensRegisterTypes();
        ZWClassRegistry& registry = ZWClassRegistry::shared();
        // The two plug-in test classes and the wearable widget fragment must be registered for
        // archives that hold them to decode.
        registry.registerClass<PackageTestPluginBlock>();
        registry.registerClass<PackageTestPluginInstance>();
        registry.registerClass<QBTTizenWearableWidgetFragment>();
        // No start screen maker, so a new document holds no screen; fillProject's Home and More
        // are then its only fragments.
        QBTAppPatch::setStartScreenMaker(nullptr);
        // Matches the installation id that fillProject stores in the connector, so reads keep the
        // connector unless a test changes the provider.
        QBTMobilePreviewConnector::setInstallationIdentifierProvider([] { return QStringLiteral("install-A"); });
        prompterScope = std::make_unique<ZWPrompter::Scope>(prompter);
    }
    // Hooks set by tests are cleared here whether or not the test reached its own reset.
    void TearDown() override
    {
        prompterScope.reset();
        QBTMobilePreviewConnector::setInstallationIdentifierProvider(nullptr);
        QBTDocumentServices::setProjectPluginLoader(nullptr);
        QBTPackageWriter::setFaultHookForTesting(nullptr);
    }

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // A project with two single-page screens, a data sheet with a picture (a side file), a text asset,
    // a preview connector, export settings, help views and a backend configuration.
    static void fillProject(QBTDocument& doc)
    {
        auto home = std::make_shared<QBTMenuFragment>(QStringLiteral("Home"));
        auto more = std::make_shared<QBTMenuFragment>(QStringLiteral("More"));
        // Default clip containers on both screens.
        home->makeDefaultClipContainers();
        more->makeDefaultClipContainers();
        doc.appPatch()->addNode(home);
        doc.appPatch()->addNode(more);
        // The launch link: the root's prime input is connected to Home's prime output.
        doc.appPatch()->rootNode()->primeInput()->connectToOutput(home->primeOutput());
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
        // The photo is an image value; it is saved as the side file
        // dataSheet_Products++row0++photo.png.
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(
            QVariantMap{{QStringLiteral("title"), QStringLiteral("one")}, {QStringLiteral("photo"), picture(qRgb(9, 80, 200))}}));
        doc.appPatch()->addNode(sheet);
        auto asset = std::make_shared<QBTDocumentAsset>();
        asset->setDocumentAssetType(VivuDocumentAssetTypeText);
        asset->setExportName(QStringLiteral("notes"));
        asset->setAssetValue(QStringLiteral("some text"));
        doc.addDocumentAsset(asset);
        auto connector = std::make_shared<QBTMobilePreviewConnector>();
        connector->setSessionId(QStringLiteral("session-1"));
        connector->setSiteId(QStringLiteral("site-1"));
        connector->setAssociatedInstallationUUID(QStringLiteral("install-A"));
        doc.setMobilePreviewConnector(connector);
        doc.setExportSettings({{QStringLiteral("QBTExportSettingIOSBundleId"), QStringLiteral("com.example.app")}});
        // Marked as exported, so reads can show that the flag comes back false.
        doc.setNotExportedYet(false);
    }

    // A package whose help views and configuration have keys out of alphabetical order.
    void writeJSONFiles(const QString& package)
    {
        // Written after a save, outside the archive; on the next save both files come back
        // pretty-printed with this key order kept.
        writeAll(package + QStringLiteral("/HelpViews.json"),
                 "[ { \"text2\": \"b\", \"fragmentName\": \"Home\", \"text1\": \"a\" } ]");
        writeAll(package + QStringLiteral("/gorvane-project.conf"), "{ \"zeta\": 1, \"alpha\": { \"y\": true, \"b\": null } }");
    }

    // Writes a package whose archive holds what `encode` writes.
    static void writeArchive(const QString& package, const std::function<void(VivuKeyedArchiver&)>& encode)
    {
        // An archiver with no document, rooted at package; encode writes the root keys. Only
        // Patch.zwnsx is written, so the package holds no side files.
        VivuKeyedArchiver archiver(nullptr, package);
        encode(archiver);
        // A failed finish stops this helper and prints the archiver's error.
        ASSERT_TRUE(archiver.finishEncoding()) << archiver.error().description.toStdString();
        writeAll(package + QStringLiteral("/Patch.zwnsx"), archiver.encodedData());
    }

    QList<ZWAlert> alerts() const
    {
        // Only Alert records are kept, in the order they were raised.
        QList<ZWAlert> list;
        for (const ZWBatchPrompter::Record& record : prompter->records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                list.append(record.alert);
        return list;
    }
};

} // namespace

// --- saving and reading back

TEST_F(PackageTest, SaveOpenSaveGivesTheSameBytes)
{
    QBTDocument doc;
    fillProject(doc);
    const QString first = path(QStringLiteral("First.plinth"));
    ZWError error;
    // As the editors leave it after every change of a link: the map's connections rebuilt.
    doc.appPatch()->recreateConnectionsForFragmentLinks();
    ASSERT_TRUE(doc.writeToPath(first, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error)) << error.description.toStdString();
    // The archive must parse as a property list.
    EXPECT_TRUE(PlinthPropertyListParses(first + QStringLiteral("/Patch.zwnsx")));
    const QMap<QString, QByteArray> firstFiles = packageFiles(first);
    // The picture lives in a side file, not inside the archive.
    EXPECT_TRUE(firstFiles.contains(QStringLiteral("dataSheet_Products++row0++photo.png")));
    const QByteArray archive = firstFiles.value(QStringLiteral("Patch.zwnsx"));
    // Both the connector and the tag set are written under their document keys.
    EXPECT_TRUE(archive.contains("QBTDocument::TavrinCloud::mobilePreviewConnector"));
    EXPECT_TRUE(archive.contains("QBTDocument::assignedTags_set"));
    // The JSON files are put in after the save.
    writeJSONFiles(first);

    QBTDocument read;
    int loadedNotifications = 0;
    // The token keeps the observer alive until the end of the test.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentWasLoadedNotification, &read, [&](const ZWNotification&) { ++loadedNotifications; });
    ASSERT_TRUE(read.readFromPath(first, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // One load notification per read.
    EXPECT_EQ(loadedNotifications, 1);
    EXPECT_FALSE(read.isFreshFromTemplate());
    ASSERT_TRUE(read.mobilePreviewConnector());
    EXPECT_EQ(read.mobilePreviewConnector()->sessionId(), QStringLiteral("session-1"));
    EXPECT_EQ(read.mobilePreviewConnector()->siteId(), QStringLiteral("site-1"));
    ASSERT_EQ(read.documentAssetList().size(), 1);
    EXPECT_EQ(read.documentAssetList()[0]->assetValue(), QVariant(QStringLiteral("some text")));
    // The asset keeps its tag, and the read document knows that tag as assigned.
    EXPECT_EQ(read.documentAssetList()[0]->tag(), doc.documentAssetList()[0]->tag());
    EXPECT_TRUE(read.isTagAssigned(doc.documentAssetList()[0]->tag()));
    EXPECT_FALSE(read.notExportedYet());
    EXPECT_EQ(read.exportSettings(), doc.exportSettings());
    EXPECT_EQ(photoOf(read).value<QImage>(), picture(qRgb(9, 80, 200)));
    EXPECT_EQ(read.customHelpViewDescs().value(0).toMap().value(QStringLiteral("fragmentName")), QVariant("Home"));
    EXPECT_EQ(read.gorvaneConf().value(QStringLiteral("zeta")), QVariant(1));

    // Saved elsewhere: the same archive and side files; the JSON files keep their key order.
    const QString second = path(QStringLiteral("Second.plinth"));
    ASSERT_TRUE(read.writeToPath(second, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error));
    const QMap<QString, QByteArray> secondFiles = packageFiles(second);
    // The archive is byte for byte the one the first save wrote, so reading changes nothing that
    // is saved again.
    EXPECT_TRUE(secondFiles.value(QStringLiteral("Patch.zwnsx")) == archive) << "the archive changed in a save after a read";
    // Only the two JSON files differ, because the save rewrites them in its own format.
    EXPECT_EQ(differences(secondFiles, firstFiles), "HelpViews.json, gorvane-project.conf");
    // Two-space indentation, the original key order and no trailing newline.
    EXPECT_EQ(secondFiles.value(QStringLiteral("HelpViews.json")),
              QByteArray("[\n  {\n    \"text2\": \"b\",\n    \"fragmentName\": \"Home\",\n    \"text1\": \"a\"\n  }\n]"));
    EXPECT_EQ(secondFiles.value(QStringLiteral("gorvane-project.conf")),
              QByteArray("{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"y\": true,\n    \"b\": null\n  }\n}"));

    // Saved in place: the unchanged picture is linked from the old package, not written again.
    ASSERT_TRUE(read.writeToPath(second, QStringLiteral("plinth"), ZWSaveOperation::Save, &error));
    // Nothing changes from the SaveAs just before.
    EXPECT_EQ(differences(packageFiles(second), secondFiles), "");
    // Only the archive and the two JSON files count toward the bytes written; the picture adds 0
    // because it was linked, not written.
    qint64 expectedBytes = 0;
    for (const QString& name : {QStringLiteral("Patch.zwnsx"), QStringLiteral("HelpViews.json"), QStringLiteral("gorvane-project.conf")})
        expectedBytes += secondFiles.value(name).size();
    EXPECT_EQ(read.lastSaveBytesWritten(), expectedBytes);
    // Nothing of the save is left beside the package.
    EXPECT_EQ(entries(dir.path()), (QStringList{"First.plinth", "Second.plinth"}));
}

TEST_F(PackageTest, OptionalAndLegacyRootKeys)
{
    // Without a connector no key is written, and reading gives none.
    QBTDocument doc;
    fillProject(doc);
    // The connector is removed before saving.
    doc.setMobilePreviewConnector(nullptr);
    const QString plain = path(QStringLiteral("Plain.plinth"));
    ZWError error;
    // An empty type string is accepted.
    ASSERT_TRUE(doc.writeToPath(plain, QString(), ZWSaveOperation::SaveAs, &error));
    EXPECT_FALSE(readAll(plain + QStringLiteral("/Patch.zwnsx")).contains("mobilePreviewConnector"));
    QBTDocument read;
    // A connector set before the read must be cleared by a package that has none.
    read.setMobilePreviewConnector(std::make_shared<QBTMobilePreviewConnector>());
    ASSERT_TRUE(read.readFromPath(plain, QString(), &error));
    EXPECT_FALSE(read.mobilePreviewConnector());

    // Only the legacy tag list and no export flag: the tags are read, the project counts as exported,
    // and the next save writes the tag set.
    const QString legacy = path(QStringLiteral("Legacy.plinth"));
    // Only the graph and the legacy list key are written: no tag set and no export flag.
    writeArchive(legacy, [&](VivuKeyedArchiver& archiver) {
        archiver.encodeObject(doc.appPatchPtr(), QStringLiteral("QBTDocument::appPatch"));
        // Two legacy tags, stored as 64-bit numbers.
        archiver.encodeValue(QVariantList{qint64(9001), qint64(70000)}, QStringLiteral("QBTDocument::assignedTags"));
    });
    QBTDocument old;
    ASSERT_TRUE(old.readFromPath(legacy, QString(), &error)) << error.description.toStdString();
    EXPECT_TRUE(old.isTagAssigned(9001));
    EXPECT_TRUE(old.isTagAssigned(70000));
    EXPECT_FALSE(old.notExportedYet());
    // Saving in place rewrites the archive with the new key.
    ASSERT_TRUE(old.writeToPath(legacy, QString(), ZWSaveOperation::Save, &error));
    const QByteArray resaved = readAll(legacy + QStringLiteral("/Patch.zwnsx"));
    EXPECT_TRUE(resaved.contains("QBTDocument::assignedTags_set"));
    // The legacy list is not written back. The check looks for the exact key element, because the
    // new key shares its prefix.
    EXPECT_FALSE(resaved.contains("<key>QBTDocument::assignedTags</key>"));
}

TEST_F(PackageTest, ConnectorOfAnotherInstallationIsCleared)
{
    QBTDocument doc;
    fillProject(doc);
    const QString package = path(QStringLiteral("P.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    // The package is read as if on another installation.
    QBTMobilePreviewConnector::setInstallationIdentifierProvider([] { return QStringLiteral("install-B"); });
    QBTDocument read;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error));
    ASSERT_TRUE(read.mobilePreviewConnector());
    // The connector object is kept, but every identifier in it is null.
    EXPECT_TRUE(read.mobilePreviewConnector()->sessionId().isNull());
    EXPECT_TRUE(read.mobilePreviewConnector()->siteId().isNull());
    EXPECT_TRUE(read.mobilePreviewConnector()->associatedInstallationUUID().isNull());
}

TEST_F(PackageTest, OldClassNamesReadAsTheCurrentClasses)
{
    QBTDocument doc;
    // Each old archive name paired with the class it now reads as.
    const QList<std::pair<QString, const ZWClassInfo*>> renames = {
        {QStringLiteral("QBTScrollTrigger"), &QBTScrollTriggerGuide::staticClassInfo()},
        {QStringLiteral("QBTSamsungGearS2SatelliteAppNode"), &QBTTizenWearableSatelliteAppNode::staticClassInfo()},
        {QStringLiteral("QBTSamsungGearS2WidgetFragment"), &QBTTizenWearableWidgetFragment::staticClassInfo()},
        {QStringLiteral("VivuQTKitMovieSourceNode"), &VivuAVFMovieSourceNode::staticClassInfo()},
    };
    const QString package = path(QStringLiteral("Renamed.plinth"));
    writeArchive(package, [&](VivuKeyedArchiver& archiver) {
        QVariantList assets;
        for (const auto& [old, info] : renames) {
            // The archiver writes the old name wherever an object of this class is encoded.
            archiver.setClassNameForClass(old, *info);
            auto asset = std::make_shared<QBTDocumentAsset>();
            // A fresh object of the current class, wrapped in an asset.
            asset->setAssetObject(ZWClassRegistry::shared().createInstance(info->name()));
            assets.append(ZWVariant(asset));
        }
        archiver.encodeObject(doc.appPatchPtr(), QStringLiteral("QBTDocument::appPatch"));
        archiver.encodeValue(assets, QStringLiteral("QBTDocument::assets"));
    });
    // The old name really is in the archive.
    ASSERT_TRUE(readAll(package + QStringLiteral("/Patch.zwnsx")).contains("QBTSamsungGearS2WidgetFragment"));
    QBTDocument read;
    ZWError error;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error)) << error.description.toStdString();
    ASSERT_EQ(read.documentAssetList().size(), renames.size());
    // Assets keep their order, so index i maps to renames[i].
    for (qsizetype i = 0; i < renames.size(); ++i) {
        const ZWObjectPtr object = read.documentAssetList()[i]->assetObject();
        ASSERT_TRUE(object) << renames[i].first.toStdString();
        EXPECT_EQ(&object->classInfo(), renames[i].second) << renames[i].first.toStdString();
    }
}

TEST_F(PackageTest, LegacyLocalDataSheetComesBackAsADataSheet)
{
    QBTDocument doc;
    doc.appPatch()->addNode(std::make_shared<QBTLocalDataSheetNode>(QStringLiteral("Local")));
    const QString package = path(QStringLiteral("Sheets.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    const QByteArray archive = readAll(package + QStringLiteral("/Patch.zwnsx"));
    // The legacy class name is not written, and the node reads back as a plain QBTDataSheetNode.
    EXPECT_FALSE(archive.contains("QBTLocalDataSheetNode"));
    QBTDocument read;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error));
    const TBNNodePtr sheet = read.appPatch()->nodeNamed(QStringLiteral("Local"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(&sheet->classInfo(), &QBTDataSheetNode::staticClassInfo());
}

TEST_F(PackageTest, LegacyAssetFilesFillTheirPositions)
{
    QBTDocument doc;
    fillProject(doc);
    const QString package = path(QStringLiteral("Assets.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    // The legacy files are written after the save. A file numbered N fills list index N-1, so
    // ScriptAsset_3.txt fills index 2 and ScriptAsset_2.exr index 1. The numbers 0, 2000000000 and
    // the name without digits add nothing.
    writeAll(package + QStringLiteral("/ScriptAsset_3.txt"), "third");
    writeAll(package + QStringLiteral("/ScriptAsset_0.txt"), "zero");
    writeAll(package + QStringLiteral("/ScriptAsset_.TXT"), "none");
    writeAll(package + QStringLiteral("/ScriptAsset_2000000000.txt"), "far");
    writeAll(package + QStringLiteral("/ScriptAsset_2.exr"), "not a picture");

    QBTDocument read;
    ZWLogCapture log;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error));
    const QList<QBTDocumentAssetPtr>& assets = read.documentAssetList();
    // Three entries: the archived asset, a placeholder and the third text.
    ASSERT_EQ(assets.size(), 3);
    EXPECT_EQ(assets[0]->assetValue(), QVariant(QStringLiteral("some text")));
    // The .exr did not load, so index 1 is an empty placeholder with no value.
    EXPECT_EQ(assets[1]->documentAssetType(), VivuDocumentAssetTypeEmpty);
    EXPECT_FALSE(assets[1]->assetValue().isValid());
    EXPECT_EQ(assets[2]->documentAssetType(), VivuDocumentAssetTypeText);
    EXPECT_EQ(assets[2]->assetValue(), QVariant(QStringLiteral("third")));
    // The failed load is logged with its file name.
    EXPECT_TRUE(log.contains(QStringLiteral("** unable to load asset from project file 'ScriptAsset_2.exr'")));

    // The picture that did not load survives the next save unchanged; the text now lives in the archive.
    ASSERT_TRUE(read.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
    const QMap<QString, QByteArray> files = packageFiles(package);
    // The file that did not load keeps its bytes through the save.
    EXPECT_EQ(files.value(QStringLiteral("ScriptAsset_2.exr")), QByteArray("not a picture"));
    // The text of position 3 is now stored in the archive, so its legacy file is not written
    // again.
    EXPECT_FALSE(files.contains(QStringLiteral("ScriptAsset_3.txt")));
    QBTDocument again;
    ASSERT_TRUE(again.readFromPath(package, QString(), &error));
    ASSERT_EQ(again.documentAssetList().size(), 3);
    // Reopened, the text is still at index 2.
    EXPECT_EQ(again.documentAssetList()[2]->assetValue(), QVariant(QStringLiteral("third")));
}

// One archived asset and the text file of position 3 alone: the gap at position 2 is filled, not the file
// dropped. Far positions are dropped, whatever else the package holds.
TEST_F(PackageTest, ALegacyAssetAfterAGapKeepsItsPosition)
{
    struct Case {
        const char* file;
        qsizetype assets; // the asset list's length after the read
    };
    // The index of file N is N-1. File 3 makes 3 entries and file 4096 makes 4096; file 4097 is
    // past the limit and is dropped, leaving only the archived asset.
    const Case cases[] = {{"ScriptAsset_3.txt", 3}, {"ScriptAsset_4096.txt", 4096}, {"ScriptAsset_4097.txt", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QBTDocument doc;
        fillProject(doc);
        const QString package = path(QStringLiteral("Gap.plinth"));
        // Each case starts from no package, so a file from an earlier case cannot leak in.
        QDir(package).removeRecursively();
        ZWError error;
        ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
        writeAll(package + QLatin1Char('/') + QLatin1String(c.file), "late");
        QBTDocument read;
        ZWLogCapture log;
        ASSERT_TRUE(read.readFromPath(package, QString(), &error));
        const QList<QBTDocumentAssetPtr>& assets = read.documentAssetList();
        ASSERT_EQ(assets.size(), c.assets);
        EXPECT_EQ(assets[0]->assetValue(), QVariant(QStringLiteral("some text")));
        if (c.assets == 1) {
            EXPECT_TRUE(log.contains(QStringLiteral("has no usable position; dropped")));
            continue;
        }
        // Every gap between the archived asset and the file is an empty placeholder, and the
        // file's text comes last.
        EXPECT_EQ(assets[1]->documentAssetType(), VivuDocumentAssetTypeEmpty);
        EXPECT_EQ(assets.last()->documentAssetType(), VivuDocumentAssetTypeText);
        EXPECT_EQ(assets.last()->assetValue(), QVariant(QStringLiteral("late")));
    }
}

TEST(QBTDocumentPackageSupport, LegacyAssetNumbersUnknownTypesAndPluginNames)
{
    // The number is made of the digits after "ScriptAsset_", up to any extension. No digits gives
    // 0, a number too large gives -1, and a non-ASCII digit counts as no digit.
    const QList<std::pair<QString, qint64>> numbers = {
        {"ScriptAsset_3.txt", 3}, {"ScriptAsset_0.txt", 0}, {"ScriptAsset_.txt", 0}, {"ScriptAsset_12", 12},
        {"ScriptAsset_99999999999999999999.txt", -1}, {"ScriptAsset_٣.txt", 0}};
    for (const auto& [name, number] : numbers)
        EXPECT_EQ(QBTLegacyAssetFileNumber(name), number) << name.toStdString();
    // A Vivu or ZW prefix is cut. A trailing "StreamNode" or "Node" is cut unless nothing would
    // remain, so "VivuNode" stays "Node" and "ZWStreamNode" gives "Stream". A QBT name is shown
    // whole.
    const QList<std::pair<QString, QString>> types = {
        {"VivuFancyStreamNode", "Fancy"}, {"ZWBlurNode", "Blur"}, {"QBTMagicWidget", "QBTMagicWidget"},
        {"VivuNode", "Node"}, {"ZWStreamNode", "Stream"}, {"", ""}};
    for (const auto& [name, shown] : types)
        EXPECT_EQ(QBTUnknownObjectTypeName(name), shown) << name.toStdString();
    // The part after the last dot; a name without a dot is answered as it is.
    EXPECT_EQ(QBTShortPluginIdentifier(QStringLiteral("com.example.gauge")), QStringLiteral("gauge"));
    EXPECT_EQ(QBTShortPluginIdentifier(QStringLiteral("gauge")), QStringLiteral("gauge"));
    // Known network file system types answer true, known local ones false, and an unknown type
    // gives no answer.
    EXPECT_EQ(QBTIsNetworkFileSystemType("nfs4"), std::optional<bool>(true));
    EXPECT_EQ(QBTIsNetworkFileSystemType("fuse.sshfs"), std::optional<bool>(true));
    EXPECT_EQ(QBTIsNetworkFileSystemType("ext4"), std::optional<bool>(false));
    EXPECT_EQ(QBTIsNetworkFileSystemType("mysteryfs"), std::nullopt);
}

// --- failed reads leave the document as it was

TEST_F(PackageTest, UnknownClassesAndCorruptArchivesFailTheReadAndChangeNothing)
{
    QBTDocument source;
    fillProject(source);
    struct Case {
        QString className; // written in place of a help-bubble block's class; empty: a damaged class entry
        QString detail;
    };
    const QList<Case> cases = {
        {QStringLiteral("VivuFancyStreamNode"), QStringLiteral("The type of the unknown object is: Fancy")},
        {QStringLiteral("ZWBlurNode"), QStringLiteral("The type of the unknown object is: Blur")},
        {QStringLiteral("QBTMagicWidget"), QStringLiteral("The type of the unknown object is: QBTMagicWidget")},
        {QString(), QString()},
    };
    // The block is added to the source graph; each case writes its class under another name, so
    // the read meets it as an unknown class.
    auto block = std::make_shared<PackageTestPluginBlock>();
    block->setName(QStringLiteral("Oddity"));
    source.appPatch()->addNode(block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        const QString package = path(QStringLiteral("Bad-%1.plinth").arg(c.className));
        writeArchive(package, [&](VivuKeyedArchiver& archiver) {
            if (!c.className.isEmpty())
                archiver.setClassNameForClass(c.className, PackageTestPluginBlock::staticClassInfo());
            archiver.encodeObject(source.appPatchPtr(), QStringLiteral("QBTDocument::appPatch"));
            // A tag and an export flag that the failed read must not apply.
            archiver.encodeValue(QVariantList{qint64(424242)}, QStringLiteral("QBTDocument::assignedTags_set"));
            archiver.encodeBool(false, QStringLiteral("QBTDocument::notExportedYet"));
        });
        if (c.className.isEmpty()) {
            // No object names its class any more.
            QByteArray archive = readAll(package + QStringLiteral("/Patch.zwnsx"));
            ASSERT_TRUE(archive.contains("<key>$class</key>"));
            // Renaming the key makes every class entry unreadable.
            archive.replace("<key>$class</key>", "<key>$klass</key>");
            writeAll(package + QStringLiteral("/Patch.zwnsx"), archive);
        }

        // The target's state before the read; each of these fields is checked unchanged
        // afterwards.
        QBTDocument doc;
        doc.setNotExportedYet(true);
        auto connector = std::make_shared<QBTMobilePreviewConnector>();
        doc.setMobilePreviewConnector(connector);
        doc.setGorvaneConf({{QStringLiteral("kept"), true}});
        QBTAppPatch* graph = doc.appPatch();
        int loaded = 0;
        ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentWasLoadedNotification, &doc, [&](const ZWNotification&) { ++loaded; });
        // A conf file that the failed read must not load.
        writeAll(package + QStringLiteral("/gorvane-project.conf"), "{\"other\": 1}");
        // Alerts from earlier cases are cleared, so only this read's alerts are counted.
        prompter->clearRecords();

        ZWError error;
        EXPECT_FALSE(doc.readFromPath(package, QString(), &error));
        EXPECT_EQ(error.domain, QStringLiteral("NSOSStatusErrorDomain"));
        EXPECT_EQ(error.code, -43);
        // The load notification is still posted once, even though the read fails.
        EXPECT_EQ(loaded, 1);
        // The same graph object: nothing decoded replaced it.
        EXPECT_EQ(doc.appPatch(), graph);
        EXPECT_EQ(doc.mobilePreviewConnector(), connector);
        EXPECT_FALSE(doc.isTagAssigned(424242));
        EXPECT_TRUE(doc.notExportedYet());
        EXPECT_EQ(doc.gorvaneConf(), (QVariantMap{{QStringLiteral("kept"), true}}));
        // No unknown class is left recorded after the failure.
        EXPECT_TRUE(doc.lastUnarchiveUnknownClass().isEmpty());
        const QList<ZWAlert> shown = alerts();
        // Exactly one critical alert, with a single Ok button.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].style, ZWAlertStyle::Critical);
        EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("Ok")});
        if (c.className.isEmpty()) {
            EXPECT_EQ(shown[0].messageText,
                      QStringLiteral("This project file cannot be opened because the file has become corrupted."));
            EXPECT_FALSE(shown[0].informativeText.contains(QStringLiteral("empty project")));
        } else {
            EXPECT_EQ(shown[0].messageText, QStringLiteral("This project file cannot be opened. It contains unknown objects."));
            // The detail line at the end names the type, shortened as QBTUnknownObjectTypeName
            // does.
            EXPECT_TRUE(shown[0].informativeText.endsWith(QStringLiteral("\n\n") + c.detail + QStringLiteral("\n")))
                << shown[0].informativeText.toStdString();
        }
    }
}

// --- plug-ins

TEST_F(PackageTest, MissingPluginsAreReportedAndTheirBlocksKept)
{
    QBTDocument doc;
    fillProject(doc);
    auto weather = std::make_shared<PackageTestPluginBlock>();
    weather->setName(QStringLiteral("Weather"));
    weather->pluginId = QStringLiteral("node::Weather");
    weather->opaque = QByteArray("forecast settings");
    auto gauge = std::make_shared<PackageTestPluginBlock>();
    gauge->setName(QStringLiteral("Gauge"));
    // A dotted plug-in id; the alert shows its short form "gauge".
    gauge->pluginId = QStringLiteral("com.example.gauge");
    auto instance = std::make_shared<PackageTestPluginInstance>();
    instance->setName(QStringLiteral("Dial"));
    for (const TBNNodePtr& node : QList<TBNNodePtr>{weather, gauge, instance})
        doc.appPatch()->addNode(node);
    const QString package = path(QStringLiteral("Plugins.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));

    QBTDocument read;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error));
    const QList<ZWAlert> shown = alerts();
    // One alert per missing-plug-in report, in list order: the block, the plug-in, the instance.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].style, ZWAlertStyle::Informational);
    EXPECT_EQ(shown[0].messageText, QStringLiteral("A plugin block was missing"));
    EXPECT_TRUE(shown[0].informativeText.contains(QStringLiteral("The block has been disabled.")));
    EXPECT_TRUE(shown[0].informativeText.contains(QStringLiteral("(The block's name was: \"Weather\")")));
    EXPECT_EQ(shown[1].messageText, QStringLiteral("A plugin is missing:\ngauge"));
    EXPECT_TRUE(shown[1].informativeText.contains(QStringLiteral("(The missing plugin's id is:\ncom.example.gauge)")));
    EXPECT_EQ(shown[2].style, ZWAlertStyle::Critical);
    EXPECT_EQ(shown[2].messageText, QStringLiteral("This project file contains plugin data that could not be opened."));
    // The package id and host id come from the instance's savedPluginScript.
    EXPECT_TRUE(shown[2].informativeText.contains(QStringLiteral("(Unknown plugin, id: 'com.example.dial', type: 'dial')")))
        << shown[2].informativeText.toStdString();

    // The block stays, and its data goes back into the next save.
    auto kept = std::dynamic_pointer_cast<PackageTestPluginBlock>(read.appPatch()->nodeNamed(QStringLiteral("Weather")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->opaque, QByteArray("forecast settings"));
    ASSERT_TRUE(read.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
    // The kept bytes are written back, base64-encoded as data in the property list.
    EXPECT_TRUE(readAll(package + QStringLiteral("/Patch.zwnsx")).contains(QByteArray("forecast settings").toBase64()));
}

TEST_F(PackageTest, ProjectPluginFolderMustLieBesideThePackage)
{
    // The package goes in a/b, so "../../x" would lead back to the temporary folder.
    const QString parent = path(QStringLiteral("a/b"));
    ASSERT_TRUE(QDir().mkpath(parent));
    QStringList loaded;
    // A loader that records each folder it is asked to load and reports success.
    QBTDocumentServices::setProjectPluginLoader([&](const QString& folder, ZWError*) {
        loaded.append(folder);
        return true;
    });
    // Each stored path paired with the folder expected to be loaded; an empty expectation means
    // the loader is not called.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Plugins"), parent + QStringLiteral("/Plugins")},
        {QStringLiteral("../../x"), QString()},
        {QStringLiteral("/x"), QString()},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toStdString());
        QBTDocument doc;
        doc.appPatch()->rootNode()->setOverridePluginsSubfolderPath(stored);
        const QString package = parent + QStringLiteral("/Project.pkg");
        ZWError error;
        ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
        loaded.clear();
        QBTDocument read;
        ASSERT_TRUE(read.readFromPath(package, QString(), &error));
        // Only the subfolder beside the package is loaded; for a climbing or absolute path nothing
        // is loaded, and the read still succeeds.
        EXPECT_EQ(loaded, expected.isEmpty() ? QStringList() : QStringList{expected});
        // The stored value is kept as written, whether it was loaded or not.
        EXPECT_EQ(read.appPatch()->rootNode()->overridePluginsSubfolderPath(), stored);
    }
}

// --- the launch link

TEST_F(PackageTest, LostLaunchLinkGoesToTheFirstSinglePageScreen)
{
    QBTDocument doc;
    fillProject(doc);
    // The launch link is cut before saving.
    doc.appPatch()->rootNode()->primeInput()->disconnect();
    const QString package = path(QStringLiteral("Launch.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    QBTDocument read;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error));
    const TBNInputPtr launch = read.appPatch()->rootNode()->primeInput();
    ASSERT_TRUE(launch->isConnected());
    // Home, the first single-page screen added, gets the link back.
    EXPECT_EQ(launch->connectedOutput()->owner()->name(), QStringLiteral("Home"));
}

// --- safe saving

TEST_F(PackageTest, AFaultAtAnyWriteStepLeavesTheOldPackage)
{
    QBTDocument doc;
    fillProject(doc);
    // Help views and configuration are set, so every kind of file is written in each save.
    doc.setCustomHelpViewDescs({QVariantMap{{QStringLiteral("fragmentName"), QStringLiteral("Home")}}});
    doc.setGorvaneConf({{QStringLiteral("backend"), QStringLiteral("x")}});
    const QString package = path(QStringLiteral("Safe.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    // The package as it must stay after any failed save.
    const QMap<QString, QByteArray> before = packageFiles(package);
    // The asset text is changed, so a save that succeeds can be told apart from one that did not
    // happen.
    doc.documentAssetList()[0]->setAssetValue(QStringLiteral("changed"));

    struct Fault {
        QBTPackageFileStep step;
        QString relativePath; // the step fails only for this path
        // Whether the save as a whole is expected to fail.
        bool saveFails;
    };
    // An empty relativePath matches the steps reported with an empty path.
    const QList<Fault> faults = {
        {QBTPackageFileStep::MakeFolder, QString(), true},
        {QBTPackageFileStep::WriteFile, QStringLiteral("dataSheet_Products++row0++photo.png"), true},
        {QBTPackageFileStep::WriteFile, QStringLiteral("Patch.zwnsx"), true},
        {QBTPackageFileStep::WriteFile, QStringLiteral("HelpViews.json"), true},
        {QBTPackageFileStep::WriteFile, QStringLiteral("gorvane-project.conf"), true},
        {QBTPackageFileStep::Flush, QStringLiteral("Patch.zwnsx"), true},
        {QBTPackageFileStep::Flush, QString(), true},
        {QBTPackageFileStep::Rename, QString(), true},  // with the exchange refused too: the fallback fails
        {QBTPackageFileStep::Rename, QStringLiteral("new"), true}, // …after moving the old one aside: rolled back
        {QBTPackageFileStep::LinkFile, QStringLiteral("dataSheet_Products++row0++photo.png"), false}, // copied
        {QBTPackageFileStep::Exchange, QString(), false}, // renamed in two steps
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(QStringLiteral("step %1 at '%2'").arg(int(fault.step)).arg(fault.relativePath).toStdString());
        // For rename faults the exchange is refused too, so the plain rename is the route taken.
        const bool refuseExchange = fault.step == QBTPackageFileStep::Rename;
        QBTPackageWriter::setFaultHookForTesting([&](QBTPackageFileStep step, const QString& relative) {
            if (refuseExchange && step == QBTPackageFileStep::Exchange)
                return false;
            // A side file known from the last save is linked: refusing the link makes it written.
            const bool linkToo = fault.step == QBTPackageFileStep::WriteFile && step == QBTPackageFileStep::LinkFile;
            return !((step == fault.step || linkToo) && relative == fault.relativePath);
        });
        ZWError saveError;
        const bool saved = doc.writeToPath(package, QString(), ZWSaveOperation::Save, &saveError);
        // Cleared at once, so the reads and saves that check the result run without faults.
        QBTPackageWriter::setFaultHookForTesting(nullptr);
        EXPECT_EQ(saved, !fault.saveFails);
        // No temporary folder is left beside the package, whether the save failed or not.
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Safe.plinth")});
        if (fault.saveFails) {
            EXPECT_FALSE(saveError.isNull());
            // A failed save leaves every file of the package byte for byte as before.
            EXPECT_EQ(differences(packageFiles(package), before), "");
        } else {
            QBTDocument read;
            ASSERT_TRUE(read.readFromPath(package, QString(), &error));
            EXPECT_EQ(read.documentAssetList()[0]->assetValue(), QVariant(QStringLiteral("changed")));
            // The picture's bytes are the same whichever way it got into the new package.
            EXPECT_EQ(packageFiles(package).value(QStringLiteral("dataSheet_Products++row0++photo.png")),
                      before.value(QStringLiteral("dataSheet_Products++row0++photo.png")));
            // Back to the first contents for the next case.
            doc.documentAssetList()[0]->setAssetValue(QStringLiteral("some text"));
            ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
            // After the text is restored, the package equals the first one again.
            ASSERT_EQ(differences(packageFiles(package), before), "");
            doc.documentAssetList()[0]->setAssetValue(QStringLiteral("changed"));
        }
    }

    // A package that cannot be removed after the swap is only logged.
    ZWLogCapture log;
    // Only the removal of the old package fails; the save itself succeeds.
    QBTPackageWriter::setFaultHookForTesting([](QBTPackageFileStep step, const QString&) { return step != QBTPackageFileStep::RemoveOld; });
    EXPECT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
    EXPECT_TRUE(log.contains(QStringLiteral("** could not remove the previous version of the package")));
}

TEST_F(PackageTest, KilledSavesLeaveNothingAfterTheNextSaveOrOpen)
{
    QBTDocument doc;
    fillProject(doc);
    const QString package = path(QStringLiteral("Safe.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    // Mode 0750, so the later check can show that a save keeps the package's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(package).constData(), 0750), 0);
    const QMap<QString, QByteArray> before = packageFiles(package);

    // Folders of the leftover name that are not ours: no marker, a marker of a running process, a link.
    const QString prefix = path(QStringLiteral(".Safe.plinth.saving-"));
    const QString outside = path(QStringLiteral("outside"));
    // A folder of that name with no marker.
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("nomark")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("living")));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QByteArray deadMarker = "999999999 " + QSysInfo::machineHostName().toUtf8() + "\n";
    // The living folder's marker must keep the folder from being removed; it is checked intact at
    // the end.
    writeAll(prefix + QStringLiteral("living/.plinth-unfinished-save"), "1 " + QSysInfo::machineHostName().toUtf8());
    // A dead marker behind link01: removing leftovers must not follow the link into outside.
    writeAll(outside + QStringLiteral("/.plinth-unfinished-save"), deadMarker);
    ASSERT_TRUE(QFile::link(outside, prefix + QStringLiteral("link01")));
    // Everything present now; after each cleanup this must be all that remains.
    const QStringList strangers = entries(dir.path());

    // Every step of a save, in order; a kill at each one leaves the folder being written as it is then.
    QList<std::pair<QBTPackageFileStep, QString>> steps;
    // A dry run records every step and path in order, which gives the number of kill points.
    QBTPackageWriter::setFaultHookForTesting([&](QBTPackageFileStep step, const QString& relative) {
        steps.append({step, relative});
        return true;
    });
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
    ASSERT_GT(steps.size(), 5);
    // Step 0 is never killed; each later step is killed once.
    for (qsizetype kill = 1; kill < steps.size(); ++kill) {
        SCOPED_TRACE(QStringLiteral("killed at step %1 ('%2')").arg(int(steps[kill].first)).arg(steps[kill].second).toStdString());
        qsizetype at = 0;
        // The hook counts its calls. At call number kill it copies the folder being written and
        // fails the step.
        QBTPackageWriter::setFaultHookForTesting([&](QBTPackageFileStep, const QString&) {
            if (at++ != kill)
                return true;
            // What a killed process leaves: the folder under its own name, marked by a process now gone.
            for (const QString& name : entries(dir.path())) {
                const QString folder = path(name);
                // Only folders this save is writing are copied; the strangers are left alone.
                if (strangers.contains(name) || !name.startsWith(QStringLiteral(".Safe.plinth.")))
                    continue;
                // Zero-padded, so kill 7 gives the suffix k00007 and each kill leaves a distinct
                // copy.
                const QString left = prefix + QStringLiteral("k%1").arg(kill, 5, 10, QLatin1Char('0'));
                // cp -a keeps modes, links and hidden files as a killed process would leave them.
                EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder, left}), 0);
                // Odd kills get the dead marker; even kills keep the marker as copied.
                if (QFileInfo::exists(left + QStringLiteral("/.plinth-unfinished-save")) && kill % 2)
                    writeAll(left + QStringLiteral("/.plinth-unfinished-save"), deadMarker);
            }
            // Returning false fails this step.
            return false;
        });
        // This save is meant to fail, so its result is not checked.
        doc.writeToPath(package, QString(), ZWSaveOperation::Save, &error);
        QBTPackageWriter::setFaultHookForTesting(nullptr);
        ZWLogCapture log;
        // Two kills in three are cleaned up by the next save, the rest by an open.
        if (kill % 3) {
            ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
        } else {
            QBTDocument read;
            ASSERT_TRUE(read.readFromPath(package, QString(), &error));
        }
        // Every copy is gone, and only the strangers remain.
        EXPECT_EQ(entries(dir.path()), strangers);
        // The package itself is unchanged.
        EXPECT_EQ(differences(packageFiles(package), before), "");
        // Cleanup logs at most one line about unfinished saves per save or open.
        EXPECT_LE(log.lines().filter(QStringLiteral("unfinished saves")).size(), 1);
    }
    // The folder behind the link keeps its marker.
    EXPECT_EQ(entries(outside), QStringList{QStringLiteral(".plinth-unfinished-save")});
    // The living folder keeps its marker.
    EXPECT_EQ(entries(prefix + QStringLiteral("living")), QStringList{QStringLiteral(".plinth-unfinished-save")});

    // The package keeps its permissions; a new one gets the user's default.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(package).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0750));
    // With umask 022, a new folder gets 0777 & ~022 = 0755; the old mask is restored right after
    // the save.
    const mode_t mask = ::umask(022);
    const QString fresh = path(QStringLiteral("Fresh.plinth"));
    ASSERT_TRUE(doc.writeToPath(fresh, QString(), ZWSaveOperation::SaveAs, &error));
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0755));
    // A finished package carries no unfinished-save marker.
    EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/.plinth-unfinished-save")));
}

// --- hostile packages

TEST_F(PackageTest, HostilePackagesReadNothingOutside)
{
    QBTDocument doc;
    fillProject(doc);
    const QString outside = path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // Files outside any package whose contents must never reach a read.
    writeAll(outside + QStringLiteral("/secret.png"), "secret");
    writeAll(outside + QStringLiteral("/HelpViews.json"), "[{\"fragmentName\": \"stolen\"}]");
    ZWError error;

    // A side file and the help views linked outside: neither is read; the project still opens.
    const QString linked = path(QStringLiteral("Linked.plinth"));
    ASSERT_TRUE(doc.writeToPath(linked, QString(), ZWSaveOperation::SaveAs, &error));
    const QString side = linked + QStringLiteral("/dataSheet_Products++row0++photo.png");
    // The side file is replaced by a link to the outside file, and HelpViews.json becomes a link
    // too.
    QFile::remove(side);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.png"), side));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/HelpViews.json"), linked + QStringLiteral("/HelpViews.json")));
    QBTDocument read;
    ZWLogCapture log;
    ASSERT_TRUE(read.readFromPath(linked, QString(), &error));
    // The linked help views are not read, and the read logs that.
    EXPECT_TRUE(read.customHelpViewDescs().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("** unable to load help views data")));
    // The linked picture reads as null.
    EXPECT_TRUE(photoOf(read).isNull());
    // Saving writes no link and copies nothing from outside.
    ASSERT_TRUE(read.writeToPath(linked, QString(), ZWSaveOperation::Save, &error));
    for (const QString& name : entries(linked))
        EXPECT_FALSE(QFileInfo(linked + QLatin1Char('/') + name).isSymLink()) << name.toStdString();
    // With no help views read, the save writes no HelpViews.json.
    EXPECT_FALSE(entries(linked).contains(QStringLiteral("HelpViews.json")));

    // Descriptor paths that climb out or are absolute.
    for (const QString& name : {QStringLiteral("../outside/secret.png"), QStringLiteral("/tmp/secret.png")}) {
        const QString package = path(QStringLiteral("Climb.plinth"));
        QDir(package).removeRecursively();
        ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
        QByteArray archive = readAll(package + QStringLiteral("/Patch.zwnsx"));
        // The side file's name inside the archive is replaced by the climbing or absolute path.
        archive.replace("dataSheet_Products++row0++photo.png", name.toUtf8());
        writeAll(package + QStringLiteral("/Patch.zwnsx"), archive);
        QBTDocument hostile;
        ZWLogCapture climbLog;
        ASSERT_TRUE(hostile.readFromPath(package, QString(), &error));
        // The read succeeds, but the photo stays null.
        EXPECT_TRUE(photoOf(hostile).isNull());
    }

    // An archive over the size limit, and one linked from outside: the read fails.
    const QString huge = path(QStringLiteral("Huge.plinth"));
    ASSERT_TRUE(QDir().mkpath(huge));
    {
        QFile file(huge + QStringLiteral("/Patch.zwnsx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(QBTDocument::kMaxPatchFileSize + 1)); // sparse: nothing is written
    }
    const QString away = path(QStringLiteral("Away.plinth"));
    ASSERT_TRUE(doc.writeToPath(path(QStringLiteral("Real.plinth")), QString(), ZWSaveOperation::SaveAs, &error));
    ASSERT_TRUE(QDir().mkpath(away));
    // Away's archive is a link to Real's archive.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Real.plinth/Patch.zwnsx")), away + QStringLiteral("/Patch.zwnsx")));
    for (const QString& package : {huge, away}) {
        QBTDocument target;
        QBTAppPatch* graph = target.appPatch();
        ZWError readError;
        // Both reads fail with the same code and leave the target's graph in place.
        EXPECT_FALSE(target.readFromPath(package, QString(), &readError)) << package.toStdString();
        EXPECT_EQ(readError.code, -43);
        EXPECT_EQ(target.appPatch(), graph);
    }
}

// A package opened and saved through a symbolic link: the folder the link names is replaced, the link stays,
// and everything outside the package keeps its bytes. A link that leads nowhere, and a link that takes the
// package's place just before the swap, fail the save and leave everything as it was.
TEST_F(PackageTest, ASaveThroughALinkReplacesTheFolderItNames)
{
    QBTDocument doc;
    fillProject(doc);
    const QString real = path(QStringLiteral("elsewhere/Real.plinth"));
    const QString link = path(QStringLiteral("P.plinth"));
    const QString outside = path(QStringLiteral("outside/picture.png"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(real, QString(), ZWSaveOperation::SaveAs, &error));
    // A user file beside the real package.
    writeAll(path(QStringLiteral("elsewhere/notes.txt")), "the user's notes");
    writeAll(outside, "outside bytes");
    const QString side = real + QStringLiteral("/dataSheet_Products++row0++photo.png");
    ASSERT_TRUE(QFile::remove(side));
    // The real package's picture is a link to a file outside it.
    ASSERT_TRUE(QFile::link(outside, side));
    // P.plinth is a link to the real package.
    ASSERT_TRUE(QFile::link(real, link));

    QBTDocument opened;
    ASSERT_TRUE(opened.readFromPath(link, QString(), &error)) << error.description.toStdString();
    // The picture that leads outside is not read, and the read says so.
    EXPECT_TRUE(photoOf(opened).isNull());
    // One warning, naming the side file.
    ASSERT_EQ(opened.readWarnings().size(), 1);
    EXPECT_TRUE(opened.readWarnings().first().contains(QStringLiteral("dataSheet_Products++row0++photo.png")));
    // A change, so the save has something new to write.
    opened.documentAssetList()[0]->setAssetValue(QStringLiteral("changed"));
    ASSERT_TRUE(opened.writeToPath(link, QString(), ZWSaveOperation::Save, &error)) << error.description.toStdString();

    // The link stays a link to the same path, which is now a real folder.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_TRUE(QFileInfo(real).isDir() && !QFileInfo(real).isSymLink());
    // Files beside the package and outside it are untouched.
    EXPECT_EQ(readAll(path(QStringLiteral("elsewhere/notes.txt"))), QByteArray("the user's notes"));
    EXPECT_EQ(readAll(outside), QByteArray("outside bytes"));
    // No leftover folder in either place.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("P.plinth"), QStringLiteral("elsewhere"), QStringLiteral("outside")}));
    EXPECT_EQ(entries(path(QStringLiteral("elsewhere"))), (QStringList{QStringLiteral("Real.plinth"), QStringLiteral("notes.txt")}));
    // Opened through the link or at its target, the saved package has the change and both screens,
    // and reads without warnings.
    for (const QString& opening : {link, real}) {
        QBTDocument again;
        ASSERT_TRUE(again.readFromPath(opening, QString(), &error)) << opening.toStdString();
        EXPECT_EQ(again.documentAssetList()[0]->assetValue(), QVariant(QStringLiteral("changed")));
        EXPECT_EQ(again.appPatch()->fragments().size(), 2);
        EXPECT_TRUE(again.readWarnings().isEmpty());
    }

    // A link that leads nowhere: no package is made where it points.
    const QString dangling = path(QStringLiteral("Dangling.plinth"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone/None.plinth")), dangling));
    ZWError danglingError;
    // SaveAs through the dangling link fails with an error.
    EXPECT_FALSE(opened.writeToPath(dangling, QString(), ZWSaveOperation::SaveAs, &danglingError));
    EXPECT_FALSE(danglingError.isNull());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    // Nothing is made where the link points.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));

    // A link in the package's place when the swap comes is neither swapped nor followed.
    const QMap<QString, QByteArray> before = packageFiles(real);
    {
        // QBTPackageWriter is used directly on the link's path: begin and writeFile succeed, then
        // commit refuses.
        QBTPackageWriter writer(link);
        ASSERT_TRUE(writer.begin(&error));
        ASSERT_TRUE(writer.writeFile(QStringLiteral("Patch.zwnsx"), "new", &error));
        ZWError swapError;
        EXPECT_FALSE(writer.commit(&swapError));
        // The failure code is PackageSwapError.
        EXPECT_EQ(swapError.code, QBTPackageWriter::PackageSwapError);
    }
    // The link is left in place, the real folder's files are unchanged and nothing is left over.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(differences(packageFiles(real), before), "");
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("Dangling.plinth"), QStringLiteral("P.plinth"),
                                                QStringLiteral("elsewhere"), QStringLiteral("outside")}));
}

TEST_F(PackageTest, UnreadableConfigurationSurvivesASaveUnchanged)
{
    QBTDocument doc;
    fillProject(doc);
    const QString package = path(QStringLiteral("Conf.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    // JSON cut off in the middle of an object.
    const QByteArray broken = "{ \"backend\": \"x\", oops";
    writeAll(package + QStringLiteral("/gorvane-project.conf"), broken);
    // Valid JSON, but an object where an array is expected.
    writeAll(package + QStringLiteral("/HelpViews.json"), "{\"not\": \"an array\"}");
    // A file that no part of the document reads or writes.
    writeAll(package + QStringLiteral("/stale-file.bin"), "left over");
    QBTDocument read;
    ZWLogCapture log;
    ASSERT_TRUE(read.readFromPath(package, QString(), &error));
    EXPECT_TRUE(log.contains(QStringLiteral("** unable to parse gorvane conf json, error '")));
    EXPECT_TRUE(log.contains(QStringLiteral("** unable to parse help views json, error '")));
    // Unparsed configuration leaves the document's conf empty.
    EXPECT_TRUE(read.gorvaneConf().isEmpty());
    ASSERT_TRUE(read.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
    const QMap<QString, QByteArray> files = packageFiles(package);
    // Both unreadable files are written back with the bytes they were read with.
    EXPECT_EQ(files.value(QStringLiteral("gorvane-project.conf")), broken);
    EXPECT_EQ(files.value(QStringLiteral("HelpViews.json")), QByteArray("{\"not\": \"an array\"}"));
    // What the save does not write and the reader never looked at does not survive.
    EXPECT_FALSE(files.contains(QStringLiteral("stale-file.bin")));
}

TEST_F(PackageTest, RevertReadsTheSavedPackageAgain)
{
    QBTDocument doc;
    fillProject(doc);
    const QString package = path(QStringLiteral("Revert.plinth"));
    ZWError error;
    // Saved through saveToPath, then changed in three ways and marked edited.
    ASSERT_TRUE(doc.saveToPath(package, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error));
    doc.addDocumentAsset(std::make_shared<QBTDocumentAsset>());
    doc.setNotExportedYet(true);
    doc.appPatch()->addNode(std::make_shared<QBTMenuFragment>(QStringLiteral("Extra")));
    doc.updateChangeCount(ZWDocumentChangeType::Done);
    // Reverting reads the package again.
    ASSERT_TRUE(doc.revertToContentsOfPath(package, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // Each change is gone: one asset again, marked exported, no Extra, and Home still there.
    EXPECT_EQ(doc.documentAssetList().size(), 1);
    EXPECT_FALSE(doc.notExportedYet());
    EXPECT_FALSE(doc.appPatch()->nodeNamed(QStringLiteral("Extra")));
    EXPECT_TRUE(doc.appPatch()->nodeNamed(QStringLiteral("Home")));
    // The new graph is tied to the document.
    EXPECT_EQ(doc.appPatch()->document(), &doc);
    // No unsaved changes remain.
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_F(PackageTest, AnArchiveThatCannotBeMadeFailsTheSaveBeforeAnythingIsWritten)
{
    QBTDocument doc;
    fillProject(doc);
    const QString package = path(QStringLiteral("Clash.plinth"));
    ZWError error;
    ASSERT_TRUE(doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &error));
    const QMap<QString, QByteArray> before = packageFiles(package);
    // The clashing node makes the archive impossible to build.
    doc.appPatch()->addNode(std::make_shared<PackageTestClashingFiles>());
    ZWLogCapture log;
    EXPECT_FALSE(doc.writeToPath(package, QString(), ZWSaveOperation::Save, &error));
    // The error carries the domain, the code and a description starting "Exception: ", and the
    // exception is logged.
    EXPECT_EQ(error.domain, QStringLiteral("QBTErrorDomain"));
    EXPECT_EQ(error.code, 8000);
    EXPECT_TRUE(error.description.startsWith(QStringLiteral("Exception: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("*** Exception while archiving document data: ")));
    // The package and its folder are exactly as before.
    EXPECT_EQ(differences(packageFiles(package), before), "");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Clash.plinth")});
}

// A project whose nodes link one to the next 10,000 times over (each switch's target is the next switch) is
// saved and read back on a thread with a 1 MB stack: writing and reading follow no reference chain on the
// machine stack, and every link is kept.
TEST_F(PackageTest, TenThousandLinkedNodesSaveAndReopenOnASmallStack)
{
    constexpr int kNodes = 10000;
    const QString next = QStringLiteral("next");
    QBTDocument doc;
    std::shared_ptr<QBTSwitchNode> previous;
    for (int i = 0; i < kNodes; ++i) {
        auto node = std::make_shared<QBTSwitchNode>(QStringLiteral("n%1").arg(i));
        // Each switch has one target id, "next".
        node->addTargetId(next);
        doc.appPatch()->addNode(node);
        // Each node is linked from the one before it; the last node links to nothing.
        if (previous)
            previous->setFragmentForTargetId(node, next);
        previous = node;
    }
    const QString package = path(QStringLiteral("Chain.plinth"));
    // Constructed with ForReading, as a document that is read into.
    QBTDocument read(QBTDocument::ForReading{});
    ZWError saveError, readError;
    bool saved = false, opened = false;
    // Save and read run on the same thread, so both use the small stack.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        saved = doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, &saveError);
        // The read runs only after a successful save.
        opened = saved && read.readFromPath(package, QString(), &readError);
    }));
    // 1024 * 1024 bytes, which is 1 MB, set before the thread starts.
    thread->setStackSize(1024 * 1024);
    thread->start();
    // wait() returns once the thread has finished.
    ASSERT_TRUE(thread->wait());
    ASSERT_TRUE(saved) << saveError.description.toStdString();
    ASSERT_TRUE(opened) << readError.description.toStdString();

    QHash<QString, QBTSwitchNode*> byName;
    // Nodes are indexed by name, so the order of the read list does not matter.
    for (const TBNNodePtr& node : read.appPatch()->nodeEnumerator())
        if (auto* node_ = dynamic_cast<QBTSwitchNode*>(node.get()))
            byName.insert(node_->name(), node_);
    // All 10000 switches come back.
    ASSERT_EQ(byName.size(), kNodes);
    for (int i = 0; i < kNodes; ++i) {
        const QBTSwitchNode* node = byName.value(QStringLiteral("n%1").arg(i));
        ASSERT_TRUE(node) << i;
        // Node n(i) leads to n(i+1); the last node, n9999, leads to nothing.
        EXPECT_EQ(node->fragmentForTargetId(next).get(), i + 1 < kNodes ? byName.value(QStringLiteral("n%1").arg(i + 1)) : nullptr)
            << i;
    }
}
