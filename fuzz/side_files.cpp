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
#include <fcntl.h>
#include <unistd.h>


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
            PlinthFuzzCreateEntry(top, fields[0], fields[1], fields.mid(2).join(' '), VivuKeyedUnarchiver::kMaxProjectFileSize);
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
