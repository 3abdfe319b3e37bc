#pragma once

#include "QBTMobileScreenFormat.h"

#include <QImage>
#include <QMap>

// How the list places a preview image inside a device's screen (the record's "previewFormat"). The
// panel chooses it from the kind of the edited screen; a value not listed here stretches the image like
// QBTDevicePreviewPlacementFullScreen.
enum QBTDevicePreviewPlacement : quint64 {
    // Stretched over the whole screen.
    QBTDevicePreviewPlacementFullScreen = 0,
    // Full screen height, width from the image's aspect ratio, at the left edge (a drawer menu).
    QBTDevicePreviewPlacementLeftEdge = 1,
    // Full screen width, height from the aspect ratio, at the bottom edge (a tab bar on iOS and watches).
    QBTDevicePreviewPlacementBottomEdge = 2,
    // Full screen width, height from the aspect ratio, at the top edge (other tab bars, custom tabs).
    QBTDevicePreviewPlacementTopEdge = 3,
    // Scaled to the stencil's content size relative to the whole screen, centred.
    QBTDevicePreviewPlacementStencil = 0x100,
    // Full screen width, height scaled to the stencil's content height, centred vertically.
    QBTDevicePreviewPlacementStencilFillingWidth = 0x101,
};

// The latest preview of one screen format. Records for the widget views carry the image alone; the list
// also reads the placement.
struct QBTDevicePreviewRecord {
    QImage image;
    quint64 previewFormat = QBTDevicePreviewPlacementFullScreen;
};

// Previews by screen format, as the panel hands them to the list and the widget views.
using QBTDevicePreviewDictionary = QMap<QBTMobileScreenFormat, QBTDevicePreviewRecord>;
