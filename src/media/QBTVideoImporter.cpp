/*
 * Checks a movie against the app format's rules and converts it when they fail.
 * checkForCompatibilityWithFormats always reloads the source into m_movieNode and runs meetsRules
 * on facts read from it. writeFileToPath reuses a loaded node or loads one, prepares the output
 * folder, derives the target frame size from that node and hands convertMovie to the global thread
 * pool. convertMovie writes through QBTStagedOutputFile, reopens the result and runs the same
 * meetsRules on it before committing, so the source and the converted file are judged by one
 * function.
 */
#include "QBTVideoImporter.h"

#include "QBTMovieConverter.h"
#include "QBTStagedOutputFile.h"
#include "VivuMovieFile.h"
#include "ZWCGBitmap.h"
#include "ZWCoder.h"
#include "ZWErrorText.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"

#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The export states the completion line reports.
constexpr long kExportCompleted = 3;
constexpr long kExportFailed = 4;

// What the rules look at.
struct MovieFacts {
    QSize frameSize;
    // 0 stands for an unknown codec, which meetsRules lets pass.
    quint32 codec = 0;
    qint64 fileBytes = 0;
    double duration = 0;
};

// Every rule of the app format, each broken one logged.
bool meetsRules(const MovieFacts& movie, const QString& fileName)
{
    // The rules are checked in order and the first broken one ends the check, so at most one is
    // logged. An invalid QSize (-1 × -1) passes this test.
    if (movie.frameSize.width() > QBTVideoImporter::kMaximumWidth ||
        movie.frameSize.height() > QBTVideoImporter::kMaximumHeight) {
        ZWLog(QStringLiteral("video frame is too large, not compatible (%@, file %@)"),
              ZWStringFromSize(QSizeF(movie.frameSize)), fileName);
        return false;
    }
    if (movie.codec != 0 && movie.codec != 0x61766331 /* 'avc1' */) {
        // Spells the code out for the log, high byte first, one character per byte, with a
        // terminating zero for %s.
        const char code[5] = {char(movie.codec >> 24), char(movie.codec >> 16), char(movie.codec >> 8), char(movie.codec), 0};
        ZWLog(QStringLiteral("video format is not compatible (format: %s, file: %@)"), code, fileName);
        return false;
    }
    double bitRate = 0;
    if (!QBTVideoImporter::isTotalBitRateCompatible(movie.fileBytes, movie.duration, &bitRate)) {
        ZWLog(QStringLiteral("video file's total bitrate is too high (%.3f Mb/s, file %@)"), bitRate, fileName);
        return false;
    }
    return true;
}

// The size of the node's current frame, else what its video stream declares.
QSize frameSizeOf(const VivuAVFMovieSourceNode& node)
{
    // A decoded frame's pixel size wins over the size the stream declares. With neither, the
    // result is an invalid QSize, which convertedSize turns into 2 × 2.
    if (const std::shared_ptr<ZWCGBitmap> frame = node.latestFrame())
        return QSize(int(frame->pixelsWide()), int(frame->pixelsHigh()));
    return node.movieFile() ? node.movieFile()->frameSize() : QSize();
}

// The first threshold that either side reaches picks the box. 1920 × 1080 gives 1280 × 720, 1024 ×
// 576 gives 960 × 540 (width ≥ 800), and 720 × 480 gives 640 × 480. A portrait 720 × 1280 reaches
// the height test and gets the landscape 1280 × 720 box.
QSize presetSize(const QSize& frame)
{
    if (frame.width() >= 1280 || frame.height() >= 720)
        return QSize(1280, 720);
    if (frame.width() >= 800 || frame.height() >= 540)
        return QSize(960, 540);
    return QSize(640, 480);
}

// The frame fitted into the preset keeping its aspect ratio, never enlarged, with even sides.
QSize convertedSize(const QSize& frame)
{
    const QSize preset = presetSize(frame);
    // Sides below 2, including the -1 of an invalid size, become 2, which also keeps the divisions
    // below from dividing by zero.
    qint64 width = std::max(frame.width(), 2);
    qint64 height = std::max(frame.height(), 2);
    if (width > preset.width() || height > preset.height()) {
        // Compares aspect ratios by cross-multiplying in 64 bits and pins the side that overshoots
        // more. 1920 × 1080 into 1280 × 720 ties at 1382400, giving 1280 × 720. Portrait 720 ×
        // 1280 pins the height, giving a width of 720·720/1280 = 405.
        if (width * preset.height() >= height * preset.width()) {
            height = height * preset.width() / width;
            width = preset.width();
        } else {
            width = width * preset.height() / height;
            height = preset.height();
        }
    }
    // Rounds each side down to even, never below 2, so the portrait example ends as 404 × 720.
    const auto even = [](qint64 side) { return int(std::max<qint64>(2, side - side % 2)); };
    return QSize(even(width), even(height));
}

ZWError conversionError(const QString& why)
{
    return ZWError(kQBTErrorDomain, QBTVideoImporter::kConversionError,
                   ZWFormat(QStringLiteral("Could not convert movie (%@)"), why));
}

// The conversion into a file beside `path`, checked, then renamed into place.
bool convertMovie(const QString& sourcePath, const QString& path, const QSize& frameSize, ZWError* error)
{
    // Every return before commit lets the staged object remove its file, leaving whatever is at
    // `path` as it was.
    QBTStagedOutputFile staged(path);
    if (const int created = staged.create(); created != 0)
        return ZWError::set(error, conversionError(QString::fromLocal8Bit(std::strerror(-created))));
    QString why;
    if (!QBTMovieConverter::convert(sourcePath, staged.stagedPath(), frameSize, &why))
        return ZWError::set(error, conversionError(why));

    // The rules are checked on the written file itself, not on the size that was asked for.
    std::unique_ptr<VivuMovieFile> converted = VivuMovieFile::open(staged.stagedPath(), &why);
    if (!converted)
        return ZWError::set(error, conversionError(ZWFormat(QStringLiteral("the converted movie cannot be read: %@"), why)));
    MovieFacts facts;
    facts.frameSize = converted->frameSize();
    facts.codec = converted->videoCodecType();
    facts.fileBytes = QFileInfo(staged.stagedPath()).size();
    facts.duration = VivuAVFMovieSourceNode::movieTiming(converted->durationInSecs(), converted->videoDurationInSecs(),
                                                         converted->nominalFrameRate(), converted->hasAudio())
                         .duration;
    // A broken rule returns before commit, so the converted file is removed and nothing new
    // appears at `path`.
    if (!meetsRules(facts, QFileInfo(path).fileName()))
        return ZWError::set(error, kQBTErrorDomain, QBTVideoImporter::kConvertedMovieNotCompatibleError,
                            QStringLiteral("The converted movie does not meet the rules for apps (frame size, codec "
                                           "and bit rate)"));
    if (const int committed = staged.commit(); committed != 0)
        return ZWError::set(error, conversionError(QString::fromLocal8Bit(std::strerror(-committed))));
    return true;
}

} // namespace

QBTVideoImporter::QBTVideoImporter(QString moviePath) : m_sourcePath(std::move(moviePath)) {}

bool QBTVideoImporter::isTotalBitRateCompatible(qint64 fileBytes, double durationInSecs, double* bitRate)
{
    // Bits per second divided by 2^20. For example, 8 × 2^20 bytes over 16 seconds gives 4, which
    // passes because the limit is inclusive. A duration not above 0, NaN included, gives infinity
    // and always fails.
    const double rate = durationInSecs > 0 ? double(fileBytes) * 8 / durationInSecs / 1048576.0
                                           : std::numeric_limits<double>::infinity();
    if (bitRate)
        *bitRate = rate;
    return rate <= kMaximumTotalBitRate;
}

bool QBTVideoImporter::loadMovie(ZWError* error)
{
    const QFileInfo info(m_sourcePath);
    if (m_sourcePath.isEmpty() || !info.exists() || info.isDir())
        return ZWError::set(error, kQBTErrorDomain, kMovieNotLoadedError, QStringLiteral("No such file"));
    // The old node is dropped before loading, so a failed load leaves no node rather than the
    // previous movie's.
    m_movieNode.reset();
    auto node = ZWStreamNode::create<VivuAVFMovieSourceNode>(QStringLiteral("(importer)"));
    if (!node->loadMovieFromPath(m_sourcePath))
        return ZWError::set(error, kQBTErrorDomain, kMovieNotLoadedError,
                            QStringLiteral("Could not load movie (unsupported format or codec, or corrupted file)"));
    m_movieNode = node;
    return true;
}

bool QBTVideoImporter::checkForCompatibilityWithFormats(quint64 formats, ZWError* error)
{
    if (!loadMovie(error))
        return false;
    MovieFacts facts;
    facts.frameSize = frameSizeOf(*m_movieNode);
    // The mask is checked only after loading, so a wrong mask still leaves the node loaded and
    // returns false with `error` untouched.
    if (formats != kAppFormat) {
        ZWLog(QStringLiteral("** %s: unsupported format mask (%ld)"), ZW_METHOD_NAME, qint64(formats));
        return false;
    }
    const VivuMovieFile* movie = m_movieNode->movieFile();
    facts.codec = movie ? movie->videoCodecType() : 0;
    facts.fileBytes = QFileInfo(m_sourcePath).size();
    facts.duration = m_movieNode->durationInSecs();
    return meetsRules(facts, QFileInfo(m_sourcePath).fileName());
}

void QBTVideoImporter::writeFileToPath(const QString& path, quint64 formats, CompletionHandler handler)
{
    Q_UNUSED(formats) // one conversion serves every format
    if (!handler)
        return; // required: nobody would hear of the result
    const QString folder = QFileInfo(path).absolutePath();
    const QFileInfo folderInfo(folder);
    // A dangling symlink does not exist but is a link, so it falls to the not-a-folder branch
    // instead of being created.
    if (!folderInfo.exists() && !folderInfo.isSymLink()) {
        ZWError creation;
        if (!ZWPlatformFolders::createFolder(folder, &creation)) {
            ZWLog(QStringLiteral("** %s: could not create proxy video dir: %@"), ZW_METHOD_NAME, ZWErrorLogText(creation));
            handler(false, creation);
            return;
        }
    } else if (!folderInfo.isDir()) {
        ZWLog(QStringLiteral("** %s: invalid path, not dir: %@"), ZW_METHOD_NAME, folder);
        handler(false, std::nullopt);
        return;
    }
    if (!m_movieNode) {
        ZWError loadError;
        if (!loadMovie(&loadError)) {
            handler(false, loadError);
            return;
        }
    }
    // The size is taken on the caller's thread, so the worker never reads m_movieNode.
    const QSize frameSize = convertedSize(frameSizeOf(*m_movieNode));
    // The lambda holds copies of the paths and the size and the moved handler, and does not
    // capture the importer.
    QThreadPool::globalInstance()->start([source = m_sourcePath, path, frameSize, handler = std::move(handler)] {
        ZWError error;
        const bool converted = convertMovie(source, path, frameSize, &error);
        ZWLog(QStringLiteral("video export session complete: status %ld, error %@, completionhandler %p"),
              converted ? kExportCompleted : kExportFailed, converted ? QStringLiteral("(null)") : ZWErrorLogText(error),
              static_cast<const void*>(&handler));
        handler(converted, converted ? std::nullopt : std::optional<ZWError>(error));
    });
}
