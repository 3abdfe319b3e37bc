#pragma once

#include <QString>
#include <memory>

class QBTAppExporter;
class QBTDataSheetNode;

// Receives the outcome of a web-service load of a sheet's rows (the sheet editor's loader implements it).
class QBTDataSheetLoadDelegate {
public:
    virtual ~QBTDataSheetLoadDelegate() = default;
};

// What a data sheet needs of the web-service block that loads it: whether it can read sheets, a load
// at design time, and the loading and saving code it adds to the sheet's generated class.
class QBTDataSheetWebService {
public:
    virtual ~QBTDataSheetWebService() = default;

    virtual bool hasReadDataSheetCapability() const = 0;
    // Starts loading the sheet's rows; the service keeps the delegate until the load ends.
    virtual void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) = 0;

    // The methods that save the sheet's rows through the service, for the sheet's generated class (may be
    // empty). The parts of the class the methods need go to the out texts, each "" before the call.
    virtual QString writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet,
                                                          QString* imports, QString* privateProperties,
                                                          QString* sheetInitCode, QString* sheetFinishCode) = 0;
    virtual QString writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet,
                                                              QString* imports, QString* privateVariables,
                                                              QString* sheetInitCode, QString* sheetFinishCode) = 0;
};
