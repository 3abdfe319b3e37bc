#pragma once

#include "QBTSheetRowData.h"
#include "ZWError.h"

#include <memory>
#include <optional>

class QBTDataSheetNode;
class QBTDataSheetWebService;

// Receives the outcome of a web-service load of a sheet's rows (the sheet editor's loader implements it).
class QBTDataSheetLoadDelegate {
public:
    virtual ~QBTDataSheetLoadDelegate() = default;

    // Called once per load, on the main thread: an error or none, and the rows the service handed back
    // (in row-data form, each row's columns in the order the service gave them) or none.
    virtual void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service, const std::optional<ZWError>& error,
                                                    const std::optional<QBTSheetRows>& rowData) = 0;
};

// What a data sheet needs of the web-service block that loads it: whether it can read sheets and a load
// at design time. The loading and saving code it adds to the sheet's generated class is the block's
// writer's (QBTDataSheetSaveCodeWriting, src/codegen).
class QBTDataSheetWebService {
public:
    virtual ~QBTDataSheetWebService() = default;

    virtual bool hasReadDataSheetCapability() const = 0;
    // Starts loading the sheet's rows; the service keeps the delegate until the load ends.
    virtual void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) = 0;
    // The same, answering whether the load started: when it did not, the delegate is never called.
    // Services that always start their loads keep this default.
    virtual bool startReadingDataSheet(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate)
    {
        readDataSheetAsync(sheet, std::move(delegate));
        return true;
    }
};
