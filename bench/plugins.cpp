// Start-up of the plug-in registry over 200 plug-in bundles (spread over the six kinds, the built-in
// folder and two roots), against its floor: reading every "Info.plist" and "Main.js" once and parsing
// each main script once, in the same run (target: at most 1.5x).
//
//   bench_plugins

#include "PlinthBenchReporter.h"
#include "QBTPluginController.h"
#include "ZWJSTopLevelObjectParser.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Both benchmarks check against this count: the registry must report exactly this many package
// identifiers, and the floor must parse exactly this many scripts.
constexpr int kBundles = 200;

// The temporary root owns the whole folder tree. The folders are what the registry is built from,
// and the bundles list every bundle path in creation order for the floor's pass.
struct Fixture {
    std::unique_ptr<QTemporaryDir> root = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("bench-plugins"));
    QBTPluginFolders folders;
    QStringList bundles;
};

// A main script of the size the default plug-ins have: a dozen definitions, functions with loops.
QByteArray mainScript(int index)
{
    // Each script is one describing function whose returned name carries the index, then twelve
    // hook functions, so every script has thirteen top-level definitions.
    QByteArray script = "this.describePlugin = function(id, lang) { return 'Plug-in " + QByteArray::number(index) + "'; };\n";
    for (int i = 0; i < 12; ++i)
        script += "this.hook" + QByteArray::number(i) + " = function(canvas, value) {\n"
                  "  var ctx = canvas.getContext('2d');\n"
                  "  for (var k = 0; k < 10; k++) { ctx.moveTo(k, value); ctx.lineTo(value, k * 2); }\n"
                  "  return 'code for ' + value + \"\\n\";\n};\n";
    return script;
}

const Fixture& fixture()
{
    // Built once, on the first call, and kept for the whole run, so every benchmark and repetition
    // reads the same files on disk.
    static const Fixture* made = [] {
        auto* f = new Fixture;
        f->folders.builtInPluginsPath = f->root->filePath(QStringLiteral("PlugIns"));
        f->folders.roots = {f->root->filePath(QStringLiteral("user/Gorvane Zavira")), f->root->filePath(QStringLiteral("machine/Gorvane Zavira"))};
        const QList<QBTPluginKindInfo>& kinds = QBTPluginKinds();
        for (int i = 0; i < kBundles; ++i) {
            const QBTPluginKindInfo& kind = kinds[i % kinds.size()];
            // Every tenth bundle (i = 0, 10, 20, …) goes to the built-in folder, 20 of the 200.
            // The rest go by parity under the kind's folder: for example, i = 7 goes to the second
            // root, and i = 12 to the first.
            const QString folder = i % 10 == 0 ? f->folders.builtInPluginsPath
                                               : f->folders.roots[i % 2] + QLatin1Char('/') + kind.folderName;
            const QString bundle = folder + QStringLiteral("/Plugin%1.plugin").arg(i);
            // Creating the deepest folder creates Contents as well, so the property list below is
            // written into an existing folder.
            QDir().mkpath(bundle + QStringLiteral("/Contents/Executables"));
            ZWPropertyList::writePropertyListToFile(
                QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.bench.plugin%1").arg(i)},
                            {QStringLiteral("CFBundleName"), QStringLiteral("Plugin %1").arg(i)},
                            {QStringLiteral("TavrinPluginTypeId"), kind.hostClassIds.first()}},
                bundle + QStringLiteral("/Contents/Info.plist"), ZWPropertyListFormat::XML);
            QFile script(bundle + QStringLiteral("/Contents/Executables/Main.js"));
            if (script.open(QIODevice::WriteOnly))
                script.write(mainScript(i));
            f->bundles << bundle;
        }
        return f;
    }();
    return *made;
}

void RegistryStartUp(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // A new controller each iteration, so each iteration times a full start-up scan over the
        // folders.
        const QBTPluginController controller(f.folders);
        if (controller.installedPluginPackageIdentifiers().size() != kBundles)
            state.SkipWithError("not every plug-in loaded");
    }
}

// The floor: each information list and main script read once, each script parsed once.
void ReadAndParseOnce(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        int parsed = 0;
        for (const QString& bundle : f.bundles) {
            const QVariant info = ZWPropertyList::propertyListFromFile(bundle + QStringLiteral("/Contents/Info.plist"));
            QFile file(bundle + QStringLiteral("/Contents/Executables/Main.js"));
            // A missing or unreadable list or script skips that bundle unparsed, which leaves the
            // count below kBundles.
            if (!info.isValid() || !file.open(QIODevice::ReadOnly))
                continue;
            // has_value() adds 1 for each successful parse and 0 for each failure.
            parsed += ZWJSTopLevelObjectParser::parseObjectBodiesFromString(QString::fromUtf8(file.readAll()), nullptr).has_value();
        }
        if (parsed != kBundles)
            state.SkipWithError("not every script parsed");
    }
}

BENCHMARK(RegistryStartUp)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndParseOnce)->Unit(benchmark::kMillisecond);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double floor = reporter.realTime("ReadAndParseOnce");
    const double startUp = reporter.realTime("RegistryStartUp");
    // A time that is not positive prints nothing, so the ratio never divides by zero.
    if (floor <= 0 || startUp <= 0)
        return;
    // Times are scaled by 1000 for milliseconds. For example, 0.030 s against 0.025 s gives 1.20x,
    // "ok", and 0.040 s gives 1.60x, "TOO SLOW".
    std::printf("\nRegistry start-up over %d bundles: %.1f ms, %.2fx reading and parsing each once (%.1f ms; target: at most 1.5x)  %s\n",
                kBundles, startUp * 1000, startUp / floor, floor * 1000, startUp / floor <= 1.5 ? "ok" : "TOO SLOW");
}

} // namespace

int main(int argc, char** argv)
{
    // The application object exists for the whole of PlinthBenchMain, so every benchmark runs
    // while it is alive.
    QCoreApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, printSummary);
}
