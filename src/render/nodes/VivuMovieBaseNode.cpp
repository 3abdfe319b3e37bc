/*
 * Serves a movie's picture at a source time to the graph, like a still picture, while a decoder
 * subclass supplies the loading and frame decoding. setTimeInSource clamps the time, asks the
 * subclass for the frame, keeps it as the latest frame and marks the node for render.
 * kmPixelBuffer shows that frame, or the stored placeholder when there is none. The base versions
 * of the decoder operations only log and fail. Copying and decoding reopen the movie from the
 * stored path.
 */
#include "VivuMovieBaseNode.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "TBNOutput.h"
#include "ZWCGBitmap.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(VivuMovieBaseNode, VivuBitmapBaseNode)

VivuMovieBaseNode::VivuMovieBaseNode(const QString& name) : VivuBitmapBaseNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("movie image"))});
}

VivuMovieBaseNode::~VivuMovieBaseNode() = default;

void VivuMovieBaseNode::setInitialState()
{
    VivuBitmapBaseNode::setInitialState();
    // A stored picture, from decoding or from the base, is kept; only a node without one gets the
    // 960 × 540 colour bars.
    if (storedPixbuf())
        return;
    KMPixelBufferRef bars = KMPatternCreate75PercentColorBars();
    _setPixbuf(bars, QSizeF(960, 540), true);
    // Drops this function's reference from the create call once the bars have been handed to
    // _setPixbuf.
    KMPixelBufferRelease(bars);
}

KMPixelBufferRef VivuMovieBaseNode::kmPixelBuffer() const
{
    return m_latestFrame ? m_latestFrame->kmPixelBuffer() : storedPixbuf();
}

void VivuMovieBaseNode::_setMovieTiming(double durationInSecs, double fps)
{
    m_durationInSecs = durationInSecs;
    m_fps = fps;
}

void VivuMovieBaseNode::setTimeInSource(double seconds)
{
    // m_fps stays 0 until a decoder calls _setMovieTiming, so this also keeps the division below
    // from running on 0.
    if (m_fps == 0)
        return;
    // Example: duration 10 s at 25 fps gives a last time of 9.96 s, so 12 becomes 9.96. A NaN
    // passes std::min unchanged, and the test below turns it, like any negative time, into 0.
    double t = std::min(seconds, m_durationInSecs - 1.0 / m_fps);
    if (!(t > 0))
        t = 0;
    // A null frame is still stored, so kmPixelBuffer falls back to the placeholder.
    if (t == m_latestFrameTime)
        return;
    m_latestFrameTime = t;
    m_latestFrame = _renderZWBitmapFromMovieAtTime(t);
    setNeedsRender();
}

void VivuMovieBaseNode::logAbstractInvocation(const QString& method) const
{
    ZWLog(QStringLiteral("** %@ (%@): invalid abstract invocation"), method, className());
}

bool VivuMovieBaseNode::loadMovieFromPath(const QString&)
{
    logAbstractInvocation(ZW_METHOD_NAME);
    return false;
}

bool VivuMovieBaseNode::writeAudioToFile(const QString&, ZWError*)
{
    logAbstractInvocation(ZW_METHOD_NAME);
    return false;
}

std::shared_ptr<ZWCGBitmap> VivuMovieBaseNode::_renderZWBitmapFromMovieAtTime(double)
{
    logAbstractInvocation(ZW_METHOD_NAME);
    return nullptr;
}

bool VivuMovieBaseNode::_loadMovieFromPath(const QString& path, ZWCoder*)
{
    const bool loaded = loadMovieFromPath(path);
    if (!loaded)
        ZWLog(QStringLiteral("** could not load saved movie reference from path: %@"), path);
    return loaded;
}

ZWObjectPtr VivuMovieBaseNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuMovieBaseNode>(VivuBitmapBaseNode::copyObject());
    if (!copy)
        return nullptr;
    // Only a node with a loaded movie and a path reopens. The time is copied before the subclass's
    // load runs.
    if (m_fps != 0 && !path().isEmpty()) {
        copy->m_latestFrameTime = m_latestFrameTime;
        copy->loadMovieFromPath(path());
    }
    return copy;
}

bool VivuMovieBaseNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuBitmapBaseNode::initWithCoder(coder))
        return false;
    // A failed load is only logged by _loadMovieFromPath. Decoding fails only when the coder
    // itself has failed.
    if (!path().isEmpty())
        _loadMovieFromPath(path(), &coder);
    return !coder.hasFailed();
}
