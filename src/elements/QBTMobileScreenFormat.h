#pragma once

#include <QSizeF>
#include <QString>
#include <QtGlobal>

// A screen format: one device screen in one orientation, as an unsigned 64-bit code.
//
// Three families, tested in this order:
//   desktop  0x3000 … 0x4000 (known: 0x3000, 0x3001, 0x4000)
//   watch    0x1000 … 0x2001 (known: 0x1000, 0x2000, 0x2001 — three devices, not orientations)
//   mobile   everything else; known codes 1 … 24 in pairs: the odd code is the device in landscape,
//            the next even code the same device in portrait.
//
// The functions below keep no state. Unknown codes get the answers documented with each function;
// none of them answers a NaN or an infinity.
using QBTMobileScreenFormat = quint64;

// Size in device pixels. Unknown codes give the zero size (unknown mobile pairs, and desktop-range
// codes other than the three known ones, with a log line).
QSizeF QBTMobileScreenFormatResolutionInPixels(QBTMobileScreenFormat format);

// Physical size of the visible area in millimetres (desktop formats: the pixel size divided by 5).
QSizeF QBTMobileScreenFormatSizeInMillimeters(QBTMobileScreenFormat format);

// Device pixels per typographic point (1/72 inch), from the pixel width and the millimetre width of
// the code's own orientation. A code without a size answers 1.0, so conversions either way stay finite.
double QBTMobileScreenFormatPixelsPerPoint(QBTMobileScreenFormat format);

// Number of equal grid units across the width.
qint64 QBTMobileScreenFormatHorizontalGridUnits(QBTMobileScreenFormat format);

// Device pixels per web pixel.
double QBTMobileScreenFormatRealPixelsPerWebPixel(QBTMobileScreenFormat format);

// Short size label for menus ("4.7\"", "Landscape 4.7\"", "1024 x 600").
QString QBTLocalizedScreenInfoForMobileScreenFormat(QBTMobileScreenFormat format);

// Device name ("iPhone 6-8").
QString QBTLocalizedDeviceNameForMobileScreenFormat(QBTMobileScreenFormat format);

// Identifier of the format for generated code ("iphone6_portrait"); a null string for an unlisted code
// of the watch range.
QString QBTStringIdForMobileScreenFormat(QBTMobileScreenFormat format);

// Web layout class name of the format.
QString QBTStringIdForWebScreenFormat(QBTMobileScreenFormat format);
