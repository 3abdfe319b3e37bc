/*
 * Forwards each iOS and Android export hook to the service block or its plug-in instance, so the
 * block's script decides the answer. Hooks that hand the script the exporter build a
 * QBTAppExporterPluginObjects on the stack for that one call; the others ignore the exporter
 * argument. Lists the block may leave unanswered become empty lists where the hook's type has no
 * optional. Dependency and binary lists come from the plug-in instance instead, and are nullopt
 * when the block has none. On Android, class writing is followed by
 * registerAndroidBuildDeclarations, which acts only when the exporter is the Android exporter
 * type.
 */
#include "QBTScriptedServiceBaseNodeExport.h"

#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceBaseNode.h"
#include "ZWJSBridge_AppExporter.h"
#include "ZWLog.h"

#include <QMap>
#include <algorithm>

namespace {

// QSet has no defined iteration order, so the texts are copied out and sorted with QString's
// operator<, which compares UTF-16 code units: {"b", "Z", "a"} gives ["Z", "a", "b"].
QStringList sortedTexts(const QSet<QString>& set)
{
    QStringList texts(set.cbegin(), set.cend());
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

QBTScriptedServiceBaseNodeExport::QBTScriptedServiceBaseNodeExport(QBTScriptedServiceBaseNode& node) : m_node(node) {}

// --- iOS

std::optional<QVariantMap> QBTScriptedServiceBaseNodeExport::getIOSEntitlementsPropertiesWithExporter(QBTAppExporter*)
{
    // The optional is passed on unchanged, so nullopt stays distinct from an empty map for the
    // caller.
    return m_node.getIOSEntitlementsProperties();
}

std::optional<QVariantMap> QBTScriptedServiceBaseNodeExport::getIOSCapabilitiesWithExporter(QBTAppExporter*)
{
    return m_node.getIOSCapabilities();
}

std::optional<QVariantMap> QBTScriptedServiceBaseNodeExport::getIOSInfoPlistPropertiesWithExporter(QBTAppExporter*)
{
    return m_node.getIOSInfoPlistProperties();
}

void QBTScriptedServiceBaseNodeExport::writeIOSClassesWithExporter(QBTAppExporter* exporter)
{
    // A null exporter writes nothing, since the plug-in objects need a reference to it.
    if (!exporter)
        return;
    // The objects wrap the exporter and this block for the script's call and are destroyed when
    // the method returns.
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    m_node.writeIOSClasses(objects);
}

QStringList QBTScriptedServiceBaseNodeExport::getIOSAppDelegateProtocolsWithExporter(QBTAppExporter*)
{
    // An absent list becomes an empty one, because this hook returns a plain QStringList.
    return m_node.getIOSAppDelegateProtocols().value_or(QStringList());
}

QString QBTScriptedServiceBaseNodeExport::getIOSAppDelegateImportsWithExporter(QBTAppExporter*)
{
    return m_node.getIOSAppDelegateImports();
}

QString QBTScriptedServiceBaseNodeExport::writeIOSCustomAppDelegateInterfaceCodeWithExporter(QBTAppExporter* exporter)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    return m_node.writeIOSCustomAppDelegateInterfaceCode(objects);
}

QStringList QBTScriptedServiceBaseNodeExport::getIOSCustomAppDelegateMethodDeclarationsWithExporter(QBTAppExporter*)
{
    return m_node.getIOSCustomAppDelegateMethodDeclarations().value_or(QStringList());
}

QString QBTScriptedServiceBaseNodeExport::writeIOSCodeForAppDelegateMethod(const QString& method, QBTAppExporter* exporter)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    return m_node.writeIOSCodeForAppDelegateMethod(method, objects);
}

QString QBTScriptedServiceBaseNodeExport::writeIOSCustomAppDelegateImplementationCodeWithExporter(QBTAppExporter* exporter)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    return m_node.writeIOSCustomAppDelegateImplementationCode(objects);
}

QStringList QBTScriptedServiceBaseNodeExport::getIOSModuleImportsWithExporter(QBTAppExporter* exporter)
{
    // Module imports are asked of the plug-in instance, not the block; without an instance or an
    // exporter there are none.
    QBTScriptedPluginInstanceContainer* instance = m_node.pluginInstance();
    if (!exporter || !instance)
        return {};
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    QStringList modules;
    // Each entry goes through QVariant::toString, so an entry such as a map becomes an empty
    // string rather than being skipped.
    for (const QVariant& module : instance->getIOSModuleImports(objects).value_or(QVariantList()))
        modules.append(module.toString());
    return modules;
}

QString QBTScriptedServiceBaseNodeExport::iosPluginBundlePath() const
{
    // The bundle path is the plug-in's URL as a local path; a URL that is not a local file gives
    // an empty string from toLocalFile.
    const QBTScriptedPluginPtr plugin = m_node.plugin();
    return plugin ? plugin->url().toLocalFile() : QString();
}

std::optional<QStringList> QBTScriptedServiceBaseNodeExport::iOSLibraryDependencies() const
{
    const QBTScriptedPluginInstanceContainer* instance = m_node.pluginInstance();
    if (!instance)
        return std::nullopt;
    // Only a missing instance gives nullopt; an instance with no dependencies gives an empty list.
    return sortedTexts(instance->iOSLibraryDependencies());
}

std::optional<QStringList> QBTScriptedServiceBaseNodeExport::iOSEmbeddedBinaries() const
{
    const QBTScriptedPluginInstanceContainer* instance = m_node.pluginInstance();
    if (!instance)
        return std::nullopt;
    QStringList names;
    // Kept in the instance's order, unlike the library dependencies, which are sorted.
    for (const QVariant& name : instance->iOSEmbeddedBinaries())
        names.append(name.toString());
    return names;
}

QString QBTScriptedServiceBaseNodeExport::writeIOSActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement*, QString*)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    // The clip and imports arguments are not passed on; the block alone writes the published
    // action's code.
    return m_node.writeIOSCodeForPublishedInteractAction(event, objects);
}

// --- Android

void QBTScriptedServiceBaseNodeExport::writeAndroidClassesWithExporter(QBTAppExporter& exporter)
{
    {
        // The braces end these objects before registerAndroidBuildDeclarations builds its own.
        QBTAppExporterPluginObjects objects(exporter, &m_node);
        m_node.writeAndroidClasses(objects);
    }
    registerAndroidBuildDeclarations(exporter);
}

void QBTScriptedServiceBaseNodeExport::registerAndroidBuildDeclarations(QBTAppExporter& exporter)
{
    QBTScriptedPluginInstanceContainer* instance = m_node.pluginInstance();
    // dynamic_cast yields null for any other exporter type, so a non-Android exporter gets no
    // declarations.
    auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(&exporter);
    if (!instance || !android)
        return;
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    // An absent list makes no calls; every item is turned to text before it reaches the adder.
    const auto eachOf = [](const std::optional<QVariantList>& list, const auto& add) {
        for (const QVariant& item : list.value_or(QVariantList()))
            add(item.toString());
    };
    // A template replaces the exporter's own only when the script returns non-empty text; nullopt
    // or an empty string leaves it as it was.
    if (const std::optional<QString> text = instance->writeAndroidProjectGradleTemplate(objects); text && !text->isEmpty())
        android->setOverrideAndroidProjectGradleScriptTemplate(*text);
    if (const std::optional<QString> text = instance->writeAndroidAppModuleGradleTemplate(objects); text && !text->isEmpty())
        android->setOverrideAndroidAppModuleGradleScriptTemplate(*text);
    eachOf(instance->getAndroidGradleProperties(objects), [&](const QString& line) { android->addAndroidGradleProperty(line); });
    eachOf(instance->getAndroidGradleModuleDependencies(objects),
           [&](const QString& notation) { android->addAndroidGradleCompileDependency(notation); });
    eachOf(instance->getAndroidGradleProjectDependencies(objects),
           [&](const QString& entry) { android->addAndroidGradleClasspathDependency(entry); });
    eachOf(instance->getAndroidGradleProjectRepositories(objects),
           [&](const QString& line) { android->addAndroidGradleRepository(line); });
    eachOf(instance->getAndroidManifestPermissions(objects),
           [&](const QString& permission) { android->addAndroidManifestPermission(permission); });
    eachOf(instance->getAndroidManifestFeatures(objects),
           [&](const QString& feature) { android->addAndroidManifestFeature(feature); });
    // Custom activities are read without the plug-in objects, as a map from activity name to a map
    // of attributes; each attribute value is turned to text, so {"Main": {"exported": true}} gives
    // activity "Main" with exported = "true".
    const QVariantMap activities = instance->androidManifestCustomActivities();
    for (auto it = activities.cbegin(); it != activities.cend(); ++it) {
        QMap<QString, QString> attributes;
        const QVariantMap values = it.value().toMap();
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            attributes.insert(value.key(), value.value().toString());
        android->addAndroidManifestCustomActivityNamed(it.key(), attributes);
    }
    // Application elements are added only when the script returns non-empty XML.
    if (const std::optional<QString> xml = instance->writeAndroidManifestCustomApplicationElements(objects); xml && !xml->isEmpty())
        android->addAndroidManifestCustomApplicationElements(*xml);
}

QString QBTScriptedServiceBaseNodeExport::getAndroidApplicationImportsWithExporter(QBTAppExporter& exporter)
{
    // The Android hooks take the exporter by reference, so they need no null check.
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    return m_node.getAndroidApplicationImports(objects);
}

QStringList QBTScriptedServiceBaseNodeExport::getAndroidApplicationInterfacesWithExporter(QBTAppExporter&)
{
    return m_node.getAndroidApplicationInterfaces().value_or(QStringList());
}

QString QBTScriptedServiceBaseNodeExport::writeAndroidCustomApplicationVariablesWithExporter(QBTAppExporter& exporter)
{
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    return m_node.writeAndroidCustomApplicationVariables(objects);
}

QString QBTScriptedServiceBaseNodeExport::writeAndroidCodeForApplicationMethod(const QString& methodName,
                                                                               QBTAppExporter& exporter)
{
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    return m_node.writeAndroidCodeForApplicationMethod(methodName, objects);
}

QString QBTScriptedServiceBaseNodeExport::writeAndroidCustomApplicationMethodsWithExporter(QBTAppExporter& exporter)
{
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    return m_node.writeAndroidCustomApplicationMethods(objects);
}

QStringList QBTScriptedServiceBaseNodeExport::androidLibraryDependencies() const
{
    const QBTScriptedPluginInstanceContainer* instance = m_node.pluginInstance();
    // A missing instance gives an empty list rather than nullopt, since this hook's type has no
    // optional.
    return instance ? sortedTexts(instance->androidLibraryDependencies()) : QStringList();
}

QString QBTScriptedServiceBaseNodeExport::writeAndroidActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement*)
{
    // The Android interact hook still takes a pointer, so a null exporter gives empty code.
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    return m_node.writeAndroidCodeForPublishedInteractAction(event, objects);
}
