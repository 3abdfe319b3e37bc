#pragma once

#include "VivuMovieBaseNode.h"

#include <memory>

class VivuMovieFile;

// The movie node of movie layers (the class name archives carry; archives of older versions name it
// "VivuQTKitMovieSourceNode", which the document reads as this class). It decodes with FFmpeg's
// libraries through one VivuMovieFile that stays open while the node shows the movie: frames are
// decoded forward, and the reader seeks only backwards or far ahead.
//
// Timing of a movie: the duration is the container's (a movie without sound whose container tells none
// takes its video stream's); the frame rate is the video stream's; the frame count is
// trunc(video duration × frame rate). The description reads "<w> * <h> px, duration <d> s, <n> frames
// at <rate> fps" (the rate without decimals when it is whole to within 0.0001, else with two).
class VivuAVFMovieSourceNode : public VivuMovieBaseNode {
    ZW_OBJECT(VivuAVFMovieSourceNode, VivuMovieBaseNode)
public:
    explicit VivuAVFMovieSourceNode(const QString& name = QString());
    ~VivuAVFMovieSourceNode() override;

    // Opens the movie (an existing local regular file; see VivuMovieFile) and shows the frame at the
    // node's current time. On failure (logged) the node keeps what it showed and answers false.
    bool loadMovieFromPath(const QString& path) override;
    bool hasAudio() const override;
    // The first audio stream as a 16-bit PCM WAV file (see VivuMovieFile::writeAudioToWAVFile); without a
    // movie or without sound, the error 142500 "No audio track in source file".
    bool writeAudioToFile(const QString& path, ZWError* error) override;
    std::shared_ptr<ZWCGBitmap> _renderZWBitmapFromMovieAtTime(double seconds) override;

    // The open movie, or none.
    const VivuMovieFile* movieFile() const { return m_movie.get(); }

    // The frame-rate text of descriptions: "%.0f" when whole to within 0.0001, else "%.2f".
    static QString frameRateText(double fps);
    // The duration and frame count of a movie from the container's duration, the video stream's
    // duration, the frame rate and whether there is sound (see the class comment).
    struct Timing {
        double duration;
        qint64 frameCount;
    };
    static Timing movieTiming(double movieDuration, double videoDuration, double fps, bool hasAudio);

private:
    std::unique_ptr<VivuMovieFile> m_movie;
};

using VivuAVFMovieSourceNodePtr = std::shared_ptr<VivuAVFMovieSourceNode>;
