/*
 * Holds the process's single web status link and gives the base versions of its requests. Each of
 * those requests only logs its method name and never calls a handler.
 */
#include "QBTWebStatusLink.h"

#include "ZWLog.h"

namespace {

std::unique_ptr<QBTWebStatusLink>& sharedLink()
{
    // A function-local static is created on first use. It owns the link until the link is replaced
    // or the program exits.
    static std::unique_ptr<QBTWebStatusLink> link;
    return link;
}

} // namespace

QBTWebStatusLink::~QBTWebStatusLink() = default;

QBTWebStatusLink* QBTWebStatusLink::sharedWebStatusLink()
{
    return sharedLink().get();
}

void QBTWebStatusLink::_setSharedWebStatusLink(std::unique_ptr<QBTWebStatusLink> link)
{
    // Assigning destroys the previous link, and passing null leaves no shared link.
    sharedLink() = std::move(link);
}

void QBTWebStatusLink::sendLaunchInfo(const OrderedDictionary&, ReplyHandler)
{
    ZWLog(QStringLiteral("** %s: not implemented for abstract base class"), ZW_METHOD_NAME);
}

void QBTWebStatusLink::getUpdateInfo(ReplyHandler)
{
    ZWLog(QStringLiteral("** %s: not implemented for abstract base class"), ZW_METHOD_NAME);
}

void QBTWebStatusLink::sendCrashLog(const QByteArray&, const QString&, const QString&)
{
    ZWLog(QStringLiteral("** %s: not implemented for abstract base class"), ZW_METHOD_NAME);
}
