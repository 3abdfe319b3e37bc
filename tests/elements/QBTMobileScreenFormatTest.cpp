/*
 * Checks the lookups for screen format codes: pixel and millimetre sizes, grid units, real pixels
 * per web pixel, pixels per point, labels, device names and string ids. Mobile devices come in
 * pairs, an odd landscape code followed by its portrait code with width and height swapped, while
 * watch, desktop and TV codes are single devices. Unlisted codes are checked for the fallback each
 * lookup gives and for the log lines the size lookups write, which name the odd code of the pair.
 */
#include "QBTMobileScreenFormat.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One mobile device, with the values of its landscape code.
struct MobileRow {
    // The odd code of a pair; its portrait partner is this code plus one.
    QBTMobileScreenFormat landscape;
    double pxW, pxH, mmW, mmH;
    // Grid units across the width, landscape then portrait: 12/8 for the phone rows and 16/12 for
    // the tablet rows.
    qint64 gridLandscape, gridPortrait;
    double webRatio;
    const char* label; // without the inch mark
    const char* device;
    const char* id;
};

const MobileRow kMobileRows[] = {
    {1, 320, 240, 61.11, 45.83, 12, 8, 2, "3", "Small low-end Android", "mdpi240"},
    {3, 960, 640, 73.89, 49.26, 12, 8, 2, "3.5", "iPhone 1-4", "iphoneclassic"},
    {5, 1136, 640, 88.51, 49.86, 12, 8, 2, "4", "iPhone 5/SE", "iphone5"},
    {7, 800, 480, 93.64, 56.18, 12, 8, 2, "4.3", "Medium Android (like Galaxy Core/Ace)", "hdpi480"},
    {9, 1280, 720, 106.25, 59.76, 12, 8, 2, "4.8", "Medium Android (like Galaxy S)", "xhdpi720"},
    {11, 1920, 1080, 126.34, 71.07, 12, 8, 2, "5.7", "Large Android (like Galaxy Note)", "xhdpi1080"},
    {13, 1920, 1200, 150.98, 94.37, 16, 12, 2, "7", "Hi-res tablet (like Nexus 7)", "xhdpi1200"},
    {15, 2048, 1536, 160.55, 120.41, 16, 12, 2, "7.9", "iPad", "ipad"},
    {17, 1334, 750, 104.0, 58.5, 12, 8, 2, "4.7", "iPhone 6-8", "iphone6"},
    {19, 2208, 1242, 121.0, 68.06, 12, 8, 3, "5.5", "iPhone 6-8 Plus", "iphone6plus"},
    {21, 2560, 1440, 126.34, 71.07, 12, 8, 2, "5.6", "Samsung Galaxy Note Edge", "xxhdpi1440"},
    {23, 2436, 1125, 135.0, 62.4, 12, 8, 3, "5.8", "iPhone X", "iphonex"},
};

TEST(QBTMobileScreenFormat, MobilePairsGiveTheirLandscapeAndPortraitValues)
{
    ZWLogCapture log;
    for (const MobileRow& r : kMobileRows) {
        // Both codes of a pair share the web ratio and device name; the portrait label is the bare
        // inch size, the landscape one gets the "Landscape " prefix.
        const QBTMobileScreenFormat land = r.landscape, port = r.landscape + 1;
        const QString label = QString::fromUtf8(r.label) + QLatin1Char('"');
        SCOPED_TRACE(testing::Message() << "landscape code " << land);

        EXPECT_EQ(QBTMobileScreenFormatResolutionInPixels(land), QSizeF(r.pxW, r.pxH));
        EXPECT_EQ(QBTMobileScreenFormatResolutionInPixels(port), QSizeF(r.pxH, r.pxW));
        EXPECT_EQ(QBTMobileScreenFormatSizeInMillimeters(land), QSizeF(r.mmW, r.mmH));
        EXPECT_EQ(QBTMobileScreenFormatSizeInMillimeters(port), QSizeF(r.mmH, r.mmW));
        EXPECT_EQ(QBTMobileScreenFormatHorizontalGridUnits(land), r.gridLandscape);
        EXPECT_EQ(QBTMobileScreenFormatHorizontalGridUnits(port), r.gridPortrait);
        EXPECT_EQ(QBTMobileScreenFormatRealPixelsPerWebPixel(land), r.webRatio);
        EXPECT_EQ(QBTMobileScreenFormatRealPixelsPerWebPixel(port), r.webRatio);
        EXPECT_EQ(QBTLocalizedScreenInfoForMobileScreenFormat(port), label);
        EXPECT_EQ(QBTLocalizedScreenInfoForMobileScreenFormat(land), QStringLiteral("Landscape ") + label);
        EXPECT_EQ(QBTLocalizedDeviceNameForMobileScreenFormat(land), QString::fromUtf8(r.device));
        EXPECT_EQ(QBTLocalizedDeviceNameForMobileScreenFormat(port), QString::fromUtf8(r.device));
        EXPECT_EQ(QBTStringIdForMobileScreenFormat(land), QString::fromUtf8(r.id) + QStringLiteral("_landscape"));
        EXPECT_EQ(QBTStringIdForMobileScreenFormat(port), QString::fromUtf8(r.id) + QStringLiteral("_portrait"));
    }
    // None of the listed codes writes a log line through any of these lookups.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// Single-device codes have no partner and no orientation suffix in their id; the label is given
// whole, as an inch size, a millimetre size or a resolution.
TEST(QBTMobileScreenFormat, WatchAndDesktopCodesAreSingleDevices)
{
    const struct {
        QBTMobileScreenFormat code;
        double pxW, pxH, mmW, mmH;
        qint64 grid;
        double webRatio;
        const char* label;
        const char* device;
        const char* id;
    } rows[] = {
        {0x1000, 312, 390, 26.22, 32.78, 4, 2, "42mm", "Apple Watch 42mm", "applewatch42mm"},
        {0x2000, 360, 360, 30, 30, 4, 2, "1.2\"", "Samsung Gear S2 / S3", "gears2"},
        {0x2001, 216, 432, 20, 40, 4, 2, "1.3\"", "Samsung Gear Fit 2", "gearfit2"},
        {0x3000, 1024, 600, 204.8, 120, 16, 1, "1024 x 600", "Small laptop", "desktop1024"},
        {0x3001, 1366, 768, 273.2, 153.6, 16, 1, "1366 x 768", "Standard laptop", "desktop1366"},
        {0x4000, 1920, 1080, 384, 216, 16, 1, "1920 x 1080", "HDTV", "fullhd"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code);
        EXPECT_EQ(QBTMobileScreenFormatResolutionInPixels(r.code), QSizeF(r.pxW, r.pxH));
        const QSizeF mm = QBTMobileScreenFormatSizeInMillimeters(r.code);
        // Compared with DOUBLE_EQ rather than exact equality; the desktop and TV rows work out at
        // 0.2 mm per pixel, e.g. 1366 × 0.2 = 273.2.
        EXPECT_DOUBLE_EQ(mm.width(), r.mmW);
        EXPECT_DOUBLE_EQ(mm.height(), r.mmH);
        EXPECT_EQ(QBTMobileScreenFormatHorizontalGridUnits(r.code), r.grid);
        EXPECT_EQ(QBTMobileScreenFormatRealPixelsPerWebPixel(r.code), r.webRatio);
        EXPECT_EQ(QBTLocalizedScreenInfoForMobileScreenFormat(r.code), QString::fromUtf8(r.label));
        EXPECT_EQ(QBTLocalizedDeviceNameForMobileScreenFormat(r.code), QString::fromUtf8(r.device));
        EXPECT_EQ(QBTStringIdForMobileScreenFormat(r.code), QString::fromUtf8(r.id));
    }
}

TEST(QBTMobileScreenFormat, PixelsPerPointFollowFromPixelsAndMillimetres)
{
    const struct {
        QBTMobileScreenFormat code;
        double ppp;
    } rows[] = {
        {17, 4.5251}, {18, 4.5228}, {21, 7.1483}, {11, 5.3612},
        {0x3000, 1.7639}, {0x3001, 1.7639}, {0x4000, 1.7639},
    };
    // Every row equals the width in pixels per millimetre times 25.4 / 72: code 18 gives 750 /
    // 58.5 × 0.35278 ≈ 4.5228, code 17 gives 1334 / 104 × 0.35278 ≈ 4.5251, and the desktop rows
    // give 5 px/mm × 0.35278 ≈ 1.7639.
    for (const auto& r : rows)
        EXPECT_NEAR(QBTMobileScreenFormatPixelsPerPoint(r.code), r.ppp, 1e-4) << "code " << r.code;
}

// Unlisted codes give 0 × 0 sizes and a finite pixels per point of exactly 1, where pixels over
// millimetres would be 0 / 0; grid, ratio and text answers depend on the range the code falls in
// and, for mobile codes, on whether it is odd (landscape) or even (portrait).
TEST(QBTMobileScreenFormat, UnlistedCodesGiveDefinedAnswers)
{
    const struct {
        QBTMobileScreenFormat code;
        qint64 grid;
        double webRatio;
        const char* label;
        const char* device;
        const char* id; // nullptr: a null string
        // How many log lines the pixel lookup alone writes for this code.
        int pixelLogLines;
    } rows[] = {
        // inside the watch range: nothing is logged
        {0x1500, 4, 2, "", "", nullptr, 0},
        // inside the desktop range: falls through to the mobile lookup as the pair of 0x3001
        {0x3002, 16, 1, "0 x 0", "(unknown format: 12289)", "qbtscreen12289_portrait", 1},
        // 0 is even and its partner wraps round to all bits set
        {0, 8, 2, "(unknown format: -1)", "(unknown format: -1)", "qbtscreen-1_portrait", 1},
        {25, 12, 2, "Landscape (unknown format: 25)", "(unknown format: 25)", "qbtscreen25_landscape", 1},
        {26, 8, 2, "(unknown format: 25)", "(unknown format: 25)", "qbtscreen25_portrait", 1},
        // just outside the watch range: an unlisted mobile code
        {0x2002, 8, 2, "(unknown format: 8193)", "(unknown format: 8193)", "qbtscreen8193_portrait", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code);
        {
            // The capture lives only in this block, so it counts the pixel lookup's line alone;
            // the millimetre lookup below logs as well.
            ZWLogCapture log;
            EXPECT_EQ(QBTMobileScreenFormatResolutionInPixels(r.code), QSizeF(0, 0));
            EXPECT_EQ(log.lines().size(), r.pixelLogLines);
            if (r.pixelLogLines) {
                // The log names the pair's landscape code: odd codes as they are, even ones minus
                // one, e.g. 26 → 25, 0x3002 (12290) → 12289, and 0 → −1 once the wrapped value is
                // read as a signed 64-bit number.
                const qint64 odd = static_cast<qint64>(r.code % 2 ? r.code : r.code - 1);
                EXPECT_EQ(log.lines().value(0),
                          QStringLiteral("** QBTMobileScreenFormatResolutionInPixels: unhandled format: %1").arg(odd));
            }
        }
        EXPECT_EQ(QBTMobileScreenFormatSizeInMillimeters(r.code), QSizeF(0, 0));
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(r.code);
        EXPECT_TRUE(std::isfinite(ppp));
        EXPECT_EQ(ppp, 1.0);
        EXPECT_EQ(QBTMobileScreenFormatHorizontalGridUnits(r.code), r.grid);
        EXPECT_EQ(QBTMobileScreenFormatRealPixelsPerWebPixel(r.code), r.webRatio);
        EXPECT_EQ(QBTLocalizedScreenInfoForMobileScreenFormat(r.code), QString::fromUtf8(r.label));
        EXPECT_EQ(QBTLocalizedDeviceNameForMobileScreenFormat(r.code), QString::fromUtf8(r.device));
        // The watch-range row expects a null string, not merely an empty one.
        if (r.id)
            EXPECT_EQ(QBTStringIdForMobileScreenFormat(r.code), QString::fromUtf8(r.id));
        else
            EXPECT_TRUE(QBTStringIdForMobileScreenFormat(r.code).isNull());
    }
}

TEST(QBTMobileScreenFormat, MillimetreLookupLogsUnderItsOwnName)
{
    ZWLogCapture log;
    // 26 is reported as 25, by the same odd-code rule as the pixel lookup, but under the
    // millimetre function's name.
    QBTMobileScreenFormatSizeInMillimeters(26);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("** QBTMobileScreenFormatSizeInMillimeters: unhandled format: 25")});
}

TEST(QBTMobileScreenFormat, WebScreenFormatNames)
{
    const struct {
        QBTMobileScreenFormat code;
        const char* name;
    } rows[] = {{5, "wide-phone"}, {6, "narrow-phone"}, {15, "wide-tablet"}, {16, "narrow-tablet"},
                {18, "desktop-1024"}, {0x3000, "desktop-1024"}, {0, "desktop-1024"}};
    // Odd codes 5 and 15 give the wide names, their portrait partners 6 and 16 the narrow ones;
    // 18, the desktop code 0x3000 and 0 all come out as desktop-1024.
    for (const auto& r : rows)
        EXPECT_EQ(QBTStringIdForWebScreenFormat(r.code), QString::fromUtf8(r.name)) << r.code;
}

} // namespace
