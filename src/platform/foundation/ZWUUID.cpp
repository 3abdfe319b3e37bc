/*
 * Thin wrappers over QUuid for random creation, upper-case text without braces, and parsing of
 * trimmed text.
 */
#include "ZWUUID.h"

QUuid ZWCreateUUID()
{
    return QUuid::createUuid();
}

QString ZWUUIDString(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString ZWCreateUUIDString()
{
    return ZWUUIDString(ZWCreateUUID());
}

QUuid ZWUUIDFromString(const QString& text)
{
    return QUuid::fromString(text.trimmed());
}
