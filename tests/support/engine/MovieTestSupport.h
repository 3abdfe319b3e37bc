#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Movies for tests, made at test time by the ffmpeg tool (none are kept in the tree), and the ffmpeg
// tools as oracles.

// The path of a movie made by `ffmpeg <arguments> <path>` (with "-y" and bit-exact output) in a folder
// of the test process, made on first request; an empty string (the test fails) when ffmpeg fails.
// `name` chooses the file name (and so the container by its extension).
QString testMovie(const QString& name, const QStringList& ffmpegArguments);

// A 640 × 360, 25 fps, 10 s H.264 movie of moving test pictures, without sound.
QString testMovie10Seconds();

// Frames of a movie decoded by the ffmpeg tool, by index, each as premultiplied ARGB words (an opaque
// movie's BGRA bytes) of `frameBytes` bytes; empty when it fails.
QMap<int, QByteArray> ffmpegFrames(const QString& moviePath, const QList<int>& indexes, qsizetype frameBytes);

// Runs a tool; its standard output, and its exit code in `exitCode` (-1 when it cannot be started).
QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
