#pragma once

#include "ZWStringFormat.h"

#include <QString>
#include <QUuid>
#include <functional>

// Diagnostics: one line per message to standard error and the system log. There are no levels and
// no filtering; every call writes a line.
//
//   ZWLog(format, ...)   a plain line
//   QBTLog(format, ...)  the line "[<session identifier>]  <message>"
//
// The session identifier is set once at start-up; before that QBTLog writes "<no uuid>".

// Writes one finished line to every sink.
void ZWLogLine(const QString& line);

template <class... A> void ZWLog(const QString& format, const A&... args)
{
    ZWLogLine(ZWFormat(format, args...));
}

void QBTLogMessage(const QString& message);

template <class... A> void QBTLog(const QString& format, const A&... args)
{
    QBTLogMessage(ZWFormat(format, args...));
}

// The session identifier that prefixes QBTLog lines ("<no uuid>" while it is null).
void QBTLogSetSessionIdentifier(const QUuid& identifier);
QUuid QBTLogSessionIdentifier();

// "-[Class method]" or "+[Class method]" for the "** %s: " prefix, made from __PRETTY_FUNCTION__.
QString ZWMethodName(const char* prettyFunction);
#define ZW_METHOD_NAME ZWMethodName(__PRETTY_FUNCTION__)

// Collects every log line written while it lives (tests, and the script console's error capture).
// Lines still reach the other sinks. Safe to nest.
class ZWLogCapture {
public:
    ZWLogCapture();
    ~ZWLogCapture();
    ZWLogCapture(const ZWLogCapture&) = delete;
    ZWLogCapture& operator=(const ZWLogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();

    struct Private;

private:
    Private* d;
};

// Standard error output can be silenced (tests do, to keep their output readable); the capture
// sinks and the system log still receive every line.
void ZWLogSetStandardErrorEnabled(bool enabled);
