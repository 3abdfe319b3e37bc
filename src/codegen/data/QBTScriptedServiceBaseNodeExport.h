#pragma once

#include "QBTAndroidExportHooks.h"
#include "QBTExportWriter.h"
#include "QBTIOSExportHooks.h"
#include "QBTInteractionNeighbours.h"

class QBTScriptedServiceBaseNode;

// The export code of a service block (and of the web-service block, which derives from it): answers the
// iOS and Android runs' hooks from the block's plug-in script, each call handing the script a fresh
// "<AppExporter>" for the running exporter (QBTAppExporterPluginObjects) with the block as the project
// object being exported. An answer the script does not give is nothing, as the interfaces define it.
//
// After the script's "writeAndroidClasses" (also when it has none), the Android run is given the
// instance's Gradle and manifest declarations, in this order: the project and app-module Gradle
// templates, Gradle properties, module dependencies, classpath entries, repositories, manifest
// permissions, features, custom activities and application elements.
class QBTScriptedServiceBaseNodeExport : public QBTExportWriter,
                                         public QBTIOSServiceExportHooks,
                                         public QBTIOSClassesWriting,
                                         public QBTIOSAppDelegateParticipant,
                                         public QBTIOSModuleImporting,
                                         public QBTIOSPluginLibraries,
                                         public QBTIOSFragmentActionWriting,
                                         public QBTAndroidApplicationParticipant,
                                         public QBTAndroidLibraryDependent,
                                         public QBTAndroidFragmentActionWriting {
public:
    using Model = QBTScriptedServiceBaseNode;
    explicit QBTScriptedServiceBaseNodeExport(QBTScriptedServiceBaseNode& node);

    // --- iOS
    std::optional<QVariantMap> getIOSEntitlementsPropertiesWithExporter(QBTAppExporter* exporter) override;
    std::optional<QVariantMap> getIOSCapabilitiesWithExporter(QBTAppExporter* exporter) override;
    std::optional<QVariantMap> getIOSInfoPlistPropertiesWithExporter(QBTAppExporter* exporter) override;
    void writeIOSClassesWithExporter(QBTAppExporter* exporter) override;
    QStringList getIOSAppDelegateProtocolsWithExporter(QBTAppExporter* exporter) override;
    QString getIOSAppDelegateImportsWithExporter(QBTAppExporter* exporter) override;
    QString writeIOSCustomAppDelegateInterfaceCodeWithExporter(QBTAppExporter* exporter) override;
    QStringList getIOSCustomAppDelegateMethodDeclarationsWithExporter(QBTAppExporter* exporter) override;
    QString writeIOSCodeForAppDelegateMethod(const QString& method, QBTAppExporter* exporter) override;
    QString writeIOSCustomAppDelegateImplementationCodeWithExporter(QBTAppExporter* exporter) override;
    // The instance's module imports (its own hook).
    QStringList getIOSModuleImportsWithExporter(QBTAppExporter* exporter) override;
    QString iosPluginBundlePath() const override;
    std::optional<QStringList> iOSLibraryDependencies() const override;
    std::optional<QStringList> iOSEmbeddedBinaries() const override;
    // The code of one of the block's published actions (the clip and imports are not used).
    QString writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                 QBTAppExporter* exporter, QBTClipBaseElement* fromClip,
                                                                 QString* imports) override;

    // --- Android
    void writeAndroidClassesWithExporter(QBTAppExporter& exporter) override;
    QString getAndroidApplicationImportsWithExporter(QBTAppExporter& exporter) override;
    QStringList getAndroidApplicationInterfacesWithExporter(QBTAppExporter& exporter) override;
    QString writeAndroidCustomApplicationVariablesWithExporter(QBTAppExporter& exporter) override;
    QString writeAndroidCodeForApplicationMethod(const QString& methodName, QBTAppExporter& exporter) override;
    QString writeAndroidCustomApplicationMethodsWithExporter(QBTAppExporter& exporter) override;
    // Sorted, so the written project is the same every run.
    QStringList androidLibraryDependencies() const override;
    QString androidPluginBundlePath() const override { return iosPluginBundlePath(); }
    QString writeAndroidActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                     QBTAppExporter* exporter,
                                                                     QBTClipBaseElement* fromClip) override;

private:
    // Gives the Android run the instance's Gradle and manifest declarations.
    void registerAndroidBuildDeclarations(QBTAppExporter& exporter);

    QBTScriptedServiceBaseNode& m_node;
};
