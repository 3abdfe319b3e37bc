// The Android exporter's registrations and the project files made from them: the manifest, the Gradle
// files, "local.properties" and the module's libraries.

#include "QBTAndroidExportHooks.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTSwitchNode.h"
#include "VivuLayer.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Known libraries: the prefix of a dependency, the jar's name in the project and where the application
// finds it (Debian's commons-lang3; the vendor SDKs are not ours to ship).
struct KnownLibrary {
    QString prefix;
    QString jar;
    QString source;
};

const QList<KnownLibrary>& knownLibraries()
{
    static const QList<KnownLibrary> libraries = {
        {QStringLiteral("org.apache.commons.lang3"), QStringLiteral("commons-lang3.jar"),
         QStringLiteral("/usr/share/java/commons-lang3.jar")},
        {QStringLiteral("com.samsung.android.sdk"), QStringLiteral("samsung-sdk-v1.0.0.jar"), QString()},
        {QStringLiteral("com.samsung.android.sdk.look"), QStringLiteral("look_v1.2.0.jar"), QString()},
    };
    return libraries;
}

QString attribute(const QString& value)
{
    return QBTAppExporter::escapeStringForXML(value);
}

} // namespace

// --- registrations

void QBTAppExporter_AndroidZavira::addAndroidGradleProperty(const QString& line)
{
    // Empty lines are dropped. The lines are written to app/build.gradle by writeGradleFiles, one
    // per line, in place of {{ADDITIONAL_PROPERTIES}}.
    if (!line.isEmpty())
        m_gradleAdditionalProperties.insert(line);
}

void QBTAppExporter_AndroidZavira::addAndroidGradleCompileDependency(const QString& notation)
{
    if (notation.isEmpty())
        return;
    // The bare support-v13 notation has no version, so it is pinned to 26.1.0 here. Any other
    // notation, including an already versioned one, is stored as given. Notations are written
    // verbatim after "implementation", so callers supply the quotes themselves.
    if (notation == QLatin1String("'com.android.support:support-v13'"))
        m_gradleCompileDependencies.insert(QStringLiteral("'com.android.support:support-v13:26.1.0'"));
    else
        m_gradleCompileDependencies.insert(notation);
}

void QBTAppExporter_AndroidZavira::addAndroidGradleCompileProjectDependency(const QString& projectPath)
{
    // Each path becomes an include in settings.gradle and also an "implementation project('...')"
    // line in app/build.gradle.
    if (!projectPath.isEmpty())
        m_gradleCompileProjectDependencies.insert(projectPath);
}

// Each entry becomes a "classpath" line inside the {{DEPENDENCIES}} block of the top-level
// build.gradle, written verbatim.
void QBTAppExporter_AndroidZavira::addAndroidGradleClasspathDependency(const QString& entry)
{
    if (!entry.isEmpty())
        m_gradleClasspathDependencies.insert(entry);
}

// Repository lines are written as given, indented by eight spaces, into {{REPOSITORIES}} of the
// top-level build.gradle.
void QBTAppExporter_AndroidZavira::addAndroidGradleRepository(const QString& line)
{
    if (!line.isEmpty())
        m_gradleRepositories.insert(line);
}

void QBTAppExporter_AndroidZavira::addAndroidUtilClassDependency(const QString& className)
{
    if (!className.isEmpty())
        m_utilClassDependencies.insert(className);
}

// INTERNET is always added when the manifest is written, so registering it here changes nothing in
// the output.
void QBTAppExporter_AndroidZavira::addAndroidManifestPermission(const QString& permission)
{
    if (!permission.isEmpty())
        m_manifestPermissions.insert(permission);
}

// Each feature becomes a named uses-feature element, written after the OpenGL ES 2.0 element when
// that one is required.
void QBTAppExporter_AndroidZavira::addAndroidManifestFeature(const QString& feature)
{
    if (!feature.isEmpty())
        m_manifestFeatures.insert(feature);
}

// The first definition wins: a second value under the same name is logged and dropped, not swapped
// in. A null value is refused, but an empty non-null value is kept and gives android:value="".
void QBTAppExporter_AndroidZavira::addAndroidManifestMetadata(const QString& name, const QString& value)
{
    if (name.isEmpty() || value.isNull())
        return;
    if (m_manifestMetadata.contains(name)) {
        ZWLog(QStringLiteral("** %s: manifest metadata with name '%@' is already defined (new: %@, old: %@)"),
              ZW_METHOD_NAME, name, value, m_manifestMetadata.value(name));
        return;
    }
    m_manifestMetadata.insert(name, value);
}

// Activities are keyed by name, and a repeated name keeps the first attribute map. Attribute keys
// are written as attribute names and values are escaped, e.g. {"android:exported": "true"} gives
// android:exported="true".
void QBTAppExporter_AndroidZavira::addAndroidManifestCustomActivityNamed(const QString& name,
                                                                        const QMap<QString, QString>& attributes)
{
    if (name.isEmpty())
        return;
    if (m_manifestActivities.contains(name)) {
        ZWLog(QStringLiteral("** %s: custom activity with name '%@' already defined"), ZW_METHOD_NAME, name);
        return;
    }
    m_manifestActivities.insert(name, attributes);
}

void QBTAppExporter_AndroidZavira::addAndroidManifestCustomApplicationElements(const QString& xml)
{
    // The list keeps insertion order and skips exact duplicates. At write time the fragments are
    // joined with newlines and indented by eight spaces at the end of {{ACTIVITIES}}.
    if (!xml.isEmpty() && !m_manifestApplicationElements.contains(xml))
        m_manifestApplicationElements.append(xml);
}

// --- manifest

void QBTAppExporter_AndroidZavira::writeAndroidManifestXML(QBTAppPatch& graph)
{
    ZWLog(QStringLiteral("writing android manifest, package id: '%@'"), m_packageId);
    QBTAppPatchRootNode* root = graph.rootNode();
    // A non-empty override template on the root node wins over the bundled one. A null result,
    // with no override and no bundled text, ends the method without writing anything.
    QString manifest = root && !root->overrideAndroidManifestXmlTemplate().isEmpty()
                           ? root->overrideAndroidManifestXmlTemplate()
                           : templateText(QStringLiteral("android_manifest_xml"));
    if (manifest.isNull())
        return;
    // Each placeholder is a plain text replacement, and every occurrence of it in the template is
    // replaced.
    manifest.replace(QStringLiteral("{{APP_PACKAGE_ID}}"), m_packageId);
    manifest.replace(QStringLiteral("{{VERSION_CODE}}"), attribute(m_versionCode));
    manifest.replace(QStringLiteral("{{VERSION_NAME}}"), attribute(m_versionName));

    QString features;
    // The OpenGL ES 2.0 element comes first, then one uses-feature per registered feature, and a
    // blank line only when there is at least one registered feature.
    if (m_openGLES20Required)
        features += QStringLiteral("    <uses-feature\n        android:glEsVersion=\"0x00020000\"\n"
                                   "        android:required=\"true\"\n    />\n\n");
    for (const QString& feature : m_manifestFeatures)
        features += ZWFormat(QStringLiteral("    <uses-feature android:name=\"%@\" />\n"), attribute(feature));
    if (!m_manifestFeatures.empty())
        features += QStringLiteral("\n");
    manifest.replace(QStringLiteral("{{FEATURES}}"), features);

    // This works on a copy, so INTERNET and the edge-panel permission go into this output without
    // joining the registered set. std::set keeps the lines sorted and unique.
    std::set<QString> permissions = m_manifestPermissions;
    permissions.insert(QStringLiteral("android.permission.INTERNET"));
    if (m_edgeSatelliteApp)
        permissions.insert(QStringLiteral("com.samsung.android.providers.context.permission.WRITE_USE_APP_FEATURE_SURVEY"));
    QString permissionLines;
    for (const QString& permission : permissions)
        permissionLines += ZWFormat(QStringLiteral("    <uses-permission android:name=\"%@\" />\n"), attribute(permission));
    manifest.replace(QStringLiteral("{{PERMISSIONS}}"), permissionLines + QStringLiteral("\n"));
    manifest.replace(QStringLiteral("{{APPLICATION_CLASS_NAME}}"), applicationClassName());

    QString activities;
    // Without a root there is no first-launch node, so no activity gets the launcher intent
    // filter.
    const TBNNodePtr firstLaunch = root ? root->firstLaunchFragment() : nullptr;
    const auto* firstSwitch = dynamic_cast<const QBTSwitchNode*>(firstLaunch.get());
    const QString launcherFilter = QStringLiteral(
        "    <intent-filter>\n        <action android:name=\"android.intent.action.MAIN\" />\n"
        "        <category android:name=\"android.intent.category.LAUNCHER\" />\n    </intent-filter>\n");
    // When the first-launch node is a switch, a separate FirstLaunchActivity becomes the launcher
    // with noHistory, so it stays off the back stack after starting the chosen screen. Its Java
    // source is written right away.
    if (firstSwitch) {
        activities += QStringLiteral("<activity\n    android:name=\".FirstLaunchActivity\"\n    android:noHistory=\"true\" >\n")
                      + launcherFilter + QStringLiteral("</activity>\n");
        writeFirstLaunchActivity(graph, firstSwitch->dataSlot() ? firstSwitch->dataSlot()->name() : QString());
    }
    // One activity is written per entry in m_activityClassNames, labelled with the app name. A
    // screen with no landscape layouts is locked to portrait, one with no portrait layouts to
    // landscape, and one supporting both is left free.
    for (const auto& [screenNode, activityClass] : m_activityClassNames) {
        const auto* screen = dynamic_cast<const QBTFragment*>(screenNode);
        QString element = ZWFormat(QStringLiteral("<activity\n    android:name=\".%@\""), activityClass);
        element += ZWFormat(QStringLiteral("\n    android:label=\"%@\""), attribute(appName()));
        element += QStringLiteral("\n    android:configChanges=\"orientation|screenSize\"");
        if (screen && !screen->supportsLandscapeLayouts())
            element += QStringLiteral("\n    android:screenOrientation=\"portrait\"");
        else if (screen && !screen->supportsPortraitLayouts())
            element += QStringLiteral("\n    android:screenOrientation=\"landscape\"");
        element += QStringLiteral(" >\n");
        // Without a switch, the activity of the first-launch screen itself carries the launcher
        // filter. With a switch, only FirstLaunchActivity does.
        if (!firstSwitch && firstLaunch.get() == screenNode)
            element += launcherFilter;
        element += QStringLiteral("</activity>\n\n");
        activities += VivuIndentedString(element, 8);
    }
    // Custom activities come after the screen activities, with only their registered attributes
    // and an empty body.
    for (auto it = m_manifestActivities.cbegin(); it != m_manifestActivities.cend(); ++it) {
        QString element = ZWFormat(QStringLiteral("<activity\n    android:name=\"%@\""), attribute(it.key()));
        for (auto attr = it.value().cbegin(); attr != it.value().cend(); ++attr)
            element += ZWFormat(QStringLiteral("\n    %@=\"%@\""), attr.key(), attribute(attr.value()));
        element += QStringLiteral(" >\n</activity>\n\n");
        activities += VivuIndentedString(element, 8);
    }
    // The edge-panel receiver and mode metadata go into the activities text unindented, with the
    // receiver named by package id and m_edgePanelProviderClassName.
    if (m_edgeSatelliteApp) {
        activities += ZWFormat(
            QStringLiteral("<!-- Samsung Galaxy Edge panel spec -->\n"
                           "<receiver android:name=\"%@.%@\">\n"
                           "    <intent-filter>\n"
                           "        <action android:name=\"com.samsung.android.cocktail.action.COCKTAIL_UPDATE\" />\n"
                           "    </intent-filter>\n"
                           "    <meta-data\n        android:name=\"com.samsung.android.cocktail.provider\"\n"
                           "        android:resource=\"@xml/edge_panel_cocktail\" />\n"
                           "</receiver>\n"
                           "<meta-data\n    android:name=\"com.samsung.android.cocktail.mode\"\n"
                           "    android:value=\"edge_feeds\" />\n"
                           "<!-- end of Samsung Galaxy Edge panel spec -->\n"),
            m_packageId, m_edgePanelProviderClassName);
    }
    // Metadata and then the custom application elements share the {{ACTIVITIES}} placeholder, so
    // they land wherever the template puts it.
    for (auto it = m_manifestMetadata.cbegin(); it != m_manifestMetadata.cend(); ++it)
        activities += ZWFormat(QStringLiteral("    <meta-data\n       android:name=\"%@\"\n       android:value=\"%@\"\n    />\n\n"),
                               attribute(it.key()), attribute(it.value()));
    if (!m_manifestApplicationElements.isEmpty())
        activities += VivuIndentedString(m_manifestApplicationElements.join(QLatin1Char('\n')) + QStringLiteral("\n"), 8);
    manifest.replace(QStringLiteral("{{ACTIVITIES}}"), activities);

    writeSourceCode(manifest, QStringLiteral("AndroidManifest.xml"), this);
}

void QBTAppExporter_AndroidZavira::writeFirstLaunchActivity(QBTAppPatch&, const QString& slotName)
{
    // The slot's variable on AppData is handed to activityClassByScreenName, so the target
    // activity is chosen at run time from the slot's current value.
    const QString slot = _varNameForDataSlotNamed(slotName);
    // A switch without a data slot opens no screen: the activity says so when it starts.
    const QString lookup = slot.isNull() ? QStringLiteral("null")
                                         : ZWFormat(QStringLiteral("AppData.activityClassByScreenName(AppData.%@)"), slot);
    const QString code = ZWFormat(
        QStringLiteral("package %@;\n\n"
                       "import android.app.Activity;\n"
                       "import android.content.Intent;\n"
                       "import android.os.Bundle;\n\n"
                       "public class FirstLaunchActivity extends Activity {\n\n"
                       "    @Override\n"
                       "    protected void onCreate(Bundle savedInstanceState) {\n"
                       "        super.onCreate(savedInstanceState);\n\n"
                       "        Class cls = %@;\n"
                       "        if (cls == null) {\n"
                       "            throw new RuntimeException(\"Unable to determine First launch target\");\n"
                       "        }\n"
                       "        Intent intent = new Intent(this, cls);\n"
                       "        startActivity(intent);\n"
                       "        finish();\n"
                       "    }\n"
                       "}\n"),
        m_packageId, lookup);
    // The file goes to the Java sources path in package m_packageId. This matches the relative
    // name ".FirstLaunchActivity" used in the manifest.
    writeSourceCode(code, javaSourcesExportPath() + QStringLiteral("/FirstLaunchActivity.java"), this);
}

// --- Gradle files

void QBTAppExporter_AndroidZavira::writeGradleFiles()
{
    // settings.gradle always includes ':app', followed by each project dependency, e.g. {":lib"}
    // gives "':app', ':lib'".
    QString settings = templateText(QStringLiteral("android_settings_gradle"));
    if (!settings.isNull()) {
        QString includes = QStringLiteral("':app'");
        for (const QString& project : m_gradleCompileProjectDependencies)
            includes += ZWFormat(QStringLiteral(", '%@'"), project);
        settings.replace(QStringLiteral("{{INCLUDE_PROJECTS}}"), includes);
        writeProjectTextFile(QStringLiteral("settings.gradle"), settings);
    }

    QBTAppPatchRootNode* root = m_graph ? m_graph->rootNode() : nullptr;
    // The module script's template is chosen in this order: the exporter's own override, then the
    // root node's, then the bundled template. A null result skips app/build.gradle.
    QString module = !m_overrideModuleGradleTemplate.isEmpty()                                   ? m_overrideModuleGradleTemplate
                     : root && !root->overrideAndroidAppModuleGradleScriptTemplate().isEmpty() ? root->overrideAndroidAppModuleGradleScriptTemplate()
                                                                                               : templateText(QStringLiteral("android_build_gradle"));
    if (!module.isNull()) {
        // General placeholders are filled first, so the text inserted from registrations below
        // never passes through fillPlaceholders.
        module = fillPlaceholders(module);
        QString properties;
        for (const QString& line : m_gradleAdditionalProperties)
            properties += line + QStringLiteral("\n");
        QString dependencies;
        // Registered notations come first, then project dependencies. For example, "'a:b:1'" gives
        // "    implementation 'a:b:1'" and ":lib" gives "    implementation project(':lib')".
        for (const QString& dependency : m_gradleCompileDependencies)
            dependencies += ZWFormat(QStringLiteral("    implementation %@\n"), dependency);
        for (const QString& project : m_gradleCompileProjectDependencies)
            dependencies += ZWFormat(QStringLiteral("    implementation project('%@')\n"), project);
        ZWLog(QStringLiteral("%s -- deps are: %@"), ZW_METHOD_NAME, dependencies);
        module.replace(QStringLiteral("{{ADDITIONAL_PROPERTIES}}"), properties);
        module.replace(QStringLiteral("{{DEPENDENCIES}}"), dependencies);
        writeProjectTextFile(QStringLiteral("app/build.gradle"), module);
    }

    // The project script uses the same override order as the module script. Its {{DEPENDENCIES}}
    // receives classpath lines, not implementation lines.
    QString project = !m_overrideProjectGradleTemplate.isEmpty()                                 ? m_overrideProjectGradleTemplate
                      : root && !root->overrideAndroidProjectGradleScriptTemplate().isEmpty() ? root->overrideAndroidProjectGradleScriptTemplate()
                                                                                               : templateText(QStringLiteral("android_project_build_gradle"));
    if (!project.isNull()) {
        QString classpath;
        for (const QString& entry : m_gradleClasspathDependencies)
            classpath += ZWFormat(QStringLiteral("        classpath %@\n"), entry);
        QString repositories;
        for (const QString& line : m_gradleRepositories)
            repositories += line + QStringLiteral("\n");
        project.replace(QStringLiteral("{{DEPENDENCIES}}"), classpath);
        project.replace(QStringLiteral("{{REPOSITORIES}}"), VivuIndentedString(repositories, 8));
        writeProjectTextFile(QStringLiteral("build.gradle"), project);
    }

    // The SDK the variables name, else the default places under the home folder.
    QStringList candidates = {m_environment.androidSdkRoot, m_environment.androidHome};
    candidates.removeAll(QString()); // variables that are not set name no place
    // The home-folder defaults are tried after the environment variables, with Android/Sdk before
    // Library/Android/sdk. With no home folder, only the variables are tried.
    if (!m_environment.homeFolder.isEmpty()) {
        candidates.append(QDir(m_environment.homeFolder).filePath(QStringLiteral("Android/Sdk")));
        candidates.append(QDir(m_environment.homeFolder).filePath(QStringLiteral("Library/Android/sdk")));
    }
    // This path is used only to remove a stale file when no SDK folder is found; writing goes
    // through writeProjectTextFile by name.
    const QString localProperties = projectFilePath(QStringLiteral("local.properties"));
    // The first candidate that is an existing folder wins, even when a later one also exists.
    // Candidates that are files or missing are skipped.
    for (const QString& candidate : candidates) {
        if (!QFileInfo(candidate).isDir())
            continue;
        ZWLog(QStringLiteral("Android SDK dir: %@"), candidate);
        // Property files read a backslash as an escape and ":" or "=" as a separator.
        QString escaped = candidate;
        // Backslashes are doubled first, so the backslashes added for ":" and "=" are not doubled
        // again; e.g. C:\sdk is written as C\:\\sdk.
        escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        escaped.replace(QStringLiteral(":"), QStringLiteral("\\:"));
        escaped.replace(QStringLiteral("="), QStringLiteral("\\="));
        writeProjectTextFile(QStringLiteral("local.properties"), ZWFormat(QStringLiteral("sdk.dir=%@\n"), escaped));
        return;
    }
    ZWLog(QStringLiteral("couldn't find Android SDK at default path: %@"), candidates.join(QStringLiteral(", ")));
    // A file of an earlier run would name an SDK that is gone.
    QFile::remove(localProperties);
}

// --- libraries

void QBTAppExporter_AndroidZavira::writeLibrariesUsedInProject(QBTAppPatch& graph)
{
    // Dependencies are gathered into a set, so each string is handled once, in sorted order,
    // however many nodes name it.
    std::set<QString> dependencies;
    for (const TBNNodePtr& node : graph.allNodes()) {
        // Null nodes and nodes without an Android library writer add nothing.
        if (const auto dependent = (node ? QBTExportWriterFor<QBTAndroidLibraryDependent>(*node, this) : nullptr)) {
            for (const QString& dependency : dependent->androidLibraryDependencies())
                dependencies.insert(dependency);
        }
    }
    ZWLog(QStringLiteral("android library dependencies in project: %@"), QStringList(dependencies.begin(), dependencies.end()).join(QStringLiteral(", ")));
    const QDir libs(projectFilePath(QStringLiteral("app/libs")));
    for (const QString& dependency : dependencies) {
        // Every known entry whose prefix matches is handled, not only the first. The third entry's
        // prefix extends the second's, so a dependency matching the third also triggers the
        // second.
        for (const KnownLibrary& library : knownLibraries()) {
            if (!dependency.startsWith(library.prefix))
                continue;
            const QString jar = library.source;
            // A library with no source path, or whose file is missing, adds a user-facing warning
            // naming the jar to place by hand, and no copy is tried.
            if (jar.isEmpty() || !QFileInfo::exists(jar)) {
                ZWLog(QStringLiteral("** missing in resources: %@"), library.jar);
                warnings().append(ZWFormat(QStringLiteral("The library '%@' cannot be included in the Android project; "
                                                          "add '%@' to the folder app/libs yourself."),
                                           dependency, library.jar));
                continue;
            }
            const QString target = libs.filePath(library.jar);
            // Any earlier copy is removed first, since QFile::copy does not overwrite an existing
            // target.
            QFile::remove(target);
            if (!QFile::copy(jar, target)) {
                ZWLog(QStringLiteral("** %s: could not copy %@: %@"), ZW_METHOD_NAME, jar, target);
                // A failed copy is reported through failRun with kQBTAppExportAssetCopyError,
                // naming the source path.
                failRun(kQBTAppExportAssetCopyError, ZWFormat(QStringLiteral("The library '%@' could not be copied."), jar));
            }
        }
    }
    // A second pass copies the plug-in libraries that each dependent node brings, then does the
    // same for the layers of each screen's tiled patch.
    for (const TBNNodePtr& node : graph.allNodes()) {
        if ((node ? QBTExportWriterFor<QBTAndroidLibraryDependent>(*node, this) : nullptr))
            writeLibrariesUsedByObject(*node);
    }
    for (const TBNNodePtr& node : graph.fragments()) {
        const auto* screen = dynamic_cast<const QBTFragment*>(node.get());
        if (!screen || !screen->tiledPatch())
            continue;
        for (const VivuLayerPtr& layer : screen->tiledPatch()->layers()) {
            if ((layer ? QBTExportWriterFor<QBTAndroidLibraryDependent>(*layer, this) : nullptr))
                writeLibrariesUsedByObject(*layer);
        }
    }
}

void QBTAppExporter_AndroidZavira::writeLibrariesUsedByObject(const ZWObject& object)
{
    const auto dependent = QBTExportWriterFor<QBTAndroidLibraryDependent>(object, this);
    // Objects without a plug-in bundle path have nothing to copy here.
    if (!dependent || dependent->androidPluginBundlePath().isEmpty())
        return;
    // Libraries are looked up under Contents/Libraries/Android inside the bundle; e.g. bundle /p/X
    // and name a.aar give /p/X/Contents/Libraries/Android/a.aar.
    const QString folder = QDir(dependent->androidPluginBundlePath()).filePath(QStringLiteral("Contents/Libraries/Android"));
    const QDir libs(projectFilePath(QStringLiteral("app/libs")));
    for (const QString& name : dependent->androidLibraryDependencies()) {
        // The extension check ignores case, so A.JAR passes; names ending in anything other than
        // jar or aar are logged and skipped.
        const QString extension = QFileInfo(name).suffix().toLower();
        if (extension != QLatin1String("jar") && extension != QLatin1String("aar")) {
            ZWLog(QStringLiteral("** %s: '%@' is not in supported format (supported formats are .jar and .aar)."),
                  ZW_METHOD_NAME, name);
            continue;
        }
        // A library name is one plain file name inside the plug-in's library folder.
        if (name.contains(QLatin1Char('/')) || !ZWIsSafeRelativePath(name)) {
            ZWLog(QStringLiteral("** %s: '%@' is not a plain file name; skipped."), ZW_METHOD_NAME, name);
            continue;
        }
        // An empty result from ZWConfinePath, like a path that is not a regular file, only logs a
        // message. The aar dependency below is registered either way.
        const QString source = ZWConfinePath(folder, name);
        if (!source.isEmpty() && QFileInfo(source).isFile()) {
            const QString target = libs.filePath(name);
            QFile::remove(target);
            if (!QFile::copy(source, target)) {
                ZWLog(QStringLiteral("** %s: could not copy %@: %@"), ZW_METHOD_NAME, source, target);
                failRun(kQBTAppExportAssetCopyError, ZWFormat(QStringLiteral("The library '%@' could not be copied."), source));
            }
        } else {
            ZWLog(QStringLiteral("** %s: file not found for '%@' (searching for path: %@)."), ZW_METHOD_NAME, name, folder);
        }
        // An aar also needs a Gradle dependency by name, e.g. lib-1.2.aar adds "(name:'lib-1.2',
        // ext:'aar')". Because it goes into m_gradleCompileDependencies, it reaches
        // app/build.gradle only if writeGradleFiles runs after this.
        if (extension == QLatin1String("aar"))
            m_gradleCompileDependencies.insert(
                ZWFormat(QStringLiteral("(name:'%@', ext:'aar')"), QFileInfo(name).completeBaseName()));
    }
}
