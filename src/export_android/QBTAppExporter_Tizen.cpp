/*
 * Exports a project graph as a Tizen wearable native project into a folder. writeAppPatch first
 * requires a graph, a folder and a satellite app node whose connected screen can export to the
 * Tizen wearable target. It then sets the base and run state, derives the prefix and package
 * names, and prepares the folders. Every screen is named before any is written, and each is
 * written through its fragment export writer while writeFragment collects element and callback
 * declarations. The app-wide files come next, and the header uses those declarations, so it must
 * follow the screens. Failures in app-wide files are recorded by failRun without stopping the run
 * and are reported by finishRun; m_graph is set only while a run is in progress.
 */
#include "QBTAppExporter_Tizen.h"

#include "KMUtilities.h"
#include "PlinthResourceDir.h"
#include "QBTAppExportableInProject.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCleanStringForID.h"
#include "QBTCodeGenHelpers.h"
#include "QBTTemporaryPictures.h"
#include "QBTExportUserIdentity.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter_TizenWearable.h"
#include "QBTMobileScreenFormat.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSequenceFragment.h"
#include "QBTTextStyleDescriptor.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTTizenWearableWidgetFragmentExport.h"
#include "QBTStencilReachPass.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <exception>
#include <set>

ZW_DEFINE_CLASS(QBTAppExporter_Tizen, QBTAppExporter)

namespace {

QString upperFirst(const QString& text)
{
    // Only the first character is uppercased and an empty string is returned as is, so "main"
    // becomes "Main" in the screenMainVisible member that writeFragment declares.
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString joinPath(const QString& folder, const QString& relative)
{
    // QDir::filePath returns the relative part unchanged when it is already absolute, so an
    // absolute relative argument is not placed under the folder.
    return QDir(folder).filePath(relative);
}

// Whether a stored project-file identifier is usable as it is: a decimal integer within the bounds.
bool isValidRandomId(const QVariant& value)
{
    // The pattern admits only 6 to 10 digits, so signs, blanks or "12345" (five digits) fail
    // before conversion. Ten digits always fit in qint64, so ok is true after a match and only the
    // bounds can still reject the value.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,10}$"));
    const QString text = value.toString();
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok && number >= QBTAppExporter_Tizen::kRandomIdLow && number <= QBTAppExporter_Tizen::kRandomIdHigh;
}

} // namespace

QBTAppExporter_Tizen::Environment QBTAppExporter_Tizen::defaultEnvironment()
{
    Environment environment;
    // The resource folder comes from a build-time setting and the user identifier from the global
    // one; the package identifier and the archive path are both derived from these.
    environment.resourceFolder = QStringLiteral(PLINTH_RESOURCE_DIR);
    environment.userId = QBTGlobalUserId();
    return environment;
}

QBTAppExporter_Tizen::QBTAppExporter_Tizen()
{
    // Installing the environment also sets the templates folder, so templates resolve before the
    // first run.
    setEnvironment(defaultEnvironment());
}

QBTAppExporter_Tizen::~QBTAppExporter_Tizen() = default;

void QBTAppExporter_Tizen::setEnvironment(Environment environment)
{
    m_environment = std::move(environment);
    // The templates folder always follows the resource folder, so a replaced environment redirects
    // both the templates and the archive read by writeProjectFilesFromArchive.
    setTemplatesFolder(joinPath(m_environment.resourceFolder, QStringLiteral("templates/tizen")));
}

void QBTAppExporter_Tizen::failRun(int code, const QString& message)
{
    ZWLog(QStringLiteral("** %@"), message);
    // The run is not stopped here; later steps still execute, and finishRun turns the recorded
    // error into the run's result.
    recordRunError(ZWError(kQBTAppExportErrorDomain, code, message));
}

QString QBTAppExporter_Tizen::templateText(const QString& name)
{
    return readCodeTemplate(name);
}

void QBTAppExporter_Tizen::writeProjectTextFile(const QString& relative, const QString& text)
{
    // The relative path is listed in writtenFiles only when the write succeeds, so a failed write
    // leaves no entry.
    if (writeProjectFileText(joinPath(path(), relative), text))
        writtenFiles().append(relative);
}

// --- names

const TBNNode* QBTAppExporter_Tizen::mainScreenFragment() const
{
    return m_satelliteMainWidgetFragment;
}

std::unique_ptr<QBTTizenEFLPageWriting> QBTAppExporter_Tizen::makeTizenEFLPageWriter()
{
    return std::make_unique<QBTFragmentWriter_TizenWearable>();
}

QString QBTAppExporter_Tizen::classNameForFragment(const TBNNode* fragment)
{
    if (!fragment || !fragmentClassNamesMap().contains(fragment))
        return QString();
    // Empty for a null pointer or for any screen that nameScreens did not name in this run.
    return fragmentClassNamesMap().value(fragment);
}

QString QBTAppExporter_Tizen::baseNameForFragment(const TBNNode* fragment) const
{
    if (!fragment)
        return QString();
    const QString name = sanitizeNameForSourceCode(fragment->name());
    // A cleaned name of at least two characters is kept. Otherwise the screen becomes "screen"
    // plus its 1-based place in fragments(): the third screen is screen3, and one not found there
    // is screen0.
    if (name.size() >= 2)
        return name;
    // A name of symbols only: the screen's place among the graph's screens, so every export names it alike.
    const auto* screen = dynamic_cast<const QBTFragment*>(fragment);
    // Outside a run m_graph is null, so the screen's own patch supplies the list of screens.
    const QBTAppPatch* graph = m_graph ? m_graph : (screen ? screen->appPatchNode() : nullptr);
    qint64 position = 0;
    if (graph) {
        const QList<TBNNodePtr> screens = graph->fragments();
        for (qint64 i = 0; i < screens.size(); ++i) {
            if (screens[i].get() == fragment) {
                position = i + 1;
                break;
            }
        }
    }
    return ZWFormat(QStringLiteral("screen%ld"), position);
}

QString QBTAppExporter_Tizen::enterScreenFunctionNameForFragment(const TBNNode* fragment)
{
    const QString name = classNameForFragment(fragment);
    // Without a class name there is no callback name; "main" yields enter_screen_main_cb.
    if (name.isEmpty())
        return QString();
    return ZWFormat(QStringLiteral("enter_screen_%@_cb"), name);
}

void QBTAppExporter_Tizen::registerUIElementNamed(const QString& name, const TBNNode* fragment)
{
    // Empty names and null screens are ignored; names are appended in call order and are not
    // checked for repeats.
    if (name.isEmpty() || !fragment)
        return;
    m_uiElementDeclsByFragment[fragment].append(name);
}

void QBTAppExporter_Tizen::nameScreens(QBTAppPatch& graph)
{
    // Only QBTFragment nodes are named, in allNodes order, so on a clash the earlier screen keeps
    // the plain name. The main screen is always given the candidate "main".
    for (const TBNNodePtr& node : graph.allNodes()) {
        const auto* screen = dynamic_cast<const QBTFragment*>(node.get());
        if (!screen)
            continue;
        const QString candidate = screen == m_satelliteMainWidgetFragment ? QStringLiteral("main") : baseNameForFragment(screen);
        QString name = candidate;
        // On a case-insensitive clash the cleaned kind is appended; if that still clashes, numbers
        // from 2 are added. Two screens "Home" give "Home" and "Home" plus the kind, and a third
        // gets that name followed by 2.
        if (_fragmentClassNamesMapContainsCaseInsensitiveName(name)) {
            // The kind's display name may hold blanks ("Tizen Wearable").
            const QString kind = QBTCleanStringForID(screen->kindDisplayName(), QString());
            // With an empty kind, extended equals the candidate, so numbering starts directly at
            // "Home2".
            const QString extended = candidate + (screen->kindDisplayName().isEmpty() ? QString() : kind);
            name = extended;
            for (qint64 n = 2; _fragmentClassNamesMapContainsCaseInsensitiveName(name); ++n)
                name = ZWFormat(QStringLiteral("%@%ld"), extended, n);
        }
        fragmentClassNamesMap().insert(screen, name);
    }
}

// --- the run

bool QBTAppExporter_Tizen::writeAppPatch(TBNMutablePatch& appPatch, const QString& exportPath,
                                         const QList<ZWObjectPtr>& onlyFragments, bool omitAssets, const QString&,
                                         ZWError* error)
{
    // 1. the graph, the folder and the satellite app
    auto* graph = dynamic_cast<QBTAppPatch*>(&appPatch);
    // This fails before any exporter state is touched, so an earlier run's state is left as it
    // was.
    if (!graph || exportPath.isEmpty())
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                            QStringLiteral("No project or no folder to export into."));
    const ZWFontLookupPass fonts; // every format's layout pass measures the same texts in the same fonts
    const QBTStencilReachPass stencilLinks; // every screen and go-to asks which screens the stencils lead to
    QBTTizenWearableSatelliteAppNode* satellite = nullptr;
    // The first satellite node in allNodes order is the one exported; any others are ignored.
    for (const TBNNodePtr& node : graph->allNodes()) {
        if ((satellite = dynamic_cast<QBTTizenWearableSatelliteAppNode*>(node.get())))
            break;
    }
    if (!satellite) {
        ZWLog(QStringLiteral("** %s: no satellite node"), ZW_METHOD_NAME);
        return ZWError::set(error, kQBTAppExportErrorDomain, kNoSatelliteAppError,
                            QStringLiteral("The project has no Tizen wearable app."));
    }
    QBTFragment* mainScreen = satellite->connectedFragment();
    const auto mainExport = mainScreen ? QBTExportWriterFor<QBTAppExportableInProject>(*mainScreen, this) : nullptr;
    // The main screen must exist and accept the wearable target, otherwise the run ends with
    // kNoSatelliteAppError.
    if (!mainExport || !mainExport->canExportToTarget(kQBTExportTargetTizenWearable, this))
        return ZWError::set(error, kQBTAppExportErrorDomain, kNoSatelliteAppError,
                            QStringLiteral("The Tizen wearable app's first launch is not connected to a wearable "
                                           "screen."));

    // 2. the base's state
    _initExportStateWithAppPatch(appPatch, QDir::cleanPath(exportPath), onlyFragments, omitAssets);
    // m_graph is cleared again by finishRun, and directly on a screen failure, so it points at the
    // graph only during a run.
    m_graph = graph;

    // 3. the run's own state
    m_satelliteNode = satellite;
    m_satelliteMainWidgetFragment = mainScreen;
    // These accumulators are cleared so that a second run on the same exporter does not repeat the
    // earlier declarations in the header.
    m_uiElementDeclsByFragment.clear();
    m_uiElementDeclsCode.clear();
    m_uiFunctionDeclsCode.clear();
    m_currentElemNamePrefix.clear();

    // 4. names
    const QString projectName = QBTCleanStringForID(appName(), QString());
    // The lowercased prefix, cut to 16 characters, names the C files, the header and the app-wide
    // identifiers; a 20-character project name keeps only its first 16.
    m_functionNamePrefix = projectName.toLower().left(16);
    m_workspaceProjectName = projectName;
    m_companionAppChannelId = QStringLiteral("100");
    m_companionAppProfileId = ZWFormat(QStringLiteral("/companionapp/%@"), projectName.toLower());

    // 5. package identifier
    if (!m_packageId.isEmpty())
        m_packageId.replace(QStringLiteral("{{APP_NAME}}"), projectName);
    else
        m_packageId = QBTAppExporter_AndroidZavira::packageIdWithUserId(m_environment.userId, projectName);

    // 6. folders
    ZWLog(QStringLiteral("writing Tizen app '%@' to %@"), appName(), path());
    // A folder failure has already been recorded by failRun, so finishRun reports it as the run's
    // error.
    if (!prepareFolders())
        return finishRun(error);

    // 7., 8. screens: all named before the first is written
    nameScreens(*graph);
    // A failed screen returns its own error directly rather than through finishRun, so the
    // app-wide files are not written.
    if (!writeScreens(*graph, error)) {
        m_graph = nullptr;
        return false;
    }

    // 9. – 13.
    writeMainSourceAndHeader(*graph);
    writeIDEProjectFiles(*graph);
    writeManifest();
    writeIcon(*graph);
    writeProjectFilesFromArchive();
    writeHostData();
    return finishRun(error);
}

bool QBTAppExporter_Tizen::finishRun(ZWError* error)
{
    // m_graph is cleared on success and failure alike.
    m_graph = nullptr;
    if (hasRunError()) {
        if (error)
            *error = runError();
        return false;
    }
    return true;
}

bool QBTAppExporter_Tizen::prepareFolders()
{
    QDir project(path());
    // Every path lies under path(); setSourcesPath gives writeSourceCode its target folder, src.
    m_libPath = joinPath(path(), QStringLiteral("lib"));
    m_includesPath = joinPath(path(), QStringLiteral("inc"));
    m_resourcesPath = joinPath(path(), QStringLiteral("res"));
    m_imageAssetsPath = joinPath(m_resourcesPath, QStringLiteral("images"));
    m_sharedResourcesPath = joinPath(path(), QStringLiteral("shared/res"));
    setSourcesPath(joinPath(path(), QStringLiteral("src")));
    // What an earlier run left in the two resource folders goes.
    QDir(m_imageAssetsPath).removeRecursively();
    QDir(m_sharedResourcesPath).removeRecursively();
    QDir(joinPath(m_resourcesPath, QStringLiteral("xml"))).removeRecursively();
    bool made = true;
    for (const QString& folder : {m_libPath, sourcesPath(), m_includesPath, m_resourcesPath, m_imageAssetsPath,
                                  joinPath(m_resourcesPath, QStringLiteral("xml")), m_sharedResourcesPath})
        made = project.mkpath(folder) && made;
    if (!made)
        failRun(kQBTAppExportSourceFileError, ZWFormat(QStringLiteral("The folders of the Tizen project could not be "
                                                                      "made in '%@'."),
                                                       path()));
    return made;
}

bool QBTAppExporter_Tizen::writeScreens(QBTAppPatch& graph, ZWError* error)
{
    // Each node whose exportable accepts the wearable target is written, the main screen included;
    // other nodes are skipped.
    try {
        for (const TBNNodePtr& node : graph.allNodes()) {
            const auto exportable = node ? QBTExportWriterFor<QBTAppExportableInProject>(*node, this) : nullptr;
            if (!exportable || !exportable->canExportToTarget(kQBTExportTargetTizenWearable, this))
                continue;
            // The screen's context is left also when writing it throws.
            struct ContextExit {
                QBTAppExporter& exporter;
                const TBNNodePtr& node;
                // The destructor makes every enterContentsExportForProjectObject call matched by
                // an exit call, whether writeFragment returns or throws.
                ~ContextExit() { exporter.exitContentsExportForProjectObject(node); }
            };
            ZWError screenError;
            bool written = false;
            {
                enterContentsExportForProjectObject(node);
                const ContextExit exit{*this, node};
                written = writeFragment(*node, &screenError);
            }
            if (!written) {
                // Other screens' pages may call this screen's entry callback: the project would not link.
                if (error)
                    *error = screenError;
                return false;
            }
        }
    } catch (const std::exception& exception) {
        ZWLog(QStringLiteral("** exception writing Tizen fragments: %@"), QString::fromUtf8(exception.what()));
        // An exception stops the remaining screens and becomes a kScreenExportError holding the
        // exception's text.
        return ZWError::set(error, kQBTAppExportErrorDomain, kScreenExportError, QString::fromUtf8(exception.what()));
    }
    return true;
}

bool QBTAppExporter_Tizen::writeFragment(TBNNode& screen, ZWError* error)
{
    const QString name = classNameForFragment(&screen);
    // A prefix "myapp" and name "main" give the file name myapp_screen_main.c; the name is used
    // for logging, and the writer receives only the class name.
    const QString fileName = ZWFormat(QStringLiteral("%@_screen_%@.c"), m_functionNamePrefix, name);
    ZWLog(QStringLiteral("%s: fragment %@ to file '%@'..."), ZW_METHOD_NAME, screen.name(), fileName);
    const auto writer = QBTExportWriterFor<QBTTizenWearableWidgetFragmentExport>(screen, this);
    ZWError screenError;
    if (!writer || !writer->exportAsTizenEFLSourceFileNamed(name, this, &screenError)) {
        // An empty description means either that there is no writer or that it failed without
        // giving a reason; both are reported as having no Tizen wearable export.
        const QString reason = screenError.description.isEmpty() ? QStringLiteral("it has no Tizen wearable export")
                                                                  : screenError.description;
        ZWLog(QStringLiteral("** %s: fragment %@ failed: %@"), ZW_METHOD_NAME, screen.name(), reason);
        return ZWError::set(error, kQBTAppExportErrorDomain, kScreenExportError,
                            ZWFormat(QStringLiteral("The wearable screen '%@' could not be exported: %@"), screen.name(),
                                     reason));
    }
    ZWLog(QStringLiteral("-- fragment written ok to file '%@'"), fileName);
    // The declarations are added only after a successful export, so a failed screen contributes
    // nothing to the header.
    _registerWrittenClassName(name, &screen);

    // The screen name is made comment-safe and its line breaks become blanks, so it cannot end the
    // C line comment early.
    m_uiElementDeclsCode += ZWFormat(QStringLiteral("// -- elements for '%@'\nEina_Bool screen%@Visible;\n\n"),
                                     QBTCommentSafeString(screen.name()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                     upperFirst(name));
    // Each element registered for this screen becomes one Evas_Object pointer member, in the order
    // it was registered.
    for (const QString& element : m_uiElementDeclsByFragment.value(&screen))
        m_uiElementDeclsCode += ZWFormat(QStringLiteral("Evas_Object *%@;\n"), element);
    m_uiElementDeclsCode += QStringLiteral("\n");
    // Every written screen declares its entry callback here, so callbacks referenced between
    // screens resolve through the shared header.
    m_uiFunctionDeclsCode += ZWFormat(QStringLiteral("void\n%@(void *data, Evas_Object *obj, void *event_info);\n\n"),
                                      enterScreenFunctionNameForFragment(&screen));
    return true;
}

qint64 QBTAppExporter_Tizen::mainScreenPageCount() const
{
    const auto* screen = dynamic_cast<const QBTSequenceFragment*>(m_satelliteMainWidgetFragment);
    // A sequence screen has one page per clip point, with at least one, so a duration of 0 gives 1
    // and a duration of 5 gives 5. Other screen kinds always give 1.
    return screen ? std::max<qint64>(1, screen->durationInClipPoints()) : 1;
}

// --- app-wide files

QBTAppExporter_Tizen::TizenFontValues QBTAppExporter_Tizen::tizenValuesFromTextStyle(const QBTTextStyleDescriptor* style)
{
    // Without a style the defaults stand, including the size "0".
    TizenFontValues values{QStringLiteral("TizenSans"), QStringLiteral("Regular"), QStringLiteral("0")};
    if (!style)
        return values;
    if (!style->useSystemFont()) {
        // For a custom font the style is the text after the first dash, so "Foo-SemiBold" gives
        // "SemiBold"; a name without a dash keeps "Regular".
        values.fontName = style->customFontPostscriptName();
        const qsizetype dash = values.fontName.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            values.fontStyle = values.fontName.mid(dash + 1);
    }
    // The trait bit with value 2 forces "Bold", even over a style taken from the font name and
    // also for the system font.
    if (style->fontTraits() & 2)
        values.fontStyle = QStringLiteral("Bold");
    // The size is points times the round format's pixels per point, rounded: 10 points at 1.5
    // pixels per point gives 15.
    const double pixels = style->baseFontSizeInPoints() *
                          QBTMobileScreenFormatPixelsPerPoint(QBTTizenWearableWidgetFragment::kRoundScreenFormat);
    values.fontSize = ZWFormat(QStringLiteral("%ld"), qint64(std::llround(pixels)));
    return values;
}

void QBTAppExporter_Tizen::writeMainSourceAndHeader(QBTAppPatch& graph)
{
    // The main source gets only the prefix and is written through writeSourceCode into src.
    writeSourceCode(fillCodeTemplate(templateText(QStringLiteral("tizen_main")),
                                     {{QStringLiteral("{{APP_PREFIX}}"), m_functionNamePrefix}}),
                    ZWFormat(QStringLiteral("%@.c"), m_functionNamePrefix), this);

    QBTAppPatchRootNode* root = graph.rootNode();
    std::array<double, 4> primary{0, 0, 0, 0};
    // The primary colour stays zero unless the root has a valid colour.
    if (root && root->primaryColor().isValid())
        primary = root->primaryColor().rgba_sRGB();
    // Components are scaled by 255 and truncated, so 1.0 gives 255 and 0.5 gives 127.
    const auto component = [](double value) { return ZWFormat(QStringLiteral("%d"), int(value * 255)); };
    // Text values are escaped for source code, while sizes, counts and colour components are
    // inserted as they are.
    const auto literal = [](const QString& text) { return escapeStringForSourceCode(text); };
    const TizenFontValues body = tizenValuesFromTextStyle(root ? root->bodyTextStyle().get() : nullptr);
    const TizenFontValues headline = tizenValuesFromTextStyle(root ? root->headlineTextStyle().get() : nullptr);
    const TizenFontValues action = tizenValuesFromTextStyle(root ? root->actionTextStyle().get() : nullptr);
    const QString header = fillCodeTemplate(
        templateText(QStringLiteral("tizen_main_header")),
        {{QStringLiteral("{{APP_PREFIX}}"), m_functionNamePrefix},
         {QStringLiteral("{{HEADER_GUARD_PREFIX}}"), m_functionNamePrefix.toUpper()},
         {QStringLiteral("{{APP_PACKAGE_ID}}"), literal(m_packageId)},
         {QStringLiteral("{{PRIMARY_COLOR_R}}"), component(primary[0])},
         {QStringLiteral("{{PRIMARY_COLOR_G}}"), component(primary[1])},
         {QStringLiteral("{{PRIMARY_COLOR_B}}"), component(primary[2])},
         {QStringLiteral("{{APP_BASE_FONT}}"), literal(body.fontName)},
         {QStringLiteral("{{APP_BASE_FONT_STYLE}}"), literal(body.fontStyle)},
         {QStringLiteral("{{APP_BASE_FONT_SIZE}}"), body.fontSize},
         {QStringLiteral("{{APP_HEADLINE_FONT}}"), literal(headline.fontName)},
         {QStringLiteral("{{APP_HEADLINE_FONT_STYLE}}"), literal(headline.fontStyle)},
         {QStringLiteral("{{APP_HEADLINE_FONT_SIZE}}"), headline.fontSize},
         {QStringLiteral("{{APP_ACTION_FONT}}"), literal(action.fontName)},
         {QStringLiteral("{{APP_ACTION_FONT_STYLE}}"), literal(action.fontStyle)},
         {QStringLiteral("{{APP_ACTION_FONT_SIZE}}"), action.fontSize},
         {QStringLiteral("{{MAIN_SCREEN_PAGE_COUNT}}"), ZWFormat(QStringLiteral("%ld"), mainScreenPageCount())},
         {QStringLiteral("{{MAIN_SCREEN_ENTER_FUNCTION}}"), enterScreenFunctionNameForFragment(m_satelliteMainWidgetFragment)},
         {QStringLiteral("{{UI_ELEMENT_STRUCT_MEMBER_DECLS}}"), VivuIndentedString(m_uiElementDeclsCode, 4)},
         {QStringLiteral("{{UI_FUNCTION_DECLS}}"), m_uiFunctionDeclsCode}});
    // The header goes to inc/<prefix>.h, which the archive's source files include through
    // {{PROJECT_INCLUDES}}.
    writeProjectTextFile(ZWFormat(QStringLiteral("inc/%@.h"), m_functionNamePrefix), header);
}

void QBTAppExporter_Tizen::writeIDEProjectFiles(QBTAppPatch& graph)
{
    QString cproject = templateText(QStringLiteral("tizen_project_dot_cproject"));
    // Without a .cproject template the file is skipped; an existing but empty template is still
    // filled and written.
    if (!cproject.isNull()) {
        // 1. the identifiers the template asks for
        static const QRegularExpression placeholder(QStringLiteral("\\{\\{(RANDOM_ID_[A-Za-z0-9_]*)\\}\\}"));
        // The set keeps each placeholder once, even if it occurs several times, and visits the
        // names in sorted order.
        std::set<QString> names;
        for (auto it = placeholder.globalMatch(cproject); it.hasNext();)
            names.insert(it.next().captured(1));
        // 2. drawn once, kept in the project
        QVariantMap ids = graph.customDataForExporterName(customDataName()).toMap();
        for (const QString& name : names) {
            const QVariant stored = ids.value(name);
            if (stored.isValid() && !isValidRandomId(stored))
                ZWLog(QStringLiteral("** %s: stored identifier '%@' is not a number in range; drawing a new one"),
                      ZW_METHOD_NAME, name);
            if (!isValidRandomId(stored))
                ids.insert(name, ZWFormat(QStringLiteral("%d"), KMRdUniform_i32(kRandomIdLow, kRandomIdHigh)));
            // replace fills every occurrence of the placeholder with the same identifier.
            cproject.replace(ZWFormat(QStringLiteral("{{%@}}"), name), ids.value(name).toString());
        }
        // The map is written back on each run, new draws included, which changes the project's
        // custom data.
        graph.setCustomDataForExporterName(ids, customDataName());
        // 3.
        cproject = fillCodeTemplate(cproject, {{QStringLiteral("{{PACKAGE_ID}}"), escapeStringForPlainXML(m_packageId)},
                                               {QStringLiteral("{{PROJECT_NAME}}"), m_workspaceProjectName},
                                               {QStringLiteral("{{PROJECT_NAME_LOWERCASE}}"), m_workspaceProjectName.toLower()}});
        writeProjectTextFile(QStringLiteral(".cproject"), cproject);
    }
    // 4.
    const QList<std::pair<QString, QString>> name{{QStringLiteral("{{PROJECT_NAME}}"), m_workspaceProjectName}};
    writeProjectTextFile(QStringLiteral(".project"), fillCodeTemplate(templateText(QStringLiteral("tizen_project_dot_project")), name));
    writeProjectTextFile(QStringLiteral(".tproject"), fillCodeTemplate(templateText(QStringLiteral("tizen_project_dot_tproject")), name));
    writeProjectTextFile(QStringLiteral(".exportMap"), templateText(QStringLiteral("tizen_project_dot_exportMap")));
}

void QBTAppExporter_Tizen::writeManifest()
{
    // A companion app adds the accessory-services metadata to the manifest and writes
    // res/xml/accessoryservices.xml, into the folder prepareFolders recreated empty.
    const bool companion = m_satelliteNode && m_satelliteNode->isCompanionApp();
    const QString displayName = escapeStringForPlainXML(appName());
    const QString packageId = escapeStringForPlainXML(m_packageId);
    const QString manifest = fillCodeTemplate(
        templateText(QStringLiteral("tizen_manifest_xml")),
        {{QStringLiteral("{{APP_DISPLAY_NAME}}"), displayName},
         {QStringLiteral("{{APP_VERSION}}"),
          escapeStringForPlainXML(m_versionCode.isEmpty() ? QStringLiteral("0.1.0") : m_versionCode)},
         {QStringLiteral("{{PACKAGE_ID}}"), packageId},
         {QStringLiteral("{{PROJECT_NAME}}"), m_workspaceProjectName},
         {QStringLiteral("{{PROJECT_NAME_LOWERCASE}}"), m_workspaceProjectName.toLower()},
         {QStringLiteral("{{COMPANION_APP_KEYS}}"),
          companion ? QStringLiteral("<metadata key=\"accessory-services-location\" value=\"/res/xml/accessoryservices.xml\"/>")
                    : QString()}});
    writeProjectTextFile(QStringLiteral("tizen-manifest.xml"), manifest);
    if (!companion)
        return;
    const QString services = fillCodeTemplate(templateText(QStringLiteral("tizen_accessory_services_xml")),
                                              {{QStringLiteral("{{PACKAGE_ID}}"), packageId},
                                               {QStringLiteral("{{APP_DISPLAY_NAME}}"), displayName},
                                               {QStringLiteral("{{SAP_PROFILE_ID}}"), escapeStringForPlainXML(m_companionAppProfileId)},
                                               {QStringLiteral("{{SAP_CHANNEL_ID}}"), m_companionAppChannelId}});
    writeProjectTextFile(QStringLiteral("res/xml/accessoryservices.xml"), services);
}

void QBTAppExporter_Tizen::writeIcon(QBTAppPatch& graph)
{
    QBTAppPatchRootNode* root = graph.rootNode();
    const QImage icon = root ? root->renderedImageFromIconPatch() : QImage();
    const QString fileName = ZWFormat(QStringLiteral("%@.png"), m_workspaceProjectName.toLower());
    const QString iconPath = joinPath(m_imageAssetsPath, fileName);
    const QString sharedPath = joinPath(m_sharedResourcesPath, fileName);
    // The old shared copy is removed first because QFile::copy does not overwrite an existing
    // file.
    QFile::remove(sharedPath);
    // Short-circuiting means a null image is never written. A missing root, an empty render, a
    // failed write or a failed copy each record the same single error.
    if (icon.isNull() || !_writeImage(icon, iconPath, QSize(kIconSide, kIconSide)) || !QFile::copy(iconPath, sharedPath))
        failRun(kQBTAppExportImageFileError, QStringLiteral("The app icon could not be written."));
}

void QBTAppExporter_Tizen::writeProjectFilesFromArchive()
{
    const QString archive = joinPath(m_environment.resourceFolder, QStringLiteral("tizen/tizen_project_files.zip"));
    ZWError error;
    const std::unique_ptr<QTemporaryDir> temporary = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("QBTExport"), &error);
    // The archive is unpacked into a contents subfolder of a temporary folder; without a temporary
    // folder, extraction is not attempted.
    const QString unpackedFolder = temporary ? joinPath(temporary->path(), QStringLiteral("contents")) : QString();
    const std::optional<QStringList> unpacked =
        temporary ? extractCheckedArchive(archive, unpackedFolder, &error) : std::nullopt;
    // The unpacked tree must contain an inc folder. The message uses the extraction error's
    // description if there is one, and otherwise names the missing folder.
    if (!unpacked || !QFileInfo(joinPath(unpackedFolder, QStringLiteral("inc"))).isDir()) {
        failRun(kQBTAppExportArchiveError,
                ZWFormat(QStringLiteral("The Tizen project files could not be extracted from '%@': %@"), archive,
                         error.isNull() ? QStringLiteral("it has no folder 'inc'") : error.description));
        return;
    }
    QStringList entries = *unpacked;
    // Sorting gives the entries a fixed order, independent of the archive's.
    entries.sort();
    const QString includes = ZWFormat(QStringLiteral("#include \"%@.h\"\n"), m_functionNamePrefix);
    for (const QString& entry : entries) {
        const QString source = joinPath(unpackedFolder, entry);
        if (QFileInfo(source).isDir())
            continue;
        if (entry.startsWith(QStringLiteral("inc/"))) {
            // Files of the project keep what the user changed in them.
            const QString target = joinPath(m_includesPath, entry.mid(4));
            // An include file already in the project is never replaced, so a second run keeps the
            // user's edits.
            if (QFileInfo::exists(target))
                continue;
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::copy(source, target))
                failRun(kQBTAppExportSourceFileError,
                        ZWFormat(QStringLiteral("The project file '%@' could not be copied."), entry));
        } else if (entry.startsWith(QStringLiteral("src/"))) {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly)) {
                failRun(kQBTAppExportArchiveError, ZWFormat(QStringLiteral("The project file '%@' could not be read."), entry));
                continue;
            }
            const QString text = fillCodeTemplate(QString::fromUtf8(file.readAll()),
                                                  {{QStringLiteral("{{PROJECT_INCLUDES}}"), includes},
                                                   {QStringLiteral("{{SAP_PROFILE_ID}}"), escapeStringForSourceCode(m_companionAppProfileId)},
                                                   {QStringLiteral("{{SAP_CHANNEL_ID}}"), m_companionAppChannelId}});
            // mid(4) strips "src/", so src/app.c is written as app.c in the sources folder.
            writeSourceCode(text, entry.mid(4), this);
        }
    }
}

void QBTAppExporter_Tizen::writeHostData()
{
    // Both host-data files receive the same two values, the prefix and its uppercase form used as
    // the header-guard prefix.
    const QList<std::pair<QString, QString>> values{{QStringLiteral("{{APP_PREFIX}}"), m_functionNamePrefix},
                                                    {QStringLiteral("{{HEADER_GUARD_PREFIX}}"), m_functionNamePrefix.toUpper()}};
    writeProjectTextFile(ZWFormat(QStringLiteral("inc/%@_host_data.h"), m_functionNamePrefix),
                         fillCodeTemplate(templateText(QStringLiteral("tizen_host_data_h")), values));
    writeSourceCode(fillCodeTemplate(templateText(QStringLiteral("tizen_host_data_c")), values),
                    ZWFormat(QStringLiteral("%@_host_data.c"), m_functionNamePrefix), this);
}

// --- assets

void QBTAppExporter_Tizen::writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                           const ZWObject* projectObject)
{
    // Each entry of the description is written under the same base name, taking its suffix from
    // the source, so "logo" from a.png becomes images/logo.png.
    for (auto it = description.cbegin(); it != description.cend(); ++it) {
        const QString& source = it.value();
        ZWLog(QStringLiteral("... %s, writing '%@' from '%@': %@"), ZW_METHOD_NAME, name, source, projectObject);
        ZWError error;
        // ZWConfinePath keeps the destination inside the images folder; an empty result records an
        // error and skips this entry.
        const QString destination = ZWConfinePath(
            m_imageAssetsPath, ZWFormat(QStringLiteral("%@.%@"), name, QFileInfo(source).suffix()), &error);
        if (destination.isEmpty()) {
            failRun(kQBTAppExportAssetCopyError,
                    ZWFormat(QStringLiteral("The image asset '%@' has no usable name: %@"), name, error.description));
            continue;
        }
        // Linking the temporary picture is tried first; otherwise the destination is removed
        // because QFile::copy does not overwrite.
        const bool placed = QBTLinkTemporaryPicture(source, destination) ||
                            ((void)QFile::remove(destination), QFile::copy(source, destination));
        if (!placed) {
            ZWLog(QStringLiteral("** %s: copy failed when writing asset '%@': %@"), ZW_METHOD_NAME, name, source);
            failRun(kQBTAppExportAssetCopyError,
                    ZWFormat(QStringLiteral("The image asset '%@' could not be copied from '%@'."), name, source));
            continue;
        }
        const QString fileName = QFileInfo(destination).fileName();
        // The file name is listed once even when written again, while each write adds its size to
        // the total.
        if (!writtenImageAssets().contains(fileName))
            writtenImageAssets().append(fileName);
        addWrittenImageDataSize(QFileInfo(destination).size());
    }
}
