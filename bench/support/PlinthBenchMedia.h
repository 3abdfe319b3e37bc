#pragma once

#include <QString>
#include <QStringList>

// Media files for the benchmarks, made by the ffmpeg tool in a temporary folder of the process.

// A path in that folder.
QString PlinthBenchMediaPath(const QString& name);
// Runs `ffmpeg -hide_banner -loglevel error -y <arguments>`; true when it succeeds.
bool PlinthBenchRunFFmpeg(const QStringList& arguments);
// The path of `name` made by `ffmpeg … <arguments> <path>`, or an empty string when ffmpeg fails.
QString PlinthBenchMakeWithFFmpeg(const QString& name, const QStringList& arguments);
// 60 s of a 440 Hz tone as a 44.1 kHz 16-bit stereo WAV file, made on first request (empty when it cannot be).
const QString& PlinthBenchMinuteOfStereoWAV();
