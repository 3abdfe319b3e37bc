#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// Builds, inside `folder`, an entry `entry` that the system resolves to `target` (an absolute path,
// usually outside the folder) through three symbolic links that lead through 20 nested folders of
// 250-character names: opening "<folder>/<entry>" reaches `target`, while realpath() gives up on the
// path because the resolved form passes PATH_MAX. False when the system refuses to build it.
bool PlinthMakeOverlongLinkChain(const QString& folder, const QString& entry, const QString& target);

// Removes a tree that may be deeper than PATH_MAX (as the chain above).
void PlinthRemoveTree(const QString& path);

// An XML keyed archive with every number of its geometry and style values replaced, one after the
// other, by the texts of `values` taken in turn ("nan", "inf", "1e308"): the "<real>" values and the
// numbers inside geometry texts ("{{0, 0}, {320, 480}}"). `nonFiniteKeys` gets the keys of the
// "<real>" values that were given a value that is not finite.
QByteArray PlinthReplaceArchiveNumbers(const QByteArray& archive, const QList<QByteArray>& values,
                                       QSet<QString>* nonFiniteKeys = nullptr);
