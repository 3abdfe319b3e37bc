/*
 * Checks the text, comparison, normalizing and parsing helpers of the Core Audio stream
 * description, mostly as tables of cases run through one loop. stereo16 builds the reference
 * format and asString turns any description into its one-line text. Most tests change one field of
 * a copy of stereo16 at a time. The constructor arguments run rate, format, bytes per packet,
 * frames per packet, bytes per frame, channels, bits per channel and flags, as the AAC and PCM
 * cases show. Parser failures are caught on standard error, and equality is checked in both
 * directions and through IsEqual.
 */
#include "CAStreamBasicDescription.h"
#include "CAXException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using D = CAStreamBasicDescription;

// Stereo 16-bit integer PCM at 44.1 kHz, the way a WAV file holds it.
D stereo16()
{
    // 4 bytes per packet and per frame are 2 channels of 16 bits each, with one frame per packet.
    return D(44100, D::kLinearPCM, 4, 1, 4, 2, 16, D::kIsSignedInteger | D::kIsPacked);
}

// The size parameter lets a caller give AsString a smaller limit than the 256-byte buffer, as the
// truncation check does with 9.
std::string asString(const AudioStreamBasicDescription& d, size_t size = 256)
{
    char text[256];
    return D(d).AsString(text, size);
}

// Printable four-character codes come out quoted, and small numbers such as -50 in decimal. The
// cases put the switch to hexadecimal between 199999 and 200000, so 300000 prints as 0x493e0. A
// code with an unprintable byte also falls back to hexadecimal.
TEST(CAX4CCString, PrintsCodesQuotedDecimalOrHexadecimal)
{
    const struct {
        int32_t status;
        const char* text;
    } cases[] = {
        {int32_t(CAFourCharCode("what")), "'what'"},
        {-50, "-50"},
        {300000, "0x493e0"},
        {199999, "199999"},
        {-199999, "-199999"},
        {200000, "0x30d40"},
        {int32_t(CAFourCharCode("wh\x01t")), "0x77680174"},
    };
    // Streaming the status into the failure message shows which row failed.
    for (const auto& c : cases)
        EXPECT_STREQ(CAX4CCString(c.status).get(), c.text) << c.status;
}

TEST(CAXException, KeepsTheStatusAndAtMost255CharactersOfTheName)
{
    const std::string longName(300, 'x');
    // A 300-character name goes in and the expected length is 255, so the name is cut while the
    // status passes through unchanged.
    const CAXException cut(longName.c_str(), -2);
    EXPECT_EQ(std::strlen(cut.operation()), 255u);
    EXPECT_EQ(cut.status(), -2);
    EXPECT_STREQ(CAXException("AudioFileOpen", 7).operation(), "AudioFileOpen");
}

TEST(CAStreamBasicDescription, AsStringWordsEachKindOfFormat)
{
    D aac(44100, D::kMPEG4AAC, 0, 1024, 0, 2, 0, 0);
    D alac(44100, D::kAppleLossless, 0, 4096, 0, 2, 0, 1);
    D alacUnknown = alac;
    // Flags 1 read as a 16-bit source, and flags 7 are not a value the ALAC reading knows, so the
    // text reports an unknown source bit depth.
    alacUnknown.formatFlags = 7;
    // 24 bits high in 4-byte words, big-endian, one buffer per channel.
    D wide(48000, D::kLinearPCM, 4, 1, 4, 2, 24,
           D::kIsSignedInteger | D::kIsBigEndian | D::kIsAlignedHigh | D::kIsNonInterleaved);
    // 24 shifted up by kFractionShift adds 0xC00 to the flags. Together with the 12 of signed and
    // packed, that gives the 0x00000C0C in the expected text, printed as 32.24-bit.
    D fixed(8000, D::kLinearPCM, 4, 1, 4, 1, 32, D::kIsSignedInteger | D::kIsPacked | (24u << D::kFractionShift));
    // Eight-bit PCM without the signed flag reads as unsigned, and its expected text names no byte
    // order.
    D bytes(8000, D::kLinearPCM, 1, 1, 1, 1, 8, D::kIsPacked);
    D floats(96000, D::kLinearPCM, 8, 1, 8, 2, 32, D::kIsFloat | D::kIsPacked);
    const struct {
        D description;
        const char* text;
    } cases[] = {
        {stereo16(), " 2 ch,  44100 Hz, 'lpcm' (0x0000000C) 16-bit little-endian signed integer"},
        {aac, " 2 ch,  44100 Hz, 'aac ' (0x00000000) 0 bits/channel, 0 bytes/packet, 1024 frames/packet, 0 bytes/frame"},
        {alac, " 2 ch,  44100 Hz, 'alac' (0x00000001) from 16-bit source, 4096 frames/packet"},
        {alacUnknown, " 2 ch,  44100 Hz, 'alac' (0x00000007) from UNKNOWN source bit depth, 4096 frames/packet"},
        {wide, " 2 ch,  48000 Hz, 'lpcm' (0x00000036) 24-bit big-endian signed integer, unpacked in 4 bytes high-aligned, "
               "deinterleaved"},
        {fixed, " 1 ch,   8000 Hz, 'lpcm' (0x00000C0C) 32.24-bit little-endian signed integer"},
        {bytes, " 1 ch,   8000 Hz, 'lpcm' (0x00000008) 8-bit unsigned integer"},
        {floats, " 2 ch,  96000 Hz, 'lpcm' (0x00000009) 32-bit little-endian float"},
    };
    // Each expected string starts with a space and the channel count, then the rate right-aligned
    // to six places, the quoted code and the flags in hexadecimal. With a limit of 9, the eight
    // characters ' 2 ch,  ' and the terminating zero fill the buffer.
    for (const auto& c : cases)
        EXPECT_EQ(asString(c.description), c.text);
    // Cut at the buffer's size, with its terminating zero.
    EXPECT_EQ(asString(stereo16(), 9), " 2 ch,  ");
}

TEST(CAStreamBasicDescription, PrintWritesOneLineToStandardOutput)
{
    // Print writes the AsString text after the structure's name and ends with a newline, captured
    // here from standard output.
    testing::internal::CaptureStdout();
    stereo16().Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AudioStreamBasicDescription:  2 ch,  44100 Hz, 'lpcm' (0x0000000C) 16-bit little-endian signed integer\n");
}

TEST(CAStreamBasicDescription, SampleWordSizeAndCodeNames)
{
    D planar = stereo16();
    planar.formatFlags |= D::kIsNonInterleaved;
    // Non-interleaved stereo keeps one channel per buffer, so a frame holds 2 bytes and the word
    // size is still 2.
    planar.bytesPerFrame = 2;
    D silent = stereo16();
    silent.channelsPerFrame = 0;
    // For interleaved stereo the expected 2 is its 4 bytes per frame shared by 2 channels, and
    // zero channels give 0.
    EXPECT_EQ(stereo16().SampleWordSize(), 2u);
    EXPECT_EQ(planar.SampleWordSize(), 2u);
    EXPECT_EQ(silent.SampleWordSize(), 0u);

    char text[16];
    EXPECT_STREQ(CAStringForOSType(CAFourCharCode("lpcm"), text, sizeof(text)), "'lpcm'");
    // A backslash makes a code print in hexadecimal, like an unprintable byte would. The last case
    // shows the hexadecimal form is padded to eight digits.
    EXPECT_STREQ(CAStringForOSType(CAFourCharCode("a\\bc"), text, sizeof(text)), "0x615C6263");
    EXPECT_STREQ(CAStringForOSType(1, text, sizeof(text)), "0x00000001");
}

TEST(CAStreamBasicDescription, NormalizesResetsAndFillsOut)
{
    D pcm = stereo16();
    // Normalizing turns the 16-bit integer format into 32-bit float: flags 9 (float and packed)
    // and 8 bytes per stereo frame and packet.
    D::NormalizeLinearPCMFormat(pcm);
    EXPECT_EQ(pcm.formatFlags, 9u);
    EXPECT_EQ(pcm.bytesPerFrame, 8u);
    EXPECT_EQ(pcm.bytesPerPacket, 8u);
    EXPECT_EQ(pcm.bitsPerChannel, 32u);
    D foreign = stereo16();
    // Passing false gives flags 11, which is the 9 above plus the big-endian flag 2.
    D::NormalizeLinearPCMFormat(false, foreign);
    EXPECT_EQ(foreign.formatFlags, 11u);
    D unmixable = stereo16();
    unmixable.formatFlags |= D::kIsNonMixable;
    // A non-mixable format is not converted, so its 16 bits stay.
    D::NormalizeLinearPCMFormat(unmixable);
    EXPECT_EQ(unmixable.bitsPerChannel, 16u);

    D reset = stereo16();
    // reserved is set to show that ResetFormat zeroes the other fields but leaves this one as it
    // was.
    reset.reserved = 7;
    D::ResetFormat(reset);
    EXPECT_EQ(reset.sampleRate, 0);
    EXPECT_EQ(reset.formatID, 0u);
    EXPECT_EQ(reset.bitsPerChannel, 0u);
    EXPECT_EQ(reset.reserved, 7u);

    D partial(0, D::kMPEG4AAC, 0, 0, 0, 1, 0, 0);
    // Zero fields of the first description are filled from the second, so rate, flags and bits
    // come from stereo16. The AAC format and the single channel, which were not zero, stay.
    D::FillOutFormat(partial, stereo16());
    EXPECT_EQ(partial.sampleRate, 44100);
    EXPECT_EQ(partial.formatID, D::kMPEG4AAC);
    EXPECT_EQ(partial.channelsPerFrame, 1u);
    EXPECT_EQ(partial.formatFlags, 12u);
    EXPECT_EQ(partial.bitsPerChannel, 16u);
}

TEST(CAStreamBasicDescription, SimpleNames)
{
    D bigWide(44100, D::kLinearPCM, 8, 1, 8, 2, 24, D::kIsSignedInteger | D::kIsBigEndian | D::kIsAlignedHigh);
    D lowWide(44100, D::kLinearPCM, 8, 1, 8, 2, 24, D::kIsSignedInteger);
    D bigFloat(44100, D::kLinearPCM, 8, 1, 8, 2, 32, D::kIsFloat | D::kIsBigEndian | D::kIsPacked);
    // Packed without the signed flag names an unsigned type, and the non-mixable flag turns
    // 'Mixable' into 'Unmixable'.
    D unsignedMono(8000, D::kLinearPCM, 2, 1, 2, 1, 16, D::kIsPacked | D::kIsNonMixable);
    const struct {
        D description;
        bool abbreviate;
        bool rate;
        const char* name;
    } cases[] = {
        {stereo16(), true, false, "Mixable 2 Ch SInt16"},
        {stereo16(), false, true, "44100 Mixable 2 Channel 16 Bit Signed Integer"},
        {bigWide, true, false, "Mixable 2 Ch Big Endian High SInt24/SInt32"},
        {bigWide, false, false, "Mixable 2 Channel 24 Bit Big Endian High Aligned Signed Integer in 32 Bits"},
        {lowWide, true, false, "Mixable 2 Ch Low SInt24/SInt32"},
        {lowWide, false, false, "Mixable 2 Channel 24 Bit Low Aligned Signed Integer in 32 Bits"},
        {bigFloat, true, false, "Mixable 2 Ch Big Endian Float32"},
        {bigFloat, false, false, "Mixable 2 Channel 32 Bit Big Endian Floating Point"},
        {unsignedMono, true, false, "Unmixable 1 Ch UInt16"},
        {D(48000, D::kAC3, 0, 1536, 0, 6, 0, 0), false, false, "AC-3"},
        {D(48000, D::kAC3ForSPDIF, 0, 1536, 0, 2, 0, 0), false, true, "48000 AC-3 for SPDIF"},
        {D(44100, D::kMPEG4AAC, 0, 1024, 0, 2, 0, 0), true, false, "aac "},
    };
    char text[128];
    // abbreviate picks 'Ch' and type names like SInt16 over the spelled-out words, and an
    // asked-for rate leads the name. Formats other than PCM and AC-3 fall back to their
    // four-character code.
    for (const auto& c : cases)
        EXPECT_STREQ(D::GetSimpleName(c.description, text, sizeof(text), c.abbreviate, c.rate), c.name);
    // A buffer of 8 holds 'Mixable' and its terminating zero, so the name is cut after the first
    // word.
    EXPECT_STREQ(D::GetSimpleName(stereo16(), text, 8, true), "Mixable");
}

TEST(CAStreamBasicDescription, EqualityTakesZeroFieldsAsWildcards)
{
    const D base = stereo16();
    D anyRate = base;
    anyRate.sampleRate = 0;
    D otherRate = base;
    otherRate.sampleRate = 48000;
    D unpackedFlag = base;
    unpackedFlag.formatFlags = D::kIsSignedInteger; // packed goes without saying for 16 bits in 2 bytes
    D highFlag = base;
    highFlag.formatFlags |= D::kIsAlignedHigh;
    D monoInterleaved(44100, D::kLinearPCM, 2, 1, 2, 1, 16, D::kIsSignedInteger | D::kIsPacked);
    D monoPlanar = monoInterleaved;
    monoPlanar.formatFlags |= D::kIsNonInterleaved;
    D stereoPlanar = base;
    stereoPlanar.formatFlags |= D::kIsNonInterleaved;
    // Planar stereo also needs half the frame and packet sizes, and unlike the mono pair it
    // compares unequal to the interleaved base.
    stereoPlanar.bytesPerFrame = stereoPlanar.bytesPerPacket = 2;
    D wideHigh(44100, D::kLinearPCM, 8, 1, 8, 2, 24, D::kIsSignedInteger | D::kIsAlignedHigh);
    D wideLow(44100, D::kLinearPCM, 8, 1, 8, 2, 24, D::kIsSignedInteger);
    D anyFormat = base;
    anyFormat.formatID = 0;
    D aac(44100, D::kMPEG4AAC, 0, 1024, 0, 2, 0, 0);
    D floats = base;
    floats.formatFlags = D::kIsFloat | D::kIsPacked;
    const struct {
        const char* what;
        D x;
        D y;
        bool equal;
    } cases[] = {
        {"same", base, base, true},
        {"rate 0 is any rate", base, anyRate, true},
        {"other rate", base, otherRate, false},
        {"packed implied by full words", base, unpackedFlag, true},
        {"alignment of full words", base, highFlag, true},
        {"mono planar or not", monoInterleaved, monoPlanar, true},
        {"stereo planar or not", base, stereoPlanar, false},
        {"24 bits high or low in 32", wideHigh, wideLow, false},
        {"format 0 is any format", base, anyFormat, true},
        {"other format", base, aac, false},
        {"float or integer", base, floats, false},
    };
    for (const auto& c : cases) {
        // Each pair is compared in both orders, so a wildcard has to count on either side.
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
        EXPECT_EQ(c.y == c.x, c.equal) << c.what;
        EXPECT_EQ(c.x.IsEqual(c.y), c.equal) << c.what;
    }
    // Without wildcards, every byte but the reserved ones.
    D reserved = base;
    reserved.reserved = 9;
    EXPECT_TRUE(base.IsEqual(reserved, false));
    // Rate 0 and the dropped packed flag counted as wildcards above, but with wildcards off they
    // make the pair unequal.
    EXPECT_FALSE(base.IsEqual(anyRate, false));
    EXPECT_FALSE(base.IsEqual(unpackedFlag, false));
}

TEST(CAStreamBasicDescription, OrdersPCMFirstThenByBitsRateAndChannels)
{
    const D base = stereo16();
    D aac(44100, D::kMPEG4AAC, 0, 1024, 0, 2, 0, 0);
    D alac(44100, D::kAppleLossless, 0, 4096, 0, 2, 0, 1);
    D wider = base;
    wider.bitsPerChannel = 24;
    D faster = base;
    faster.sampleRate = 48000;
    D mono = base;
    mono.channelsPerFrame = 1;
    D floats = base;
    // 32 bits would sort after 16, yet the cases expect floats first, so the float check comes
    // before the bit count.
    floats.formatFlags = D::kIsFloat | D::kIsPacked;
    floats.bitsPerChannel = 32;
    D unmixable = base;
    unmixable.formatFlags |= D::kIsNonMixable;
    // anyBits is the base with bits per channel 0, which the ordering treats as matching any
    // depth.
    D anyBits = wider;
    anyBits.bitsPerChannel = 0;
    const struct {
        const char* what;
        D smaller;
        D larger;
    } cases[] = {
        {"PCM before others", base, aac},
        {"codes ascending", aac, alac},
        {"mixable first", base, unmixable},
        {"float first", floats, base},
        {"fewer bits", base, wider},
        {"lower rate", base, faster},
        {"fewer channels", mono, base},
    };
    // Each pair must order one way only, which also rules out the two comparing equal.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.smaller < c.larger) << c.what;
        EXPECT_FALSE(c.larger < c.smaller) << c.what;
    }
    EXPECT_FALSE(base < base);
    EXPECT_FALSE(base < anyBits); // bits 0 matches any
    EXPECT_FALSE(anyBits < base);
}

TEST(CAStreamBasicDescription, SanityCheck)
{
    D highRate = stereo16();
    highRate.sampleRate = 3000000;
    D manyChannels = stereo16();
    manyChannels.channelsPerFrame = 1025;
    D bigPackets(44100, D::kMPEG4AAC, 1000000, 1024, 0, 2, 0, 0);
    D noFormat = stereo16();
    noFormat.formatID = 0;
    D pcmPackets = stereo16();
    pcmPackets.framesPerPacket = 2;
    pcmPackets.bytesPerPacket = 8;
    EXPECT_TRUE(stereo16().SanityCheck());
    EXPECT_TRUE(D(44100, D::kMPEG4AAC, 0, 1024, 0, 2, 0, 0).SanityCheck());
    // Each of these breaks one limit: a 3 MHz rate, 1025 channels, a million bytes per packet, no
    // format, or PCM with two frames per packet. The failing description's text is printed.
    for (const D& bad : {highRate, manyChannels, bigPackets, noFormat, pcmPackets})
        EXPECT_FALSE(bad.SanityCheck()) << asString(bad);
}

TEST(CAStreamBasicDescription, FromTextParsesFormatStrings)
{
    D floats(0, D::kLinearPCM, 8, 1, 8, 2, 32, D::kIsFloat | D::kIsPacked);
    D aac(0, D::kMPEG4AAC, 0, 0, 0, 0, 0, 0);
    D alac(44100, D::kAppleLossless, 0, 4096, 0, 2, 0, 0);
    D bigUnsigned(22050, D::kLinearPCM, 1, 1, 1, 1, 8, D::kIsPacked | D::kIsNonMixable);
    D wide(96000, D::kLinearPCM, 4, 1, 4, 2, 24, D::kIsSignedInteger | D::kIsBigEndian | D::kIsAlignedHigh |
                                                     D::kIsNonInterleaved);
    D fixed(0, D::kLinearPCM, 4, 1, 4, 1, 32, D::kIsSignedInteger | D::kIsPacked | (24u << D::kFractionShift));
    const struct {
        const char* text;
        D description;
    } cases[] = {
        {"LEI16@44100,2", stereo16()},
        {"F32", floats},
        {"aac", aac},
        {"alac@44100#4096,2", alac},
        {"-UI8@22050,1", bigUnsigned},
        {"BEI24@96000:H4,2D", wide},
        {"I32.24,1", fixed},
    };
    for (const auto& c : cases) {
        AudioStreamBasicDescription parsed{};
        // reserved starts at 5, and IsEqual is asked without wildcards, which skips reserved.
        // Every other field must then match exactly, zeros included.
        parsed.reserved = 5;
        // The cases show the syntax. It has an optional leading '-' for non-mixable, LE or BE with
        // I, UI or F and the bit count, '.n' for fractional bits, '@' for the rate and ':H4' for
        // high alignment in 4 bytes. After those come '#' for frames per packet, ',' for channels
        // and a trailing 'D' for deinterleaved.
        ASSERT_TRUE(D::FromText(c.text, parsed)) << c.text;
        EXPECT_TRUE(D(parsed).IsEqual(c.description, false)) << c.text << ": " << asString(parsed);
    }
    // Flags given as they are.
    AudioStreamBasicDescription flagged{};
    // After '/' the flags are read as hexadecimal, so 'c' sets 12 as it stands.
    ASSERT_TRUE(D::FromText("LEI16/c,1", flagged));
    EXPECT_EQ(flagged.formatFlags, 0xcu);
}

TEST(CAStreamBasicDescription, FromTextExplainsBadStrings)
{
    const std::string syntax = std::string("Syntax of format strings is: \n") + D::kFormatSyntax;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"I16.", "Expected fractional bits following '.'\n"},
        {"LEI16@44100,2x", "extra characters at end of format string: x\n"},
        {"aac,2D", "non-interleaved flag invalid for non-PCM formats\n"},
        {"toolong", ""},
        {"", ""},
        {"aac@", ""},
        {"I16,", ""},
    };
    for (const auto& c : cases) {
        // parsed starts as stereo16, so the last check can see that a failed parse writes nothing
        // into it.
        AudioStreamBasicDescription parsed = stereo16();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(D::FromText(c.text, parsed)) << c.text;
        const std::string messages = testing::internal::GetCapturedStderr();
        // Each failure prints its own reason if it has one, then the rejected text and the whole
        // syntax help. Four of the cases have no reason line.
        EXPECT_EQ(messages, std::string(c.reason) + "Invalid format string: " + c.text + "\n" + syntax);
        EXPECT_TRUE(D(parsed).IsEqual(stereo16(), false)) << "left alone: " << c.text;
    }
}

} // namespace
