#pragma once

#include "VivuAVFMovieSourceNode.h"
#include "ZWError.h"

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// Decides whether a movie the designer imports can go into an app unchanged, and otherwise converts it to
// an MPEG-4 file that can. The project window checks with the mask kAppFormat; when the answer is no it
// converts into its "Converted Videos" folder, shows progress, and imports the converted file when the
// handler reports success.
//
// The rules of kAppFormat (the one target defined):
//   frame size   at most 1280 × 720 (a portrait 720 × 1280 movie does not pass)
//   video codec  H.264 ('avc1')
//   bit rate     file bits ÷ duration in seconds ÷ 2^20 at most 4; a duration of 0 fails
//
// The conversion (QBTMovieConverter) fits the picture into a preset chosen by the frame size (1280 × 720
// from 1280 wide or 720 high; 960 × 540 from 800 wide or 540 high; else 640 × 480), keeping its aspect
// ratio, never enlarging it, with even sides. The file is written beside the output path, checked against
// the rules and only then renamed into place: a conversion that fails leaves no file of its own and an
// existing file as it was; a converted file that breaks the rules is removed and reported.
//
// The check runs on the caller's thread and loads the movie into `movieNode` (also when a rule then
// fails). The conversion runs on a worker thread (the global QThreadPool) and calls the handler there
// when it ends; the two folder failures call it on the caller's thread before writeFileToPath returns.
class QBTVideoImporter {
public:
    static constexpr quint64 kAppFormat = 1;
    static constexpr int kMaximumWidth = 1280;
    static constexpr int kMaximumHeight = 720;
    // In units of 2^20 bits per second.
    static constexpr double kMaximumTotalBitRate = 4;

    // Errors of "QBTErrorDomain".
    enum ErrorCode {
        // "No such file", or "Could not load movie (unsupported format or codec, or corrupted file)".
        kMovieNotLoadedError = 6801,
        // The conversion failed; the description says where.
        kConversionError = 6802,
        // The converted file does not meet the rules.
        kConvertedMovieNotCompatibleError = 6803,
    };

    using CompletionHandler = std::function<void(bool success, const std::optional<ZWError>& error)>;

    explicit QBTVideoImporter(QString moviePath);

    QString sourcePath() const { return m_sourcePath; }
    void setSourcePath(const QString& path) { m_sourcePath = path; }
    VivuAVFMovieSourceNodePtr movieNode() const { return m_movieNode; }
    void setMovieNode(VivuAVFMovieSourceNodePtr node) { m_movieNode = std::move(node); }

    // True when the movie meets every rule of the mask. A missing movie, a folder or a movie that cannot
    // be loaded gives the error 6801; a mask other than kAppFormat and a broken rule are logged and give
    // false without an error.
    bool checkForCompatibilityWithFormats(quint64 formats, ZWError* error);

    // Converts the movie into an MPEG-4 file at `path` (the mask does not change the conversion) and calls
    // `handler` (required) with (success, error). The output's folder is made when missing; when it cannot
    // be, or a file stands in its place, the handler is called before this returns. The frame size comes
    // from `movieNode`; without one the movie is loaded first.
    void writeFileToPath(const QString& path, quint64 formats, CompletionHandler handler);

    // The rule on the total bit rate, in units of 2^20 bits per second (infinite for a duration that is
    // not above 0).
    static bool isTotalBitRateCompatible(qint64 fileBytes, double durationInSecs, double* bitRate = nullptr);

private:
    bool loadMovie(ZWError* error);

    QString m_sourcePath;
    VivuAVFMovieSourceNodePtr m_movieNode;
};
