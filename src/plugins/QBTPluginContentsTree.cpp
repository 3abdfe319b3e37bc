/*
 * Lists a bundle's "Contents" folder as a tree of items, opening each level from its parent's
 * descriptor. One Walk counter is shared through the recursion to cap the total number of items.
 * listFolder owns the descriptor it is given and closes it through closedir, or directly when
 * fdopendir fails.
 */
#include "QBTPluginContentsTree.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Walk {
    // Folders and regular files listed so far, counted across all levels.
    int entries = 0;
};

// Opens the folder `name` below the open folder `parent`, refusing a link.
int openFolderAt(int parent, const QByteArray& name)
{
    // O_NOFOLLOW makes the open fail on a link, and O_DIRECTORY makes it fail on anything that is
    // not a folder.
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Lists the open folder `fd` (taken over and closed).
QList<QBTPluginContentsItem> listFolder(int fd, const QString& relativePath, int depth, Walk& walk)
{
    QList<QBTPluginContentsItem> items;
    DIR* dir = ::fdopendir(fd);
    // fdopendir failed, so the descriptor was not taken over and must be closed here.
    if (!dir) {
        ::close(fd);
        return items;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray rawName(entry->d_name);
        const QString name = QFile::decodeName(rawName);
        // The dot test also skips "." and "..", so the walk never returns to a folder it has
        // already entered.
        if (rawName.startsWith('.') || name == QLatin1String("node_modules"))
            continue;
        // Checked after the name filter, so skipped names do not use up the limit. Once the limit
        // is reached this level stops, and each outer level stops at its next entry.
        if (walk.entries >= QBTPluginContentsTree::kMaximumEntries)
            break;
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW examines the link itself, so a link is neither S_ISDIR nor S_ISREG
        // and falls through both branches. An entry that has vanished is skipped.
        if (::fstatat(::dirfd(dir), rawName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        QBTPluginContentsItem item;
        item.name = name;
        item.relativePath = relativePath + QLatin1Char('/') + name;
        if (S_ISDIR(info.st_mode)) {
            item.isFolder = true;
            ++walk.entries;
            // "Contents" is depth 1, so a folder met while listing depth 32 is kept without its
            // items.
            if (depth < QBTPluginContentsTree::kMaximumDepth) {
                const int child = openFolderAt(::dirfd(dir), rawName);
                // A folder that cannot be opened, for example one replaced by a link after the
                // stat, stays as a folder item without items.
                if (child >= 0)
                    item.files = listFolder(child, item.relativePath, depth + 1, walk);
            }
            items.append(std::move(item));
        } else if (S_ISREG(info.st_mode)) {
            ++walk.entries;
            items.append(std::move(item));
        }
    }
    ::closedir(dir);
    return items;
}

} // namespace

QList<QBTPluginContentsItem> QBTPluginContentsTree::read(const QString& bundlePath)
{
    // The bundle path itself is opened without O_NOFOLLOW, so it may be a link; from "Contents"
    // down, links are refused.
    const int bundle = ::open(QFile::encodeName(bundlePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (bundle < 0)
        return {};
    const int contents = openFolderAt(bundle, QByteArrayLiteral("Contents"));
    ::close(bundle);
    if (contents < 0)
        return {};
    Walk walk;
    return listFolder(contents, QStringLiteral("Contents"), 1, walk);
}
