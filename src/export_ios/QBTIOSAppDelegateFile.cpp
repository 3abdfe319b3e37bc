/*
 * Generates the app delegate class, as header and implementation, and main.m for an iOS export. A
 * single AppDelegateWriting object is built per call from the exporter and the app graph. It first
 * gathers the graph's app-delegate participants and the screens written with a class, then its
 * collect methods accumulate text into member strings such as properties, launch setup code,
 * persistence blocks, load and timer methods, watch session setup, and login and custom methods.
 * implementationText and headerText combine those strings with service code and the code template,
 * and every collect call must run before that assembly.
 */
#include "QBTIOSAppDelegateFile.h"

#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppPatchTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "QBTTextStyleDescriptor.h"
#include "TBNMutablePatch.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Removes only space characters, turning a return type such as "NSString *" into "NSString*".
QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

// The selector of the parameter text: a label before each argument's ":" but the first.
QString selectorOfParameters(const QString& parameters)
{
    // The selector starts with ":" for the first argument, whose label is the method name the
    // caller puts in front. For example, "(UIApplication *)app openURL:(NSURL *)url" gives
    // ":openURL:".
    QString selector = QStringLiteral(":");
    qsizetype at = 0;
    const qsizetype size = parameters.size();
    bool first = true;
    while (at < size) {
        while (at < size && parameters.at(at).isSpace())
            ++at;
        if (at >= size)
            break;
        // Every argument after the first needs a label followed by ":"; if no further ":" is
        // found, the scan ends.
        if (!first) {
            // the label, up to its ":"
            const qsizetype colon = parameters.indexOf(u':', at);
            if (colon < 0)
                break;
            selector += parameters.mid(at, colon - at).trimmed() + u':';
            at = colon + 1;
            while (at < size && parameters.at(at).isSpace())
                ++at;
        }
        first = false;
        // the type, nested parentheses counted
        if (at < size && parameters.at(at) == u'(') {
            int depth = 0;
            for (; at < size; ++at) {
                if (parameters.at(at) == u'(')
                    ++depth;
                else if (parameters.at(at) == u')' && --depth == 0) {
                    ++at;
                    break;
                }
            }
        }
        // the variable, up to a space, ":" or ";"
        while (at < size && parameters.at(at).isSpace())
            ++at;
        // The variable name runs up to a space, ":" or ";", and the next loop then starts at the
        // following label.
        while (at < size && !parameters.at(at).isSpace() && parameters.at(at) != u':' && parameters.at(at) != u';')
            ++at;
    }
    return selector;
}

} // namespace

QVariantMap QBTIOSAppDelegateFile::_parseMethodDeclarationString(const QString& declaration, QString* identifier)
{
    // For example, "- (void)application:(UIApplication *)app openURL:(NSURL *)url;" gives
    // returnValue "void", name "application", parameters "(UIApplication *)app openURL:(NSURL
    // *)url" and identifier "application:openURL:".
    QVariantMap result;
    qsizetype at = 0;
    // The first parenthesised text is taken as the return type, with its spaces removed.
    const qsizetype open = declaration.indexOf(u'(');
    const qsizetype close = open < 0 ? -1 : declaration.indexOf(u')', open);
    if (close >= 0) {
        result.insert(QStringLiteral("returnValue"), withoutSpaces(declaration.mid(open + 1, close - open - 1)));
        at = close + 1;
    } else {
        // No result type: the name follows the "-" or "+" of the declaration.
        while (at < declaration.size() && (declaration.at(at).isSpace() || declaration.at(at) == u'-' ||
                                           declaration.at(at) == u'+'))
            ++at;
    }
    // The name runs up to the first ":" or ";", or to the end. Without a ":" there is no
    // "parameters" entry, and the identifier is the bare name.
    qsizetype end = at;
    while (end < declaration.size() && declaration.at(end) != u':' && declaration.at(end) != u';')
        ++end;
    const QString name = declaration.mid(at, end - at).trimmed();
    result.insert(QStringLiteral("name"), name);
    QString selector = name;
    if (end < declaration.size() && declaration.at(end) == u':') {
        // The parameters run up to the ";" or, when there is none, to the end of the declaration.
        qsizetype stop = declaration.indexOf(u';', end + 1);
        if (stop < 0)
            stop = declaration.size();
        const QString parameters = declaration.mid(end + 1, stop - end - 1).trimmed();
        result.insert(QStringLiteral("parameters"), parameters);
        selector += selectorOfParameters(parameters);
    }
    // identifier may be null when only the parsed map is wanted.
    if (identifier)
        *identifier = selector;
    return result;
}

namespace {

QString literal(const QString& text)
{
    return QBTAppExporter::escapeStringForSourceCode(text);
}

QString indented(const QString& text, qint64 levels)
{
    return VivuIndentedString(text, levels);
}

// "[UIColor colorWithRed:… green:… blue:… alpha:…]" of the sRGB components; zeros without a colour.
QString colorExpression(const ZWColor& color)
{
    // An invalid colour gives all four components as zero, which is transparent black.
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"), VivuStringFromKMFloat(c[0]),
                    VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]), VivuStringFromKMFloat(c[3]));
}

const QStringList& lifecycleNames()
{
    // These are the lifecycle methods whose service code fills the template. Each name becomes a
    // {{…_CODE}} placeholder through QBTConvertCamelCaseToUnderscores and upper-casing.
    static const QStringList names = {QStringLiteral("willResignActive"),   QStringLiteral("didEnterBackground"),
                                      QStringLiteral("willEnterForeground"), QStringLiteral("didReceiveMemoryWarning"),
                                      QStringLiteral("didBecomeActive"),     QStringLiteral("willTerminate")};
    return names;
}

// A method a service plug-in declared, with the code the services wrote for it.
struct CustomMethod {
    // The parsed map from _parseMethodDeclarationString; the last parse of a repeated identifier
    // wins.
    QVariantMap declaration;
    // The services' code for the method, separated by blank lines. A method whose body stays empty
    // is neither declared nor written.
    QString body;
};

// One run of the writer: what the services, data slots, sheets and root node contribute, gathered first,
// then the header, the implementation and "main.m".
class AppDelegateWriting {
public:
    // m_root is null when the exporter's root node is not an app patch root, and its uses below
    // check for that. Services are the nodes that have an app-delegate participant writer. Screens
    // are the fragments the exporter gave a class, so unwritten screens are never referenced in
    // generated code.
    AppDelegateWriting(QBTAppExporter_iOS7& exporter, TBNMutablePatch& graph)
        : m_exporter(exporter), m_graph(graph), m_root(dynamic_cast<QBTAppPatchRootNode*>(exporter.rootNode().get())),
          m_delegateClass(exporter.appDelegateClassName()),
          m_navClass(ZWFormat(QStringLiteral("%@RootNavController"), exporter.classPrefix()))
    {
        for (const TBNNodePtr& node : graph.allNodes()) {
            if (const auto participant =
                    (node ? QBTExportWriterFor<QBTIOSAppDelegateParticipant>(*node, &exporter) : nullptr))
                m_services.append(participant);
            if (auto* screen = dynamic_cast<QBTFragment*>(node.get())) {
                const QString className = exporter.classNameForWrittenFragment(screen);
                if (!className.isNull())
                    m_screens.append({screen, className});
            }
        }
    }

    void write();

private:
    QString servicesCodeForMethod(const QString& method, const QString& format);
    void collectDataSlots();
    void collectDataSheets();
    void collectCloudLogin();
    void collectCustomMethods();
    QString firstLaunchCode();
    QString styleCode();
    QString colorOverride(const ZWObjectPtr& slot, const QString& assignment);
    QString fontAttributeLine(const std::shared_ptr<QBTTextStyleDescriptor>& style);
    QString headerText();
    QString implementationText();
    void collectWatchApp();
    QString watchSection() const;
    QString watchScreenRoutes() const;

    QBTAppExporter_iOS7& m_exporter;
    TBNMutablePatch& m_graph;
    QBTAppPatchRootNode* m_root;
    const QString m_delegateClass;
    const QString m_navClass;
    QList<std::shared_ptr<QBTIOSAppDelegateParticipant>> m_services;
    QList<std::pair<QBTFragment*, QString>> m_screens; // written screens in graph order, with their classes

    // Imports from sheets, load services and the login writer, filled into the header's
    // {{IMPORTS}} placeholder.
    QString m_headerImports;
    // Private properties returned by load services, filled into {{PRIVATEPROPS}}.
    QString m_privateProperties;
    QString m_headerDeclarations; // load-method declarations
    QString m_slotProperties;
    QString m_sheetProperties;
    // Statements that run at the start of application:didFinishLaunchingWithOptions:, before the
    // window is created.
    QString m_setupCode;
    // The per-slot blocks inside observeValueForKeyPath: that store persisted slots.
    QString m_persistenceBlocks;
    // The entries of the dataSlotValues dictionary literal.
    QString m_slotMapEntries;
    // Code run after the window exists, which is either the first-launch call or the login
    // presentation.
    QString m_launchCode;
    QString m_loginMethod;
    // Sheet variables whose cached data is released on a memory warning.
    QStringList m_sheetVariables;
    std::map<QString, QString> m_extraMethods; // name → text; the order is the names'
    // The watch app: its node's writer, and the variable and name of the sheet that feeds the watch.
    std::shared_ptr<QBTIOSWatchAppExporting> m_watch;
    QString m_watchSheetVariable;
    QString m_watchSheetName;
    // Custom method identifiers in the order they were first declared; m_customMethods holds each
    // one's declaration and body.
    QStringList m_customMethodOrder;
    QHash<QString, CustomMethod> m_customMethods;
};

// Asks every service, in graph order, for code for `method`, and wraps each non-empty answer with
// `format`, whose %@ receives the answer.
QString AppDelegateWriting::servicesCodeForMethod(const QString& method, const QString& format)
{
    QString code;
    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        const QString answer = service->writeIOSCodeForAppDelegateMethod(method, &m_exporter);
        if (!answer.isEmpty())
            code += ZWFormat(format, answer);
    }
    return code;
}

void AppDelegateWriting::collectDataSlots()
{
    // Each slot variable gets one property, one observer registration and one dataSlotValues
    // entry, in the table's key order.
    const auto& slotTable = m_exporter.dataSlotsByVarName();
    bool persistedImage = false;
    for (auto it = slotTable.cbegin(); it != slotTable.cend(); ++it) {
        const QString& variable = it.key();
        const auto* value = dynamic_cast<const QBTDataSlotValue*>(it.value().get());
        const auto* node = dynamic_cast<const QBTDataSlotNode*>(it.value().get());
        // A slot is an image when its value object says so, and persistence comes from its node.
        // An object that matches neither cast is written as a text slot with no persistence and no
        // default.
        const bool image = value && value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeImage;
        const bool persisted = node && node->runtimeLocalPersistenceEnabled();
        const QString key = literal(variable);
        m_slotProperties += ZWFormat(QStringLiteral("@property (strong, nonatomic) %@ *%@;\n"),
                                     image ? QStringLiteral("UIImage") : QStringLiteral("NSString"), variable);

        QString initial;
        if (persisted && image) {
            // The stored text is "documents://<file>"; anything else restores no image.
            initial = ZWFormat(QStringLiteral("[self _imageAtDocumentsURL:[[NSUserDefaults standardUserDefaults] "
                                              "objectForKey:@\"%@\"] inFolder:documentsPath]"),
                               key);
            persistedImage = true;
        } else if (persisted) {
            initial = ZWFormat(QStringLiteral("[[NSUserDefaults standardUserDefaults] objectForKey:@\"%@\"]"), key);
        }
        // Only text slots have a default value, and after a persisted read it becomes the
        // fallback. A persisted slot defaulting to "Hi" starts as [[NSUserDefaults …]
        // objectForKey:@"key"] ?: @"Hi".
        const QString defaultText = value && !image ? value->objectValue().toString() : QString();
        if (!defaultText.isEmpty())
            initial += (initial.isEmpty() ? QStringLiteral("") : QStringLiteral(" ?: ")) +
                       ZWFormat(QStringLiteral("@\"%@\""), literal(defaultText));
        if (!initial.isEmpty())
            m_setupCode += ZWFormat(QStringLiteral("self.%@ = %@;\n"), variable, initial);
        // Every slot is observed, persisted or not, because observeValueForKeyPath: re-applies the
        // styles on any change, and colour overrides in the styles read slots.
        m_setupCode += ZWFormat(QStringLiteral("[self addObserver:self forKeyPath:@\"%@\" options:0 context:NULL];\n\n"),
                                key);

        if (persisted) {
            m_persistenceBlocks += ZWFormat(QStringLiteral("    if ([keyPath isEqualToString:@\"%@\"]) {\n"), key);
            if (image) {
                m_persistenceBlocks += ZWFormat(
                    QStringLiteral(
                        "        UIImage *image = self.%@;\n"
                        "        NSString *documentsPath = [NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, "
                        "NSUserDomainMask, YES) firstObject];\n"
                        "        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), ^{\n"
                        "            [UIImagePNGRepresentation(image) writeToFile:[documentsPath "
                        "stringByAppendingPathComponent:@\"%@.png\"] atomically:YES];\n"
                        "        });\n"
                        "        [[NSUserDefaults standardUserDefaults] setObject:@\"documents://%@.png\" forKey:@\"%@\"];\n"),
                    variable, key, key, key);
            } else {
                m_persistenceBlocks += ZWFormat(
                    QStringLiteral("        [[NSUserDefaults standardUserDefaults] setObject:self.%@ forKey:@\"%@\"];\n"),
                    variable, key);
            }
            m_persistenceBlocks += QStringLiteral("    }\n");
        }
        // Each entry is keyed by the slot's name, or by the variable when the table value is null.
        // Nil values become empty strings, because a dictionary literal cannot hold nil.
        m_slotMapEntries += ZWFormat(QStringLiteral("         @\"%@\": self.%@ ?: @\"\",\n"),
                                     literal(it.value() ? it.value()->name() : variable), variable);
    }
    if (!slotTable.isEmpty())
        m_slotProperties += QStringLiteral("\n");
    if (persistedImage) {
        m_setupCode = QStringLiteral("\nNSString *documentsPath = [NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, "
                                     "NSUserDomainMask, YES) firstObject];\n") +
                      m_setupCode;
        m_extraMethods[QStringLiteral("_imageAtDocumentsURL")] = QStringLiteral(
            "- (UIImage *)_imageAtDocumentsURL:(id)url inFolder:(NSString *)folder\n"
            "{\n"
            "    if ( ![url isKindOfClass:[NSString class]] || ![url hasPrefix:@\"documents://\"]) {\n"
            "        return nil;\n"
            "    }\n"
            "    return [UIImage imageWithContentsOfFile:[folder stringByAppendingPathComponent:[url substringFromIndex:12]]];\n"
            "}\n");
    }
}

void AppDelegateWriting::collectDataSheets()
{
    QString sheetImports;
    QString serviceImports;
    QHash<QString, QString> loadMethodsByServiceName; // null: the service wrote no load method
    // Only sheets that the exporter wrote a class for and gave an app-data variable are set up.
    for (const TBNNodePtr& node : m_graph.allNodes()) {
        auto* sheet = dynamic_cast<QBTDataSheetNode*>(node.get());
        const QString className = sheet ? m_exporter.classNameForWrittenFragment(sheet) : QString();
        const QString variable = sheet ? m_exporter.dataSheetAppDataKeysMap().value(sheet) : QString();
        if (className.isNull() || variable.isEmpty())
            continue;
        m_sheetVariables.append(variable);
        m_sheetProperties += ZWFormat(QStringLiteral("@property (strong, nonatomic) %@ *%@;\n"), className, variable);
        sheetImports += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), className);

        m_setupCode += ZWFormat(QStringLiteral("self.%@ = [[%@ alloc] init];\n"), variable, className);
        // A non-empty web service query is set on the sheet object right after the object is
        // created.
        if (!sheet->webServiceQuery().isEmpty())
            m_setupCode += ZWFormat(QStringLiteral("self.%@.query = @\"%@\";\n"), variable, literal(sheet->webServiceQuery()));
        m_setupCode += QStringLiteral("\n");

        const QBTProjectNodePtr serviceNode = sheet->webServiceNode();
        const auto loading =
            (serviceNode ? QBTExportWriterFor<QBTIOSDataSheetLoading>(*serviceNode, &m_exporter) : nullptr);
        if (!loading)
            continue;
        const QString serviceName = serviceNode->name();
        const QString loadMethod = ZWFormat(QStringLiteral("loadData_%@"), QBTAppExporter::sanitizeNameForSourceCode(serviceName));
        // Each web service gets one load method, however many sheets use it. The map remembers the
        // method name, or a null value for a service that wrote nothing, so no service is asked
        // twice.
        if (!loadMethodsByServiceName.contains(serviceName)) {
            const QString declaration =
                ZWFormat(QStringLiteral("- (void)%@:(NSString *)servicePath intoDataSheet:(id)dataSheet"), loadMethod);
            QString imports, privateProperties;
            // The service writes the whole method for the given declaration and is handed the
            // completion statement that tells the sheet its rows changed. It may also return
            // imports and private properties.
            const QString body = loading->writeIOSCodeForDataSheetLoadWithMethodDecl(
                declaration, &m_exporter, QStringLiteral("dataSheet"), sheet->webServiceQuery(),
                QStringLiteral("[dataSheet notifyRowsModified];"), &imports, &privateProperties);
            if (body.isEmpty()) {
                // No method to call: the sheets of this service are not loaded.
                ZWLog(QStringLiteral("** %s: web service '%@' wrote no load method"), ZW_METHOD_NAME, serviceName);
                loadMethodsByServiceName.insert(serviceName, QString());
                continue;
            }
            loadMethodsByServiceName.insert(serviceName, loadMethod);
            m_extraMethods[serviceName] = body;
            m_headerDeclarations += ZWFormat(QStringLiteral("\n%@;\n"), declaration);
            serviceImports += imports;
            m_privateProperties += privateProperties;
        }
        if (loadMethodsByServiceName.value(serviceName).isNull())
            continue;
        const QString load = ZWFormat(QStringLiteral("[self %@:@\"%@\" intoDataSheet:self.%@];\n"), loadMethod,
                                      literal(sheet->webServicePath()), variable);
        m_setupCode += load;
        // A sheet not driven by a data slot is refreshed by a repeating timer, and each such sheet
        // gets its own timer method repeating the load call. The interval is at least one second
        // and written with one decimal, so 0.25 becomes 1.0 and 30 stays 30.0.
        if (!sheet->updatesContentFromDataSlot()) {
            const double interval = std::max(1.0, loading->dataSheetUpdateInterval_iOS());
            m_setupCode += VivuCodeFormat(QStringLiteral("[NSTimer scheduledTimerWithTimeInterval:%.1f target:self "
                                                   "selector:@selector(_updateTimer_%@:) userInfo:nil repeats:YES];\n"),
                                    interval, variable);
            m_extraMethods[serviceName + QStringLiteral("_update_") + variable] =
                ZWFormat(QStringLiteral("- (void)_updateTimer_%@:(NSTimer *)timer\n{\n    %@}\n\n"), variable, load);
        }
        m_setupCode += QStringLiteral("\n");
    }
    // Sheet imports come before service imports.
    m_headerImports += sheetImports + serviceImports;
    // The style call closes the slot and sheet setup; watch session code added later follows it.
    m_setupCode += QStringLiteral("\n[self _applyStyles];\n\n");
}

void AppDelegateWriting::collectWatchApp()
{
    // m_watch is set only when the exporter has a watch app node with a watch writer. Without it,
    // watchSection and watchScreenRoutes write nothing.
    const ZWObjectPtr node = m_exporter.watchAppNode();
    m_watch = node ? QBTExportWriterFor<QBTIOSWatchAppExporting>(*node, &m_exporter) : nullptr;
    if (!m_watch)
        return;
    // The sheet whose rows the watch shows: an expanding screen's, or the sheet of a screen filled from a row.
    const auto* screen = dynamic_cast<const QBTSequenceFragment*>(m_watch->watchFragment());
    const QBTDataSheetNodePtr sheet =
        screen && (screen->makesAutoexpandingSequenceFromDataSheet() || screen->takeContentsFromDataSheet())
            ? screen->sourceDataSheet()
            : nullptr;
    // When the sheet was not written, the watch session is still set up, but the code answers no
    // sheet requests and sends no change messages.
    if (sheet) {
        m_watchSheetVariable = m_exporter.dataSheetAppDataKeysMap().value(sheet.get());
        if (m_watchSheetVariable.isEmpty())
            ZWLog(QStringLiteral("** %s: the watch's data sheet '%@' was not written"), ZW_METHOD_NAME, sheet->name());
        else
            m_watchSheetName = sheet->name();
    }
    // The session answers the watch; the sheet's changes are sent to it (observed only when there is a sheet,
    // whose method then exists).
    m_setupCode += QStringLiteral("\nif ([WCSession isSupported]) {\n    WCSession *session = [WCSession defaultSession];\n"
                                  "    session.delegate = (id)self;\n    [session activateSession];\n");
    if (!m_watchSheetVariable.isEmpty())
        m_setupCode += QStringLiteral("    [[NSNotificationCenter defaultCenter] addObserver:self "
                                      "selector:@selector(watchAppDataSheetModified:) name:@\"DataSheetModified\" object:nil];\n");
    m_setupCode += QStringLiteral("}\n\n");
}

QString AppDelegateWriting::watchSection() const
{
    if (!m_watch)
        return QString();
    // The reply handler answers the "updateDataSheet" request for the watch's sheet with its rows,
    // or with an empty array when the rows are nil.
    QString text = QStringLiteral(
        "\n#pragma mark --- WCSessionDelegate methods ---\n\n"
        "- (void)session:(WCSession *)session didReceiveMessage:(NSDictionary<NSString *, id> *)message "
        "replyHandler:(void(^)(NSDictionary<NSString *, id> *replyMessage))replyHandler\n{\n"
        "    NSString *request = [message objectForKey:@\"request\"];\n");
    const QString sheetName = literal(m_watchSheetName);
    if (!m_watchSheetVariable.isEmpty()) {
        text += QStringLiteral("    if ([request isEqualToString:@\"updateDataSheet\"] && [message[@\"sheetName\"] isEqual:@\"") +
                sheetName + QStringLiteral("\"]) {\n        replyHandler(@{@\"rows\": self.") + m_watchSheetVariable +
                QStringLiteral(".rows ?: @[]});\n        return;\n    }\n");
    }
    // Every request is answered, so that the watch does not wait for a reply that never comes.
    text += QStringLiteral("    NSLog(@\"** %s: unknown request '%@'\", __func__, request);\n    replyHandler(@{});\n}\n");
    // Change notifications from other objects, or arriving while the session is not activated, are
    // ignored. Otherwise the rows are sent to the watch with no reply expected, and a send failure
    // is only logged.
    if (!m_watchSheetVariable.isEmpty()) {
        text += QStringLiteral("\n- (void)watchAppDataSheetModified:(NSNotification *)notification\n{\n"
                               "    WCSession *session = [WCSession defaultSession];\n"
                               "    if (session.activationState != WCSessionActivationStateActivated || "
                               "notification.object != self.") +
                m_watchSheetVariable +
                QStringLiteral(") {\n        return;\n    }\n"
                               "    [session sendMessage:@{@\"notification\": @\"dataSheetUpdated\", @\"sheetName\": @\"") +
                sheetName + QStringLiteral("\", @\"rows\": self.") + m_watchSheetVariable +
                QStringLiteral(".rows ?: @[]}\n        replyHandler:nil\n        errorHandler:^(NSError *error) {\n"
                               "            NSLog(@\"** %s: the watch was not told: %@\", __func__, error);\n        }];\n}\n");
    }
    // The watch's actions arrive as messages without a reply; the session calls this on its own queue.
    const QString handler = m_watch->remoteActionMethodHandlerCodeForAppDelegate();
    // Without handler code from the watch writer, incoming actions are only logged.
    text += QStringLiteral("\n- (void)session:(WCSession *)session didReceiveMessage:(NSDictionary<NSString *, id> *)message\n{\n"
                           "    NSString *type = message[@\"type\"];\n") +
            (handler.isEmpty() ? QStringLiteral("    NSLog(@\"** %s: no action '%@'\", __func__, type);\n") : indented(handler, 4)) +
            QStringLiteral("}\n\n");
    return text;
}

QString AppDelegateWriting::watchScreenRoutes() const
{
    QString routes;
    if (!m_watch)
        return routes;
    // Each screen targeted by the watch's URL actions becomes an if-block matched on the sanitized
    // screen name. The block presents a new controller without animation and returns YES, and the
    // blocks fill the template's {{OPENURL_SCREENROUTES}} placeholder.
    for (QBTFragment* screen : m_watch->fragmentsTargetedByURLActions()) {
        const QString className = screen ? m_exporter.classNameForWrittenFragment(screen) : QString();
        // Screens without a written class are logged and skipped, because the generated code could
        // not name their class.
        if (className.isNull()) {
            ZWLog(QStringLiteral("** %s: the screen opened by the watch was not written: %@"), ZW_METHOD_NAME,
                  screen ? screen->name() : QString());
            continue;
        }
        routes += QStringLiteral("if ([targetScreen isEqualToString:@\"") +
                  literal(QBTAppExporter::sanitizeNameForSourceCode(screen->name())) +
                  QStringLiteral("\"]) {\n    id viewCtrl = [[") + className +
                  QStringLiteral(" alloc] init];\n    [self.window.rootViewController presentViewController:viewCtrl "
                                 "animated:NO completion:NULL];\n    return YES;\n}\n");
    }
    return routes;
}

void AppDelegateWriting::collectCloudLogin()
{
    // Without a login service, launching goes straight to the first screen.
    m_launchCode = QStringLiteral("[self _goToFirstLaunch];\n");
    const ZWObjectPtr serviceNode = m_exporter.cloudLoginAndDataWebService();
    const auto login =
        (serviceNode ? QBTExportWriterFor<QBTIOSCloudLoginProviding>(*serviceNode, &m_exporter) : nullptr);
    if (!login)
        return;
    const auto* node = dynamic_cast<const TBNNode*>(serviceNode.get());
    // The login method's name comes from the sanitized service node name, or from an empty name
    // when the object is not a node.
    const QString method = ZWFormat(QStringLiteral("presentLogin_%@"),
                                    QBTAppExporter::sanitizeNameForSourceCode(node ? node->name() : QString()));
    QString complete;
    // Each written sheet with local persistence is told, through the app delegate, that login
    // completed, before the app goes to the first screen.
    for (const TBNNodePtr& graphNode : m_graph.allNodes()) {
        auto* sheet = dynamic_cast<QBTDataSheetNode*>(graphNode.get());
        const QString variable = sheet && !m_exporter.classNameForWrittenFragment(sheet).isNull()
                                     ? m_exporter.dataSheetAppDataKeysMap().value(sheet)
                                     : QString();
        if (!variable.isEmpty() && sheet->runtimeLocalPersistenceEnabled())
            complete += ZWFormat(QStringLiteral("[appDelegate.%@ cloudLoginWasCompleted];\n"), variable);
    }
    // The app delegate variable only when a sheet uses it (an unused variable would not compile cleanly).
    if (!complete.isEmpty())
        complete = ZWFormat(QStringLiteral("%@ *appDelegate = (%@ *)[UIApplication sharedApplication].delegate;\n"),
                            m_delegateClass, m_delegateClass) +
                   complete;
    complete += QStringLiteral("[self _goToFirstLaunch];\n");
    QString imports;
    // The login writer wraps the completion code in its presentation method. Its imports are kept
    // even when it writes no method, in which case launching stays unchanged.
    const QString text = login->writeIOSCodeForPresentLoginWithMethodName(method, &m_exporter, indented(complete, 4), &imports);
    m_headerImports += imports;
    if (text.isEmpty())
        return;
    m_loginMethod = text;
    // When there is a login method, launching presents the login first, and its completion code
    // then goes to the first screen.
    m_launchCode = ZWFormat(QStringLiteral("[self %@:launchOptions];\n"), method);
}

void AppDelegateWriting::collectCustomMethods()
{
    // Declarations from every service are parsed first. A repeated identifier keeps its first
    // position and takes the latest declaration.
    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        const QStringList declarations = service->getIOSCustomAppDelegateMethodDeclarationsWithExporter(&m_exporter);
        if (declarations.isEmpty())
            continue;
        for (const QString& declaration : declarations) {
            QString identifier;
            const QVariantMap parsed = QBTIOSAppDelegateFile::_parseMethodDeclarationString(declaration, &identifier);
            if (!m_customMethods.contains(identifier))
                m_customMethodOrder.append(identifier);
            m_customMethods[identifier].declaration = parsed;
        }
        // Each service is then asked for code for every identifier gathered so far, including
        // identifiers declared by earlier services, and non-empty answers are appended to that
        // method's body.
        for (const QString& identifier : m_customMethodOrder) {
            const QString code = service->writeIOSCodeForAppDelegateMethod(identifier, &m_exporter);
            if (code.isEmpty())
                continue;
            QString& body = m_customMethods[identifier].body;
            if (!body.isEmpty())
                body += QStringLiteral("\n");
            body += code + QStringLiteral("\n");
        }
    }
}

QString AppDelegateWriting::firstLaunchCode()
{
    // The root node's first-launch target decides how the app starts. Without a root there is no
    // target, and the fallback branch is used.
    const TBNNodePtr target = m_root ? m_root->firstLaunchFragment() : nullptr;
    QString code;
    const auto* switchNode = dynamic_cast<const QBTSwitchNode*>(target.get());
    const QString switchVariable =
        switchNode && switchNode->dataSlot() ? m_exporter._varNameForDataSlotNamed(switchNode->dataSlot()->name()) : QString();
    // A switch bound to a data slot picks the first screen at run time by looking up the slot's
    // value through viewControllerClassByScreenName:. An unknown name throws instead of starting
    // without a screen.
    if (!switchVariable.isEmpty()) {
        code = ZWFormat(QStringLiteral("Class cls = [self viewControllerClassByScreenName:self.%@];\n"
                                       "if ( !cls) {\n"
                                       "    @throw [NSException exceptionWithName:NSGenericException reason:@\"Unable to "
                                       "determine first launch target\" userInfo:nil];\n"
                                       "}\n"
                                       "id firstLaunchViewCtrl = [[cls alloc] init];\n"),
                        switchVariable);
    } else {
        QString className = m_exporter.rootViewControllerClassName();
        // The fallback is the first written screen in graph order, or a plain UIViewController
        // when no screen was written; either way a warning is recorded.
        if (className.isEmpty()) {
            // Without a first screen the app still needs a controller to start with.
            className = m_screens.isEmpty() ? QStringLiteral("UIViewController") : m_screens.first().second;
            m_exporter.warnings().append(ZWFormat(
                QStringLiteral("The app has no first screen for iOS; it starts with %@."), className));
        }
        code = ZWFormat(QStringLiteral("%@ *firstLaunchViewCtrl = [[%@ alloc] init];\n"), className, className);
        const auto* menu = dynamic_cast<const QBTMenuFragment*>(target.get());
        // For a tab-bar menu, a target page index of 1 or more selects that tab, one lower because
        // the generated index counts from 0: page 3 gives setSelectedIndex:2. The call is skipped
        // when the fallback class is used, since that class need not be a tab bar controller.
        if (menu && menu->menuFormat() == QBTMenuFormatTabBar && m_root->firstLaunchTargetPageIdx() >= 1 &&
            !m_exporter.rootViewControllerClassName().isEmpty())
            code += ZWFormat(QStringLiteral("[firstLaunchViewCtrl setSelectedIndex:%ld];\n"),
                             m_root->firstLaunchTargetPageIdx() - 1);
    }
    const auto* screen = dynamic_cast<const QBTFragment*>(target.get());
    // The navigation bar is hidden unless the target is a screen that has one.
    const bool hasNavBar = screen && screen->hasNavBar();
    code += ZWFormat(QStringLiteral("%@ *nav = [[%@ alloc] initWithRootViewController:firstLaunchViewCtrl];\n"
                                    "nav.delegate = (id)self;\n"
                                    "nav.interactivePopGestureRecognizer.delegate = (id)self;  // swipe back doesn't work "
                                    "without.\n"
                                    "nav.interactivePopGestureRecognizer.enabled = %@;\n"
                                    "nav.navigationBarHidden = %@;\n"
                                    "self.window.rootViewController = nav;\n"),
                     m_navClass, m_navClass,
                     m_root && m_root->swipeBackNavigationEnabled() ? QStringLiteral("YES") : QStringLiteral("NO"),
                     hasNavBar ? QStringLiteral("NO") : QStringLiteral("YES"));
    return code;
}

QString AppDelegateWriting::colorOverride(const ZWObjectPtr& slot, const QString& assignment)
{
    // Only slots that are graph nodes can be read. An unreadable slot is logged and leaves the
    // constant colour in place.
    const auto* slotNode = dynamic_cast<const TBNNode*>(slot.get());
    if (!slotNode)
        return QString();
    const QString read = m_exporter._writeDataAccessForDataSlotNamed(slotNode->name());
    if (read.isEmpty()) {
        ZWLog(QStringLiteral("** can't find data slot '%@'"), slotNode->name());
        return QString();
    }
    // The conversion code performs `assignment` inside its own brace block, so any variables it
    // declares stay apart from those of the other overrides.
    return ZWFormat(QStringLiteral("    {\n%@    }\n"),
                    indented(QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(read, assignment), 8));
}

QString AppDelegateWriting::fontAttributeLine(const std::shared_ptr<QBTTextStyleDescriptor>& style)
{
    // No attribute line is written for a system font, a style without a font name, or a font the
    // exporter cannot export; a renamed font is used under its new name.
    if (!style || style->useSystemFont())
        return QString();
    QString fontName = style->customFontPostscriptName();
    QString changedName;
    if (fontName.isEmpty() || !m_exporter.canExportFont(fontName, &changedName))
        return QString();
    if (!changedName.isEmpty())
        fontName = changedName;
    m_exporter.registerFontNamed(fontName, m_root);
    // The size is the base size in points times half of format 5's pixels per point, rounded to
    // one decimal: a product of 17.34 becomes round(173.4)/10 = 17.3.
    const double size = std::round(style->baseFontSizeInPoints() * 10 * QBTMobileScreenFormatPixelsPerPoint(5) * 0.5) / 10;
    return VivuCodeFormat(QStringLiteral("            NSFontAttributeName: [UIFont fontWithName:@\"%@\" size:%.1f],\n"),
                    literal(fontName), size);
}

QString AppDelegateWriting::styleCode()
{
    // Navigation bar styles apply to the root navigation class and to every written tab-bar screen
    // class.
    QStringList containers = {m_navClass};
    for (const auto& [screen, className] : m_screens) {
        const auto* menu = dynamic_cast<const QBTMenuFormatting*>(screen);
        if (menu && menu->menuFormat() == QBTMenuFormatTabBar)
            containers.append(className);
    }
    const QBTAppPatchRootNode* root = m_root;
    QString code = ZWFormat(QStringLiteral("    UIColor *baseTintColor = %@;\n"),
                            colorExpression(root ? root->highlightColor() : ZWColor()));
    if (root)
        code += colorOverride(root->hightlightColorDataSlot(), QStringLiteral("baseTintColor = color;\n"));
    // The base tint reaches all views inside each written screen through appearance proxies.
    for (const auto& screen : m_screens)
        code += ZWFormat(QStringLiteral("    [UIView appearanceWhenContainedIn:[%@ class], nil].tintColor = baseTintColor;\n"),
                         screen.second);
    for (const QString& container : containers)
        code += ZWFormat(
            QStringLiteral("    [UINavigationBar appearanceWhenContainedIn:[%@ class], nil].tintColor = baseTintColor;\n"),
            container);
    code += QStringLiteral("    \n");

    code += ZWFormat(QStringLiteral("    UIColor *primaryTintColor = %@;\n"),
                     colorExpression(root ? root->primaryColor() : ZWColor()));
    if (root)
        code += colorOverride(root->primaryColorDataSlot(), QStringLiteral("primaryTintColor = color;\n"));
    // The tab bar's tint is set on the global appearance proxy, not per container.
    code += QStringLiteral("    [UITabBar appearance].barTintColor = primaryTintColor;\n");
    for (const QString& container : containers)
        code += ZWFormat(
            QStringLiteral("    [UINavigationBar appearanceWhenContainedIn:[%@ class], nil].barTintColor = primaryTintColor;\n"),
            container);
    code += QStringLiteral("    \n");

    const QString titleFont = fontAttributeLine(root ? root->navBarTitleStyle() : nullptr);
    const QString actionFont = fontAttributeLine(root ? root->actionTextStyle() : nullptr);
    code += ZWFormat(QStringLiteral("    UIColor *navBarTitleColor = %@;\n"),
                     colorExpression(root ? root->navBarTitleColor() : ZWColor()));
    if (root)
        code += colorOverride(root->navBarTitleColorDataSlotNode(), QStringLiteral("navBarTitleColor = color;\n"));
    // The title attributes include the custom font line, when there is one, ahead of the colour.
    for (const QString& container : containers)
        code += ZWFormat(QStringLiteral("    [UINavigationBar appearanceWhenContainedIn:[%@ class], nil].titleTextAttributes = @{\n"
                                        "%@            NSForegroundColorAttributeName: navBarTitleColor\n"
                                        "        };\n"),
                         container, titleFont);
    code += QStringLiteral("    \n");
    for (const QString& container : containers)
        code += ZWFormat(QStringLiteral("    [[UIBarButtonItem appearanceWhenContainedIn:[UINavigationBar class], [%@ class], nil]\n"
                                        "        setTitleTextAttributes: @{\n"
                                        "%@            NSForegroundColorAttributeName: baseTintColor\n"
                                        "        } forState:UIControlStateNormal];\n"),
                         container, actionFont);
    // The current root navigation bar is also set directly, because appearance settings do not
    // reach bars already on screen. At launch this method runs from the setup code before the
    // window exists, so these lines take effect on later calls from observeValueForKeyPath:.
    code += QStringLiteral("    \n"
                           "    UINavigationController *nav = (id)self.window.rootViewController;\n"
                           "    nav.navigationBar.barTintColor = primaryTintColor;\n"
                           "    nav.navigationBar.tintColor = navBarTitleColor;\n"
                           "    nav.navigationBar.titleTextAttributes = @{\n"
                           "            NSForegroundColorAttributeName: navBarTitleColor\n"
                           "        };\n");
    return code;
}

QString AppDelegateWriting::headerText()
{
    // {{IMPORTS}} and {{PRIVATEPROPS}} stay as placeholders until all imports and properties are
    // known, and fillCodeTemplate then fills both.
    QString text = ZWFormat(QStringLiteral("/*\n%@*/\n\n"), m_exporter._headerCommentText()) +
                   QStringLiteral("#import <UIKit/UIKit.h>\n{{IMPORTS}}\n");
    const auto* traits = dynamic_cast<const QBTAppPatchTraits*>(&m_graph);
    // A localization sheet adds a <prefix>LocalizedString macro that falls back to the given value
    // when the sheet has no string for the key.
    if (traits && traits->localizationSheet())
        text += ZWFormat(QStringLiteral("#define %@LocalizedString(key, value) ([[(%@ *)[UIApplication sharedApplication]."
                                        "delegate dataSheetLocalizationSheet] localizedStringForKey:key] ?: value)\n\n"),
                         m_exporter.classPrefix(), m_delegateClass);

    // The navigation protocols are always declared, because the delegate serves as navigation
    // delegate and transition animator; services add their own protocols.
    QString protocols = QStringLiteral(", UINavigationControllerDelegate, UIViewControllerAnimatedTransitioning");
    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        for (const QString& protocol : service->getIOSAppDelegateProtocolsWithExporter(&m_exporter))
            protocols += ZWFormat(QStringLiteral(", %@"), protocol);
    }
    text += ZWFormat(QStringLiteral("@interface %@ : UIResponder <UIApplicationDelegate%@>\n"), m_delegateClass, protocols);
    text += QStringLiteral("\n@property (strong, nonatomic) UIWindow *window;\n\n"
                           "- (Class)viewControllerClassByScreenName:(NSString *)name;\n"
                           "{{PRIVATEPROPS}}\n"
                           "@property (readonly, nonatomic) NSDictionary *dataSlotValues;\n");
    text += m_slotProperties;
    const QVariantMap& keys = m_exporter.appDataKeysByVarName();
    // App data keys get properties too: UIImage when their "type" entry is "image", NSString
    // otherwise.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const bool image = it.value().toMap().value(QStringLiteral("type")).toString() == QLatin1String("image");
        text += ZWFormat(QStringLiteral("@property (strong, nonatomic) %@ *%@;\n"),
                         image ? QStringLiteral("UIImage") : QStringLiteral("NSString"), it.key());
    }
    // Sheet properties and load-method declarations follow the slot and app-data properties.
    text += m_sheetProperties + m_headerDeclarations;

    QString imports = m_headerImports;
    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        const QString serviceImports = service->getIOSAppDelegateImportsWithExporter(&m_exporter);
        if (!serviceImports.isNull())
            imports += serviceImports + QStringLiteral("\n");
    }
    // Module imports from every node are deduplicated and sorted by the std::set.
    std::set<QString> modules;
    for (const TBNNodePtr& node : m_graph.allNodes()) {
        if (const auto importing = (node ? QBTExportWriterFor<QBTIOSModuleImporting>(*node, &m_exporter) : nullptr)) {
            for (const QString& module : importing->getIOSModuleImportsWithExporter(&m_exporter))
                modules.insert(module);
        }
    }
    for (const QString& module : modules)
        imports += ZWFormat(QStringLiteral("@import %@;\n"), module);
    text = QBTAppExporter::fillCodeTemplate(text, {{QStringLiteral("{{IMPORTS}}"), imports},
                                                   {QStringLiteral("{{PRIVATEPROPS}}"), m_privateProperties}});

    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        const QString interfaceCode = service->writeIOSCustomAppDelegateInterfaceCodeWithExporter(&m_exporter);
        if (!interfaceCode.isNull())
            text += ZWFormat(QStringLiteral("\n%@"), interfaceCode);
    }
    bool first = true;
    // Only custom methods with a body are declared, with a blank line before the first one. Each
    // declaration is rebuilt from the name, a ":" when there were parameters, and the parameter
    // text, with void when no return type was parsed.
    for (const QString& identifier : m_customMethodOrder) {
        const CustomMethod& method = m_customMethods[identifier];
        if (method.body.isEmpty())
            continue;
        const QString parameters = method.declaration.value(QStringLiteral("parameters")).toString();
        const QString returnValue = method.declaration.value(QStringLiteral("returnValue")).toString();
        text += ZWFormat(QStringLiteral("%@- (%@)%@%@%@;\n"), first ? QStringLiteral("\n") : QStringLiteral(""),
                         returnValue.isEmpty() ? QStringLiteral("void") : returnValue,
                         method.declaration.value(QStringLiteral("name")).toString(),
                         method.declaration.contains(QStringLiteral("parameters")) ? QStringLiteral(":") : QStringLiteral(""),
                         parameters);
        first = false;
    }
    return text + QStringLiteral("\n@end\n");
}

// Fixed navigation code. A push or pop whose controller uses a flip, cross-dissolve or curl
// transition style gets the matching view transition, which is stored in transitionAnimation and
// run by animateTransition:. Any other style returns nil, which keeps the default slide.
const char* const kNavigationMethods = R"(#pragma mark --- UINavigationControllerDelegate ---

#ifdef __IPHONE_9_0
- (UIInterfaceOrientationMask)navigationControllerSupportedInterfaceOrientations:(UINavigationController *)navigationController
#else
- (NSUInteger)navigationControllerSupportedInterfaceOrientations:(UINavigationController *)navigationController
#endif
{
    return navigationController.topViewController.supportedInterfaceOrientations;
}

- (id<UIViewControllerAnimatedTransitioning>)navigationController:(UINavigationController *)navigationController
                                  animationControllerForOperation:(UINavigationControllerOperation)operation
                                               fromViewController:(UIViewController *)fromVC
                                                 toViewController:(UIViewController *)toVC
{
    if (operation == UINavigationControllerOperationPop) {
        switch (fromVC.modalTransitionStyle) {
            case UIModalTransitionStyleFlipHorizontal:
                self.transitionAnimation = UIViewAnimationOptionTransitionFlipFromLeft;
                break;
            case UIModalTransitionStyleCrossDissolve:
                self.transitionAnimation = UIViewAnimationOptionTransitionCrossDissolve;
                break;
            case UIModalTransitionStylePartialCurl:
                self.transitionAnimation = UIViewAnimationOptionTransitionCurlDown;
                break;
            default:  // cover vertical: the default slide
                return nil;
        }
    } else if (operation == UINavigationControllerOperationPush) {
        switch (toVC.modalTransitionStyle) {
            case UIModalTransitionStyleFlipHorizontal:
                self.transitionAnimation = UIViewAnimationOptionTransitionFlipFromRight;
                break;
            case UIModalTransitionStyleCrossDissolve:
                self.transitionAnimation = UIViewAnimationOptionTransitionCrossDissolve;
                break;
            case UIModalTransitionStylePartialCurl:
                self.transitionAnimation = UIViewAnimationOptionTransitionCurlUp;
                break;
            default:
                return nil;
        }
    }
    return self;
}

#pragma mark --- UIViewControllerAnimatedTransitioning ---

- (NSTimeInterval)transitionDuration:(id<UIViewControllerContextTransitioning>)transitionContext
{
    return 0.35;
}

- (void)animateTransition:(id<UIViewControllerContextTransitioning>)transitionContext
{
    UIView *fromView = [transitionContext viewControllerForKey:UITransitionContextFromViewControllerKey].view;
    UIView *toView = [transitionContext viewControllerForKey:UITransitionContextToViewControllerKey].view;
    [UIView transitionFromView:fromView
                        toView:toView
                      duration:[self transitionDuration:transitionContext]
                       options:self.transitionAnimation
                    completion:^(BOOL finished) {
                        [transitionContext completeTransition:finished];
                    }];
}

)";

QString AppDelegateWriting::implementationText()
{
    const QBTAppPatchRootNode* root = m_root;
    const bool whiteStatusBar = root && root->useWhiteTextInStatusBar();
    QString text = ZWFormat(QStringLiteral("#import \"%@.h\"\n"), m_delegateClass);
    // The WatchConnectivity import is needed only when the watch session code is written.
    if (m_watch)
        text += QStringLiteral("#import <WatchConnectivity/WatchConnectivity.h>\n");
    for (const QString& className : m_exporter.writtenFragmentClasses())
        text += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), className);

    // A category makes every navigation controller report the status bar style chosen by the root
    // node.
    text += ZWFormat(QStringLiteral("\n\n@implementation UINavigationController (StatusBarStyleOverride)\n"
                                    "- (UIStatusBarStyle)preferredStatusBarStyle\n{\n    return %@;\n}\n@end\n"),
                     whiteStatusBar ? QStringLiteral("UIStatusBarStyleLightContent") : QStringLiteral("UIStatusBarStyleDefault"));
    // The empty subclass gives the root navigation controller its own class, which the appearance
    // rules in _applyStyles target.
    text += ZWFormat(QStringLiteral("\n\n// Dummy class for distinguishing root navigation controller.\n"
                                    "@interface %@ : UINavigationController @end\n@implementation %@ @end\n"),
                     m_navClass, m_navClass);
    // transitionAnimation is the private property that the navigation transition methods set and
    // read.
    text += ZWFormat(QStringLiteral("\n\n@interface %@ ()\n@property (nonatomic) UIViewAnimationOptions transitionAnimation;\n@end\n"),
                     m_delegateClass);
    text += ZWFormat(QStringLiteral("\n\n@implementation %@\n\n"), m_delegateClass);

    // 5: launch
    text += ZWFormat(QStringLiteral("- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)launchOptions\n"
                                    "{\n%@    self.window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];\n"
                                    "    self.window.backgroundColor = %@;\n    \n%@    \n    [self.window makeKeyAndVisible];\n"),
                     indented(m_setupCode, 4),
                     whiteStatusBar ? QStringLiteral("[UIColor blackColor]") : QStringLiteral("[UIColor whiteColor]"),
                     indented(m_launchCode, 4));
    // The services' launch code comes after the window is shown and before the method returns YES.
    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        const QString code = service->writeIOSCodeForAppDelegateMethod(QStringLiteral("didFinishLaunchingWithOptions"), &m_exporter);
        if (!code.isEmpty())
            text += indented(ZWFormat(QStringLiteral("\n%@\n"), code), 4);
    }
    text += QStringLiteral("    return YES;\n}\n\n");

    // 6, 7, 8, 9
    text += QStringLiteral("- (void)_applyStyles\n{\n") + styleCode() + QStringLiteral("}\n\n");
    text += QStringLiteral("- (Class)viewControllerClassByScreenName:(NSString *)name\n{\n"
                           "    const NSDictionary *screens = @{\n");
    std::set<QString> screenKeys;
    for (const auto& [screen, className] : m_screens) {
        // A key once: two screens whose names differ only in case would make a literal with a repeated key.
        const QString key = screen->name().toLower();
        if (screenKeys.insert(key).second)
            text += ZWFormat(QStringLiteral("        @\"%@\": [%@ class],\n"), literal(key), className);
    }
    // The lookup lowercases the name to match the lowercased keys, so screen names match
    // regardless of case; an unknown name is logged and returns nil.
    text += QStringLiteral("    };\n    \n    Class cls = screens[name.lowercaseString];\n    if ( !cls) {\n"
                           "        NSLog(@\"** %s: no match for '%@'\", __func__, name);\n    }\n    return cls;\n}\n\n");
    text += ZWFormat(QStringLiteral("- (void)_goToFirstLaunch\n{\n%@}\n\n"), indented(firstLaunchCode(), 4));
    // Persisted slots are stored first, and then the styles are re-applied for any observed
    // change.
    text += QStringLiteral("- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change "
                           "context:(void *)context\n{\n") +
            m_persistenceBlocks + QStringLiteral("    [self _applyStyles];\n}\n\n");

    // 10, 11, 12
    if (!m_loginMethod.isEmpty())
        text += m_loginMethod + QStringLiteral("\n");
    for (const std::shared_ptr<QBTIOSAppDelegateParticipant>& service : m_services) {
        const QString code = service->writeIOSCustomAppDelegateImplementationCodeWithExporter(&m_exporter);
        if (!code.isNull())
            text += code + QStringLiteral("\n");
    }
    text += QString::fromUtf8(kNavigationMethods);

    // 13: the template, the data-slot map, custom methods, extra methods
    const QString templateText = m_exporter.readCodeTemplate(QStringLiteral("ios_appdelegate_m"));
    // A missing template aborts the whole run with std::runtime_error.
    if (templateText.isNull())
        throw std::runtime_error("The app delegate template 'ios_appdelegate_m' could not be read.");
    QString memoryWarning;
    // On a memory warning, each written sheet releases its cached data before the services' own
    // code runs.
    for (const QString& variable : m_sheetVariables)
        memoryWarning += ZWFormat(QStringLiteral("[self.%@ releaseCachedData];\n"), variable);
    QList<std::pair<QString, QString>> values;
    for (const QString& name : lifecycleNames()) {
        QString code = servicesCodeForMethod(name, QStringLiteral("\n%@"));
        if (name == QLatin1String("didReceiveMemoryWarning"))
            code = memoryWarning + code;
        // Each lifecycle placeholder gets the services' code for that method, indented into the
        // template's method body.
        values.append({QStringLiteral("{{%1_CODE}}").arg(QBTConvertCamelCaseToUnderscores(name).toUpper()), indented(code, 4)});
    }
    values.append({QStringLiteral("{{OPENURL_SCREENROUTES}}"), indented(watchScreenRoutes(), 8)});
    text += QBTAppExporter::fillCodeTemplate(templateText, values);

    text += QStringLiteral("- (NSDictionary *)dataSlotValues\n{\n    return @{\n") + m_slotMapEntries +
            QStringLiteral("    };\n}\n\n");
    for (const QString& identifier : m_customMethodOrder) {
        const CustomMethod& method = m_customMethods[identifier];
        if (method.body.isEmpty())
            continue;
        const QString returnValue = method.declaration.value(QStringLiteral("returnValue")).toString();
        text += ZWFormat(QStringLiteral("- (%@)%@%@%@\n{\n%@}\n\n"), returnValue.isEmpty() ? QStringLiteral("void") : returnValue,
                         method.declaration.value(QStringLiteral("name")).toString(),
                         method.declaration.contains(QStringLiteral("parameters")) ? QStringLiteral(":") : QStringLiteral(""),
                         method.declaration.value(QStringLiteral("parameters")).toString(), indented(method.body, 4));
    }
    text += watchSection();
    // Extra methods come out sorted by key, as std::map orders them: load methods keyed by service
    // name, timer methods by service and variable, and the image helper.
    for (const auto& [name, method] : m_extraMethods)
        text += method + QStringLiteral("\n");
    return text + QStringLiteral("\n@end\n");
}

void AppDelegateWriting::write()
{
    ZWLog(QStringLiteral("%s: root view class is: %@"), ZW_METHOD_NAME, m_exporter.rootViewControllerClassName());
    collectDataSlots();
    collectDataSheets();
    collectWatchApp();
    collectCloudLogin();
    collectCustomMethods();
    // The implementation first: it registers the bar fonts and throws without its template.
    const QString implementation = implementationText();
    const QString header = headerText();
    // The header and implementation are written with no project object. main.m is written as a
    // project file in the sources folder and starts the app with this delegate class.
    m_exporter.writeSourceCode(header, m_delegateClass + QStringLiteral(".h"), nullptr);
    m_exporter.writeSourceCode(implementation, m_delegateClass + QStringLiteral(".m"), nullptr);
    m_exporter.writeProjectFileText(QDir(m_exporter.sourcesPath()).filePath(QStringLiteral("main.m")),
                             ZWFormat(QStringLiteral("#import <UIKit/UIKit.h>\n#import \"%@.h\"\n\n"
                                                     "int main(int argc, char * argv[])\n{\n    @autoreleasepool {\n"
                                                     "        return UIApplicationMain(argc, argv, nil, NSStringFromClass([%@ class]));\n"
                                                     "    }\n}\n"),
                                      m_delegateClass, m_delegateClass));
}

} // namespace

void QBTIOSAppDelegateFile::_writeAppDelegateAndMain(QBTAppExporter_iOS7& exporter, TBNMutablePatch& appPatch)
{
    // A fresh writer is built for each call, so no collected text carries over between exports.
    AppDelegateWriting(exporter, appPatch).write();
}
