/*
 * Tests the AppExporter object that plug-in scripts receive, made through
 * QBTAppExporterPluginObjects. Covered are its function list, where written sources land for each
 * target, limits on file names and lengths, image-loading code per platform, custom-asset reads
 * confined to the project package, and reportError. runWithExporter makes the object for one
 * project object, binds it as the script global x, evaluates the script and returns its value as
 * JSON text, then releases the object. RecordingExporter subclasses a real exporter so that source
 * and asset writes are captured in lists instead of files. TestPackageDocument supplies tags and
 * the package path that file access is checked against.
 */
#include "AndroidExportTestSupport.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTMenuFragment.h"
#include "QBTPluginScriptServices.h"
#include "QBTScriptFileAccess.h"
#include "VivuDocumentServices.h"
#include "ZWBatchPrompter.h"
#include "ZWJSBridge_AppExporter.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A scripted element as its export scripts see it.
class TestScriptedClip : public ZWObject, public QBTScriptedClipExportServices {
    ZW_OBJECT(TestScriptedClip, ZWObject)
public:
    // Returning a plug-in object lets the exporter object accept custom assets for this clip. A
    // bare ZWObject, used later in this file, has no plug-in object and is refused.
    std::shared_ptr<ZWObject> clipPlugin() const override { return plugin; }
    QVariantList propertyDescriptionsForLinkedClips() const override { return {}; }
    std::shared_ptr<ZWObject> plugin = std::make_shared<ZWObject>();
};
ZW_DEFINE_CLASS(TestScriptedClip, ZWObject)

// The document the graph's scripts read files for: the package folder.
class TestPackageDocument : public VivuDocumentServices, public QBTScriptFileSources {
public:
    // Tags are handed out counting up from 8192, because the counter is pre-incremented from 8191.
    qint64 retainAvailableTag() override { return ++m_lastTag; }
    void releaseTag(qint64) override {}
    // Always returns the lower bound, so any random draw during a test is repeatable.
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }
    // Scripts may read only files under this path; the asset test below relies on it.
    QString scriptProjectPackagePath() const override { return packagePath; }
    QString packagePath;

private:
    qint64 m_lastTag = 8191;
};

// What the exporter was asked to write.
template <class Exporter> class RecordingExporter : public Exporter {
public:
    // Records the file name as it arrives here. For Android exports the package folder has already
    // been prepended before this call.
    void writeSourceCode(const QString& text, const QString& fileName, const ZWObject*) override
    {
        sources.append({fileName, text});
    }
    void writeCustomAssetAtPath(const QString& path, const ZWObject*) override
    {
        QFile file(path);
        // Reads the file at the moment of the call and records "<unreadable>" if it cannot be
        // opened, so a failed read still shows up in the list.
        customAssets.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    QList<std::pair<QString, QString>> sources;
    QList<QByteArray> customAssets;
};

// Runs `script` with the exporter object as the global "x"; answers the script's value as JSON text.
QString runWithExporter(QBTAppPatch& graph, QBTAppExporter& exporter, ZWObject* projectObject, const QString& script)
{
    QBTAppExporterPluginObjects objects(exporter, &graph);
    ZWJSInterpreter* interpreter = graph.jsInterpreter();
    // The exporter object is tied to projectObject, which it uses for ids, error titles and
    // plug-in lookup.
    const auto x = objects.makeExporterObject(projectObject, *interpreter->context());
    interpreter->setGlobalVariable(ZWVariant(x), QStringLiteral("x"));
    // The inner function runs the script body. The outer one turns undefined into the string
    // 'undefined' and any other value into JSON, so a string result comes back quoted, for example
    // "\"threw\"".
    const ZWJSValuePtr value = graph.executeScript(
        QStringLiteral("(function(v){ return v === undefined ? 'undefined' : JSON.stringify(v); })((function(){ ") +
        script + QStringLiteral(" })())"));
    // Released only after the script has finished, so x stays valid for every call the script
    // makes.
    objects.releaseExporterObject(x);
    // An empty result from executeScript, such as when the script throws uncaught, reads as
    // "<error>".
    return value ? value->stringValue() : QStringLiteral("<error>");
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden files are included and the relative paths are sorted, so list comparisons catch stray
    // files in a stable order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// The expected list has forty entries, and the order is part of the check.
TEST(PluginExporterObject, ListsItsFortyFunctionsInOrder)
{
    const ZWJSBridge_AppExporter object;
    EXPECT_EQ(object.constructorName(), QStringLiteral("<AppExporter>"));
    EXPECT_EQ(object.objectFunctionNames(),
              (QStringList{"reportError", "getPackageName", "getProjectObjectId", "escapeStringForSourceCode",
                           "writeSourceCode", "writeImageAsset", "writeVideoAsset", "writeCustomAsset", "writeArchive",
                           "registerFontNamed", "getObjCImports", "getPropertyDeclsForLinkedElements",
                           "getObjCPropertyDeclForLinkedElement", "valueAccessForDataSlotByName",
                           "propertyAccessForDataSlotByName", "valueAccessForDataSheetByName",
                           "propertyAccessForDataSheetByName", "valueAccessForDataSlotsAsMap",
                           "setValueCodeForDataSlotByName", "valueAccessForElementById", "classNameForDataSheetByName",
                           "classNameForScreenByName", "classNameForComponentByName", "activityClassNameForScreenByName",
                           "idForScreenByName", "nameForDataSlotById", "nameForDataSheetById", "varNameForDataSlotByName",
                           "varNameForDataSheetByName", "deviceIndependentSizeForScreenByName",
                           "getIOSAppDelegateClassName", "getAndroidApplicationClassName", "writeActionFinishedCode",
                           "writeActionCanceledCode", "writeLoadImageFromDataSheetCode", "getExpressionForLinkKey",
                           "getCallbackForInteractEvent", "getCallbackForInteraction", "getLoginGateSuccessCode",
                           "getLoginGateFailureCode"}));
}

// During a real Android export: a bare Java name goes to the Java sources, others stay as given, and
// nothing leaves the project folder.
TEST(PluginExporterObject, WritesSourcesDuringAnAndroidExport)
{
    AndroidExportFixture fixture;
    auto screen = fixture.addScreen(QStringLiteral("Home"));
    QString answers;
    // The script runs from the screen's export hook, so the exporter carries the state of a real
    // export, such as the package name.
    screen->onExport = [&](QBTAppExporter_AndroidZavira& exporter) {
        answers = runWithExporter(*fixture.graph, exporter, screen.get(),
                                  QStringLiteral("x.writeSourceCode('X.java', 'class X {}');"
                                                 "x.writeSourceCode('extra/Y.java', 'class Y {}');"
                                                 "return [x.getPackageName(), x.getObjCImports(), x.getObjCPropertyDeclForLinkedElement('1', 'p'),"
                                                 " x.valueAccessForElementById('8200'), x.idForScreenByName('Home'), x.idForScreenByName('None'),"
                                                 " x.activityClassNameForScreenByName('Home'), x.getIOSAppDelegateClassName(),"
                                                 " x.getLoginGateSuccessCode(), x.getExpressionForLinkKey('k'), x.nameForDataSlotById(''),"
                                                 " x.nameForDataSlotById('8200')];"));
    };
    ZWLogCapture log;
    ZWError error;
    ASSERT_TRUE(fixture.run(&error)) << error.description.toStdString();
    // The bare name "X.java" lands in the Java package folder, while "extra/Y.java" lands relative
    // to app/src/main.
    EXPECT_EQ(fixture.text(fixture.javaFolder() + QStringLiteral("X.java")), QStringLiteral("class X {}"));
    const QStringList files = filesBelow(fixture.projectPath);
    EXPECT_TRUE(files.contains(QStringLiteral("app/src/main/extra/Y.java"))) << files.join(QLatin1Char('\n')).toStdString();
    // Package, "" for the imports and none for row 13 and 20, the screen's id, none for an unknown
    // screen's activity and the iOS delegate; rows 36-40 give nothing; names by id outside a
    // screen's context.
    EXPECT_EQ(answers, QStringLiteral("[\"com.example.MyApp\",\"\",null,null,\"home\",\"\",\"HomeActivity\",null,null,null,\"\",null]"));
    // Looking a name up by an unknown id logs this message as well as returning null.
    EXPECT_TRUE(log.contains(QStringLiteral("can't choose data slot id '8200', no such tag")));
}

TEST(PluginExporterObject, AnswersPerExporterAndCutsLongNames)
{
    TestPackageDocument document;
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    auto home = std::make_shared<QBTMenuFragment>(QStringLiteral("Home"));
    graph->addNode(home);
    TestScriptedClip clip;

    RecordingExporter<QBTAppExporter_iOS7> ios;
    // The export state points at a path that does not exist, which is harmless here because the
    // recording exporter writes no files.
    ios._initExportStateWithAppPatch(*graph, QStringLiteral("/nonexistent"), {}, false);
    const QString longName = QString(6000, QLatin1Char('n'));
    EXPECT_EQ(runWithExporter(*graph, ios, &clip,
                              QStringLiteral("x.writeSourceCode('X.java', 'a'); x.writeSourceCode('%1', 'b');"
                                             "return [x.setValueCodeForDataSlotByName('s', '1'), x.getPackageName(),"
                                             " x.activityClassNameForScreenByName('Home'), x.deviceIndependentSizeForScreenByName('Home'),"
                                             " x.getAndroidApplicationClassName()];")
                                  .arg(longName)),
              QStringLiteral("[null,null,null,{\"height\":667,\"width\":375},null]"));
    ASSERT_EQ(ios.sources.size(), 2);
    EXPECT_EQ(ios.sources[0].first, QStringLiteral("X.java")) << "unchanged during an iOS export";
    // The 6000-character name is cut to 5000 characters before it is passed on.
    EXPECT_EQ(ios.sources[1].first, QString(5000, QLatin1Char('n')));

    // The exporter's own confinement to the sources folder holds for scripts.
    QTemporaryDir folder;
    // A plain exporter, not a recording one, so its own check on the sources folder takes effect:
    // '../x' is refused and logged, and only in.m is written.
    QBTAppExporter_iOS7 confined;
    confined.setSourcesPath(folder.filePath(QStringLiteral("Sources")));
    ZWLogCapture log;
    runWithExporter(*graph, confined, &clip, QStringLiteral("x.writeSourceCode('../x', 'outside'); x.writeSourceCode('in.m', 'inside');"));
    EXPECT_EQ(filesBelow(folder.path()), QStringList{QStringLiteral("Sources/in.m")});
    EXPECT_TRUE(log.contains(QStringLiteral("invalid filename or no file for object")));

    RecordingExporter<QBTAppExporter_AndroidZavira> android;
    // The package id "com.example.app" becomes the folder path java/com/example/app/ that precedes
    // a bare Java name.
    android.setPackageId(QStringLiteral("com.example.app"));
    runWithExporter(*graph, android, &clip, QStringLiteral("x.writeSourceCode('Z.java', 'c');"));
    ASSERT_EQ(android.sources.size(), 1);
    EXPECT_EQ(android.sources[0].first, QStringLiteral("java/com/example/app/Z.java"));
}

TEST(PluginExporterObject, WritesTheImageLoadingCodeOfEachTarget)
{
    TestPackageDocument document;
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    // The template contains placeholders for both targets. iOS fills {{IMAGE}} with image and
    // leaves {{DRAWABLE}}; Android fills {{DRAWABLE}} with d and leaves {{IMAGE}}. The column
    // "Photo" is written as "photo".
    const QString call = QStringLiteral("return x.writeLoadImageFromDataSheetCode('sheet', 'row', 'Photo', 'use({{IMAGE}});\\nuse2({{DRAWABLE}});\\n');");
    QBTAppExporter_iOS7 ios;
    // The body is indented by 4 spaces inside the completion block. The task is added to
    // pendingDataTasks and removed again when loading finishes.
    EXPECT_EQ(runWithExporter(*graph, ios, nullptr, call),
              QStringLiteral("\"id task = [sheet loadImageForColumnNamed:@\\\"photo\\\" atRow:row completionHandler:^(UIImage *image) {\\n"
                             "    use(image);\\n    use2({{DRAWABLE}});\\n"
                             "    if (task) [self.pendingDataTasks removeObject:task];\\n}];\\n"
                             "if (task) [self.pendingDataTasks addObject:task];\\n\""));
    QBTAppExporter_AndroidZavira android;
    // The body is indented by 8 spaces inside the listener. The listener is kept in
    // mPendingLoadImageListeners until it fires.
    EXPECT_EQ(runWithExporter(*graph, android, nullptr, call),
              QStringLiteral("\"AppData.OnLoadingDrawableFinishedListener listener = new AppData.OnLoadingDrawableFinishedListener() {\\n"
                             "    @Override\\n"
                             "    public void onLoadingDrawableFinished(Drawable d, boolean isAsync) {\\n"
                             "        use({{IMAGE}});\\n        use2(d);\\n"
                             "        mPendingLoadImageListeners.remove(this);\\n    }\\n};\\n"
                             "mPendingLoadImageListeners.add(listener);\\n"
                             "sheet.loadImage(\\\"photo\\\", row, listener);\\n\""));
    // A call with only one argument throws inside the script, where a catch can handle it.
    EXPECT_EQ(runWithExporter(*graph, android, nullptr,
                              QStringLiteral("try { x.writeLoadImageFromDataSheetCode('s'); return 'ran'; } catch (e) { return 'threw'; }")),
              QStringLiteral("\"threw\""));
}

TEST(PluginExporterObject, HandsOverOnlyFilesScriptsMayRead)
{
    QTemporaryDir folder;
    TestPackageDocument document;
    // The package folder sits inside the temporary folder, so private.txt is a sibling outside the
    // package.
    document.packagePath = folder.filePath(QStringLiteral("Project.pkg"));
    QDir().mkpath(document.packagePath);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(document.packagePath + QStringLiteral("/inside.bin"), "inside");
    write(folder.filePath(QStringLiteral("private.txt")), "private");
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    TestScriptedClip clip;
    RecordingExporter<QBTAppExporter_AndroidZavira> android;
    ZWLogCapture log;
    runWithExporter(*graph, android, &clip,
                    QStringLiteral("x.writeCustomAsset('%1'); x.writeCustomAsset('%2');")
                        .arg(document.packagePath + QStringLiteral("/inside.bin"), folder.filePath(QStringLiteral("private.txt"))));
    // Only the file inside the package was read. The outside path was refused before the exporter
    // was asked to write it.
    EXPECT_EQ(android.customAssets, QList<QByteArray>{QByteArray("inside")});
    EXPECT_TRUE(log.contains(QStringLiteral("writeCustomAssetAtPath(): no such path: ") + folder.filePath(QStringLiteral("private.txt"))));

    // Without a plug-in object (an effect's or a service's export) assets are not written.
    ZWObject notAnElement;
    runWithExporter(*graph, android, &notAnElement,
                    QStringLiteral("x.writeCustomAsset('%1');").arg(document.packagePath + QStringLiteral("/inside.bin")));
    // The count stays at 1 because a plain ZWObject yields no plug-in object and the write is
    // refused.
    EXPECT_EQ(android.customAssets.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("unable to retrieve plugin object.")));
}

TEST(PluginExporterObject, ReportErrorAlertsAndJoinsTheWarnings)
{
    TestPackageDocument document;
    auto graph = QBTAppPatch::makeNewProjectGraph(&document);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // While the scope lives, alerts go to the batch prompter, which records them instead of
    // showing them.
    ZWPrompter::Scope scope(prompter);
    QBTAppExporter_AndroidZavira android;
    auto home = std::make_shared<QBTMenuFragment>(QStringLiteral("Gauge"));
    // The second reportError has no message. Only one alert was recorded across both calls.
    runWithExporter(*graph, android, home.get(), QStringLiteral("x.reportError('bad value'); x.reportError();"));
    ASSERT_EQ(prompter->records().size(), 1);
    // The alert title names the project object ("Gauge"), and the message becomes the informative
    // text.
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("An error occurred during export for object \"Gauge\""));
    EXPECT_EQ(prompter->records()[0].alert.informativeText, QStringLiteral("bad value"));
    EXPECT_EQ(prompter->records()[0].alert.effectiveButtons(), QStringList{QStringLiteral("Ok")});
    // The message is also kept among the exporter's write warnings, which are joined here for the
    // check.
    EXPECT_TRUE(android.warningsDuringWrite().join(QLatin1Char('\n')).contains(QStringLiteral("bad value")));
}
