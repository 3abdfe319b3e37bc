#pragma once

#include "VivuAudioSourceLayer.h"
#include "VivuElement.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class VivuAudioCacheFolder;

// An element whose sub-patch holds sound: audio layers and movie layers (exactly those classes). Its
// sound is that of the topmost sublayer with audio, written into a cached WAV file on a background
// thread and described to playback. It is never drawn and has no extent.
//
// Render states, guarded by a mutex and a condition variable: idle (the cache matches the source),
// dirty (idle, but the next description renders again) and scheduled (a render thread was started and
// has not finished). The render thread works on the cache path and a writer captured on the main thread
// and touches no layer. invalidateCaches and changes in the sub-patch wait for a running render and then
// mark the cache dirty; destruction waits until no render runs.
class VivuAudioElement : public VivuElement {
    ZW_OBJECT(VivuAudioElement, VivuElement)
public:
    VivuAudioElement();
    ~VivuAudioElement() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Audio element"); }

    // Publish options of the inspector: plain, neither archived nor copied.
    bool exportsUncompressedAudio() const { return m_exportUncompressed; }
    void setExportsUncompressedAudio(bool value) { m_exportUncompressed = value; }
    bool preloadsPublishedAudio() const { return m_preloadPublished; }
    void setPreloadsPublishedAudio(bool value) { m_preloadPublished = value; }

    // The element's answer, and only for exactly VivuAudioLayer or VivuMovieLayer (no subclasses).
    bool canContainLayerOfClass(const ZWClassInfo& layerClass) const override;
    QRectF contentBounds() const override { return QRectF(); }
    void setOwner(VivuPatch* owner) override;
    // The element's; the sub-patch is named "subpatch of <name>", the "imageSrc" node "element comp (<name>)".
    void setName(const QString& name) override;
    bool isVisibleInRender() const override { return false; }
    bool isHidden() const override { return true; }
    bool isTimeVariant() const override { return true; }

    void invalidateCaches() override;
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;

    // --- sound
    bool supportsAudio() const override { return true; }
    bool hasAudio() const override;
    // The topmost sublayer that has audio, or none.
    VivuLayerPtr _audioSource() const;
    // "layeraudio_audioel_<export name>_<tag>.wav" in the element's private folder; empty when no folder
    // can be made.
    QString _cachedAudioFilePath();
    // Schedules a render of the cache when the source changed, the cache is dirty or missing, and answers
    // the cache path (the file may not be complete yet). Empty without a source or a cache folder.
    QString _renderCachedAudioFileIfNeededWithError(ZWError* error = nullptr);
    void renderAsyncIfNeeded();
    // Waits until no render is scheduled or running, then marks the cache dirty.
    void _setAudioRenderDirtyWhenRenderFinished();
    // One description of the sound from the owner's patch time, capped by the element's time in the patch
    // (its duration, or the rest of the owner's); empty without a source, when nothing is left to play or
    // when the cache could not be written. Waits for a scheduled render.
    QVariantList describeAudioStartingAtPatchTime(double seconds) override;

    // For tests: whether the cache is marked dirty, and how many renders were started.
    bool isAudioRenderDirty() const;
    int audioRenderCount() const;

    // The render state, shared with the render threads.
    struct RenderState {
        std::mutex mutex;
        std::condition_variable idle;
        bool scheduled = false;
        bool dirty = false;
        bool lastRenderFailed = false;
        qint64 previousSourceTag = 0;
        bool hasRendered = false;
        int renders = 0;
    };

private:
    bool m_exportUncompressed = false;
    bool m_preloadPublished = false;
    std::shared_ptr<RenderState> m_render;
    std::unique_ptr<VivuAudioCacheFolder> m_cacheFolder;
};

using VivuAudioElementPtr = std::shared_ptr<VivuAudioElement>;
