#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

// The conversion of a movie into an MPEG-4 file that apps play unchanged: the first video stream scaled
// (libswscale, bicubic) to a given size and encoded as H.264 (libx264 at its default preset, the bit rate
// capped at kVideoBitRateCap with a one-second buffer) at the source's frame timing, the first audio
// stream (when there is one) as AAC at kAudioBitRate, muxed into MP4 with the index at the front. The
// orientation the source's video stream carries is kept.
//
// Frames whose time does not follow the frame before are left out, so every source frame gives at most
// one frame. Runs on the caller's thread; decoding and encoding use FFmpeg's automatic thread counts.
class QBTMovieConverter {
public:
    // 3.3 × 2^20 bits per second: with the sound and the file's own bytes, a file stays well within a total
    // of 4 × 2^20.
    static constexpr int64_t kVideoBitRateCap = 3460300;
    static constexpr int64_t kAudioBitRate = 128000;

    // Answers false to make the encoding of the video frame of that index fail (tests).
    using FaultHook = std::function<bool(int64_t frameIndex)>;
    static void setEncoderFaultHookForTesting(FaultHook hook);

    // Writes the converted movie at `outputPath` (its folder exists; a file there is overwritten) with
    // frames of `frameSize` (even sides). False, with `errorText`, when the source cannot be read or a step
    // fails; the file at `outputPath` is then incomplete.
    static bool convert(const QString& sourcePath, const QString& outputPath, const QSize& frameSize,
                        QString* errorText);
};
