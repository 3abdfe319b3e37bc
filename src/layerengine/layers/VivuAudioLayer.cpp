/*
 * Implements an audio layer that keeps a working copy of its sound as a WAV file in a LayerAudio
 * folder under the temporary path. loadAudioFromPath copies or converts the source into that copy
 * and records its duration. writeAudioToFile and audioFileWriter copy the working copy out. The
 * archive holds the source path, the working-copy path and the duration. decodeAudio reuses the
 * copy only when it is a plain file directly inside that folder, and loads the source again
 * otherwise. Copies of the layer load the source again instead of sharing the file.
 */
#include "VivuAudioLayer.h"

#include "VivuMovieFile.h"
#include "VivuPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWWAVFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuAudioLayer, VivuLayer)

namespace {
const QString kSourcePathKey = QStringLiteral("Vivu::sourcePath");
const QString kRenderPathKey = QStringLiteral("Vivu::tempRenderFilePath");
const QString kDurationKey = QStringLiteral("Vivu::durationInSeconds");

bool hasWAVExtension(const QString& path)
{
    // The comparison ignores case, so "x.WAV" counts.
    return QFileInfo(path).suffix().toLower() == QLatin1String("wav");
}

bool noAudioAvailable(ZWError* error)
{
    // Fills `error` when one is given and returns ZWError::set's result, so callers can return it
    // directly.
    return ZWError::set(error, kVivuErrorDomain, VivuAudioLayer::kNoAudioAvailableError,
                        QStringLiteral("No audio available from source file"));
}
} // namespace

void VivuAudioLayer::defineProperties(ZWClassInfo& info)
{
    using T = VivuAudioLayer;
    // The source decides whether the other two are read (see decodeAudio); copies load the source again.
    info.addProperty("sourcePath", &T::sourcePath, &T::setSourcePathFromArchive)
        .archived<T>(kSourcePathKey, nullptr, &T::decodeAudio, ZWArchiveOption::WhenSet)
        .readOnly()
        .copied(ZWCopyMode::None);
    // Read inside decodeAudio, and only when a source path was archived.
    info.addProperty("renderFilePath", &T::renderFilePath, &T::setRenderPathFromArchive)
        .archived<T>(kRenderPathKey, nullptr, &T::decodedElsewhere, ZWArchiveOption::WhenSet)
        .readOnly()
        .copied(ZWCopyMode::None);
    info.addProperty("durationInSeconds", &T::audioDurationInSecs, &T::setDurationFromArchive)
        .archived<T>(kDurationKey, nullptr, &T::decodedElsewhere)
        .readOnly()
        .copied(ZWCopyMode::None);
}

quint64 VivuAudioLayer::contentTypeAtFrame(qint64 frame) const
{
    const double fps = owner() ? owner()->framesPerSecond() : 0;
    // Example: 2.5 s at 24 fps rounds to 60 frames. Frames 0–59 give 2, and frame 60 onward adds
    // the 0x10000 bit. Without an owner or a duration, frames is 0 and every frame gives 2; a
    // non-finite product does the same.
    const double frames = std::round(m_duration * fps);
    if (!std::isfinite(frames) || frames <= 0 || double(frame) < frames)
        return 2;
    return 2 | 0x10000;
}

// --- working copy

QString VivuAudioLayer::audioFolder()
{
    const QString folder = ZWPlatformFolders::temporaryPath() + QStringLiteral("/LayerAudio");
    ZWError error;
    // The folder is created on demand, and each call limits it to the owner's permissions; an
    // empty result means no working copy can be made.
    if (!ZWPlatformFolders::createFolder(folder, &error)) {
        ZWLog(QStringLiteral("** %s: no folder for working copies of sounds: %@"), ZW_METHOD_NAME, error.description);
        return QString();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// Example: folder/a.wav passes if it is a regular file, while folder/sub/a.wav, a path outside the
// folder, a name that ZWConfinePath rejects, or a symbolic link does not.
bool VivuAudioLayer::isWorkingCopyPath(const QString& path)
{
    const QString folder = audioFolder();
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        return false;
    const QString name = path.mid(folder.size() + 1);
    if (name.contains(QLatin1Char('/')) || ZWConfinePath(folder, name).isEmpty())
        return false;
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

bool VivuAudioLayer::_writeAudioTrackFromFile(const QString& sourcePath, const QString& targetPath, double* duration,
                                              ZWError* error)
{
    // A WAV source that loads as WAV is copied byte for byte; its duration is read before the file
    // is closed.
    if (hasWAVExtension(sourcePath) && hasWAVExtension(targetPath)) {
        ZWWAVFile wav;
        if (wav.loadSourceWAVFile(sourcePath)) {
            const double seconds = wav.durationInSecs();
            wav.close();
            // The target is removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(targetPath);
            QFile source(sourcePath);
            if (source.copy(targetPath)) {
                if (duration)
                    *duration = seconds;
                return true;
            }
            ZWLog(QStringLiteral("** %s: can't copy %@: %@"), ZW_METHOD_NAME, sourcePath, source.errorString());
        }
    }
    // Any other sound, and a WAV file that cannot be taken as it is: converted to 16-bit PCM WAV.
    if (!VivuMovieFile::writeSoundFileAsWAV(sourcePath, targetPath, error))
        return false;
    // The converted file is loaded once to check it and read its duration; a result that cannot be
    // read is deleted.
    ZWWAVFile converted;
    if (!converted.loadSourceWAVFile(targetPath)) {
        QFile::remove(targetPath);
        return ZWError::set(error, kVivuErrorDomain, VivuMovieFile::kAudioReadError,
                            QStringLiteral("the converted sound cannot be read"));
    }
    if (duration)
        *duration = converted.durationInSecs();
    return true;
}

bool VivuAudioLayer::loadAudioFromPath(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QString workingCopy;
    // A valid existing working copy keeps its name, so repeated loads do not pile up files.
    // Otherwise a uniquely named file is created and kept after the QTemporaryFile object goes
    // away.
    if (!m_renderPath.isEmpty() && isWorkingCopyPath(m_renderPath)) {
        workingCopy = m_renderPath;
        QFile::remove(workingCopy);
    } else {
        const QString folder = audioFolder();
        if (folder.isEmpty())
            return false;
        QTemporaryFile file(folder + QStringLiteral("/layeraudio_source_XXXXXX.wav"));
        file.setAutoRemove(false);
        if (!file.open()) {
            ZWLog(QStringLiteral("** %s: no working copy: %@"), ZW_METHOD_NAME, file.errorString());
            return false;
        }
        workingCopy = file.fileName();
    }
    // Both paths are cleared before writing, so a failed load leaves the layer with no source and
    // no working copy.
    m_sourcePath.clear();
    m_renderPath.clear();
    ZWError error;
    if (!_writeAudioTrackFromFile(path, workingCopy, &m_duration, &error)) {
        QFile::remove(workingCopy);
        ZWLog(QStringLiteral("** layer '%@': can't load audio from %@: %@"), name(), path, error.description);
        return false;
    }
    m_sourcePath = path;
    m_renderPath = workingCopy;
    return true;
}

bool VivuAudioLayer::writeAudioToFile(const QString& path, ZWError* error) const
{
    return audioFileWriter()(path, error);
}

VivuAudioSourceLayer::FileWriter VivuAudioLayer::audioFileWriter() const
{
    // The writer captures the working-copy path at the time of the call and reads the file there
    // only when it runs.
    return [workingCopy = m_renderPath](const QString& path, ZWError* error) {
        if (workingCopy.isEmpty() || !QFileInfo(workingCopy).isFile())
            return noAudioAvailable(error);
        QFile file(workingCopy);
        // QFile::copy fails when `path` already exists.
        if (!file.copy(path))
            return ZWError::set(error, kVivuErrorDomain, VivuMovieFile::kAudioWriteError, file.errorString());
        return true;
    };
}

// --- copying and archiving

ZWObjectPtr VivuAudioLayer::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuAudioLayer>(VivuLayer::copyObject());
    // The copy gets its own working copy made from the source path; a copy of a layer with no
    // source has no sound.
    if (copy && !m_sourcePath.isEmpty())
        copy->loadAudioFromPath(m_sourcePath);
    return copy;
}

void VivuAudioLayer::encodeWithCoder(ZWCoder& coder) const
{
    VivuLayer::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuAudioLayer::initWithCoder(ZWCoder& coder)
{
    return VivuLayer::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void VivuAudioLayer::decodeAudio(ZWCoder& coder, const QString& key)
{
    const QString source = coder.decodeCheckedString(key);
    // An archive without a source leaves the layer without sound, and the render path and duration
    // are not read.
    if (source.isEmpty())
        return;
    const QString renderPath = coder.decodeCheckedString(kRenderPathKey);
    // The archive's paths are not trusted: only a working copy in our own folder is reused.
    if (!renderPath.isEmpty() && isWorkingCopyPath(renderPath)) {
        ZWLog(QStringLiteral("'%@': reusing rendered audio at path: %@"), name(), renderPath);
        m_sourcePath = source;
        m_renderPath = renderPath;
        m_duration = coder.decodeDouble(kDurationKey);
        // NaN, infinite and negative durations become 0.
        if (!std::isfinite(m_duration) || m_duration < 0)
            m_duration = 0;
        return;
    }
    // Otherwise the sound is loaded again from the source into a new working copy; a failure is
    // only logged here.
    if (!loadAudioFromPath(source))
        ZWLog(QStringLiteral("** error loading layer '%@': can't load audio content from path: %@"), name(), source);
}
