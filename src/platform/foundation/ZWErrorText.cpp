/*
 * Formats an error as one log line and defines the operating-system error domain.
 */
#include "ZWErrorText.h"

const QString kZWPOSIXErrorDomain = QStringLiteral("ZWPOSIXErrorDomain");

QString ZWErrorLogText(const ZWError& error)
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(error.domain).arg(error.code).arg(error.description);
}
