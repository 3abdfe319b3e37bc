/*
 * Turns decoded audio frames into AAC packets and writes them to a QBTMediaFileWriter. open()
 * picks the encoder's rate and channel count, opens the encoder and adds its stream. write()
 * builds a new swresample context whenever the input's format, rate or layout changes, converts
 * the input in bounded slices into a sample FIFO, and encodes each full encoder frame from it.
 * finish() drains the resampler, then the FIFO, then the encoder. Private holds the objects these
 * steps share; open() must succeed before write() or finish(), and pts are sample counts offset by
 * the start time.
 */
#include "QBTAACStreamWriter.h"

#include "QBTMediaFileWriter.h"
#include "VivuFFmpegSupport.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {
// Input is resampled in slices that make at most about this many samples, so a slice of a low rate
// brought up to the encoder's rate never takes much memory.
constexpr int64_t kMaximumSamplesPerSlice = 65536;
// Below this rate the encoder narrows the band so far that it cannot spend the bit rates asked of it here
// (a 22,050 Hz mono source came out at 100 of 128 kbit/s): lower rates are brought up to it.
constexpr int kMinimumSampleRate = 32000;
} // namespace

// Holds the FFmpeg objects and buffers the writer's methods share; the smart pointers free the
// encoder, resampler, FIFO and frame, while the destructor frees the raw output buffer and the
// copied input layout.
struct QBTAACStreamWriter::Private {
    QBTMediaFileWriter* file = nullptr;
    VivuAVCodecContextPtr encoder;
    AVStream* stream = nullptr;
    VivuSwrPtr resampler;
    // Resampled samples wait here until a whole encoder frame of frame_size samples is ready;
    // av_audio_fifo_write grows it as needed.
    VivuAudioFifoPtr fifo;
    VivuAVFramePtr encoderFrame{av_frame_alloc()};
    // The input the resampler was set up for.
    int inputFormat = -1;
    int inputRate = 0;
    // An owned copy of a layout, which can hold an allocation, so it is uninitialised before it is
    // overwritten and in the destructor.
    AVChannelLayout inputLayout{};
    // The resampler's output, kept for the next slice.
    uint8_t** resampled = nullptr;
    // Samples per channel that resampled can hold, 0 when nothing is allocated; it only grows, so
    // the buffer is reused from slice to slice.
    int resampledCapacity = 0;
    // Encoder samples added to every pts so the first frame lands at the position given to
    // setStartTime.
    int64_t startOffset = 0;

    ~Private()
    {
        freeResampled();
        av_channel_layout_uninit(&inputLayout);
    }
    // av_samples_alloc_array_and_samples makes one data block, pointed to by resampled[0], plus
    // the pointer array itself, so both are freed, block first.
    void freeResampled()
    {
        if (resampled) {
            av_freep(&resampled[0]);
            av_freep(&resampled);
        }
        resampledCapacity = 0;
    }
};

QBTAACStreamWriter::QBTAACStreamWriter() : d(std::make_unique<Private>()) {}

QBTAACStreamWriter::~QBTAACStreamWriter() = default;

int QBTAACStreamWriter::fail(Stage stage, int status)
{
    m_failedStage = stage;
    return status;
}

// Checks the source, picks and opens the encoder, then adds its stream. d->file is set only at the
// end, so a failure partway leaves write() and finish() answering EINVAL.
int QBTAACStreamWriter::open(QBTMediaFileWriter& file, int sourceChannels, int sourceRate, int64_t bitRate)
{
    if (sourceChannels < 1 || sourceChannels > kVivuMaximumInputChannels || sourceRate < 1 ||
        sourceRate > kVivuMaximumSampleRate)
        return fail(Stage::Resampling, AVERROR_INVALIDDATA);
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    // sample_fmts[0] becomes the encoder's format below, so an encoder without a list is refused.
    if (!codec || !codec->sample_fmts)
        return fail(Stage::Encoder, AVERROR_ENCODER_NOT_FOUND);
    d->encoder.reset(avcodec_alloc_context3(codec));
    if (!d->encoder || !d->encoderFrame)
        return fail(Stage::Encoder, AVERROR(ENOMEM));

    // The source's rate when the encoder takes it, else the nearest one above, else its highest; at least
    // kMinimumSampleRate.
    const int wanted = std::max(sourceRate, kMinimumSampleRate);
    int rate = 0;
    int highest = 0;
    // Example: a 16,000 Hz source makes wanted 32,000; with 24,000, 32,000 and 44,100 listed, rate
    // becomes 32,000. A 192,000 Hz source finds nothing at or above it and takes the highest
    // listed rate. With no list at all, the source rate is used unchanged.
    for (const int* r = codec->supported_samplerates; r && *r; ++r) {
        highest = std::max(highest, *r);
        if (*r >= wanted && (rate == 0 || *r < rate))
            rate = *r;
    }
    if (rate == 0)
        rate = highest > 0 ? highest : sourceRate;

    AVCodecContext* encoder = d->encoder.get();
    encoder->sample_fmt = codec->sample_fmts[0];
    // More than two source channels are mixed down to stereo by the resampler; a mono source stays
    // mono.
    av_channel_layout_default(&encoder->ch_layout, std::min(sourceChannels, 2));
    encoder->sample_rate = rate;
    // A time base of one sample lets pts be plain sample counts.
    encoder->time_base = AVRational{1, rate};
    encoder->bit_rate = bitRate;
    if (file.wantsGlobalHeader())
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(encoder, codec, nullptr);
    if (status < 0)
        return fail(Stage::Encoder, status);
    // Compared after avcodec_open2, so an encoder that changed bit_rate while opening makes
    // tookBitRate() false.
    m_tookBitRate = encoder->bit_rate == bitRate;
    d->stream = file.addStream(encoder, &status);
    if (!d->stream)
        return fail(Stage::Encoder, status);
    d->fifo.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels,
                                      std::max(encoder->frame_size, 1)));
    if (!d->fifo)
        return fail(Stage::Resampling, AVERROR(ENOMEM));
    // Set last, because a non-null file is what marks the writer as opened for write() and
    // finish().
    d->file = &file;
    return 0;
}

int QBTAACStreamWriter::channels() const
{
    return d->encoder ? d->encoder->ch_layout.nb_channels : 0;
}

int QBTAACStreamWriter::sampleRate() const
{
    return d->encoder ? d->encoder->sample_rate : 0;
}

// Converts seconds to encoder samples, so it must follow a successful open(); before that the rate
// is 0 and so is the offset. Negative, NaN or infinite values give 0, and the cap keeps the
// conversion within int64_t. Example: 1.5 s at 44,100 Hz gives 66,150.
void QBTAACStreamWriter::setStartTime(double seconds)
{
    const double samples = seconds * sampleRate();
    d->startOffset = std::isfinite(samples) && samples > 0 ? int64_t(std::min(samples, 9.0e15)) : 0;
}

int QBTAACStreamWriter::write(const AVFrame& frame)
{
    if (!d->file)
        return fail(Stage::Encoder, AVERROR(EINVAL));
    const int channels = frame.ch_layout.nb_channels;
    // An empty frame is accepted and ignored before any of its fields are checked.
    if (frame.nb_samples <= 0)
        return 0;
    if (channels < 1 || channels > kVivuMaximumInputChannels || frame.sample_rate < 1 ||
        frame.sample_rate > kVivuMaximumSampleRate || frame.format < 0 || !frame.extended_data)
        return fail(Stage::Resampling, AVERROR_INVALIDDATA);
    // On a change of format, rate or layout, the old resampler's buffered output is drained into
    // the FIFO first, so no samples of the previous input are lost, and only then is it replaced.
    if (!d->resampler || frame.format != d->inputFormat || frame.sample_rate != d->inputRate ||
        av_channel_layout_compare(&frame.ch_layout, &d->inputLayout) != 0) {
        if (d->resampler) {
            const int flushed = resample(nullptr, 0);
            if (flushed < 0)
                return flushed;
        }
        const int configured = configureResampler(frame);
        if (configured < 0)
            return configured;
    }

    // Slices of the input: planes advance by samples, interleaved data by whole frames.
    const auto format = AVSampleFormat(frame.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int sampleBytes = av_get_bytes_per_sample(format);
    // Input samples per slice so that one slice makes about kMaximumSamplesPerSlice output
    // samples. Example: 8,000 Hz into a 32,000 Hz encoder gives 65536 * 8000 / 32000 = 16,384;
    // 96,000 Hz into 48,000 Hz gives 131,072.
    const int64_t slice = std::max<int64_t>(1, kMaximumSamplesPerSlice * frame.sample_rate / sampleRate());
    // Planar input fills one entry per channel and interleaved input only planes[0]; the channel
    // check above keeps the index within the array.
    const uint8_t* planes[kVivuMaximumInputChannels] = {};
    for (int done = 0; done < frame.nb_samples;) {
        const int count = int(std::min<int64_t>(slice, frame.nb_samples - done));
        for (int c = 0; c < (planar ? channels : 1); ++c)
            planes[c] = frame.extended_data[c] + size_t(done) * size_t(sampleBytes) * size_t(planar ? 1 : channels);
        const int resampled = resample(planes, count);
        if (resampled < 0)
            return resampled;
        // Encoding after every slice keeps the FIFO at about one slice plus less than one encoder
        // frame.
        const int encoded = encodeFromFifo(false);
        if (encoded < 0)
            return encoded;
        done += count;
    }
    return 0;
}

// Builds a resampler from the frame's format, rate and layout to the encoder's; an unspecified or
// invalid layout is replaced by the default layout for its channel count. The frame's own layout,
// not that substitute, is remembered, so later frames with the same layout compare equal and keep
// this resampler.
int QBTAACStreamWriter::configureResampler(const AVFrame& frame)
{
    AVChannelLayout input{};
    int status = frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&frame.ch_layout)
                     ? (av_channel_layout_default(&input, frame.ch_layout.nb_channels), 0)
                     : av_channel_layout_copy(&input, &frame.ch_layout);
    SwrContext* raw = nullptr;
    if (status >= 0)
        status = swr_alloc_set_opts2(&raw, &d->encoder->ch_layout, d->encoder->sample_fmt, d->encoder->sample_rate,
                                     &input, AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    // Ownership is taken before status is checked, so a context that was allocated but then fails
    // swr_init is still freed by the reset below.
    d->resampler.reset(raw);
    if (status >= 0 && !raw)
        status = AVERROR(ENOMEM);
    if (status >= 0)
        status = swr_init(raw);
    if (status < 0) {
        d->resampler.reset();
        return fail(Stage::Resampling, status);
    }
    d->inputFormat = frame.format;
    d->inputRate = frame.sample_rate;
    av_channel_layout_uninit(&d->inputLayout);
    av_channel_layout_copy(&d->inputLayout, &frame.ch_layout);
    return 0;
}

// Converts inputSamples from input into the shared buffer and appends the result to the FIFO; a
// null input with 0 samples drains what the resampler still holds. swr_get_out_samples gives an
// upper bound, and the buffer is reallocated only when that bound exceeds its capacity.
int QBTAACStreamWriter::resample(const uint8_t* const* input, int inputSamples)
{
    const int room = swr_get_out_samples(d->resampler.get(), inputSamples);
    if (room < 0)
        return fail(Stage::Resampling, room);
    // Nothing can come out, as in a drain with nothing buffered.
    if (room == 0)
        return 0;
    if (room > d->resampledCapacity) {
        d->freeResampled();
        const int made = av_samples_alloc_array_and_samples(&d->resampled, nullptr, channels(), room,
                                                            d->encoder->sample_fmt, 0);
        if (made < 0)
            return fail(Stage::Resampling, made);
        d->resampledCapacity = room;
    }
    const int produced =
        swr_convert(d->resampler.get(), d->resampled, room, const_cast<const uint8_t**>(input), inputSamples);
    if (produced < 0)
        return fail(Stage::Resampling, produced);
    // A short write means the FIFO could not grow to take the samples.
    if (produced > 0 && av_audio_fifo_write(d->fifo.get(), reinterpret_cast<void**>(d->resampled), produced) < produced)
        return fail(Stage::Writing, AVERROR(ENOMEM));
    return 0;
}

// Takes whole frames of frameSize samples from the FIFO, encodes them and writes every packet the
// encoder has ready. When flushing, it also takes a last, shorter frame and then sends the end of
// stream so the encoder gives up its delayed packets. Example: with frame_size 1024 and 2,500
// samples queued, a normal call encodes two frames and leaves 452; a flushing call encodes those
// as well.
int QBTAACStreamWriter::encodeFromFifo(bool flushing)
{
    AVCodecContext* encoder = d->encoder.get();
    const int frameSize = std::max(encoder->frame_size, 1);
    AVFrame* frame = d->encoderFrame.get();
    while (av_audio_fifo_size(d->fifo.get()) >= frameSize || (flushing && av_audio_fifo_size(d->fifo.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(d->fifo.get()));
        // The frame is reused: unref drops the previous buffer and layout so that new ones are
        // allocated for this count.
        av_frame_unref(frame);
        frame->nb_samples = count;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        int status = av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if (status >= 0)
            status = av_frame_get_buffer(frame, 0);
        if (status < 0)
            return fail(Stage::Writing, status);
        if (av_audio_fifo_read(d->fifo.get(), reinterpret_cast<void**>(frame->data), count) < count)
            return fail(Stage::Writing, AVERROR_BUG);
        // pts counts samples in the encoder's 1/rate time base, starting at the offset from
        // setStartTime.
        frame->pts = d->startOffset + m_samplesEncoded;
        m_samplesEncoded += count;
        status = avcodec_send_frame(encoder, frame);
        if (status >= 0)
            status = d->file->writeEncodedPackets(encoder, d->stream);
        if (status < 0)
            return fail(Stage::Writing, status);
    }
    if (flushing) {
        int status = avcodec_send_frame(encoder, nullptr);
        if (status >= 0)
            status = d->file->writeEncodedPackets(encoder, d->stream);
        if (status < 0)
            return fail(Stage::Writing, status);
    }
    return 0;
}

// Drains the resampler into the FIFO, then encodes all that is left and flushes the encoder; the
// file's trailer is written by the file writer, not here.
int QBTAACStreamWriter::finish()
{
    if (!d->file)
        return fail(Stage::Encoder, AVERROR(EINVAL));
    if (d->resampler) {
        const int flushed = resample(nullptr, 0);
        if (flushed < 0)
            return flushed;
    }
    return encodeFromFifo(true);
}
