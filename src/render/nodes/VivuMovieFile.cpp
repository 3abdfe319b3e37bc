/*
 * Opens a movie with FFmpeg, decodes its first video stream into premultiplied 32-bit bitmaps at
 * requested times, and writes a first audio stream out as a 16-bit PCM WAV file. open builds a
 * Private that holds the demuxer, the decoder, two frame slots and the scaler. copyFrameAtTime
 * either decodes forward from where reading stands or seeks and then decodes up to the target;
 * Private::convert turns the chosen frame into a bitmap. Audio export opens a demuxer of its own.
 * The platform's size limits are checked both on open and for every decoded frame.
 */
#include "VivuMovieFile.h"

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "VivuFFmpegSupport.h"
#include "ZWCGBitmap.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The RIFF size field stores 36 + data bytes in 32 bits, so the data may hold at most 4294967259
// bytes.
constexpr uint64_t kMaximumWAVDataBytes = 0xffffffffull - 36;

// swscale's vector code writes rows in whole blocks of pixels: a row of a width off the block's
// multiple is written up to 60 bytes past its end, and the last row past its buffer. Frames are
// converted into rows padded to this many bytes, then copied out.
constexpr int kConversionRowAlignment = 64;

// Whether the platform may hold a picture of the size.
bool sizeIsAllowed(int width, int height)
{
    // Products are taken in 64 bits, so 60000 × 60000 × 4 (14.4 billion bytes) is compared without
    // overflowing an int.
    const KMPlatformSettings settings = KMPlatformGetSettings();
    return width > 0 && height > 0 && uint64_t(width) <= settings.maxImageSide &&
           uint64_t(height) <= settings.maxImageSide && uint64_t(width) * uint64_t(height) * 4 <= settings.maxImageBytes;
}

double secondsOf(int64_t value, AVRational base)
{
    // Example: 3000 ticks at a time base of 1/90000 give 0.0333 s. A missing time counts as 0.
    return value == AV_NOPTS_VALUE ? 0 : double(value) * av_q2d(base);
}

QString describeStream(const AVFormatContext* context, int index)
{
    // A negative index (no such stream) gives "(null)". Video streams show their codec and size,
    // and any other stream its rate and channels.
    if (index < 0)
        return QStringLiteral("(null)");
    const AVCodecParameters* p = context->streams[index]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO)
        return ZWFormat(QStringLiteral("<stream %i: %s, %i x %i>"), index, avcodec_get_name(p->codec_id), p->width,
                        p->height);
    return ZWFormat(QStringLiteral("<stream %i: %s, %i Hz, %i channels>"), index, avcodec_get_name(p->codec_id),
                    p->sample_rate, p->ch_layout.nb_channels);
}

void premultiplyRows(uint8_t* rows, size_t rowBytes, int width, int height)
{
    // Rows lie rowBytes apart, and only the first width words of each row are touched. Opaque
    // pixels are left as they are.
    for (int y = 0; y < height; ++y) {
        auto* pixel = reinterpret_cast<uint32_t*>(rows + size_t(y) * rowBytes);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixel[x];
            const uint32_t a = p >> 24;
            if (a == 255)
                continue;
            // Rounds to nearest: a channel value of 200 at alpha 128 becomes (200·128+127)/255 =
            // 100.
            const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
            pixel[x] = (a << 24) | (scale((p >> 16) & 0xff) << 16) | (scale((p >> 8) & 0xff) << 8) | scale(p & 0xff);
        }
    }
}

// One decoded frame and its time in the stream's time base.
struct DecodedFrame {
    VivuAVFramePtr frame{av_frame_alloc()};
    int64_t pts = 0;
    // Stays false until receiveFrame fills the slot, and seekTo clears it again.
    bool valid = false;
};

void putLE16(char* at, uint16_t value)
{
    qToLittleEndian(value, at);
}

void putLE32(char* at, uint32_t value)
{
    qToLittleEndian(value, at);
}

QByteArray wavHeader(int channels, int sampleRate, uint32_t dataBytes)
{
    // The canonical 44-byte PCM header. For 48000 Hz stereo the byte rate is 192000 and the block
    // size is 4.
    QByteArray header(44, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    putLE32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLE32(h + 16, 16);
    putLE16(h + 20, 1); // PCM
    putLE16(h + 22, uint16_t(channels));
    putLE32(h + 24, uint32_t(sampleRate));
    putLE32(h + 28, uint32_t(sampleRate * channels * 2));
    putLE16(h + 32, uint16_t(channels * 2));
    putLE16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putLE32(h + 40, dataBytes);
    return header;
}

// Decodes the first audio stream of a file read with the demuxers of `whitelist` into a 16-bit PCM WAV file.
bool writeFirstAudioStreamAsWAV(const QString& sourcePath, const char* whitelist, const QString& path, ZWError* error);
} // namespace

struct VivuMovieFile::Private {
    VivuAVInputPtr container;
    VivuAVCodecContextPtr decoder;
    int videoIndex = -1;
    int audioIndex = -1;
    AVRational timeBase{1, 1};
    int64_t startTime = 0;
    // One frame's length in the time base (for frames without a time of their own).
    int64_t frameLength = 1;
    VivuAVPacketPtr packet{av_packet_alloc()};
    // current is the frame shown last. next is the first frame decoded after it, and advanceTo
    // moves it into current.
    DecodedFrame current;
    DecodedFrame next;
    // The decoder has had the end of the stream (after the last packet) and gave its last frame.
    bool drained = false;
    // Set when the decoder reports EOF or an error, or when it asks for input after being drained.
    // Only seekTo clears it.
    bool endOfFrames = false;
    // Nothing has been read since opening (no seek is needed to start at the beginning).
    bool atStart = true;
    // Reused across frames by sws_getCachedContext. It is a raw pointer, so the destructor frees
    // it.
    SwsContext* scaler = nullptr;
    // The colour details last given to the scaler.
    SwsContext* detailedScaler = nullptr;
    int detailedSpace = -1;
    bool detailedFullRange = false;
    // The rows frames are converted into (kConversionRowAlignment), kept for the next frame.
    VivuAVMemoryPtr conversionRows;
    size_t conversionRowsSize = 0;

    ~Private() { sws_freeContext(scaler); }

    // Valid only with videoIndex ≥ 0, which open checks before it builds a movie.
    AVStream* videoStream() const { return container->streams[videoIndex]; }
    bool seekTo(int64_t target);
    bool receiveFrame(DecodedFrame& slot, QString* errorText, qint64& decoded);
    void advanceTo(int64_t target, QString* errorText, qint64& decoded);
    std::shared_ptr<ZWCGBitmap> convert(const AVFrame* frame, QString* errorText);
};

std::unique_ptr<VivuMovieFile> VivuMovieFile::open(const QString& path, QString* errorText)
{
    QString ignored;
    // Failures write to `why` in every case, whether or not the caller passed a string.
    QString& why = errorText ? *errorText : ignored;
    auto d = std::make_unique<Private>();
    d->container = VivuFFmpegOpenContainer(path, kVivuMovieContainers, &why);
    if (!d->container)
        return nullptr;
    d->videoIndex = VivuFFmpegFirstStreamOfType(d->container.get(), AVMEDIA_TYPE_VIDEO);
    d->audioIndex = VivuFFmpegFirstStreamOfType(d->container.get(), AVMEDIA_TYPE_AUDIO);
    // A file with audio but no video cannot be opened.
    if (d->videoIndex < 0) {
        why = QStringLiteral("no video stream");
        return nullptr;
    }
    AVStream* video = d->videoStream();
    if (!sizeIsAllowed(video->codecpar->width, video->codecpar->height)) {
        why = ZWFormat(QStringLiteral("frame size %i x %i out of range"), video->codecpar->width,
                       video->codecpar->height);
        return nullptr;
    }
    d->decoder = VivuFFmpegOpenDecoder(video, true, &why);
    if (!d->decoder || !d->packet || !d->current.frame || !d->next.frame)
        return nullptr;
    // Packets of the other streams are discarded by the demuxer, so only video packets reach
    // receiveFrame.
    for (unsigned i = 0; i < d->container->nb_streams; ++i) {
        if (int(i) != d->videoIndex)
            d->container->streams[i]->discard = AVDISCARD_ALL;
    }

    // Falls back to 1/90000 when the stream's time base has a non-positive part.
    d->timeBase = video->time_base.num > 0 && video->time_base.den > 0 ? video->time_base : AVRational{1, 90000};
    d->startTime = video->start_time == AV_NOPTS_VALUE ? 0 : video->start_time;
    AVRational rate = video->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = video->r_frame_rate;
    const double frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // One frame in ticks, at least 1. Example: 25 fps with a time base of 1/90000 gives 3600
    // ticks.
    d->frameLength = frameRate > 0 ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), d->timeBase)) : 1;

    std::unique_ptr<VivuMovieFile> movie(new VivuMovieFile(std::move(d)));
    movie->m_path = path;
    const AVFormatContext* container = movie->d->container.get();
    // The container's duration is in AV_TIME_BASE units; 0 means unknown.
    movie->m_duration = container->duration > 0 ? double(container->duration) / AV_TIME_BASE : 0;
    // The stream's own duration when it has one, else the container's.
    movie->m_videoDuration = video->duration > 0 ? secondsOf(video->duration, movie->d->timeBase) : movie->m_duration;
    movie->m_frameRate = std::isfinite(frameRate) ? frameRate : 0;
    return movie;
}

VivuMovieFile::VivuMovieFile(std::unique_ptr<Private> d) : d(std::move(d)) {}

VivuMovieFile::~VivuMovieFile() = default;

QSize VivuMovieFile::frameSize() const
{
    const AVCodecParameters* p = d->videoStream()->codecpar;
    return QSize(p->width, p->height);
}

quint32 VivuMovieFile::videoCodecType() const
{
    return VivuFFmpegFourCharCode(*d->videoStream()->codecpar);
}

bool VivuMovieFile::hasAudio() const
{
    return d->audioIndex >= 0;
}

qint64 VivuMovieFile::timeValueForSeconds(double seconds) const
{
    // Example: 1.5 s at 1/90000 gives 135000. The clamp keeps llround within 64 bits, and a
    // non-finite value gives 0.
    const double value = seconds * double(d->timeBase.den) / double(d->timeBase.num);
    if (!std::isfinite(value))
        return 0;
    return qint64(std::llround(std::clamp(value, -9.0e18, 9.0e18)));
}

QString VivuMovieFile::videoStreamDescription() const
{
    return describeStream(d->container.get(), d->videoIndex);
}

QString VivuMovieFile::audioStreamDescription() const
{
    return describeStream(d->container.get(), d->audioIndex);
}

// --- frames

bool VivuMovieFile::Private::seekTo(int64_t target)
{
    // The decoder and both slots are emptied first, so frames from before the jump are never mixed
    // with frames after it. The backward flag lands on a key frame at or before the target.
    avcodec_flush_buffers(decoder.get());
    current.valid = next.valid = false;
    drained = endOfFrames = false;
    atStart = false;
    const int seeked = av_seek_frame(container.get(), videoIndex, target, AVSEEK_FLAG_BACKWARD);
    if (seeked >= 0)
        return true;
    // Formats without an index: from the start.
    return avformat_seek_file(container.get(), -1, std::numeric_limits<int64_t>::min(), 0, 0, 0) >= 0 ||
           av_seek_frame(container.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0;
}

bool VivuMovieFile::Private::receiveFrame(DecodedFrame& slot, QString* errorText, qint64& decoded)
{
    while (true) {
        // This is FFmpeg's receive/send loop: take a frame if one is ready; on EAGAIN feed one
        // more packet and try again.
        const int received = avcodec_receive_frame(decoder.get(), slot.frame.get());
        if (received == 0) {
            const int64_t time = slot.frame->best_effort_timestamp;
            // Example: a frame without a timestamp, after a current frame at 7200 with a
            // frameLength of 3600, gets 10800. With no current frame it gets startTime.
            slot.pts = time != AV_NOPTS_VALUE ? time : (current.valid ? current.pts + frameLength : startTime);
            slot.valid = true;
            ++decoded;
            return true;
        }
        if (received == AVERROR_EOF) {
            endOfFrames = true;
            return false;
        }
        // Any other error ends decoding for this position and leaves its text to the caller.
        if (received != AVERROR(EAGAIN)) {
            *errorText = VivuFFmpegErrorText(received);
            endOfFrames = true;
            return false;
        }
        // EAGAIN after the end-of-stream packet means the decoder has nothing more to give.
        if (drained) {
            endOfFrames = true;
            return false;
        }
        const int read = av_read_frame(container.get(), packet.get());
        if (read < 0) {
            // The end of the file (or data that cannot be read further): the decoder gives what it holds.
            avcodec_send_packet(decoder.get(), nullptr);
            drained = true;
            continue;
        }
        if (packet->stream_index == videoIndex) {
            // A packet the decoder refuses (damaged data) is skipped; the next key frame recovers.
            avcodec_send_packet(decoder.get(), packet.get());
        }
        // Every packet is unreferenced before the next read, whether or not it was video.
        av_packet_unref(packet.get());
    }
}

void VivuMovieFile::Private::advanceTo(int64_t target, QString* errorText, qint64& decoded)
{
    while (true) {
        if (next.valid) {
            // The first frame is taken even if it lies after the target. Example: with target
            // 10000 and frames at 3600, 7200 and 10800, current ends at 7200 and next holds 10800.
            if (!current.valid || next.pts <= target) {
                std::swap(current, next);
                next.valid = false;
                continue;
            }
            return; // the frame after the one shown is already decoded
        }
        // Once the frames have ended, current stays the last frame decoded.
        if (endOfFrames || !receiveFrame(next, errorText, decoded))
            return;
    }
}

std::shared_ptr<ZWCGBitmap> VivuMovieFile::copyFrameAtTime(double seconds, QString* errorText)
{
    QString ignored;
    QString& why = errorText ? *errorText : ignored;
    // Target in stream ticks, measured from the stream's start time.
    const int64_t target = d->startTime + timeValueForSeconds(seconds);
    const int64_t seekAhead = timeValueForSeconds(kSeekAheadSeconds);
    // A target earlier than the current frame needs a seek. So does any target once reading has
    // begun but no current frame is held.
    const bool before = d->current.valid ? target < d->current.pts : !d->atStart;
    const bool farAhead = d->current.valid && target - d->current.pts > seekAhead;
    // A target more than kSeekAheadSeconds ahead seeks instead of decoding forward. At the start
    // this is measured from startTime.
    if (before || farAhead || (d->atStart && target - d->startTime > seekAhead)) {
        ++m_seekCount;
        if (!d->seekTo(target)) {
            why = QStringLiteral("could not seek");
            return nullptr;
        }
        d->advanceTo(target, &why, m_decodedFrames);
        // An index that is not exact may land after the time asked for: back off and try again.
        for (int64_t backOff = seekAhead; d->current.valid && d->current.pts > target && target > d->startTime &&
                                          backOff < seekAhead * 16;
             backOff *= 2) {
            // backOff takes seekAhead, then 2×, 4× and 8× that; at most four retries, each seeking
            // to the target minus backOff but never before startTime.
            ++m_seekCount;
            if (!d->seekTo(std::max(d->startTime, target - backOff)))
                break;
            d->advanceTo(target, &why, m_decodedFrames);
        }
    } else {
        // Decoding forward counts as having started, so a later request for an earlier time will
        // seek.
        d->atStart = false;
        d->advanceTo(target, &why, m_decodedFrames);
    }
    if (!d->current.valid) {
        // An end of frames without an error still gives the caller a reason.
        if (why.isEmpty())
            why = QStringLiteral("no frame");
        return nullptr;
    }
    return d->convert(d->current.frame.get(), &why);
}

std::shared_ptr<ZWCGBitmap> VivuMovieFile::Private::convert(const AVFrame* frame, QString* errorText)
{
    const int width = frame->width;
    const int height = frame->height;
    // Each frame's own size is checked again, not just the stream's.
    if (!sizeIsAllowed(width, height)) {
        *errorText = ZWFormat(QStringLiteral("frame size %i x %i out of range"), width, height);
        return nullptr;
    }
    // fullRange starts from the frame's JPEG-range tag and is passed to the helper by address
    // together with the format.
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const auto source = AVPixelFormat(VivuFFmpegPlainPixelFormat(frame->format, &fullRange));
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
    if (!descriptor) {
        *errorText = QStringLiteral("unknown pixel format");
        return nullptr;
    }
    // AV_PIX_FMT_BGRA on a little-endian machine is the 0xAARRGGBB word of the platform's format.
    scaler = sws_getCachedContext(scaler, width, height, source, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                  nullptr, nullptr);
    if (!scaler) {
        *errorText = ZWFormat(QStringLiteral("no conversion from %s"), descriptor->name);
        return nullptr;
    }
    // An unspecified colour space uses the default coefficients.
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    // Only YUV-like sources get colour details, and only when the scaler, colour space or range
    // changed since they were last set. Brightness 0, contrast 1.0 and saturation 1.0 are given in
    // 16.16 fixed point.
    if (!(descriptor->flags & AV_PIX_FMT_FLAG_RGB) &&
        (scaler != detailedScaler || space != detailedSpace || fullRange != detailedFullRange)) {
        sws_setColorspaceDetails(scaler, sws_getCoefficients(space), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        detailedScaler = scaler;
        detailedSpace = space;
        detailedFullRange = fullRange;
    }

    auto bitmap = ZWCGBitmap::create(QSizeF(width, height));
    if (!bitmap) {
        *errorText = QStringLiteral("no bitmap for the frame");
        return nullptr;
    }
    KMPixelBufferRef buffer = bitmap->kmPixelBuffer();
    // Every return after this point first calls didModifyFrameBuffer, and after a successful lock
    // it also unlocks.
    bitmap->willModifyFrameBuffer();
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    if (!rows) {
        bitmap->didModifyFrameBuffer();
        *errorText = QStringLiteral("could not lock the frame's pixels");
        return nullptr;
    }
    // Example: width 1001 needs 4004 bytes and is padded to 4032. One more aligned block follows
    // the last row.
    const int stride = FFALIGN(width * 4, kConversionRowAlignment);
    const size_t needed = size_t(stride) * size_t(height) + kConversionRowAlignment;
    // The buffer only grows and is kept for later frames.
    if (needed > conversionRowsSize) {
        conversionRows.reset(static_cast<uint8_t*>(av_malloc(needed)));
        conversionRowsSize = conversionRows ? needed : 0;
    }
    if (!conversionRows) {
        KMPixelBufferUnlockPixels(buffer);
        bitmap->didModifyFrameBuffer();
        *errorText = QStringLiteral("no memory to convert the frame");
        return nullptr;
    }
    uint8_t* planes[4] = {conversionRows.get(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    const int converted = sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + size_t(y) * rowBytes, conversionRows.get() + size_t(y) * size_t(stride), size_t(width) * 4);
    // Formats with alpha are premultiplied in place.
    if (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA)
        premultiplyRows(rows, rowBytes, width, height);
    KMPixelBufferUnlockPixels(buffer);
    bitmap->didModifyFrameBuffer();
    if (converted != height) {
        *errorText = QStringLiteral("could not convert the frame");
        return nullptr;
    }
    return bitmap;
}

// --- sound

bool VivuMovieFile::writeAudioToWAVFile(const QString& path, ZWError* error) const
{
    if (d->audioIndex < 0)
        return ZWError::set(error, kVivuErrorDomain, kNoAudioTrackError, QStringLiteral("No audio track in source file"));
    // A demuxer of its own: the frames' reader keeps its place.
    return writeFirstAudioStreamAsWAV(m_path, kVivuMovieContainers, path, error);
}

bool VivuMovieFile::writeSoundFileAsWAV(const QString& sourcePath, const QString& path, ZWError* error)
{
    // Same export as for movies, but with the list of sound containers.
    return writeFirstAudioStreamAsWAV(sourcePath, kVivuSoundContainers, path, error);
}

namespace {
bool writeFirstAudioStreamAsWAV(const QString& sourcePath, const char* whitelist, const QString& path, ZWError* error)
{
    using ErrorCode = VivuMovieFile::ErrorCode;
    // Logs and sets the error. The missing-track case below sets the error without logging.
    const auto fail = [error](int code, const QString& text) {
        ZWLog(QStringLiteral("** could not write the movie's audio: %@"), text);
        return ZWError::set(error, kVivuErrorDomain, code, text);
    };
    QString why;
    VivuAVInputPtr container = VivuFFmpegOpenContainer(sourcePath, whitelist, &why);
    if (!container)
        return fail(ErrorCode::kAudioReadError, ZWFormat(QStringLiteral("the file cannot be read: %@"), why));
    const int audioIndex = VivuFFmpegFirstStreamOfType(container.get(), AVMEDIA_TYPE_AUDIO);
    if (audioIndex < 0)
        return ZWError::set(error, kVivuErrorDomain, ErrorCode::kNoAudioTrackError,
                            QStringLiteral("No audio track in source file"));
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        if (int(i) != audioIndex)
            container->streams[i]->discard = AVDISCARD_ALL;
    }
    VivuAVCodecContextPtr decoder = VivuFFmpegOpenDecoder(container->streams[audioIndex], false, &why);
    if (!decoder)
        return fail(ErrorCode::kAudioReadError, ZWFormat(QStringLiteral("no audio decoder: %@"), why));
    const int inputChannels = decoder->ch_layout.nb_channels;
    const int sampleRate = decoder->sample_rate;
    // Channel counts and rates outside the supported limits are rejected before the resampler is
    // built.
    if (inputChannels < 1 || inputChannels > kVivuMaximumInputChannels || sampleRate < 1 || sampleRate > kVivuMaximumSampleRate)
        return fail(ErrorCode::kAudioReadError, ZWFormat(QStringLiteral("unusable audio format (%i channels at %i Hz)"),
                                              inputChannels, sampleRate));
    // More than two channels are mixed down to stereo; mono stays mono.
    const int channels = std::min(inputChannels, 2);

    AVChannelLayout inputLayout{};
    // A layout without a channel order is replaced by the default layout for its channel count.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inputLayout, inputChannels);
    else
        av_channel_layout_copy(&inputLayout, &decoder->ch_layout);
    AVChannelLayout outputLayout{};
    av_channel_layout_default(&outputLayout, channels);
    SwrContext* rawResampler = nullptr;
    // The input and output rates are the same, so only the sample format and channel layout
    // change.
    const int made = swr_alloc_set_opts2(&rawResampler, &outputLayout, AV_SAMPLE_FMT_S16, sampleRate, &inputLayout,
                                         decoder->sample_fmt, sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    VivuSwrPtr resampler(rawResampler);
    if (made < 0 || !resampler || swr_init(resampler.get()) < 0)
        return fail(ErrorCode::kAudioReadError, QStringLiteral("no conversion to 16-bit samples"));

    // QSaveFile writes to a temporary file and replaces `path` only on commit, so every early
    // return leaves any earlier file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(ErrorCode::kAudioWriteError, ZWFormat(QStringLiteral("%@ cannot be written: %@"), path, out.errorString()));
    // A placeholder header with a data size of 0, rewritten once the length is known.
    if (out.write(wavHeader(channels, sampleRate, 0)) != 44)
        return fail(ErrorCode::kAudioWriteError, ZWFormat(QStringLiteral("%@ cannot be written: %@"), path, out.errorString()));

    uint64_t dataBytes = 0;
    QByteArray samples;
    bool tooLong = false;
    bool writeFailed = false;
    const auto writeConverted = [&](const uint8_t* const* input, int inputSamples) {
        const int room = swr_get_out_samples(resampler.get(), inputSamples);
        if (room <= 0)
            return;
        // Example: room for 1024 stereo samples needs 4096 bytes.
        samples.resize(qsizetype(room) * channels * 2);
        uint8_t* output = reinterpret_cast<uint8_t*>(samples.data());
        const int produced = swr_convert(resampler.get(), &output, room, const_cast<const uint8_t**>(input), inputSamples);
        if (produced <= 0)
            return;
        const qint64 bytes = qint64(produced) * channels * 2;
        // Stops before the data would pass the 32-bit RIFF limit.
        if (dataBytes + uint64_t(bytes) > kMaximumWAVDataBytes) {
            tooLong = true;
            return;
        }
        if (out.write(samples.constData(), bytes) != bytes)
            writeFailed = true;
        dataBytes += uint64_t(bytes);
    };

    VivuAVPacketPtr packet(av_packet_alloc());
    VivuAVFramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return fail(ErrorCode::kAudioReadError, QStringLiteral("out of memory"));
    bool drained = false;
    while (!tooLong && !writeFailed) {
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0) {
            // The resampler reads the planes of the stream's format: a frame of another (damaged data
            // switching its channels) is left out rather than read past its end.
            if (frame->ch_layout.nb_channels == inputChannels && frame->format == decoder->sample_fmt &&
                frame->sample_rate == sampleRate)
                writeConverted(frame->extended_data, frame->nb_samples);
            av_frame_unref(frame.get());
            continue;
        }
        // A decoder error ends the loop like the end of data; what has been written so far is
        // kept.
        if (received != AVERROR(EAGAIN) || drained)
            break;
        if (av_read_frame(container.get(), packet.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);
            drained = true;
            continue;
        }
        if (packet->stream_index == audioIndex)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
    if (!tooLong && !writeFailed)
        writeConverted(nullptr, 0); // what the resampler still holds
    if (tooLong)
        return fail(ErrorCode::kAudioWriteError, QStringLiteral("the audio is too long for a WAV file"));
    // The header is rewritten at offset 0 with the final size before the file is committed.
    if (writeFailed || !out.seek(0) || out.write(wavHeader(channels, sampleRate, uint32_t(dataBytes))) != 44 ||
        !out.commit())
        return fail(ErrorCode::kAudioWriteError, ZWFormat(QStringLiteral("%@ cannot be written: %@"), path, out.errorString()));
    return true;
}
} // namespace
