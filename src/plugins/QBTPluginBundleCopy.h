#pragma once

#include "ZWError.h"

#include <QString>
#include <functional>

// Puts a copy of a plug-in bundle folder in place of "<destinationFolder>/<name>" through the package
// writer: the files go into a hidden sibling folder, are flushed, and the folder then takes the old
// bundle's place in one step; a failed copy removes the sibling and leaves the old bundle, and folders
// a killed install left behind are removed by the next install of that bundle.
//
// Only folders and regular files are copied; symbolic links and special files inside the bundle are left
// out with a log line. The source folder itself may not be a link. Folders nested deeper than
// kMaximumDepth, and files larger than kMaximumFileSize, fail the copy.
struct QBTPluginBundleCopy {
    static constexpr int kMaximumDepth = 64;
    static constexpr qint64 kMaximumFileSize = qint64(256) << 20;

    static bool copyBundle(const QString& sourceFolder, const QString& destinationFolder, const QString& name,
                           ZWError* error);

    // Called before each file is copied, with its path inside the bundle; false makes that copy fail.
    using FaultHook = std::function<bool(const QString& relativePath)>;
    static void setFaultHookForTesting(FaultHook hook);
};
