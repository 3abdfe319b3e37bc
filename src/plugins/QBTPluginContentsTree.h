#pragma once

#include <QList>
#include <QString>

// The files of a plug-in bundle as the source editor lists them: the entries below the bundle's
// "Contents" folder, folders with their items, in the order the file system lists them. Entries whose
// names begin with "." and entries named "node_modules" are left out at every level.
//
// A bundle being edited is outside data, so the walk never leaves it: it opens each folder from its
// parent's descriptor without following links, and leaves out symbolic links (a "Contents" that is a
// link gives an empty tree), pipes, devices and sockets. Folders deeper than kMaximumDepth are listed
// without their items, and at most kMaximumEntries items are listed in all.
struct QBTPluginContentsItem {
    QString name;         // the entry's name
    QString relativePath; // its path below the bundle folder ("Contents/…")
    bool isFolder = false;
    QList<QBTPluginContentsItem> files; // a folder's items
};

struct QBTPluginContentsTree {
    static constexpr int kMaximumDepth = 32;
    static constexpr int kMaximumEntries = 10000;

    // The items of "Contents" of the bundle folder `bundlePath`; empty without a readable "Contents".
    static QList<QBTPluginContentsItem> read(const QString& bundlePath);
};
