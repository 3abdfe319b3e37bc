#pragma once

#include <QString>

class QBTAppExporter;
class QBTDataSheetNode;

// What a data sheet's generated class takes of the writer of the web-service block that loads the sheet
// (QBTDataSheetWebService, src/data): the methods that save the sheet's rows through the service, for the
// sheet's class (may be empty). The parts of the class the methods need go to the out texts, each ""
// before the call.
class QBTDataSheetSaveCodeWriting {
public:
    virtual ~QBTDataSheetSaveCodeWriting() = default;

    virtual QString writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet,
                                                          QString* imports, QString* privateProperties,
                                                          QString* sheetInitCode, QString* sheetFinishCode) = 0;
    virtual QString writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet,
                                                              QString* imports, QString* privateVariables,
                                                              QString* sheetInitCode, QString* sheetFinishCode) = 0;
};
