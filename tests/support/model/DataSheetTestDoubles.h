#pragma once

#include "QBTDataSheetNode.h"
#include "QBTDataSheetWebService.h"

// A web-service block: it reads sheets or not and records the loads it is asked for. Its saving code for
// the sheet's class (fixed, for its writer in the export tests) is given.
class TestWebService : public QBTProjectNode, public QBTDataSheetWebService {
    ZW_OBJECT(TestWebService, QBTProjectNode)
public:
    explicit TestWebService(bool canRead, QString iosCode = {}, QString androidCode = {})
        : QBTProjectNode(QStringLiteral("service")), canRead(canRead), iosSaveCode(std::move(iosCode)),
          androidSaveCode(std::move(androidCode))
    {
    }
    bool hasReadDataSheetCapability() const override { return canRead; }
    void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        loads.append(sheet.name());
        delegates.append(delegate);
    }
    bool canRead;
    QString iosSaveCode;
    QString androidSaveCode;
    QStringList loads;
    QList<std::shared_ptr<QBTDataSheetLoadDelegate>> delegates;
};
