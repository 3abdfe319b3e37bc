#pragma once

#include <QString>

// Identifier-safe text: "á à å ä ó ò ö é è ë" folded to plain vowels, every character other than
// 0-9, A-Z, a-z, "_" and the characters of `extraCharacters` trimmed from both ends and replaced by
// `extraCharacters` inside (so the empty string removes them and "_" makes underscores), and "n" put
// in front of a result that is empty or starts with a digit. A null `extraCharacters` counts as "".
QString QBTCleanStringForID(const QString& text, const QString& extraCharacters = QString());
