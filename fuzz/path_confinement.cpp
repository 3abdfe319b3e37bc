// Path confinement: any relative path against a folder holding every kind of link (inside,
// outside, relative climbs, loops, dangling, chains too long for realpath()), a pipe and files. A
// path that is accepted never leads outside; a file read through it is never the one outside.

#include "PlinthFuzz.h"
#include "PlinthHostileFiles.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString g_root;

void link(const QString& target, const QString& name)
{
    QFile::link(target, g_root + QLatin1Char('/') + name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    g_root = PlinthFuzzMakeFolder() + QStringLiteral("/root");
    const QString outside = PlinthFuzzOutsideFolder();
    QDir().mkpath(g_root + QStringLiteral("/a/b/c"));
    QFile file(g_root + QStringLiteral("/a/b/file"));
    if (file.open(QIODevice::WriteOnly))
        file.write("inside");
    file.close();
    link(QStringLiteral("a/b"), QStringLiteral("in"));
    link(g_root + QStringLiteral("/a"), QStringLiteral("absin"));
    link(outside, QStringLiteral("out"));
    link(outside + QStringLiteral("/secret"), QStringLiteral("secret"));
    link(QStringLiteral("../outside/secret"), QStringLiteral("a/up"));
    link(QStringLiteral("../.."), QStringLiteral("a/b/c/top"));
    link(QStringLiteral("../../../.."), QStringLiteral("a/b/c/above"));
    link(QStringLiteral("loop"), QStringLiteral("loop"));
    link(QStringLiteral("ping"), QStringLiteral("pong"));
    link(QStringLiteral("pong"), QStringLiteral("ping"));
    link(QStringLiteral("missing/x"), QStringLiteral("dangling"));
    link(QStringLiteral("/"), QStringLiteral("slash"));
    ::mkfifo(QFile::encodeName(g_root + QStringLiteral("/pipe")).constData(), 0600);
    // A chain of links through folders so deep that realpath() gives up, ending outside.
    PlinthMakeOverlongLinkChain(g_root, QStringLiteral("long"), outside + QStringLiteral("/secret"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString relative = QString::fromUtf8(PlinthFuzzBytes(data, size));
    ZWIsSafeRelativePath(relative);
    const QString confined = ZWConfinePath(g_root, relative);
    if (!confined.isEmpty()) {
        const int fd = ::open(QFile::encodeName(confined).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const bool secret = PlinthFuzzIsSecret(fd);
        if (fd >= 0)
            ::close(fd);
        if (secret)
            PlinthFuzzFinding("an accepted path leads outside the folder:", relative);
    }
    const std::optional<QByteArray> read = ZWReadConfinedFile(g_root, relative, 1 << 20);
    if (read && read->contains(PlinthFuzzSecret()))
        PlinthFuzzFinding("a confined read answered a file outside the folder:", relative);
    return 0;
}
