#pragma once

#include <QString>

// An installed font face as the exporters see it: found by the name a project registered (a PostScript
// name, or the name of a family), with its family and the file that holds it.
struct QBTFontFace {
    bool found = false;
    QString postScriptName;
    QString family;
    QString filePath;
};

// The installed face for `name`, through fontconfig: the face whose PostScript name is exactly `name`;
// else, when `name` is exactly the name of an installed family, that family's first face (files in path
// order); else none. Substitutes fontconfig would offer for a missing font do not count.
QBTFontFace QBTFontFaceNamed(const QString& name);

// The font step's first log line for a registered font: "trying to export font '<name>' at path <file>",
// or, when no installed file holds the font, a line that says so instead of naming an empty path.
void QBTLogFontExportAttempt(const QString& fontName, const QString& filePath);
