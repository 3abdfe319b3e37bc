#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTAndroidExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSExportHooks.h"

#include <memory>

class QBTScriptedClip;
class ZWJSValue;

// The export of a scripted element: its plug-in writes the element's iOS and Android view classes and
// the code that creates, updates and drives them. Every hook calls one function of the instance's script
// object with a new "<AppExporter>" made for the call (this element being the project object exported);
// an absent function answers none (or false), a throwing one is logged, reported to the project's script
// log and shown through the prompter, whose text joins the run's warnings.
//
// Script functions and their arguments: getIOSImports(exporter), exportAsIOSClass(className, exporter),
// writeIOSInitCode(exporter, varName), writeIOSCodeForViewControllerMethod(method, exporter, varName),
// writeIOSCodeForPublishedInteractAction(actionId, exporter, varExpr, argument), their Android twins
// exportAsAndroidClass(className, exporter), writeAndroidInitCode(exporter, varName),
// writeAndroidCodeForLifecycleMethod / writeAndroidCodeForFragmentMethod(method, exporter, varName) and
// writeAndroidCodeForPublishedInteractAction(actionId, exporter, varExpr, argument).
class QBTScriptedClipExport : public QBTClipBaseElementExport,
                              public QBTIOSPreflightHook,
                              public QBTIOSCustomViewInitHook,
                              public QBTIOSTakeValuesFromDataSheetHook,
                              public QBTIOSModuleImportsHook,
                              public QBTIOSPluginLibraries,
                              public QBTAndroidStandardWidgetHook,
                              public QBTAndroidCustomViewInitHook,
                              public QBTAndroidTakeValuesFromDataSheetHook,
                              public QBTAndroidLibraryDependent {
public:
    using Model = QBTScriptedClip;
    explicit QBTScriptedClipExport(QBTScriptedClip& clip);

    QBTScriptedClip& scriptedClip() const { return m_scriptedClip; }

    // --- answers of the base
    // The prefix followed by the plug-in's class name: every element of one plug-in shares one class.
    QString coalescedExportIOSClassNameWithPrefix(const QString& prefix) const override;
    QString coalescedExportAndroidClassName() const override;
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // Refreshes the instance and the element, has the plug-in write the class, then hands the instance's
    // Gradle and manifest entries to the Android exporter (also when the class failed).
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // True when the plug-in writes no Android class: the element is a plain View.
    bool isExportableAsStandardAndroidWidget() const override;
    bool implementsCustomTouchInteractions() const override;
    std::optional<QVariantList> propertyDescriptionsForLinkedClips() const override;
    QString writeIOSViewControllerMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                          const QString& varName) override;
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;
    QString writeAndroidLifecycleMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                         const QString& varName) override;
    QString writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                        const QString& varName) override;
    QString writeAndroidActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        QBTAppExporter* exporter, const QString& varName) override;

    // --- iOS
    // The classes of getIOSImports (none when it failed or gave no list), then a refresh of the instance
    // and the element.
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className,
                                            QBTAppExporter* exporter, std::set<QString>* imports) override;
    // The classes getIOSImports answers; an answer that is not a list is an empty list.
    std::optional<QStringList> _getIOSImportsWithExporter(QBTAppExporter* exporter);
    // writeIOSInitCode's text and a line feed, every line indented by 4.
    std::optional<QString> writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter, const QString& varName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    std::optional<QStringList> getIOSModuleImportsWithExporter(QBTAppExporter* exporter) override;
    QString iosPluginBundlePath() const override;
    std::optional<QStringList> iOSLibraryDependencies() const override;
    std::optional<QStringList> iOSEmbeddedBinaries() const override;

    // --- Android
    // {"className": "View", "layoutXMLAttrs": ""}.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    // writeAndroidInitCode's text and a line feed; none when it answers anything but a text.
    std::optional<QString> writeCustomAndroidViewInitWithExporter(QBTAppExporter* exporter,
                                                                  const QString& varName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    QStringList androidLibraryDependencies() const override;
    QString androidPluginBundlePath() const override;

private:
    // Calls the script function with the exporter object inserted at `exporterIndex`; none when the
    // function is absent or failed (`failed` tells which).
    std::shared_ptr<ZWJSValue> callWithExporter(const QString& function, QBTAppExporter* exporter,
                                                const QVariantList& arguments, qsizetype exporterIndex,
                                                bool* failed = nullptr);
    // The answer's text form; a null text for none, undefined and null.
    QString codeOf(const QString& function, QBTAppExporter* exporter, const QVariantList& arguments,
                   qsizetype exporterIndex);
    void refreshInstanceAndElement();

    QBTScriptedClip& m_scriptedClip;
};
