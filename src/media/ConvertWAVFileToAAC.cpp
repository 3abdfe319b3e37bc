/*
 * Converts the first audio stream of a source file into AAC in an MPEG-4 audio file by way of
 * FFmpeg. ConvertWAVFileToAAC opens and describes the source, builds a destination description of
 * at most two channels, then CAConvertFile reads packets, decodes them and hands the frames to a
 * QBTAACStreamWriter that writes into a staged file. Each failing step throws a CAXException
 * labelled with a step name such as "ExtAudioFileRead", or the bare "fmt?" status. The entry point
 * catches both, logs them, builds a ZWError and removes the destination unless it is the source.
 */
#include "ConvertWAVFileToAAC.h"

#include "CAStreamBasicDescription.h"
#include "CAXException.h"
#include "QBTAACStreamWriter.h"
#include "QBTMediaFileWriter.h"
#include "QBTStagedOutputFile.h"
#include "VivuFFmpegSupport.h"
#include "ZWLog.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The status of a source none of whose formats can be decoded; thrown bare, not as a CAXException.
constexpr int32_t kUnsupportedFormatStatus = int32_t(CAFourCharCode("fmt?"));
// 128 × 1024 bits per second; because it is positive, CAConvertFile also clears the destination's
// sample rate.
constexpr int64_t kAACBitRate = 131072;
// MPEG-4 audio files are written by FFmpeg's "ipod" muxer.
const char* const kMPEG4AudioMuxer = "ipod";

// The opened container and the index of its audio stream; audioIndex stays -1 until
// GetFormatFromInputFile finds one.
struct SourceFile {
    VivuAVInputPtr container;
    int audioIndex = -1;
};

// The four-character code a compressed format goes by.
uint32_t formatIDOfCodec(const AVCodecParameters& p)
{
    // Codecs that have a code in CAStreamBasicDescription use it, and MP3, FLAC and Opus get the
    // codes written here. Any other codec takes what VivuFFmpegFourCharCode makes of its
    // parameters.
    switch (p.codec_id) {
    case AV_CODEC_ID_AAC:
        return CAStreamBasicDescription::kMPEG4AAC;
    case AV_CODEC_ID_ALAC:
        return CAStreamBasicDescription::kAppleLossless;
    case AV_CODEC_ID_AC3:
        return CAStreamBasicDescription::kAC3;
    case AV_CODEC_ID_ADPCM_IMA_QT:
        return CAStreamBasicDescription::kIMA4;
    case AV_CODEC_ID_MP3:
        return CAFourCharCode(".mp3");
    case AV_CODEC_ID_FLAC:
        return CAFourCharCode("flac");
    case AV_CODEC_ID_OPUS:
        return CAFourCharCode("opus");
    default:
        return VivuFFmpegFourCharCode(p);
    }
}

// Linear PCM in the file: FFmpeg's codec names it "pcm_" and the sample type, bits and byte order
// ("pcm_s16le", "pcm_f32be", "pcm_u8", "pcm_s24le_planar").
bool isLinearPCM(AVCodecID codec, bool* bigEndian)
{
    const char* name = avcodec_get_name(codec);
    // Needs "pcm_", a type letter s, u or f and then a digit from 1 to 9, so "pcm_alaw" and
    // "pcm_mulaw" are refused.
    if (std::strncmp(name, "pcm_", 4) != 0 || !std::strchr("suf", name[4]) || name[5] < '1' || name[5] > '9')
        return false;
    const char* rest = name + 5;
    // Skips the bit count: for "pcm_s24daud" rest is "daud", which none of the tests below
    // accepts.
    while (*rest >= '0' && *rest <= '9')
        ++rest;
    *bigEndian = std::strncmp(rest, "be", 2) == 0;
    // "le" and "be" are matched as prefixes, so "pcm_s16le_planar" passes as well as "pcm_s16le".
    return *rest == '\0' || std::strncmp(rest, "le", 2) == 0 || std::strncmp(rest, "be", 2) == 0 ||
           std::strcmp(rest, "_planar") == 0;
}

// The stream as a description: linear PCM with the flags of FFmpeg's sample format (float, signed
// integer, non-interleaved), packed when the file's bits fill their bytes; any other format by its code.
CAStreamBasicDescription describe(const AVCodecParameters& p)
{
    using D = CAStreamBasicDescription;
    // Negative counts from FFmpeg become 0, which the description's comparisons treat as a
    // wildcard.
    const uint32_t channels = uint32_t(std::max(p.ch_layout.nb_channels, 0));
    const double rate = std::max(p.sample_rate, 0);
    bool bigEndian = false;
    // Compressed formats keep the block alignment as bytes per packet and the codec's frame size
    // as frames per packet; frame bytes, bits and flags stay 0.
    if (!isLinearPCM(p.codec_id, &bigEndian))
        return D(rate, formatIDOfCodec(p), uint32_t(std::max(p.block_align, 0)), uint32_t(std::max(p.frame_size, 0)),
                 0, channels, 0, 0);
    const auto format = AVSampleFormat(p.format);
    // Bits come from the codec: 24 gives (24 + 7) / 8 = 3 bytes, and 3 × 8 = 24 marks it packed; a
    // 20-bit count would also give 3 bytes but stay unpacked.
    const uint32_t bits = uint32_t(std::max(av_get_bits_per_sample(p.codec_id), 0));
    const uint32_t bytes = (bits + 7) / 8;
    // An unknown sample format (-1) skips both queries, so such a stream gets neither the float
    // nor the integer flag.
    const bool planar = format >= 0 && av_sample_fmt_is_planar(format);
    const AVSampleFormat packed = format >= 0 ? av_get_packed_sample_fmt(format) : AV_SAMPLE_FMT_NONE;
    uint32_t flags = 0;
    // The packed form of the sample format decides, so planar and interleaved floats get the same
    // flag; unsigned 8-bit gets neither flag.
    if (packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL)
        flags |= D::kIsFloat;
    else if (packed == AV_SAMPLE_FMT_S16 || packed == AV_SAMPLE_FMT_S32 || packed == AV_SAMPLE_FMT_S64)
        flags |= D::kIsSignedInteger;
    if (bytes * 8 == bits)
        flags |= D::kIsPacked;
    // A single byte has no order, so 8-bit samples are never marked big-endian.
    if (bigEndian && bytes > 1)
        flags |= D::kIsBigEndian;
    if (planar)
        flags |= D::kIsNonInterleaved;
    // Non-interleaved frames hold one channel: two 16-bit channels give 2 bytes planar and 4
    // interleaved.
    const uint32_t frameBytes = planar ? bytes : bytes * channels;
    // One frame per packet and as many bytes per packet as per frame, as SanityCheck expects of
    // linear PCM.
    return D(rate, D::kLinearPCM, frameBytes, 1, frameBytes, channels, bits, flags);
}

// The first audio stream of the source and its description. Throws when the source has none that can
// be decoded.
void GetFormatFromInputFile(SourceFile& source, CAStreamBasicDescription& description)
{
    // Probes the streams so that their codec parameters are filled in before describe reads them.
    const int found = avformat_find_stream_info(source.container.get(), nullptr);
    if (found < 0)
        throw CAXException("couldn't get file's format list info", found);
    source.audioIndex = VivuFFmpegFirstStreamOfType(source.container.get(), AVMEDIA_TYPE_AUDIO);
    // Only the stream VivuFFmpegFirstStreamOfType answers is tried; if it has no decoder the
    // source is refused.
    if (source.audioIndex < 0 ||
        !avcodec_find_decoder(source.container->streams[source.audioIndex]->codecpar->codec_id)) {
        std::fputs("Cannot play any of the formats in this file\n", stderr);
        // An int32_t rather than a CAXException, so ConvertWAVFileToAAC reports it through its
        // catch-all as the unspecified error.
        throw kUnsupportedFormatStatus;
    }
    description = describe(*source.container->streams[source.audioIndex]->codecpar);
}

// Opens the source (a local regular file, with the demuxers of sound and movie files) and describes it.
void ConstructOutputFormatFromArgs(const QString& sourcePath, SourceFile& source,
                                   CAStreamBasicDescription& sourceDescription)
{
    QByteArray url;
    // A non-zero status from building the URL is reported as the open step failing.
    int status = VivuFFmpegLocalFileURL(sourcePath, &url);
    if (status != 0)
        throw CAXException("AudioFileOpen", status);
    source.container = VivuFFmpegOpenInput(url, kVivuSoundContainers, &status);
    if (!source.container) {
        // Data none of the demuxers takes for sound.
        std::fputs("Cannot play any of the formats in this file\n", stderr);
        throw kUnsupportedFormatStatus;
    }
    GetFormatFromInputFile(source, sourceDescription);
}

// Resampling and encoder failures get the labels of the client format and the converter; a writing
// failure keeps `otherwise`.
const char* writerStep(const QBTAACStreamWriter& writer, const char* otherwise)
{
    switch (writer.failedStage()) {
    case QBTAACStreamWriter::Stage::Resampling:
        return "ExtAudioFileSetProperty outFile, kExtAudioFileProperty_ClientDataFormat";
    case QBTAACStreamWriter::Stage::Encoder:
        return "ExtAudioFileSetProperty outFile, kExtAudioFileProperty_ConverterConfig";
    case QBTAACStreamWriter::Stage::Writing:
        break;
    }
    return otherwise;
}

// Decodes the source's audio and writes it as the destination describes, at `bitRate`, into a file
// renamed over the destination when it is complete.
int CAConvertFile(SourceFile& source, const QString& destinationPath, CAStreamBasicDescription& destinationDescription,
                  int64_t bitRate)
{
    QString why;
    int status = 0;
    const AVStream* stream = source.container->streams[source.audioIndex];
    // Opened before anything is created, so a source that cannot be decoded leaves no staged file.
    VivuAVCodecContextPtr decoder = VivuFFmpegOpenDecoder(stream, false, &why, &status);
    if (!decoder)
        throw CAXException("ExtAudioFileSetProperty inFile, kExtAudioFileProperty_ClientDataFormat", status);
    // Asks the demuxer to drop the packets of every other stream; the stream test in the read loop
    // still ignores any that arrive.
    for (unsigned i = 0; i < source.container->nb_streams; ++i) {
        if (int(i) != source.audioIndex)
            source.container->streams[i]->discard = AVDISCARD_ALL;
    }
    // With a bit rate the encoder chooses the sample rate.
    if (bitRate > 0)
        destinationDescription.sampleRate = 0;

    // Until commit at the end, output goes to the staged path, not to the destination.
    QBTStagedOutputFile staged(destinationPath);
    QBTMediaFileWriter file;
    // The file is opened only when creating the staged path succeeded, and status holds whichever
    // step failed.
    if ((status = staged.create()) != 0 || (status = file.open(staged.stagedPath(), kMPEG4AudioMuxer)) != 0)
        throw CAXException("ExtAudioFileCreateWithURL", status);
    QBTAACStreamWriter aac;
    // Passes the decoder's sample rate rather than the destination's, which was cleared above when
    // a bit rate is given.
    status = aac.open(file, int(destinationDescription.channelsPerFrame), decoder->sample_rate, bitRate);
    if (status < 0)
        throw CAXException(writerStep(aac, "ExtAudioFileCreateWithURL"), status);
    // A refused bit rate is only logged; the conversion goes on.
    if (!aac.tookBitRate())
        ZWLog(QStringLiteral("Can't set audioconverter output bit rate for AAC file"));
    if ((status = file.writeHeader(false)) < 0)
        throw CAXException("ExtAudioFileCreateWithURL", status);

    VivuAVPacketPtr packet(av_packet_alloc());
    VivuAVFramePtr frame(av_frame_alloc());
    // Allocation failures are thrown as std::bad_alloc and so end in the unspecified error.
    if (!packet || !frame)
        throw std::bad_alloc();
    // Drains every frame the decoder has ready: EAGAIN means it needs another packet and EOF that
    // it is flushed. Each frame is unreferenced after it is written so that the frame can be
    // reused.
    const auto writeDecodedFrames = [&] {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received == AVERROR_INVALIDDATA)
                continue; // a damaged frame is left out
            if (received < 0)
                throw CAXException("ExtAudioFileRead", received);
            const int written = aac.write(*frame);
            av_frame_unref(frame.get());
            if (written < 0)
                throw CAXException(writerStep(aac, "ExtAudioFileWrite"), written);
        }
    };
    // Each packet is unreferenced before the decoder is drained, so the next av_read_frame gets an
    // empty packet. Packets of other streams are never sent, and sent stays 0 for them.
    while (true) {
        const int read = av_read_frame(source.container.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            throw CAXException("ExtAudioFileRead", read);
        const int sent = packet->stream_index == source.audioIndex ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
        av_packet_unref(packet.get());
        if (sent < 0 && sent != AVERROR_INVALIDDATA) // a damaged packet is left out
            throw CAXException("ExtAudioFileRead", sent);
        writeDecodedFrames();
    }
    // A null packet flushes the decoder, and the last drain collects the frames it held back.
    avcodec_send_packet(decoder.get(), nullptr);
    writeDecodedFrames();
    // The writer's remaining samples are flushed before their count is checked.
    if ((status = aac.finish()) < 0)
        throw CAXException(writerStep(aac, "ExtAudioFileWrite"), status);
    // Checked before the container is finished, so a file without sound is never committed.
    if (aac.samplesEncoded() == 0)
        throw kUnsupportedFormatStatus; // no sound came out of the source
    // The container is finished first, then commit renames the staged file over the destination.
    if ((status = file.finish()) < 0 || (status = staged.commit()) != 0)
        throw CAXException("ExtAudioFileWrite", status);
    return 0;
}

// canonicalFilePath is empty for a path that does not exist, so a missing source never counts as
// the same file; links and relative paths resolve to one path.
bool isSameFile(const QString& a, const QString& b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool ConvertWAVFileToAAC(const QString& sourcePath, const QString& destinationPath, ZWError* error)
{
    // Declared outside the try so that the catch can print the source's format; if opening fails
    // they stay all zero.
    CAStreamBasicDescription sourceDescription;
    CAStreamBasicDescription destinationDescription;
    ZWError failure;
    try {
        SourceFile source;
        ConstructOutputFormatFromArgs(sourcePath, source, sourceDescription);
        using D = CAStreamBasicDescription;
        // Takes the source's rate, 1024 frames per packet and min(channels, 2), so a 6-channel
        // source gives 2 and mono stays 1; bytes and bits stay 0 for the compressed format.
        destinationDescription =
            D(sourceDescription.sampleRate, D::kMPEG4AAC, 0, 1024, 0, std::min(sourceDescription.channelsPerFrame, 2u),
              0, 1);
        CAConvertFile(source, destinationPath, destinationDescription, kAACBitRate);
    } catch (const CAXException& e) {
        // The status is printed as quoted characters, a decimal number or hexadecimal digits,
        // whichever fits.
        const CAX4CCString status(e.status());
        ZWLog(QStringLiteral("%s - error in: %s\nException thrown: %s"), "ConvertWAVFileToAAC", e.operation(), status.get());
        failure = ZWError(kVivuAudioErrorDomain, kConvertWAVFileToAACError,
                          ZWFormat(QStringLiteral("An error occurred when converting the source audio to AAC format. The "
                                                  "published document will not contain this audio format, which may "
                                                  "limit its compatibility with some browsers.\n\nLocation: %s\nError "
                                                  "code: %s\nInput format spec: %ld, %d, %d, %d"),
                                   e.operation(), status.get(), qint64(sourceDescription.formatID),
                                   int(sourceDescription.sampleRate), int(sourceDescription.formatFlags),
                                   int(sourceDescription.channelsPerFrame)));
    } catch (...) {
        ZWLog(QStringLiteral("** %s: unspecified exception"), "ConvertWAVFileToAAC");
        failure = ZWError(kVivuAudioErrorDomain, kConvertWAVFileToAACUnspecifiedError,
                          QStringLiteral("Unspecified exception occurred during AAC audio conversion."));
    }
    // failure stays null only when no exception reached a catch.
    if (failure.isNull())
        return true;
    // Kept when it is the source, so a call that names one file twice never deletes the input.
    if (!isSameFile(sourcePath, destinationPath))
        QFile::remove(destinationPath);
    return ZWError::set(error, failure);
}
