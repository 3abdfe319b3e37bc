/*
 * Describes, compares and parses audio stream formats held in an AudioStreamBasicDescription. Text
 * output goes through printf-style formatting into a std::string that copyCut trims into the
 * caller's buffer. FromText parses the compact format syntax and, for PCM, derives word size,
 * flags and frame bytes from the depth and channel count. Comparisons treat a zero field as a
 * wildcard: operator== ignores PCM flags that do not change the sample layout, and operator< puts
 * linear PCM first, then mixable before non-mixable and float before integer, then orders by bits,
 * rate and channels.
 */
#include "CAStreamBasicDescription.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Printed by fail after each parse error; it also serves as the reference for FromText's grammar.
const char* const CAStreamBasicDescription::kFormatSyntax =
    "format[@sample_rate_hz][/format_flags][#frames_per_packet][:LHbytesPerFrame][,channelsDI].\n"
    "Format for PCM is [-][BE|LE]{F|I|UI}{bitdepth}; else a 4-char format code (e.g. aac, alac).\n";

namespace {

using D = CAStreamBasicDescription;

// Native byte order at compile time; it picks the default endianness for parsing and for
// normalizing.
constexpr bool kNativeBigEndian = Q_BYTE_ORDER == Q_BIG_ENDIAN;

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The length is measured on a copy because one vsnprintf call uses up a va_list; a negative
    // length (format error) leaves the string empty.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size_t(std::max(length, 0)), '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// Copies `text` into `buffer`, cut to fit `size` with its terminating zero.
char* copyCut(const std::string& text, char* buffer, size_t size)
{
    // A null buffer or a zero size returns the buffer untouched; otherwise "abcdef" into size 4
    // gives "abc".
    if (!buffer || size == 0)
        return buffer;
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return buffer;
}

std::string osTypeText(uint32_t code)
{
    // 16 bytes holds either form CAStringForOSType makes: four quoted characters, or 0x and eight
    // hex digits, plus the zero.
    char text[16];
    return CAStringForOSType(code, text, sizeof(text));
}

uint32_t fractionBits(const AudioStreamBasicDescription& d)
{
    // The count of fixed-point fraction bits is stored inside the format flags.
    return (d.formatFlags & D::kFractionMask) >> D::kFractionShift;
}

// The flags of linear PCM without the ones that do not change how samples are laid out.
uint32_t comparableFlags(const AudioStreamBasicDescription& d)
{
    uint32_t flags = d.formatFlags;
    const uint32_t word = CAStreamBasicDescription(d).SampleWordSize();
    // Packing and alignment matter only when samples do not fill their word: 16 bits in 2 bytes
    // drops both flags, 24 bits in 4 bytes keeps them; an unknown word of 0 also drops them for
    // whole-byte depths.
    if (d.bitsPerChannel % 8 == 0 && (word == 0 || d.bitsPerChannel == word * 8))
        flags &= ~(D::kIsPacked | D::kIsAlignedHigh);
    // With one channel, interleaving makes no difference to the layout.
    if (d.channelsPerFrame == 1)
        flags &= ~D::kIsNonInterleaved;
    return flags;
}

template <class T> bool fieldsMatch(T a, T b)
{
    // Zero acts as a wildcard that matches any value.
    return a == 0 || b == 0 || a == b;
}

bool fail(const char* reason, const char* text)
{
    // The reason, when given, comes first and carries its own newline.
    if (reason)
        std::fputs(reason, stderr);
    std::fprintf(stderr, "Invalid format string: %s\n", text);
    std::fputs("Syntax of format strings is: \n", stderr);
    std::fputs(D::kFormatSyntax, stderr);
    return false;
}

// A decimal number of at most 9 digits; false when none is there.
bool readNumber(const char*& p, uint32_t& value)
{
    // Ten or more digits fail, so the value stays at most 999999999 and fits a uint32_t; the
    // pointer is left where reading stopped.
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    uint64_t v = 0;
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (++digits > 9)
            return false;
        v = v * 10 + uint64_t(*p++ - '0');
    }
    value = uint32_t(v);
    return true;
}

} // namespace

// Value-initialised, so every field, reserved included, starts at zero, the wildcard for
// comparisons.
CAStreamBasicDescription::CAStreamBasicDescription() : AudioStreamBasicDescription{} {}

CAStreamBasicDescription::CAStreamBasicDescription(const AudioStreamBasicDescription& description)
    : AudioStreamBasicDescription(description)
{
}

CAStreamBasicDescription::CAStreamBasicDescription(double rate, uint32_t format, uint32_t packetBytes,
                                                   uint32_t packetFrames, uint32_t frameBytes, uint32_t channels,
                                                   uint32_t bits, uint32_t flags)
    : AudioStreamBasicDescription{rate, format, flags, packetBytes, packetFrames, frameBytes, channels, bits, 0}
{
}

void CAStreamBasicDescription::Print() const
{
    // Descriptions longer than 255 characters are cut by AsString.
    char text[256];
    std::printf("AudioStreamBasicDescription: %s\n", AsString(text, sizeof(text)));
}

char* CAStreamBasicDescription::AsString(char* buffer, size_t size) const
{
    std::string text = formatted("%2d ch, %6.0f Hz, %s (0x%08X) ", int(channelsPerFrame), sampleRate,
                                 osTypeText(formatID).c_str(), formatFlags);
    if (formatID == kAppleLossless) {
        static const int depths[] = {16, 20, 24, 32};
        // Apple Lossless keeps the source depth as a code from 1 to 4 in its flags: flags 3 prints
        // "from 24-bit source".
        if (formatFlags >= 1 && formatFlags <= 4)
            text += formatted("from %d-bit source, ", depths[formatFlags - 1]);
        else
            text += "from UNKNOWN source bit depth, ";
        text += formatted("%d frames/packet", int(framesPerPacket));
    } else if (formatID == kLinearPCM) {
        const bool isFloat = formatFlags & kIsFloat;
        const uint32_t word = SampleWordSize();
        const uint32_t fraction = fractionBits(*this);
        // Fixed-point formats print as bits.fraction: 32 bits with 16 fraction bits gives
        // "32.16-bit".
        const std::string depth = fraction > 0 ? formatted("%d.%d", int(bitsPerChannel), int(fraction))
                                               : formatted("%d", int(bitsPerChannel));
        // Byte order is named only for words longer than one byte.
        const char* endian = word > 1 ? (formatFlags & kIsBigEndian ? " big-endian" : " little-endian") : "";
        const char* sign = isFloat ? "" : (formatFlags & kIsSignedInteger ? " signed" : " unsigned");
        // A sample narrower than its word, such as 24 bits in 4 bytes, also prints its packing and
        // alignment.
        const bool partOfWord = word > 0 && bitsPerChannel != word * 8;
        const std::string packing = partOfWord ? formatted(formatFlags & kIsPacked ? "packed in %d bytes" : "unpacked in %d bytes", int(word))
                                               : std::string();
        const char* alignment = partOfWord ? (formatFlags & kIsAlignedHigh ? " high-aligned" : " low-aligned") : "";
        text += formatted("%s-bit%s%s %s%s%s%s%s", depth.c_str(), endian, sign, isFloat ? "float" : "integer",
                          partOfWord ? ", " : "", packing.c_str(), alignment,
                          formatFlags & kIsNonInterleaved ? ", deinterleaved" : "");
    } else {
        text += formatted("%d bits/channel, %d bytes/packet, %d frames/packet, %d bytes/frame", int(bitsPerChannel),
                          int(bytesPerPacket), int(framesPerPacket), int(bytesPerFrame));
    }
    return copyCut(text, buffer, size);
}

uint32_t CAStreamBasicDescription::SampleWordSize() const
{
    // An unknown frame size or channel count gives 0, which the callers here read as an unknown
    // word.
    if (bytesPerFrame == 0 || channelsPerFrame == 0)
        return 0;
    // Non-interleaved PCM holds one channel per buffer, so a frame is one sample: 4 bytes per
    // frame and 2 channels gives 2 interleaved but 4 deinterleaved.
    if (IsPCM() && (formatFlags & kIsNonInterleaved))
        return bytesPerFrame;
    return bytesPerFrame / channelsPerFrame;
}

void CAStreamBasicDescription::NormalizeLinearPCMFormat(AudioStreamBasicDescription& description)
{
    NormalizeLinearPCMFormat(true, description);
}

void CAStreamBasicDescription::NormalizeLinearPCMFormat(bool nativeEndian, AudioStreamBasicDescription& d)
{
    // Non-PCM and non-mixable PCM descriptions are left as they are.
    if (d.formatID != kLinearPCM || (d.formatFlags & kIsNonMixable))
        return;
    // Passing false forces big-endian whatever the host is.
    const bool bigEndian = nativeEndian ? kNativeBigEndian : true;
    // The result is packed 32-bit float that keeps the rate and channels: 2 channels get 8 bytes
    // per frame and per packet.
    d.formatFlags = kIsFloat | kIsPacked | (bigEndian ? kIsBigEndian : 0);
    d.bytesPerPacket = d.bytesPerFrame = 4 * d.channelsPerFrame;
    d.framesPerPacket = 1;
    d.bitsPerChannel = 32;
}

void CAStreamBasicDescription::ResetFormat(AudioStreamBasicDescription& d)
{
    // Only the reserved field survives the reset.
    const uint32_t reserved = d.reserved;
    d = AudioStreamBasicDescription{};
    d.reserved = reserved;
}

void CAStreamBasicDescription::FillOutFormat(AudioStreamBasicDescription& d, const AudioStreamBasicDescription& t)
{
    // Only zero (unknown) fields take the template's value, so fields already set keep their
    // values.
    if (d.sampleRate == 0)
        d.sampleRate = t.sampleRate;
    for (uint32_t AudioStreamBasicDescription::*field :
         {&AudioStreamBasicDescription::formatID, &AudioStreamBasicDescription::formatFlags,
          &AudioStreamBasicDescription::bytesPerPacket, &AudioStreamBasicDescription::framesPerPacket,
          &AudioStreamBasicDescription::bytesPerFrame, &AudioStreamBasicDescription::channelsPerFrame,
          &AudioStreamBasicDescription::bitsPerChannel}) {
        if (d.*field == 0)
            d.*field = t.*field;
    }
}

char* CAStreamBasicDescription::GetSimpleName(const AudioStreamBasicDescription& d, char* buffer, size_t size,
                                              bool abbreviate, bool includeSampleRate)
{
    // The rate is printed in whole hertz: 44100.0 becomes "44100 ".
    std::string text = includeSampleRate ? formatted("%.0f ", d.sampleRate) : std::string();
    if (d.formatID == kAC3) {
        text += "AC-3";
    } else if (d.formatID == kAC3ForSPDIF) {
        text += "AC-3 for SPDIF";
    } else if (d.formatID != kLinearPCM) {
        // Other codes print their four bytes raw, highest first, so a padded code keeps its
        // trailing spaces.
        for (const int shift : {24, 16, 8, 0})
            text += char((d.formatID >> shift) & 0xff);
    } else {
        const uint32_t flags = d.formatFlags;
        const uint32_t word = CAStreamBasicDescription(d).SampleWordSize();
        const char* mixable = flags & kIsNonMixable ? "Unmixable" : "Mixable";
        const int channels = int(d.channelsPerFrame);
        const int bits = int(d.bitsPerChannel);
        const int wordBits = int(word * 8);
        const bool bigEndian = word > 1 && (flags & kIsBigEndian);
        // Samples narrower than their word also name the word size and alignment.
        const bool partOfWord = word > 0 && d.bitsPerChannel != word * 8;
        const char* alignment = flags & kIsAlignedHigh ? "High" : "Low";
        const char* kind = flags & kIsFloat ? (abbreviate ? "Float" : "Floating Point")
                           : flags & kIsSignedInteger ? (abbreviate ? "SInt" : "Signed Integer")
                                                      : (abbreviate ? "UInt" : "Unsigned Integer");
        // Example: mixable stereo signed 24-bit in 4-byte little-endian words, abbreviated, gives
        // "Mixable 2 Ch Low SInt24/SInt32".
        if (abbreviate) {
            if (partOfWord && bigEndian)
                text += formatted("%s %d Ch %s %s %s%d/%s%d", mixable, channels, "Big Endian", alignment, kind, bits,
                                  kind, wordBits);
            else if (partOfWord)
                text += formatted("%s %d Ch %s %s%d/%s%d", mixable, channels, alignment, kind, bits, kind, wordBits);
            else if (bigEndian)
                text += formatted("%s %d Ch %s %s%d", mixable, channels, "Big Endian", kind, bits);
            else
                text += formatted("%s %d Ch %s%d", mixable, channels, kind, bits);
        } else {
            if (partOfWord && bigEndian)
                text += formatted("%s %d Channel %d Bit %s %s Aligned %s in %d Bits", mixable, channels, bits,
                                  "Big Endian", alignment, kind, wordBits);
            else if (partOfWord)
                text += formatted("%s %d Channel %d Bit %s Aligned %s in %d Bits", mixable, channels, bits, alignment,
                                  kind, wordBits);
            else if (bigEndian)
                text += formatted("%s %d Channel %d Bit %s %s", mixable, channels, bits, "Big Endian", kind);
            else
                text += formatted("%s %d Channel %d Bit %s", mixable, channels, bits, kind);
        }
    }
    return copyCut(text, buffer, size);
}

bool CAStreamBasicDescription::IsEqual(const AudioStreamBasicDescription& other, bool interpretingWildcards) const
{
    // With wildcards, zero fields match anything through operator==; without them, every field
    // before reserved must be byte-identical.
    if (interpretingWildcards)
        return *this == other;
    return std::memcmp(static_cast<const AudioStreamBasicDescription*>(this), &other,
                       offsetof(AudioStreamBasicDescription, reserved)) == 0;
}

bool CAStreamBasicDescription::SanityCheck() const
{
    // Written negated so that a NaN rate fails as well.
    if (!(sampleRate >= 0 && sampleRate < 3000000))
        return false;
    if (bytesPerPacket > 999999 || framesPerPacket > 999999 || bytesPerFrame > 999999)
        return false;
    if (channelsPerFrame > 1024 || bitsPerChannel > 1024)
        return false;
    if (formatID == 0)
        return false;
    // PCM needs one frame per packet and packets the size of a frame.
    if (IsPCM() && (framesPerPacket != 1 || bytesPerPacket != bytesPerFrame))
        return false;
    return true;
}

bool CAStreamBasicDescription::FromText(const char* text, AudioStreamBasicDescription& out)
{
    // Null text parses as the empty string, which then fails because no format code is there.
    if (!text)
        text = "";
    const char* p = text;
    CAStreamBasicDescription d;

    // Linear PCM: [-][BE|LE]{F|I|UI}{bitdepth}[.fraction]
    bool pcm = false;
    bool nonMixable = false;
    bool bigEndian = kNativeBigEndian;
    bool isFloat = false;
    bool isSigned = false;
    uint32_t bits = 0;
    uint32_t fraction = 0;
    {
        // The PCM form is tried on a copy of the position; when it does not match, p stays at the
        // start and the text is read as a format code instead, so "LEF" without a depth becomes
        // the code 'LEF '.
        const char* q = p;
        if (*q == '-') {
            nonMixable = true;
            ++q;
        }
        // Without BE or LE the native byte order stands.
        if (std::strncmp(q, "BE", 2) == 0 || std::strncmp(q, "LE", 2) == 0) {
            bigEndian = q[0] == 'B';
            q += 2;
        }
        bool kind = true;
        if (*q == 'F') {
            isFloat = true;
            ++q;
        } else if (*q == 'I') {
            isSigned = true;
            ++q;
        } else if (q[0] == 'U' && q[1] == 'I') {
            q += 2;
        } else {
            kind = false;
        }
        if (kind && readNumber(q, bits)) {
            if (*q == '.') {
                ++q;
                if (!readNumber(q, fraction))
                    return fail("Expected fractional bits following '.'\n", text);
            }
            pcm = true;
            p = q;
        }
    }
    if (pcm) {
        // A fraction larger than the depth fails too: "I16.20" is rejected.
        if (bits == 0 || bits > 64 || fraction > 63 || fraction > bits)
            return fail(nullptr, text);
        d.formatID = kLinearPCM;
    } else {
        // A code of one to four characters, padded with spaces ("aac" is 'aac ').
        char code[4] = {' ', ' ', ' ', ' '};
        int length = 0;
        // The code ends at the first of '@', '/', '#', ':' or ',', each of which opens a section
        // below.
        while (*p && !std::strchr("@/#:,", *p)) {
            if (length == 4)
                return fail(nullptr, text);
            code[length++] = *p++;
        }
        if (length == 0)
            return fail(nullptr, text);
        // The first character becomes the highest byte.
        d.formatID = (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                     (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
    }

    if (*p == '@') {
        ++p;
        char* end = nullptr;
        const double rate = std::strtod(p, &end);
        if (end == p || !(rate >= 0))
            return fail(nullptr, text);
        d.sampleRate = rate;
        p = end;
    }
    bool flagsGiven = false;
    if (*p == '/') {
        ++p;
        char* end = nullptr;
        // Flags are hexadecimal and, when given, replace every flag PCM parsing would otherwise
        // set.
        const unsigned long flags = std::strtoul(p, &end, 16);
        if (end == p || flags > 0xffffffffUL)
            return fail(nullptr, text);
        d.formatFlags = uint32_t(flags);
        flagsGiven = true;
        p = end;
    }
    if (*p == '#') {
        ++p;
        if (!readNumber(p, d.framesPerPacket))
            return fail(nullptr, text);
    }
    bool alignedHigh = false;
    bool frameBytesGiven = false;
    if (*p == ':') {
        ++p;
        // An optional L or H before the frame bytes picks low or high alignment; it takes effect
        // only for unpacked PCM without explicit flags.
        if (*p == 'L' || *p == 'H')
            alignedHigh = *p++ == 'H';
        if (!readNumber(p, d.bytesPerFrame))
            return fail(nullptr, text);
        frameBytesGiven = true;
    }
    bool deinterleaved = false;
    bool channelsGiven = false;
    if (*p == ',') {
        ++p;
        if (!readNumber(p, d.channelsPerFrame))
            return fail(nullptr, text);
        channelsGiven = true;
        if (*p == 'D' || *p == 'I') {
            deinterleaved = *p++ == 'D';
            if (deinterleaved && !pcm)
                return fail("non-interleaved flag invalid for non-PCM formats\n", text);
        }
    }
    if (*p)
        return fail(std::string("extra characters at end of format string: ").append(p).append("\n").c_str(), text);

    if (pcm) {
        // PCM defaults to two channels.
        if (!channelsGiven)
            d.channelsPerFrame = 2;
        if (d.channelsPerFrame == 0)
            return fail(nullptr, text);
        // The word comes from the frame bytes when given (divided by the channels unless
        // deinterleaved), else from the depth rounded up to bytes: "I24" gives 3; "I24:4" with two
        // channels gives 2 and fails, since 16 < 24.
        const uint32_t word = frameBytesGiven ? (deinterleaved ? d.bytesPerFrame : d.bytesPerFrame / d.channelsPerFrame)
                                              : (bits + 7) / 8;
        if (word == 0 || word * 8 < bits)
            return fail(nullptr, text);
        if (!flagsGiven) {
            d.formatFlags = (isFloat ? kIsFloat : isSigned ? kIsSignedInteger : 0) | (bigEndian ? kIsBigEndian : 0) |
                            (nonMixable ? kIsNonMixable : 0) | (fraction << kFractionShift) |
                            (deinterleaved ? kIsNonInterleaved : 0);
            // Packed when the depth fills the word, else low-aligned unless H was given: "I24:H8"
            // is a high-aligned 24-bit sample in 4 bytes.
            if (word * 8 == bits)
                d.formatFlags |= kIsPacked;
            else if (alignedHigh)
                d.formatFlags |= kIsAlignedHigh;
        }
        d.bitsPerChannel = bits;
        // Frame bytes are rebuilt from the word, so stereo "I16" gets 4 bytes per frame and per
        // packet; a deinterleaved frame counts one channel.
        d.bytesPerFrame = deinterleaved ? word : word * d.channelsPerFrame;
        d.bytesPerPacket = d.bytesPerFrame;
        // A frames-per-packet count given with '#' is kept; PCM without one gets 1.
        if (d.framesPerPacket == 0)
            d.framesPerPacket = 1;
    }
    // out is written only on success; a non-PCM result keeps zero in every field the text did not
    // give.
    out = d;
    return true;
}

char* CAStringForOSType(uint32_t code, char* buffer, size_t size)
{
    // The bytes go highest first, so a printable code reads in the same order as its text.
    const unsigned char bytes[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
    bool printable = true;
    for (const unsigned char c : bytes)
        printable = printable && std::isprint(c) && c != '\\';
    std::string text;
    if (printable)
        text = formatted("'%c%c%c%c'", bytes[0], bytes[1], bytes[2], bytes[3]);
    else
        text = formatted("0x%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return copyCut(text, buffer, size);
}

bool operator<(const AudioStreamBasicDescription& x, const AudioStreamBasicDescription& y)
{
    // Formats decide the order only when both are known and they differ: linear PCM first, then
    // the others by code value.
    if (x.formatID != 0 && y.formatID != 0 && x.formatID != y.formatID) {
        if (x.formatID == D::kLinearPCM)
            return true;
        if (y.formatID == D::kLinearPCM)
            return false;
        return x.formatID < y.formatID;
    }
    // When one format is unknown, the known one decides whether the PCM flags are compared.
    const uint32_t format = x.formatID != 0 ? x.formatID : y.formatID;
    if (format == D::kLinearPCM && x.formatFlags != 0 && y.formatFlags != 0) {
        const bool xMixable = !(x.formatFlags & D::kIsNonMixable);
        const bool yMixable = !(y.formatFlags & D::kIsNonMixable);
        if (xMixable != yMixable)
            return xMixable;
        const bool xFloat = x.formatFlags & D::kIsFloat;
        const bool yFloat = y.formatFlags & D::kIsFloat;
        if (xFloat != yFloat)
            return xFloat;
    }
    // Bits, rate and channels follow in turn, each skipped when either side is zero; when nothing
    // decides, false is returned both ways and the two count as equivalent.
    if (x.bitsPerChannel != 0 && y.bitsPerChannel != 0 && x.bitsPerChannel != y.bitsPerChannel)
        return x.bitsPerChannel < y.bitsPerChannel;
    if (x.sampleRate != 0 && y.sampleRate != 0 && x.sampleRate != y.sampleRate)
        return x.sampleRate < y.sampleRate;
    if (x.channelsPerFrame != 0 && y.channelsPerFrame != 0 && x.channelsPerFrame != y.channelsPerFrame)
        return x.channelsPerFrame < y.channelsPerFrame;
    return false;
}

bool operator==(const AudioStreamBasicDescription& x, const AudioStreamBasicDescription& y)
{
    // Zero fields match anything, so a description with only a rate set equals every description
    // at that rate.
    if (!fieldsMatch(x.sampleRate, y.sampleRate) || !fieldsMatch(x.formatID, y.formatID))
        return false;
    if (x.formatFlags != 0 && y.formatFlags != 0) {
        const uint32_t format = x.formatID != 0 ? x.formatID : y.formatID;
        const bool pcm = format == D::kLinearPCM;
        // PCM flags are compared without layout-neutral bits: packed and unpacked 16-bit samples
        // in 2-byte words compare equal.
        if ((pcm ? comparableFlags(x) : x.formatFlags) != (pcm ? comparableFlags(y) : y.formatFlags))
            return false;
    }
    return fieldsMatch(x.bytesPerPacket, y.bytesPerPacket) && fieldsMatch(x.framesPerPacket, y.framesPerPacket) &&
           fieldsMatch(x.bytesPerFrame, y.bytesPerFrame) && fieldsMatch(x.channelsPerFrame, y.channelsPerFrame) &&
           fieldsMatch(x.bitsPerChannel, y.bitsPerChannel);
}
