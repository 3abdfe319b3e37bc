#pragma once

#include "VivuAudioSourceLayer.h"
#include "VivuContentLayer.h"

class VivuMovieBaseNode;

// A layer that shows a movie (content node: VivuAVFMovieSourceNode under "imageSrc"). The movie time
// follows the layer's frame at the patch's frame rate (24 when the patch has none); frames past the end
// of the movie carry the timeline flag kEndOfMovieCellFlag. The layer hands out the movie's sound.
class VivuMovieLayer : public VivuContentLayer, public VivuAudioSourceLayer {
    ZW_OBJECT(VivuMovieLayer, VivuContentLayer)
public:
    static constexpr quint64 kEndOfMovieCellFlag = 0x10000;
    static constexpr double kFallbackFramesPerSecond = 24;

    VivuMovieLayer() = default;

    // The base's, then a new movie node of the layer's name under "imageSrc".
    void initWithName(const QString& name) override;
    QString displayableTypeString() const override { return QStringLiteral("Movie"); }
    void setOwner(VivuPatch* owner) override;
    QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) override;
    QString layerUIControllerClassName() const override;

    std::shared_ptr<VivuMovieBaseNode> movieNode() const;

    // The base's, then the movie time frame / fps; the movie node always counts as modified.
    void applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes) override;
    // The base's kind, with kEndOfMovieCellFlag from frame lround(duration × the patch's frame rate) on
    // (never when that count is 0).
    quint64 contentTypeAtFrame(qint64 frame) const override;

    bool hasAudio() const override;
    // The movie's duration when it has sound, else 0.
    double audioDurationInSecs() const override;
    // The movie's sound as a WAV file; without sound fails with "VivuErrorDomain" 142500 "No audio track
    // in source file".
    bool writeAudioToFile(const QString& path, ZWError* error) const override;
    // Decodes the sound of the movie file the layer shows.
    FileWriter audioFileWriter() const override;
};

using VivuMovieLayerPtr = std::shared_ptr<VivuMovieLayer>;
