/*
 * Tests QBTVideoImporter against movies generated on the fly from synthetic sources. It covers the
 * compatibility check for frame size, codec and total bit rate with its error and log output, the
 * bit-rate rule on its own, and conversion into an output folder. Each test gets a fresh temporary
 * folder and registers render types first, and TearDown clears the converter's encoder fault hook
 * so one test's hook cannot fail the next test's conversions. Conversions report through a
 * completion handler, so convert() turns that handler into a future, waits on it and records the
 * thread the handler ran on.
 */
#include "MediaProbe.h"
#include "MovieTestSupport.h"
#include "QBTMovieConverter.h"
#include "QBTVideoImporter.h"
#include "VivuRenderTypes.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// What a completion handler reported, plus its thread; the default value (no success, no error,
// null thread) is what convert returns after a timeout.
struct Outcome {
    bool success = false;
    std::optional<ZWError> error;
    QThread* thread = nullptr;
};

// A movie of moving test pictures, H.264 unless told otherwise, with a tone when `sound` is set.
QString movie(const QString& name, const QString& size, double seconds, const QStringList& codec = {},
              bool sound = false, int rate = 10)
{
    // The lavfi input needs no source file; for example size 320x180, rate 10 and 0.5 seconds give
    // "testsrc2=size=320x180:rate=10:duration=0.5".
    QStringList arguments = {"-f", "lavfi", "-i",
                             QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds)};
    // A second input adds a sine tone of the same length, encoded as AAC, so the converted file
    // has an audio track to check.
    if (sound)
        arguments += {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                      "-c:a", "aac"};
    // A caller's codec list replaces the whole default, so it must name its own encoder and, where
    // needed, pixel format.
    arguments += codec.isEmpty() ? QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"} : codec;
    return testMovie(name, arguments);
}

class VideoImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VivuRenderRegisterTypes();
        ASSERT_TRUE(m_folder.isValid());
    }
    // Cleared after every test, so a failing hook cannot outlive the test that set it.
    void TearDown() override { QBTMovieConverter::setEncoderFaultHookForTesting({}); }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Runs the conversion and waits for its handler.
    static Outcome convert(QBTVideoImporter& importer, const QString& output)
    {
        // The handler holds its own shared_ptr to the promise, so the promise stays alive even if
        // convert has already returned after a timeout.
        auto promise = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> done = promise->get_future();
        importer.writeFileToPath(output, QBTVideoImporter::kAppFormat,
                                 [promise](bool success, const std::optional<ZWError>& error) {
                                     // A std::promise takes one value only, so each conversion
                                     // must call its handler exactly once.
                                     promise->set_value(Outcome{success, error, QThread::currentThread()});
                                 });
        // Three minutes bounds a stuck conversion; the empty Outcome returned then reads as a
        // failure.
        if (done.wait_for(std::chrono::minutes(3)) != std::future_status::ready) {
            ADD_FAILURE() << "the conversion did not end";
            return {};
        }
        return done.get();
    }

    // Every entry of a folder, hidden ones too.
    static QStringList entries(const QString& folder)
    {
        // Hidden and system entries are listed too, so leftover temporary files show up when a
        // folder's content is compared.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
};

TEST_F(VideoImporterTest, ChecksFrameSizeCodecAndBitRate)
{
    // A text file with a movie extension, so loading must fail on the content rather than the
    // name.
    QFile text(path(QStringLiteral("notes.mov")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie at all\n");
    text.close();
    const QString hd = movie(QStringLiteral("hd.mp4"), QStringLiteral("1280x720"), 1);
    const QString loadText = QStringLiteral("Could not load movie (unsupported format or codec, or corrupted file)");
    // When errorText is empty the check must leave the error null yet keep a loaded movie, whether
    // or not a rule failed; when it is set, loading failed and no movie node remains. The
    // 1281-wide case uses yuv444p because 4:2:0 chroma needs an even width. The noisy case encodes
    // full noise losslessly with -qp 0 to push the rate above the limit, and gives only the fixed
    // start of the message because the measured rate varies.
    const struct {
        const char* what;
        QString path;
        quint64 mask;
        bool passes;
        QString errorText; // empty: no error
        QString logLine;   // empty: nothing logged by the check
    } cases[] = {
        {"1280 x 720 H.264", hd, 1, true, {}, {}},
        {"1281 x 720", movie(QStringLiteral("wide.mp4"), QStringLiteral("1280x720"), 1,
                             {"-vf", "scale=1281:720", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"}),
         1, false, {}, QStringLiteral("video frame is too large, not compatible ({1281, 720}, file wide.mp4)")},
        {"portrait 720 x 1280", movie(QStringLiteral("portrait.mp4"), QStringLiteral("720x1280"), 1), 1, false, {},
         QStringLiteral("video frame is too large, not compatible ({720, 1280}, file portrait.mp4)")},
        {"MPEG-4 visual (mp4v)", movie(QStringLiteral("mp4v.mp4"), QStringLiteral("640x360"), 1, {"-c:v", "mpeg4"}), 1, false,
         {}, QStringLiteral("video format is not compatible (format: mp4v, file: mp4v.mp4)")},
        {"over 4 Mb/s",
         movie(QStringLiteral("noisy.mp4"), QStringLiteral("320x180"), 1,
               {"-vf", "noise=alls=100:allf=t", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"}),
         1, false, {}, QStringLiteral("video file's total bitrate is too high (")},
        {"missing file", path(QStringLiteral("missing.mp4")), 1, false, QStringLiteral("No such file"), {}},
        {"a folder", m_folder.path(), 1, false, QStringLiteral("No such file"), {}},
        {"text named .mov", text.fileName(), 1, false, loadText, {}},
        {"mask 2", hd, 2, false, {},
         QStringLiteral("** -[QBTVideoImporter checkForCompatibilityWithFormats]: unsupported format mask (2)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QBTVideoImporter importer(c.path);
        ZWError error;
        // Created per case, so each case sees only its own log lines.
        ZWLogCapture log;
        EXPECT_EQ(importer.checkForCompatibilityWithFormats(c.mask, &error), c.passes);
        if (c.errorText.isEmpty()) {
            EXPECT_TRUE(error.isNull()) << error.description.toStdString();
            // The movie stays loaded, also when a rule fails.
            ASSERT_TRUE(importer.movieNode());
            EXPECT_EQ(importer.movieNode()->name(), QStringLiteral("(importer)"));
        } else {
            // Every load failure here (missing file, folder, text file) shares one domain and
            // code; only the description tells them apart.
            EXPECT_EQ(error.domain, QStringLiteral("QBTErrorDomain"));
            EXPECT_EQ(error.code, 6801);
            EXPECT_EQ(error.description, c.errorText);
            EXPECT_FALSE(importer.movieNode());
        }
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The limit is 4 × 2^20 = 4,194,304 bits per second and is inclusive. For example, 5,242,880 bytes
// × 8 / 10 s is exactly the limit and passes, and one byte more fails; 524,288 × 8 / 1 s is also
// exactly the limit. A duration of zero or less is rejected even with zero bytes.
TEST(VideoImporterRules, TotalBitRateIsAtMostFourTimesTwoToTheTwentieth)
{
    // 10 s at exactly 4 × 2^20 bits per second is 5,242,880 bytes.
    const struct {
        qint64 bytes;
        double seconds;
        bool passes;
    } cases[] = {
        {5242880, 10, true},
        {5242881, 10, false},
        {524288, 1, true},
        {1, 0, false},
        {0, 0, false},
        {1, -1, false},
    };
    for (const auto& c : cases) {
        double rate = 0;
        EXPECT_EQ(QBTVideoImporter::isTotalBitRateCompatible(c.bytes, c.seconds, &rate), c.passes)
            << c.bytes << " bytes in " << c.seconds << " s";
        // The reported rate is in units of 2^20 bits per second, so the exact-limit row gives 4.0,
        // which is exactly representable.
        if (c.bytes == 5242880) {
            EXPECT_EQ(rate, 4.0);
        }
    }
}

TEST_F(VideoImporterTest, ConvertsIntoThePresetSizes)
{
    // checkFirst alternates, so some cases convert a movie the check already loaded and others a
    // movie the conversion has to load.
    const struct {
        const char* size;
        bool checkFirst; // without a check the conversion loads the movie itself
        int width;
        int height;
    } cases[] = {
        {"640x360", true, 640, 360},   // 640 × 480 preset
        {"854x480", false, 854, 480},  // 960 × 540 preset, not enlarged
        {"1920x1080", true, 1280, 720}, // 1280 × 720 preset
        {"720x1280", false, 404, 720}, // fitted into 1280 × 720, even sides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Each source name carries its size so cases never share a file, and the tone makes the
        // conversion carry audio.
        const QString source = movie(QStringLiteral("sound-%1.mp4").arg(c.size), c.size, 0.5, {}, true);
        QBTVideoImporter importer(source);
        if (c.checkFirst)
            importer.checkForCompatibilityWithFormats(QBTVideoImporter::kAppFormat, nullptr);
        // A nested folder with a space in its name, which writeFileToPath has to create.
        const QString folder = path(QStringLiteral("Converted Videos/%1").arg(c.size));
        const QString output = folder + QStringLiteral("/movie.mp4");
        ZWLogCapture log;
        const Outcome outcome = convert(importer, output);
        ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description.toStdString() : "");
        EXPECT_FALSE(outcome.error);
        // A finished conversion reports from another thread, unlike the folder errors below, which
        // report before writeFileToPath returns.
        EXPECT_NE(outcome.thread, QThread::currentThread());
        EXPECT_TRUE(log.contains(QStringLiteral("video export session complete: status 3, error (null), completionhandler ")));
        // Only the output remains; no temporary or partial files are left beside it.
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("movie.mp4")});

        const QJsonObject probe = probeMedia(output);
        const QJsonObject video = probedStream(probe, QStringLiteral("video"));
        const QJsonObject audio = probedStream(probe, QStringLiteral("audio"));
        EXPECT_EQ(probe.value("format").toObject().value("format_name").toString(),
                  QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
        EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("h264"));
        EXPECT_EQ(video.value("width").toInt(), c.width);
        EXPECT_EQ(video.value("height").toInt(), c.height);
        // The source's 10 frames per second are kept.
        EXPECT_EQ(video.value("r_frame_rate").toString(), QStringLiteral("10/1"));
        EXPECT_EQ(audio.value("codec_name").toString(), QStringLiteral("aac"));
        // The index before the media data.
        const QStringList boxes = topLevelBoxes(output);
        ASSERT_TRUE(boxes.contains(QStringLiteral("moov")) && boxes.contains(QStringLiteral("mdat")));
        EXPECT_LT(boxes.indexOf(QStringLiteral("moov")), boxes.indexOf(QStringLiteral("mdat")));
        // The converted movie passes the rules it was made for.
        EXPECT_TRUE(QBTVideoImporter(output).checkForCompatibilityWithFormats(QBTVideoImporter::kAppFormat, nullptr));
    }
}

TEST_F(VideoImporterTest, OutputFolderProblemsAreAnsweredBeforeReturning)
{
    // An empty file sitting where the output's parent folder should be.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QBTVideoImporter importer(movie(QStringLiteral("small.mp4"), QStringLiteral("320x180"), 0.5));

    const struct {
        QString output;
        QString logLine;
        int errorCode; // 0: no error
    } cases[] = {
        // A file where the folder should be.
        {path(QStringLiteral("plain/movie.mp4")),
         QStringLiteral("** -[QBTVideoImporter writeFileToPath]: invalid path, not dir: ") + plain.fileName(), 0},
        // A folder that cannot be made: the file manager's error.
        {path(QStringLiteral("plain/deeper/movie.mp4")),
         QStringLiteral("** -[QBTVideoImporter writeFileToPath]: could not create proxy video dir: Error Domain="), 401},
    };
    for (const auto& c : cases) {
        ZWLogCapture log;
        bool called = false;
        // The handler captures by reference, which is only sound because these failures report
        // before writeFileToPath returns; `called` is checked without waiting.
        importer.writeFileToPath(c.output, QBTVideoImporter::kAppFormat,
                                 [&](bool success, const std::optional<ZWError>& error) {
                                     called = true;
                                     EXPECT_FALSE(success);
                                     EXPECT_EQ(error.has_value(), c.errorCode != 0);
                                     if (error) {
                                         EXPECT_EQ(error->code, c.errorCode);
                                     }
                                 });
        EXPECT_TRUE(called) << c.output.toStdString();
        EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    // The folder problems are found before the movie is loaded, so no movie node exists.
    EXPECT_FALSE(importer.movieNode()); // nothing was loaded for them
}

TEST_F(VideoImporterTest, ReplacesAnExistingFileOnlyWithAFinishedConversion)
{
    const QString source = movie(QStringLiteral("replace.mp4"), QStringLiteral("320x180"), 1, {}, true);
    const QString output = path(QStringLiteral("movie.mp4"));
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an older file");
    existing.close();

    // The encoder fails on the third frame: the older file stays, nothing else is left.
    QBTMovieConverter::setEncoderFaultHookForTesting([](int64_t frame) { return frame < 2; });
    QBTVideoImporter importer(source);
    Outcome outcome = convert(importer, output);
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, QStringLiteral("QBTErrorDomain"));
    EXPECT_EQ(outcome.error->code, QBTVideoImporter::kConversionError);
    // The failed attempt leaves neither a partial nor a temporary file, only the untouched older
    // file.
    EXPECT_EQ(entries(m_folder.path()), QStringList{QStringLiteral("movie.mp4")});
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("an older file"));
    existing.close();

    // Without the fault the conversion takes its place.
    QBTMovieConverter::setEncoderFaultHookForTesting({});
    // The same importer is reused after a failed conversion.
    outcome = convert(importer, output);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(probedStream(probeMedia(output), QStringLiteral("video")).value("codec_name").toString(),
              QStringLiteral("h264"));
    EXPECT_EQ(entries(m_folder.path()), QStringList{QStringLiteral("movie.mp4")});
}

TEST_F(VideoImporterTest, AConvertedFileThatBreaksTheRulesIsRemovedAndReported)
{
    // One large frame lasting a fiftieth of a second: its bits alone are far above 4 Mb/s.
    const QString source = movie(QStringLiteral("flash.mp4"), QStringLiteral("1280x720"), 0.02, {}, false, 50);
    QBTVideoImporter importer(source);
    ZWLogCapture log;
    const Outcome outcome = convert(importer, path(QStringLiteral("flash.mp4")));
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, QBTVideoImporter::kConvertedMovieNotCompatibleError);
    EXPECT_TRUE(log.contains(QStringLiteral("video file's total bitrate is too high (")));
    EXPECT_TRUE(log.contains(QStringLiteral("video export session complete: status 4, error Error Domain=QBTErrorDomain Code=6803")));
    // The rejected output is deleted, so the folder ends up empty.
    EXPECT_TRUE(entries(m_folder.path()).isEmpty());
}

} // namespace
