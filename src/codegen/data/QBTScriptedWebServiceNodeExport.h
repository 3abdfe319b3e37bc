#pragma once

#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTDataSheetSaveCodeWriting.h"
#include "QBTScriptedServiceBaseNodeExport.h"

class QBTScriptedWebServiceNode;

// The export code of a web-service block: everything a service block writes, and the code its plug-in
// writes for data sheets (loading with the update intervals, saving), the app's login, the data actions
// of elements and login gates, and the resume and pause code of Android screens. Each answer comes from
// the block's plug-in script through a fresh "<AppExporter>" (QBTAppExporterPluginObjects).
//
// Import lines and private declarations the plug-in answers are appended to the caller's texts, so one
// caller can gather those of several writers.
class QBTScriptedWebServiceNodeExport : public QBTScriptedServiceBaseNodeExport,
                                        public QBTIOSDataSheetLoading,
                                        public QBTAndroidDataSheetLoading,
                                        public QBTDataSheetSaveCodeWriting,
                                        public QBTIOSCloudLoginProviding,
                                        public QBTIOSDataActionWriting,
                                        public QBTAndroidDataActionWriting,
                                        public QBTAndroidResumePauseCodeWriting {
public:
    using Model = QBTScriptedWebServiceNode;
    explicit QBTScriptedWebServiceNodeExport(QBTScriptedWebServiceNode& node);

    // --- data sheets
    QString writeIOSCodeForDataSheetLoadWithMethodDecl(const QString& methodDecl, QBTAppExporter* exporter,
                                                       const QString& targetDataSheetVarName,
                                                       const QString& userSpecifiedQuery, const QString& loadCompleteCode,
                                                       QString* imports, QString* privateProperties) override;
    double dataSheetUpdateInterval_iOS() const override;
    bool canLoadAppDataWithExporter(QBTAppExporter& exporter) override;
    QString writeAndroidCodeForDataSheetLoad(const QString& methodDecl, QBTAppExporter& exporter,
                                             const QString& targetVarName, const QString& userSpecifiedQuery,
                                             const QString& loadCompleteCode, QString* imports) override;
    double dataSheetUpdateInterval_Android() const override;
    QString writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet, QString* imports,
                                                  QString* privateProperties, QString* sheetInitCode,
                                                  QString* sheetFinishCode) override;
    QString writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet, QString* imports,
                                                      QString* privateVariables, QString* sheetInitCode,
                                                      QString* sheetFinishCode) override;

    // --- login and data actions
    QString writeIOSCodeForPresentLoginWithMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                      const QString& completeCode, QString* imports) override;
    QString writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request, QBTAppExporter* exporter,
                                      QString* imports, QString* privateProperties) override;
    QString writeAndroidCodeForDataAction(const QBTDataActionRequest& request, QBTAppExporter* exporter,
                                          QString* imports) override;

    // --- screens and published actions
    std::optional<QVariantMap> writeAndroidCodeForResumeAndPauseWithExporter(QBTAppExporter& exporter,
                                                                              const QString& serviceMethodsPrefix) override;
    // The service block's writer after the plug-in's imports call.
    QString writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                 QBTAppExporter* exporter, QBTClipBaseElement* fromClip,
                                                                 QString* imports) override;

private:
    QBTScriptedWebServiceNode& m_node;
};
