#pragma once

#include <cstddef>
#include <cstdint>

// A four-character code from its text ("lpcm"): the first character in the most significant byte.
constexpr uint32_t CAFourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// The 40-byte description of an audio stream's format, in field order.
struct AudioStreamBasicDescription {
    double sampleRate;
    uint32_t formatID;
    uint32_t formatFlags;
    uint32_t bytesPerPacket;
    uint32_t framesPerPacket;
    uint32_t bytesPerFrame;
    uint32_t channelsPerFrame;
    uint32_t bitsPerChannel;
    uint32_t reserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// The value type of stream descriptions: printing, comparing, normalising and parsing them. It adds no
// field to the description.
//
// Formats: 'lpcm' (linear PCM), 'aac ', 'alac', 'ima4', 'ac-3' and 'cac3' (AC-3 for S/PDIF) have a
// meaning here; any other code is printed as it is. Flags of linear PCM: 1 float, 2 big-endian, 4 signed
// integer, 8 packed, 0x10 aligned high, 0x20 non-interleaved, 0x40 non-mixable; bits 7 to 12 the
// fractional bits of fixed-point samples.
class CAStreamBasicDescription : public AudioStreamBasicDescription {
public:
    static constexpr uint32_t kLinearPCM = CAFourCharCode("lpcm");
    static constexpr uint32_t kMPEG4AAC = CAFourCharCode("aac ");
    static constexpr uint32_t kAppleLossless = CAFourCharCode("alac");
    static constexpr uint32_t kIMA4 = CAFourCharCode("ima4");
    static constexpr uint32_t kAC3 = CAFourCharCode("ac-3");
    static constexpr uint32_t kAC3ForSPDIF = CAFourCharCode("cac3");

    static constexpr uint32_t kIsFloat = 0x1;
    static constexpr uint32_t kIsBigEndian = 0x2;
    static constexpr uint32_t kIsSignedInteger = 0x4;
    static constexpr uint32_t kIsPacked = 0x8;
    static constexpr uint32_t kIsAlignedHigh = 0x10;
    static constexpr uint32_t kIsNonInterleaved = 0x20;
    static constexpr uint32_t kIsNonMixable = 0x40;
    static constexpr uint32_t kFractionShift = 7;
    static constexpr uint32_t kFractionMask = 0x3f << kFractionShift;

    // All fields zero.
    CAStreamBasicDescription();
    CAStreamBasicDescription(const AudioStreamBasicDescription& description);
    // The reserved field is 0.
    CAStreamBasicDescription(double sampleRate, uint32_t formatID, uint32_t bytesPerPacket, uint32_t framesPerPacket,
                             uint32_t bytesPerFrame, uint32_t channelsPerFrame, uint32_t bitsPerChannel,
                             uint32_t formatFlags);

    bool IsPCM() const { return formatID == kLinearPCM; }

    // "AudioStreamBasicDescription: " and AsString on a line of standard output.
    void Print() const;
    // " 2 ch,  44100 Hz, 'lpcm' (0x0000000C) 16-bit little-endian signed integer" and the like, cut to fit
    // `size` bytes with its terminating zero; answers `buffer`.
    char* AsString(char* buffer, size_t size) const;
    // The bytes of one sample (bytes per frame ÷ channels; bytes per frame alone for non-interleaved PCM);
    // 0 when either is 0.
    uint32_t SampleWordSize() const;

    // 32-bit floats, packed and interleaved, in the machine's byte order or else big-endian; for linear
    // PCM that may be mixed (other descriptions are left alone).
    static void NormalizeLinearPCMFormat(AudioStreamBasicDescription& description);
    static void NormalizeLinearPCMFormat(bool nativeEndian, AudioStreamBasicDescription& description);
    // Zeroes every field but the reserved one.
    static void ResetFormat(AudioStreamBasicDescription& description);
    // Every field of `description` that is zero takes the value of `templateDescription`.
    static void FillOutFormat(AudioStreamBasicDescription& description,
                              const AudioStreamBasicDescription& templateDescription);
    // A short name: "AC-3", the format's code, or for PCM "Mixable 2 Ch SInt16" (abbreviated) or "Mixable 2
    // Channel 16 Bit Signed Integer", optionally after the sample rate; cut to fit `size`.
    static char* GetSimpleName(const AudioStreamBasicDescription& description, char* buffer, size_t size,
                               bool abbreviate, bool includeSampleRate = false);

    // Equality where a field that is zero on either side matches anything (see operator==), or else the
    // same bytes in every field but the reserved one.
    bool IsEqual(const AudioStreamBasicDescription& other, bool interpretingWildcards = true) const;
    // Values a stream may have: a sample rate from 0 below 3,000,000; sizes of packets and frames at most
    // 999,999; at most 1,024 channels and bits; a format; for linear PCM one frame per packet and as
    // many bytes per packet as per frame.
    bool SanityCheck() const;

    // Parses "format[@sample_rate_hz][/format_flags][#frames_per_packet][:LHbytesPerFrame][,channelsDI]"
    // (see kFormatSyntax); on a parse error writes why and the syntax to standard error and answers false.
    static bool FromText(const char* text, AudioStreamBasicDescription& description);
    static const char* const kFormatSyntax;
};

// The code between single quotes when its four characters are printable and none is a backslash, else
// "0x" and two hexadecimal digits per byte; cut to fit `size`. Answers `buffer`.
char* CAStringForOSType(uint32_t code, char* buffer, size_t size);

// Orders descriptions: the format first (linear PCM before all others, else by code), for two linear-PCM
// formats mixable before non-mixable and float before integer, then bits per channel, sample rate and
// channels, ascending. A field that is zero on either side is skipped.
bool operator<(const AudioStreamBasicDescription& x, const AudioStreamBasicDescription& y);
// Equal when every field that is non-zero on both sides matches. The flags of linear PCM are compared
// without what does not change the samples: the packed and aligned-high flags when the bits fill their
// sample word, and the non-interleaved flag for mono.
bool operator==(const AudioStreamBasicDescription& x, const AudioStreamBasicDescription& y);
inline bool operator!=(const AudioStreamBasicDescription& x, const AudioStreamBasicDescription& y)
{
    return !(x == y);
}
