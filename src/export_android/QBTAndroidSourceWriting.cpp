#include "QBTAndroidSourceWriting.h"

#include "QBTAppExporter.h"
#include "ZWStringFormat.h"

bool QBTReadAndroidCodeTemplate(QBTAppExporter& exporter, const QString& name, QString* text, ZWError* error)
{
    const QString read = exporter.readCodeTemplate(name);
    if (read.isNull())
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportTemplateError,
                            ZWFormat(QStringLiteral("The code template '%@' could not be read."), name));
    *text = read;
    return true;
}

bool QBTWriteAndroidSourceFile(QBTAppExporter& exporter, const QString& text, const QString& fileName,
                               const ZWObject* projectObject, ZWError* error)
{
    // The base records every file it wrote; a failure only reaches the run's error slot, which may already
    // hold an earlier one.
    const qsizetype before = exporter.writtenFiles().size();
    exporter.writeSourceCode(text, fileName, projectObject);
    if (exporter.writtenFiles().size() > before)
        return true;
    return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                        ZWFormat(QStringLiteral("The file '%@' could not be written."), fileName));
}
