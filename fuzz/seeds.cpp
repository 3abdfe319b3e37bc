// Writes the fuzzers' seed inputs, made by the project's own writers where it has one:
//
//   fuzz_seeds <output folder> <source folder>
//
// gives <output>/<target>/… for every target: property lists and keyed archives of every creatable
// class (XML and binary), serialised pixel buffers, images written by the pixel-buffer writer,
// effect trees written again from the bundled ones, JSON and shapes documents from the writers,
// SVG files from the test fixtures, formats, package descriptions and paths, cloud service replies, zip
// and element archives and the pictures of bitmap layers, the application's icon template files and
// project-map presets of a new project's blocks.

#include "QBTElementContentsOutlineModel.h"
#include "GlyvexTorvixFormat.h"
#include "GlyvexTree.h"
#include "KMPixelBuffer.h"
#include "PlinthFuzz.h"
#include "QBTDocument.h"
#include "QBTAppPatch.h"
#include "QBTElementCatalog.h"
#include "QBTProjectMapPresetPlugin.h"
#include "QBTScreenTypes.h"
#include "VivuKeyedArchiver.h"
#include "ZWClassRegistry.h"
#include "ZWJSON.h"
#include "ZWOpenStepPropertyList.h"
#include "ZWPropertyList.h"
#include "ZWSVGToShapesTranslator.h"
#include "ZWStyledShape.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <cstring>

namespace {

// The output root, taken from the first argument in main before any writer runs. Every seed goes
// to g_output/<target>/<name>.
QString g_output;

// Empty data writes nothing, so a writer or read that failed leaves no seed file. The target
// folder is created on demand, a file that cannot be opened is skipped silently, and an existing
// file of the same name is overwritten.
void write(const QString& target, const QString& name, const QByteArray& data)
{
    if (data.isEmpty())
        return;
    QDir().mkpath(g_output + QLatin1Char('/') + target);
    QFile file(g_output + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

// Answers an empty array when the file cannot be opened, which write() then skips.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Covers each value kind a property list holds: text with non-ASCII and markup characters, a
// negative integer, 9007199254740993 (2^53 + 1, which a double cannot hold exactly), a real, a
// boolean, data with a NUL byte, a UTC date, nested lists and an empty list and map.
QVariantMap sampleValues()
{
    return {{QStringLiteral("text"), QStringLiteral("Grüße <&> \"quoted\"")},
            {QStringLiteral("int"), -42},
            {QStringLiteral("big"), Q_INT64_C(9007199254740993)},
            {QStringLiteral("real"), 0.1},
            {QStringLiteral("yes"), true},
            {QStringLiteral("data"), QByteArray("\0\1\2\3", 4)},
            {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)},
            {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{3.5}}},
            {QStringLiteral("nested"), QVariantMap{{QStringLiteral("empty"), QVariantList()}, {QStringLiteral("map"), QVariantMap()}}}};
}

void propertyLists()
{
    const QVariantMap values = sampleValues();
    write(QStringLiteral("plist"), QStringLiteral("values.xml"), ZWPropertyList::dataFromPropertyList(values, ZWPropertyListFormat::XML));
    write(QStringLiteral("plist"), QStringLiteral("values.bin"), ZWPropertyList::dataFromPropertyList(values, ZWPropertyListFormat::Binary));
    // A list at the top level that mixes a dictionary, a nested list and a non-ASCII string,
    // written in binary only.
    const QVariantList list{values, values.value(QStringLiteral("list")), QStringLiteral("π")};
    write(QStringLiteral("plist"), QStringLiteral("list.bin"), ZWPropertyList::dataFromPropertyList(list, ZWPropertyListFormat::Binary));
}

void keyedArchives()
{
    const QString package = PlinthFuzzMakeFolder();
    QVariantList all;
    // One instance of every registered name. Names that give no instance are skipped, for the
    // single files and for the combined archive alike.
    for (const QString& name : ZWClassRegistry::shared().registeredNames()) {
        const ZWObjectPtr object = ZWClassRegistry::shared().createInstance(name);
        if (!object)
            continue;
        all.append(QVariant::fromValue(object));
        for (const auto format : {ZWPropertyListFormat::XML, ZWPropertyListFormat::Binary}) {
            // A new archiver for each format. The file is named after the class with ".xml" or
            // ".bin", and it is written only when finishEncoding succeeds.
            VivuKeyedArchiver archiver(nullptr, package);
            archiver.setOutputFormat(format);
            archiver.encodeObject(object, QStringLiteral("root"));
            if (archiver.finishEncoding())
                write(QStringLiteral("keyed_archive"),
                      name + (format == ZWPropertyListFormat::XML ? QStringLiteral(".xml") : QStringLiteral(".bin")),
                      archiver.encodedData());
        }
    }
    // One archive holding the sample values together with every instance made above.
    VivuKeyedArchiver archiver(nullptr, package);
    archiver.encodeValue(QVariantList{sampleValues(), all}, QStringLiteral("root"));
    if (archiver.finishEncoding())
        write(QStringLiteral("keyed_archive"), QStringLiteral("everything.xml"), archiver.encodedData());
}

void pixelsAndImages()
{
    // A 6 by 3 buffer in each of four pixel formats; a format the buffer cannot be created in is
    // skipped.
    for (const KMPixelFormat format : {kKMPixelFormat_RGBA8, kKMPixelFormat_AlphaFirst, kKMPixelFormat_ARGB32, kKMPixelFormat_YCbCr422}) {
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 6, 3, format, nullptr);
        if (!buffer)
            continue;
        size_t rowBytes = 0;
        auto* pixels = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
        // Fills rowBytes * 3 bytes, padding included, with i * 37 cut to 8 bits. For example, i =
        // 7 gives 259, which is stored as 3. A null pixel pointer skips the fill.
        for (size_t i = 0; pixels && i < rowBytes * 3; ++i)
            pixels[i] = uint8_t(i * 37);
        KMPixelBufferUnlockPixels(buffer);
        // The file name carries the numeric value of the format.
        write(QStringLiteral("pixel_buffer"), QStringLiteral("format-%1.kmpix").arg(format),
              KMPixelBufferSerializeDeflated(buffer));
        KMPixelBufferRelease(buffer);
    }
    // Images from the pixel-buffer writer, and the other formats the reader takes.
    QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 30, y * 50, 128, 200));
    // Written to a temporary folder by the pixel-buffer writer, and each file is read back as a
    // seed only if its write succeeded.
    KMPixelBufferRef buffer = KMPixelBufferCreateFromNSBitmapImageRep(image, nullptr);
    const QString folder = PlinthFuzzMakeFolder();
    for (const char* suffix : {"png", "jpg"}) {
        const QString path = folder + QStringLiteral("/image.") + QLatin1String(suffix);
        // The path is passed as UTF-16 units together with its length in units.
        if (KMPixelBufferWriteAsFileToPath(buffer, reinterpret_cast<const char16_t*>(path.utf16()), size_t(path.size()), nullptr, nullptr))
            write(QStringLiteral("image"), QStringLiteral("written.") + QLatin1String(suffix), readFile(path));
    }
    KMPixelBufferRelease(buffer);
    // Written in memory by Qt's image writers; a format with no writer available fails and leaves
    // no seed.
    for (const char* format : {"bmp", "gif", "tiff", "webp"}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (QImageWriter(&out, format).write(image))
            write(QStringLiteral("image"), QStringLiteral("image.") + QLatin1String(format), out.data());
    }
}

void documents(const QString& source)
{
    // SVG files, and the shapes they give as shapes documents.
    const QDir svgs(source + QStringLiteral("/tests/fixtures/svg"));
    QList<ZWStyledShapePtr> shapes;
    // Each SVG is copied unchanged and also translated, and the shapes from all files are gathered
    // for the shapes seeds.
    for (const QString& name : svgs.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        const QByteArray data = readFile(svgs.filePath(name));
        write(QStringLiteral("svg"), name, data);
        ZWSVGToShapesTranslator translator;
        shapes += translator.styledShapesFromSVGData(data, nullptr);
    }
    // One document with all the shapes, then one per shape named by its index, e.g. shape-0.json.
    write(QStringLiteral("shapes"), QStringLiteral("fixtures.json"), ZWStyledShape::encodeShapesToJSON(shapes).toUtf8());
    for (qsizetype i = 0; i < shapes.size(); ++i)
        write(QStringLiteral("shapes"), QStringLiteral("shape-%1.json").arg(i), ZWStyledShape::encodeShapesToJSON({shapes[i]}).toUtf8());

    // Effect trees: the bundled files, written again by the writer.
    const QDir trees(source + QStringLiteral("/resources/torvix"));
    for (const QString& name : trees.entryList({QStringLiteral("*.torvix")}, QDir::Files)) {
        QString treeName;
        // Only trees the reader parses are written again, under their own file name and with the
        // tree name the reader gave.
        if (const auto tree = GlyvexTorvixFormat::readTree(readFile(trees.filePath(name)), nullptr, nullptr, &treeName))
            write(QStringLiteral("effect_tree"), name, GlyvexTorvixFormat::writeTree(*tree, treeName, nullptr));
    }

    // JSON from the writer, compact and indented.
    ZWJSON writer;
    write(QStringLiteral("json"), QStringLiteral("values.json"), writer.dataWithObject(sampleValues()));
    // Set after the compact write, so only list.json is indented.
    writer.setHumanReadable(true);
    write(QStringLiteral("json"), QStringLiteral("list.json"), writer.dataWithObject(QVariantList{sampleValues(), 1e300, -0.5}));

    // Text property lists: the project template with its placeholders as plain strings, and written values.
    QByteArray pbxproj = readFile(source + QStringLiteral("/resources/templates/ios/ios_project_pbxproj.txt"));
    // Turns each placeholder into a quoted string, e.g. {{NAME}} becomes "NAME", so the template
    // parses as a text property list.
    pbxproj.replace("{{", "\"").replace("}}", "\"");
    write(QStringLiteral("openstep_plist"), QStringLiteral("project.pbxproj"), pbxproj);
    // Values that need quoting in the text format: a string with a space, data, a key with a quote
    // and a backslash, and a newline and a tab.
    write(QStringLiteral("openstep_plist"), QStringLiteral("values.plist"),
          ZWOpenStepPropertyList::textFromPropertyList(
              QVariantMap{{QStringLiteral("list"), QVariantList{QStringLiteral("a b"), QByteArray("\x01\x02", 2)}},
                          {QStringLiteral("quote \"\\"), QVariantMap{{QStringLiteral("x"), QStringLiteral("\n\t")}}}})
              .toUtf8());
}

void formatsAndPaths()
{
    // Layout of a seed: the format string, a NUL, then for each argument one kind byte followed by
    // its 8 value bytes in host byte order. For example, {0, 255} appends a 0 byte and then 255 as
    // eight bytes.
    auto formatSeed = [](const char* format, std::initializer_list<std::pair<uint8_t, quint64>> args) {
        QByteArray out(format);
        out.append('\0');
        for (const auto& [kind, bits] : args) {
            out.append(char(kind));
            out.append(reinterpret_cast<const char*>(&bits), 8);
        }
        return out;
    };
    double half = 0.5;
    quint64 halfBits = 0;
    // The raw bits of 0.5 are copied so the real can travel in the same 8-byte slot as the
    // integers.
    std::memcpy(&halfBits, &half, 8);
    // quint64(-2) wraps to 2^64 - 2.
    write(QStringLiteral("format"), QStringLiteral("integers"), formatSeed("%d %5u %08x %hhd %lld %qx %zu %-*d|", {{0, quint64(-2)}, {1, 7}, {0, 255}, {0, 300}, {0, 1}, {1, 2}, {1, 3}, {0, 4}, {0, 5}}));
    write(QStringLiteral("format"), QStringLiteral("reals"), formatSeed("%f %.3e %g %@ %2$@ %%", {{2, halfBits}, {4, halfBits}, {2, halfBits}}));
    write(QStringLiteral("format"), QStringLiteral("strings"), formatSeed("%@ %s %c %lc %p %10.4@", {{3, 12345}, {5, 0}, {0, 'A'}, {0, 0x141}, {1, 16}}));

    // Each of these side-file seeds has one line before its entry lines.
    write(QStringLiteral("side_files"), QStringLiteral("plain"), "clip1/image.png\nd clip1\nf clip1/image.png pixels\n");
    write(QStringLiteral("side_files"), QStringLiteral("links"), "a/b\nd real\nf real/b inside\nl a real\nl out ../outside/secret\n");
    write(QStringLiteral("side_files"), QStringLiteral("pipe"), "p\np p\ns big 2000000\n");
    {
        // Info.plist values, including one dependency that the files below supply.
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.seed.plugin")},
                               {QStringLiteral("CFBundleName"), QStringLiteral("Seed")},
                               {QStringLiteral("TavrinPluginTypeId"), QStringLiteral("com.tavrin.zavira.element")},
                               {QStringLiteral("TavrinPluginDependencies"), QStringList{QStringLiteral("lib/dep.js")}}};
        // The entries shared by both bundle seeds: the dependency file inside its own folder, and
        // a Main.js that defines describePlugin.
        const QByteArray files = "d Contents/Resources/lib\nf Contents/Resources/lib/dep.js var dep = 1;\n"
                                 "f Contents/Executables/Main.js this.describePlugin = function(id) { return 'Seed'; };\n";
        // Info.plist is given as an "x" line with hex bytes, once from the XML writer and once
        // from the binary one.
        write(QStringLiteral("plugin_bundle"), QStringLiteral("xml"),
              "icons/a.png\nx Contents/Info.plist " + ZWPropertyList::dataFromPropertyList(info, ZWPropertyListFormat::XML).toHex() + "\n" + files);
        write(QStringLiteral("plugin_bundle"), QStringLiteral("binary"),
              "a.png\nx Contents/Info.plist " + ZWPropertyList::dataFromPropertyList(info, ZWPropertyListFormat::Binary).toHex() + "\n" + files);
    }
    // Besides the plain folders and files, this seed has a hidden file, a node_modules folder and
    // a link to $OUTSIDE, none of which the listing may show.
    write(QStringLiteral("plugin_contents"), QStringLiteral("bundle"),
          "d Contents/Executables\nf Contents/Executables/Main.js this.a = 1;\nd Contents/Resources\nf Contents/Resources/notes.txt n\n"
          "f Contents/.hidden h\nd Contents/node_modules\nl Contents/Resources/out $OUTSIDE\n");
    // Every side file ending in .kmpix gets the four bytes "KMPX".
    write(QStringLiteral("project_export"), QStringLiteral("damaged-picture"), "f *.kmpix KMPX\n");
    // The archive becomes a 4096-byte sparse file.
    write(QStringLiteral("project_export"), QStringLiteral("short-archive"), "s Patch.zwnsx 4096\n");
    // The seed's name is its path with "/" replaced by "_"; for example, "a//b" gives "a__b" and
    // "../x" gives ".._x".
    for (const char* path : {"a/b/file", "in/file", "absin/b/file", "out/secret", "a/b/c/top/b/file", "long", "loop", "pipe", "a//b", "../x"})
        write(QStringLiteral("path_confinement"), QString::fromLatin1(path).replace(QLatin1Char('/'), QLatin1Char('_')), path);

    // Console lines that use what a project's sandbox offers.
    write(QStringLiteral("script_sandbox"), QStringLiteral("surface.js"),
          "var s = new KMSurface(8, 8); s.clear('#123456'); s.fillRect(1, 1, 4, 4, new KMShader('rgba(0, 255, 0, 0.5)'));\n"
          "s.drawImage(s.toImage(), 2, 2, 3, 3); var acc = new KMAccumulator(); acc.add(s.toImage()); acc.average().width;\n");
    // A shader made from a list of two images, filling a second surface.
    write(QStringLiteral("script_sandbox"), QStringLiteral("over.js"),
          "var a = new KMSurface(4, 4); a.clear(new Color(1, 0, 0, 0.5)); var s = new KMSurface(4, 4);\n"
          "s.fillRect(0, 0, 4, 4, new KMShader([a.toImage(), a.toImage()])); s.toImage().height;\n");
    // A file loaded from inside the package, then a load through the "out" link that the script
    // catches and logs.
    write(QStringLiteral("script_sandbox"), QStringLiteral("files.js"),
          "sys.print(project.displayName, sys.loadData(packagePath + '/data.json').length);\n"
          "try { sys.loadData(packagePath + '/out/secret'); } catch (e) { console.error(e); }\n");

    // Plug-in script lines with the host objects and an exporter object "x".
    write(QStringLiteral("plugin_host_objects"), QStringLiteral("hooks.js"),
          "this.persist = function() { return {a: [1, 'b'], c: {d: 2}}; };\n"
          "this.getIOSModuleImports = function(x) { x.writeSourceCode('A.java', 'class A {}'); return ['UIKit']; };\n"
          "app.r = [Plugin.name, Plugin.readResourceFile('notes.txt', 'utf-8'), this.getDataSheets(), Gorvane.Global];\n");
}

// Inputs read from packages and archives handed to exports: zip archives, element and project
// archives, and the pictures of bitmap layers (a first byte choosing JPEG or ".kmpix").
// Replies of the cloud preview service: "<status> <identifier key>", a line break, the body.
void cloudReplies()
{
    // Each reply is a status and the key to take from the body, a line break, then the JSON body.
    write(QStringLiteral("cloud_reply"), QStringLiteral("session.txt"), "200 sessionId\n{\"sessionId\":\"abc\"}");
    write(QStringLiteral("cloud_reply"), QStringLiteral("site.txt"),
          "200 siteId\n{\"siteId\":\"site_9\",\"url\":\"https://example.com/u/site_9\",\"n\":[1,2.5,null]}");
    // A refused request: status 500 with an error body and no session key.
    write(QStringLiteral("cloud_reply"), QStringLiteral("refused.txt"), "500 sessionId\n{\"error\":\"busy\"}");
}

void packagesAndArchives(const QString& source)
{
    // Read once and written for two targets; a missing fixture reads as empty and gives neither
    // seed.
    const QByteArray zip = readFile(source + QStringLiteral("/tests/fixtures/codegen/archive.zip"));
    write(QStringLiteral("zip"), QStringLiteral("archive.zip"), zip);
    write(QStringLiteral("export_archive"), QStringLiteral("archive.zip"), zip);
    // The golden element and project archives are copied unchanged under their own names.
    for (const auto& [folder, target] : {std::pair{"elements", "element_archive"}, std::pair{"project", "project_archive"}}) {
        const QDir golden(source + QStringLiteral("/tests/golden/archives/") + QLatin1String(folder));
        for (const QString& name : golden.entryList(QDir::Files))
            write(QLatin1String(target), name, readFile(golden.filePath(name)));
    }

    QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(40, 90, 200, 255));
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    if (QImageWriter(&jpeg, "jpg").write(image))
        write(QStringLiteral("image_source"), QStringLiteral("picture.jpg"), QByteArray(1, '\0') + jpeg.data());
    KMPixelBufferRef buffer = KMPixelBufferCreateFromNSBitmapImageRep(image, nullptr);
    // A first byte of 1 followed by the serialised pixel buffer.
    write(QStringLiteral("image_source"), QStringLiteral("picture.kmpix"), QByteArray(1, '\1') + KMPixelBufferSerializeDeflated(buffer));
    KMPixelBufferRelease(buffer);

    // A saved project, with help views, a configuration and a legacy asset file beside its archive.
    QBTScreensRegisterTypes();
    // The saved package lives only until the function returns; its archive has already been read
    // into a seed by then.
    QTemporaryDir packages;
    QBTDocument doc;
    const QString package = packages.path() + QStringLiteral("/Project.plinth");
    if (doc.writeToPath(package, QString(), ZWSaveOperation::SaveAs, nullptr)) {
        // Entry lines, then the "%%" line, after which project_package takes the rest of the input
        // as the archive.
        const QByteArray files = "f HelpViews.json [{\"fragmentName\": \"Start\", \"text1\": \"a\"}]\n"
                                 "f gorvane-project.conf {\"b\": 1, \"a\": [true, null]}\n"
                                 "f ScriptAsset_2.txt legacy text\n%%\n";
        const QByteArray archive = readFile(package + QStringLiteral("/Patch.zwnsx"));
        write(QStringLiteral("project_package"), QStringLiteral("project.txt"), files + archive);
        // The same archive as a binary list: a new project's text archive is over 200 KB, longer than
        // the inputs fuzzing makes, and a seed cut short decodes to nothing.
        if (plist_t root = ZWPropertyList::parse(archive, nullptr, nullptr)) {
            // The archive parsed and written again in binary, with the same entry lines in front.
            write(QStringLiteral("project_package"), QStringLiteral("project-binary.txt"),
                  files + ZWPropertyList::serialize(root, ZWPropertyListFormat::Binary));
            plist_free(root);
        }
    }
}

// The element palette's entries as its drags carry them (XML), and in the binary form.
void canvasDropPayloads()
{
    // Numbers the entries in catalogue order, so the names run entry-0, entry-1 and so on.
    int n = 0;
    for (const QVariant& value : QBTElementCatalog::builtInEntries({})) {
        QVariantMap entry = value.toMap();
        // The entry's image is dropped before the entry is written.
        entry.remove(QBTElementCatalogKey::image);
        const QString base = QStringLiteral("entry-%1").arg(n++);
        write(QStringLiteral("canvas_drop_payload"), base + QStringLiteral(".plist"),
              ZWPropertyList::dataFromPropertyList(entry, ZWPropertyListFormat::XML));
        write(QStringLiteral("canvas_drop_payload"), base + QStringLiteral(".bplist"),
              ZWPropertyList::dataFromPropertyList(entry, ZWPropertyListFormat::Binary));
    }
}

// Rows dragged in the element-contents outline: layers, shapes, none.
void elementContentsDrags()
{
    write(QStringLiteral("element_contents_drag"), QStringLiteral("layers.cbor"),
          QBTElementContentsOutlineModel::dragDataOfTreeRows({0, 1, 5}, 1, 2));
    write(QStringLiteral("element_contents_drag"), QStringLiteral("shapes.cbor"),
          QBTElementContentsOutlineModel::dragDataOfTreeRows({3, 4}, 1, 2));
    write(QStringLiteral("element_contents_drag"), QStringLiteral("none.cbor"),
          QBTElementContentsOutlineModel::dragDataOfTreeRows({}, 1, 2));
}

// The application's icon template files, and project-map presets of a new project's blocks (the screens
// alone, and every block).
void iconTemplatesAndPresets(const QString& source)
{
    // A name found in both folders is written twice, and the copy from the later folder wins.
    for (const QString& folder : {source + QStringLiteral("/resources"), source + QStringLiteral("/resources/Icon templates")}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.svg")}, QDir::Files))
            write(QStringLiteral("icon_template"), name, readFile(dir.filePath(name)));
    }

    QBTScreensRegisterTypes();
    QBTDocument doc;
    // The graph of a new, unsaved document; with no graph there are no presets to write.
    const QBTAppPatch* graph = doc.appPatch();
    if (!graph)
        return;
    // Two presets: the screens alone, and every node of the graph.
    const struct {
        const char* file;
        QList<TBNNodePtr> nodes;
    } presets[] = {{"screens.preset", graph->fragments()}, {"all-blocks.preset", graph->allNodes()}};
    for (const auto& preset : presets) {
        auto plugin = std::make_shared<QBTProjectMapPresetPlugin>();
        // Written only when the preset has nodes and the plug-in initialises from them.
        if (!preset.nodes.isEmpty() && plugin->initWithName(QStringLiteral("Seed"), preset.nodes, QStringLiteral("A note")))
            write(QStringLiteral("map_preset"), QLatin1String(preset.file), plugin->archivedData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // With fewer than two folders given, prints usage and exits with status 2 before writing
    // anything.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <source folder>\n", argv[0]);
        return 2;
    }
    PlinthFuzzInitialize();
    g_output = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    // g_output must be set before these writers run. Each writer is independent, so a failing one
    // only leaves its own seeds out.
    propertyLists();
    keyedArchives();
    pixelsAndImages();
    documents(source);
    formatsAndPaths();
    cloudReplies();
    packagesAndArchives(source);
    canvasDropPayloads();
    elementContentsDrags();
    iconTemplatesAndPresets(source);
    return 0;
}
