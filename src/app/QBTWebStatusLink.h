#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one component through which the application reports on itself to the maker: the launch
// information, crash reports and the update check. This base is abstract: each operation logs that
// it is not implemented and calls no handler. One link is shared by the process.
class QBTWebStatusLink {
public:
    // Keys and values in the order they were added.
    using OrderedDictionary = std::vector<std::pair<QString, QVariant>>;
    // Called with the error or none, the HTTP status and the parsed reply.
    using ReplyHandler = std::function<void(const std::optional<ZWError>& error, qint64 status, const QVariantMap& content)>;

    virtual ~QBTWebStatusLink();

    // The shared link, or null before one was set.
    static QBTWebStatusLink* sharedWebStatusLink();
    // Makes `link` the shared one, releasing the previous one.
    static void _setSharedWebStatusLink(std::unique_ptr<QBTWebStatusLink> link);

    virtual void sendLaunchInfo(const OrderedDictionary& info, ReplyHandler handler);
    virtual void getUpdateInfo(ReplyHandler handler);
    virtual void sendCrashLog(const QByteArray& report, const QString& storeAccountId, const QString& userEmail);
};
