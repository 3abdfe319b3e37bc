/*
 * Sends each finished log line to every live capture, to standard error unless it has been
 * silenced, and to the system log when its socket exists. Each capture registers its private line
 * list in a shared vector guarded by the sink mutex, so it receives every line written while it
 * lives; its own mutex guards reads of those lines. QBTLog lines are prefixed with the session
 * identifier. ZWMethodName turns a compiler function signature into a bracketed class and method
 * label.
 */
#include "ZWLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <syslog.h>
#include <vector>

struct ZWLogCapture::Private {
    mutable QMutex mutex;
    QStringList lines;
};

namespace {

QMutex& sinkMutex()
{
    static QMutex m;
    return m;
}

std::vector<ZWLogCapture::Private*>& captures()
{
    static std::vector<ZWLogCapture::Private*> list;
    return list;
}

std::atomic<bool> g_stderrEnabled{true};
QUuid g_sessionIdentifier;

// Whether the system log takes lines: opened once. Without a system log socket (containers, build
// machines) nothing is sent, rather than a failed connection for every line.
bool openSystemLog()
{
    // The lambda runs only once, on first use. It requires _PATH_LOG to exist and to be a socket,
    // and LOG_NDELAY connects at once rather than on the first syslog call.
    static const bool open = [] {
        struct stat info {};
        if (::stat(_PATH_LOG, &info) != 0 || !S_ISSOCK(info.st_mode))
            return false;
        openlog("plinthwork", LOG_NDELAY, LOG_USER);
        return true;
    }();
    return open;
}

} // namespace

void ZWLogLine(const QString& line)
{
    const QByteArray utf8 = line.toUtf8();
    {
        // The sink mutex is held while the captures are walked, so a capture cannot unregister and
        // be deleted in the middle of an append; it also keeps concurrent stderr lines from
        // interleaving.
        QMutexLocker lock(&sinkMutex());
        for (ZWLogCapture::Private* c : captures()) {
            QMutexLocker l(&c->mutex);
            c->lines.append(line);
        }
        if (g_stderrEnabled.load()) {
            std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
            std::fputc('\n', stderr);
            std::fflush(stderr);
        }
    }
    if (openSystemLog())
        syslog(LOG_NOTICE, "%s", utf8.constData());
}

void QBTLogSetSessionIdentifier(const QUuid& identifier)
{
    g_sessionIdentifier = identifier;
}

QUuid QBTLogSessionIdentifier()
{
    return g_sessionIdentifier;
}

void QBTLogMessage(const QString& message)
{
    const QUuid id = g_sessionIdentifier;
    // A null identifier gives "<no uuid>"; otherwise the identifier is uppercase and without
    // braces.
    const QString idText =
        id.isNull() ? QStringLiteral("<no uuid>") : id.toString(QUuid::WithoutBraces).toUpper();
    ZWLogLine(ZWFormat(QStringLiteral("[%@]  %@"), idText, message));
}

QString ZWMethodName(const char* prettyFunction)
{
    QString pf = QString::fromUtf8(prettyFunction);
    // For example, "static void Foo::bar(int)" is cut at the parenthesis to "static void
    // Foo::bar", its last word "Foo::bar" is split at "::", and the result is "+[Foo bar]". A name
    // without "::" is returned as it stands.
    const bool isStatic = pf.startsWith(QLatin1String("static "));
    int paren = pf.indexOf(QLatin1Char('('));
    if (paren < 0)
        paren = pf.size();
    QString head = pf.left(paren);
    const int space = head.lastIndexOf(QLatin1Char(' '));
    QString qualified = head.mid(space + 1);
    // Drops the pointer or reference marks left on the name when a return type is written as "T
    // *Foo::bar".
    while (qualified.startsWith(QLatin1Char('*')) || qualified.startsWith(QLatin1Char('&')))
        qualified.remove(0, 1);
    const int sep = qualified.lastIndexOf(QLatin1String("::"));
    if (sep < 0)
        return qualified;
    const QString cls = qualified.left(sep);
    const QString method = qualified.mid(sep + 2);
    return QStringLiteral("%1[%2 %3]").arg(isStatic ? QStringLiteral("+") : QStringLiteral("-"), cls, method);
}

ZWLogCapture::ZWLogCapture() : d(new Private)
{
    QMutexLocker lock(&sinkMutex());
    // The destructor removes this pointer before deleting it, so ZWLogLine never touches a freed
    // Private.
    captures().push_back(d);
}

ZWLogCapture::~ZWLogCapture()
{
    {
        QMutexLocker lock(&sinkMutex());
        auto& list = captures();
        // Removes only this capture's pointer, which is what lets captures nest.
        list.erase(std::remove(list.begin(), list.end(), d), list.end());
    }
    delete d;
}

QStringList ZWLogCapture::lines() const
{
    QMutexLocker l(&d->mutex);
    return d->lines;
}

bool ZWLogCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

int ZWLogCapture::count(const QString& fragment) const
{
    QMutexLocker l(&d->mutex);
    int n = 0;
    for (const QString& line : d->lines)
        if (line.contains(fragment))
            ++n;
    return n;
}

void ZWLogCapture::clear()
{
    QMutexLocker l(&d->mutex);
    d->lines.clear();
}

void ZWLogSetStandardErrorEnabled(bool enabled)
{
    g_stderrEnabled.store(enabled);
}
