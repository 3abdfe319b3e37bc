/*
 * Loads a movie file into the node, works out its duration and frame count, decodes the frame at
 * the node's current time and builds the description text. loadMovieFromPath opens the file and
 * replaces the held movie only after a successful open. It then calls movieTiming,
 * _renderZWBitmapFromMovieAtTime and frameRateText in turn. Later frame requests and audio export
 * go through the same held movie.
 */
#include "VivuAVFMovieSourceNode.h"

#include "VivuMovieFile.h"
#include "ZWCGBitmap.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWSystemInfo.h"

#include <cmath>

ZW_DEFINE_CLASS(VivuAVFMovieSourceNode, VivuMovieBaseNode)

VivuAVFMovieSourceNode::VivuAVFMovieSourceNode(const QString& name) : VivuMovieBaseNode(name) {}

VivuAVFMovieSourceNode::~VivuAVFMovieSourceNode() = default;

QString VivuAVFMovieSourceNode::frameRateText(double fps)
{
    // A rate whose fractional part is under 0.0001 counts as whole: 30 gives "30" and 29.97 gives
    // "29.97".
    return std::fmod(fps, 1.0) < 0.0001 ? ZWFormat(QStringLiteral("%.0f"), fps) : ZWFormat(QStringLiteral("%.2f"), fps);
}

VivuAVFMovieSourceNode::Timing VivuAVFMovieSourceNode::movieTiming(double movieDuration, double videoDuration, double fps,
                                                                   bool hasAudio)
{
    // Truncation counts only complete frames: 10.5 s at 24 fps gives 252.
    const double frames = std::trunc(videoDuration * fps);
    // NaN, infinite, zero or negative results, and values beyond qint64's range, give 0 frames.
    const qint64 frameCount = std::isfinite(frames) && frames > 0 && frames < 9.0e18 ? qint64(frames) : 0;
    // The video stream's duration replaces a container duration of 0 or less only for a silent
    // movie with a positive video duration; for example (0, 12.5, no audio) gives 12.5.
    const double duration = !hasAudio && movieDuration <= 0 && videoDuration > 0 ? videoDuration : movieDuration;
    return {duration, frameCount};
}

bool VivuAVFMovieSourceNode::loadMovieFromPath(const QString& path)
{
    QString why;
    std::unique_ptr<VivuMovieFile> movie = VivuMovieFile::open(path, &why);
    // The reason text picks the log message; any other reason is logged with the path.
    if (!movie) {
        if (why == QLatin1String("no video stream"))
            ZWLog(QStringLiteral("*** movie has no video tracks (%@)"), path);
        else
            ZWLog(QStringLiteral("*** could not load movie at path '%@' (%@)"), path, why);
        return false;
    }
    ZWLog(QStringLiteral("movie %@ -- video track: %@ -- audio track: %@"), path, movie->videoStreamDescription(),
          movie->audioStreamDescription());
    // The previous movie is replaced only here, after the open succeeded, so a failed load leaves
    // it in place.
    m_movie = std::move(movie);
    setPathOnly(path);

    // The rate is narrowed to float precision before any use.
    const double fps = double(float(m_movie->nominalFrameRate()));
    const auto [duration, frameCount] =
        movieTiming(m_movie->durationInSecs(), m_movie->videoDurationInSecs(), fps, m_movie->hasAudio());
    _setMovieTiming(duration, fps);

    // The first frame shown is at the node's current source time, not necessarily at zero.
    std::shared_ptr<ZWCGBitmap> frame = _renderZWBitmapFromMovieAtTime(timeInSource());
    _setLatestFrame(frame);
    // Without a frame the size is 0 × 0, and the description reads "0 * 0 px".
    const QSizeF size = frame ? QSizeF(frame->pixelsWide(), frame->pixelsHigh()) : QSizeF(0, 0);
    _setPixbuf(storedPixbuf(), size, true);

    const QString rate = frameRateText(fps);
    // With no countable frames, the count is left out of the description.
    const QString ratePart = frameCount > 0 ? ZWFormat(QStringLiteral("%ld frames at %@ fps"), frameCount, rate)
                                            : ZWFormat(QStringLiteral("%@ fps"), rate);
    setDescriptionOnly(ZWFormat(QStringLiteral("%i * %i px, duration %.2f s, %@"), int(size.width()),
                                int(size.height()), duration, ratePart));
    setNeedsRender();
    return true;
}

bool VivuAVFMovieSourceNode::hasAudio() const
{
    return m_movie && m_movie->hasAudio();
}

bool VivuAVFMovieSourceNode::writeAudioToFile(const QString& path, ZWError* error)
{
    if (!m_movie)
        return ZWError::set(error, kVivuErrorDomain, VivuMovieFile::kNoAudioTrackError,
                            QStringLiteral("No audio track in source file"));
    return m_movie->writeAudioToWAVFile(path, error);
}

std::shared_ptr<ZWCGBitmap> VivuAVFMovieSourceNode::_renderZWBitmapFromMovieAtTime(double seconds)
{
    // Taken before decoding, so both reference times record when the request began.
    const double renderStamp = ZWReferenceTimeGetCurrent();
    if (!m_movie)
        return nullptr;
    // Worked out before decoding, so even a failed decode logs the sample time.
    const qint64 sampleTime = m_movie->timeValueForSeconds(seconds);
    QString why;
    std::shared_ptr<ZWCGBitmap> frame = m_movie->copyFrameAtTime(seconds, &why);
    if (!frame) {
        ZWLog(QStringLiteral("*** %s: failed, sample time %lld, error: %@"), ZW_METHOD_NAME, sampleTime, why);
        return nullptr;
    }
    // The frame is stamped with the sample time as its ID and the requested seconds as its source
    // time.
    frame->setSampleID(sampleTime);
    frame->setSampleSourceTime(seconds);
    frame->setOriginalSampleReferenceTime(renderStamp);
    frame->setSampleReferenceTime(renderStamp);
    return frame;
}
