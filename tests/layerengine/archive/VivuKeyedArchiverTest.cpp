/*
 * Tests the project archiver and unarchiver, which move large data out of the keyed archive into
 * side files inside a project package. While encoding, objects call
 * encodeProjectFileDescriptorForData. The archiver builds each path from the stack of open file
 * contexts plus the given name, checks it and keeps the bytes, and finishEncoding fails if any
 * path was refused. writeProjectFilesToPackage then writes the kept bytes under the package
 * folder, and the unarchiver's dataForProjectFileDescriptor reads them back, falling back to
 * inline data. ArcPicture, ArcElement and ArcProject are small test classes that drive this path.
 */
#include "PlinthHostileFiles.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Holds a picture; inside a project package the picture goes into a side file.
class ArcPicture : public ZWObject {
    ZW_OBJECT(ArcPicture, ZWObject)
public:
    qint64 tag = 0;
    QByteArray pixels;

    // Uses a side file only when the coder supports file contexts and hands back a non-empty
    // descriptor; otherwise the bytes go inline under pixels, so coders without file contexts
    // always get them inline.
    void encodeWithCoder(ZWCoder& c) const override
    {
        c.encodeInt64(tag, "tag");
        if (c.supportsFileContexts()) {
            QVariantMap desc =
                c.encodeProjectFileDescriptorForData(pixels, ZWFormat(QStringLiteral("imageSource_%ld.%@"), tag, "jpg"));
            if (!desc.isEmpty()) {
                desc.insert(QStringLiteral("fileMIMEType"), QStringLiteral("image/jpeg"));
                c.encodeValue(desc, "fileDesc");
                return;
            }
        }
        c.encodeData(pixels, "pixels");
    }
    // Reads through the descriptor only when one was written and the coder handles file contexts,
    // mirroring the choice made when encoding.
    bool initWithCoder(ZWCoder& c) override
    {
        tag = c.decodeInt64("tag");
        if (c.supportsFileContexts() && c.containsValueForKey("fileDesc"))
            pixels = c.dataForProjectFileDescriptor(c.decodeMap("fileDesc"));
        else
            pixels = c.decodeData("pixels");
        return true;
    }
};
ZW_DEFINE_CLASS(ArcPicture, ZWObject)

// Puts the side files of everything inside it into its "clip<tag>" folder.
class ArcElement : public ZWObject {
    ZW_OBJECT(ArcElement, ZWObject)
public:
    qint64 tag = 0;
    QVariantList content;

    // Enters the clip<tag> context before the content and exits it after, so every side file
    // written by the content lands under that folder; decoding does the same so the context stack
    // matches.
    void encodeWithCoder(ZWCoder& c) const override
    {
        c.encodeInt64(tag, "tag");
        const QString context = ZWFormat(QStringLiteral("clip%ld"), tag);
        if (c.supportsFileContexts())
            c.enterFileContext(context);
        c.encodeValue(content, "content");
        if (c.supportsFileContexts())
            c.exitFileContext(context);
    }
    bool initWithCoder(ZWCoder& c) override
    {
        tag = c.decodeInt64("tag");
        const QString context = ZWFormat(QStringLiteral("clip%ld"), tag);
        if (c.supportsFileContexts())
            c.enterFileContext(context);
        content = c.decodeList("content");
        if (c.supportsFileContexts())
            c.exitFileContext(context);
        return true;
    }
};
ZW_DEFINE_CLASS(ArcElement, ZWObject)

// A project that names the current class for a class of an older version.
class ArcProject : public ZWObject, public ZWKeyedUnarchiverDelegate {
    ZW_OBJECT(ArcProject, ZWObject)
public:
    QString lastUnknownClass;
    // The unarchiver calls this for a class name it cannot resolve; OldPicture maps to ArcPicture,
    // and any other name is kept in lastUnknownClass and answered with null.
    const ZWClassInfo* unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver&, const QString& name,
                                                               const QStringList&) override
    {
        if (name == QLatin1String("OldPicture"))
            return &ArcPicture::staticClassInfo();
        lastUnknownClass = name;
        return nullptr;
    }
};
ZW_DEFINE_CLASS(ArcProject, ZWObject)

class Registration : public ::testing::Environment {
public:
    // Added as a global gtest environment, so both classes are registered before any test runs.
    void SetUp() override
    {
        ZWClassRegistry::shared().registerClass<ArcPicture>();
        ZWClassRegistry::shared().registerClass<ArcElement>();
    }
};
const auto* const registration = ::testing::AddGlobalTestEnvironment(new Registration);

std::shared_ptr<ArcPicture> picture(qint64 tag, const QByteArray& pixels)
{
    auto p = std::make_shared<ArcPicture>();
    p->tag = tag;
    p->pixels = pixels;
    return p;
}

std::shared_ptr<ArcElement> element(qint64 tag, const QVariantList& content)
{
    auto e = std::make_shared<ArcElement>();
    e->tag = tag;
    e->content = content;
    return e;
}

QStringList comps(const QVariantMap& desc)
{
    return desc.value(QStringLiteral("pathComps")).toStringList();
}

// Creates missing parent folders first; returns true only if the file opened and every byte was
// written.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

TEST(VivuKeyedArchiver, DescriptorsNameThePathInTheOpenFileContexts)
{
    ArcProject project;
    VivuKeyedArchiver archiver(&project, QStringLiteral("/tmp/Project.pkg"));
    EXPECT_EQ(archiver.projectBeingEncoded(), &project);
    EXPECT_EQ(archiver.directoryForProjectData(), QStringLiteral("/tmp/Project.pkg"));

    // Outside any context, the path is just the name.
    const QVariantMap top = archiver.encodeProjectFileDescriptorForData("top", QStringLiteral("a.bin"));
    EXPECT_EQ(comps(top), QStringList{"a.bin"});
    archiver.enterFileContext(QStringLiteral("clip7"));
    // An empty context name is not pushed, so the path below has only two folders.
    archiver.enterFileContext(QString()); // none is ignored
    archiver.enterFileContext(QStringLiteral("clip9"));
    const QVariantMap inner = archiver.encodeProjectFileDescriptorForData("inner", QStringLiteral("b.jpg"));
    EXPECT_EQ(comps(inner), (QStringList{"clip7", "clip9", "b.jpg"}));
    // The returned descriptor names the path but holds no bytes; the archiver keeps the bytes in
    // its own list, as checked below.
    EXPECT_FALSE(inner.contains(QStringLiteral("data")));
    // Empty data or an empty name give an empty descriptor, are not recorded, and do not mark the
    // archiver as failed.
    EXPECT_TRUE(archiver.encodeProjectFileDescriptorForData(QByteArray(), QStringLiteral("c")).isEmpty());
    EXPECT_TRUE(archiver.encodeProjectFileDescriptorForData("data", QString()).isEmpty());

    ASSERT_EQ(archiver.projectFileDescriptors().size(), 2);
    EXPECT_EQ(comps(archiver.projectFileDescriptors()[1]), comps(inner));
    EXPECT_EQ(archiver.projectFileDescriptors()[1].value("data").toByteArray(), QByteArray("inner"));
    EXPECT_FALSE(archiver.hasFailed());
}

TEST(VivuKeyedArchiver, MismatchedExitLeavesTheStackAndLogs)
{
    ZWLogCapture log;
    VivuKeyedArchiver archiver(nullptr, QStringLiteral("/tmp/p"));
    VivuKeyedUnarchiver unarchiver(QByteArray(), nullptr, QStringLiteral("/tmp/p"));
    // The same sequence runs on both coders, whose log lines differ only in the method name.
    const std::pair<ZWCoder*, const char*> coders[] = {{&archiver, "-[VivuKeyedArchiver exitFileContext]"},
                                                       {&unarchiver, "-[VivuKeyedUnarchiver exitFileContext]"}};
    for (const auto& [coder, method] : coders) {
        coder->enterFileContext(QStringLiteral("clip7"));
        coder->enterFileContext(QStringLiteral("clip9"));
        // Exiting clip7 while clip9 is on top is a mismatch: the stack stays as it was, and the
        // log prints it oldest first.
        coder->exitFileContext(QStringLiteral("clip7"));
        EXPECT_TRUE(log.contains(QStringLiteral("*** %1: mismatched context: clip7, stack is: (\n    clip7,\n    clip9\n)")
                                     .arg(QLatin1String(method))))
            << log.lines().join('\n').toStdString();
        // An empty name is also a mismatch rather than being ignored.
        coder->exitFileContext(QString());
        EXPECT_TRUE(log.contains(QStringLiteral("*** %1: mismatched context: , stack is: (\n    clip7,\n    clip9\n)")
                                     .arg(QLatin1String(method))))
            << log.lines().join('\n').toStdString();
        // Exiting in the reverse order of entry empties the stack, as the checks after the loop
        // confirm.
        coder->exitFileContext(QStringLiteral("clip9"));
        coder->exitFileContext(QStringLiteral("clip7"));
    }
    EXPECT_TRUE(archiver.contextStack().isEmpty());
    EXPECT_TRUE(unarchiver.contextStack().isEmpty());
}

TEST(VivuKeyedArchiver, PathsThatCollideOrLeaveThePackageFailTheSave)
{
    const struct {
        const char* what;
        QStringList contexts;
        QStringList names;
        int code;
    } cases[] = {
        {"two files at one path", {"clip7"}, {"imageSource_12.jpg", "imageSource_12.jpg"},
         VivuKeyedArchiver::DuplicateProjectFileError},
        {"parent folder", {}, {".."}, VivuKeyedArchiver::UnsafeProjectFilePathError},
        {"name with a folder", {"clip7"}, {"../../escape"}, VivuKeyedArchiver::UnsafeProjectFilePathError},
        {"context outside", {".."}, {"a.jpg"}, VivuKeyedArchiver::UnsafeProjectFilePathError},
    };
    for (const auto& c : cases) {
        VivuKeyedArchiver archiver(nullptr, QStringLiteral("/tmp/p"));
        for (const QString& context : c.contexts)
            archiver.enterFileContext(context);
        QVariantMap last;
        for (const QString& name : c.names)
            last = archiver.encodeProjectFileDescriptorForData("bytes", name);
        EXPECT_TRUE(last.isEmpty()) << c.what;
        // A refused path does not stop encoding at once; the failure shows when finishEncoding
        // returns false, with the error in kVivuErrorDomain.
        EXPECT_FALSE(archiver.finishEncoding()) << c.what;
        EXPECT_EQ(archiver.error().domain, kVivuErrorDomain) << c.what;
        EXPECT_EQ(archiver.error().code, c.code) << c.what;
    }
}

TEST(VivuKeyedArchiver, SideFilesAreWrittenIntoThePackageAndReadBack)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Project.pkg"));
    const QByteArray big(100000, 'x');
    // Picture 12 sits in element 9 inside element 7, and picture 3 sits directly in element 7, so
    // their side files go under clip7/clip9 and clip7.
    auto root = element(7, {ZWVariant(element(9, {ZWVariant(picture(12, big))})), ZWVariant(picture(3, "small"))});

    ArcProject project;
    VivuKeyedArchiver archiver(&project, package);
    archiver.encodeObject(root, QStringLiteral("root"));
    ASSERT_TRUE(archiver.finishEncoding());
    // The base64 of the picture's first 100 bytes must not appear in the encoded archive.
    EXPECT_FALSE(archiver.encodedData().contains(big.left(100).toBase64())) << "the picture went into the archive";
    ZWError error;
    // Side files are written only by this separate step after encoding, into the package folder
    // passed here.
    ASSERT_TRUE(archiver.writeProjectFilesToPackage(package, &error)) << error.description.toStdString();

    QFile side(package + QStringLiteral("/clip7/clip9/imageSource_12.jpg"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_EQ(side.readAll(), big);
    EXPECT_TRUE(QFile::exists(package + QStringLiteral("/clip7/imageSource_3.jpg")));

    // Decoding with the same project and package reads each side file back through the same
    // context folders.
    VivuKeyedUnarchiver unarchiver(archiver.encodedData(), &project, package);
    auto back = unarchiver.decodeObjectOfClass<ArcElement>(QStringLiteral("root"));
    ASSERT_TRUE(back);
    auto inner = ZWObjectFromVariant<ArcElement>(back->content.value(0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(ZWObjectFromVariant<ArcPicture>(inner->content.value(0))->pixels, big);
    EXPECT_EQ(ZWObjectFromVariant<ArcPicture>(back->content.value(1))->pixels, QByteArray("small"));
    EXPECT_TRUE(unarchiver.contextStack().isEmpty());

    // Any other coder (a copy, the pasteboard) keeps the picture inline.
    const QByteArray copy = ZWKeyedArchiver::archivedDataWithRootObject(root);
    auto copied = std::dynamic_pointer_cast<ArcElement>(ZWKeyedUnarchiver::unarchiveObjectWithData(copy));
    ASSERT_TRUE(copied);
    EXPECT_EQ(ZWObjectFromVariant<ArcPicture>(copied->content.value(1))->pixels, QByteArray("small"));
}

TEST(VivuKeyedArchiver, AFailedSideFileFailsTheSave)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    // No package folder is needed to record descriptors; the package is given only when writing.
    VivuKeyedArchiver archiver(nullptr, QString());
    archiver.enterFileContext(QStringLiteral("clip7"));
    archiver.encodeProjectFileDescriptorForData("pixels", QStringLiteral("imageSource_1.jpg"));
    archiver.exitFileContext(QStringLiteral("clip7"));

    // A file where the folder should be.
    const QString blocked = dir.filePath(QStringLiteral("Blocked.pkg"));
    // A plain file named clip7 makes creating the clip7 folder fail.
    ASSERT_TRUE(writeFile(blocked + QStringLiteral("/clip7"), "not a folder"));
    ZWError error;
    EXPECT_FALSE(archiver.writeProjectFilesToPackage(blocked, &error));
    EXPECT_EQ(error.code, VivuKeyedArchiver::ProjectFileWriteError);

    // A link that would carry the file out of the package.
    const QString linked = dir.filePath(QStringLiteral("Linked.pkg"));
    QDir().mkpath(linked);
    // clip7 is a symbolic link to a folder outside the package; the write must fail with
    // UnsafeProjectFilePathError and leave nothing in that folder.
    ASSERT_TRUE(QFile::link(outside.path(), linked + QStringLiteral("/clip7")));
    error = {};
    EXPECT_FALSE(archiver.writeProjectFilesToPackage(linked, &error));
    EXPECT_EQ(error.code, VivuKeyedArchiver::UnsafeProjectFilePathError);
    EXPECT_FALSE(QFile::exists(outside.filePath(QStringLiteral("imageSource_1.jpg"))));
}

TEST(VivuKeyedUnarchiver, DescriptorsReadOnlyInsideThePackage)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Project.pkg"));
    ASSERT_TRUE(writeFile(package + QStringLiteral("/clip7/pic.jpg"), "in package"));
    ASSERT_TRUE(writeFile(package + QStringLiteral("/empty.bin"), QByteArray()));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("secret.txt")), "outside"));
    QDir().mkpath(package + QStringLiteral("/folder"));
    // link.txt points at a file outside the package.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), package + QStringLiteral("/link.txt")));
    // Side files that are no plain files, or too large, and a link chain too long for realpath().
    ASSERT_EQ(::mkfifo(QFile::encodeName(package + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
    {
        QFile sparse(package + QStringLiteral("/huge.mov"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Resizing makes the file one byte over the limit without writing its contents.
        ASSERT_TRUE(sparse.resize(VivuKeyedUnarchiver::kMaxProjectFileSize + 1));
    }
    ASSERT_TRUE(PlinthMakeOverlongLinkChain(package, QStringLiteral("x"), dir.filePath(QStringLiteral("secret.txt"))));

    const QByteArray inlineData("inline");
    // Each case builds a descriptor from optional pathComps and optional inline data; expected
    // tells a null result apart from the empty array of an empty file.
    const struct {
        const char* what;
        QVariant pathComps; // invalid: no "pathComps"
        bool withInline;
        QByteArray expected; // null: none
        int logIsDir;        // -1: no log line; 2: refused, with one line that says why
    } cases[] = {
        {"inline data only", {}, true, inlineData, -1},
        {"no path and no data", {}, false, QByteArray(), -1},
        {"file in a context", QStringList{"clip7", "pic.jpg"}, true, "in package", -1},
        {"empty file", QStringList{"empty.bin"}, false, QByteArray(""), -1},
        {"missing file", QStringList{"clip7", "gone.jpg"}, false, QByteArray(), 0},
        {"missing file with inline data", QStringList{"gone.jpg"}, true, inlineData, 0},
        {"a folder", QStringList{"folder"}, true, inlineData, 1},
        {"parent component", QStringList{"..", "secret.txt"}, true, inlineData, 0},
        {"absolute component", QStringList{dir.filePath(QStringLiteral("secret.txt"))}, true, inlineData, 0},
        {"empty component", QStringList{"", "secret.txt"}, true, inlineData, 0},
        {"dot component", QStringList{".", "clip7", "pic.jpg"}, true, inlineData, 0},
        {"component holding a path", QStringList{"clip7/../../secret.txt"}, true, inlineData, 0},
        {"no components", QStringList{}, true, inlineData, 0},
        {"not a list", QStringLiteral("clip7"), true, inlineData, 0},
        {"link leading outside", QStringList{"link.txt"}, true, inlineData, 2},
        {"link chain too long for realpath", QStringList{"x"}, true, inlineData, 2},
        {"pipe", QStringList{"pipe.jpg"}, true, inlineData, 0},
        {"file over the size limit", QStringList{"huge.mov"}, true, inlineData, 2},
    };
    // An empty archive is enough, since only the descriptor lookup is used.
    VivuKeyedUnarchiver unarchiver(QByteArray(), nullptr, package);
    for (const auto& c : cases) {
        QVariantMap desc;
        if (c.pathComps.isValid())
            desc.insert(QStringLiteral("pathComps"), c.pathComps);
        if (c.withInline)
            desc.insert(QStringLiteral("data"), inlineData);
        ZWLogCapture log;
        // A missing or refused file falls back to the inline data when the descriptor has it, and
        // otherwise gives a null array.
        const QByteArray data = unarchiver.dataForProjectFileDescriptor(desc);
        EXPECT_EQ(data, c.expected) << c.what;
        // Checked separately because a null array and an empty array compare equal; the empty file
        // must give empty, not null.
        EXPECT_EQ(data.isNull(), c.expected.isNull()) << c.what;
        if (c.logIsDir < 0) {
            EXPECT_TRUE(log.lines().isEmpty()) << c.what;
        } else if (c.logIsDir == 2) {
            // A refused path logs exactly one line with the full path under the package, and the
            // unarchiver records the joined components as refused.
            EXPECT_EQ(log.lines().size(), 1) << c.what;
            EXPECT_TRUE(log.contains(QStringLiteral("** in-project file '%1/").arg(package))) << c.what;
            EXPECT_TRUE(unarchiver.wasProjectFileRefused(c.pathComps.toStringList().join(QLatin1Char('/')))) << c.what;
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("*** unable to load data for in-project file at path '%1/")
                                         .arg(package)))
                << c.what;
            // isDir is 1 only in the folder case, and 0 for paths that are missing or cannot be
            // used.
            EXPECT_TRUE(log.contains(QStringLiteral("(isDir %1)").arg(c.logIsDir))) << c.what;
        }
    }
    PlinthRemoveTree(package);
}

TEST(VivuKeyedUnarchiver, CollectsMissingPluginsAndConsultsTheProject)
{
    ArcProject project;
    VivuKeyedArchiver archiver(&project, QStringLiteral("/tmp/p"));
    archiver.setClassNameForClass(QStringLiteral("OldPicture"), ArcPicture::staticClassInfo());
    // The picture is written under the class name OldPicture; decoding reaches ArcPicture through
    // the project's delegate method.
    archiver.encodeObject(picture(5, "p"), QStringLiteral("root"));
    ASSERT_TRUE(archiver.finishEncoding());

    VivuKeyedUnarchiver unarchiver(archiver.encodedData(), &project, QStringLiteral("/tmp/p"));
    EXPECT_EQ(unarchiver.projectBeingDecoded(), &project);
    // Passing the project makes it both the project being decoded and the unarchiver's delegate.
    EXPECT_EQ(unarchiver.delegate(), static_cast<ZWKeyedUnarchiverDelegate*>(&project));
    auto back = unarchiver.decodeObjectOfClass<ArcPicture>(QStringLiteral("root"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tag, 5);

    auto orphan = std::make_shared<ArcElement>();
    // Ids are collected in first-seen order, leaving out empty ids and repeats. Only orphan lands
    // in the invalid-state list, and only once although it is passed twice; back and null objects
    // do not.
    unarchiver.pluginMissingForProjectObject(orphan, QString(), false);
    unarchiver.pluginMissingForProjectObject(orphan, QString(), true);
    unarchiver.pluginMissingForProjectObject(back, QStringLiteral("node::Weather feed"), false);
    unarchiver.pluginMissingForProjectObject(nullptr, QStringLiteral("com.example.charts"), true);
    unarchiver.pluginMissingForProjectObject(nullptr, QStringLiteral("com.example.charts"), false);
    EXPECT_EQ(unarchiver.knownMissingPluginIds(), (QStringList{"node::Weather feed", "com.example.charts"}));
    ASSERT_EQ(unarchiver.projectObjectsInInvalidStateFromMissingPlugin().size(), 1);
    EXPECT_EQ(unarchiver.projectObjectsInInvalidStateFromMissingPlugin()[0], orphan);
}
