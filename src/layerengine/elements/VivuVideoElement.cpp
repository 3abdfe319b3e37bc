/*
 * Implements the movie element's published-video settings, the clipping of its effect filter and
 * the sound it gives to playback. The sound comes from a movie sublayer that has audio and is
 * written to a cached WAV file, whose path the cache folder builds from the owner and the
 * element's tag. m_audioRenderDirty (set by invalidateCaches and by node changes in the sub-patch)
 * and a change of source tag decide when _renderCachedAudioFileIfNeededWithError writes the file
 * again. describeAudioStartingAtPatchTime turns a patch time into a start offset inside that file.
 */
#include "VivuVideoElement.h"

#include "VivuAudioCacheFolder.h"
#include "VivuMovieLayer.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixFilterNode.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuVideoElement, VivuBitmapBaseElement)

namespace {
const QString kPathKey = QStringLiteral("path");
const QString kTotalDurationKey = QStringLiteral("totalDuration");
const QString kPlaybackDurationKey = QStringLiteral("playbackDuration");
const QString kStartTimeOffsetKey = QStringLiteral("startTimeOffset");
} // namespace

// The cache folder object is made here, so _cachedAudioFilePath dereferences it without a check.
VivuVideoElement::VivuVideoElement() : m_audioCacheFolder(std::make_unique<VivuAudioCacheFolder>()) {}

VivuVideoElement::~VivuVideoElement() = default;

void VivuVideoElement::defineProperties(ZWClassInfo& info)
{
    using T = VivuVideoElement;
    // Stored under keys prefixed "VivuElement::"; the compatibility value is archived as a 32-bit
    // integer.
    info.addProperty("videoExportCompatibility", &T::videoExportCompatibility, &T::setVideoExportCompatibility)
        .archived("VivuElement::videoExportCompatibility", ZWArchiveOption::Int32);
    info.addProperty("showControlsForPublishedElement", &T::showControlsForPublishedElement,
                     &T::setShowControlsForPublishedElement)
        .archived("VivuElement::videoShowControlsOnPublish");
    // Archives without this key load with the sound published, the same default that initWithName
    // sets.
    info.addProperty("exportsAudio", &T::exportsAudio, &T::setExportsAudio)
        .archived("VivuElement::audioIsPublished")
        .whenMissing(true);
}

void VivuVideoElement::initWithName(const QString& name)
{
    VivuBitmapBaseElement::initWithName(name);
    m_exportsAudio = true;
}

void VivuVideoElement::invalidateCaches()
{
    VivuBitmapBaseElement::invalidateCaches();
    // Any cache invalidation makes the next sound request write the cached WAV file again.
    m_audioRenderDirty = true;
}

void VivuVideoElement::nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                                         const QVariantMap& contextInfo)
{
    VivuBitmapBaseElement::nodesWereModified(nodes, patch, contextInfo);
    // Only node changes inside this element's own sub-patch mark the sound dirty.
    if (patch && patch == subpatch().get())
        m_audioRenderDirty = true;
}

void VivuVideoElement::sublayersWereUpdated()
{
    VivuBitmapBaseElement::sublayersWereUpdated();
    if (!torvixFilterEnabled())
        return;
    auto* filter = dynamic_cast<VivuTorvixFilterNode*>(filterNode().get());
    if (!filter)
        return;
    // An empty sub-patch gives an empty rectangle of width 0, so the scissor is switched off
    // instead of clipping to nothing.
    const QRectF bounds = contentBounds();
    if (bounds.width() < 1 || bounds.height() < 1) {
        filter->setScissorEnabled(false);
    } else {
        filter->setScissorEnabled(true);
        filter->setScissorRect(bounds);
    }
}

// --- sound

bool VivuVideoElement::hasAudio() const
{
    for (const VivuLayerPtr& layer : sublayers()) {
        if (layer->hasAudio())
            return true;
    }
    return false;
}

std::shared_ptr<VivuMovieLayer> VivuVideoElement::_audioSource() const
{
    // Sublayers that have sound but are not movie layers are skipped, so hasAudio can answer true
    // while this returns none.
    for (const VivuLayerPtr& layer : sublayers()) {
        if (!layer->hasAudio())
            continue;
        if (auto movie = std::dynamic_pointer_cast<VivuMovieLayer>(layer))
            return movie;
    }
    return nullptr;
}

QString VivuVideoElement::_cachedAudioFilePath()
{
    return m_audioCacheFolder->cacheFilePath(QStringLiteral("videoel"), owner(), tag());
}

QString VivuVideoElement::_renderCachedAudioFileIfNeededWithError(ZWError* error)
{
    const std::shared_ptr<VivuMovieLayer> source = _audioSource();
    if (!source) {
        ZWError::set(error, kZWFoundationErrorDomain, 1, QStringLiteral("no sublayer has sound"));
        return QString();
    }
    const QString path = _cachedAudioFilePath();
    if (path.isEmpty()) {
        ZWError::set(error, kZWFoundationErrorDomain, 1, QStringLiteral("no folder for the audio cache"));
        return QString();
    }
    // A different source layer makes the cache stale even when nothing marked it dirty, because
    // the file holds the previous source's sound.
    if (source->tag() != m_previousAudioSourceTag)
        m_audioRenderDirty = true;
    // The file is reused only when it is clean and still on disk; a deleted file is written again.
    if (!m_audioRenderDirty && QFile::exists(path))
        return path;

    // The old file is removed first, so a failed write does not leave the previous sound at the
    // path.
    QFile::remove(path);
    ZWError writeError;
    const bool written = source->writeAudioToFile(path, &writeError);
    // The flag and tag are updated even when the write fails; the next call writes again only if
    // something changed or no file exists at the path.
    m_audioRenderDirty = false;
    m_previousAudioSourceTag = source->tag();
    if (!written) {
        ZWLog(QStringLiteral("** unable to write audio for layer '%@': %@"), name(), writeError.description);
        if (error)
            *error = writeError;
        return QString();
    }
    return path;
}

QVariantList VivuVideoElement::describeAudioStartingAtPatchTime(double seconds)
{
    if (!m_exportsAudio)
        return {};
    // Falls back to 24 fps without an owner or with a rate of 0 or less. Example: in-frame 48 at
    // 24 fps gives an in-time of 2 s. Asking for 1.5 s gives offset -0.5, which is half a second
    // of silence first; asking for 5 s gives offset 3.
    const double fps = owner() && owner()->framesPerSecond() > 0 ? owner()->framesPerSecond() : 24;
    const double inTime = double(inFrame()) / fps;
    const double offset = seconds - inTime;
    const std::shared_ptr<VivuMovieLayer> source = _audioSource();
    if (!source)
        return {};
    const double duration = source->audioDurationInSecs();
    // An offset at or past the end of the sound leaves nothing to play; for example, duration 4 s
    // with offset 4 returns empty.
    if (offset >= duration) {
        ZWLog(QStringLiteral("layer '%@': no audio to play at time %.3f (dur %.3f, intime %.3f)"), name(), offset,
              duration, inTime);
        return {};
    }
    // No error is collected here; an empty path simply means no description.
    const QString path = _renderCachedAudioFileIfNeededWithError(nullptr);
    if (path.isEmpty())
        return {};
    ZWLog(QStringLiteral("audio path is %@, duration %.3f s, start time %.3f s"), path, duration, offset);
    // The playback duration is what remains after the offset: duration 4 with offset 3 plays 1 s,
    // and a negative offset makes it longer than the file.
    return {QVariantMap{{kPathKey, path},
                        {kTotalDurationKey, duration},
                        {kPlaybackDurationKey, duration - offset},
                        {kStartTimeOffsetKey, offset}}};
}

// --- copying and archiving

void VivuVideoElement::encodeWithCoder(ZWCoder& coder) const
{
    VivuBitmapBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuVideoElement::initWithCoder(ZWCoder& coder)
{
    // Decoding stops at the first failure: when the base fails, the class's own properties are not
    // read.
    return VivuBitmapBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
