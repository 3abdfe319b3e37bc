#pragma once

#include <QString>

// Builds, inside `folder`, an entry `entry` that the system resolves to `target` (an absolute path,
// usually outside the folder) through three symbolic links that lead through 20 nested folders of
// 250-character names: opening "<folder>/<entry>" reaches `target`, while realpath() gives up on the
// path because the resolved form passes PATH_MAX. False when the system refuses to build it.
bool PlinthMakeOverlongLinkChain(const QString& folder, const QString& entry, const QString& target);

// Removes a tree that may be deeper than PATH_MAX (as the chain above).
void PlinthRemoveTree(const QString& path);
