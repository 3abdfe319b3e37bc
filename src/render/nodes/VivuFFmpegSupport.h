#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

struct AVAudioFifo;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

// What the readers and writers of movies and sounds share of FFmpeg's libraries: owning pointers, the
// demuxers a file may be read with, opening a local file as outside data, and the codes of codecs.
//
// Files are outside data: only an existing local regular file is opened, by its canonical path through
// the "file" protocol alone (so nothing inside it can make FFmpeg open other files or addresses), with
// the demuxers of a whitelist and bounded probing.

struct VivuFFmpegInputCloser {
    void operator()(AVFormatContext* context) const;
};
struct VivuFFmpegFree {
    void operator()(AVCodecContext* context) const;
    void operator()(AVFrame* frame) const;
    void operator()(AVPacket* packet) const;
    void operator()(SwrContext* resampler) const;
    void operator()(SwsContext* scaler) const;
    void operator()(AVAudioFifo* fifo) const;
    void operator()(uint8_t* memory) const;
};
using VivuAVInputPtr = std::unique_ptr<AVFormatContext, VivuFFmpegInputCloser>;
using VivuAVCodecContextPtr = std::unique_ptr<AVCodecContext, VivuFFmpegFree>;
using VivuAVFramePtr = std::unique_ptr<AVFrame, VivuFFmpegFree>;
using VivuAVPacketPtr = std::unique_ptr<AVPacket, VivuFFmpegFree>;
using VivuSwrPtr = std::unique_ptr<SwrContext, VivuFFmpegFree>;
using VivuSwsPtr = std::unique_ptr<SwsContext, VivuFFmpegFree>;
using VivuAudioFifoPtr = std::unique_ptr<AVAudioFifo, VivuFFmpegFree>;
using VivuAVMemoryPtr = std::unique_ptr<uint8_t, VivuFFmpegFree>;

// The demuxers a movie may be read with: containers of audio and video that never refer to other files
// (playlists, concatenation lists and picture sequences would).
extern const char* const kVivuMovieContainers;
// The demuxers a sound file may be read with: the movie containers and the plain sound formats.
extern const char* const kVivuSoundContainers;

// Audio beyond these is not a movie's sound.
constexpr int kVivuMaximumSampleRate = 768000;
constexpr int kVivuMaximumInputChannels = 64;

// FFmpeg's own messages stay quiet (failures are reported by the callers).
void VivuFFmpegQuietLibraries();
QString VivuFFmpegErrorText(int code);

// The URL FFmpeg opens `path` by ("file:" and the canonical path), or an FFmpeg error (a negative errno)
// when it is not an existing local regular file that can be read.
int VivuFFmpegLocalFileURL(const QString& path, QByteArray* url);

// Opens the demuxer of a URL made by VivuFFmpegLocalFileURL with the demuxers of `whitelist` and the
// limits on probing; none, with `status` (an FFmpeg error), when FFmpeg takes the data for none of them.
VivuAVInputPtr VivuFFmpegOpenInput(const QByteArray& url, const char* whitelist, int* status);

// Both steps, then the streams' parameters read; none, with `errorText`, on failure.
VivuAVInputPtr VivuFFmpegOpenContainer(const QString& path, const char* whitelist, QString* errorText);

// The index of the first stream of an AVMediaType (cover pictures are not video), or -1.
int VivuFFmpegFirstStreamOfType(const AVFormatContext* context, int mediaType);

// The decoder of a stream, opened: video with the platform's limit on pixels and FFmpeg's automatic
// thread count. None, with `errorText` and `status` (an FFmpeg error), on failure.
VivuAVCodecContextPtr VivuFFmpegOpenDecoder(const AVStream* stream, bool video, QString* errorText,
                                            int* status = nullptr);

// A pixel format (AVPixelFormat) without the old full-range variants (YUVJ…), setting `fullRange` for them.
int VivuFFmpegPlainPixelFormat(int format, bool* fullRange);

// A stream's codec as a four-character code (first character in the most significant byte): 'avc1' for
// H.264; else the stream's codec tag; else the code QuickTime files give the codec; else the first four
// characters of FFmpeg's codec name, padded with spaces.
uint32_t VivuFFmpegFourCharCode(const AVCodecParameters& parameters);
