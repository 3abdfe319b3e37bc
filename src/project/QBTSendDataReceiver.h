#pragma once

#include <QString>

class ZWObject;

// A project node that an element's send-data action can send what the user entered to (a web-service
// block); data sheets answer the same questions themselves. A receiver may refuse a sender and says why.
class QBTSendDataReceiver {
public:
    virtual ~QBTSendDataReceiver() = default;

    virtual bool canSendDataInActionFrom(const ZWObject* sender) const = 0;
    virtual QString reasonForInabilityToSendDataInActionFrom(const ZWObject* sender) const = 0;
};
