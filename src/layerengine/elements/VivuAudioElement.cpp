/*
 * An element that holds audio or movie layers and renders its first audio-source layer into a
 * cached WAV file on a detached thread. RenderState is shared through a shared_ptr between the
 * element and that thread. Its mutex guards the dirty, scheduled, failure, count and
 * previous-source fields, and its condition variable wakes waiters when scheduled turns false.
 * Invalidation, rendering and destruction all wait for a scheduled render to finish first, so at
 * most one render runs per element at a time. describeAudioStartingAtPatchTime turns a patch time
 * into the cache path and play durations, waiting for a pending render before it answers.
 */
#include "VivuAudioElement.h"

#include "VivuAudioCacheFolder.h"
#include "VivuAudioLayer.h"
#include "VivuElementCompNode.h"
#include "VivuMovieLayer.h"
#include "VivuPatch.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWSystemInfo.h"

#include <QFile>
#include <QFileInfo>
#include <thread>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuAudioElement, VivuElement)

namespace {
const QString kPathKey = QStringLiteral("path");
const QString kTotalDurationKey = QStringLiteral("totalDuration");
const QString kPlaybackDurationKey = QStringLiteral("playbackDuration");
const QString kStartTimeOffsetKey = QStringLiteral("startTimeOffset");

// The render thread: writes the cache from the captured writer and leaves the state idle.
void renderAudioOnThread(std::shared_ptr<VivuAudioElement::RenderState> state, QString renderPath,
                         VivuAudioSourceLayer::FileWriter writer, QString elementName)
{
    // The lock is held for the whole write, so callers that take the mutex block until the write
    // is done. The thread's own shared_ptr keeps the state alive.
    std::unique_lock lock(state->mutex);
    ZWError error;
    const bool written = writer(renderPath, &error);
    if (!written) {
        ZWLog(QStringLiteral("** unable to write audio for layer '%@': %@"), elementName, error.description);
        // The partial file is removed so that a later render call finds no file and renders again.
        QFile::remove(renderPath);
    }
    state->lastRenderFailed = !written;
    state->dirty = false;
    state->scheduled = false;
    lock.unlock();
    // Notified after unlocking. The state stays valid here even if a waiting destructor has
    // already let the element go.
    state->idle.notify_all();
}
} // namespace

VivuAudioElement::VivuAudioElement()
    : m_render(std::make_shared<RenderState>()), m_cacheFolder(std::make_unique<VivuAudioCacheFolder>())
{
}

VivuAudioElement::~VivuAudioElement()
{
    std::unique_lock lock(m_render->mutex);
    // Destruction blocks until any scheduled render has finished.
    m_render->idle.wait(lock, [this] { return !m_render->scheduled; });
}

void VivuAudioElement::defineProperties(ZWClassInfo& info)
{
    using T = VivuAudioElement;
    // Neither flag is carried over to a copy.
    info.addProperty("exportsUncompressedAudio", &T::exportsUncompressedAudio, &T::setExportsUncompressedAudio)
        .copied(ZWCopyMode::None);
    info.addProperty("preloadsPublishedAudio", &T::preloadsPublishedAudio, &T::setPreloadsPublishedAudio)
        .copied(ZWCopyMode::None);
}

bool VivuAudioElement::canContainLayerOfClass(const ZWClassInfo& layerClass) const
{
    // Both the base rule and the class check must pass. Classes are compared by class-info
    // identity, so subclasses of the two layer classes are refused.
    return VivuElement::canContainLayerOfClass(layerClass) &&
           (&layerClass == &VivuAudioLayer::staticClassInfo() || &layerClass == &VivuMovieLayer::staticClassInfo());
}

void VivuAudioElement::setOwner(VivuPatch* newOwner)
{
    joinOwnerWithTiledSubpatch(newOwner, 0, [] {
        return ZWStreamNode::create<VivuElementCompNode>(QStringLiteral("(untitled)"));
    });
    VivuElement::setOwner(newOwner);
}

void VivuAudioElement::setName(const QString& name)
{
    VivuElement::setName(name);
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        patch->setName(ZWFormat(QStringLiteral("subpatch of %@"), name));
    if (const VivuLayerOwnedBaseNodePtr source = sourceNode())
        source->setName(ZWFormat(QStringLiteral("element comp (%@)"), name));
}

void VivuAudioElement::invalidateCaches()
{
    VivuElement::invalidateCaches();
    // Waits for a running render first; otherwise that render would clear dirty when it finishes
    // and this mark would be lost.
    _setAudioRenderDirtyWhenRenderFinished();
}

void VivuAudioElement::nodesWereModified(const QList<std::shared_ptr<TBNNode>>&, TBNMutablePatch* patch,
                                         const QVariantMap&)
{
    // Only edits inside this element's own subpatch mark its audio as stale.
    if (patch && patch == subpatch().get())
        _setAudioRenderDirtyWhenRenderFinished();
}

void VivuAudioElement::_setAudioRenderDirtyWhenRenderFinished()
{
    std::unique_lock lock(m_render->mutex);
    m_render->idle.wait(lock, [this] { return !m_render->scheduled; });
    m_render->dirty = true;
}

bool VivuAudioElement::isAudioRenderDirty() const
{
    std::lock_guard lock(m_render->mutex);
    return m_render->dirty;
}

int VivuAudioElement::audioRenderCount() const
{
    std::lock_guard lock(m_render->mutex);
    return m_render->renders;
}

// --- sound

bool VivuAudioElement::hasAudio() const
{
    for (const VivuLayerPtr& layer : sublayers()) {
        if (layer->hasAudio())
            return true;
    }
    return false;
}

VivuLayerPtr VivuAudioElement::_audioSource() const
{
    for (const VivuLayerPtr& layer : sublayers()) {
        // Layers that have audio but are not audio-source layers are skipped.
        if (layer->hasAudio() && dynamic_cast<const VivuAudioSourceLayer*>(layer.get()))
            return layer;
    }
    return nullptr;
}

QString VivuAudioElement::_cachedAudioFilePath()
{
    return m_cacheFolder->cacheFilePath(QStringLiteral("audioel"), owner(), tag());
}

QString VivuAudioElement::_renderCachedAudioFileIfNeededWithError(ZWError*)
{
    const VivuLayerPtr source = _audioSource();
    const auto* audioSource = dynamic_cast<const VivuAudioSourceLayer*>(source.get());
    const QString path = audioSource ? _cachedAudioFilePath() : QString();
    if (path.isEmpty())
        return QString();

    std::unique_lock lock(m_render->mutex);
    m_render->idle.wait(lock, [this] { return !m_render->scheduled; });
    // A different source layer, or no render yet, forces a new render even when an older file
    // exists.
    if (source->tag() != m_render->previousSourceTag || !m_render->hasRendered)
        m_render->dirty = true;
    // A missing file is rendered again too, for example after a failed write removed it.
    if (m_render->dirty || !QFileInfo::exists(path)) {
        QFile::remove(path);
        m_render->previousSourceTag = source->tag();
        m_render->hasRendered = true;
        m_render->scheduled = true;
        ++m_render->renders;
        // The thread gets its own shared_ptr to the state plus copies of the path, writer and
        // name. The path is returned before the file is written.
        std::thread(renderAudioOnThread, m_render, path, audioSource->audioFileWriter(), name()).detach();
    }
    return path;
}

void VivuAudioElement::renderAsyncIfNeeded()
{
    _renderCachedAudioFileIfNeededWithError(nullptr);
}

QVariantList VivuAudioElement::describeAudioStartingAtPatchTime(double t)
{
    // A missing owner, or a rate that is not positive (NaN included), yields no audio.
    const double fps = owner() ? owner()->framesPerSecond() : 0;
    if (!(fps > 0)) {
        ZWLog(QStringLiteral("element '%@': no frame rate, no audio"), name());
        return {};
    }
    const double inTime = double(inFrame()) / fps;
    // A negative element duration runs to the end of the patch. At 30 fps, with inFrame 60 and a
    // 300-frame patch, inTime is 2 s and timeInPatch is 8 s.
    const double timeInPatch = durationInFrames() >= 0 ? double(durationInFrames()) / fps
                                                       : double(owner()->durationInFrames() - inFrame()) / fps;
    const double x = t - inTime;
    const VivuLayerPtr source = _audioSource();
    const auto* audioSource = dynamic_cast<const VivuAudioSourceLayer*>(source.get());
    if (!audioSource) {
        ZWLog(QStringLiteral("element '%@': no audio source"), name());
        return {};
    }
    const double d = audioSource->audioDurationInSecs();
    // Play time is the rest of the sound or the rest of the element, whichever is shorter. With d
    // = 5 s and t = 3 s (so x = 1 s), playTime is min(4, 8) = 4 s.
    const double playTime = std::min(d - x, timeInPatch);
    if (x >= d || playTime <= 0) {
        ZWLog(QStringLiteral("element '%@': no audio to play at time %.3f (dur %.3f, intime %.3f, duration in patch "
                             "%.3f, playdur %.3f)"),
              name(), x, d, inTime, timeInPatch, playTime);
        return {};
    }
    const QString path = _renderCachedAudioFileIfNeededWithError(nullptr);
    if (path.isEmpty())
        return {};
    bool failed = false;
    {
        std::unique_lock lock(m_render->mutex);
        // A render scheduled just above, or earlier, is waited for here, so the returned path
        // names a finished file.
        if (m_render->scheduled) {
            const double start = ZWReferenceTimeGetCurrent();
            m_render->idle.wait(lock, [this] { return !m_render->scheduled; });
            ZWLog(QStringLiteral("element '%@': waited %.3f s for its audio to be written"), name(),
                  ZWReferenceTimeGetCurrent() - start);
        }
        failed = m_render->lastRenderFailed;
    }
    // A failed render, or a path that is not a regular file, gives no description.
    if (failed || !QFileInfo(path).isFile())
        return {};
    // A single entry: the path, the whole sound length, the play length and the offset into the
    // sound, all in seconds.
    return {QVariantMap{{kPathKey, path},
                        {kTotalDurationKey, d},
                        {kPlaybackDurationKey, playTime},
                        {kStartTimeOffsetKey, x}}};
}
