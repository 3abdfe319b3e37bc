// The file tree of a plug-in bundle being edited: the input builds a bundle folder (folders, files,
// symbolic links anywhere, pipes, large sparse files) and its "Contents" is listed as the source editor
// lists it, then every listed file is read as the editor opens it. Nothing outside the bundle may be
// listed or read, links and special files are never listed, and the limits hold.
//
// Input: lines, each making one entry inside the bundle: "d <path>", "f <path> <contents>",
// "l <path> <link target>", "p <path>" (a pipe) or "s <path> <size>" (a sparse file). "$OUTSIDE" in a
// link target stands for the folder beside the bundle that holds the secret file.

#include "PlinthFuzz.h"
#include "QBTPluginContentsTree.h"
#include "QBTScriptedPlugin.h"
#include "ZWPathConfinement.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_listed = 0;

void check(const QString& bundle, const QList<QBTPluginContentsItem>& items, const QString& parent, int depth)
{
    if (depth > QBTPluginContentsTree::kMaximumDepth && !items.isEmpty())
        PlinthFuzzFinding("the tree is deeper than its limit");
    for (const QBTPluginContentsItem& item : items) {
        ++g_listed;
        if (item.relativePath != parent + QLatin1Char('/') + item.name || item.name.startsWith(QLatin1Char('.')) ||
            item.name == QLatin1String("node_modules"))
            PlinthFuzzFinding("an entry that should be left out was listed:", item.relativePath);
        if (ZWConfinePath(bundle, item.relativePath).isEmpty())
            PlinthFuzzFinding("a listed entry lies outside the bundle:", item.relativePath);
        struct stat info {};
        if (::lstat(QFile::encodeName(bundle + QLatin1Char('/') + item.relativePath).constData(), &info) != 0 ||
            (item.isFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)))
            PlinthFuzzFinding("a listed entry is not a plain folder or file:", item.relativePath);
        if (item.isFolder) {
            check(bundle, item.files, item.relativePath, depth + 1);
        } else if (const auto data = ZWReadConfinedFile(bundle, item.relativePath, QBTScriptedPlugin::kMaximumScriptSize)) {
            if (data->contains(PlinthFuzzSecret()))
                PlinthFuzzFinding("a listed file was read from outside the bundle:", item.relativePath);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = PlinthFuzzBytes(data, size);
    const QList<QByteArray> lines = input.split('\n');
    if (lines.size() > 64)
        return 0;
    const QString folder = PlinthFuzzMakeFolder();
    const QString bundle = folder + QStringLiteral("/Fuzzed.plugin");
    QDir().mkpath(bundle);
    const int top = ::open(QFile::encodeName(bundle).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2 || line.contains('\0'))
            continue;
        PlinthFuzzCreateEntry(top, fields[0], fields[1], fields.mid(2).join(' '), QBTScriptedPlugin::kMaximumScriptSize);
    }
    ::close(top);
    g_listed = 0;
    check(bundle, QBTPluginContentsTree::read(bundle), QStringLiteral("Contents"), 1);
    if (g_listed > QBTPluginContentsTree::kMaximumEntries)
        PlinthFuzzFinding("more entries were listed than the limit allows");
    PlinthFuzzRemoveTree(folder);
    return 0;
}
