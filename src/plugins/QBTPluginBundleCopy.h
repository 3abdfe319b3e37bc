#pragma once

#include "ZWError.h"

#include <QString>
#include <functional>

// Puts a copy of a plug-in bundle folder in place of "<destinationFolder>/<name>" without a moment in
// which a half-copied bundle stands there: the bundle is copied file by file into a hidden sibling
// folder (".<name>.installing-XXXXXX"), which is then swapped with the old bundle (or renamed into
// place), and the old bundle removed. A failed copy removes the sibling and leaves the old bundle.
//
// Only folders and regular files are copied (with their permission bits, set-id bits dropped); symbolic
// links and special files inside the bundle are left out with a log line. The source folder itself may
// not be a link. Folders nested deeper than kMaximumDepth fail the copy.
struct QBTPluginBundleCopy {
    static constexpr int kMaximumDepth = 64;

    static bool copyBundle(const QString& sourceFolder, const QString& destinationFolder, const QString& name,
                           ZWError* error);

    // Called before each file is copied, with its path inside the bundle; false makes that copy fail.
    using FaultHook = std::function<bool(const QString& relativePath)>;
    static void setFaultHookForTesting(FaultHook hook);
};
