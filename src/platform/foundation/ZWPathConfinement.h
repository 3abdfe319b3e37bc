#pragma once

#include "ZWError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Confining untrusted relative paths (names read from archives, zips, plug-ins, server answers or typed
// by users) to a folder.
//
// A relative path is acceptable when it is not empty and every "/"-separated component is a plain
// name: no leading "/" (absolute), no empty component ("a//b", a trailing "/"), no "." or "..", no
// backslash (a separator elsewhere, so never trusted here) and no NUL character.
//
// ZWConfinePath and ZWReadConfinedFile also follow what already exists on disk. They never ask the
// system for a canonical path (realpath() gives up on long paths and loops, and the answer would be
// stale by the time it is used): they open the folder and walk down one component at a time from
// that descriptor without following links, and resolve every symbolic link they meet themselves.
// A link must lead to a place inside the folder: one that points outside it (an absolute target
// outside the folder, or more ".." than it has levels), that points nowhere (its target does not
// exist) or that never ends (a loop, or more than 40 links) is refused, and so is any other failure
// to look at a component. Components that do not exist yet are fine for ZWConfinePath.

// True when `relativePath` passes the name checks above (no file-system access). On failure
// `error` says which rule the path breaks.
bool ZWIsSafeRelativePath(const QString& relativePath, ZWError* error = nullptr);

// "<folder>/<relativePath>" when the path is safe and stays inside `folder` (see above); an empty
// string, with `error` filled, otherwise.
QString ZWConfinePath(const QString& folder, const QString& relativePath, ZWError* error = nullptr);

// The contents of the file `relativePath` names inside `folder`, read through the descriptor that
// was checked (so the file read is the one the walk found). Only regular files of at most `maxSize`
// bytes are read: a folder, a pipe, a device or a socket is refused before anything is read, and so is
// a larger file (nothing of it is read). None, with `error` filled, when the path is refused (code
// kZWPathNotConfinedError) or the file cannot be read (code kZWConfinedFileUnreadableError; the
// user info's "isDirectory" is true when the path names a folder, "notFound" when nothing is there,
// "tooLarge" when the file holds more than `maxSize` bytes; at most `maxSize` + 1 bytes are read).
//
// A reader that can tell from a file's first bytes how large it may be (a picture's header announces
// its data) passes `limitFromHead`: it gets the first kZWConfinedFileHeadSize bytes (fewer when the file
// is shorter) and answers the largest size it reads, or 0 to refuse the file; a file beyond that is
// refused before the rest is read ("tooLarge", or "refused" when the answer was 0).
using ZWConfinedFileLimit = std::function<qint64(const QByteArray& head)>;
constexpr qint64 kZWConfinedFileHeadSize = 64;
std::optional<QByteArray> ZWReadConfinedFile(const QString& folder, const QString& relativePath, qint64 maxSize,
                                             ZWError* error = nullptr, const ZWConfinedFileLimit& limitFromHead = {});

// Error codes of kZWFoundationErrorDomain. The user info holds "path" (the relative path as given)
// and "folder".
enum : int { kZWPathNotConfinedError = 410, kZWConfinedFileUnreadableError = 411 };
