#pragma once

#include <QString>

class QBTAppExporter;
class ZWObject;

// A project node that an element's send-data action can send collected values to. The element writes
// the sending code itself when it knows the target (data sheets); it asks the target whether it takes
// data, and why not.
class QBTProjectMapWebDataSender {
public:
    virtual ~QBTProjectMapWebDataSender() = default;

    virtual bool canSendDataInActionFrom(const ZWObject* sender) const = 0;
    virtual QString reasonForInabilityToSendDataInActionFrom(const ZWObject* sender) const = 0;
    // The target's own code for the action, for targets that write it themselves.
    virtual QString writeIOSCodeForDataAction(const QString& methodName, QBTAppExporter* exporter) = 0;
    virtual QString writeAndroidCodeForDataAction(const QString& methodName, QBTAppExporter* exporter) = 0;
};
