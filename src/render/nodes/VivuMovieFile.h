#pragma once

#include "ZWError.h"

#include <QSize>
#include <QString>
#include <memory>

class ZWCGBitmap;

// A movie file opened for reading with FFmpeg's libraries: its first video stream (cover pictures do not
// count) and first audio stream, its timing, its frames by time and its sound as a WAV file.
//
// The file is outside data. Only an existing local regular file is opened (through the "file" protocol
// alone, so nothing inside it can make the reader open other files or addresses), of the common movie
// containers (QuickTime/MP4, Matroska/WebM, AVI, MPEG program and transport streams, Ogg, FLV, ASF,
// MXF), with bounded probing; frame sizes beyond the platform's image limits are refused before
// anything is allocated. Damaged data gives an error, never a hang: every step reads the file forward.
//
// Frames: one decoder stays open and decodes forward. A frame is the last one whose time is at or
// before the time asked for (the first frame before that). The reader seeks only when asked for a time
// before the frame it holds, or more than kSeekAheadSeconds after it; a time between two frames already
// decoded decodes nothing. Frames are converted (libswscale) into bitmaps of the platform's pixel format.
//
// Main thread, one reader per node; not thread-safe.
class VivuMovieFile {
public:
    // Decoding forward is cheaper than seeking for up to this many seconds.
    static constexpr double kSeekAheadSeconds = 2.0;

    // The reader, or none with `errorText` saying why (no such file, not a movie, no video stream,
    // frames too large).
    static std::unique_ptr<VivuMovieFile> open(const QString& path, QString* errorText);
    ~VivuMovieFile();
    VivuMovieFile(const VivuMovieFile&) = delete;
    VivuMovieFile& operator=(const VivuMovieFile&) = delete;

    QString path() const { return m_path; }
    QSize frameSize() const;
    // The video stream's codec as a four-character code, the first character in the most significant
    // byte: 'avc1' for H.264, else the stream's codec tag or a code derived from the codec.
    quint32 videoCodecType() const;
    bool hasAudio() const;
    // The container's duration in seconds; 0 when it does not tell.
    double durationInSecs() const { return m_duration; }
    // The video stream's own duration; the container's when the stream does not tell.
    double videoDurationInSecs() const { return m_videoDuration; }
    // The video stream's frame rate (its average, else its base rate); 0 when unknown.
    double nominalFrameRate() const { return m_frameRate; }
    // A time in seconds in the video stream's time base.
    qint64 timeValueForSeconds(double seconds) const;
    // One line on each stream, for the log ("(null)" when there is none).
    QString videoStreamDescription() const;
    QString audioStreamDescription() const;

    // The frame shown at `seconds` in a new bitmap (format 1, premultiplied); none, with `errorText`,
    // when no frame can be decoded.
    std::shared_ptr<ZWCGBitmap> copyFrameAtTime(double seconds, QString* errorText);

    // Bookkeeping (tests, benchmarks): seeks made and frames decoded since opening.
    int seekCount() const { return m_seekCount; }
    qint64 decodedFrameCount() const { return m_decodedFrames; }

    // Decodes the first audio stream from its start and writes it as a 16-bit PCM WAV file (the stream's
    // sample rate; mono stays mono, more channels are mixed to stereo) through a temporary file renamed
    // into place, so an existing file is replaced whole or not at all. Errors are of the domain
    // "VivuErrorDomain": kNoAudioTrackError "No audio track in source file", kAudioReadError, kAudioWriteError.
    bool writeAudioToWAVFile(const QString& path, ZWError* error) const;

    // The first audio stream of a sound or movie file (WAV, FLAC, MP3, AIFF, CAF, Ogg, … and the movie
    // containers above) written the same way. Errors as above; kAudioReadError also when the file cannot
    // be opened.
    static bool writeSoundFileAsWAV(const QString& sourcePath, const QString& path, ZWError* error);

    enum ErrorCode {
        kNoAudioTrackError = 142500,
        kAudioReadError = 142501,
        kAudioWriteError = 142502,
    };

private:
    struct Private;
    explicit VivuMovieFile(std::unique_ptr<Private> d);

    std::unique_ptr<Private> d;
    QString m_path;
    double m_duration = 0;
    double m_videoDuration = 0;
    double m_frameRate = 0;
    int m_seekCount = 0;
    qint64 m_decodedFrames = 0;
};
