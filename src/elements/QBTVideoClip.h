#pragma once

#include "QBTClipBaseElement.h"

#include <QString>
#include <memory>

class VivuMovieBaseNode;
class VivuMovieLayer;

// An element that plays a movie file: one movie layer that fills the element's frame on the canvas. Its
// writer, QBTVideoClipExport, writes a player view of each platform.
class QBTVideoClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTVideoClip, QBTClipBaseElement)
public:
    static const QString kBaseMovieLayerRole; // "baseMovie"
    // The size an element without a movie lays out as, in pixels.
    static constexpr double kFallbackWidth = 960;
    static constexpr double kFallbackHeight = 540;

    QBTVideoClip();
    ~QBTVideoClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Video"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // The file the user picked when the import converted it into another movie; none otherwise.
    QString originalPath() const { return m_originalPath; }
    void setOriginalPath(const QString& path) { m_originalPath = path; }
    bool loopVideo() const { return m_loopVideo; }
    void setLoopVideo(bool loop) { m_loopVideo = loop; }
    bool letterboxVideo() const { return m_letterboxVideo; }
    void setLetterboxVideo(bool letterbox) { m_letterboxVideo = letterbox; }

    QImage iconForTrackDisplay() const override;
    bool hasDefaultTouchInteractions() const override { return true; }
    bool allowsContentEditing() const override { return true; }

    // The owned layer of the "baseMovie" role, and its movie node; none without them.
    std::shared_ptr<VivuMovieLayer> baseMovieLayer() const;
    std::shared_ptr<VivuMovieBaseNode> movieNode() const;

    // A "movie" layer, registered as "baseMovie".
    void didCreateSubpatch() override;
    // Finds the bottom-most movie layer again when the role is not registered (logged).
    void setupOwnedLayersIfNeeded() override;
    // A picture 100 pixels high of the movie's current frame, made once; none without a frame.
    QImage thumbnailImage() const override;
    // The movie's region, or 960 × 540 at (0, 0) without a movie.
    QRectF intrinsicContentRect() const override;
    // The movie fills the frame (cropped on its long side), whatever letterboxVideo says.
    void applyLayoutFrame(const QRectF& frame) override;

private:
    QString m_originalPath;
    bool m_loopVideo = false;
    bool m_letterboxVideo = false;
};

using QBTVideoClipPtr = std::shared_ptr<QBTVideoClip>;
