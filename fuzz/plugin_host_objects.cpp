// Plug-in scripts and their host objects: each line of the input is run as script code of one plug-in
// instance (this = its "<ScriptedObject>", with "Plugin", "Gorvane" and an exporter object "x" of a
// recording exporter set), then the instance's export hooks run. The plug-in's resources folder, the
// project package and the exporter's sources folder hold links leading outside; the target stops when a
// script gets the outside file's bytes (through Plugin, loadImage or an asset handed to the exporter) or
// when anything is written outside.

#include "PlinthFuzz.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTScriptFileAccess.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "VivuDocumentServices.h"
#include "ZWJSBridge_AppExporter.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <chrono>

namespace {

QString g_package;
QString g_sources;
QString g_outside;
QBTScriptedPluginPtr g_plugin;
// Used twice: as the interpreter's default execution limit, set before any interpreter exists, and
// as the run time at or above which an input is kept out of the corpus.
constexpr std::chrono::milliseconds kTimeLimit(50);

// Holds only the document services the graph and its scripts reach here, and gives scripts the
// package path through QBTScriptFileSources.
class FuzzDocument : public VivuDocumentServices, public QBTScriptFileSources {
public:
    // The first tag handed out is 8192, and each call adds one. The counter lives in the one
    // global document, so it keeps rising across inputs, and released tags are never handed out
    // again.
    qint64 retainAvailableTag() override { return ++m_lastTag; }
    void releaseTag(qint64) override {}
    // Always answers the lower bound, so a script's "random" numbers are the same in every run and
    // a finding can be replayed.
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }
    QString scriptProjectPackagePath() const override { return g_package; }

private:
    qint64 m_lastTag = 8191;
};

// Only the first MiB (1 << 20 bytes) is searched for the secret. A path that cannot be opened is
// not reported.
void checkFile(const QString& path, const char* what)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(1 << 20).contains(PlinthFuzzSecret()))
        PlinthFuzzFinding(what, path);
}

// Hands back whatever the base loader returns, unchanged, and reports a finding only when the
// loaded bytes contain the secret.
class FuzzGraph : public QBTAppPatch {
public:
    std::optional<QByteArray> jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System* bridge, const QString& path,
                                                                 ZWError* error) override
    {
        std::optional<QByteArray> data = QBTAppPatch::jsSystemCallShouldLoadDataFromPath(bridge, path, error);
        if (data && data->contains(PlinthFuzzSecret()))
            PlinthFuzzFinding("a plug-in script read a file outside the places scripts may read:", path);
        return data;
    }
};

// Writes sources for real (the base's confinement to the sources folder) and checks every file handed
// over for assets and archives.
class RecordingExporter : public QBTAppExporter {
public:
    void writeImageAsset(const QBTImageAssetDescription& description, const QString&, const ZWObject*) override
    {
        // Each path in the description is opened and checked on its own.
        for (const QString& path : description)
            checkFile(path, "an image asset came from outside:");
    }
    void writeVideoAssetAtPath(const QString& path, const QString&, const ZWObject*) override
    {
        checkFile(path, "a video asset came from outside:");
    }
    void writeCustomAssetAtPath(const QString& path, const ZWObject*) override
    {
        checkFile(path, "a custom asset came from outside:");
    }
    std::optional<QStringList> writeArchiveAtPath(const QString& archivePath, const QString&, const ZWObject*) override
    {
        checkFile(archivePath, "an archive came from outside:");
        // An empty list is answered as the archive's contents, so the export goes on after the
        // check.
        return QStringList();
    }
};

// A scripted element's export view: a plug-in, so the asset functions work.
class FuzzOwner : public ZWObject, public QBTScriptedClipExportServices {
public:
    // Every run's owner points at the one plug-in loaded at start.
    std::shared_ptr<ZWObject> clipPlugin() const override { return g_plugin; }
    QVariantList propertyDescriptionsForLinkedClips() const override
    {
        // One linked-clip property named "linked", so the hooks that walk linked clips have an
        // entry to visit.
        return {QVariantMap{{QStringLiteral("propertyName"), QStringLiteral("linked")}}};
    }
};

// One document shared by every run's graph; each run detaches it with setDocument(nullptr) before
// the graph goes.
FuzzDocument g_document;

// Lists every entry below the outside folder, hidden ones too. The list is sorted so that two
// listings of an unchanged folder compare equal whatever order the iterator used.
QStringList outsideEntries()
{
    QStringList entries;
    QDirIterator it(g_outside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    entries.sort();
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    PlinthFuzzCapImages();
    ZWJSInterpreter::setDefaultExecutionTimeLimit(kTimeLimit);
    // The package, the sources folder and the bundle are siblings inside one fresh folder, while
    // the outside folder lies elsewhere.
    const QString root = PlinthFuzzMakeFolder();
    g_outside = PlinthFuzzOutsideFolder();
    g_package = root + QStringLiteral("/Project.pkg");
    g_sources = root + QStringLiteral("/Export");
    const QString bundle = root + QStringLiteral("/Host.plugin");
    QDir().mkpath(g_package);
    QDir().mkpath(g_sources);
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Executables"));
    // A failed write is ignored here; a bundle that then fails to load is reported below.
    QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
    if (info.open(QIODevice::WriteOnly))
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>org.fuzz.host</string>"
                   "<key>TavrinPluginTypeId</key><string>com.tavrin.zavira.element</string>"
                   "<key>CFBundleName</key><string>Host</string></dict></plist>\n");
    info.close();
    QFile main(bundle + QStringLiteral("/Contents/Executables/Main.js"));
    if (main.open(QIODevice::WriteOnly))
        main.write("this.kept = 1;\n");
    main.close();
    // A readable resource whose bytes are not the secret, so reading inside the bundle never
    // raises a finding.
    QFile text(bundle + QStringLiteral("/Contents/Resources/notes.txt"));
    if (text.open(QIODevice::WriteOnly))
        text.write("inside");
    text.close();
    // Each of the three folders gets the same three links: to the secret file, to the outside
    // folder and to the file-system root.
    for (const QString& folder : {bundle + QStringLiteral("/Contents/Resources"), g_package, g_sources}) {
        QFile::link(g_outside + QStringLiteral("/secret"), folder + QStringLiteral("/secret"));
        QFile::link(g_outside, folder + QStringLiteral("/out"));
        QFile::link(QStringLiteral("/"), folder + QStringLiteral("/slash"));
    }
    g_plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(bundle));
    // Without the plug-in no container can be made, so this is reported once at start rather than
    // for every input.
    if (!g_plugin)
        PlinthFuzzFinding("the fuzzing plug-in does not load:", bundle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(PlinthFuzzBytes(data, size)).split(QLatin1Char('\n'));
    // Taken before any script runs; the same listing is taken again after cleanup.
    const QStringList outsideBefore = outsideEntries();
    const auto started = std::chrono::steady_clock::now();
    {
        // Everything made in this scope is destroyed before the queued events run and before the
        // outside folder is compared.
        auto graph = std::make_shared<FuzzGraph>();
        graph->addNode(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")));
        graph->setDocument(&g_document);
        FuzzOwner owner;
        RecordingExporter exporter;
        exporter.setSourcesPath(g_sources);
        // Each input gets a new instance from the shared plug-in, so script state does not carry
        // over from one input to the next.
        auto container = QBTScriptedPluginInstanceContainer::makeWithPlugin(g_plugin);
        container->setOwner(&owner);
        container->setNameInJSRoot(QStringLiteral("instance"));
        container->setAppPatch(graph.get());
        {
            // The exporter objects must go before the container is detached from the graph, which
            // is why they get their own inner scope.
            QBTAppExporterPluginObjects objects(exporter, graph.get());
            for (const QString& line : lines) {
                // Fetched again for every line; if the graph has no interpreter, the remaining
                // lines are skipped and the hooks still run.
                ZWJSInterpreter* interpreter = graph->jsInterpreter();
                if (!interpreter)
                    break;
                // A new exporter object is made for each line and released after it, so "x" is
                // tied to the line that runs.
                const auto x = objects.makeExporterObject(&owner, *interpreter->context());
                interpreter->setGlobalVariable(ZWVariant(x), QStringLiteral("x"));
                container->executeScript(line);
                objects.releaseExporterObject(x);
            }
            // The hooks run once, after all the lines, in this fixed order, so they see whatever
            // the scripts set on "this".
            container->getIOSModuleImports(objects);
            container->getAndroidManifestPermissions(objects);
            container->writeAndroidProjectGradleTemplate(objects);
            container->inspectorUIDefinitionPlist();
            container->_runPersist();
        }
        // The instance is detached from the graph first, then the document from the graph, before
        // either is destroyed.
        container->setAppPatch(nullptr);
        graph->setDocument(nullptr);
    }
    // Runs the work queued while the scripts ran, so writes it makes count toward the outside
    // check below.
    QCoreApplication::processEvents();
    // Any entry added or removed anywhere under the outside folder changes the sorted listing and
    // is reported.
    if (outsideEntries() != outsideBefore)
        PlinthFuzzFinding("a plug-in script wrote outside its folders:", g_outside);
    // Returning -1 keeps the input out of the corpus. For example, a run of 50 ms or more still
    // ran fully but is not kept.
    return std::chrono::steady_clock::now() - started >= kTimeLimit ? -1 : 0;
}
