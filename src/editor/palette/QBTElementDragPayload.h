#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QVariantMap>
#include <memory>

class QMimeData;

// What a palette tile carries onto the canvas: its catalogue entry, without "image", as an XML property
// list under kQBTTrackClassDescPasteboardType. Qt's drag data holds one value per type, so a drag
// carries the first of the entries; none (no entry) makes no drag data.
std::unique_ptr<QMimeData> QBTElementDragMimeData(const QList<QVariantMap>& entries);

// The catalogue entry a drag carries; an empty map when the data holds none or cannot be read.
QVariantMap QBTElementEntryFromMimeData(const QMimeData& data);

// The drag image of a tile image: 60 points high and as wide as the image's aspect asks, the image
// inset by 5 points under a soft shadow, at `pixelRatio` device pixels per point. Null for a null image.
QImage QBTElementDragImage(const QImage& tileImage, double pixelRatio);

// Where the pointer holds a drag image of `size` points: the image sits right of and below the pointer
// by three tenths of its width and one fifth of its height from centred.
QPoint QBTElementDragHotSpot(const QSizeF& size);
