#pragma once

// What the fuzz targets share. Each target under fuzz/ defines LLVMFuzzerTestOneInput (and
// usually LLVMFuzzerInitialize, calling PlinthFuzzInitialize); it is built twice: with libFuzzer
// and the sanitizers when PLINTH_FUZZ is on (fuzz_<name>), and in every build as a replayer
// (replay_<name>) that runs given files through the same function, for the hostile-input test.

#include "KMPlatform.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// A Qt application object, log lines off standard error, every creatable class of the tree
// registered, and the standard folders under a fresh temporary root. Safe to call more than once.
void PlinthFuzzInitialize();

inline QByteArray PlinthFuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Stops with a message: a reader broke one of its promises (the fuzzer keeps the input).
[[noreturn]] void PlinthFuzzFinding(const char* what, const QString& detail = QString());

// Caps images at a smaller size than the application's limit: the same checks, at a size that keeps
// fuzzing fast. The replayers cap at 64 MiB (the hostile inputs' memory budget is made for that),
// the fuzzers at 4 MiB (their sources are compiled with PLINTH_LIBFUZZER).
inline void PlinthFuzzCapImages()
{
    KMPlatformSettings settings = KMPlatformGetSettings();
#ifdef PLINTH_LIBFUZZER
    settings.maxImageBytes = 4 * 1024 * 1024;
#else
    settings.maxImageBytes = 64 * 1024 * 1024;
#endif
    KMPlatformSetSettings(settings);
}

// A fresh, empty folder under the fuzzing root (removed with everything in it by PlinthFuzzRemoveTree).
QString PlinthFuzzMakeFolder();
void PlinthFuzzRemoveTree(const QString& path);

// A folder outside every package the targets make, holding a file whose contents are
// PlinthFuzzSecret(): a reader that answers those bytes has read outside its folder.
QString PlinthFuzzOutsideFolder();
QByteArray PlinthFuzzSecret();
// Whether the descriptor `fd` (or the file at `path`) is the secret file.
bool PlinthFuzzIsSecret(int fd);

// Makes one entry below the open folder `top` without following any link on the way (an entry made
// earlier may be a link leading anywhere): kind "d" a folder, "f" a file holding `rest`, "l" a
// symbolic link to `rest` ("$OUTSIDE" stands for PlinthFuzzOutsideFolder()), "p" a pipe, "s" a sparse
// file of the size `rest` names. Sparse files larger than `readerLimit` stay so (up to 16 GiB);
// smaller ones are cut to 1 MiB, which reads the same way in far less time.
void PlinthFuzzCreateEntry(int top, const QByteArray& kind, const QByteArray& path, const QByteArray& rest,
                           qint64 readerLimit);
