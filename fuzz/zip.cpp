// Zip archives unpacked with ZWUnzip into a folder that already holds a file, a folder and a link to a
// folder outside. Whatever the input, nothing outside the folder changes, nothing but folders and plain
// files is made (the link stays or is replaced by a file), the bytes written stay within the limit, every
// entry reported unpacked is there, and an archive whose entries all pass the check has none refused.

#include "PlinthFuzz.h"
#include "ZWUnzip.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaximumBytes = 1024 * 1024;
const QByteArray kLinkName = QByteArrayLiteral("away");

struct Walk {
    qint64 bytes = 0;
    QString problem;
};

// Visits everything under the folder `fd` (closed here) without following links.
void walk(int fd, const QByteArray& relative, Walk& result)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QByteArray path = relative.isEmpty() ? QByteArray(entry->d_name) : relative + '/' + entry->d_name;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            result.bytes += info.st_size;
        } else if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                walk(child, path, result);
        } else if (S_ISLNK(info.st_mode) && path == kLinkName) {
            char target[4096];
            const ssize_t n = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target);
            if (n < 0 || QByteArray(target, int(n)) != QFile::encodeName(PlinthFuzzOutsideFolder()))
                result.problem = QStringLiteral("the link was changed");
        } else {
            result.problem = QStringLiteral("made something that is not a folder or a plain file: ") +
                             QString::fromLocal8Bit(path);
        }
    }
    ::closedir(dir);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString work = PlinthFuzzMakeFolder();
    const QString archive = work + QStringLiteral("/input.zip");
    const QString folder = work + QStringLiteral("/out");
    QDir().mkpath(folder + QStringLiteral("/dir"));
    {
        QFile zip(archive);
        if (zip.open(QIODevice::WriteOnly))
            zip.write(reinterpret_cast<const char*>(data), qint64(size));
        QFile existing(folder + QStringLiteral("/file"));
        if (existing.open(QIODevice::WriteOnly))
            existing.write("old");
    }
    QFile::link(PlinthFuzzOutsideFolder(), folder + QLatin1Char('/') + QString::fromLatin1(kLinkName));

    ZWUnzipLimits limits;
    limits.maximumEntries = 256;
    limits.maximumTotalBytes = kMaximumBytes;
    QStringList refused;
    const bool checked = ZWUnzipCheckEntries(archive, folder, &refused, nullptr, limits);
    ZWUnzipResult result;
    ZWUnzipToFolder(archive, folder, &result, nullptr, limits);

    if (checked && !result.refused.isEmpty())
        PlinthFuzzFinding("an entry that passed the check was refused:", result.refused.first());
    for (const QString& name : result.unpacked) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            PlinthFuzzFinding("an entry reported unpacked is not there:", name);
    }
    Walk walked;
    walk(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), QByteArray(), walked);
    if (!walked.problem.isEmpty())
        PlinthFuzzFinding("unpacking", walked.problem);
    if (walked.bytes > kMaximumBytes + 3)
        PlinthFuzzFinding("more bytes written than the limit:", QString::number(walked.bytes));
    const QDir outside(PlinthFuzzOutsideFolder());
    QFile secret(outside.filePath(QStringLiteral("secret")));
    if (outside.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size() != 1 ||
        !secret.open(QIODevice::ReadOnly) || secret.readAll() != PlinthFuzzSecret())
        PlinthFuzzFinding("unpacking changed a folder outside");
    PlinthFuzzRemoveTree(work);
    return 0;
}
