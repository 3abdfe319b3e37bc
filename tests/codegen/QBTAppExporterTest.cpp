/*
 * Exercises QBTAppExporter's run state and file writers end to end against real temporary folders.
 * Most tests build an `ExportRun`, whose constructor starts a run with
 * `_initExportStateWithAppPatch` and then sets the sources path inside a `QTemporaryDir`, before
 * any writer is called. Each writer's outcome is checked three ways: the bytes on disk, the lists
 * the exporter keeps (written files, warnings, run error), and the lines captured by
 * `ZWLogCapture`. Local helpers read and write files, list a folder tree, fill pixel buffers with
 * one colour and compare files by device and inode.
 */
#include "CodegenTestDoubles.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTTemporaryPictures.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Returns an empty array both when the file cannot be opened and when it is empty, so a comparison
// against expected bytes cannot tell those two apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates any missing parent folders first. ASSERT_TRUE in a void helper only returns from the
// helper, so a failed open records a failure but the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file and folder below `folder`, relative to it, sorted.
QStringList contentsOf(const QString& folder)
{
    QStringList items;
    // Hidden and system entries are included so files such as ".DS_Store" show up, and subfolders
    // are walked; sorting makes the result comparable with a literal QStringList.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items.append(QDir(folder).relativeFilePath(it.next()));
    items.sort();
    return items;
}

// An exporter whose run has started, writing into "<temp>/Sources".
struct ExportRun {
    // Members are destroyed in reverse order, so the exporter goes first, then the patch it read,
    // then the temporary folder it wrote into.
    QTemporaryDir folder;
    TestAppPatch patch{QStringLiteral("Gym"), QStringLiteral("Maker")};
    QBTAppExporter exporter;

    ExportRun()
    {
        // Starts the run with an empty fragment list and false as the last argument, which the
        // second-run test shows is what `omitAssets` later reports.
        exporter._initExportStateWithAppPatch(patch, folder.filePath(QStringLiteral("Export")), {}, false);
        exporter.setSourcesPath(folder.filePath(QStringLiteral("Export/Sources")));
    }
    QString sources(const QString& relative = {}) const
    {
        // An empty `relative` yields the sources folder itself; otherwise the two are joined with
        // one '/', so "sub/dir/File.m" becomes "<sources>/sub/dir/File.m".
        return relative.isEmpty() ? exporter.sourcesPath() : exporter.sourcesPath() + QLatin1Char('/') + relative;
    }
};

std::shared_ptr<ZWKMPixelBuffer> solidBuffer(uint32_t width, uint32_t height, uint32_t argb)
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0, bytesPerPixel = 0;
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel, nullptr));
    // Rows are stepped by `rowBytes` rather than width times four, since rows can carry padding;
    // each pixel gets the same 32-bit value, which fills RGBA8's four bytes.
    for (uint32_t y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(base + y * rowBytes), width, argb);
    // Pixels are unlocked before the buffer is wrapped and handed out.
    KMPixelBufferUnlockPixels(buffer);
    return ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
}

} // namespace

TEST(QBTAppExporter, AppNameIsTheDisplayNameOrItWithAppAppended)
{
    const struct {
        const char* displayName;
        const char* appName;
    } cases[] = {{"Vu", "VuApp"}, {"TV", "TVApp"}, {"", "App"}, {"Gym", "Gym"}, {"Résumé", "Résumé"}};
    for (const auto& c : cases) {
        TestAppPatch patch(QString::fromUtf8(c.displayName));
        QBTAppExporter exporter;
        EXPECT_TRUE(exporter._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/x"), {}, true));
        EXPECT_EQ(exporter.appName(), QString::fromUtf8(c.appName)) << c.displayName;
        // The exporter's root node is the patch's own root.
        EXPECT_EQ(exporter.rootNode(), patch.root);
    }
    // A graph without a root node.
    TBNMutablePatch bare;
    QBTAppExporter exporter;
    // With no root node in the graph, appName still falls back to "App" and rootNode is null.
    exporter._initExportStateWithAppPatch(bare, QStringLiteral("/tmp/x"), {}, false);
    EXPECT_EQ(exporter.appName(), QStringLiteral("App"));
    EXPECT_EQ(exporter.rootNode(), nullptr);
}

TEST(QBTAppExporter, ASecondRunStartsEmptyAndKeepsTheWriterSettings)
{
    ExportRun run;
    QBTAppExporter& exporter = run.exporter;
    // These three writer settings are expected to survive the second run below, unlike everything
    // filled in after them.
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    exporter.setBaseScreenFormatForExport(17);
    exporter.setHeadCommentForSourceFiles(QStringLiteral("head"));
    exporter.writeSourceCode(QStringLiteral("x"), QStringLiteral("A.m"), nullptr);
    // "../B.m" is refused, so it adds nothing to writtenFiles but sets the run error asserted
    // below.
    exporter.writeSourceCode(QStringLiteral("x"), QStringLiteral("../B.m"), nullptr);
    exporter.registerFontNamed(QStringLiteral("DejaVuSans"), nullptr);
    exporter.addStringResource(QStringLiteral("Hello"), QStringLiteral("greeting"));
    // These accessors return mutable collections, so the test appends to them directly to prove
    // they get emptied.
    exporter.writtenImageAssets().append(QStringLiteral("icon"));
    exporter.writtenClipClasses().insert(QStringLiteral("ButtonView"));
    exporter.warnings().append(QStringLiteral("careful"));
    exporter.addWrittenImageDataSize(100);
    ASSERT_EQ(exporter.writtenFiles(), QStringList{QStringLiteral("A.m")});
    ASSERT_TRUE(exporter.hasRunError());

    TestAppPatch second(QStringLiteral("Second"));
    second.addNode(std::make_shared<TestDataSlotNode>(QStringLiteral("Slot")));
    const QString sourcesPath = exporter.sourcesPath();
    // Passes the root as the only fragment and true, which show up below as includeOnlyFragments
    // of size one and omitAssets.
    exporter._initExportStateWithAppPatch(second, QStringLiteral("/elsewhere"), {second.root}, true);
    EXPECT_TRUE(exporter.writtenFiles().isEmpty());
    EXPECT_TRUE(exporter.writtenImageAssets().isEmpty());
    EXPECT_TRUE(exporter.registeredFonts().empty());
    EXPECT_TRUE(exporter.writtenClipClasses().empty());
    EXPECT_TRUE(exporter.resourceStrings().isEmpty());
    EXPECT_TRUE(exporter.warningsDuringWrite().isEmpty());
    EXPECT_EQ(exporter.writtenImageDataSize(), 0);
    EXPECT_FALSE(exporter.hasRunError());
    // The one slot node, named "Slot", becomes the variable "dataSlot_Slot".
    EXPECT_EQ(exporter.dataSlotsByVarName().keys(), QStringList{QStringLiteral("dataSlot_Slot")});
    EXPECT_EQ(exporter.appName(), QStringLiteral("Second"));
    EXPECT_EQ(exporter.path(), QStringLiteral("/elsewhere"));
    EXPECT_TRUE(exporter.omitAssets());
    EXPECT_EQ(exporter.includeOnlyFragments().size(), 1);
    EXPECT_EQ(exporter.sourcesPath(), sourcesPath);
    EXPECT_EQ(exporter.fragmentPatchPixelsToDeviceUnitsScale(), 0.5);
    EXPECT_EQ(exporter.baseScreenFormatForExport(), 17u);
    EXPECT_EQ(exporter.headCommentForSourceFiles(), QStringLiteral("head"));
}

TEST(QBTAppExporter, DataSlotsGetDistinctVariablesInGraphOrderAndAppDataKeysMerge)
{
    TestAppPatch patch;
    const auto mainColor = std::make_shared<TestDataSlotNode>(QStringLiteral("Main Color"));
    const auto mainColor2 = std::make_shared<TestDataSlotNode>(QStringLiteral("MainColor"));
    const auto title = std::make_shared<TestDataSlotNode>(QStringLiteral("Title_2"));
    const auto title2 = std::make_shared<TestDataSlotNode>(QStringLiteral("Title"));
    const auto title3 = std::make_shared<TestDataSlotNode>(QStringLiteral("Title"));
    const auto first = std::make_shared<TestAppDataPublisherNode>(
        QStringLiteral("service 1"), QVariantMap{{QStringLiteral("token"), 1}, {QStringLiteral("user"), 1}});
    const auto second = std::make_shared<TestAppDataPublisherNode>(QStringLiteral("service 2"),
                                                                   QVariantMap{{QStringLiteral("token"), 2}});
    // Publishers and a plain "Note" node are interleaved with the slots; only slot nodes get
    // variables, named in graph order.
    for (const TBNNodePtr& node : QList<TBNNodePtr>{mainColor, first, mainColor2, std::make_shared<TBNNode>(QStringLiteral("Note")),
                                                     title, title2, title3, second})
        patch.addNode(node);

    QBTAppExporter exporter;
    exporter._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/x"), {}, false);
    // Worked: "Main Color" drops its space to give dataSlot_MainColor; "MainColor" then clashes
    // and gets _2; "Title_2" keeps its name; the first "Title" gets dataSlot_Title; the second
    // "Title" would be _2, but that is taken by "Title_2", so it gets _3.
    const QMap<QString, std::shared_ptr<TBNNode>> expected = {
        {QStringLiteral("dataSlot_MainColor"), mainColor},
        {QStringLiteral("dataSlot_MainColor_2"), mainColor2},
        {QStringLiteral("dataSlot_Title_2"), title},
        {QStringLiteral("dataSlot_Title"), title2},
        {QStringLiteral("dataSlot_Title_3"), title3},
    };
    EXPECT_EQ(exporter.dataSlotsByVarName(), expected);
    // One warning per renamed clash, in graph order; the first quotes both slot names and the new
    // variable name.
    ASSERT_EQ(exporter.warningsDuringWrite().size(), 2);
    EXPECT_TRUE(exporter.warningsDuringWrite()[0].contains(QStringLiteral("'Main Color' and 'MainColor'")))
        << exporter.warningsDuringWrite()[0].toStdString();
    EXPECT_TRUE(exporter.warningsDuringWrite()[0].contains(QStringLiteral("dataSlot_MainColor_2")));
    EXPECT_TRUE(exporter.warningsDuringWrite()[1].contains(QStringLiteral("dataSlot_Title_3")));

    // Keys from later publishers win: "token" is 2 from "service 2", while "user" stays 1 from
    // "service 1".
    EXPECT_EQ(exporter.appDataKeysByVarName(),
              (QVariantMap{{QStringLiteral("token"), 2}, {QStringLiteral("user"), 1}}));
    // The publisher records that the exporter itself asked it for its keys.
    EXPECT_EQ(first->askedBy, &exporter);
}

TEST(QBTAppExporter, SourceFilesAreWrittenInsideTheSourcesFolderOnly)
{
    ExportRun run;
    ZWLogCapture log;
    // The missing folders "sub/dir" are created under the sources folder.
    run.exporter.writeSourceCode(QStringLiteral("int a;\n"), QStringLiteral("sub/dir/File.m"), nullptr);
    EXPECT_EQ(readFile(run.sources(QStringLiteral("sub/dir/File.m"))), QByteArray("int a;\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("...writing to path: ") + run.sources(QStringLiteral("sub/dir/File.m"))));
    // Written again: replaced.
    run.exporter.writeSourceCode(QStringLiteral("int b;\n"), QStringLiteral("sub/dir/File.m"), nullptr);
    EXPECT_EQ(readFile(run.sources(QStringLiteral("sub/dir/File.m"))), QByteArray("int b;\n"));
    EXPECT_FALSE(run.exporter.hasRunError());

    const struct {
        const char* what;
        QString text;
        QString fileName;
    } refused[] = {
        {"parent folder", QStringLiteral("evil"), QStringLiteral("../x.m")},
        {"absolute path", QStringLiteral("evil"), QStringLiteral("/x.m")},
        {"empty path", QStringLiteral("text"), QString()},
        {"missing text", QString(), QStringLiteral("y.m")},
    };
    // Each refused call logs "(null)" as the object because nullptr is passed, and leaves the run
    // error set.
    for (const auto& c : refused) {
        log.clear();
        run.exporter.writeSourceCode(c.text, c.fileName, nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("invalid filename or no file for object: (null)"))) << c.what;
        EXPECT_TRUE(run.exporter.hasRunError()) << c.what;
    }
    // The same file written twice is listed twice; refused names never enter the list.
    EXPECT_EQ(run.exporter.writtenFiles(),
              (QStringList{QStringLiteral("sub/dir/File.m"), QStringLiteral("sub/dir/File.m")}));
    // The whole temporary tree holds only the sources chain and the one file, so "../x.m" and
    // "/x.m" were written nowhere.
    EXPECT_EQ(contentsOf(run.folder.path()),
              (QStringList{QStringLiteral("Export"), QStringLiteral("Export/Sources"), QStringLiteral("Export/Sources/sub"),
                           QStringLiteral("Export/Sources/sub/dir"), QStringLiteral("Export/Sources/sub/dir/File.m")}));
    // The first failure stays in the run's error slot.
    EXPECT_EQ(run.exporter.runError().code, kQBTAppExportSourceFileError);
    EXPECT_TRUE(run.exporter.runError().description.contains(QStringLiteral("../x.m")));
}

TEST(QBTAppExporter, TextThatUTF8CannotHoldIsWrittenInUTF16)
{
    ExportRun run;
    ZWLogCapture log;
    // A lone high surrogate has no UTF-8 form, so the UTF-8 attempt fails and the writer falls
    // back to UTF-16.
    const QString text = QStringLiteral("// a lone surrogate: ") + QChar(0xd800) + QStringLiteral(" and é\n");
    run.exporter.writeSourceCode(text, QStringLiteral("Strings.m"), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("using UTF-8 encoding, trying now with UTF-16...")));
    const QByteArray bytes = readFile(run.sources(QStringLiteral("Strings.m")));
    // The bytes FF FE are the little-endian UTF-16 byte order mark; the rest is read as 16-bit
    // units, two bytes per QChar, and must give back the text, surrogate included.
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2), text);
    EXPECT_EQ(run.exporter.writtenFiles(), QStringList{QStringLiteral("Strings.m")});
    EXPECT_FALSE(run.exporter.hasRunError());
}

TEST(QBTAppExporter, AssetsAreCopiedUnderTheirFileNames)
{
    ExportRun run;
    // The asset writers are given a sources folder that already exists.
    QDir().mkpath(run.sources());
    const QString movie = run.folder.filePath(QStringLiteral("media/intro.mp4"));
    const QString data = run.folder.filePath(QStringLiteral("media/data.json"));
    const QString otherData = run.folder.filePath(QStringLiteral("other/data.json"));
    writeFile(movie, QByteArray(1000, 'm'));
    writeFile(data, "{}");
    writeFile(otherData, "[]");

    ZWLogCapture log;
    // The second argument does not show in the output: the copy keeps the source's file name
    // "intro.mp4".
    run.exporter.writeVideoAssetAtPath(movie, QStringLiteral("ignored"), nullptr);
    run.exporter.writeCustomAssetAtPath(data, nullptr);
    // Copying the same source to the same name a second time adds no warning.
    run.exporter.writeCustomAssetAtPath(data, nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("wrote video asset: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("wrote custom asset: ")));
    // Only the video's 1000 bytes are counted; the two-byte JSON copies add nothing to
    // writtenImageDataSize.
    EXPECT_EQ(run.exporter.writtenImageDataSize(), 1000);
    EXPECT_EQ(readFile(run.sources(QStringLiteral("data.json"))), QByteArray("{}"));
    EXPECT_TRUE(run.exporter.warningsDuringWrite().isEmpty());

    // A different source with the same file name replaces "data.json" and adds one warning naming
    // both canonical source paths.
    run.exporter.writeCustomAssetAtPath(otherData, nullptr);
    EXPECT_EQ(readFile(run.sources(QStringLiteral("data.json"))), QByteArray("[]"));
    ASSERT_EQ(run.exporter.warningsDuringWrite().size(), 1);
    EXPECT_TRUE(run.exporter.warningsDuringWrite()[0].contains(QFileInfo(data).canonicalFilePath()));
    EXPECT_TRUE(run.exporter.warningsDuringWrite()[0].contains(QFileInfo(otherData).canonicalFilePath()));
    // Every successful copy is listed, so "data.json" appears three times after the video.
    EXPECT_EQ(run.exporter.writtenFiles(),
              (QStringList{QStringLiteral("intro.mp4"), QStringLiteral("data.json"), QStringLiteral("data.json"),
                           QStringLiteral("data.json")}));
    // The three custom-asset calls are counted; the video is not among them.
    EXPECT_EQ(run.exporter.writtenCustomAssets().size(), 3);
    EXPECT_FALSE(run.exporter.hasRunError());

    log.clear();
    // A missing source logs, is not counted and sets the asset copy error as the run error.
    run.exporter.writeCustomAssetAtPath(run.folder.filePath(QStringLiteral("media/missing.png")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("no file for object: (null), path: ")));
    EXPECT_EQ(run.exporter.writtenCustomAssets().size(), 3);
    EXPECT_EQ(run.exporter.runError().code, kQBTAppExportAssetCopyError);
}

namespace {
// Identifies a file by device and inode, so two existing paths compare equal exactly when they are
// hard links to the same file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Lets googletest print an identity as "device:inode" in failure messages.
void PrintTo(const FileIdentity& identity, std::ostream* out)
{
    *out << identity.device << ':' << identity.inode;
}
FileIdentity identityOf(const QString& path)
{
    struct stat status;
    // lstat does not follow symbolic links, so a link reports its own identity rather than its
    // target's; on failure the default identity is returned.
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino};
}
} // namespace

TEST(QBTAppExporter, TheRunsOwnPicturesArePlacedWithoutACopyAndOtherFilesAreCopied)
{
    QTemporaryDir folder;
    const QString sources = folder.filePath(QStringLiteral("Export/Sources"));
    const QString userPicture = folder.filePath(QStringLiteral("user.png"));
    const QString victim = folder.filePath(QStringLiteral("victim.txt"));
    writeFile(userPicture, "user picture");
    writeFile(victim, "untouched");
    QDir().mkpath(sources);
    QString placed;
    QByteArray pictureBytes;
    {
        TestAppPatch patch{QStringLiteral("Gym"), QStringLiteral("Maker")};
        QBTAppExporter exporter;
        exporter._initExportStateWithAppPatch(patch, folder.filePath(QStringLiteral("Export")), {}, false);
        exporter.setSourcesPath(sources);
        QString temporary;
        // JPEG is disallowed here, and the temporary picture's path comes back through
        // `temporary`.
        ASSERT_TRUE(exporter.writePixelBuffer(solidBuffer(8, 8, 0x80336699)->kmPixelBuffer(), false, &temporary, nullptr));
        pictureBytes = readFile(temporary);
        ASSERT_FALSE(pictureBytes.isEmpty());
        placed = sources + QLatin1Char('/') + QFileInfo(temporary).fileName();
        // The run's own temporary picture is placed as a hard link, while the user's picture on
        // the next line is copied, as the identity checks below show.
        exporter.writeCustomAssetAtPath(temporary, nullptr);
        exporter.writeCustomAssetAtPath(userPicture, nullptr);
        EXPECT_FALSE(exporter.hasRunError());
        EXPECT_EQ(identityOf(placed), identityOf(temporary)); // the same file: no bytes copied
        // A link already at the destination is replaced, never written through.
        const QString linked = sources + QStringLiteral("/linked.png");
        ASSERT_TRUE(QFile::link(victim, linked));
        // Afterwards `linked` is the temporary picture's own inode, and victim.txt keeps its text,
        // as checked at the end.
        EXPECT_TRUE(QBTLinkTemporaryPicture(temporary, linked));
        EXPECT_FALSE(QFileInfo(linked).isSymLink());
        EXPECT_EQ(identityOf(linked), identityOf(temporary));
        EXPECT_NE(identityOf(sources + QStringLiteral("/user.png")), identityOf(userPicture)); // never shared

        // Only the run's own temporary pictures are linked; a folder at the destination is the caller's.
        EXPECT_FALSE(QBTLinkTemporaryPicture(userPicture, sources + QStringLiteral("/other.png")));
        EXPECT_FALSE(QFileInfo::exists(sources + QStringLiteral("/other.png")));
        // An existing folder at the destination makes the link fail instead of being replaced.
        QDir().mkpath(sources + QStringLiteral("/folder.png"));
        EXPECT_FALSE(QBTLinkTemporaryPicture(temporary, sources + QStringLiteral("/folder.png")));
    }
    // The exported pictures outlive the exporter's temporary folder.
    EXPECT_EQ(readFile(placed), pictureBytes);
    EXPECT_EQ(readFile(sources + QStringLiteral("/user.png")), QByteArray("user picture"));
    // The symbolic link's target was never written through.
    EXPECT_EQ(readFile(victim), QByteArray("untouched"));
}

TEST(QBTAppExporter, ArchivesListTheirFilesWithoutFoldersHiddenFilesAndResourceForks)
{
    ExportRun run;
    const std::optional<QStringList> files =
        run.exporter.writeArchiveAtPath(PlinthFixturePath(QStringLiteral("codegen/archive.zip")),
                                        QStringLiteral("Resources/Pack"), nullptr);
    ASSERT_TRUE(files);
    // Only the regular file is listed, prefixed with the project path; ".DS_Store" is extracted
    // but left out of the list, and folders never appear.
    EXPECT_EQ(*files, QStringList{QStringLiteral("Resources/Pack/a/b.png")});
    // The same list is appended to the run's writtenFiles.
    EXPECT_EQ(run.exporter.writtenFiles(), *files);
    EXPECT_TRUE(readFile(run.sources(QStringLiteral("Resources/Pack/a/b.png"))).endsWith("picture"));
    EXPECT_TRUE(QFileInfo::exists(run.sources(QStringLiteral("Resources/Pack/.DS_Store"))));
    EXPECT_FALSE(run.exporter.hasRunError());

    // Into the sources folder itself.
    const std::optional<QStringList> again =
        run.exporter.writeArchiveAtPath(PlinthFixturePath(QStringLiteral("codegen/archive.zip")), QString(), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, QStringList{QStringLiteral("a/b.png")});
}

TEST(QBTAppExporter, HostileArchivesWriteNothingAnywhere)
{
    const struct {
        const char* archive;
        const char* projectPath;
    } cases[] = {
        {"hostile/zip/parent-escape.zip", "Pack/Inner"},
        {"hostile/zip/absolute-path.zip", "Pack"},
        {"hostile/zip/symlink-escape.zip", "Pack"},
        {"hostile/zip/special-file.zip", "Pack"},
        {"hostile/zip/backslash-escape.zip", "Pack"},
        {"hostile/zip/not-a-zip.zip", "Pack"},
        {"hostile/zip/damaged-second-entry.zip", "Pack"}, // fails part-way: what it made is taken away
        {"codegen/archive.zip", "../Outside"},
        {"codegen/missing.zip", "Pack"},
    };
    // Each case gets a fresh run and sources folder, so one case's leftovers cannot hide
    // another's.
    for (const auto& c : cases) {
        ExportRun run;
        QDir().mkpath(run.sources());
        ZWLogCapture log;
        const std::optional<QStringList> files = run.exporter.writeArchiveAtPath(
            PlinthFixturePath(QString::fromLatin1(c.archive)), QString::fromLatin1(c.projectPath), nullptr);
        // std::nullopt marks failure; every case must also log, set the archive error and list
        // nothing.
        EXPECT_FALSE(files) << c.archive;
        EXPECT_TRUE(log.contains(QStringLiteral("** unzip error: "))) << c.archive;
        EXPECT_EQ(run.exporter.runError().code, kQBTAppExportArchiveError) << c.archive;
        EXPECT_TRUE(run.exporter.writtenFiles().isEmpty());
        // The tree must hold only the empty sources chain, which covers the damaged archive too:
        // whatever it extracted before failing is gone.
        EXPECT_EQ(contentsOf(run.folder.path()), (QStringList{QStringLiteral("Export"), QStringLiteral("Export/Sources")}))
            << c.archive;
        // Checked after every case: nothing appears at this absolute path outside the temporary
        // folder.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/plinthwork-hostile-zip-absolute.txt")));
    }
}

TEST(QBTAppExporter, TemporaryImagesAreLimitedInSizeAndTypedByTransparency)
{
    KMPlatformSettings settings = KMPlatformGetSettings();
    // 512 MiB is 536,870,912 bytes; the largest buffer here, 10000×5000 at four bytes per pixel,
    // is 200,000,000 bytes.
    settings.maxImageBytes = uint64_t(512) << 20;
    KMPlatformSettingsOverride override(settings);

    // Worked: 10000×5000 is scaled so its longer side is 8192, giving 8192×4096; 3000×9000 gives
    // 3000·8192/9000 = 2730.67, stored as 2730. Top byte 0xff with JPEG allowed gives JPEG; top
    // byte 0x80 or 0xfe, or JPEG disallowed, gives PNG.
    const struct {
        uint32_t width, height, argb;
        bool allowJPEG;
        QSize size;
        const char* format;
    } cases[] = {
        {10000, 5000, 0xff336699, true, QSize(8192, 4096), "jpeg"},
        {3000, 9000, 0x80336699, true, QSize(2730, 8192), "png"},
        {64, 32, 0xff336699, false, QSize(64, 32), "png"},
        {64, 32, 0xfe336699, true, QSize(64, 32), "png"},
    };
    QString folder;
    {
        QBTAppExporter exporter;
        QStringList paths;
        for (const auto& c : cases) {
            const auto buffer = solidBuffer(c.width, c.height, c.argb);
            QString path;
            // The error starts non-null, so the check below shows that a successful write clears
            // it.
            ZWError error(QStringLiteral("stale"), 1, QStringLiteral("stale"));
            ASSERT_TRUE(exporter.writePixelBuffer(buffer->kmPixelBuffer(), c.allowJPEG, &path, &error));
            EXPECT_TRUE(error.isNull());
            // The suffix is "jpg" for JPEG output and "png" otherwise.
            EXPECT_EQ(QFileInfo(path).suffix(), QString::fromLatin1(c.format) == QLatin1String("jpeg") ? "jpg" : "png");
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), QByteArray(c.format)) << path.toStdString();
            EXPECT_EQ(reader.size(), c.size) << path.toStdString();
            paths.append(path);
        }
        // Every call gets its own file name; none overwrites an earlier picture.
        EXPECT_EQ(paths.size(), QSet<QString>(paths.begin(), paths.end()).size());
        folder = QFileInfo(paths.first()).absolutePath();
        // The pictures go under the platform's temporary path.
        EXPECT_TRUE(folder.startsWith(ZWPlatformFolders::temporaryPath()));

        QString path = QStringLiteral("unchanged");
        // A null buffer fails and leaves `path` as it was.
        EXPECT_FALSE(exporter.writePixelBuffer(nullptr, true, &path, nullptr));
        EXPECT_EQ(path, QStringLiteral("unchanged"));
        // With no path out-parameter the call fails even for a valid buffer; neither failure sets
        // the run error.
        EXPECT_FALSE(exporter.writePixelBuffer(solidBuffer(4, 4, 0)->kmPixelBuffer(), true, nullptr, nullptr));
        EXPECT_FALSE(exporter.hasRunError());
    }
    // The temporary folder is gone once the exporter has been destroyed.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(QBTAppExporter, IconImagesAreWrittenAsPNGOfTheAskedSize)
{
    QTemporaryDir folder;
    QBTAppExporter exporter;
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("icon.png"));
    // The 40×20 image is scaled three times on each axis to the asked 120×60 and written as PNG;
    // its centre pixel stays pure red.
    ASSERT_TRUE(exporter._writeImage(image, path, QSize(120, 60)));
    const QImage written(path);
    EXPECT_EQ(written.size(), QSize(120, 60));
    EXPECT_EQ(written.pixel(60, 30), qRgb(255, 0, 0));
    // A null image fails without writing.
    EXPECT_FALSE(exporter._writeImage(QImage(), path, QSize(10, 10)));
    ZWLogCapture log;
    // A missing parent folder is not created: the write fails and logs.
    EXPECT_FALSE(exporter._writeImage(image, folder.filePath(QStringLiteral("missing/icon.png")), QSize(10, 10)));
    EXPECT_TRUE(log.contains(QStringLiteral("could not write file")));
}

TEST(QBTAppExporter, HeaderCommentNamesTheCopyrightHolderAndTheClocksYear)
{
    const struct {
        const char* copyright;
        const char* header;
    } cases[] = {
        {"Maker */ Two", "  Copyright 2031 Maker .\n  All rights reserved.\n"},
        {"Maker", "  Copyright 2031 Maker.\n  All rights reserved.\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        TestAppPatch patch(QStringLiteral("App"), QString::fromUtf8(c.copyright));
        QBTAppExporter exporter;
        // The injected clock fixes the year at 2031 whatever the real date is.
        exporter.setClock([] { return QDateTime(QDate(2031, 6, 1), QTime(12, 0)); });
        exporter._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/x"), {}, false);
        EXPECT_EQ(exporter._headerCommentText(), QString::fromUtf8(c.header)) << c.copyright;
    }

    // SOURCE_DATE_EPOCH is process-wide, so its old value is kept here and restored at the end.
    const QByteArray saved = qgetenv("SOURCE_DATE_EPOCH");
    qputenv("SOURCE_DATE_EPOCH", "946684800"); // 2000-01-01 00:00 UTC
    // The default clock follows SOURCE_DATE_EPOCH when it is set.
    EXPECT_EQ(QBTAppExporter::defaultClockTime().date(), QDate(2000, 1, 1));
    TestAppPatch patch(QStringLiteral("App"), QStringLiteral("Maker"));
    QBTAppExporter exporter;
    // Without setClock, the header takes its year from the default clock, giving 2000.
    exporter._initExportStateWithAppPatch(patch, QStringLiteral("/tmp/x"), {}, false);
    EXPECT_TRUE(exporter._headerCommentText().startsWith(QStringLiteral("  Copyright 2000 Maker.")));
    // qgetenv gives a null array when the variable was absent, so it is unset rather than put back
    // with an empty value.
    if (saved.isNull())
        qunsetenv("SOURCE_DATE_EPOCH");
    else
        qputenv("SOURCE_DATE_EPOCH", saved);
}

TEST(QBTAppExporter, BaseAnswersOfTheOverridableOperations)
{
    QBTAppExporter exporter;
    TBNMutablePatch patch;
    ZWLogCapture log;
    ZWError error;
    // The base writeAppPatch fails, logs and fills the error with the export error domain.
    EXPECT_FALSE(exporter.writeAppPatch(patch, QStringLiteral("/tmp/x"), {}, false, QString(), &error));
    EXPECT_TRUE(log.contains(QStringLiteral("needs platform-specific implementation")));
    EXPECT_EQ(error.domain, kQBTAppExportErrorDomain);
    // The base writeImageAsset only logs that a platform implementation is needed.
    exporter.writeImageAsset({{QStringLiteral("png_mdpi"), QStringLiteral("/tmp/a.png")}}, QStringLiteral("a"), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("no default implementation provided, needs platform specific")));

    // Both placeholders end with a newline.
    EXPECT_EQ(QBTAppExporter::_writeAsyncInteractActionFinishedCode(), QStringLiteral("{{ACTION_FINISHED}}\n"));
    EXPECT_EQ(QBTAppExporter::_writeAsyncInteractActionCanceledCode(), QStringLiteral("{{ACTION_CANCELED}}\n"));
    // Per these expectations, index 1 of the iOS densities gives the "universal@2x" suffix and
    // index 3 of the Android densities gives "xxhdpi".
    EXPECT_EQ(QBTImageAssetVariantId(QStringLiteral("jpg"), QBTImageAssetDensitiesIOS()[1]),
              QStringLiteral("jpg_universal@2x"));
    EXPECT_EQ(QBTImageAssetVariantId(QStringLiteral("png"), QBTImageAssetDensitiesAndroid()[3]),
              QStringLiteral("png_xxhdpi"));
}

TEST(QBTAppExporter, OnlyTrueTypeAndOpenTypeFilesOfInstalledFontsAreExported)
{
    QBTAppExporter exporter;
    QString replacement = QStringLiteral("untouched");
    // An installed face is exportable as it stands, so the replacement name is left untouched.
    EXPECT_TRUE(exporter.canExportFont(QStringLiteral("DejaVuSans"), &replacement));
    EXPECT_EQ(replacement, QStringLiteral("untouched"));
    // An unknown or empty face name is refused.
    EXPECT_FALSE(exporter.canExportFont(QStringLiteral("NoSuchFace-Regular"), &replacement));
    EXPECT_FALSE(exporter.canExportFont(QString(), &replacement));

    // The file's kind decides.
    const struct {
        const char* file;
        bool exported;
    } cases[] = {{"/fonts/Face.ttf", true}, {"/fonts/Face.OTF", true}, {"/fonts/Face.pfb", false},
                 {"/fonts/Face.dfont", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(QBTFontFileIsExportable(QString::fromLatin1(c.file)), c.exported) << c.file;
}

TEST(QBTAppExporter, PermissionsOfTheParentFolderReachEveryItemButLinks)
{
    QTemporaryDir folder;
    const QString parent = folder.filePath(QStringLiteral("Exported Projects"));
    const QString exportPath = parent + QStringLiteral("/iOS");
    writeFile(exportPath + QStringLiteral("/App/main.m"), "int main;");
    writeFile(exportPath + QStringLiteral("/build.sh"), "#!/bin/sh");
    writeFile(folder.filePath(QStringLiteral("outside.txt")), "outside");
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("outside.txt")), exportPath + QStringLiteral("/App/link")));
    // Keeps only permission and special bits (mask 07777), read with lstat so a link reports its
    // own mode; gives 0 on failure.
    const auto mode = [](const QString& path) {
        struct stat status;
        return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    // The starting modes differ on purpose so that the reset shows: the parent is 0750, build.sh
    // 0777 and App 0700.
    chmod(QFile::encodeName(parent).constData(), 0750);
    chmod(QFile::encodeName(exportPath + QStringLiteral("/build.sh")).constData(), 0777);
    chmod(QFile::encodeName(folder.filePath(QStringLiteral("outside.txt"))).constData(), 0604);
    chmod(QFile::encodeName(exportPath + QStringLiteral("/App")).constData(), 0700);

    QBTAppExporter exporter;
    exporter.setPath(exportPath);
    ZWLogCapture log;
    // Worked: from the parent's 0750, every folder becomes 0750 and every file 0640 (the parent's
    // bits without execute), so build.sh loses its 0777 and App goes from 0700 to 0750.
    exporter._resetPermissionsAtExportPath();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    EXPECT_EQ(mode(exportPath), 0750u);
    EXPECT_EQ(mode(exportPath + QStringLiteral("/App")), 0750u);
    EXPECT_EQ(mode(exportPath + QStringLiteral("/App/main.m")), 0640u);
    EXPECT_EQ(mode(exportPath + QStringLiteral("/build.sh")), 0640u);
    // The link's target outside the export keeps 0604, so links are not followed.
    EXPECT_EQ(mode(folder.filePath(QStringLiteral("outside.txt"))), 0604u);

    exporter.setPath(folder.filePath(QStringLiteral("missing/iOS")));
    // A missing export path cannot be read and only logs.
    exporter._resetPermissionsAtExportPath();
    EXPECT_TRUE(log.contains(QStringLiteral("couldn't get permissions")));
}
