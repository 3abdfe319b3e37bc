// Side files of a project package, read through project file descriptors: the input builds a
// package (folders, files, symbolic links anywhere, pipes, large sparse files) and names the
// descriptor's path; nothing outside the package may ever be read.
//
// Input: lines. The first is the descriptor's path ("/"-separated components); each further line
// makes one entry: "d <path>", "f <path> <contents>", "l <path> <link target>", "p <path>" (a pipe)
// or "s <path> <size>" (a sparse file). "$OUTSIDE" in a link target stands for the folder beside the
// package that holds the secret file.

#include "PlinthFuzz.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWPathConfinement.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sparse files larger than the reader takes stay so (up to 16 GiB); smaller ones are cut to 1 MiB,
// which reads the same way in far less time.
qint64 sparseSize(qint64 size)
{
    if (size > VivuKeyedUnarchiver::kMaxProjectFileSize)
        return std::min<qint64>(size, qint64(1) << 34);
    return std::clamp<qint64>(size, 0, 1 << 20);
}

// Creates `path` below the open folder `top` without following any link on the way (an entry
// made earlier may be a link leading anywhere).
void create(int top, const QByteArray& kind, const QByteArray& path, const QByteArray& rest)
{
    QList<QByteArray> parts = path.split('/');
    const QByteArray name = parts.takeLast();
    if (name.isEmpty() || name == "." || name == "..")
        return;
    int dir = ::dup(top);
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == ".." || dir < 0)
            break;
        ::mkdirat(dir, part.constData(), 0700);
        const int next = ::openat(dir, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
    }
    if (dir < 0)
        return;
    if (kind == "d") {
        ::mkdirat(dir, name.constData(), 0700);
    } else if (kind == "f" || kind == "s") {
        const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (kind == "f")
                (void)!::write(fd, rest.constData(), size_t(rest.size()));
            else
                (void)!::ftruncate(fd, off_t(sparseSize(rest.toLongLong())));
            ::close(fd);
        }
    } else if (kind == "l") {
        const QByteArray target = QByteArray(rest).replace("$OUTSIDE", QFile::encodeName(PlinthFuzzOutsideFolder()));
        ::symlinkat(target.constData(), dir, name.constData());
    } else if (kind == "p") {
        ::mkfifoat(dir, name.constData(), 0600);
    }
    ::close(dir);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> lines = PlinthFuzzBytes(data, size).split('\n');
    if (lines.size() > 64)
        return 0;
    const QString package = PlinthFuzzMakeFolder();
    const int top = ::open(QFile::encodeName(package).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() >= 2 && !lines[i].contains('\0'))
            create(top, fields[0], fields[1], fields.mid(2).join(' '));
    }
    ::close(top);

    const QString relative = QString::fromUtf8(lines.value(0));
    VivuKeyedUnarchiver unarchiver(QByteArray(), nullptr, package);
    const QByteArray read = unarchiver.dataForProjectFileDescriptor(
        {{QStringLiteral("pathComps"), relative.split(QLatin1Char('/'))}, {QStringLiteral("data"), QByteArray("inline")}});
    if (read.contains(PlinthFuzzSecret()))
        PlinthFuzzFinding("a side file was read from outside the package:", relative);
    const std::optional<QByteArray> confined = ZWReadConfinedFile(package, relative, 1 << 20);
    if (confined && confined->contains(PlinthFuzzSecret()))
        PlinthFuzzFinding("a confined read answered a file outside the folder:", relative);
    PlinthFuzzRemoveTree(package);
    return 0;
}
