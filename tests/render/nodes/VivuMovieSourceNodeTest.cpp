/*
 * Tests a node that shows one frame of a movie file at a time. Before a movie loads it shows
 * colour bars; afterwards, each frame it shows is checked against reference frames that the ffmpeg
 * tool decoded. Other tests cover forward decoding without seeking, the duration and frame-count
 * rules, export of the sound track to a WAV file read back with ffprobe, copies, and unarchiving
 * under an older class name. The last test checks that paths which are not local movie files are
 * refused. The fixture registers the render types before each test, and `loadedNode` creates and
 * loads a node. `meanDifference` and `bestMatchingFrame` compare the node's pixels with the
 * reference frames.
 */
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "MovieTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuMovieFile.h"
#include "VivuRenderTypes.h"
#include "ZWCGBitmap.h"
#include "ZWClassRegistry.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class MovieNodeTest : public ::testing::Test {
protected:
    // Runs before each test, so every test, including the unarchiving ones, starts with the render
    // types registered.
    void SetUp() override { VivuRenderRegisterTypes(); }

    static VivuAVFMovieSourceNodePtr loadedNode(const QString& path)
    {
        auto node = ZWStreamNode::create<VivuAVFMovieSourceNode>(QStringLiteral("movie"));
        // A failed load is a non-fatal expectation that reports the path. The node is still
        // returned, so the test goes on and reports its later checks.
        EXPECT_TRUE(node->loadMovieFromPath(path)) << path.toStdString();
        return node;
    }
};

// The mean difference per channel between a frame the node shows and one the ffmpeg tool decoded.
double meanDifference(const ZWCGBitmap& frame, const QByteArray& expected)
{
    // The lock fills in `rowBytes`, which can be more than width × 4 if rows are padded. The loop
    // therefore steps the node's rows by `rowBytes` but the tightly packed reference by width × 4.
    size_t rowBytes = 0;
    KMPixelBufferRef buffer = frame.kmPixelBuffer();
    const auto* rows = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    const int width = int(frame.pixelsWide());
    const int height = int(frame.pixelsHigh());
    // Returns 255, the largest possible mean, when the pixels can't be locked or the reference is
    // the wrong size (a 640 × 360 frame needs 921600 bytes). Both return paths unlock first.
    if (!rows || expected.size() != qsizetype(width) * height * 4) {
        KMPixelBufferUnlockPixels(buffer);
        return 255;
    }
    double sum = 0;
    const auto* oracle = reinterpret_cast<const uint8_t*>(expected.constData());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x)
            sum += std::abs(int(rows[size_t(y) * rowBytes + size_t(x)]) - int(oracle[(size_t(y) * width * 4) + size_t(x)]));
    }
    KMPixelBufferUnlockPixels(buffer);
    // Divides by the number of channel values, so the result runs from 0 (identical) to 255.
    return sum / (double(width) * height * 4);
}

// The index of the ffmpeg frame (among `candidates`) that the node's frame matches best.
int bestMatchingFrame(const ZWCGBitmap& frame, const QMap<int, QByteArray>& candidates)
{
    // With no candidates the result stays -1 and `bestDifference` stays 1e9, so the expectation
    // below fails.
    int best = -1;
    double bestDifference = 1e9;
    // QMap iterates in ascending key order, and the strict `<` keeps the first minimum, so the
    // lowest frame index wins a tie.
    for (auto it = candidates.constBegin(); it != candidates.constEnd(); ++it) {
        const double difference = meanDifference(frame, it.value());
        if (difference < bestDifference) {
            bestDifference = difference;
            best = it.key();
        }
    }
    // The best frame must also be close in absolute terms: under one level per channel on average.
    EXPECT_LT(bestDifference, 1.0) << "no decoded frame is close to frame " << best;
    return best;
}

TEST_F(MovieNodeTest, BeforeAMovieIsLoadedTheNodeShowsColourBarsAndIgnoresTimes)
{
    auto node = ZWStreamNode::create<VivuAVFMovieSourceNode>(QStringLiteral("movie"));
    EXPECT_EQ(node->primeOutput()->name(), QStringLiteral("movie image"));
    EXPECT_TRUE(node->inputs().isEmpty());
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 960, 540));
    EXPECT_TRUE(node->canProvideSingleTexture());
    KMPixelBufferRef bars = KMPatternCreate75PercentColorBars();
    // Compares the deflated serializations, so two separate buffers with the same pixels count as
    // equal.
    const auto samePixels = [](KMPixelBufferRef a, KMPixelBufferRef b) {
        return KMPixelBufferSerializeDeflated(a) == KMPixelBufferSerializeDeflated(b);
    };
    EXPECT_TRUE(samePixels(node->kmPixelBuffer(), bars));

    // With no movie, a time request is ignored: the time stays 0 and there is no frame.
    node->setTimeInSource(3);
    EXPECT_EQ(node->timeInSource(), 0);
    EXPECT_EQ(node->latestFrame(), nullptr);
    EXPECT_TRUE(samePixels(node->kmPixelBuffer(), bars));
    KMPixelBufferRelease(bars);
}

TEST_F(MovieNodeTest, ALoadedMovieIsDescribedAndShowsTheFrameOfEachTime)
{
    const QString path = testMovie10Seconds();
    auto node = loadedNode(path);
    EXPECT_EQ(node->imageDescription(), QStringLiteral("640 * 360 px, duration 10.00 s, 250 frames at 25 fps"));
    EXPECT_EQ(node->path(), path);
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 640, 360));
    EXPECT_FALSE(node->hasAudio());
    ASSERT_TRUE(node->latestFrame());

    // Each pair or run of neighbours (0/1, 10/11, 87–89, 248/249) is decoded, so a frame off by
    // one would match its neighbour instead of the expected index.
    const QMap<int, QByteArray> oracle = ffmpegFrames(path, {0, 1, 10, 11, 87, 88, 89, 225, 248, 249}, 640 * 360 * 4);
    ASSERT_EQ(oracle.size(), 10);

    struct Case {
        const char* what;
        double time;
        double expectedTime;
        int expectedFrame;
    };
    // At 25 fps: 3.53 × 25 = 88.25 gives frame 88, 0.44 × 25 = 11, and 9.0 × 25 = 225. A time of
    // 30 clamps to 9.96 = 249 / 25, the start of the last frame. Negative and NaN times clamp to
    // 0. The cases run in this order, so "backwards" follows frame 88, and 0.44 then steps forward
    // from 0.4.
    const Case cases[] = {
        {"a time inside frame 88", 3.53, 3.53, 88},
        {"backwards", 0.4, 0.4, 10},
        {"the next frame, decoded forward", 0.44, 0.44, 11},
        {"far ahead", 9.0, 9.0, 225},
        {"past the end: one frame before the end", 30.0, 9.96, 249},
        {"negative: the start", -2.0, 0, 0},
        {"not a number: the start", std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node->setTimeInSource(c.time);
        EXPECT_NEAR(node->timeInSource(), c.expectedTime, 1e-9);
        ASSERT_TRUE(node->latestFrame());
        // The node's pixel buffer is the latest frame's own buffer, not a copy with equal pixels.
        EXPECT_EQ(node->kmPixelBuffer(), node->latestFrame()->kmPixelBuffer());
        EXPECT_EQ(bestMatchingFrame(*node->latestFrame(), oracle), c.expectedFrame);
        EXPECT_EQ(node->latestFrame()->sampleSourceTime(), node->timeInSource());
        // The frame's sample ID is the movie's time value for the shown time, which ties the frame
        // to the movie's time base.
        EXPECT_EQ(node->latestFrame()->sampleID(), node->movieFile()->timeValueForSeconds(node->timeInSource()));
    }
}

TEST_F(MovieNodeTest, PlayingInOrderDecodesForwardWithoutSeekingAndTheSameTimeDecodesNothing)
{
    auto node = loadedNode(testMovie10Seconds());
    const VivuMovieFile* movie = node->movieFile();
    ASSERT_TRUE(movie);
    // Each request is exactly the start of a frame (0, 0.04, …, 9.96), in increasing order.
    for (int frame = 0; frame < 250; ++frame)
        node->setTimeInSource(frame / 25.0);
    EXPECT_EQ(movie->seekCount(), 0);
    // Allows at most one decode beyond the 250 frames shown.
    EXPECT_LE(movie->decodedFrameCount(), 251);
    EXPECT_EQ(node->movieFile(), movie); // never reopened

    const std::shared_ptr<ZWCGBitmap> shown = node->latestFrame();
    const qint64 decoded = movie->decodedFrameCount();
    // 249 / 25 is the time of the last step of the loop, so the same frame object comes back and
    // nothing is decoded.
    node->setTimeInSource(249 / 25.0);
    EXPECT_EQ(node->latestFrame(), shown);
    EXPECT_EQ(movie->decodedFrameCount(), decoded);

    node->setTimeInSource(1.0);
    // Going back from 9.96 s to 1.0 s needs exactly one seek.
    EXPECT_EQ(movie->seekCount(), 1);
}

TEST_F(MovieNodeTest, DurationAndFrameCountRules)
{
    struct Case {
        const char* what;
        double movieDuration, videoDuration, fps;
        bool hasAudio;
        double duration;
        qint64 frames;
    };
    // Duration: the container's value wins when known (10.02). When the container reports 0, the
    // video's duration is used only for a silent movie (4.0); with sound it stays 0. Frames come
    // from the video's duration even then: 4.0 × 24 = 96. They are floored, so 1.001 × 29.97 ≈
    // 29.99997 gives 29, and a frame rate of 0 gives 0.
    const Case cases[] = {
        {"both known", 10.02, 10.0, 25, true, 10.02, 250},
        {"silent, the container tells none: the video's", 0, 4.0, 24, false, 4.0, 96},
        {"with sound, the container tells none: none", 0, 4.0, 24, true, 0, 96},
        {"partial frames are not counted", 1.0, 1.001, 29.97, false, 1.0, 29},
        {"no frame rate: no frames", 3.0, 3.0, 0, false, 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto timing = VivuAVFMovieSourceNode::movieTiming(c.movieDuration, c.videoDuration, c.fps, c.hasAudio);
        EXPECT_EQ(timing.duration, c.duration);
        EXPECT_EQ(timing.frameCount, c.frames);
    }
}

TEST_F(MovieNodeTest, FrameRatesAndShortMovies)
{
    const QString ntsc = testMovie(QStringLiteral("ntsc.mp4"),
                                   {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30000/1001:duration=1", "-c:v",
                                    "libx264", "-preset", "ultrafast"});
    // 30000 / 1001 ≈ 29.97003, described with two decimals. The second load only builds the
    // failure message.
    EXPECT_TRUE(loadedNode(ntsc)->imageDescription().endsWith(QStringLiteral(" at 29.97 fps")))
        << loadedNode(ntsc)->imageDescription().toStdString();

    // Shorter than one frame before its end: every time shows the start.
    const QString shortMovie = testMovie(QStringLiteral("short.mp4"),
                                         {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=0.03", "-c:v",
                                          "libx264", "-preset", "ultrafast"});
    auto node = loadedNode(shortMovie);
    // 0.02 lies inside the first frame, while 0.5 and 10.0 lie past the end; all three give time
    // 0.
    for (double time : {0.5, 0.02, 10.0}) {
        node->setTimeInSource(time);
        EXPECT_EQ(node->timeInSource(), 0) << time;
        EXPECT_TRUE(node->latestFrame());
    }
}

TEST_F(MovieNodeTest, SoundIsWrittenAsAWavFileThatLastsAsLongAsTheAudio)
{
    // A 2 s picture with a 1.5 s stereo 44.1 kHz sine in AAC, so the WAV must follow the audio's
    // length, not the video's.
    const QString movie = testMovie(QStringLiteral("with-sound.mkv"),
                                    {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=2", "-f", "lavfi",
                                     "-i", "sine=frequency=440:sample_rate=44100:duration=1.5", "-ac", "2", "-c:v",
                                     "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    auto node = loadedNode(movie);
    EXPECT_TRUE(node->hasAudio());

    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("sound.wav"));
    // A file with other content already sits at the target path, so the export must replace it.
    QFile existing(wav);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an older file, replaced whole");
    existing.close();
    ZWError error;
    ASSERT_TRUE(node->writeAudioToFile(wav, &error)) << error.description.toStdString();

    int exitCode = 0;
    const QByteArray probe = runTool(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-show_streams", "-show_format", "-of", "json", wav}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(probe).object();
    const QJsonObject stream = json.value("streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("pcm_s16le"));
    EXPECT_EQ(stream.value("channels").toInt(), 2);
    EXPECT_EQ(stream.value("sample_rate").toString(), QStringLiteral("44100"));
    // The duration may differ from 1.5 s by at most one video frame (1 / 25 = 0.04 s).
    EXPECT_NEAR(json.value("format").toObject().value("duration").toString().toDouble(), 1.5, 1.0 / 25);
    // Hidden files are listed too, so the export must leave nothing beside sound.wav.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sound.wav")});

    // Without sound: the error the movie layer reports too; nothing is written.
    auto silent = loadedNode(testMovie10Seconds());
    // Reuses the `error` filled by the successful call above; the checks below show that this
    // failure overwrites it.
    EXPECT_FALSE(silent->writeAudioToFile(folder.filePath(QStringLiteral("none.wav")), &error));
    EXPECT_EQ(error.domain, QStringLiteral("VivuErrorDomain"));
    EXPECT_EQ(error.code, 142500);
    EXPECT_EQ(error.description, QStringLiteral("No audio track in source file"));
    // The failed export creates no file.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.wav"))));
}

TEST_F(MovieNodeTest, ACopyOpensTheMovieAgainAtTheSameTime)
{
    auto node = loadedNode(testMovie10Seconds());
    node->setTimeInSource(2.0);
    auto copy = std::dynamic_pointer_cast<VivuAVFMovieSourceNode>(node->copyObject());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->movieFile());
    // The copy opened its own movie file and does not share the original's.
    EXPECT_NE(copy->movieFile(), node->movieFile());
    EXPECT_EQ(copy->framesPerSecond(), 25);
    EXPECT_EQ(copy->timeInSource(), 2.0);
    EXPECT_EQ(copy->imageDescription(), node->imageDescription());
    ASSERT_TRUE(copy->latestFrame());
    EXPECT_EQ(KMPixelBufferSerializeDeflated(copy->kmPixelBuffer()), KMPixelBufferSerializeDeflated(node->kmPixelBuffer()));
    copy->setTimeInSource(3.0);
    // Setting the copy's time leaves the original at 2.0.
    EXPECT_EQ(node->timeInSource(), 2.0);
}

// The document's unarchiver delegate reads the class name of older projects as the current class.
class OldMovieClassDelegate : public ZWKeyedUnarchiverDelegate {
public:
    // Maps only the older class name to the current class; any other unknown name gets nullptr.
    const ZWClassInfo* unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver&, const QString& className,
                                                               const QStringList&) override
    {
        return className == QLatin1String("VivuQTKitMovieSourceNode") ? &VivuAVFMovieSourceNode::staticClassInfo()
                                                                      : nullptr;
    }
};

TEST_F(MovieNodeTest, AProjectWithTheOlderClassNameOpensTheMovieFromItsPath)
{
    const QString path = testMovie10Seconds();
    auto node = loadedNode(path);
    node->setTimeInSource(4.0);
    ZWKeyedArchiver archiver;
    // The archive records the node under the older class name.
    archiver.setClassNameForClass(QStringLiteral("VivuQTKitMovieSourceNode"), VivuAVFMovieSourceNode::staticClassInfo());
    archiver.encodeObject(node, QStringLiteral("root"));
    ASSERT_TRUE(archiver.finishEncoding());
    // The raw data must contain the older name, so decoding has to go through the delegate.
    ASSERT_TRUE(archiver.encodedData().contains("VivuQTKitMovieSourceNode"));

    ZWKeyedUnarchiver unarchiver(archiver.encodedData());
    OldMovieClassDelegate delegate;
    unarchiver.setDelegate(&delegate);
    auto decoded = std::dynamic_pointer_cast<VivuAVFMovieSourceNode>(unarchiver.decodeObject(QStringLiteral("root")));
    ASSERT_TRUE(decoded) << unarchiver.error().description.toStdString();
    EXPECT_EQ(decoded->path(), path);
    EXPECT_EQ(decoded->framesPerSecond(), 25);
    EXPECT_EQ(decoded->imageDescription(), node->imageDescription());
    EXPECT_EQ(decoded->timeInSource(), 0); // the time is not stored: the layer sets it
    EXPECT_TRUE(decoded->latestFrame());
}

// Only existing local regular files of movie containers are read: nothing a path or a file names can
// make the reader open another file, a device or an address.
TEST_F(MovieNodeTest, OnlyLocalMovieFilesAreOpened)
{
    QTemporaryDir folder;
    // Returns the file's name. The QFile is destroyed, and so closed, when the lambda returns, so
    // the content is on disk before any load.
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString movie = testMovie10Seconds();
    const QString fifo = folder.filePath(QStringLiteral("pipe.mp4"));
    // A named pipe with a movie extension. Opening a pipe for reading with no writer blocks, so it
    // must be refused, not read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* what;
        QString path;
    };
    // The concat list and the playlist both name the real test movie, so a reader that followed
    // them would succeed; failing shows the reference is not followed.
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("missing.mp4"))},
        {"a folder", folder.path()},
        {"a named pipe", fifo},
        {"a device", QStringLiteral("/dev/zero")},
        {"an address", QStringLiteral("http://127.0.0.1:9/movie.mp4")},
        {"not a movie", write(QStringLiteral("text.mp4"), "just some text, not a movie")},
        {"a concatenation list naming another file",
         write(QStringLiteral("list.ffconcat"), "ffconcat version 1.0\nfile '" + QFile::encodeName(movie) + "'\n")},
        {"a playlist naming another file",
         write(QStringLiteral("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + QFile::encodeName(movie) +
                                                "\n#EXT-X-ENDLIST\n")},
        {"an empty path", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = ZWStreamNode::create<VivuAVFMovieSourceNode>(QStringLiteral("movie"));
        // A fresh log capture per case, so each case must log its own line.
        ZWLogCapture log;
        EXPECT_FALSE(node->loadMovieFromPath(c.path));
        EXPECT_TRUE(log.contains(QStringLiteral("could not load movie at path")));
        // A failed load leaves the node unloaded: frame rate 0 and the default 960 × 540 region.
        EXPECT_EQ(node->framesPerSecond(), 0);
        EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 960, 540));
    }

    // A path read from a project goes through the same checks.
    {
        ZWLogCapture log;
        ZWError error;
        // An archive that holds only the saved path, here the pipe. The node still decodes, but
        // without a movie, and the refusal is logged.
        auto decoded = std::dynamic_pointer_cast<VivuAVFMovieSourceNode>(PlinthMemoryCoder::unarchive(
            PlinthMemoryCoder::object(QStringLiteral("VivuAVFMovieSourceNode"), {{QStringLiteral("Vivu::originalPath"), fifo}}),
            &error));
        ASSERT_TRUE(decoded) << error.description.toStdString();
        EXPECT_EQ(decoded->framesPerSecond(), 0);
        EXPECT_TRUE(log.contains(QStringLiteral("** could not load saved movie reference from path: ") + fifo));
    }

    // A node that shows a movie keeps it when another cannot be opened.
    auto node = loadedNode(movie);
    EXPECT_FALSE(node->loadMovieFromPath(folder.filePath(QStringLiteral("missing.mp4"))));
    EXPECT_EQ(node->path(), movie);
    EXPECT_EQ(node->framesPerSecond(), 25);

    // A file without pictures is refused with its own line.
    const QString sound = testMovie(QStringLiteral("sound-only.mkv"),
                                    {"-f", "lavfi", "-i", "sine=duration=0.5", "-c:a", "aac"});
    ZWLogCapture log;
    // A node created without a name is refused for a file with only a sound track.
    EXPECT_FALSE(ZWStreamNode::create<VivuAVFMovieSourceNode>()->loadMovieFromPath(sound));
    EXPECT_TRUE(log.contains(QStringLiteral("*** movie has no video tracks (")));
}

} // namespace
