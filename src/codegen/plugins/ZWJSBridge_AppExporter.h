#pragma once

#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTPluginScriptServices.h"
#include "ZWJSBridgeObject.h"

#include <optional>

class QBTAppExporter;

// The running export as a plug-in's export script sees it ("<AppExporter>"): it writes source files,
// assets and archives into the exported project and asks the exporter for the names and code
// fragments generated code must use. One object per script call; when the call ends its creator
// detaches it, so a script that kept it reaches nothing afterwards.
//
// Files a script names (assets, archives) are read only where the project's scripts may read
// (QBTScriptFileAccess, through the project graph) and handed to the exporter as a private copy, so a
// plug-in cannot copy the user's other files into an export.
class ZWJSBridge_AppExporter : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_AppExporter, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_AppExporter)
public:
    explicit ZWJSBridge_AppExporter(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<AppExporter>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    static constexpr int kMaximumSourceFileNameLength = 5000;

    // Neither is retained: the caller keeps both alive for the call.
    QBTAppExporter* exporter() const { return m_exporter; }
    void setExporter(QBTAppExporter* exporter) { m_exporter = exporter; }
    ZWObject* projectObjectBeingExported() const { return m_projectObject; }
    void setProjectObjectBeingExported(ZWObject* object) { m_projectObject = object; }
    // The project graph whose sandbox rules decide which files the script may hand over.
    void setFileOwner(ZWObject* owner) { m_fileOwner = owner; }
    // Cuts the object loose from the run.
    void detach();

    // The plug-in of the project object when it is a scripted element; none (logged) otherwise.
    std::shared_ptr<ZWObject> pluginObject() const;

    QVariant zwjsCallReportError(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetPackageName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetProjectObjectId(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallEscapeStringForSourceCode(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteSourceCode(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteImageAsset(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteVideoAsset(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteCustomAsset(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteArchive(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallRegisterFontNamed(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetObjCImports(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetPropertyDeclsForLinkedElements(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetObjCPropertyDeclForLinkedElement(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallValueAccessForDataSlotByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallValueAccessForDataSheetByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallValueAccessForDataSlotsAsMap(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallSetValueCodeForDataSlotByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallValueAccessForElementById(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallClassNameForDataSheetByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallClassNameForScreenByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallActivityClassNameForScreenByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallIdForScreenByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallNameForDataSlotById(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallNameForDataSheetById(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallVarNameForDataSlotByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallVarNameForDataSheetByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallDeviceIndependentSizeForScreenByName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetIOSAppDelegateClassName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallGetAndroidApplicationClassName(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteActionFinishedCode(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteActionCanceledCode(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallWriteLoadImageFromDataSheetCode(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallListedWithoutOperation(const ZWJSArguments& arguments, ZWJSContext& context);

private:
    // Runs one request; a failure (a missing argument, no exporter) is logged and gives no value.
    QVariant serve(const char* operation, int requiredArguments, const ZWJSArguments& arguments,
                   const std::function<QVariant()>& request);
    // A private copy of a file the script names, read as the sandbox allows; empty (logged) otherwise.
    QString copyOfAllowedFile(const QString& path, const QString& operation);
    QString privateCopy(const QByteArray& bytes, const QString& fileName, const QString& operation);
    QVariant nameById(const ZWJSArguments& arguments, bool sheets, const char* operation);

    QBTAppExporter* m_exporter = nullptr;
    ZWObject* m_projectObject = nullptr;
    ZWObject* m_fileOwner = nullptr;
};

// The exporter objects of one export hook call, for a running exporter: made for the call, detached
// after it. While it lives, plug-in script alerts also join the run's warnings.
class QBTAppExporterPluginObjects : public QBTPluginExporterObjectFactory {
public:
    QBTAppExporterPluginObjects(QBTAppExporter& exporter, ZWObject* fileOwner);
    std::shared_ptr<ZWJSBridgeObject> makeExporterObject(ZWObject* projectObjectBeingExported,
                                                         ZWJSContext& context) override;
    void releaseExporterObject(const std::shared_ptr<ZWJSBridgeObject>& object) override;

private:
    QBTAppExporter& m_exporter;
    ZWObject* m_fileOwner;
    QBTPluginScriptAlerts::ExportScope m_alerts;
};
