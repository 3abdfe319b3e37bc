/*
 * Exports an element supplied by a scripted plug-in by asking the plug-in's script for each piece
 * of generated code. Most answers go through callWithExporter or the instance container. These
 * pair the exporter with the instance's project graph in a QBTAppExporterPluginObjects and call a
 * named script function; without a plug-in instance or an exporter nothing is called and the
 * answer is empty or absent. The instance and element are refreshed before the Android class
 * export and after the iOS preflight. The Android class export also passes the script's Gradle,
 * manifest and activity entries to the Android exporter.
 */
#include "QBTScriptedClipExport.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWBundle.h"
#include "ZWJSBridge_AppExporter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

namespace {

// Converts each item with QVariant::toString, keeping order and count; an item with no text
// conversion becomes an empty string.
QStringList textsOf(const QVariantList& list)
{
    QStringList texts;
    for (const QVariant& item : list)
        texts.append(item.toString());
    return texts;
}

// Copies an iterable set of strings into a list and sorts it, so dependency lists come out in the
// same order whatever order the set iterates in.
template <typename Set>
QStringList sortedTexts(const Set& set)
{
    QStringList texts(set.begin(), set.end());
    texts.sort();
    return texts;
}

} // namespace

// Keeps a reference to the model clip, so the clip must outlive this writer.
QBTScriptedClipExport::QBTScriptedClipExport(QBTScriptedClip& clip) : QBTClipBaseElementExport(clip), m_scriptedClip(clip)
{
}

// The return value only tells whether a call produced a value, and script errors come back through
// failed. Without an instance or exporter the result is null, and failed, when given, is set to
// false.
std::shared_ptr<ZWJSValue> QBTScriptedClipExport::callWithExporter(const QString& function, QBTAppExporter* exporter,
                                                                   const QVariantList& arguments,
                                                                   qsizetype exporterIndex, bool* failed)
{
    bool scriptFailed = false;
    std::shared_ptr<ZWJSValue> result;
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    if (instance && exporter) {
        // Built for each call from the instance's current graph.
        QBTAppExporterPluginObjects objects(*exporter, instance->appPatch());
        result = instance->callExportFunction(function, objects, arguments, exporterIndex, true, &scriptFailed);
    }
    if (failed)
        *failed = scriptFailed;
    return result;
}

// A null, undefined or JavaScript-null result becomes an empty string, which callers use as "no
// code"; any other value gives its stringValue().
QString QBTScriptedClipExport::codeOf(const QString& function, QBTAppExporter* exporter, const QVariantList& arguments,
                                      qsizetype exporterIndex)
{
    const std::shared_ptr<ZWJSValue> result = callWithExporter(function, exporter, arguments, exporterIndex);
    if (!result || result->isUndefined() || result->isNull())
        return QString();
    return result->stringValue();
}

// The element is refreshed even when there is no plug-in instance.
void QBTScriptedClipExport::refreshInstanceAndElement()
{
    if (const auto instance = m_scriptedClip.pluginInstance())
        instance->refresh();
    m_scriptedClip.refresh();
}

// --- answers of the base

QString QBTScriptedClipExport::coalescedExportIOSClassNameWithPrefix(const QString& prefix) const
{
    // The class name comes from the plug-in, with the prefix put in front; Android uses the same
    // name without a prefix.
    return prefix + m_scriptedClip._exportClassNameFromPlugin();
}

QString QBTScriptedClipExport::coalescedExportAndroidClassName() const
{
    return m_scriptedClip._exportClassNameFromPlugin();
}

// Success means only that the script call returned a value, so a missing instance or exporter
// reports false. The error out-parameter is not filled.
bool QBTScriptedClipExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    return callWithExporter(QStringLiteral("exportAsIOSClass"), exporter, {className}, 1) != nullptr;
}

bool QBTScriptedClipExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*)
{
    // Refreshed first, so the script writes the class from the current instance and element state.
    refreshInstanceAndElement();
    // Only this call's result decides the return value; the extra entries gathered below do not
    // change it.
    const bool written = callWithExporter(QStringLiteral("exportAsAndroidClass"), exporter, {className}, 1) != nullptr;

    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    // The Gradle, manifest and activity entries apply only when the exporter is a
    // QBTAppExporter_AndroidZavira; with any other exporter the class is still written and these
    // entries are skipped.
    auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter);
    if (instance && android) {
        QBTAppExporterPluginObjects objects(*exporter, instance->appPatch());
        // Each list goes through textsOf and its texts are added in the list's order; an absent
        // list adds nothing.
        const auto each = [](const std::optional<QVariantList>& list, const std::function<void(const QString&)>& add) {
            if (list) {
                for (const QString& entry : textsOf(*list))
                    add(entry);
            }
        };
        each(instance->getAndroidGradleProperties(objects), [android](const QString& e) { android->addAndroidGradleProperty(e); });
        // Module dependencies become compile dependencies, and project dependencies become
        // classpath dependencies.
        each(instance->getAndroidGradleModuleDependencies(objects),
             [android](const QString& e) { android->addAndroidGradleCompileDependency(e); });
        each(instance->getAndroidGradleProjectDependencies(objects),
             [android](const QString& e) { android->addAndroidGradleClasspathDependency(e); });
        each(instance->getAndroidGradleProjectRepositories(objects),
             [android](const QString& e) { android->addAndroidGradleRepository(e); });
        each(instance->getAndroidManifestPermissions(objects),
             [android](const QString& e) { android->addAndroidManifestPermission(e); });
        each(instance->getAndroidManifestFeatures(objects), [android](const QString& e) { android->addAndroidManifestFeature(e); });
        // Each key names an activity and its value maps attribute names to values, which are
        // converted to text; a value that is not a map gives an activity with no attributes.
        const QVariantMap activities = instance->androidManifestCustomActivities();
        for (auto it = activities.begin(); it != activities.end(); ++it) {
            QMap<QString, QString> attributes;
            const QVariantMap values = it.value().toMap();
            for (auto value = values.begin(); value != values.end(); ++value)
                attributes.insert(value.key(), value.value().toString());
            android->addAndroidManifestCustomActivityNamed(it.key(), attributes);
        }
        // An absent or empty string adds no application elements.
        if (const std::optional<QString> elements = instance->writeAndroidManifestCustomApplicationElements(objects);
            elements && !elements->isEmpty())
            android->addAndroidManifestCustomApplicationElements(*elements);
    }
    ZWLog(QStringLiteral("%s finished"), QBT_EXPORT_METHOD_NAME);
    return written;
}

// The inverse of whether the script defines exportAsAndroidClass. A plug-in with its own Android
// class is not a standard widget; one without that function, or with no instance, becomes the
// plain View below.
bool QBTScriptedClipExport::isExportableAsStandardAndroidWidget() const
{
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    const bool hasExport = instance && instance->hasScriptFunction(QStringLiteral("exportAsAndroidClass"));
    ZWLog(QStringLiteral("%s, '%@', has export method %i"), QBT_EXPORT_METHOD_NAME, m_scriptedClip.name(), hasExport ? 1 : 0);
    return !hasExport;
}

bool QBTScriptedClipExport::implementsCustomTouchInteractions() const
{
    return m_scriptedClip.implementsCustomTouchInteractions();
}

std::optional<QVariantList> QBTScriptedClipExport::propertyDescriptionsForLinkedClips() const
{
    return m_scriptedClip.propertyDescriptionsForLinkedClips();
}

QString QBTScriptedClipExport::writeIOSViewControllerMethodCodeForMethodName(const QString& methodName,
                                                                             QBTAppExporter* exporter,
                                                                             const QString& varName)
{
    // The method name and view variable go to the script; an empty answer follows codeOf's rules.
    return codeOf(QStringLiteral("writeIOSCodeForViewControllerMethod"), exporter, {methodName, varName}, 1);
}

QString QBTScriptedClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter* exporter, const QString& varName, const QString&)
{
    // A null action writes nothing. Otherwise the script gets the action identifier, the view
    // variable and the raw argument rather than its text; the caller clip and caller variable are
    // not used.
    if (!action)
        return QString();
    return codeOf(QStringLiteral("writeIOSCodeForPublishedInteractAction"), exporter,
                  {action->identifier(), varName, argumentObject}, 1);
}

QString QBTScriptedClipExport::writeAndroidLifecycleMethodCodeForMethodName(const QString& methodName,
                                                                            QBTAppExporter* exporter,
                                                                            const QString& varName)
{
    return codeOf(QStringLiteral("writeAndroidCodeForLifecycleMethod"), exporter, {methodName, varName}, 1);
}

QString QBTScriptedClipExport::writeAndroidFragmentMethodCodeForMethodName(const QString& methodName,
                                                                           QBTAppExporter* exporter,
                                                                           const QString& varName)
{
    return codeOf(QStringLiteral("writeAndroidCodeForFragmentMethod"), exporter, {methodName, varName}, 1);
}

QString QBTScriptedClipExport::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    QBTAppExporter* exporter, const QString& varName)
{
    if (!action)
        return QString();
    return codeOf(QStringLiteral("writeAndroidCodeForPublishedInteractAction"), exporter,
                  {action->identifier(), varName, argumentObject}, 1);
}

// --- iOS

void QBTScriptedClipExport::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&, const QString&,
                                                               QBTAppExporter* exporter, std::set<QString>* imports)
{
    // The imports set is replaced, not merged. It is cleared even when the script gives no list,
    // so a failed call leaves it empty. The script is called whether or not imports is null.
    const std::optional<QStringList> classes = _getIOSImportsWithExporter(exporter);
    if (imports) {
        imports->clear();
        if (classes) {
            for (const QString& name : *classes)
                imports->insert(name);
        }
    }
    // Runs only after the imports have been gathered from the script.
    refreshInstanceAndElement();
}

std::optional<QStringList> QBTScriptedClipExport::_getIOSImportsWithExporter(QBTAppExporter* exporter)
{
    // Three outcomes: no result gives nullopt, a result that is not an array gives an empty list,
    // and an array gives its items as text.
    const std::shared_ptr<ZWJSValue> result = callWithExporter(QStringLiteral("getIOSImports"), exporter, {}, 0);
    if (!result)
        return std::nullopt;
    if (!result->isArray())
        return QStringList();
    return textsOf(result->toPlainValue().toList());
}

std::optional<QString> QBTScriptedClipExport::writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter,
                                                                                 const QString& varName)
{
    // nullopt tells the caller there is no custom init. Otherwise the script's text gets a
    // trailing newline and is passed to VivuIndentedString with 4.
    const std::shared_ptr<ZWJSValue> result = callWithExporter(QStringLiteral("writeIOSInitCode"), exporter, {varName}, 0);
    if (!result)
        return std::nullopt;
    return VivuIndentedString(result->stringValue() + QStringLiteral("\n"), 4);
}

std::optional<QString> QBTScriptedClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    // The container writes this code itself instead of going through callWithExporter; without an
    // instance or exporter the answer is nullopt.
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    if (!instance || !exporter)
        return std::nullopt;
    QBTAppExporterPluginObjects objects(*exporter, instance->appPatch());
    return instance->writeIOSTakeValuesFromDataSheetCode(objects, clipVarName, valueVarName, typeVarName, columnName);
}

std::optional<QStringList> QBTScriptedClipExport::getIOSModuleImportsWithExporter(QBTAppExporter* exporter)
{
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    if (!instance || !exporter)
        return std::nullopt;
    QBTAppExporterPluginObjects objects(*exporter, instance->appPatch());
    const std::optional<QVariantList> modules = instance->getIOSModuleImports(objects);
    // An absent module list stays absent instead of becoming an empty list.
    if (!modules)
        return std::nullopt;
    return textsOf(*modules);
}

QString QBTScriptedClipExport::iosPluginBundlePath() const
{
    // Only a QBTScriptedPlugin that has a bundle gives a path; anything else gives an empty
    // string.
    const auto plugin = std::dynamic_pointer_cast<QBTScriptedPlugin>(m_scriptedClip.clipPlugin());
    return plugin && plugin->bundle() ? plugin->bundle()->bundlePath() : QString();
}

std::optional<QStringList> QBTScriptedClipExport::iOSLibraryDependencies() const
{
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    if (!instance)
        return std::nullopt;
    // Sorted so the order is stable between exports; nullopt only when there is no instance.
    return sortedTexts(instance->iOSLibraryDependencies());
}

std::optional<QStringList> QBTScriptedClipExport::iOSEmbeddedBinaries() const
{
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    if (!instance)
        return std::nullopt;
    // Kept in the container's order, unlike the sorted library dependencies.
    return textsOf(instance->iOSEmbeddedBinaries());
}

// --- Android

std::optional<QVariantMap> QBTScriptedClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*,
                                                                                            const QString&, ZWError*)
{
    // The standard widget is a bare View with an empty layout-attribute string and no init code in
    // this answer.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("View")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, QString(QLatin1String(""))}};
}

std::optional<QString> QBTScriptedClipExport::writeCustomAndroidViewInitWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& varName)
{
    const std::shared_ptr<ZWJSValue> result =
        callWithExporter(QStringLiteral("writeAndroidInitCode"), exporter, {varName}, 0);
    // Unlike the iOS init, a result that is not a string gives nullopt, and no indentation is
    // added.
    if (!result || !result->isString())
        return std::nullopt;
    return result->stringValue() + QStringLiteral("\n");
}

std::optional<QString> QBTScriptedClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    if (!instance || !exporter)
        return std::nullopt;
    // Same pattern as the iOS data-sheet writer, through the container's Android writer.
    QBTAppExporterPluginObjects objects(*exporter, instance->appPatch());
    return instance->writeAndroidTakeValuesFromDataSheetCode(objects, clipVarName, valueVarName, typeVarName, columnName);
}

QStringList QBTScriptedClipExport::androidLibraryDependencies() const
{
    const std::shared_ptr<QBTScriptedPluginInstanceContainer> instance = m_scriptedClip.pluginInstance();
    // An empty list, not nullopt, when there is no instance.
    return instance ? sortedTexts(instance->androidLibraryDependencies()) : QStringList();
}

QString QBTScriptedClipExport::androidPluginBundlePath() const
{
    // Android uses the same plug-in bundle path as iOS.
    return iosPluginBundlePath();
}
