/*
 * Checks the code generator's text, identifier, digest, PNG, font and colour helpers against
 * inputs and the results they must give. Each table-driven test loops over a const array of cases
 * and adds the failing input to the assertion message, so one run reports every broken case rather
 * than stopping at the first. The colour tests build a TestColorable by hand and vary which of its
 * custom colour, data slot and app colour apply. This pins down the order in which
 * styleColorForClip falls through them.
 */
#include "CodegenTestDoubles.h"
#include "KMPixelBuffer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorUtils.h"
#include "ZWLog.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QBTCodeGenHelpers, IndentedStringIndentsEveryLine)
{
    // Negative levels indent like zero, and an empty text stays empty. Blank lines get the indent
    // too, but a text ending in a newline gets no indent after that last newline. In the last two
    // cases, "b  " loses both blanks to a two-level indent, while "b   " keeps one of its three.
    const struct {
        const char* text;
        qint64 levels;
        const char* indented;
    } cases[] = {
        {"a\nb", 0, "a\nb"},
        {"a\nb", -2, "a\nb"},
        {"", 3, ""},
        {"a\n\nb", 2, "  a\n  \n  b"},
        {"a\nb\n", 4, "    a\n    b\n"},
        {"x = 1;", 1, " x = 1;"},
        // Trailing blanks as long as the indent are taken for the final indent.
        {"a\nb  ", 2, "  a\n  b"},
        {"a\nb   ", 2, "  a\n  b "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VivuIndentedString(QString::fromUtf8(c.text), c.levels), QString::fromUtf8(c.indented))
            << c.text << " / " << c.levels;
}

TEST(QBTCodeGenHelpers, CleanStringForIDKeepsIdentifierCharacters)
{
    // Characters that cannot be in an identifier are dropped, and accented letters lose their
    // accent (é gives e). A leading digit or an empty result gets an n in front, and underscores
    // always stay. A given extra character is kept and also stands in once for each run of dropped
    // characters between kept ones, never at the ends. So "--a b--" gives "a_b", and "a.b-c" with
    // "." gives "a.b.c". The emoji is two UTF-16 units yet gives one underscore.
    const struct {
        const char* text;
        const char* extra; // null: none given
        const char* clean;
    } cases[] = {
        {"Main Color", "", "MainColor"},
        {"Main Color", nullptr, "MainColor"},
        {"Café crème", "", "Cafecreme"},
        {"Ångström Ø", "", "ngstrom"}, // capitals are not folded
        {"2nd screen", "", "n2ndscreen"},
        {"--a b--", "", "ab"},
        {"--a b--", "_", "a_b"},
        {"a.b-c", ".", "a.b.c"},
        {"", "", "n"},
        {"!!!", "_", "n"},
        {"x😀y", "_", "x_y"},
        {"snake_case_1", "", "snake_case_1"},
    };
    for (const auto& c : cases) {
        // A null pointer in the table becomes a null QString, so the null and empty cases really
        // differ on input and must give the same result.
        const QString extra = c.extra ? QString::fromUtf8(c.extra) : QString();
        EXPECT_EQ(QBTCleanStringForID(QString::fromUtf8(c.text), extra), QString::fromUtf8(c.clean))
            << c.text << " / " << (c.extra ? c.extra : "(none)");
    }
}

// The digest is taken over the string's UTF-8 bytes, so "é" hashes its two-byte encoding. An empty
// string still yields a digest, while a null QString yields an empty result.
TEST(QBTCodeGenHelpers, SHA1OfTheUTF8Bytes)
{
    EXPECT_EQ(SHA1DigestFromNSString(QStringLiteral("abc")).toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(SHA1DigestFromNSString(QStringLiteral("é")).toHex(), QByteArray("bf15be717ac1b080b4f1c456692825891ff5073d"));
    EXPECT_EQ(SHA1DigestFromNSString(QStringLiteral("")).toHex(), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_TRUE(SHA1DigestFromNSString(QString()).isEmpty());
}

TEST(QBTCodeGenHelpers, PNGFilesAreWrittenOrTheFailureReported)
{
    // The temporary folder and everything written into it are removed when folder goes out of
    // scope.
    QTemporaryDir folder;
    // A 3 by 2 RGBA8 buffer; reading the PNG back with QImage checks that the written picture
    // keeps that size.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, 3, 2, kKMPixelFormat_RGBA8, nullptr);
    const QString path = folder.filePath(QStringLiteral("tiny.png"));
    ASSERT_TRUE(QBTWritePixbufAsPNG(buffer, path));
    EXPECT_EQ(QImage(path).size(), QSize(3, 2));

    // The capture has to exist before the failing call so the error line that call logs can be
    // found afterwards.
    ZWLogCapture log;
    ZWError error;
    // The subfolder does not exist, so the write fails and returns false. The error comes back
    // through the optional third argument, with the pixel buffer's domain and a description that
    // is not empty.
    EXPECT_FALSE(QBTWritePixbufAsPNG(buffer, folder.filePath(QStringLiteral("missing/tiny.png")), &error));
    EXPECT_EQ(error.domain, QStringLiteral("KMPixelBufferErrorDomain"));
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("*** QBTWritePixbufAsPNG: could not write file (")));
    // The buffer from KMPixelBufferCreate is released by hand once both writes are done.
    KMPixelBufferRelease(buffer);
}

TEST(QBTCodeGenHelpers, FontFilesAreFoundByTheirExactPostScriptName)
{
    // Expects the DejaVu Sans faces to be installed where the tests run; the path returned is that
    // of the font file holding the face.
    EXPECT_TRUE(QBTPathToFontByName(QStringLiteral("DejaVuSans")).endsWith(QStringLiteral("/DejaVuSans.ttf")));
    EXPECT_TRUE(QBTPathToFontByName(QStringLiteral("DejaVuSans-Bold")).endsWith(QStringLiteral("/DejaVuSans-Bold.ttf")));
    // No face of that name: fontconfig would substitute one, which does not count.
    EXPECT_EQ(QBTPathToFontByName(QStringLiteral("HelveticaNeue")), QString());
    // Matching is case-sensitive, so the lower-case name finds nothing; a null name also gives a
    // null path.
    EXPECT_EQ(QBTPathToFontByName(QStringLiteral("dejavusans")), QString());
    EXPECT_EQ(QBTPathToFontByName(QString()), QString());
}

TEST(QBTColorUtils, ColorFromStringReadsRRGGBBAA)
{
    // Text must begin with # and have nothing before it. The hex digits after it are read as one
    // number, stopping at the first character that is not an ASCII hex digit or after eight
    // digits. That number is taken as a 32-bit RRGGBBAA word, so fewer than eight digits fill from
    // the low end: "#FF0000" is 0x00FF0000, green with no alpha, and "#12" is alpha 0x12 alone.
    // With no digits the colour is still valid, all zero.
    const struct {
        const char* text;
        bool valid;
        std::array<int, 4> rgba;
    } cases[] = {
        {"#FF0000FF", true, {255, 0, 0, 255}},
        {"#ff000080", true, {255, 0, 0, 128}},
        {"#FF0000", true, {0, 255, 0, 0}}, // read as 00FF0000
        {"#", true, {0, 0, 0, 0}},
        {"#xyz", true, {0, 0, 0, 0}},
        {"#12", true, {0, 0, 0, 0x12}},
        {"#12zz34", true, {0, 0, 0, 0x12}},
        {"#112233445566", true, {0x11, 0x22, 0x33, 0x44}}, // at most eight digits
        {"#١٢", true, {0, 0, 0, 0}},                          // only ASCII digits count
        {"red", false, {}},
        {"", false, {}},
        {" #FF0000FF", false, {}},
    };
    for (const auto& c : cases) {
        const ZWColor color = QBTColorUtils::colorFromString(QString::fromUtf8(c.text));
        ASSERT_EQ(color.isValid(), c.valid) << c.text;
        if (!c.valid)
            continue;
        const auto rgba = color.rgba_sRGB();
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(rgba[size_t(i)], c.rgba[size_t(i)] / 255.0) << c.text << " component " << i;
    }
}

TEST(QBTColorUtils, StyleColorFallsThroughCustomSlotAndAppColour)
{
    const ZWColor custom = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1);
    const ZWColor primary = ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1);
    const auto textSlot = std::make_shared<TestDataSlotNode>(QStringLiteral("Tint"), QStringLiteral("#FF0000FF"));
    const auto badSlot = std::make_shared<TestDataSlotNode>(QStringLiteral("Bad"), QStringLiteral("red"));
    const auto imageSlot = std::make_shared<TestDataSlotNode>(QStringLiteral("Picture"), QStringLiteral("#FF0000FF"),
                                                              QBTDataSlotValue::kQBTDataSlotTypeImage);
    const auto notASlot = std::make_shared<TBNNode>(QStringLiteral("Note"));
    const ZWColor red = QBTColorUtils::colorFromString(QStringLiteral("#FF0000FF"));

    // A valid custom colour wins only while usesCustom is set. Otherwise, with usesSlot set, a
    // text data slot's string is parsed. A string that does not parse, or a null slot, gives an
    // invalid colour with no further fallback. An image slot, an object that is no data slot, or
    // no slot use at all falls to appColors at colorType. With usesCustom off, the custom colour
    // is ignored even when valid.
    const struct {
        const char* what;
        bool usesCustom;
        ZWColor custom;
        bool usesSlot;
        ZWObjectPtr slot;
        ZWColor expected;
    } cases[] = {
        {"custom colour", true, custom, true, textSlot, custom},
        {"custom without colour falls to the slot", true, ZWColor(), true, textSlot, red},
        {"custom without colour and no slot colour falls to the app", true, ZWColor(), false, textSlot, primary},
        {"slot without a colour string", false, ZWColor(), true, badSlot, ZWColor()},
        {"no slot chosen", false, ZWColor(), true, nullptr, ZWColor()},
        {"image slot falls to the app", false, ZWColor(), true, imageSlot, primary},
        {"an object that is no slot falls to the app", false, ZWColor(), true, notASlot, primary},
        {"app colour of the role", false, custom, false, textSlot, primary},
    };
    for (const auto& c : cases) {
        TestColorable clip;
        // colorType picks which entry of appColors serves as the app colour, so only entry 2 is
        // filled.
        clip.colorType = 2;
        clip.appColors[2] = primary;
        clip.usesCustom = c.usesCustom;
        clip.custom = c.custom;
        clip.usesSlot = c.usesSlot;
        clip.slot = c.slot;
        EXPECT_EQ(QBTColorUtils::styleColorForClip(clip), c.expected) << c.what;
    }
}
