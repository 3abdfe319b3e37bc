/*
 * Answers every per-format question from three constant tables: mobile devices stored once under
 * their landscape code, and watches and desktops stored under exact codes. Most public functions
 * first test the desktop range, then the watch range, and otherwise treat the code as mobile. A
 * mobile even code borrows the entry of the odd code below it and swaps width and height. Unlisted
 * codes fall back to zero sizes, an "(unknown format: N)" text or a generated identifier, and the
 * two size functions log the miss.
 */
#include "QBTMobileScreenFormat.h"

#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <cmath>

namespace {

// One mobile device; the values are those of its landscape (odd) code.
struct MobileDevice {
    // Always odd; the portrait partner is this code plus one and shares the entry.
    QBTMobileScreenFormat landscapeCode;
    double pixelWidth, pixelHeight;
    double mmWidth, mmHeight;
    const char* sizeLabel; // diagonal in inches, without the inch mark
    const char* deviceName;
    const char* stringId;
};

const MobileDevice kMobileDevices[] = {
    {1, 320, 240, 61.11, 45.83, "3", "Small low-end Android", "mdpi240"},
    {3, 960, 640, 73.89, 49.26, "3.5", "iPhone 1-4", "iphoneclassic"},
    {5, 1136, 640, 88.51, 49.86, "4", "iPhone 5/SE", "iphone5"},
    {7, 800, 480, 93.64, 56.18, "4.3", "Medium Android (like Galaxy Core/Ace)", "hdpi480"},
    {9, 1280, 720, 106.25, 59.76, "4.8", "Medium Android (like Galaxy S)", "xhdpi720"},
    {11, 1920, 1080, 126.34, 71.07, "5.7", "Large Android (like Galaxy Note)", "xhdpi1080"},
    {13, 1920, 1200, 150.98, 94.37, "7", "Hi-res tablet (like Nexus 7)", "xhdpi1200"},
    {15, 2048, 1536, 160.55, 120.41, "7.9", "iPad", "ipad"},
    {17, 1334, 750, 104.0, 58.5, "4.7", "iPhone 6-8", "iphone6"},
    {19, 2208, 1242, 121.0, 68.06, "5.5", "iPhone 6-8 Plus", "iphone6plus"},
    {21, 2560, 1440, 126.34, 71.07, "5.6", "Samsung Galaxy Note Edge", "xxhdpi1440"},
    {23, 2436, 1125, 135.0, 62.4, "5.8", "iPhone X", "iphonex"},
};

struct FixedDevice {
    QBTMobileScreenFormat code;
    double pixelWidth, pixelHeight;
    double mmWidth, mmHeight; // unused for desktops: their millimetres are the pixels divided by 5
    const char* sizeLabel;
    const char* deviceName;
    const char* stringId;
};

const FixedDevice kWatchDevices[] = {
    {0x1000, 312, 390, 26.22, 32.78, "42mm", "Apple Watch 42mm", "applewatch42mm"},
    {0x2000, 360, 360, 30, 30, "1.2\"", "Samsung Gear S2 / S3", "gears2"},
    {0x2001, 216, 432, 20, 40, "1.3\"", "Samsung Gear Fit 2", "gearfit2"},
};

const FixedDevice kDesktopDevices[] = {
    {0x3000, 1024, 600, 0, 0, nullptr, "Small laptop", "desktop1024"},
    {0x3001, 1366, 768, 0, 0, nullptr, "Standard laptop", "desktop1366"},
    {0x4000, 1920, 1080, 0, 0, nullptr, "HDTV", "fullhd"},
};

bool isDesktopRange(QBTMobileScreenFormat f)
{
    // The bounds are inclusive, so unlisted codes between 0x3000 and 0x4000 also count as desktop
    // wherever this range is tested.
    return f >= 0x3000 && f <= 0x4000;
}

bool isWatchRange(QBTMobileScreenFormat f)
{
    return f >= 0x1000 && f <= 0x2001;
}

template <size_t N> const FixedDevice* findFixed(const FixedDevice (&table)[N], QBTMobileScreenFormat f)
{
    for (const FixedDevice& d : table)
        if (d.code == f)
            return &d;
    return nullptr;
}

bool isPortrait(QBTMobileScreenFormat f)
{
    // This only has meaning for mobile codes: code 18 is portrait and 17 is landscape.
    return f % 2 == 0;
}

// The landscape partner of a mobile code (0 wraps round to all bits set, as the codes are unsigned).
QBTMobileScreenFormat landscapeCodeOf(QBTMobileScreenFormat f)
{
    return isPortrait(f) ? f - 1 : f;
}

const MobileDevice* findMobile(QBTMobileScreenFormat f)
{
    // Both 17 and 18 search for 17, so each table row serves one pair.
    const QBTMobileScreenFormat odd = landscapeCodeOf(f);
    for (const MobileDevice& d : kMobileDevices)
        if (d.landscapeCode == odd)
            return &d;
    return nullptr;
}

// The code printed for an unlisted pair: the landscape partner, as a signed number.
qint64 printedCodeOf(QBTMobileScreenFormat f)
{
    // Code 26 and code 25 both print as 25.
    return static_cast<qint64>(landscapeCodeOf(f));
}

void logUnhandled(const char* function, QBTMobileScreenFormat f)
{
    ZWLog(QStringLiteral("** %s: unhandled format: %ld"), function, printedCodeOf(f));
}

QSizeF oriented(QBTMobileScreenFormat f, double w, double h)
{
    // Table values are landscape, wider than tall, so portrait swaps them: code 18 gives 750 x
    // 1334 from the 1334 x 750 row.
    return isPortrait(f) ? QSizeF(h, w) : QSizeF(w, h);
}

QString unknownFormatText(QBTMobileScreenFormat f)
{
    return ZWFormat(QStringLiteral("(unknown format: %ld)"), printedCodeOf(f));
}

} // namespace

QSizeF QBTMobileScreenFormatResolutionInPixels(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format)) {
        if (const FixedDevice* d = findFixed(kDesktopDevices, format))
            return {d->pixelWidth, d->pixelHeight};
        // other desktop-range codes go on to the mobile lookup below, where they are unlisted
    }
    if (isWatchRange(format)) {
        if (const FixedDevice* d = findFixed(kWatchDevices, format))
            return {d->pixelWidth, d->pixelHeight};
        // An unlisted watch-range code stops here with a zero size and no log line, and never
        // reaches the mobile table.
        return {0, 0};
    }
    if (const MobileDevice* d = findMobile(format))
        return oriented(format, d->pixelWidth, d->pixelHeight);
    logUnhandled("QBTMobileScreenFormatResolutionInPixels", format);
    return {0, 0};
}

QSizeF QBTMobileScreenFormatSizeInMillimeters(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format)) {
        const QSizeF px = QBTMobileScreenFormatResolutionInPixels(format);
        // The pixel size is looked up again, so an unlisted desktop-range code gives 0 x 0
        // millimetres after that lookup logs.
        return {px.width() / 5.0, px.height() / 5.0};
    }
    if (isWatchRange(format)) {
        if (const FixedDevice* d = findFixed(kWatchDevices, format))
            return {d->mmWidth, d->mmHeight};
        return {0, 0};
    }
    if (const MobileDevice* d = findMobile(format))
        return oriented(format, d->mmWidth, d->mmHeight);
    logUnhandled("QBTMobileScreenFormatSizeInMillimeters", format);
    return {0, 0};
}

double QBTMobileScreenFormatPixelsPerPoint(QBTMobileScreenFormat format)
{
    const double pixelWidth = QBTMobileScreenFormatResolutionInPixels(format).width();
    const double mmWidth = QBTMobileScreenFormatSizeInMillimeters(format).width();
    // A code without a size would divide zero by zero; it counts a point as one pixel instead.
    if (!(pixelWidth > 0) || !(mmWidth > 0))
        return 1.0;
    // Points across the width are the millimetres divided by 25.4 and multiplied by 72. For code
    // 17: 104 / 25.4 * 72 ≈ 294.8 pt, and 1334 / 294.8 ≈ 4.53 pixels per point. For code 18: 750 /
    // (58.5 / 25.4 * 72) ≈ 4.52.
    return pixelWidth / (mmWidth / 25.4 * 72.0);
}

qint64 QBTMobileScreenFormatHorizontalGridUnits(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format))
        return 16;
    if (isWatchRange(format))
        return 4;
    const QBTMobileScreenFormat odd = landscapeCodeOf(format);
    // Codes 13 to 16, two pairs, get wider grids: 12 units in portrait and 16 in landscape,
    // against 8 and 12 for every other mobile code, unlisted ones included.
    const bool tablet = odd == 13 || odd == 15;
    if (isPortrait(format))
        return tablet ? 12 : 8;
    return tablet ? 16 : 12;
}

double QBTMobileScreenFormatRealPixelsPerWebPixel(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format))
        return 1.0;
    // Only the exact codes 19, 20, 23 and 24 give 3; every other non-desktop code, watches and
    // unlisted ones included, gives 2.
    switch (format) {
    case 19:
    case 20:
    case 23:
    case 24:
        return 3.0;
    default:
        return 2.0;
    }
}

QString QBTLocalizedScreenInfoForMobileScreenFormat(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format)) {
        const QSizeF px = QBTMobileScreenFormatResolutionInPixels(format);
        // An unlisted desktop-range code prints "0 x 0" here, since its pixel lookup finds
        // nothing.
        return ZWFormat(QStringLiteral("%d x %d"), static_cast<int>(px.width()), static_cast<int>(px.height()));
    }
    if (isWatchRange(format)) {
        if (const FixedDevice* d = findFixed(kWatchDevices, format))
            return QString::fromUtf8(d->sizeLabel);
        return QString(QLatin1String(""));
    }
    const MobileDevice* d = findMobile(format);
    // The inch mark is appended only to table labels; an unknown odd code still gets the
    // "Landscape" prefix below.
    const QString label = d ? QString::fromUtf8(d->sizeLabel) + QLatin1Char('"') : unknownFormatText(format);
    if (isPortrait(format))
        return label;
    return ZWFormat(QStringLiteral("Landscape %@"), label);
}

QString QBTLocalizedDeviceNameForMobileScreenFormat(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format)) {
        // An unlisted desktop-range code falls past this block and ends with the unknown-format
        // text from the mobile path.
        if (const FixedDevice* d = findFixed(kDesktopDevices, format))
            return QString::fromUtf8(d->deviceName);
    }
    if (isWatchRange(format)) {
        if (const FixedDevice* d = findFixed(kWatchDevices, format))
            return QString::fromUtf8(d->deviceName);
        return QString(QLatin1String(""));
    }
    if (const MobileDevice* d = findMobile(format))
        return QString::fromUtf8(d->deviceName);
    return unknownFormatText(format);
}

QString QBTStringIdForMobileScreenFormat(QBTMobileScreenFormat format)
{
    if (isDesktopRange(format)) {
        if (const FixedDevice* d = findFixed(kDesktopDevices, format))
            return QString::fromUtf8(d->stringId);
    }
    if (isWatchRange(format)) {
        if (const FixedDevice* d = findFixed(kWatchDevices, format))
            return QString::fromUtf8(d->stringId);
        // This is a default-constructed, null string, unlike the empty string the two other watch
        // fallbacks return.
        return {};
    }
    const MobileDevice* d = findMobile(format);
    const QString base = d ? QString::fromUtf8(d->stringId)
                           : ZWFormat(QStringLiteral("qbtscreen%ld"), printedCodeOf(format));
    // Unlisted mobile codes get a generated base: code 26 gives "qbtscreen25_portrait".
    return base + (isPortrait(format) ? QStringLiteral("_portrait") : QStringLiteral("_landscape"));
}

QString QBTStringIdForWebScreenFormat(QBTMobileScreenFormat format)
{
    // Only these four exact codes have their own class; all others, mobile or not, share
    // "desktop-1024".
    switch (format) {
    case 5:
        return QStringLiteral("wide-phone");
    case 6:
        return QStringLiteral("narrow-phone");
    case 15:
        return QStringLiteral("wide-tablet");
    case 16:
        return QStringLiteral("narrow-tablet");
    default:
        return QStringLiteral("desktop-1024");
    }
}
