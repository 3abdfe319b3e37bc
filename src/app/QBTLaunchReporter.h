#pragma once

#include "ZWError.h"

#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <optional>

// What the launch reports about itself and asks of the maker: the web status link, the launch
// information, the crash logs since the last launch and the update information. The launch calls
// these in its fixed order; this base reports nothing, so nothing is sent and no reply comes.
class QBTLaunchReporter {
public:
    // Called once with the error, or none when the reply arrived.
    using Reply = std::function<void(const std::optional<ZWError>& error)>;

    virtual ~QBTLaunchReporter();

    // Makes the shared web status link.
    virtual void createWebStatusLink() {}
    // Builds the launch information and sends it. Answers whether a request was made; only then is
    // `reply` called (once) and does the launch wait for it.
    virtual bool sendLaunchInformation(const QUuid& installationUUID, Reply reply) { return false; }
    // Collects the crash logs written since the last launch; answers how many were found.
    virtual int collectCrashLogs() { return 0; }
    // Sends the crash logs collected.
    virtual void sendCrashLogs() {}
    // Whether an update is pending according to the web help content (none when not loaded).
    virtual bool appHasUpdate(const std::optional<QVariantMap>& webHelpContent) { return false; }
    // Asks for update information (the hourly timer).
    virtual void loadUpdateInformation() {}
};
