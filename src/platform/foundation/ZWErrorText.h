#pragma once

#include "ZWError.h"

#include <QString>

// Errors of the operating system: the code is the system's errno.
extern const QString kZWPOSIXErrorDomain;

// The error as one log line: Error Domain=<domain> Code=<code> "<description>".
QString ZWErrorLogText(const ZWError& error);
