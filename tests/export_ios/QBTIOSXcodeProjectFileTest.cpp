/*
 * Exercises the iOS exporter's Xcode project writer end to end: each test builds a small project,
 * runs writeAppPatch into a temporary folder, then reads the written project.pbxproj back both as
 * raw text and as a parsed property list. RecordingWriter is installed as the exporter's project
 * writer so the tests can copy the exporter's run state (groups, written files, system libraries,
 * fonts) right after the project is written. ParsedProject wraps the objects dictionary with
 * lookups that walk the children arrays, so parents and paths are recomputed from the file itself
 * rather than taken from the writer. FilesService adds extra sources, images and archives so
 * grouping and build phase placement can be checked.
 */
#include "IOSExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "PlinthTestZip.h"
#include "QBTExportUserIdentity.h"
#include "QBTIOSXcodeProjectFile.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "ZWOpenStepPropertyList.h"
#include "ZWSHA1.h"
#include "ZWUserDefaults.h"
#include "ZWLog.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Display name of a default ExportTestProject here: the sources folder, the .xcodeproj name and
// the entitlements path in the assertions are all built from it.
const QString kApp = QStringLiteral("Zebra Shop");

// A service that writes a few more files of several kinds, and unpacks archives when given some.
class FilesService : public ExportTestService {
public:
    using ExportTestService::ExportTestService;
    // Calls the base first so the usual service files still exist, then adds a .m/.h pair, a png
    // and a jpg; the first test expects the png in Supporting Files with no build phase while the
    // jpg lands in resources.
    void writeIOSClassesWithExporter(QBTAppExporter* exporter) override
    {
        ExportTestService::writeIOSClassesWithExporter(exporter);
        exporter->writeSourceCode(QStringLiteral("// helper\n"), QStringLiteral("Helper-Extra.m"), this);
        exporter->writeSourceCode(QStringLiteral("// helper\n"), QStringLiteral("Helper-Extra.h"), this);
        exporter->writeSourceCode(QStringLiteral("png"), QStringLiteral("picture.png"), this);
        exporter->writeSourceCode(QStringLiteral("jpg"), QStringLiteral("photo.jpg"), this);
        // A failed unpack yields an empty list, so unpacked only ever gains paths the exporter
        // reported as written.
        for (const auto& [archive, target] : archives)
            unpacked.append(exporter->writeArchiveAtPath(archive, target, this).value_or(QStringList{}));
    }
    QList<std::pair<QString, QString>> archives;
    QStringList unpacked;
};

// The project writer, keeping the run state it was given (the run empties it when it ends).
struct RecordingWriter : QBTIOSXcodeProjectFile {
    // The base writer runs first so the snapshot reflects everything the write used; copying here
    // rather than after writeAppPatch matters because the run empties this state when it ends.
    void writeXcodeProject(QBTAppExporter_iOS7& exporter) override
    {
        QBTIOSXcodeProjectFile::writeXcodeProject(exporter);
        groups = exporter.groupsWrittenForFragments();
        childrenGroupIds = exporter.childrenGroupIds();
        systemLibs = exporter.systemLibsIncluded();
        writtenFiles = exporter.writtenFiles();
        fonts = exporter.fontResourceNamesForPlist();
    }
    QList<QBTXcodeGroupRecord> groups;
    QStringList childrenGroupIds, systemLibs, writtenFiles, fonts;
};

// The parsed project file: objects by id.
struct ParsedProject {
    QString text;
    QVariantMap objects;
    QVariantMap root;

    // An unknown id gives an empty map, so chained lookups on absent objects yield empty values
    // instead of failing.
    QVariantMap object(const QString& id) const { return objects.value(id).toMap(); }
    // Scans in QVariantMap key order, so the ids come back sorted.
    QStringList ofIsa(const QString& isa) const
    {
        QStringList ids;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            if (it.value().toMap().value("isa").toString() == isa)
                ids.append(it.key());
        }
        return ids;
    }
    QStringList children(const QString& id) const
    {
        QStringList ids;
        for (const QVariant& child : object(id).value("children").toList())
            ids.append(child.toString());
        return ids;
    }
    // The id of the group (or variant group) holding `id`.
    QString parentOf(const QString& id) const
    {
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            if (children(it.key()).contains(id))
                return it.key();
        }
        return {};
    }
    // A file reference's path relative to the project folder, following the paths of its groups.
    QString resolvedPath(const QString& id) const
    {
        QStringList parts;
        for (QString at = id; !at.isEmpty(); at = parentOf(at)) {
            const QString path = object(at).value("path").toString();
            if (!path.isEmpty())
                parts.prepend(path);
        }
        return parts.join(u'/');
    }
    // file reference id → build file ids in the phase with that isa
    QStringList fileRefsInPhase(const QString& phaseIsa) const
    {
        QStringList refs;
        for (const QString& phase : ofIsa(phaseIsa)) {
            for (const QVariant& build : object(phase).value("files").toList())
                refs.append(object(build.toString()).value("fileRef").toString());
        }
        return refs;
    }
    // First match in id order, or empty when no reference ends with suffix.
    QString refWithPathEnding(const QString& suffix) const
    {
        for (const QString& id : ofIsa("PBXFileReference")) {
            if (resolvedPath(id).endsWith(suffix))
                return id;
        }
        return {};
    }
    // Reads only the first build configuration of the configuration list belonging to this fixed
    // id, the same id the tests use as the key under TargetAttributes.
    QVariantMap appBuildSettings() const
    {
        const QString list = object("5A65E02918A3DF0000E413F6").value("buildConfigurationList").toString();
        return object(object(list).value("buildConfigurations").toList().value(0).toString()).value("buildSettings").toMap();
    }
};

class XcodeProjectFile : public IOSExportTestWithDefaults {
protected:
    // Uses the caller's exporter when one is passed, otherwise a local one; the recorder is
    // reinstalled on each call, so it always holds the state of the most recent run only. Failures
    // are EXPECTs, so a failed export still returns whatever could be parsed and later assertions
    // report the damage.
    ParsedProject exportAndParse(ExportTestProject& project, const QString& into, QBTAppExporter_iOS7* exporter = nullptr)
    {
        QBTAppExporter_iOS7 own;
        QBTAppExporter_iOS7& e = exporter ? *exporter : own;
        e.setXcodeProjectWriter(recorder);
        ZWError error;
        EXPECT_TRUE(e.writeAppPatch(*project.graph, into, {}, false, QString(), &error)) << error.description.toStdString();
        const QString appName = project.root->appDisplayName();
        // The project file is located from the project's display name, so a project created with
        // another name gets a different .xcodeproj folder.
        const QString path = QDir(into).filePath(appName + QStringLiteral(".xcodeproj/project.pbxproj"));
        EXPECT_TRUE(PlinthPbxprojParses(path));
        ParsedProject parsed;
        parsed.text = QString::fromUtf8(readAll(path));
        ZWError readError;
        parsed.root = ZWOpenStepPropertyList::propertyListFromFile(path, &readError).toMap();
        EXPECT_TRUE(readError.isNull()) << readError.description.toStdString();
        parsed.objects = parsed.root.value("objects").toMap();
        return parsed;
    }

    QTemporaryDir folder;
    // Shared by every export within one test; each exportAndParse overwrites its fields.
    std::shared_ptr<RecordingWriter> recorder = std::make_shared<RecordingWriter>();
};

TEST_F(XcodeProjectFile, ListsEveryWrittenFileInItsGroupAndPhase)
{
    QTemporaryDir bundle;
    // The service's libraries are looked up under this bundle layout; only Shipped.framework is
    // created there, and the assertion on systemLibs expects the other two to be treated as system
    // libraries.
    const QString libraries = bundle.filePath(QStringLiteral("Contents/Libraries/iOS"));
    QDir().mkpath(libraries + QStringLiteral("/Shipped.framework/Headers"));
    ExportTestProject project;
    project.addScreen(QStringLiteral("Start"));
    // Holds a comment terminator, double quotes, a backslash and a newline, each of which would
    // cut short an unescaped OpenStep string or comment.
    const QString oddName = QStringLiteral("Odd */ \"name\" \\\n2");
    project.addScreen(oddName);
    auto service = project.add(std::make_shared<FilesService>());
    service->bundlePath = bundle.path();
    service->libraries = QStringList{"Shipped.framework", "CoreLocation.framework", "libz.tbd"};
    service->embedded = QStringList{"Shipped.framework"};
    service->entitlements = QVariantMap{{"aps-environment", plistEntry("string", "development")}};
    service->capabilities = QVariantMap{{"com.apple.Push", QVariantMap{{"enabled", 1}}}};
    auto fonts = project.addScreen(QStringLiteral("Fonts"));
    // Registers a font while this screen exports, so a .ttf is copied into the project and named
    // for the Info.plist.
    fonts->beforeExport = [screen = fonts.get()](QBTAppExporter& e) {
        e.registerFontNamed(QStringLiteral("DejaVuSans"), screen);
    };
    PlinthTestUseProjectFonts();
    QBTAppExporter_iOS7 exporter;
    const ParsedProject p = exportAndParse(project, folder.path(), &exporter);
    ASSERT_FALSE(p.objects.isEmpty());

    // Every file the run wrote has a file reference that points at it.
    QSet<QString> referenced;
    for (const QString& id : p.ofIsa("PBXFileReference")) {
        const QVariantMap ref = p.object(id);
        QString path = p.resolvedPath(id);
        // SDK-rooted references get a prefix so they can never match a file in the export folder;
        // system libraries are accepted through systemLibs instead.
        if (ref.value("sourceTree") == QLatin1String("SDKROOT"))
            path = QStringLiteral("SDK/") + path;
        referenced.insert(path);
    }
    ASSERT_EQ(recorder->systemLibs, (QStringList{"CoreLocation.framework", "libz.tbd"}));
    for (const QString& file : recorder->writtenFiles) {
        // Absolute written paths are made relative to the sources folder; relative ones are taken
        // as already relative to it, and both are then prefixed with the app folder to match
        // resolved paths.
        const QString relative = QFileInfo(file).isAbsolute() ? QDir(folder.filePath(kApp)).relativeFilePath(file) : file;
        const bool system = recorder->systemLibs.contains(file);
        EXPECT_TRUE(system || referenced.contains(kApp + u'/' + relative)) << file.toStdString();
    }
    // Every file below the sources folder is referenced or lies in a referenced folder.
    QDirIterator it(folder.filePath(kApp), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = QDir(folder.path()).relativeFilePath(it.next());
        bool found = false;
        // Drops the last segment each round: "Zebra Shop/lib/a/b/c.png" tries ".../b/c.png", then
        // "Zebra Shop/lib/a/b", and so on up to "Zebra Shop", so files inside a referenced folder
        // also pass.
        for (QString at = path; !at.isEmpty() && !found; at = at.section(u'/', 0, -2))
            found = referenced.contains(at);
        EXPECT_TRUE(found) << path.toStdString();
    }

    const QStringList sources = p.fileRefsInPhase("PBXSourcesBuildPhase");
    const QStringList frameworks = p.fileRefsInPhase("PBXFrameworksBuildPhase");
    const QStringList resources = p.fileRefsInPhase("PBXResourcesBuildPhase");
    const QStringList embedded = p.fileRefsInPhase("PBXCopyFilesBuildPhase");
    for (const QString& id : p.ofIsa("PBXFileReference")) {
        const QString path = p.resolvedPath(id);
        // Each .m must be compiled exactly once; headers are not checked against any phase.
        if (path.endsWith(QStringLiteral(".m"))) {
            EXPECT_EQ(sources.count(id), 1) << path.toStdString();
        }
        // Each framework or .tbd must be linked exactly once, whether it is shipped or from the
        // SDK.
        if (path.endsWith(QStringLiteral(".framework")) || path.endsWith(QStringLiteral(".tbd"))) {
            EXPECT_EQ(frameworks.count(id), 1) << path.toStdString();
        }
    }
    const QString png = p.refWithPathEnding(QStringLiteral("/picture.png"));
    // The png must sit in the Supporting Files group and in none of the three phases, unlike the
    // jpg below.
    EXPECT_EQ(p.object(p.parentOf(png)).value("name"), QVariant(QStringLiteral("Supporting Files")));
    EXPECT_FALSE(sources.contains(png) || resources.contains(png) || frameworks.contains(png));
    EXPECT_TRUE(resources.contains(p.refWithPathEnding(QStringLiteral("/photo.jpg"))));
    const QString font = p.refWithPathEnding(QStringLiteral(".ttf"));
    ASSERT_FALSE(font.isEmpty());
    EXPECT_TRUE(resources.contains(font));
    // The font copied into the project must also be among the names given to the Info.plist.
    EXPECT_TRUE(recorder->fonts.contains(QFileInfo(p.resolvedPath(font)).fileName()));

    // Plug-in libraries: system ones under the SDK, a shipped one copied and embedded with a second build file.
    EXPECT_EQ(p.object(p.refWithPathEnding("CoreLocation.framework")).value("path"),
              QVariant(QStringLiteral("System/Library/Frameworks/CoreLocation.framework")));
    EXPECT_EQ(p.object(p.refWithPathEnding("libz.tbd")).value("path"), QVariant(QStringLiteral("usr/lib/libz.tbd")));
    // The shipped framework is group-relative inside the sources folder and is copied once; the
    // ATTRIBUTES text checks that its copy build file signs it and strips its headers.
    const QString shipped = p.refWithPathEnding("Zebra Shop/Shipped.framework");
    EXPECT_EQ(p.object(shipped).value("sourceTree"), QVariant(QStringLiteral("<group>")));
    EXPECT_EQ(embedded.count(shipped), 1);
    EXPECT_TRUE(p.text.contains(QStringLiteral("settings = {ATTRIBUTES = (CodeSignOnCopy, RemoveHeadersOnCopy, ); };")));

    // Quoting: a minus sign quotes a path, letters and digits do not.
    EXPECT_TRUE(p.text.contains(QStringLiteral("path = \"Helper-Extra.m\";")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("path = ServiceHelper.m;")));

    // The screen's files sit in its group, which hangs in the sources group.
    const QString startFile = p.refWithPathEnding(QStringLiteral("/ZEBStartViewController.m"));
    const QVariantMap startGroup = p.object(p.parentOf(startFile));
    EXPECT_EQ(startGroup.value("name"), QVariant(QStringLiteral("Start")));
    // A name that would end a comment or a quoted string reads back whole.
    bool oddGroupFound = false;
    for (const QString& id : p.ofIsa("PBXGroup"))
        oddGroupFound = oddGroupFound || p.object(id).value("name").toString() == oddName;
    EXPECT_TRUE(oddGroupFound);

    // Entitlements and capabilities.
    const QString entitlements = p.refWithPathEnding(QStringLiteral("Zebra Shop/Zebra Shop.entitlements"));
    ASSERT_FALSE(entitlements.isEmpty());
    EXPECT_EQ(p.object(entitlements).value("path"), QVariant(QStringLiteral("Zebra Shop.entitlements")));
    EXPECT_EQ(p.appBuildSettings().value("CODE_SIGN_ENTITLEMENTS"), QVariant(QStringLiteral("Zebra Shop/Zebra Shop.entitlements")));
    // The fixed object whose TargetAttributes are keyed by the same id appBuildSettings reads;
    // values come back from the parser as strings, so the integer 1 given to the service compares
    // as "1".
    const QVariantMap capabilities = p.object("5A65E02218A3DF0000E413F6")
                                         .value("attributes").toMap()
                                         .value("TargetAttributes").toMap()
                                         .value("5A65E02918A3DF0000E413F6").toMap()
                                         .value("SystemCapabilities").toMap();
    EXPECT_EQ(capabilities.value("com.apple.Push").toMap().value("enabled"), QVariant(QStringLiteral("1")));
}

TEST_F(XcodeProjectFile, ArchiveFoldersBecomeNestedGroups)
{
    QTemporaryDir zips;
    // one.zip carries explicit directory entries down to a nested file; two.zip has a single file
    // at its top level.
    ASSERT_TRUE(PlinthWriteZip(zips.filePath("one.zip"), {{"a/", {}}, {"a/b/", {}}, {"a/b/c.png", "png"}}));
    ASSERT_TRUE(PlinthWriteZip(zips.filePath("two.zip"), {{"d.png", "png"}}));
    ExportTestProject project;
    auto service = project.add(std::make_shared<FilesService>());
    service->archives = {{zips.filePath("one.zip"), "lib"}, {zips.filePath("two.zip"), "lib"}};
    QBTAppExporter_iOS7 exporter;
    const ParsedProject p = exportAndParse(project, folder.path(), &exporter);
    // Both archives unpack into the same "lib" target, so every reported path starts with it.
    EXPECT_EQ(service->unpacked, (QStringList{"lib/a/b/c.png", "lib/d.png"}));

    QStringList names;
    for (const QBTXcodeGroupRecord& group : recorder->groups)
        names.append(group.name + u'=' + group.path);
    // One record per folder, parent before child, and "lib" appears once although both archives
    // unpack into it.
    ASSERT_EQ(names, (QStringList{"lib=lib", "a=lib/a", "b=lib/a/b"}));
    const QList<QBTXcodeGroupRecord>& groups = recorder->groups;
    EXPECT_EQ(groups[0].id, QStringLiteral("5A4D55E51C6DE1BE00A00001"));
    // Only the nested groups are listed here, not the top "lib" group.
    EXPECT_EQ(recorder->childrenGroupIds, (QStringList{groups[1].id, groups[2].id}));
    // A group's children hold only files directly inside it: d.png, while c.png belongs to "b".
    EXPECT_EQ(groups[0].children, QStringList{"lib/d.png"});

    const QString sourcesGroup = "5A65E02B18A3DF0000E413F6";
    // Only the top archive group hangs in the sources group; nested ones hang in their parent
    // group.
    EXPECT_TRUE(p.children(sourcesGroup).contains(groups[0].id));
    EXPECT_FALSE(p.children(sourcesGroup).contains(groups[1].id));
    EXPECT_EQ(p.children(groups[0].id).filter(groups[1].id).size(), 1);
    EXPECT_EQ(p.children(groups[1].id), QStringList{groups[2].id});
    const QString c = p.refWithPathEnding("lib/a/b/c.png");
    ASSERT_FALSE(c.isEmpty());
    // Counting across all objects catches a file listed in two groups, which parentOf alone would
    // hide by returning only the first.
    int parents = 0;
    for (const QString& id : p.objects.keys())
        parents += p.children(id).count(c);
    EXPECT_EQ(parents, 1);
    EXPECT_EQ(p.parentOf(c), groups[2].id);
}

TEST_F(XcodeProjectFile, IdentifiersAreStablePerFolder)
{
    ExportTestProject project;
    project.addScreen(QStringLiteral("Start"));
    QTemporaryDir other;
    const QString first = exportAndParse(project, folder.path()).text;
    const QString second = exportAndParse(project, folder.path()).text;
    // Two exports into the same folder must produce byte-identical project text.
    EXPECT_EQ(first, second);
    const QString elsewhere = exportAndParse(project, other.path()).text;
    // Ids end with a suffix derived from the export folder path: the first 16 characters of its
    // SHA-1 hex, so different folders get different ids.
    const QString suffix = QBTIOSXcodeProjectFile::objectIdSuffixForPath(folder.path());
    EXPECT_NE(suffix, QBTIOSXcodeProjectFile::objectIdSuffixForPath(other.path()));
    EXPECT_TRUE(first.contains(QStringLiteral("5A65E05C") + suffix));
    // The file written into the other folder must not contain this folder's suffix.
    EXPECT_FALSE(elsewhere.contains(suffix));
    EXPECT_EQ(suffix, ZWSHA1HexOfUTF8(folder.path(), true).left(16));
}

TEST_F(XcodeProjectFile, DevelopmentTeamIsCarriedOverFromTheOldFile)
{
    const QString key = QBTIOSXcodeProjectFile::defaultDevTeamIdKey();
    const QString projectFile = folder.filePath(kApp + QStringLiteral(".xcodeproj/project.pbxproj"));
    // Writes a minimal old project file at the path the exporter will overwrite, holding only a
    // DevelopmentTeam entry; team is inserted raw, so the caller controls its quoting.
    const auto writeOld = [&](const QByteArray& team) {
        QDir().mkpath(QFileInfo(projectFile).path());
        QFile file(projectFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("// !$*UTF8*$!\n{ objects = { 5A65E02218A3DF0000E413F6 = { attributes = { TargetAttributes = {"
                   " 5A65E02918A3DF0000E413F6 = { DevelopmentTeam = " + team + "; }; }; }; }; }; }\n");
    };
    const auto teamOf = [](const ParsedProject& p) {
        return p.object("5A65E02218A3DF0000E413F6").value("attributes").toMap().value("TargetAttributes").toMap()
            .value("5A65E02918A3DF0000E413F6").toMap().value("DevelopmentTeam").toString();
    };
    ExportTestProject project;

    writeOld("ABC123XYZ");
    EXPECT_EQ(teamOf(exportAndParse(project, folder.path())), QStringLiteral("ABC123XYZ"));
    // Reading the team from the old file also stores it in user defaults under the writer's key.
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->stringForKey(key), QStringLiteral("ABC123XYZ"));

    // Unreadable: the remembered team.
    QFile(projectFile).remove();
    { QFile f(projectFile); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("{ broken"); }
    EXPECT_EQ(teamOf(exportAndParse(project, folder.path())), QStringLiteral("ABC123XYZ"));

    // Hostile: ignored, and not remembered.
    writeOld("\"X; evil = 1\"");
    ZWLogCapture log;
    const ParsedProject hostile = exportAndParse(project, folder.path());
    EXPECT_EQ(teamOf(hostile), QString());
    EXPECT_FALSE(hostile.text.contains(QStringLiteral("evil")));
    EXPECT_TRUE(log.contains(QStringLiteral("ignoring development team")));
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->stringForKey(key), QStringLiteral("ABC123XYZ"));
}

TEST_F(XcodeProjectFile, DeviceFamilyAndFrameworkSearchPath)
{
    const struct {
        bool phone, tablet;
        const char* family;
    } cases[] = {{true, false, "1"}, {false, true, "2"}, {true, true, "1,2"}, {false, false, "1,2"}};
    for (const auto& c : cases) {
        QTemporaryDir into;
        ExportTestProject project(QStringLiteral("My App"));
        project.root->setSupportsPhoneLayouts(c.phone);
        project.root->setSupportsTabletLayouts(c.tablet);
        const QVariantMap settings = exportAndParse(project, into.path()).appBuildSettings();
        EXPECT_EQ(settings.value("TARGETED_DEVICE_FAMILY").toString(), QString::fromLatin1(c.family));
        // The second search path entry escapes the space in the app folder name with a backslash.
        EXPECT_EQ(settings.value("FRAMEWORK_SEARCH_PATHS").toList().value(1).toString(),
                  QStringLiteral("$(PROJECT_DIR)/My\\ App"));
        // No service here asks for entitlements, so the key must be absent.
        EXPECT_FALSE(settings.contains("CODE_SIGN_ENTITLEMENTS"));
    }
}

TEST_F(XcodeProjectFile, TemplateAndWriteFailuresFailTheRun)
{
    ExportTestProject project;
    {
        QTemporaryDir templates;
        // Copies every template except the project file template, so the exporter has to fail with
        // a template error.
        const QDir original(QBTAppExporter::applicationTemplatesFolder() + QStringLiteral("/ios"));
        for (const QString& name : original.entryList(QDir::Files)) {
            if (name != QLatin1String("ios_project_pbxproj.txt"))
                QFile::copy(original.filePath(name), templates.filePath(name));
        }
        QBTAppExporter_iOS7 exporter;
        exporter.setTemplatesFolder(templates.path());
        ZWError error;
        EXPECT_FALSE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, QString(), &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
    }
    QTemporaryDir into;
    // A directory sitting at the project file's path makes the write fail, and the error must name
    // the file.
    QDir().mkpath(into.filePath(kApp + QStringLiteral(".xcodeproj/project.pbxproj")));
    QBTAppExporter_iOS7 exporter;
    ZWError error;
    EXPECT_FALSE(exporter.writeAppPatch(*project.graph, into.path(), {}, false, QString(), &error));
    EXPECT_EQ(error.code, kQBTAppExportSourceFileError);
    EXPECT_TRUE(error.description.contains(QStringLiteral("project.pbxproj")));
}

} // namespace
