#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <optional>

class ZWJSBridge_System;

// What the owner of a system object ("sys", "console") answers for it. An owner that does not
// implement this leaves print output to the trace sink, and scripts then get no file access.
class ZWJSSystemBridgeOwner {
public:
    virtual ~ZWJSSystemBridgeOwner() = default;

    virtual void jsSystemCallPrintTraceString(ZWJSBridge_System* bridge, const QString& text) = 0;
    // Error output (console.error); printed as a trace unless the owner tells errors apart.
    virtual void jsSystemCallPrintErrorString(ZWJSBridge_System* bridge, const QString& text)
    {
        jsSystemCallPrintTraceString(bridge, text);
    }
    virtual void jsSystemCallShowAlertWithString(ZWJSBridge_System* bridge, const QString& text) = 0;
    // The contents of the file at `path`, or none with the error. The owner decides which files a
    // script may read.
    virtual std::optional<QByteArray> jsSystemCallShouldLoadDataFromPath(ZWJSBridge_System* bridge, const QString& path,
                                                                         ZWError* error) = 0;
};
