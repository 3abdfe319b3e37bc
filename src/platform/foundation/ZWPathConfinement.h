#pragma once

#include "ZWError.h"

#include <QString>

// Confining untrusted relative paths (names read from archives, zips, plug-ins, server answers or typed
// by users) to a folder.
//
// A relative path is acceptable when it is not empty and every "/"-separated component is a plain
// name: no leading "/" (absolute), no empty component ("a//b", a trailing "/"), no "." or "..", no
// backslash (a separator elsewhere, so never trusted here) and no NUL character.
//
// ZWConfinePath also follows what already exists on disk: walking down from the folder, every
// component that is a symbolic link must resolve to a place inside the folder; a link that points
// outside it, or that points nowhere, is refused. Components that do not exist yet are fine.

// True when `relativePath` passes the name checks above (no file-system access). On failure
// `error` says which rule the path breaks.
bool ZWIsSafeRelativePath(const QString& relativePath, ZWError* error = nullptr);

// "<folder>/<relativePath>" when the path is safe and stays inside `folder` (see above); an empty
// string, with `error` filled, otherwise.
QString ZWConfinePath(const QString& folder, const QString& relativePath, ZWError* error = nullptr);

// Error code of kZWFoundationErrorDomain for a refused path; the user info holds "path" (the
// relative path as given) and "folder".
enum : int { kZWPathNotConfinedError = 410 };
