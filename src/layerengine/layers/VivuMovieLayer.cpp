/*
 * A content layer whose content node is a movie source node. It shares hit-testing, the UI
 * controller and full-transform rendering with picture layers. Each time values are applied at a
 * frame, it converts the frame index to a time in the source using the owner's frame rate. It
 * flags frames at or past the movie's length. Audio queries go to the movie node, and the file
 * writer captures only the movie file's path.
 */
#include "VivuMovieLayer.h"

#include "VivuAVFMovieSourceNode.h"
#include "VivuMovieFile.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuPictureLayerSupport.h"

#include <cmath>

ZW_DEFINE_CLASS(VivuMovieLayer, VivuContentLayer)

void VivuMovieLayer::initWithName(const QString& name)
{
    VivuContentLayer::initWithName(name);
    // The source node fills the image-source role that starts the content layer's chain; it is set
    // after the base init.
    _setOwnedNode(ZWStreamNode::create<VivuAVFMovieSourceNode>(name), kVivuLayerNodeRole_ImageSource);
}

void VivuMovieLayer::setOwner(VivuPatch* owner)
{
    VivuContentLayer::setOwner(owner);
    // This runs after the base has built and wired the chain.
    VivuPictureLayerRenderFullTransform(*this);
}

QList<VivuLayerPtr> VivuMovieLayer::layersIntersectingCanvasRect(const QRectF& rect)
{
    return VivuPictureLayerHitByRect(*this, rect);
}

QString VivuMovieLayer::layerUIControllerClassName() const
{
    return kVivuPictureLayerUIControllerClassName;
}

std::shared_ptr<VivuMovieBaseNode> VivuMovieLayer::movieNode() const
{
    return std::dynamic_pointer_cast<VivuMovieBaseNode>(sourceNode());
}

void VivuMovieLayer::applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes)
{
    VivuContentLayer::applyValuesAtFrameIndex(frame, modifiedNodes);
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    if (!node)
        return;
    // Without an owner, or with a zero, negative or NaN rate, the fallback rate is used; the
    // negated test also catches NaN. For example, frame 48 at 24 fps gives 2.0 s.
    double fps = owner() ? owner()->framesPerSecond() : 0;
    if (!(fps > 0))
        fps = kFallbackFramesPerSecond;
    node->setTimeInSource(double(frame) / fps);
    // The node is reported as modified so the new source time takes effect.
    modifiedNodes.insert(node);
}

quint64 VivuMovieLayer::contentTypeAtFrame(qint64 frame) const
{
    quint64 kind = VivuContentLayer::contentTypeAtFrame(frame);
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    const double fps = owner() ? owner()->framesPerSecond() : 0;
    // This is the movie's length in frames, rounded: 10.02 s at 24 fps gives 240.48, which rounds
    // to 240, so frames 240 and later get the end flag. No node or no owner gives 0 and no flag,
    // and a non-finite result is ignored.
    const double frames = node ? std::round(node->durationInSecs() * fps) : 0;
    if (std::isfinite(frames) && frames > 0 && double(frame) >= frames)
        kind |= kEndOfMovieCellFlag;
    return kind;
}

bool VivuMovieLayer::hasAudio() const
{
    const std::shared_ptr<VivuMovieBaseNode> node = movieNode();
    return node && node->hasAudio();
}

double VivuMovieLayer::audioDurationInSecs() const
{
    // Zero without audio; otherwise the whole movie's duration.
    return hasAudio() ? movieNode()->durationInSecs() : 0;
}

bool VivuMovieLayer::writeAudioToFile(const QString& path, ZWError* error) const
{
    if (!hasAudio())
        return ZWError::set(error, kVivuErrorDomain, VivuMovieFile::kNoAudioTrackError,
                            QStringLiteral("No audio track in source file"));
    return movieNode()->writeAudioToFile(path, error);
}

VivuAudioSourceLayer::FileWriter VivuMovieLayer::audioFileWriter() const
{
    const auto* source = dynamic_cast<const VivuAVFMovieSourceNode*>(movieNode().get());
    // Only the file-based source node yields a movie file; any other node gets the failing writer.
    const VivuMovieFile* movie = source && hasAudio() ? source->movieFile() : nullptr;
    if (!movie) {
        return [](const QString&, ZWError* error) {
            return ZWError::set(error, kVivuErrorDomain, VivuMovieFile::kNoAudioTrackError,
                                QStringLiteral("No audio track in source file"));
        };
    }
    // The writer captures the path by value, not the layer or the movie file.
    return [moviePath = movie->path()](const QString& path, ZWError* error) {
        return VivuMovieFile::writeSoundFileAsWAV(moviePath, path, error);
    };
}
