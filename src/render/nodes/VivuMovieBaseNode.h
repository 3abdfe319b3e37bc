#pragma once

#include "VivuBitmapBaseNode.h"

#include <memory>

class ZWCGBitmap;

// The base of movie source nodes: the picture at a source time in seconds, served to the graph like a
// still picture. It keeps the latest decoded frame (the picture while there is one), the time clamping,
// the placeholder (75 % colour bars, 960 × 540) and the description; a decoder subclass opens movies
// and decodes frames.
//
// Ports: no inputs; output "movie image". Archived with the bitmap base's keys only; a decoded node
// opens its movie again from "Vivu::originalPath".
class VivuMovieBaseNode : public VivuBitmapBaseNode {
    ZW_OBJECT(VivuMovieBaseNode, VivuBitmapBaseNode)
public:
    explicit VivuMovieBaseNode(const QString& name = QString());
    ~VivuMovieBaseNode() override;

    // The base's, then the colour bars as the picture when there is none.
    void setInitialState() override;

    // The latest frame's pixels, else the placeholder.
    KMPixelBufferRef kmPixelBuffer() const override;
    std::shared_ptr<ZWCGBitmap> latestFrame() const { return m_latestFrame; }

    double durationInSecs() const { return m_durationInSecs; }
    double framesPerSecond() const { return m_fps; }
    double timeInSource() const { return m_latestFrameTime; }
    // Moves to a source time: nothing before a movie is loaded; the time is clamped to
    // [0, duration − 1 / fps] (a time that is not a number counts as 0); the same time again decodes
    // nothing; otherwise the frame at that time becomes the picture (none when it cannot be decoded:
    // the placeholder shows) and the node is marked for render.
    void setTimeInSource(double seconds);

    // The decoder's operations; the base logs "** %s (%@): invalid abstract invocation" and fails.
    virtual bool loadMovieFromPath(const QString& path);
    virtual bool hasAudio() const { return false; }
    virtual bool writeAudioToFile(const QString& path, ZWError* error);
    virtual std::shared_ptr<ZWCGBitmap> _renderZWBitmapFromMovieAtTime(double seconds);

    // A copy shows what this node shows: it opens the movie again at the same time.
    ZWObjectPtr copyObject() const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // For decoders: the values of a movie just opened.
    void _setMovieTiming(double durationInSecs, double fps);
    void _setLatestFrame(const std::shared_ptr<ZWCGBitmap>& frame) { m_latestFrame = frame; }
    void _setLatestFrameTime(double seconds) { m_latestFrameTime = seconds; }
    // Opens the saved movie; on failure logs "** could not load saved movie reference from path: %@".
    bool _loadMovieFromPath(const QString& path, ZWCoder* coder);

private:
    void logAbstractInvocation(const QString& method) const;

    double m_durationInSecs = 0;
    double m_fps = 0;
    std::shared_ptr<ZWCGBitmap> m_latestFrame;
    double m_latestFrameTime = 0;
};

using VivuMovieBaseNodePtr = std::shared_ptr<VivuMovieBaseNode>;
