/*
 * Holds one replaceable, process-wide function that supplies the user identifier; an empty string
 * is returned while none is installed.
 */
#include "QBTExportUserIdentity.h"

namespace {

std::function<QString()>& userIdSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

void QBTSetGlobalUserIdSource(std::function<QString()> source)
{
    userIdSource() = std::move(source);
}

QString QBTGlobalUserId()
{
    return userIdSource() ? userIdSource()() : QStringLiteral("");
}
