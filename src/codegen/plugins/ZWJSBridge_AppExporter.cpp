/*
 * Implements the "<AppExporter>" object that plug-in scripts use during an export. The operation
 * table maps each script name to a host method, and some names share one method.
 * QBTAppExporterPluginObjects makes one such object per hook call, giving it the exporter, the
 * project object being exported and the file owner, and releaseExporterObject later detaches it.
 * Most operations pass through serve, which refuses once the object is detached or when too few
 * arguments arrive. They then forward to the exporter's code writers, turning a null text into no
 * value. Asset and archive operations first copy files the file owner lets them read into the
 * exporter's temporary folder.
 */
#include "ZWJSBridge_AppExporter.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTPlatformExporterNames.h"
#include "QBTAppPatch.h"
#include "ZWJSBridge_ByteBuffer.h"
#include "ZWJSContext.h"
#include "ZWJSSystemBridgeOwner.h"
#include "ZWLog.h"
#include "ZWPrompter.h"
#include "ZWStreamNode.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

// In the table below, the propertyAccess names reuse the valueAccess methods and
// classNameForComponentByName reuses classNameForScreenByName. The last five names all answer
// undefined through zwjsCallListedWithoutOperation.
ZW_DEFINE_CLASS(ZWJSBridge_AppExporter, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_AppExporter,
    {"reportError", &ZWJSBridge_AppExporter::zwjsCallReportError},
    {"getPackageName", &ZWJSBridge_AppExporter::zwjsCallGetPackageName},
    {"getProjectObjectId", &ZWJSBridge_AppExporter::zwjsCallGetProjectObjectId},
    {"escapeStringForSourceCode", &ZWJSBridge_AppExporter::zwjsCallEscapeStringForSourceCode},
    {"writeSourceCode", &ZWJSBridge_AppExporter::zwjsCallWriteSourceCode},
    {"writeImageAsset", &ZWJSBridge_AppExporter::zwjsCallWriteImageAsset},
    {"writeVideoAsset", &ZWJSBridge_AppExporter::zwjsCallWriteVideoAsset},
    {"writeCustomAsset", &ZWJSBridge_AppExporter::zwjsCallWriteCustomAsset},
    {"writeArchive", &ZWJSBridge_AppExporter::zwjsCallWriteArchive},
    {"registerFontNamed", &ZWJSBridge_AppExporter::zwjsCallRegisterFontNamed},
    {"getObjCImports", &ZWJSBridge_AppExporter::zwjsCallGetObjCImports},
    {"getPropertyDeclsForLinkedElements", &ZWJSBridge_AppExporter::zwjsCallGetPropertyDeclsForLinkedElements},
    {"getObjCPropertyDeclForLinkedElement", &ZWJSBridge_AppExporter::zwjsCallGetObjCPropertyDeclForLinkedElement},
    {"valueAccessForDataSlotByName", &ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSlotByName},
    {"propertyAccessForDataSlotByName", &ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSlotByName},
    {"valueAccessForDataSheetByName", &ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSheetByName},
    {"propertyAccessForDataSheetByName", &ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSheetByName},
    {"valueAccessForDataSlotsAsMap", &ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSlotsAsMap},
    {"setValueCodeForDataSlotByName", &ZWJSBridge_AppExporter::zwjsCallSetValueCodeForDataSlotByName},
    {"valueAccessForElementById", &ZWJSBridge_AppExporter::zwjsCallValueAccessForElementById},
    {"classNameForDataSheetByName", &ZWJSBridge_AppExporter::zwjsCallClassNameForDataSheetByName},
    {"classNameForScreenByName", &ZWJSBridge_AppExporter::zwjsCallClassNameForScreenByName},
    {"classNameForComponentByName", &ZWJSBridge_AppExporter::zwjsCallClassNameForScreenByName},
    {"activityClassNameForScreenByName", &ZWJSBridge_AppExporter::zwjsCallActivityClassNameForScreenByName},
    {"idForScreenByName", &ZWJSBridge_AppExporter::zwjsCallIdForScreenByName},
    {"nameForDataSlotById", &ZWJSBridge_AppExporter::zwjsCallNameForDataSlotById},
    {"nameForDataSheetById", &ZWJSBridge_AppExporter::zwjsCallNameForDataSheetById},
    {"varNameForDataSlotByName", &ZWJSBridge_AppExporter::zwjsCallVarNameForDataSlotByName},
    {"varNameForDataSheetByName", &ZWJSBridge_AppExporter::zwjsCallVarNameForDataSheetByName},
    {"deviceIndependentSizeForScreenByName", &ZWJSBridge_AppExporter::zwjsCallDeviceIndependentSizeForScreenByName},
    {"getIOSAppDelegateClassName", &ZWJSBridge_AppExporter::zwjsCallGetIOSAppDelegateClassName},
    {"getAndroidApplicationClassName", &ZWJSBridge_AppExporter::zwjsCallGetAndroidApplicationClassName},
    {"writeActionFinishedCode", &ZWJSBridge_AppExporter::zwjsCallWriteActionFinishedCode},
    {"writeActionCanceledCode", &ZWJSBridge_AppExporter::zwjsCallWriteActionCanceledCode},
    {"writeLoadImageFromDataSheetCode", &ZWJSBridge_AppExporter::zwjsCallWriteLoadImageFromDataSheetCode},
    {"getExpressionForLinkKey", &ZWJSBridge_AppExporter::zwjsCallListedWithoutOperation},
    {"getCallbackForInteractEvent", &ZWJSBridge_AppExporter::zwjsCallListedWithoutOperation},
    {"getCallbackForInteraction", &ZWJSBridge_AppExporter::zwjsCallListedWithoutOperation},
    {"getLoginGateSuccessCode", &ZWJSBridge_AppExporter::zwjsCallListedWithoutOperation},
    {"getLoginGateFailureCode", &ZWJSBridge_AppExporter::zwjsCallListedWithoutOperation},
)

namespace {

// A text answer of the exporter: a null text is no value.
QVariant textValue(const QString& text)
{
    // Only a null text becomes an empty QVariant. An empty but non-null text is still answered as
    // a text.
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

// The object starts with no exporter, project object or file owner; makeExporterObject sets all
// three after construction.
ZWJSBridge_AppExporter::ZWJSBridge_AppExporter(ZWJSContext* context, ZWObject* owner) : ZWJSBridgeObject(context, owner)
{
}

bool ZWJSBridge_AppExporter::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // Scripts cannot construct this object themselves: the call raises a TypeError in the script
    // and the init reports failure.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("the exporter object is made by the application"));
    return false;
}

// After this, serve refuses every operation with "has ended". Operations that test m_exporter
// directly answer undefined.
void ZWJSBridge_AppExporter::detach()
{
    m_exporter = nullptr;
    m_projectObject = nullptr;
    m_fileOwner = nullptr;
}

std::shared_ptr<ZWObject> ZWJSBridge_AppExporter::pluginObject() const
{
    // Only scripted clips can answer a plug-in object. For any other project object the asset
    // operations that need one do nothing.
    if (const auto* clip = dynamic_cast<const QBTScriptedClipExportServices*>(m_projectObject))
        return clip->clipPlugin();
    ZWLog(QStringLiteral("** %s: unable to retrieve plugin object."), ZW_METHOD_NAME);
    return nullptr;
}

// The request runs only when an exporter is attached and enough arguments arrived. Otherwise the
// failure is logged and the script gets undefined. Example: writeSourceCode called with one
// argument logs "2 argument(s) needed, 1 given".
QVariant ZWJSBridge_AppExporter::serve(const char* operation, int requiredArguments, const ZWJSArguments& arguments,
                                       const std::function<QVariant()>& request)
{
    QString failure;
    if (!m_exporter)
        failure = QStringLiteral("the export this object belonged to has ended");
    else if (arguments.count() < requiredArguments)
        failure = QStringLiteral("%1 argument(s) needed, %2 given").arg(requiredArguments).arg(arguments.count());
    if (failure.isEmpty())
        return request();
    ZWLog(QStringLiteral("** %s: %@"), QString::fromLatin1(operation), failure);
    return {};
}

QString ZWJSBridge_AppExporter::privateCopy(const QByteArray& bytes, const QString& fileName, const QString& operation)
{
    ZWError error;
    // The copy goes under the exporter's temporary folder for "d". Any failing step (no folder,
    // mkpath, open, or a short write) logs the path and yields an empty text, which callers treat
    // as no copy.
    const QString folder = m_exporter->temporaryFilePath(QStringLiteral("d"), &error);
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile file(path);
    if (folder.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ZWLog(QStringLiteral("** %@: unable to write temporary data, path: %@"), operation, path);
        return QString();
    }
    return path;
}

QString ZWJSBridge_AppExporter::copyOfAllowedFile(const QString& path, const QString& operation)
{
    // Reading goes through the file owner's load check, which can refuse a path. Without a file
    // owner of that type, the preset "no project to read files for" error is the one logged.
    auto* files = dynamic_cast<ZWJSSystemBridgeOwner*>(m_fileOwner);
    ZWError error(QStringLiteral("QBTPluginDomain"), 0, QStringLiteral("no project to read files for"));
    const std::optional<QByteArray> bytes =
        files ? files->jsSystemCallShouldLoadDataFromPath(nullptr, path, &error) : std::nullopt;
    if (!bytes) {
        ZWLog(QStringLiteral("** %@: refused to read '%@' (%@)"), operation, path, error.description);
        return QString();
    }
    const QString name = QFileInfo(path).fileName();
    // The copy keeps the source's file name. A path whose file name part is empty, such as
    // "assets/", is copied as "file".
    return privateCopy(*bytes, name.isEmpty() ? QStringLiteral("file") : name, operation);
}

QVariant ZWJSBridge_AppExporter::zwjsCallReportError(const ZWJSArguments& arguments, ZWJSContext&)
{
    // Unlike most operations this does not go through serve, so it still shows an alert after
    // detach. A call without arguments does nothing.
    if (arguments.isEmpty())
        return {};
    const QString message = arguments.textAt(0);
    // The log records whether the reported error was a script string or some other value, whose
    // text form is used as the message.
    const QString kind = arguments.isStringAt(0) ? QStringLiteral("string") : QStringLiteral("value");
    ZWLog(QStringLiteral("%s: %@ (%@), obj is %@"), ZW_METHOD_NAME, message, kind, m_projectObject);
    QBTPluginScriptAlerts::show(
        ZWFormat(QStringLiteral("An error occurred during export for object \"%@\""), QBTPluginProjectObjectName(m_projectObject)),
        message);
    return {};
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetPackageName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("getPackageName", 0, arguments, [this]() -> QVariant {
        // Only exporters that offer QBTAndroidExporterNames have a package id; for others the
        // answer is undefined.
        const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(m_exporter);
        return names ? QVariant(names->packageId()) : QVariant();
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetProjectObjectId(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("getProjectObjectId", 0, arguments, [this] {
        // The project object's name is sanitized for source code; a null name answers undefined.
        return textValue(QBTAppExporter::sanitizeNameForSourceCode(QBTPluginProjectObjectName(m_projectObject)));
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallEscapeStringForSourceCode(const ZWJSArguments& arguments, ZWJSContext&)
{
    // This needs no exporter and never refuses. With no argument it answers an empty text rather
    // than undefined.
    if (arguments.isEmpty())
        return QString(QLatin1String(""));
    return QBTAppExporter::escapeStringForSourceCode(arguments.textAt(0));
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteSourceCode(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("writeSourceCode", 2, arguments, [&]() -> QVariant {
        // The name is cut to kMaximumSourceFileNameLength characters first. For Android, a bare
        // name ending in "java", such as "Foo.java", is placed under the exporter's Java sources
        // path. Names with a slash are kept as given.
        QString fileName = arguments.textAt(0).left(kMaximumSourceFileNameLength);
        const QString code = arguments.textAt(1);
        const auto* android = dynamic_cast<const QBTAppExporter_AndroidZavira*>(m_exporter);
        if (android && fileName.endsWith(QLatin1String("java")) && !fileName.contains(QLatin1Char('/')))
            fileName = android->javaSourcesExportPath() + QLatin1Char('/') + fileName;
        // The exporter refuses (and logs) names that would leave the sources folder.
        m_exporter->writeSourceCode(code, fileName, m_projectObject);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteImageAsset(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("writeImageAsset", 2, arguments, [&]() -> QVariant {
        // Asset writes need the scripted clip's plug-in object. Without one the script gets
        // undefined and nothing is written.
        const std::shared_ptr<ZWObject> plugin = pluginObject();
        if (!plugin)
            return {};
        const QString path = arguments.textAt(1);
        // An empty path, a refused read and a failed copy all end in the same "no such path" log
        // entry.
        const QString copy = path.isEmpty() ? QString() : copyOfAllowedFile(path, QStringLiteral("writeImageAsset"));
        if (copy.isEmpty()) {
            ZWLog(QStringLiteral("writeImageAsset(): no such path: %@ (plugin %@)"), path, plugin);
            return {};
        }
        // The temporary copy is handed over as the single "png_universal" variant, under the name
        // given as the first argument.
        m_exporter->writeImageAsset({{QStringLiteral("png_universal"), copy}}, arguments.textAt(0), m_projectObject);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteVideoAsset(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("writeVideoAsset", 2, arguments, [&]() -> QVariant {
        const std::shared_ptr<ZWObject> plugin = pluginObject();
        if (!plugin)
            return {};
        const QString path = arguments.textAt(1);
        const QString copy = path.isEmpty() ? QString() : copyOfAllowedFile(path, QStringLiteral("writeVideoAsset"));
        if (copy.isEmpty()) {
            ZWLog(QStringLiteral("writeVideoAssetAtPath(): no such path: %@ (plugin %@)"), path, plugin);
            return {};
        }
        // The first argument names the video and the second gives the path to copy.
        m_exporter->writeVideoAssetAtPath(copy, arguments.textAt(0), m_projectObject);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteCustomAsset(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("writeCustomAsset", 1, arguments, [&]() -> QVariant {
        const std::shared_ptr<ZWObject> plugin = pluginObject();
        if (!plugin)
            return {};
        // A custom asset takes only a path, so one argument is enough.
        const QString path = arguments.textAt(0);
        const QString copy = path.isEmpty() ? QString() : copyOfAllowedFile(path, QStringLiteral("writeCustomAsset"));
        if (copy.isEmpty()) {
            ZWLog(QStringLiteral("writeCustomAssetAtPath(): no such path: %@ (plugin %@)"), path, plugin);
            return {};
        }
        m_exporter->writeCustomAssetAtPath(copy, m_projectObject);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteArchive(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("writeArchive", 2, arguments, [&]() -> QVariant {
        const QString target = arguments.textAt(0);
        QString source;
        // The source can be a ByteBuffer, written to a temporary "archive.zip", or a path string
        // copied only if the file owner allows reading it. Any other value is logged, an object as
        // "object", and ignored.
        if (const auto buffer = arguments.bridgeObjectAt<ZWJSBridge_ByteBuffer>(1))
            source = privateCopy(buffer->bytes(), QStringLiteral("archive.zip"), QStringLiteral("writeArchive"));
        else if (arguments.isStringAt(1))
            source = copyOfAllowedFile(arguments.textAt(1), QStringLiteral("writeArchive"));
        else {
            ZWLog(QStringLiteral("** %s: unknown source type: %@"), QStringLiteral("writeArchive"),
                  arguments.jsValueAt(1).isObject() ? QStringLiteral("object") : arguments.textAt(1));
            return {};
        }
        // An empty source means the copy failed and was already logged, so nothing reaches the
        // exporter.
        if (source.isEmpty())
            return {};
        m_exporter->writeArchiveAtPath(source, target, m_projectObject);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallRegisterFontNamed(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("registerFontNamed", 1, arguments, [&]() -> QVariant {
        // The font name is logged before it is registered for the project object.
        ZWLog(QStringLiteral("%s, %@"), QStringLiteral("registerFontNamed"), arguments.textAt(0));
        m_exporter->registerFontNamed(arguments.textAt(0), m_projectObject);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetObjCImports(const ZWJSArguments&, ZWJSContext&)
{
    // This bypasses serve: it needs no arguments and answers undefined once the object is
    // detached.
    return m_exporter ? QVariant(m_exporter->_writeImportsForDataSlotAccess()) : QVariant();
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetPropertyDeclsForLinkedElements(const ZWJSArguments&, ZWJSContext&)
{
    // Only scripted clips have linked elements. The exporter writes one declaration per entry's
    // propertyName.
    const auto* clip = dynamic_cast<const QBTScriptedClipExportServices*>(m_projectObject);
    if (!m_exporter || !clip)
        return {};
    QStringList decls;
    for (const QVariant& entry : clip->propertyDescriptionsForLinkedClips()) {
        const QString decl = m_exporter->_writePropertyDeclNamed(entry.toMap().value(QStringLiteral("propertyName")).toString());
        // A single null declaration makes the whole answer undefined rather than a partial list.
        if (decl.isNull())
            return {};
        decls.append(decl);
    }
    return decls;
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetObjCPropertyDeclForLinkedElement(const ZWJSArguments& arguments, ZWJSContext&)
{
    // This is iOS only. The first argument is the element tag, parsed as an integer, and the
    // second is the property name; both must be non-empty.
    auto* ios = dynamic_cast<QBTAppExporter_iOS7*>(m_exporter);
    const QString tag = arguments.textAt(0);
    const QString name = arguments.textAt(1);
    if (!ios || tag.isEmpty() || name.isEmpty())
        return {};
    return textValue(ios->_writeObjCPropertyNamed(name, tag.toLongLong()));
}

QVariant ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSlotByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    // Each of these data accessors forwards one or two texts to the exporter and answers undefined
    // when the exporter writes no code.
    return serve("valueAccessForDataSlotByName", 1, arguments,
                 [&] { return textValue(m_exporter->_writeDataAccessForDataSlotNamed(arguments.textAt(0))); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSheetByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("valueAccessForDataSheetByName", 1, arguments,
                 [&] { return textValue(m_exporter->_writeDataAccessForDataSheetNamed(arguments.textAt(0))); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallValueAccessForDataSlotsAsMap(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("valueAccessForDataSlotsAsMap", 0, arguments,
                 [&] { return textValue(m_exporter->_writeDataAccessForDataSlotsAsMap()); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallSetValueCodeForDataSlotByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("setValueCodeForDataSlotByName", 2, arguments, [&] {
        return textValue(m_exporter->_writeSetValueCodeForDataSlotNamed(arguments.textAt(0), arguments.textAt(1)));
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallValueAccessForElementById(const ZWJSArguments& arguments, ZWJSContext&)
{
    // The element id arrives as text and is parsed into the integer tag the exporter looks up.
    return serve("valueAccessForElementById", 1, arguments,
                 [&] { return textValue(m_exporter->_writeDataAccessForClipWithTag(arguments.textAt(0).toLongLong())); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallClassNameForDataSheetByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("classNameForDataSheetByName", 1, arguments,
                 [&] { return textValue(m_exporter->_classNameForDataSheetNamed(arguments.textAt(0))); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallClassNameForScreenByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    // The screen's class is the class of the fragment found by screen name; components use this
    // same lookup.
    return serve("classNameForScreenByName", 1, arguments,
                 [&] { return textValue(m_exporter->_classNameForFragmentByScreenName(arguments.textAt(0))); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallActivityClassNameForScreenByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("activityClassNameForScreenByName", 1, arguments, [&]() -> QVariant {
        // The screen is looked up through the shared exporter before the Android check.
        // Non-Android exporters and unknown screens both answer undefined.
        const std::shared_ptr<TBNNode> screen = m_exporter->_fragmentByScreenName(arguments.textAt(0));
        auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(m_exporter);
        if (!screen || !android)
            return {};
        return textValue(android->activityClassNameForFragment(static_cast<const TBNNode*>(screen.get())));
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallIdForScreenByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("idForScreenByName", 1, arguments, [&]() -> QVariant {
        const std::shared_ptr<TBNNode> screen = m_exporter->_fragmentByScreenName(arguments.textAt(0));
        // An unknown screen answers an empty text, not undefined. A known screen answers its
        // sanitized name in lower case.
        if (!screen)
            return QString(QLatin1String(""));
        return QBTAppExporter::sanitizeNameForSourceCode(screen->name()).toLower();
    });
}

QVariant ZWJSBridge_AppExporter::nameById(const ZWJSArguments& arguments, bool sheets, const char* operation)
{
    return serve(operation, 1, arguments, [&]() -> QVariant {
        // A non-string or empty id answers an empty text without a lookup or a log entry.
        if (!arguments.isStringAt(0) || arguments.textAt(0).isEmpty())
            return QString(QLatin1String(""));
        const QString id = arguments.textAt(0);
        const qint64 tag = id.toLongLong();
        // The lookup only searches the graph that owns the topmost screen being exported. Without
        // such a screen or graph, every id ends in the "no such tag" log and undefined.
        const auto screen = m_exporter->topmostExportingProjectObjectOfClass<QBTFragment>();
        const auto* graph = screen ? dynamic_cast<const QBTAppPatch*>(screen->owner()) : nullptr;
        if (graph) {
            QList<TBNNodePtr> nodes;
            if (sheets) {
                for (const auto& sheet : graph->dataSheets())
                    nodes.append(sheet);
            } else {
                for (const auto& slot : graph->dataSlots())
                    nodes.append(slot);
            }
            for (const TBNNodePtr& node : std::as_const(nodes)) {
                // Only nodes that are ZWStreamNodes carry a tag. The first one whose tag equals
                // the parsed id gives its name.
                const auto* tagged = dynamic_cast<const ZWStreamNode*>(node.get());
                if (tagged && tagged->tag() == tag)
                    return node->name();
            }
        }
        ZWLog(sheets ? QStringLiteral("** %s: can't choose data sheet id '%@', no such tag")
                     : QStringLiteral("** %s: can't choose data slot id '%@', no such tag"),
              QString::fromLatin1(operation), id);
        return {};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallNameForDataSlotById(const ZWJSArguments& arguments, ZWJSContext&)
{
    return nameById(arguments, false, "nameForDataSlotById");
}

QVariant ZWJSBridge_AppExporter::zwjsCallNameForDataSheetById(const ZWJSArguments& arguments, ZWJSContext&)
{
    return nameById(arguments, true, "nameForDataSheetById");
}

QVariant ZWJSBridge_AppExporter::zwjsCallVarNameForDataSlotByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("varNameForDataSlotByName", 1, arguments,
                 [&] { return textValue(m_exporter->_varNameForDataSlotNamed(arguments.textAt(0))); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallVarNameForDataSheetByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    return serve("varNameForDataSheetByName", 1, arguments,
                 [&] { return textValue(m_exporter->_varNameForDataSheetNamed(arguments.textAt(0))); });
}

QVariant ZWJSBridge_AppExporter::zwjsCallDeviceIndependentSizeForScreenByName(const ZWJSArguments& arguments, ZWJSContext&)
{
    // The iOS size halves the render size for format 18, so 800 by 1200 becomes 400 by 600. The
    // Android size divides the render size for format 10 by that format's pixels per point, then
    // multiplies by 20/9. With 2 pixels per point, 900 becomes 450, then 1000. Both sizes are
    // rounded; other exporters, unknown screens and formats without a size answer undefined.
    return serve("deviceIndependentSizeForScreenByName", 1, arguments, [&]() -> QVariant {
        const auto screen = std::dynamic_pointer_cast<QBTFragment>(m_exporter->_fragmentByScreenName(arguments.textAt(0)));
        if (!screen)
            return {};
        std::optional<QSizeF> size;
        if (dynamic_cast<QBTAppExporter_iOS7*>(m_exporter)) {
            size = screen->renderSizeForFormat(18);
            if (size)
                *size *= 0.5;
        } else if (dynamic_cast<QBTAppExporter_AndroidZavira*>(m_exporter)) {
            size = screen->renderSizeForFormat(10);
            if (size)
                *size = *size / QBTMobileScreenFormatPixelsPerPoint(10) * (20.0 / 9.0);
        }
        if (!size)
            return {};
        return QVariantMap{{QStringLiteral("width"), std::round(size->width())},
                           {QStringLiteral("height"), std::round(size->height())}};
    });
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetIOSAppDelegateClassName(const ZWJSArguments&, ZWJSContext&)
{
    const auto* ios = dynamic_cast<const QBTAppExporter_iOS7*>(m_exporter);
    // The class prefix followed by "AppDelegate", so a prefix of "AB" answers "ABAppDelegate".
    // Non-iOS exporters answer undefined.
    return ios ? QVariant(ZWFormat(QStringLiteral("%@AppDelegate"), ios->classPrefix())) : QVariant();
}

QVariant ZWJSBridge_AppExporter::zwjsCallGetAndroidApplicationClassName(const ZWJSArguments&, ZWJSContext&)
{
    const auto* android = dynamic_cast<const QBTAppExporter_AndroidZavira*>(m_exporter);
    return android ? QVariant(android->applicationClassName()) : QVariant();
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteActionFinishedCode(const ZWJSArguments&, ZWJSContext&)
{
    // Both action codes come from static writers, so they answer even after the object is
    // detached.
    return QBTAppExporter::_writeAsyncInteractActionFinishedCode();
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteActionCanceledCode(const ZWJSArguments&, ZWJSContext&)
{
    return QBTAppExporter::_writeAsyncInteractActionCanceledCode();
}

QVariant ZWJSBridge_AppExporter::zwjsCallWriteLoadImageFromDataSheetCode(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Too few arguments raise a script TypeError here instead of only being logged.
    if (arguments.count() < 4) {
        context.throwError(ZWJSErrorKind::TypeError,
                           QStringLiteral("writeLoadImageFromDataSheetCode() needs a sheet, a row, a column and code"));
        return {};
    }
    const QString sheet = arguments.textAt(0);
    const QString row = arguments.textAt(1);
    // The column name is lower-cased before it is placed in the generated call.
    const QString column = arguments.textAt(2).toLower();
    QString code = arguments.textAt(3);
    if (dynamic_cast<QBTAppExporter_iOS7*>(m_exporter)) {
        // On iOS the script's code sees the loaded image through the {{IMAGE}} placeholder, so
        // "v.image = {{IMAGE}};" becomes "v.image = image;". The task stays in pendingDataTasks
        // until its completion handler removes it.
        code.replace(QStringLiteral("{{IMAGE}}"), QStringLiteral("image"));
        return ZWFormat(QStringLiteral("id task = [%@ loadImageForColumnNamed:@\"%@\" atRow:%@ completionHandler:^(UIImage *image) {\n%@"),
                        sheet, column, row, VivuIndentedString(code, 4))
               + QStringLiteral("    if (task) [self.pendingDataTasks removeObject:task];\n}];\n"
                                "if (task) [self.pendingDataTasks addObject:task];\n");
    }
    if (dynamic_cast<QBTAppExporter_AndroidZavira*>(m_exporter)) {
        // On Android {{DRAWABLE}} becomes the listener's parameter d. The listener stays in
        // mPendingLoadImageListeners until the load finishes. Any other exporter gets an empty
        // text.
        code.replace(QStringLiteral("{{DRAWABLE}}"), QStringLiteral("d"));
        return ZWFormat(QStringLiteral("AppData.OnLoadingDrawableFinishedListener listener = new AppData.OnLoadingDrawableFinishedListener() {\n"
                                       "    @Override\n"
                                       "    public void onLoadingDrawableFinished(Drawable d, boolean isAsync) {\n"
                                       "%@        mPendingLoadImageListeners.remove(this);\n"
                                       "    }\n"
                                       "};\n"
                                       "mPendingLoadImageListeners.add(listener);\n"
                                       "%@.loadImage(\"%@\", %@, listener);\n"),
                        VivuIndentedString(code, 8), sheet, column, row);
    }
    return QString(QLatin1String(""));
}

// The table's names without an operation all land here and answer undefined.
QVariant ZWJSBridge_AppExporter::zwjsCallListedWithoutOperation(const ZWJSArguments&, ZWJSContext&)
{
    return {};
}

// --- the objects of one hook call

QBTAppExporterPluginObjects::QBTAppExporterPluginObjects(QBTAppExporter& exporter, ZWObject* fileOwner)
    : m_exporter(exporter), m_fileOwner(fileOwner),
      m_alerts([&exporter](const QString& warning) { exporter.warnings().append(warning); })
{
}

std::shared_ptr<ZWJSBridgeObject> QBTAppExporterPluginObjects::makeExporterObject(ZWObject* projectObjectBeingExported,
                                                                                  ZWJSContext& context)
{
    // Each hook call gets a fresh object with no owner, tied to this run's exporter, the given
    // project object and the file owner.
    auto object = std::make_shared<ZWJSBridge_AppExporter>(&context, nullptr);
    object->setExporter(&m_exporter);
    object->setProjectObjectBeingExported(projectObjectBeingExported);
    object->setFileOwner(m_fileOwner);
    return object;
}

void QBTAppExporterPluginObjects::releaseExporterObject(const std::shared_ptr<ZWJSBridgeObject>& object)
{
    // Only exporter objects are detached. A script that keeps one afterwards gets refusals instead
    // of reaching the finished export.
    if (auto* exporterObject = dynamic_cast<ZWJSBridge_AppExporter*>(object.get()))
        exporterObject->detach();
}
