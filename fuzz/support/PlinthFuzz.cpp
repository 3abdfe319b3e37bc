/*
 * Provides the shared setup and file helpers for the fuzz targets. A single process-wide state
 * holds a temporary root, an "outside" folder holding a secret file (whose device and inode are
 * recorded), and a counter used to name work folders. PlinthFuzzInitialize must run first: it
 * builds the Qt application, moves the standard folders below the root, writes the secret,
 * registers types and arranges for the root to be removed at exit. Targets then make work folders,
 * build entries in them, check descriptors against the secret, and remove trees through removeAt.
 */
#include "PlinthFuzz.h"

#include "QBTElementTypes.h"
#include "VivuLayerEngineTypes.h"
#include "VivuRenderTypes.h"
#include "VivuShapesTypes.h"
#include "ZWBrevaneRegisterTypes.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWRenderingRegisterTypes.h"
#include "ZWTorvixRegisterTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FuzzState {
    QTemporaryDir root;
    QString outside;
    dev_t secretDevice = 0;
    ino_t secretInode = 0;
    // Incremented before use, so the first folder made is work-1, the next work-2.
    int counter = 0;
};

FuzzState& state()
{
    // Because the state is never deleted, QTemporaryDir never removes the root itself;
    // removeScratchFolder does that at exit instead.
    static FuzzState* s = new FuzzState; // lives for the process: the fuzzer exits without unwinding
    return *s;
}

void removeAt(int at, const char* name);

// The fuzzer ends with exit(): the scratch folder goes then.
void removeScratchFolder()
{
    removeAt(AT_FDCWD, QFile::encodeName(state().root.path()).constData());
}

} // namespace

void PlinthFuzzInitialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // These are static because QCoreApplication keeps argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "plinth-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QCoreApplication(argc, argv);
    ZWLogSetStandardErrorEnabled(qEnvironmentVariableIsSet("PLINTH_FUZZ_VERBOSE_LOG"));

    FuzzState& s = state();
    // Registered after state() exists, so the root path is valid when the handler runs.
    std::atexit(removeScratchFolder);
    ZWPlatformFolders::setBaseFolderOverride(s.root.path() + QStringLiteral("/folders"));
    s.outside = s.root.path() + QStringLiteral("/outside");
    QDir().mkpath(s.outside);
    QFile secret(s.outside + QStringLiteral("/secret"));
    if (secret.open(QIODevice::WriteOnly))
        secret.write(PlinthFuzzSecret());
    secret.close();
    struct stat info {};
    if (::stat(QFile::encodeName(secret.fileName()).constData(), &info) == 0) {
        s.secretDevice = info.st_dev;
        s.secretInode = info.st_ino;
    }

    ZWFoundationRegisterTypes();
    ZWBrevaneRegisterTypes();
    ZWRenderingRegisterTypes();
    ZWTorvixRegisterTypes();
    VivuLayerEngineRegisterTypes();
    VivuRenderRegisterTypes();
    VivuShapesRegisterTypes();
    QBTElementsRegisterTypes();
}

void PlinthFuzzFinding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "*** fuzz finding: %s %s\n", what, detail.left(200).toUtf8().constData());
    std::abort();
}

QString PlinthFuzzMakeFolder()
{
    FuzzState& s = state();
    const QString path = s.root.path() + QStringLiteral("/work-%1").arg(++s.counter);
    QDir().mkpath(path);
    return path;
}

namespace {

// Removes `name` in the folder `at`, and everything inside it, by descriptors: trees deeper than
// PATH_MAX are possible, and no link is followed.
void removeAt(int at, const char* name)
{
    // This succeeds for files, links and pipes, removing a link itself rather than its target. It
    // fails on a folder, which must first be emptied below.
    if (::unlinkat(at, name, 0) == 0)
        return;
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success, fdopendir takes over fd and closedir closes it; otherwise fd is closed by hand.
    if (DIR* dir = ::fdopendir(fd)) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                removeAt(::dirfd(dir), entry->d_name);
        }
        ::closedir(dir);
    } else {
        ::close(fd);
    }
    ::unlinkat(at, name, AT_REMOVEDIR);
}

} // namespace

void PlinthFuzzRemoveTree(const QString& path)
{
    removeAt(AT_FDCWD, QFile::encodeName(path).constData());
}

QString PlinthFuzzOutsideFolder()
{
    return state().outside;
}

QByteArray PlinthFuzzSecret()
{
    return QByteArrayLiteral("SECRET-OUTSIDE-THE-PACKAGE");
}

bool PlinthFuzzIsSecret(int fd)
{
    struct stat info {};
    // Comparing device and inode matches the secret file through any path or link that reaches it.
    return fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == state().secretDevice &&
           info.st_ino == state().secretInode;
}

void PlinthFuzzCreateEntry(int top, const QByteArray& kind, const QByteArray& path, const QByteArray& rest,
                           qint64 readerLimit)
{
    // For example, "a/b/c" gives the parts a and b and the name c.
    QList<QByteArray> parts = path.split('/');
    const QByteArray name = parts.takeLast();
    if (name.isEmpty() || name == "." || name == "..")
        return;
    // A duplicate is used so that closing the current folder in the loop never closes the caller's
    // top.
    int dir = ::dup(top);
    for (const QByteArray& part : parts) {
        // On an empty, "." or ".." part, the loop stops and the entry is made in the folder
        // reached so far: "a//b" makes b inside a.
        if (part.isEmpty() || part == "." || part == ".." || dir < 0)
            break;
        ::mkdirat(dir, part.constData(), 0700);
        // O_NOFOLLOW refuses a part that an earlier entry made a link, leaving dir negative so
        // nothing is made.
        const int next = ::openat(dir, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0)
        return;
    if (kind == "d") {
        ::mkdirat(dir, name.constData(), 0700);
    } else if (kind == "f" || kind == "s") {
        // O_EXCL makes an existing name, a link included, fail instead of being written through.
        const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (kind == "f") {
                (void)!::write(fd, rest.constData(), size_t(rest.size()));
            } else {
                const qint64 size = rest.toLongLong();
                // With readerLimit 1000: a size of 5000 stays 5000 (capped at 2^34), and 500 stays
                // 500. With readerLimit 4000000, a size of 2000000 becomes 1048576. A negative
                // size becomes 0.
                const qint64 sparse = size > readerLimit ? std::min<qint64>(size, qint64(1) << 34)
                                                         : std::clamp<qint64>(size, 0, 1 << 20);
                (void)!::ftruncate(fd, off_t(sparse));
            }
            ::close(fd);
        }
    } else if (kind == "l") {
        // The target is not checked, so the link may dangle.
        const QByteArray target = QByteArray(rest).replace("$OUTSIDE", QFile::encodeName(PlinthFuzzOutsideFolder()));
        ::symlinkat(target.constData(), dir, name.constData());
    } else if (kind == "p") {
        ::mkfifoat(dir, name.constData(), 0600);
    }
    ::close(dir);
}
