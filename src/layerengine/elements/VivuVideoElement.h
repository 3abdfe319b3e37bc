#pragma once

#include "VivuBitmapBaseElement.h"
#include "ZWError.h"

#include <QString>
#include <memory>

class VivuAudioCacheFolder;
class VivuMovieLayer;

// A movie element: keeps the options of the published video (export compatibility, playback controls,
// whether its sound is published) and gives playback the sound of its movie sublayer through a cached
// WAV file.
//
// The cache lives in a folder of the element's own, made private in the temporary folder on first use
// and removed with the element. It is written again after invalidateCaches, after a change in the
// sub-patch, and when another sublayer becomes the sound's source.
class VivuVideoElement : public VivuBitmapBaseElement {
    ZW_OBJECT(VivuVideoElement, VivuBitmapBaseElement)
public:
    VivuVideoElement();
    ~VivuVideoElement() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Video element"); }
    // The element's, then its sound is published.
    void initWithName(const QString& name) override;
    bool isTimeVariant() const override { return true; }
    bool supportsTorvixFiltersOnPublish() const override { return false; }

    // 0 for none, 1–3 for the export devices of the inspector's menu; archived as a 32-bit number.
    quint64 videoExportCompatibility() const { return m_videoExportCompatibility; }
    void setVideoExportCompatibility(quint64 value) { m_videoExportCompatibility = value; }
    bool showControlsForPublishedElement() const { return m_showControls; }
    void setShowControlsForPublishedElement(bool show) { m_showControls = show; }
    bool exportsAudio() const { return m_exportsAudio; }
    void setExportsAudio(bool exports) { m_exportsAudio = exports; }

    void invalidateCaches() override;
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;
    // The base's; then, with the effect filter on, the filter's scissor follows the content bounds (off
    // for bounds less than 1 wide or high).
    void sublayersWereUpdated() override;

    // --- sound
    bool supportsAudio() const override { return true; }
    // Whether a sublayer has sound.
    bool hasAudio() const override;
    // The topmost movie sublayer that has sound, or none.
    std::shared_ptr<VivuMovieLayer> _audioSource() const;
    // "layeraudio_videoel_<export name>_<tag>.wav" in the element's private folder; the owner's export
    // name is left out where it would not make a plain file name. Empty when no folder can be made.
    QString _cachedAudioFilePath();
    // The cache file, written when dirty or missing; empty (logged, `error` filled) when the source's
    // sound cannot be written or there is no source.
    QString _renderCachedAudioFileIfNeededWithError(ZWError* error = nullptr);
    // Empty when the sound is not published, there is no source or nothing is left to play at the time;
    // otherwise one description. A time before the element's in-frame gives a negative start offset, so
    // the player starts with silence.
    QVariantList describeAudioStartingAtPatchTime(double seconds) override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    quint64 m_videoExportCompatibility = 0;
    bool m_showControls = false;
    bool m_exportsAudio = true;
    bool m_audioRenderDirty = false;
    qint64 m_previousAudioSourceTag = 0;
    std::unique_ptr<VivuAudioCacheFolder> m_audioCacheFolder;
};

using VivuVideoElementPtr = std::shared_ptr<VivuVideoElement>;
