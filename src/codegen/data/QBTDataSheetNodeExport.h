#pragma once

#include "QBTAppExportableInProject.h"
#include "QBTExportWriter.h"
#include "QBTProjectMapWebDataSender.h"
#include "QBTWebExportServices.h"

class QBTDataSheetNode;
class QBTDataSheetSaveCodeWriting;
class QImage;

// The generated class of a data sheet: one class of the exported app per sheet, deriving from the
// data-sheet base class that the platform exporter writes (resources/templates/ios/ios_datasheet_baseclass_*
// and resources/templates/android/android_datasheet_baseclass_java.txt). It holds the sheet's rows as
// default data, loads and keeps rows on the device when the sheet has local persistence, takes the saving
// code of the sheet's web service, and for the localization sheet looks texts up by key and language.
//
// Generated rows are maps from the lower-cased column name to {"type", "value"}. Every text that goes
// into a string literal is escaped for its language (QBTObjCStringLiteralText, QBTJavaStringLiteralText).
class QBTDataSheetNodeExport : public QBTExportWriter,
                               public QBTAppExportableInProject,
                               public QBTProjectMapWebDataSender,
                               public QBTReactWebDataActionWriting {
public:
    using Model = QBTDataSheetNode;
    explicit QBTDataSheetNodeExport(QBTDataSheetNode& sheet);

    // The sheet's own answers: a send-data target only while run-time updates are on.
    bool canSendDataInActionFrom(const ZWObject* sender) const override;
    QString reasonForInabilityToSendDataInActionFrom(const ZWObject* sender) const override;

    QString writeIOSCodeForDataAction(const QString& methodName, QBTAppExporter* exporter) override;
    QString writeAndroidCodeForDataAction(const QString& methodName, QBTAppExporter* exporter) override;
    // A sheet writes no web data action of its own: a comment line.
    QString writeReactWebCodeForDataAction(qint64 dataAction, const QVariantMap& options, const QString& methodName,
                                           const QString& instanceId, QBTAppExporter* exporter, QString* imports) override;

    // iOS and Android only.
    bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const override;
    // Web-service settings without a web service: "No web service set for Data Sheet (<name>)".
    bool validateSettingsWithExporter(QBTAppExporter* exporter, QStringList* messages) override;
    bool isExportableAsStandardIOS7Control() const override { return false; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    QString coalescedExportIOSClassNameWithPrefix(const QString&) const override { return {}; }
    // Writes "<className>.h" and "<className>.m" (iOS; the exporter should implement QBTIOSExporterNames
    // for the class prefix) or "java/<package path>/<className>.java" (Android; false with an error when
    // the exporter has no QBTAndroidExporterNames). Image cells become image assets; one that cannot be
    // written leaves its cell empty, is logged and warned of, fills `error`, and the class is written
    // anyway (the answer stays true). See QBTDataSheetNodeExport.cpp for the generated text.
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;

private:
    struct ExportTarget;
    QString writeRowsCode(ExportTarget& target, QBTAppExporter* exporter, ZWError* error);
    QString writeImageAssetOfCell(ExportTarget& target, QBTAppExporter* exporter, const QImage& image, qint64 row,
                                  const QString& columnName, ZWError* error);
    // The saving code of the sheet's web-service block (its writer's), or none.
    std::shared_ptr<QBTDataSheetSaveCodeWriting> webServiceSaveCode(QBTAppExporter* exporter) const;

    QBTDataSheetNode& m_sheet;
};
