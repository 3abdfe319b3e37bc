#pragma once

#include "VivuAudioSourceLayer.h"
#include "VivuLayer.h"

// A layer that holds one sound file. It keeps a working copy of the sound as a WAV file in the program's
// audio folder (see audioFolder) and can write it to any path. It is never drawn and never sounds on its
// own: an audio element plays it.
//
// Archived: "Vivu::sourcePath" and "Vivu::tempRenderFilePath" when set, "Vivu::durationInSeconds" always.
// A decoded working copy is reused only when it is a regular file directly inside the audio folder;
// otherwise the source is loaded again into a new working copy. Copies load their own working copy.
class VivuAudioLayer : public VivuLayer, public VivuAudioSourceLayer {
    ZW_OBJECT(VivuAudioLayer, VivuLayer)
public:
    static constexpr qint64 kNoAudioAvailableError = 142400;

    VivuAudioLayer() = default;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Sound"); }
    bool isVisibleInRender() const override { return false; }
    bool isHidden() const override { return true; }
    // 2 (content) while the sound lasts; 65538 (content and the past-end flag) from frame
    // lround(duration × the owner's frame rate) on (never when that count is 0 or less).
    quint64 contentTypeAtFrame(qint64 frame) const override;

    // Makes a working copy of the sound file at `path` (a WAV file is copied, any other sound or movie
    // file converted to 16-bit PCM WAV) and answers whether the layer now has audio. `path` must be an
    // existing regular file. The working copy replaces the layer's previous one.
    bool loadAudioFromPath(const QString& path);
    // Writes the sound of `sourcePath` as a WAV file at `targetPath`, storing its duration in `duration`.
    static bool _writeAudioTrackFromFile(const QString& sourcePath, const QString& targetPath, double* duration,
                                         ZWError* error);

    bool hasAudio() const override { return !m_renderPath.isEmpty(); }
    double audioDurationInSecs() const override { return m_duration; }
    // Copies the working copy to `path`; without one fails with "VivuErrorDomain" 142400 "No audio
    // available from source file".
    bool writeAudioToFile(const QString& path, ZWError* error) const override;
    FileWriter audioFileWriter() const override;

    QString sourcePath() const { return m_sourcePath; }
    QString renderFilePath() const { return m_renderPath; }

    // The program's folder of working copies ("LayerAudio" in the temporary folder, private to the
    // user), made when missing; empty (logged) when it cannot be made.
    static QString audioFolder();
    // Whether `path` is a regular file directly inside the audio folder (no link on the way).
    static bool isWorkingCopyPath(const QString& path);

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setSourcePathFromArchive(const QString& path) { m_sourcePath = path; }
    void setRenderPathFromArchive(const QString& path) { m_renderPath = path; }
    void setDurationFromArchive(double duration) { m_duration = duration; }
    void decodeAudio(ZWCoder& coder, const QString& key);
    void decodedElsewhere(ZWCoder&, const QString&) {}

    QString m_sourcePath;
    QString m_renderPath;
    double m_duration = 0;
};

using VivuAudioLayerPtr = std::shared_ptr<VivuAudioLayer>;
