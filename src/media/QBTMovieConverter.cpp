/*
 * Converts one movie per call by running a fresh Conversion. run opens the source, its first video
 * stream and any first audio stream with their decoders, and sets up the H.264 encoder and the AAC
 * writer on the output file before writing its header. It then reads packets to the end, decodes
 * each into frames, and sends video frames through the scaler to the encoder and sound frames to
 * the AAC writer. Last it drains the decoders, flushes the encoder, and finishes the sound and the
 * file. A process-wide fault hook, read under a mutex, can make the encoding of a chosen frame
 * fail.
 */
#include "QBTMovieConverter.h"

#include "QBTAACStreamWriter.h"
#include "QBTMediaFileWriter.h"
#include "VivuFFmpegSupport.h"
#include "ZWStringFormat.h"

#include <QMutex>

#include <algorithm>
#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Serialises setting the fault hook and calling it, so a test never replaces the hook while a
// conversion is running it.
QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

QBTMovieConverter::FaultHook& faultHook()
{
    static QBTMovieConverter::FaultHook hook;
    return hook;
}

// True when no hook is set, else the hook's answer for this frame index. The lock is held while
// the hook runs, so a hook must not install a hook itself.
bool frameMayBeEncoded(int64_t index)
{
    QMutexLocker lock(&hookMutex());
    return !faultHook() || faultHook()(index);
}

// One conversion: the source's decoders, the encoders and the file.
class Conversion {
public:
    bool run(const QString& sourcePath, const QString& outputPath, const QSize& frameSize, QString* why);

private:
    // Writes "step (FFmpeg error text)" into why, which must not be null, and returns false so
    // callers can return its result directly.
    bool fail(QString* why, const QString& step, int status)
    {
        *why = ZWFormat(QStringLiteral("%@ (%@)"), step, VivuFFmpegErrorText(status));
        return false;
    }
    bool openVideoEncoder(const QSize& frameSize, QString* why);
    int encodeVideoFrame(const AVFrame& decoded);
    int writeAudioFrame(const AVFrame& decoded);
    int decodePacket(AVCodecContext* decoder, const AVPacket* packet, bool video);
    int configureScaler(const AVFrame& decoded);

    VivuAVInputPtr m_input;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    VivuAVCodecContextPtr m_videoDecoder;
    VivuAVCodecContextPtr m_audioDecoder;
    QBTMediaFileWriter m_file;
    VivuAVCodecContextPtr m_videoEncoder;
    AVStream* m_videoStream = nullptr;
    QBTAACStreamWriter m_aac;
    VivuSwsPtr m_scaler;
    // The source format and size the current scaler was built for; -1 means none yet.
    int m_scalerFormat = -1;
    int m_scalerWidth = 0;
    int m_scalerHeight = 0;
    // Allocated with the object; run fails with out of memory first if either allocation failed.
    VivuAVFramePtr m_decoded{av_frame_alloc()};
    VivuAVFramePtr m_scaled{av_frame_alloc()};
    // Times in the source's stream time bases where the file starts.
    int64_t m_videoStart = 0;
    // The container's start in seconds, subtracted from the sound's first time.
    double m_startSeconds = 0;
    // One frame's duration in the encoder's time base, at least 1, used to time frames that carry
    // no timestamp.
    int64_t m_frameLength = 1;
    // The lowest int64_t value means no frame has been encoded yet.
    int64_t m_lastPts = std::numeric_limits<int64_t>::min();
    int64_t m_framesEncoded = 0;
    bool m_audioStarted = false;
    // Which part failed, for the error text.
    const char* m_failedStep = "";
};

bool Conversion::run(const QString& sourcePath, const QString& outputPath, const QSize& frameSize, QString* why)
{
    if (!m_decoded || !m_scaled)
        return fail(why, QStringLiteral("out of memory"), AVERROR(ENOMEM));
    QString reason;
    m_input = VivuFFmpegOpenContainer(sourcePath, kVivuMovieContainers, &reason);
    if (!m_input) {
        *why = ZWFormat(QStringLiteral("the movie cannot be read (%@)"), reason);
        return false;
    }
    m_videoIndex = VivuFFmpegFirstStreamOfType(m_input.get(), AVMEDIA_TYPE_VIDEO);
    m_audioIndex = VivuFFmpegFirstStreamOfType(m_input.get(), AVMEDIA_TYPE_AUDIO);
    if (m_videoIndex < 0) {
        *why = QStringLiteral("the movie has no video stream");
        return false;
    }
    m_videoDecoder = VivuFFmpegOpenDecoder(m_input->streams[m_videoIndex], true, &reason);
    if (!m_videoDecoder) {
        *why = ZWFormat(QStringLiteral("the video cannot be decoded (%@)"), reason);
        return false;
    }
    if (m_audioIndex >= 0) {
        m_audioDecoder = VivuFFmpegOpenDecoder(m_input->streams[m_audioIndex], false, &reason);
        if (!m_audioDecoder) {
            *why = ZWFormat(QStringLiteral("the sound cannot be decoded (%@)"), reason);
            return false;
        }
    }
    // Discarded streams are dropped by the demuxer, so av_read_frame only returns packets of the
    // two streams in use.
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        if (int(i) != m_videoIndex && int(i) != m_audioIndex)
            m_input->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* video = m_input->streams[m_videoIndex];
    // With a start_time of 1,400,000 (AV_TIME_BASE units, one million per second) and a 1/90000
    // video time base, m_startSeconds is 1.4 and m_videoStart is 126000. Without a start time both
    // are 0.
    m_startSeconds = m_input->start_time != AV_NOPTS_VALUE ? double(m_input->start_time) / AV_TIME_BASE : 0;
    m_videoStart = m_input->start_time != AV_NOPTS_VALUE
                       ? av_rescale_q(m_input->start_time, AVRational{1, AV_TIME_BASE}, video->time_base)
                       : 0;

    // Every stream must be added before writeHeader, so the video encoder and the AAC writer are
    // set up first.
    int status = m_file.open(outputPath, "mp4");
    if (status < 0)
        return fail(why, QStringLiteral("the file cannot be created"), status);
    if (!openVideoEncoder(frameSize, why))
        return false;
    if (m_audioDecoder) {
        status = m_aac.open(m_file, m_audioDecoder->ch_layout.nb_channels, m_audioDecoder->sample_rate, QBTMovieConverter::kAudioBitRate);
        if (status < 0)
            return fail(why, QStringLiteral("the AAC encoder cannot be set up"), status);
    }
    status = m_file.writeHeader(true);
    if (status < 0)
        return fail(why, QStringLiteral("the file cannot be written"), status);

    VivuAVPacketPtr packet(av_packet_alloc());
    if (!packet)
        return fail(why, QStringLiteral("out of memory"), AVERROR(ENOMEM));
    // A packet of another stream leaves status at av_read_frame's non-negative result, so the loop
    // goes on.
    while (true) {
        status = av_read_frame(m_input.get(), packet.get());
        if (status == AVERROR_EOF)
            break;
        if (status < 0)
            return fail(why, QStringLiteral("the movie cannot be read"), status);
        if (packet->stream_index == m_videoIndex)
            status = decodePacket(m_videoDecoder.get(), packet.get(), true);
        else if (packet->stream_index == m_audioIndex)
            status = decodePacket(m_audioDecoder.get(), packet.get(), false);
        // The packet is released before the status check, so its buffer is freed on every path,
        // failures included.
        av_packet_unref(packet.get());
        if (status < 0)
            return fail(why, QString::fromLatin1(m_failedStep), status);
    }
    // A null packet puts each decoder into draining mode; decodePacket then returns 0 once it
    // reports end of file.
    status = decodePacket(m_videoDecoder.get(), nullptr, true);
    if (status >= 0 && m_audioDecoder)
        status = decodePacket(m_audioDecoder.get(), nullptr, false);
    if (status < 0)
        return fail(why, QString::fromLatin1(m_failedStep), status);
    // This covers every frame having failed to decode or having been dropped for its timestamp.
    if (m_framesEncoded == 0) {
        *why = QStringLiteral("no video frame could be decoded");
        return false;
    }
    // A null frame flushes the encoder, and writeEncodedPackets writes the packets it still held.
    status = avcodec_send_frame(m_videoEncoder.get(), nullptr);
    if (status >= 0)
        status = m_file.writeEncodedPackets(m_videoEncoder.get(), m_videoStream);
    if (status < 0)
        return fail(why, QStringLiteral("the H.264 encoder failed"), status);
    if (m_audioDecoder && (status = m_aac.finish()) < 0)
        return fail(why, QStringLiteral("the AAC encoder failed"), status);
    status = m_file.finish();
    if (status < 0)
        return fail(why, QStringLiteral("the file cannot be written"), status);
    return true;
}

bool Conversion::openVideoEncoder(const QSize& frameSize, QString* why)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        *why = QStringLiteral("no H.264 encoder");
        return false;
    }
    m_videoEncoder.reset(avcodec_alloc_context3(codec));
    if (!m_videoEncoder)
        return fail(why, QStringLiteral("out of memory"), AVERROR(ENOMEM));
    const AVStream* video = m_input->streams[m_videoIndex];
    const AVCodecContext* decoder = m_videoDecoder.get();
    AVCodecContext* encoder = m_videoEncoder.get();
    // The frame rate falls back from the average rate to r_frame_rate, then to 25 per second.
    AVRational rate = video->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = video->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    const AVRational timeBase =
        video->time_base.num > 0 && video->time_base.den > 0 ? video->time_base : AVRational{1, 90000};
    // For a rate of 30000/1001 and a 1/90000 time base, one frame is 90000 × 1001 / 30000 = 3003
    // ticks. For 25 per second with a 1/25 time base it is 1.
    m_frameLength = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), timeBase));

    encoder->width = frameSize.width();
    encoder->height = frameSize.height();
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = timeBase;
    encoder->framerate = rate;
    encoder->sample_aspect_ratio = video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio
                                                                       : decoder->sample_aspect_ratio;
    encoder->rc_max_rate = QBTMovieConverter::kVideoBitRateCap;
    // A buffer the size of the cap in bits holds one second at the maximum rate.
    encoder->rc_buffer_size = int(QBTMovieConverter::kVideoBitRateCap);
    encoder->thread_count = 0; // as many as the machine has
    encoder->color_range = AVCOL_RANGE_MPEG;
    const AVPixFmtDescriptor* source = av_pix_fmt_desc_get(decoder->pix_fmt);
    // Primaries and transfer stay unset for RGB sources; other sources pass their decoder's colour
    // description through unchanged.
    if (source && (source->flags & AV_PIX_FMT_FLAG_RGB)) {
        encoder->colorspace = AVCOL_SPC_SMPTE170M; // what the scaler's RGB conversion makes
    } else {
        encoder->colorspace = decoder->colorspace;
        encoder->color_primaries = decoder->color_primaries;
        encoder->color_trc = decoder->color_trc;
    }
    // The flag must be set before avcodec_open2 so that the encoder puts its parameter sets into
    // extradata instead of into the stream.
    if (m_file.wantsGlobalHeader())
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(encoder, codec, nullptr);
    if (status < 0)
        return fail(why, QStringLiteral("the H.264 encoder cannot be set up"), status);
    // The stream is added after avcodec_open2, when the encoder's parameters are final.
    m_videoStream = m_file.addStream(encoder, &status);
    if (!m_videoStream)
        return fail(why, QStringLiteral("the file cannot be written"), status);
    m_videoStream->avg_frame_rate = rate;
    m_videoStream->sample_aspect_ratio = encoder->sample_aspect_ratio;
    // The turn players apply to the picture.
    size_t matrixSize = 0;
    // If the side data cannot be allocated, the matrix is left out and the conversion goes on
    // without it.
    if (const uint8_t* matrix = av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize)) {
        if (uint8_t* copy = av_stream_new_side_data(m_videoStream, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
            std::memcpy(copy, matrix, matrixSize);
    }

    // The output frame's buffer is allocated once at the target size and reused for every frame.
    m_scaled->format = AV_PIX_FMT_YUV420P;
    m_scaled->width = frameSize.width();
    m_scaled->height = frameSize.height();
    status = av_frame_get_buffer(m_scaled.get(), 0);
    if (status < 0)
        return fail(why, QStringLiteral("out of memory"), status);
    return true;
}

// Sends one packet, or null to drain, and passes every frame the decoder yields to the encoder or
// the AAC writer. m_failedStep is set here and may be overwritten by the callee, so run reports
// the step that failed last.
int Conversion::decodePacket(AVCodecContext* decoder, const AVPacket* packet, bool video)
{
    m_failedStep = video ? "the video cannot be decoded" : "the sound cannot be decoded";
    const int sent = avcodec_send_packet(decoder, packet);
    if (sent < 0 && sent != AVERROR_INVALIDDATA) // a damaged packet is left out
        return sent;
    while (true) {
        const int received = avcodec_receive_frame(decoder, m_decoded.get());
        // EAGAIN means the decoder wants more input; EOF comes only after draining. Both end this
        // packet's work without error.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return 0;
        // A frame the decoder reports as damaged is skipped, as on the send side.
        if (received == AVERROR_INVALIDDATA)
            continue;
        if (received < 0)
            return received;
        const int written = video ? encodeVideoFrame(*m_decoded) : writeAudioFrame(*m_decoded);
        // Each frame is unreferenced after use so that m_decoded can receive the next one.
        av_frame_unref(m_decoded.get());
        if (written < 0)
            return written;
    }
}

int Conversion::configureScaler(const AVFrame& decoded)
{
    // The scaler is reused while the source's format and size stay the same, and rebuilt when they
    // change mid-stream.
    if (m_scaler && decoded.format == m_scalerFormat && decoded.width == m_scalerWidth &&
        decoded.height == m_scalerHeight)
        return 0;
    m_failedStep = "the picture cannot be scaled";
    // The range starts from the frame's colour range and is passed by pointer to
    // VivuFFmpegPlainPixelFormat along with the format.
    bool fullRange = decoded.color_range == AVCOL_RANGE_JPEG;
    const auto format = AVPixelFormat(VivuFFmpegPlainPixelFormat(decoded.format, &fullRange));
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || decoded.width <= 0 || decoded.height <= 0)
        return AVERROR_INVALIDDATA;
    m_scaler.reset(sws_alloc_context());
    SwsContext* scaler = m_scaler.get();
    if (!scaler)
        return AVERROR(ENOMEM);
    av_opt_set_int(scaler, "srcw", decoded.width, 0);
    av_opt_set_int(scaler, "srch", decoded.height, 0);
    av_opt_set_int(scaler, "src_format", format, 0);
    av_opt_set_int(scaler, "dstw", m_scaled->width, 0);
    av_opt_set_int(scaler, "dsth", m_scaled->height, 0);
    av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler, "threads", 0, 0); // as many as the machine has
    const int status = sws_init_context(scaler, nullptr, nullptr);
    if (status < 0) {
        // With the scaler cleared, the next frame builds it again even though the cached format
        // and size are stale.
        m_scaler.reset();
        return status;
    }
    // For YUV sources the scaler is told the source's coefficients (the library default when
    // unspecified) and range. The output is limited range to match the encoder's MPEG range, with
    // brightness 0 and contrast and saturation 1 << 16, which is 1.0 in 16.16.
    if (!(descriptor->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int space = decoded.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(decoded.colorspace);
        const int* coefficients = sws_getCoefficients(space);
        sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    m_scalerFormat = decoded.format;
    m_scalerWidth = decoded.width;
    m_scalerHeight = decoded.height;
    return 0;
}

int Conversion::encodeVideoFrame(const AVFrame& decoded)
{
    const int64_t time = decoded.best_effort_timestamp;
    // With m_videoStart 126000, a frame at 129003 gets pts 3003. A following frame without a
    // timestamp gets 3003 + m_frameLength.
    const int64_t pts = time != AV_NOPTS_VALUE ? time - m_videoStart
                        : m_lastPts == std::numeric_limits<int64_t>::min() ? 0
                                                                          : m_lastPts + m_frameLength;
    // Repeated or backward times are dropped as success, so the encoder only sees rising pts.
    if (pts <= m_lastPts)
        return 0; // not after the frame before
    int status = configureScaler(decoded);
    if (status < 0)
        return status;
    m_failedStep = "the picture cannot be scaled";
    // The encoder may still hold a reference to the previous frame's buffer; this gives the scaler
    // a buffer of its own to write into.
    status = av_frame_make_writable(m_scaled.get());
    if (status < 0)
        return status;
    // The frame interface spreads the rows over the scaler's threads.
    status = sws_scale_frame(m_scaler.get(), m_scaled.get(), &decoded);
    if (status < 0)
        return status;
    m_failedStep = "the H.264 encoder failed";
    // The hook sees the count of frames encoded so far, so index 0 is the first frame actually
    // sent.
    if (!frameMayBeEncoded(m_framesEncoded))
        return AVERROR_EXTERNAL;
    m_scaled->pts = pts;
    m_lastPts = pts;
    ++m_framesEncoded;
    status = avcodec_send_frame(m_videoEncoder.get(), m_scaled.get());
    if (status >= 0)
        status = m_file.writeEncodedPackets(m_videoEncoder.get(), m_videoStream);
    return status;
}

int Conversion::writeAudioFrame(const AVFrame& decoded)
{
    // Only the first decoded sound frame sets the start time; one without a timestamp leaves it
    // unset. Audio at 1.9 s in a file starting at 1.4 s starts 0.5 s in.
    if (!m_audioStarted) {
        // Sound that starts after the file does keeps its place against the picture.
        const AVStream* audio = m_input->streams[m_audioIndex];
        if (decoded.best_effort_timestamp != AV_NOPTS_VALUE)
            m_aac.setStartTime(double(decoded.best_effort_timestamp) * av_q2d(audio->time_base) - m_startSeconds);
        m_audioStarted = true;
    }
    m_failedStep = "the AAC encoder failed";
    return m_aac.write(decoded);
}

} // namespace

// An empty hook removes any earlier one.
void QBTMovieConverter::setEncoderFaultHookForTesting(FaultHook hook)
{
    QMutexLocker lock(&hookMutex());
    faultHook() = std::move(hook);
}

bool QBTMovieConverter::convert(const QString& sourcePath, const QString& outputPath, const QSize& frameSize,
                                QString* errorText)
{
    QString ignored;
    // A null errorText sends the message to a local string instead.
    QString& why = errorText ? *errorText : ignored;
    // Both sides must be at least 2 and even, as YUV 4:2:0 halves them for chroma. 1280×720 passes
    // and 1281×720 fails.
    if (frameSize.width() < 2 || frameSize.height() < 2 || frameSize.width() % 2 || frameSize.height() % 2) {
        why = QStringLiteral("the frame size is not even");
        return false;
    }
    Conversion conversion;
    return conversion.run(sourcePath, outputPath, frameSize, &why);
}
