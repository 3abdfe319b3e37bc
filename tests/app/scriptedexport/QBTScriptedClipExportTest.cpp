// Scripted elements through the real iOS and Android exporters: the plug-in writes its view class once
// per run and its code per element, its Gradle and manifest entries reach the project once, and the
// shipped "Dial Gauge" exports code that clang, javac and aapt accept.

#include "BrevaneInitialize.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTExportWriter.h"
#include "QBTScriptedClipExport.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTExportRegistration.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSampleProject.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedPlugin.h"
#include "QBTSingleClipContainer.h"
#include "ZWBatchPrompter.h"
#include "ZWJSValue.h"
#include "ZWPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Root of the shipped plug-in sources, ending in a slash. plugin() appends the bundle name here,
// then cuts that same prefix off each copied path by its length.
const QString kShipped = QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/");

// The files of one export, by path relative to the export folder.
struct Exported {
    // Absolute folder the exporter wrote into. Keys of `files` are paths relative to it, so tests
    // join this folder with a key to get a real directory for include paths.
    QString folder;
    QMap<QString, QByteArray> files;
    // Warnings the exporter gathered during the write, taken after the run. A throwing plug-in
    // hook shows up here rather than failing the export.
    QStringList warnings;
    // Result of writeAppPatch. exportFor already reports a failure through EXPECT_TRUE, but still
    // collects files and warnings, so later checks show what was written.
    bool written = false;

    // The text of the one file whose path ends with `suffix`; empty when none or several do.
    QString endingWith(const QString& suffix) const
    {
        // Keeps the last match and counts all matches. For example, two files ending in
        // "MainViewController.m" give an empty result, so a test asserting non-empty text also
        // asserts there is exactly one such file.
        QString found;
        int count = 0;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.key().endsWith(suffix)) {
                found = QString::fromUtf8(it.value());
                ++count;
            }
        }
        return count == 1 ? found : QString();
    }
    // Every matching path in key order. The map is sorted, so a test's headers.first() is the
    // alphabetically first match, and size() checks uniqueness.
    QStringList pathsEndingWith(const QString& suffix) const
    {
        QStringList paths;
        for (const QString& path : files.keys()) {
            if (path.endsWith(suffix))
                paths.append(path);
        }
        return paths;
    }
};

class ScriptedClipExport : public ::testing::Test {
protected:
    // Runs before each test: library setup, then writer registration, then a fresh document. This
    // order lets the exporter find a writer for scripted elements. Each test gets a one-screen
    // project named "Gauges".
    void SetUp() override
    {
        BrevaneInitialize(0, 0, nullptr);
        QBTExportRegisterWriters();
        // Every plug-in copy and export folder lives under the scratch directory, so a failed temp
        // dir stops the test here instead of writing elsewhere.
        ASSERT_TRUE(m_scratch.isValid());
        document = QBTMakeEmptySampleDocument(QStringLiteral("Gauges"), QStringLiteral("com.example.gauges"));
        graph = document->appPatch();
        screen = QBTAddSampleScreen(*graph, QStringLiteral("Main"), 0);
        // Wires the root node's prime input to the "Main" screen's prime output, attaching the
        // screen to the project root before any export.
        graph->rootNode()->primeInput()->connectToOutput(screen->primeOutput());
    }

    // A copy of the shipped "Dial Gauge" bundle whose main script is `script` (the shipped one when empty).
    QBTScriptedPluginPtr plugin(const QByteArray& script = {})
    {
        // Each call uses its own numbered folder (plugin1, plugin2, …). Two plug-ins in one test
        // never share a copy, while the bundle keeps its "Dial Gauge.plugin" name.
        const QString folder = m_scratch.filePath(QStringLiteral("plugin%1/Dial Gauge.plugin").arg(++m_plugins));
        QDirIterator files(kShipped + QStringLiteral("Dial Gauge.plugin"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            // Swaps the shipped prefix for the copy's folder. For example, ".../src/Dial
            // Gauge.plugin/Contents/Executables/Main.js" becomes folder +
            // "/Contents/Executables/Main.js".
            const QString target = folder + source.mid(int((kShipped + QStringLiteral("Dial Gauge.plugin")).size()));
            // QFile::copy does not create parent directories, so each subfolder is made first; a
            // failed copy is reported but the loop goes on.
            QDir().mkpath(QFileInfo(target).path());
            EXPECT_TRUE(QFile::copy(source, target));
        }
        // An empty script keeps the shipped Main.js. Otherwise Truncate makes the given text the
        // whole script, with nothing of the shipped one left after it.
        if (!script.isEmpty()) {
            QFile main(folder + QStringLiteral("/Contents/Executables/Main.js"));
            EXPECT_TRUE(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
            main.write(script);
        }
        // The plug-in is loaded from the copy, so edits to its script never touch the shipped
        // bundle.
        return QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(folder));
    }

    // An element of the plug-in on the screen, `top` points from its top, with scene tag `tag`.
    QBTScriptedClipPtr place(const QBTScriptedPluginPtr& plugin, const QString& name, qint64 tag, double top)
    {
        // A single-element container of the scripted clip class bound to this plug-in. The element
        // is the container's clip; if the cast fails, the test gets a failure and null.
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &QBTScriptedClip::staticClassInfo(), plugin);
        screen->addClipContainer(container);
        auto element = std::dynamic_pointer_cast<QBTScriptedClip>(container->clip());
        EXPECT_TRUE(element);
        if (!element)
            return nullptr;
        element->setTag(tag);
        element->setAppPatch(graph);
        // Every placed element is 60 by 60 points, which sets how far apart the `top` offsets must
        // be to keep elements from overlapping.
        element->setContentSizeInPoints(QSizeF(60, 60));
        // Two screen-relative rules: left 10 points, top `top` points. For example, tops 20 and
        // 120 put two dials at 20–80 and 120–180, one above the other.
        for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, 10.0}, std::pair{QBTLayoutEdgeTop, top}}) {
            auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
            rule->setConstrainer(QBTLayoutConstrainerScreen);
            rule->setPointOffsetFromConstrainer(offset);
            element->addLayoutRule(rule);
        }
        // Called last, once tag, graph and rules are set, so the screen applies the finished
        // element to the graph before any export reads it.
        screen->applyClipsToPatch();
        return element;
    }

    // Builds the default exporter for `target` from the document's export settings and writes the
    // graph into a new folder named `name` under scratch. Returns every written file plus the
    // warnings, even when the write fails.
    Exported exportFor(QBTDocumentWindowController::ExportTarget target, const QString& name)
    {
        Exported result;
        result.folder = m_scratch.filePath(name);
        EXPECT_TRUE(QDir().mkpath(result.folder));
        const std::unique_ptr<QBTAppExporter> exporter =
            QBTDocumentWindowController::makeDefaultExporter(target, document->exportSettings());
        ZWError error;
        result.written = exporter->writeAppPatch(*graph, result.folder, {}, false, document->filePath(), &error);
        EXPECT_TRUE(result.written) << error.description.toStdString();
        result.warnings = exporter->warningsDuringWrite();
        result.files = PlinthFilesBelow(result.folder);
        return result;
    }

    // Runs `script` in the graph's script context, wrapped so the result comes back as JSON text.
    // For example, 2 gives "2", a string gives it quoted, undefined gives "undefined", and no
    // value at all gives "<error>".
    QString eval(const QString& script)
    {
        const ZWJSValuePtr value = graph->executeScript(
            QStringLiteral("(function(v){ return v === undefined ? 'undefined' : JSON.stringify(v); })(") + script +
            QStringLiteral(")"));
        return value ? value->stringValue() : QStringLiteral("<error>");
    }

    // Owns every plug-in copy and export folder; all of them are removed when the fixture is
    // destroyed.
    QTemporaryDir m_scratch;
    int m_plugins = 0;
    std::shared_ptr<QBTDocument> document;
    // Owned by `document`; valid only while the document lives.
    QBTAppPatch* graph = nullptr;
    std::shared_ptr<QBTMenuFragment> screen;
};

// Description hooks shared by the scripts below. The display name with its doubled and trailing
// spaces is what the tests expect to become the class name "MyCoolPlugin".
const QByteArray kDescribe = "this.describePlugin = function(id) {\n"
                             "  if (id === 'displayName') return 'my  cool plugin ';\n"
                             "  if (id === 'defaultNameForNewInstance') return 'cool';\n"
                             "};\n";

// Counts its calls in `app`, writes its class through the exporter and names the element it is asked
// for; its controller-method code throws.
const QByteArray kIOSScript = kDescribe +
    "app.classes = app.classes || []; app.inits = app.inits || [];\n"
    "this.exportAsIOSClass = function(className, exporter) {\n"
    "  app.classes.push(className + ':' + exporter.getProjectObjectId());\n"
    "  exporter.writeSourceCode(className + '.h', '#import <UIKit/UIKit.h>\\n@interface ' + className +\n"
    "    ' : UIView\\n@property (nonatomic) double level;\\n@end\\n');\n"
    "  exporter.writeSourceCode(className + '.m', '#import \"' + className + '.h\"\\n@implementation ' + className +\n"
    "    '\\n@end\\n');\n"
    "};\n"
    "this.writeIOSInitCode = function(exporter, v) {\n"
    "  app.inits.push(v + ':' + exporter.getProjectObjectId());\n"
    "  return v + '.level = 1;\\n' + v + '.hidden = NO;';\n"
    "};\n"
    "this.writeIOSCodeForViewControllerMethod = function(method, exporter, v) {\n"
    "  if (method === 'viewDidAppear') throw new Error('no appearance code for ' + v);\n"
    "  return null;\n"
    "};\n";

// Two elements of one plug-in share one class, written once; each gets its own indented init block, the
// exporter object exports the element itself, and a throwing hook's error is a warning of the run.
TEST_F(ScriptedClipExport, IOSWritesTheClassOnceAndTheInitCodeOfEveryElement)
{
    // One plug-in, two elements at tags 11 and 12, placed 100 points apart.
    const auto made = plugin(kIOSScript);
    auto first = place(made, QStringLiteral("left dial"), 11, 20);
    auto second = place(made, QStringLiteral("right dial"), 12, 120);
    ASSERT_TRUE(first && second);

    // Alerts raised during the export go to this batch prompter while `quiet` is in scope, so the
    // test can read them from records() instead of blocking on a dialog.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope quiet(prompter);
    const Exported app = exportFor(QBTDocumentWindowController::ExportTarget::IOS, QStringLiteral("ios"));

    // JSON text of the script's `app.classes`, so an element's entry ends with a closing quote and
    // bracket, as the check below expects.
    const QString classes = eval(QStringLiteral("app.classes"));
    // Written once, for the first element, which is the project object its exporter object exports.
    EXPECT_TRUE(classes.endsWith(QStringLiteral("MyCoolPlugin:leftDial\"]"))) << classes.toStdString();
    // Two elements but one class written: exportAsIOSClass runs once per plug-in per run, while
    // the init hook runs once per element.
    EXPECT_EQ(eval(QStringLiteral("app.classes.length")), QStringLiteral("1"));
    EXPECT_EQ(eval(QStringLiteral("app.inits.length")), QStringLiteral("2"));
    // The class header must appear at exactly one path. Its folder later goes on clang's include
    // path.
    const QStringList headers = app.pathsEndingWith(QStringLiteral("MyCoolPlugin.h"));
    ASSERT_EQ(headers.size(), 1) << app.files.keys().join(QLatin1Char(' ')).toStdString();

    const QString controller = app.endingWith(QStringLiteral("MainViewController.m"));
    ASSERT_FALSE(controller.isEmpty());
    // Each element's init block, indented as one block, after its view is made.
    static const QRegularExpression block(QStringLiteral("\\n( {4,})(\\w+)\\.level = 1;\\n\\1\\2\\.hidden = NO;\\n"));
    // Variable names collected into a set, so two blocks for the same element count once. Two
    // distinct names prove each element got its own block.
    QSet<QString> initialised;
    for (auto match = block.globalMatch(controller); match.hasNext();)
        initialised.insert(match.next().captured(2));
    EXPECT_EQ(initialised.size(), 2) << controller.toStdString();
    // The viewDidAppear hook throws; the export must still succeed and carry the thrown message as
    // a warning.
    bool warned = false;
    for (const QString& warning : app.warnings)
        warned = warned || warning.contains(QStringLiteral("no appearance code for"));
    EXPECT_TRUE(warned) << app.warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(prompter->records().isEmpty());
    // The same message also reaches the user as an alert, and the last one recorded must carry it.
    EXPECT_TRUE(prompter->records().last().alert.informativeText.contains(QStringLiteral("no appearance code for")));

    // Compiles the generated controller with the class header's folder on the include path and the
    // data-binding header stub force-included before the source.
    EXPECT_TRUE(PlinthObjectiveCCompiles(
        controller, {QStringLiteral("-I"), QFileInfo(app.folder + QLatin1Char('/') + headers.first()).path(),
                     QStringLiteral("-include"), PlinthStubPath(QStringLiteral("data-binding/PlinthDataBindingUIKit.h"))}));
}

// Adds a manifest permission and a Gradle dependency. With no exportAsAndroidClass, these entries
// alone must not reach the project.
const QByteArray kAndroidEntries = kDescribe +
    "this.getAndroidManifestPermissions = function() { return ['com.example.permission.DIALS']; };\n"
    "this.getAndroidGradleModuleDependencies = function() { return ['com.example:dials:1.2']; };\n";

// Without exportAsAndroidClass the element is a plain View and adds no entries; with it, the entries of
// two elements reach the manifest and build.gradle once.
TEST_F(ScriptedClipExport, AndroidPlainViewOrGeneratedClassWithProjectEntries)
{
    const auto plain = plugin(kAndroidEntries);
    place(plain, QStringLiteral("plain dial"), 21, 20);
    const Exported first = exportFor(QBTDocumentWindowController::ExportTarget::Android, QStringLiteral("plain"));
    QString layouts;
    // Joins every XML file, layouts and manifest alike, so "<View" is found wherever the plain
    // element is written.
    for (const QString& path : first.pathsEndingWith(QStringLiteral(".xml")))
        layouts += QString::fromUtf8(first.files.value(path));
    EXPECT_TRUE(layouts.contains(QStringLiteral("<View"))) << layouts.toStdString();
    const QString manifest = first.endingWith(QStringLiteral("AndroidManifest.xml"));
    ASSERT_FALSE(manifest.isEmpty());
    // The plain element adds no permission, even though its plug-in answers
    // getAndroidManifestPermissions.
    EXPECT_FALSE(manifest.contains(QStringLiteral("DIALS")));
    for (const QString& path : first.pathsEndingWith(QStringLiteral("build.gradle")))
        EXPECT_FALSE(first.files.value(path).contains("com.example:dials")) << path.toStdString();

    // Same entries plus exportAsAndroidClass, writing a minimal View subclass into the app
    // package. The earlier plain dial stays on the screen for the second export.
    const auto generated = plugin(kAndroidEntries +
                                  "this.exportAsAndroidClass = function(className, exporter) {\n"
                                  "  exporter.writeSourceCode(className + '.java', 'package ' + exporter.getPackageName() +\n"
                                  "    ';\\nimport android.content.Context;\\nimport android.view.View;\\npublic class ' +\n"
                                  "    className + ' extends View {\\n  public ' + className +\n"
                                  "    '(Context c) { super(c); }\\n}\\n');\n"
                                  "};\n");
    place(generated, QStringLiteral("dial one"), 22, 100);
    place(generated, QStringLiteral("dial two"), 23, 180);
    const Exported second = exportFor(QBTDocumentWindowController::ExportTarget::Android, QStringLiteral("generated"));
    const QString secondManifest = second.endingWith(QStringLiteral("AndroidManifest.xml"));
    // Two elements share the plug-in, yet the permission appears once.
    EXPECT_EQ(secondManifest.count(QStringLiteral("com.example.permission.DIALS")), 1) << secondManifest.toStdString();
    // The count spans every build.gradle in the project. A single total of 1 means the dependency
    // was written once, whichever module file holds it.
    qsizetype dependencies = 0;
    for (const QString& path : second.pathsEndingWith(QStringLiteral("build.gradle")))
        dependencies += QString::fromUtf8(second.files.value(path)).count(QStringLiteral("com.example:dials:1.2"));
    EXPECT_EQ(dependencies, 1);
}

// Writes the app's Java sources with R.java from aapt over its resources and compiles them in one call.
::testing::AssertionResult compileAndroid(const Exported& app, const QString& scratch)
{
    const QString gen = scratch + QStringLiteral("/gen");
    QDir().mkpath(gen);
    // Only the manifest under src/main counts. An empty result, from none or several matches,
    // leaves aapt to fail on an empty manifest.
    QString manifest = app.endingWith(QStringLiteral("src/main/AndroidManifest.xml"));
    // aapt takes the package for R.java from the manifest. When the export leaves the attribute
    // out, the document's identifier "com.example.gauges" is inserted into the opening tag.
    if (!manifest.contains(QStringLiteral(" package=\"")))
        manifest.replace(QStringLiteral("<manifest "), QStringLiteral("<manifest package=\"com.example.gauges\" "));
    QFile manifestFile(scratch + QStringLiteral("/AndroidManifest.xml"));
    if (!manifestFile.open(QIODevice::WriteOnly))
        return ::testing::AssertionFailure() << "cannot write the manifest";
    manifestFile.write(manifest.toUtf8());
    manifestFile.close();
    const ::testing::AssertionResult packaged = PlinthAaptPackages(
        manifestFile.fileName(), {app.folder + QStringLiteral("/app/src/main/res"), PlinthStubPath(QStringLiteral("android-res"))},
        {QStringLiteral("-J"), gen});
    // An aapt failure is returned as is, with its own message, before any Java is compiled.
    if (!packaged)
        return packaged;
    // Exported sources keep their export paths as keys. Generated ones get a "gen/" prefix so they
    // cannot collide with an exported path.
    QMap<QString, QString> sources;
    for (auto it = app.files.cbegin(); it != app.files.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".java")))
            sources.insert(it.key(), QString::fromUtf8(it.value()));
    }
    QDirIterator generated(gen, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
    while (generated.hasNext()) {
        const QString path = generated.next();
        QFile file(path);
        // A generated file that cannot be opened is left out without a message; javac would then
        // report the missing R class.
        if (file.open(QIODevice::ReadOnly))
            sources.insert(QStringLiteral("gen/") + QDir(gen).relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    // All sources go to the Java compiler in one call, with class output under scratch/javac.
    return PlinthJavaCompiles(scratch + QStringLiteral("/javac"), sources);
}

// The shipped gauge: its iOS class and the screen's controller pass clang, its Android class and the
// app pass aapt and javac.
TEST_F(ScriptedClipExport, TheShippedDialGaugeExportsCodeTheToolsAccept)
{
    // The shipped script, unmodified (no script given).
    place(plugin(), QStringLiteral("speed"), 31, 40);

    const Exported ios = exportFor(QBTDocumentWindowController::ExportTarget::IOS, QStringLiteral("ios"));
    // The gauge's header must appear exactly once. Its folder is the include path for both
    // compiles below.
    const QStringList headers = ios.pathsEndingWith(QStringLiteral("DialGauge.h"));
    ASSERT_EQ(headers.size(), 1) << ios.files.keys().join(QLatin1Char(' ')).toStdString();
    const QString sources = QFileInfo(ios.folder + QLatin1Char('/') + headers.first()).path();
    const QString implementation = ios.endingWith(QStringLiteral("DialGauge.m"));
    ASSERT_FALSE(implementation.isEmpty());
    EXPECT_TRUE(PlinthObjectiveCCompiles(implementation, {QStringLiteral("-I"), sources}));
    const QString controller = ios.endingWith(QStringLiteral("MainViewController.m"));
    // The shipped init code sets the element's value to 0.5; checking it first shows the
    // controller carries the element's code before compiling it.
    ASSERT_TRUE(controller.contains(QStringLiteral(".value = 0.5;"))) << controller.toStdString();
    EXPECT_TRUE(PlinthObjectiveCCompiles(
        controller, {QStringLiteral("-I"), sources, QStringLiteral("-include"),
                     PlinthStubPath(QStringLiteral("data-binding/PlinthDataBindingUIKit.h"))}));

    const Exported android = exportFor(QBTDocumentWindowController::ExportTarget::Android, QStringLiteral("android"));
    bool gaugeClass = false, initialised = false;
    // Scans only Java files. One file drawing with canvas.drawArc marks the gauge class; one
    // calling setValue(0.5) marks its init code.
    for (auto it = android.files.cbegin(); it != android.files.cend(); ++it) {
        gaugeClass = gaugeClass || (it.key().endsWith(QLatin1String(".java")) && it.value().contains("canvas.drawArc("));
        initialised = initialised || (it.key().endsWith(QLatin1String(".java")) && it.value().contains(".setValue(0.5);"));
    }
    EXPECT_TRUE(gaugeClass) << android.files.keys().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(initialised);
    // A separate temp dir for aapt and javac output, kept apart from the export folders.
    QTemporaryDir scratch;
    EXPECT_TRUE(compileAndroid(android, scratch.path()));
}

// The hooks' answers from what the plug-in answers, asked of the writer directly: texts and lists as
// their text forms, anything else as the hook's none; absent functions answer none or false.
TEST_F(ScriptedClipExport, HooksAnswerFromThePluginsResults)
{
    // Each hook returns a different kind of value: a string where a list is expected, text, a
    // number, a joined list of its arguments, and plain text. Hooks the script leaves out are also
    // tested below.
    auto element = place(plugin(kDescribe +
                                "this.getIOSImports = function(x) { return 'NotAList'; };\n"
                                "this.writeIOSInitCode = function(x, v) { return 'a;\\nb;'; };\n"
                                "this.writeAndroidInitCode = function(x, v) { return 12; };\n"
                                "this.writeIOSCodeForPublishedInteractAction = function(id, x, v, arg) {\n"
                                "  return [id, typeof x.writeSourceCode, v, arg].join(',');\n};\n"
                                "this.writeAndroidCodeForFragmentMethod = function(m, x, v) { return m + ':' + v; };\n"),
                         QStringLiteral("dial"), 41, 20);
    ASSERT_TRUE(element);
    // The writer is asked directly with a bare iOS exporter, outside any export run.
    QBTAppExporter_iOS7 exporter;
    const auto writer = QBTExportWriterFor<QBTScriptedClipExport>(*element, &exporter);
    ASSERT_TRUE(writer);

    // "Stale" is seeded so the check shows the set is cleared rather than added to: the non-list
    // answer of getIOSImports leaves it empty.
    std::set<QString> imports{QStringLiteral("Stale")};
    writer->preflightIOSExportWithLayoutFrames({}, QStringLiteral("X"), &exporter, &imports);
    EXPECT_TRUE(imports.empty());
    // Text 'a;\nb;' comes back with each line indented four spaces and ended by a newline.
    EXPECT_EQ(writer->writeCustomIOSViewInitWithExporter(&exporter, QStringLiteral("v")), QStringLiteral("    a;\n    b;\n"));
    // A number is neither text nor a list, so the Android init hook answers none.
    EXPECT_EQ(writer->writeCustomAndroidViewInitWithExporter(&exporter, QStringLiteral("v")), std::nullopt);
    const auto action = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("spin"), element);
    // The joined answer shows the plug-in receives the action's identifier, an exporter object
    // with a writeSourceCode function, the view expression and the argument "3".
    EXPECT_EQ(writer->writeIOSActionMethodForPublishedCustomInteractEventAction(action, QStringLiteral("3"), nullptr, &exporter,
                                                                                QStringLiteral("self.dial"), QString()),
              QStringLiteral("spin,function,self.dial,3"));
    EXPECT_EQ(writer->writeAndroidFragmentMethodCodeForMethodName(QStringLiteral("onStart"), &exporter, QStringLiteral("mDial")),
              QStringLiteral("onStart:mDial"));
    // The plug-in defines no writeIOSCodeForViewControllerMethod, so the answer is a null string.
    EXPECT_TRUE(writer->writeIOSViewControllerMethodCodeForMethodName(QStringLiteral("viewDidAppear"), &exporter,
                                                                      QStringLiteral("dial")).isNull());
    // Without exportAsIOSClass, asking for the class writes nothing and answers false.
    EXPECT_FALSE(writer->exportAsIOSClassNamed(QStringLiteral("GAUMyCoolPlugin"), &exporter, nullptr));
    // Without exportAsAndroidClass, the element exports as a standard widget.
    EXPECT_TRUE(writer->isExportableAsStandardAndroidWidget());
    // The prefix "GAU" joined to the display name made into "MyCoolPlugin".
    EXPECT_EQ(writer->coalescedExportIOSClassNameWithPrefix(QStringLiteral("GAU")), QStringLiteral("GAUMyCoolPlugin"));
    // The standard widget is a plain View with no extra layout XML attributes.
    const std::optional<QVariantMap> plain = writer->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("v"), nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->value(QStringLiteral("className")), QStringLiteral("View"));
    EXPECT_EQ(plain->value(QStringLiteral("layoutXMLAttrs")), QString());
}

} // namespace
