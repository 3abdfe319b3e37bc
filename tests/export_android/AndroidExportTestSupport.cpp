/*
 * Sets up Android export tests by defining the test node classes, registering their writers, and
 * providing a fixture that builds a fresh project graph and export environment in a temporary
 * folder. A test adds screens and nodes to `graph` and may set `configure` or fill `fonts`. It
 * then calls `run`, which makes a new exporter each time and writes the app into `projectPath`.
 * Results are read back through `file`, `text`, `projectFiles`, `javaSources` or
 * `manifestForAapt`. The screen double's writer writes a fragment class and an activity class
 * derived from its name and counts its exports, while the other nodes act as their own writers.
 */
#include "AndroidExportTestSupport.h"

#include "PlinthExportWriters.h"
#include "PlinthResourceDir.h"
#include "PlinthTestZip.h"
#include "QBTAppPatchRootNode.h"
#include "QBTExportRegistration.h"
#include "QBTScreenTypes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

ZW_DEFINE_CLASS(AndroidTestScreen, QBTMenuFragment)
ZW_DEFINE_CLASS(AndroidTestWebService, QBTProjectNode)
ZW_DEFINE_CLASS(AndroidTestLibraryNode, QBTProjectNode)
ZW_DEFINE_CLASS(AndroidTestServiceNode, QBTProjectNode)
ZW_DEFINE_CLASS(AndroidTestEdgePanel, QBTProjectNode)
ZW_DEFINE_CLASS(AndroidTestResumePauseService, QBTProjectNode)

void RegisterAndroidExportTestWriters()
{
    QBTExportRegisterWriters();
    // The screen double is a fragment and needs a separate export writer class, while each
    // project-node double below is registered as its own writer.
    QBTExportWriterRegistry::shared().registerWriter<AndroidTestScreenExport>();
    PlinthRegisterSelfWriter<AndroidTestWebService>();
    PlinthRegisterSelfWriter<AndroidTestLibraryNode>();
    PlinthRegisterSelfWriter<AndroidTestServiceNode>();
    PlinthRegisterSelfWriter<AndroidTestEdgePanel>();
    PlinthRegisterSelfWriter<AndroidTestResumePauseService>();
}

QByteArray PlinthAndroidTestReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so the bytes alone cannot tell a missing
    // file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PlinthAndroidTestWriteFile(const QString& path, const QByteArray& bytes)
{
    // The parent folders are made first so nested paths can be written. If the file still cannot
    // be opened, nothing is written and nothing is reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

bool AndroidTestScreenExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                        ZWError* error)
{
    // The count goes up before the checks, so refused and failing exports are counted too.
    ++m_screen.exportCount;
    // Any exporter other than the Android one fails with the same error that `fails` produces.
    auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter);
    if (m_screen.fails || !android)
        return ZWError::set(error, kQBTAppExportErrorDomain, 1, QStringLiteral("the screen refuses"));
    QString activity = className;
    // Every "Fragment" in the name becomes "Activity", so "HomeFragment" gives "HomeActivity". A
    // name without "Fragment" gives both classes the same name and the same file path.
    activity.replace(QStringLiteral("Fragment"), QStringLiteral("Activity"));
    const QString package = android->packageId();
    android->writeSourceCode(
        QStringLiteral("package %1;\n\npublic class %2 extends android.app.Fragment {\n}\n").arg(package, className),
        android->javaSourcesExportPath() + QLatin1Char('/') + className + QStringLiteral(".java"), &m_screen);
    android->writeSourceCode(
        QStringLiteral("package %1;\n\npublic class %2 extends android.app.Activity {\n}\n").arg(package, activity),
        android->javaSourcesExportPath() + QLatin1Char('/') + activity + QStringLiteral(".java"), &m_screen);
    // Records the activity class against this screen with the exporter.
    android->setActivityClassNameForFragment(&m_screen, activity);
    // The hook runs last, after both classes are written and the activity is recorded, so it can
    // rely on them.
    if (m_screen.onExport)
        m_screen.onExport(*android);
    return true;
}

void AndroidTestServiceNode::writeAndroidClassesWithExporter(QBTAppExporter& exporter)
{
    // The reference cast throws std::bad_cast when the exporter is not the Android one.
    auto& android = dynamic_cast<QBTAppExporter_AndroidZavira&>(exporter);
    android.writeSourceCode(QStringLiteral("package %1;\n\npublic class Tracker {\n    public void start() {\n    }\n}\n")
                                .arg(android.packageId()),
                            android.javaSourcesExportPath() + QStringLiteral("/Tracker.java"), this);
    // The class written above comes with a manifest permission, so a test can check both parts of
    // a participant's output.
    android.addAndroidManifestPermission(QStringLiteral("android.permission.WAKE_LOCK"));
}

bool AndroidTestEdgePanel::exportAsAndroidEdgePanelNamed(const QString& className, QBTAppExporter& exporter)
{
    exportedAs = className;
    // The name is recorded in every case, but the result is true only when this panel is the
    // topmost exporting object of its class.
    return exporter.topmostExportingProjectObjectOfClass(staticClassInfo()).get() == this;
}

std::optional<QByteArray> AndroidTestCollectionReader::dataForFontNamed(const QString& collectionPath,
                                                                       const QString& fontName)
{
    QFile file(collectionPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Joins the collection's bytes, " member " and the UTF-8 name, so a file holding "abc" and the
    // name "Bold" give "abc member Bold". An unopenable collection gives nullopt.
    return file.readAll() + QByteArrayLiteral(" member ") + fontName.toUtf8();
}

AndroidExportFixture::AndroidExportFixture()
{
    // Registration runs again for each fixture, so each test needs no separate setup step.
    QBTScreensRegisterTypes();
    RegisterAndroidExportTestWriters();
    projectPath = scratch.filePath(QStringLiteral("MyProject"));
    resourcePath = scratch.filePath(QStringLiteral("resources"));
    QDir().mkpath(resourcePath + QStringLiteral("/android"));
    // The templates are linked rather than copied, while the project-root archive is copied.
    // Archives that tests add to resourcePath/android therefore stay in the scratch folder.
    QFile::link(QStringLiteral(PLINTH_RESOURCE_DIR "/templates"), resourcePath + QStringLiteral("/templates"));
    QFile::copy(QStringLiteral(PLINTH_RESOURCE_DIR "/android/androidstudio_project_root_v100.zip"),
                resourcePath + QStringLiteral("/android/androidstudio_project_root_v100.zip"));

    graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    graph->rootNode()->setAppDisplayName(QStringLiteral("My App"));
    // The new project's start screen is not one of ours.
    for (const TBNNodePtr& screen : graph->fragments())
        graph->deleteNode(screen);

    environment.resourceFolder = resourcePath;
    environment.homeFolder = scratch.filePath(QStringLiteral("home"));
    environment.userId = QStringLiteral("i-1234");
    // Captures this, so `fonts` can still be filled after construction and before `run`. A name
    // missing from the map gives a default-constructed description.
    environment.fontLookup = [this](const QString& name) { return fonts.value(name); };
}

std::shared_ptr<AndroidTestScreen> AndroidExportFixture::addScreen(const QString& name)
{
    auto screen = std::make_shared<AndroidTestScreen>(name);
    graph->addNode(screen);
    return screen;
}

void AndroidExportFixture::setFirstLaunchNode(const TBNNodePtr& node)
{
    // The first screen is chosen by linking the root's prime input to the node's prime output.
    graph->rootNode()->primeInput()->connectToOutput(node->primeOutput());
}

void AndroidExportFixture::addLibraryProjectArchive(const QString& folder, const QString& module)
{
    // Writes a folder entry with empty bytes, then the module's build file. For example, ("lib",
    // "core") writes resources/android/lib.zip holding "lib/" and "lib/core/build.gradle".
    PlinthWriteZip(resourcePath + QStringLiteral("/android/") + folder + QStringLiteral(".zip"),
                   {{folder + QStringLiteral("/"), {}},
                    {folder + QLatin1Char('/') + module + QStringLiteral("/build.gradle"), QByteArrayLiteral("// library\n")}});
}

bool AndroidExportFixture::run(ZWError* error)
{
    // Each run replaces the previous exporter, so state from an earlier run does not carry over.
    exporter = std::make_unique<QBTAppExporter_AndroidZavira>();
    exporter->setEnvironment(environment);
    exporter->setPackageId(QStringLiteral("com.example.{{APP_NAME}}"));
    // A fixed year for the header comments.
    exporter->setClock([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()); });
    // `configure` runs after the defaults above, so it can override any of them.
    if (configure)
        configure(*exporter);
    return exporter->writeAppPatch(*graph, projectPath, {}, false, QString(), error);
}

QByteArray AndroidExportFixture::file(const QString& relative) const
{
    return PlinthAndroidTestReadFile(QDir(projectPath).filePath(relative));
}

QMap<QString, QByteArray> AndroidExportFixture::projectFiles() const
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so dot-files the export writes show up in the map.
    QDirIterator it(projectPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(projectPath).relativeFilePath(path), file(QDir(projectPath).relativeFilePath(path)));
    }
    return files;
}

QMap<QString, QString> AndroidExportFixture::javaSources() const
{
    QMap<QString, QString> sources;
    const QString root = projectPath + QStringLiteral("/app/src/main/java");
    QDirIterator it(root, {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        sources.insert(QDir(root).relativeFilePath(path), QString::fromUtf8(PlinthAndroidTestReadFile(path)));
    }
    return sources;
}

QString AndroidExportFixture::manifestForAapt(const QString& folder) const
{
    QString manifest = text(QStringLiteral("app/src/main/AndroidManifest.xml"));
    // Every "<manifest " gets the package attribute. The exported manifest is otherwise unchanged.
    manifest.replace(QStringLiteral("<manifest "), QStringLiteral("<manifest package=\"com.example.MyApp\" "));
    const QString path = folder + QStringLiteral("/AndroidManifest.xml");
    PlinthAndroidTestWriteFile(path, manifest.toUtf8());
    return path;
}
