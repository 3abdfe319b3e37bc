#pragma once

#include <QString>
#include <functional>

struct AVFrame;

// The baseline of the media benchmarks: FFmpeg alone decoding every frame of the file's best stream of
// the type (AVMEDIA_TYPE_VIDEO or AVMEDIA_TYPE_AUDIO) with `threadCount` threads (0: FFmpeg's choice),
// handing each decoded frame to `onFrame`. False when the file or its decoder does not open.
bool PlinthFFmpegDecodeEveryFrame(const QString& path, int mediaType, int threadCount,
                                  const std::function<void(const AVFrame&)>& onFrame);
