// Plug-in bundles: the input builds a bundle folder (folders, files, symbolic links anywhere, pipes,
// large sparse files) and the bundle is loaded for every kind; nothing outside the bundle may ever be
// read. An input that starts as a zip archive is a default plug-in's archive instead, unpacked into a
// plug-in folder; nothing may be written outside that folder.
//
// Input: lines, each making one entry inside the bundle: "d <path>", "f <path> <contents>",
// "x <path> <hex contents>", "l <path> <link target>", "p <path>" (a pipe) or "s <path> <size>" (a
// sparse file). "$OUTSIDE" in a link target stands for the folder beside the bundle that holds the
// secret file. The first line names a resource asked of the plug-in.

#include "PlinthFuzz.h"
#include "QBTPluginController.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedPlugin.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

void checkNotSecret(const QString& text, const char* what)
{
    if (text.contains(QString::fromLatin1(PlinthFuzzSecret())))
        PlinthFuzzFinding(what);
}

void loadBundle(const QString& bundlePath, const QString& resource)
{
    QStringList required{QString()};
    for (const QBTPluginKindInfo& info : QBTPluginKinds())
        required << info.rootHostClassIds;
    for (const QString& id : required) {
        const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(bundlePath), id);
        if (!plugin)
            continue;
        checkNotSecret(plugin->script(), "a main script was read from outside the bundle");
        for (const QString& dependency : plugin->scriptDependencies().value_or(QStringList()))
            checkNotSecret(dependency, "a dependency was read from outside the bundle");
        const QString path = plugin->getPathForResource(resource);
        if (!path.isEmpty() && !path.startsWith(bundlePath + QStringLiteral("/Contents/Resources/")))
            PlinthFuzzFinding("a resource path lies outside the resources folder:", path);
    }
    const auto objects = QBTScriptedPlugin::parseMainScriptForPluginAtURL(QUrl::fromLocalFile(bundlePath), nullptr);
    if (objects) {
        for (const ZWJSTopLevelObject& object : *objects)
            checkNotSecret(object.body, "a parsed main script was read from outside the bundle");
    }
}

void unpackArchive(const QByteArray& archive)
{
    const QString folder = PlinthFuzzMakeFolder();
    const QString archivePath = folder + QStringLiteral("/Default.plugin.zip");
    QFile file(archivePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return;
    file.close();
    const QString destination = folder + QStringLiteral("/Element Plugins");
    QDir().mkpath(destination);
    static QBTPluginController* controller = new QBTPluginController(QBTPluginFolders{});
    controller->unzipPlugin(archivePath, QString(), destination);
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left != QStringList{QStringLiteral("Default.plugin.zip"), QStringLiteral("Element Plugins")})
        PlinthFuzzFinding("unpacking wrote beside the plug-in folder:", left.join(QLatin1Char(',')));
    if (QDir(PlinthFuzzOutsideFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) != QStringList{QStringLiteral("secret")})
        PlinthFuzzFinding("unpacking wrote outside the plug-in folder");
    PlinthFuzzRemoveTree(folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = PlinthFuzzBytes(data, size);
    if (input.startsWith("PK")) {
        unpackArchive(input);
        return 0;
    }
    const QList<QByteArray> lines = input.split('\n');
    if (lines.size() > 64)
        return 0;
    const QString folder = PlinthFuzzMakeFolder();
    const QString bundle = folder + QStringLiteral("/Fuzzed.plugin");
    QDir().mkpath(bundle);
    const int top = ::open(QFile::encodeName(bundle).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() < 2 || lines[i].contains('\0'))
            continue;
        QByteArray rest = fields.mid(2).join(' ');
        if (fields[0] == "x") {
            fields[0] = "f";
            rest = QByteArray::fromHex(rest);
        }
        PlinthFuzzCreateEntry(top, fields[0], fields[1], rest, QBTScriptedPlugin::kMaximumScriptSize);
    }
    ::close(top);
    loadBundle(bundle, QString::fromUtf8(lines.value(0)));
    PlinthFuzzRemoveTree(folder);
    return 0;
}
