/*
 * Opens local media files with FFmpeg under fixed limits and sets up decoders for their streams. A
 * path is first checked and turned into a "file:" URL, which the input is then only allowed to use
 * through the file protocol. Each open call reports failure as an empty smart pointer together
 * with an error code or text. The free functors let those smart pointers release each FFmpeg
 * object type with its matching free call. The remaining helpers map pixel formats and codec tags
 * into the forms that callers compare against.
 */
#include "VivuFFmpegSupport.h"

#include "KMPlatform.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

const char* const kVivuMovieContainers = "mov,matroska,avi,mpeg,mpegts,ogg,flv,asf,mxf";
const char* const kVivuSoundContainers =
    "mov,matroska,avi,mpeg,mpegts,ogg,flv,asf,mxf,wav,w64,flac,mp3,aiff,caf,au,aac,ac3,wv,ape,tta";

namespace {
// Probing reads at most this many bytes and this much movie time before the streams are known.
const char* const kProbeSize = "5000000";
const char* const kAnalyzeDuration = "5000000"; // microseconds
const char* const kMaximumStreams = "100";
} // namespace

void VivuFFmpegInputCloser::operator()(AVFormatContext* context) const
{
    // The pointer-to-pointer free calls only null the functor's local copy; the smart pointer owns
    // the object and lets go of it itself.
    avformat_close_input(&context);
}

void VivuFFmpegFree::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void VivuFFmpegFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void VivuFFmpegFree::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void VivuFFmpegFree::operator()(SwrContext* resampler) const
{
    swr_free(&resampler);
}

void VivuFFmpegFree::operator()(SwsContext* scaler) const
{
    sws_freeContext(scaler);
}

void VivuFFmpegFree::operator()(AVAudioFifo* fifo) const
{
    av_audio_fifo_free(fifo);
}

void VivuFFmpegFree::operator()(uint8_t* memory) const
{
    av_free(memory);
}

// The log level is set once per process, so only fatal messages from the libraries get through.
void VivuFFmpegQuietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

QString VivuFFmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return QString::fromUtf8(text);
}

// The checks run in this order: empty path, stat failure, directory, non-regular file, unreadable
// file, canonical path. Each failure returns a negative AVERROR code, and the URL is written only
// when the result is 0.
int VivuFFmpegLocalFileURL(const QString& path, QByteArray* url)
{
    if (path.isEmpty())
        return AVERROR(ENOENT);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0)
        return AVERROR(errno);
    if (S_ISDIR(info.st_mode))
        return AVERROR(EISDIR);
    if (!S_ISREG(info.st_mode))
        return AVERROR(EINVAL);
    if (::access(encoded.constData(), R_OK) != 0)
        return AVERROR(errno);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return AVERROR(ENOENT);
    *url = QByteArrayLiteral("file:") + QFile::encodeName(canonical);
    return 0;
}

VivuAVInputPtr VivuFFmpegOpenInput(const QByteArray& url, const char* whitelist, int* status)
{
    VivuFFmpegQuietLibraries();
    AVDictionary* options = nullptr;
    // The file-only protocol whitelist matches the "file:" URLs built above, and the format
    // whitelist limits which demuxers may probe the input.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", whitelist, 0);
    av_dict_set(&options, "probesize", kProbeSize, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeDuration, 0);
    av_dict_set(&options, "max_streams", kMaximumStreams, 0);
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    // Options that FFmpeg did not consume are freed here. On failure avformat_open_input has
    // already freed the context and nulled raw.
    av_dict_free(&options);
    *status = opened < 0 ? opened : 0;
    return VivuAVInputPtr(opened < 0 ? nullptr : raw);
}

VivuAVInputPtr VivuFFmpegOpenContainer(const QString& path, const char* whitelist, QString* errorText)
{
    QByteArray url;
    if (VivuFFmpegLocalFileURL(path, &url) != 0) {
        *errorText = QStringLiteral("not an existing regular file");
        return nullptr;
    }
    int status = 0;
    VivuAVInputPtr context = VivuFFmpegOpenInput(url, whitelist, &status);
    if (!context) {
        *errorText = VivuFFmpegErrorText(status);
        return nullptr;
    }
    // When the stream info cannot be found, the returned empty pointer lets the opened input close
    // as its smart pointer goes out of scope.
    const int found = avformat_find_stream_info(context.get(), nullptr);
    if (found < 0) {
        *errorText = VivuFFmpegErrorText(found);
        return nullptr;
    }
    return context;
}

int VivuFFmpegFirstStreamOfType(const AVFormatContext* context, int mediaType)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // Attached pictures are skipped, so a file whose only video stream is cover art counts as
        // having none.
        if (stream->codecpar->codec_type == mediaType && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

VivuAVCodecContextPtr VivuFFmpegOpenDecoder(const AVStream* stream, bool video, QString* errorText, int* status)
{
    int ignored = 0;
    // The status is optional, but errorText must point somewhere on every failure path.
    int& code = status ? *status : ignored;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        code = AVERROR_DECODER_NOT_FOUND;
        *errorText = ZWFormat(QStringLiteral("no decoder for %s"), avcodec_get_name(stream->codecpar->codec_id));
        return nullptr;
    }
    VivuAVCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        code = AVERROR(ENOMEM);
        *errorText = QStringLiteral("could not set up the decoder");
        return nullptr;
    }
    code = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (code < 0) {
        *errorText = QStringLiteral("could not set up the decoder");
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    if (video) {
        const KMPlatformSettings settings = KMPlatformGetSettings();
        // The pixel cap is the smaller of a quarter of the image byte limit and the largest side
        // squared. For example, 1,000,000 bytes and a 800-pixel side give min(250000, 640000) =
        // 250000.
        context->max_pixels = int64_t(std::min<uint64_t>(settings.maxImageBytes / 4,
                                                         uint64_t(settings.maxImageSide) * settings.maxImageSide));
        context->thread_count = 0; // as many as the machine has
    }
    code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0) {
        *errorText = VivuFFmpegErrorText(code);
        return nullptr;
    }
    code = 0;
    return context;
}

// Each YUVJ format maps to its plain YUV twin and sets fullRange. Any other format comes back as
// it was with fullRange untouched, so callers must set it first.
int VivuFFmpegPlainPixelFormat(int format, bool* fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

uint32_t VivuFFmpegFourCharCode(const AVCodecParameters& parameters)
{
    // FFmpeg keeps tags in file order: the first character in the least significant byte.
    const auto fromTag = [](uint32_t tag) {
        // The bytes are reversed: a tag of 0x44332211 becomes 0x11223344.
        return ((tag & 0xff) << 24) | ((tag & 0xff00) << 8) | ((tag >> 8) & 0xff00) | (tag >> 24);
    };
    if (parameters.codec_id == AV_CODEC_ID_H264)
        return 0x61766331; // 'avc1'
    if (parameters.codec_tag != 0)
        return fromTag(parameters.codec_tag);
    const AVCodecTag* const tables[] = {parameters.codec_type == AVMEDIA_TYPE_AUDIO ? avformat_get_mov_audio_tags()
                                                                                  : avformat_get_mov_video_tags(),
                                        nullptr};
    if (const unsigned tag = av_codec_get_tag(tables, parameters.codec_id))
        return fromTag(tag);
    // The last fallback uses the codec name's first four characters, padded with spaces, so "vp9"
    // gives 'vp9 '.
    char code[4] = {' ', ' ', ' ', ' '};
    const char* name = avcodec_get_name(parameters.codec_id);
    for (int i = 0; i < 4 && name[i]; ++i)
        code[i] = name[i];
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}
