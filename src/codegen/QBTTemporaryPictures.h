#pragma once

#include <QString>

// The temporary folders in which exporters render pictures, and the placing of those pictures into an
// exported project without copying their bytes.
//
// An exporter names its folder once it is made and forgets it before it is removed. A picture directly
// inside a named folder (a regular file, never changed in place: pictures are written to a temporary
// file and renamed) is put at its destination by a hard link; its temporary name goes with the folder.
// Any other file, a project's or a user's, is never linked, so an exported file never shares its bytes
// with something the user may change. Thread-safe.

void QBTRememberTemporaryPictureFolder(const QString& folder);
void QBTForgetTemporaryPictureFolder(const QString& folder);

// Links the picture at `source` to `destination`, replacing a file or link there (never following it).
// False, with nothing changed, when `source` is not a picture of a named folder, when a folder is at
// the destination, or when the file system cannot link the two: the caller copies then.
bool QBTLinkTemporaryPicture(const QString& source, const QString& destination);
