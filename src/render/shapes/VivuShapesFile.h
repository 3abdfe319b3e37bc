#pragma once

#include "ZWStyledShape.h"

#include <QList>
#include <QString>
#include <QVariantList>

struct ZWError;
class VivuPatternFavorites;

// The extension of shapes documents (JSON text of an array of shape property lists).
extern const QString kZWFileExt_JSON_ShapesArray; // "zwshapes"

// Shape files are refused above this size before anything is read.
inline constexpr qint64 kVivuMaxShapesFileSize = qint64(64) * 1024 * 1024;

// The shapes of a file the user chose: an ".svg" file through the SVG translator, anything else as a UTF-8
// shapes document. A file larger than kVivuMaxShapesFileSize, one that cannot be read and text that is no
// shapes document answer none with `error` filled (kVivuErrorDomain, 605 for the size, 601 for reading).
// A readable file without convertible shapes answers none with `error` left empty.
QList<ZWStyledShapePtr> VivuReadShapesFile(const QString& path, ZWError* error);

// What a paste makes of clipboard text.
struct VivuPastedShapes {
    // The text was taken: not empty and beginning with "[" once trimmed.
    bool accepted = false;
    // The decoded shapes, patterns resolved; none when decoding failed (then `error` is filled).
    QList<ZWStyledShapePtr> shapes;
};

// Trims `text` of white space and line ends, refuses it (logged) unless it begins with "[", decodes it as a
// shapes document and gives the shapes the fill patterns their template names ask for: those of
// `activeShapes` first, then `favorites` (none: patterns named by template stay as decoded).
VivuPastedShapes VivuShapesFromPastedText(const QString& text, const QList<ZWStyledShapePtr>& activeShapes,
                                          const VivuPatternFavorites* favorites, ZWError* error);
